// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form: a top-level window whose controls sit at fixed places, with a creation handler.

#include "platform/components/controls.h"

#include <memory>
#include <string>

class TFormPeer;

class TForm : public TComponent {
public:
    // Builds the window hidden, at a place the system chooses when it is first shown. It has no
    // parent window: the main window is unowned.
    explicit TForm(TComponent* AOwner = nullptr);
    // Destroys the controls, then the window.
    ~TForm() override;

    // Runs after the constructor of the most derived class: OnCreate, inside Dispatch, so a
    // failure in the creation handler is reported and construction counts as done.
    void AfterConstruction();

    TNotifyEvent OnCreate;

    const std::u16string& Caption() const { return FCaption; }
    void SetCaption(const std::u16string& Caption);

    // The size of the area inside the border, in pixels at 96 dpi (a backend scales it on a
    // denser screen, with everything on the form).
    int ClientWidth() const { return FClientWidth; }
    int ClientHeight() const { return FClientHeight; }
    void SetClientSize(int Width, int Height);

    // The form's font, which every control on it uses (those made before and after). When the
    // system has no font of that name, its nearest match stands in.
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& Font);

    // Shows the window (Application.Run shows the main form).
    void Show();
    // Whether the window is on screen now.
    bool Showing() const;

    // The backend's native window.
    TFormPeer& Peer() const { return *FPeer; }

private:
    std::unique_ptr<TFormPeer> FPeer;
    std::u16string FCaption;
    int FClientWidth = 0;
    int FClientHeight = 0;
    TFont FFont;
};
