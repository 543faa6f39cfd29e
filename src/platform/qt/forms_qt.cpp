// SPDX-License-Identifier: GPL-3.0-or-later
// The form's peer: a top-level QWidget without a layout, and the design font.
#include "platform/components/peers.h"
#include "platform/qt/qt_access.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace {

class TQtForm final : public QWidget, public TFormPeer {
public:
    // No Qt parent: the main window is unowned.
    TQtForm() : QWidget(nullptr) {}

    void SetCaption(const std::u16string& Caption) override { setWindowTitle(ToQString(Caption)); }
    // Qt scales the logical pixels on a denser screen.
    void SetClientSize(int Width, int Height) override { resize(Width, Height); }
    // Child widgets inherit the form's font, those made later too.
    void SetFont(const TFont& Font) override {
        setFont(DesignFont(ToQString(Font.Name), Font.Height));
    }
    void Show() override { show(); }
    bool Showing() const override { return isVisible(); }
};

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

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& /*Form*/) {
    return std::make_unique<TQtForm>();
}

QWidget* QtWidget(const TForm* Form) {
    return dynamic_cast<QWidget*>(&Form->Peer());
}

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
