// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The web backend's form (forms_web.cpp), as its controls (controls_web.cpp) know it: the
// page's #form element, known to C++ by a handle, and the control that takes the focus when the
// form is first shown. The elements themselves are made by library_form.js.

#include "platform/components/peers.h"

#include <string>

class TWebForm final : public TFormPeer {
public:
    TWebForm();
    ~TWebForm() override;

    void SetCaption(const std::u16string& Caption) override;
    void SetClientSize(int Width, int Height) override;
    void SetFont(const TFont& Font) override;
    void Show() override;
    bool Showing() const override;

    int Handle() const { return FHandle; }
    // The control (its handle) that takes the focus when the form is first shown.
    void FocusWhenShown(int ControlHandle) { FFocusOnShow = ControlHandle; }
    // A control that goes before the form is shown no longer asks for the focus.
    void Forget(int ControlHandle);

private:
    void ShowNow();

    int FHandle;
    int FFocusOnShow = 0;
    bool FShowPending = false;
};

// The form a control is made on, as the web backend made it.
TWebForm& WebFormOf(TFormPeer& Parent);
