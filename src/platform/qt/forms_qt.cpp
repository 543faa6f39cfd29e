// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms.h"

#include "platform/dispatch.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

TForm::TForm(TComponent* AOwner) : QWidget(nullptr), TComponent(AOwner) {}

void TForm::AfterConstruction() {
    Dispatch([this] {
        if (OnCreate) {
            OnCreate(this);
        }
    });
}

namespace {

// Where Debian's fonts-wine puts its fonts, which fontconfig does not index.
constexpr const char* WineFontFolder = "/usr/share/wine/fonts/";

void LoadFontFromWine(const QString& Family) {
    if (QFontDatabase::hasFamily(Family)) {
        return;
    }
    const QString File =
        QString::fromLatin1(WineFontFolder) + Family.toLower() + QStringLiteral(".ttf");
    if (QFile::exists(File)) {
        QFontDatabase::addApplicationFont(File);
    }
}

} // namespace

QFont DesignFont(const QString& Family, int PixelHeight) {
    static QStringList Tried;
    if (!Tried.contains(Family)) {
        LoadFontFromWine(Family);
        Tried.append(Family);
    }
    QFont Font(Family);
    Font.setPixelSize(PixelHeight);
    Font.setStyleHint(QFont::SansSerif);
    return Font;
}
