// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form's peer on Win32, which the controls' peers are made on (forms_win32.cpp).

#include "core/exceptions.h"
#include "platform/components/peers.h"
#include "platform/win32/win32_backend.h"

namespace Win32Backend {

// A control whose size depends on the font (a combo box's closed height): told after the form's
// font has changed.
class TWin32FontFollower {
public:
    virtual ~TWin32FontFollower() = default;
    virtual void FontChanged() = 0;
};

class TWin32Form final : public TFormPeer {
public:
    explicit TWin32Form(TForm& Form);
    ~TWin32Form() override;
    TWin32Form(const TWin32Form&) = delete;
    TWin32Form& operator=(const TWin32Form&) = delete;

    void SetCaption(const std::u16string& Caption) override;
    void SetClientSize(int Width, int Height) override;
    void SetFont(const TFont& Font) override;
    void Show() override;
    bool Showing() const override;

    // Control ids start above IDOK and IDCANCEL, which the dialog keys send to the form.
    UINT NextControlId();
    HFONT Font() const { return FFont; }
    // Control takes the focus now if the window is active, else when it next becomes active.
    void FocusWhenActive(HWND Control);
    LRESULT Handle(UINT Message, WPARAM WParam, LPARAM LParam);

    HWND FWindow = nullptr;

private:
    void FocusSavedControl();

    TForm& FForm;
    HFONT FFont = nullptr;
    HWND FSavedFocus = nullptr;
    UINT FNextId = 100;
};

} // namespace Win32Backend
