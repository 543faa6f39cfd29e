// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form: a top-level window whose controls sit at fixed places, with a creation handler.

#include "platform/controls.h"

#include <QFont>
#include <QString>
#include <QWidget>

class TForm : public QWidget, public TComponent {
public:
    // Builds the window hidden. It is not given a Qt parent: the main window is unowned.
    explicit TForm(TComponent* AOwner = nullptr);

    // Runs after the constructor of the most derived class: OnCreate, inside Dispatch, so a
    // failure in the creation handler is reported and construction counts as done.
    void AfterConstruction();

    TNotifyEvent OnCreate;

    void SetCaption(const QString& Caption) { setWindowTitle(Caption); }
    // The size of the area inside the border, in pixels at 96 dpi (Qt scales on other screens).
    void SetClientSize(int Width, int Height) { resize(Width, Height); }
};

// The design font: Family at a character height of PixelHeight pixels. Tahoma is not a font
// that Debian registers with fontconfig; the metric-compatible one from fonts-wine is loaded
// from its file on first use. When no such font can be had, Qt's nearest match stands in.
QFont DesignFont(const QString& Family, int PixelHeight);
