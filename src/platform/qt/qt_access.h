// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Qt backend's own header, for its tests and tools: the Qt widget behind each component, so
// that a test can drive the real widget with real key and mouse events, and the pieces of the
// backend that tests look at on their own. Never included by the window or the shell.

#include "platform/components/controls.h"
#include "platform/components/forms.h"

#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

// The widget that is the component's peer.
QWidget* QtWidget(const TForm* Form);
QWidget* QtWidget(const TControl* Control);
QComboBox* QtWidget(const TComboBox* Box);
QLineEdit* QtWidget(const TEdit* Edit);
QPlainTextEdit* QtWidget(const TMemo* Memo);
QPushButton* QtWidget(const TButton* Button);

inline QString ToQString(const std::u16string& Text) {
    return QString::fromStdU16String(Text);
}

// The design font: Family at a character height of PixelHeight pixels. Tahoma is not a font
// that Debian registers with fontconfig; the metric-compatible one from fonts-wine is loaded
// from its file on first use. When no such font can be had, Qt's nearest match stands in.
QFont DesignFont(const QString& Family, int PixelHeight);

// The real message box, built but not shown: owned by Parent (nullptr: a box of its own).
std::unique_ptr<QMessageBox> CreateSystemMessageBox(const QString& Text, const QString& Caption,
                                                    unsigned Flags, QWidget* Parent);
