// SPDX-License-Identifier: GPL-3.0-or-later
// The form's peer: the page's #form element (PAGE.md), a box of the design's size in CSS
// pixels, scaled down as a whole on a viewport narrower than it.
#include "platform/web/web_form.h"
#include "platform/web/web_seam.h"
#include "platform/web/web_shell.h"

extern "C" {
// library_form.js.
int kv_form_create();
void kv_form_destroy(int Form);
void kv_form_caption(const char16_t* Caption, int Length);
void kv_form_size(int Form, int Width, int Height);
void kv_form_font(int Form, const char16_t* Family, int Length, int PixelHeight);
void kv_form_show(int Form, int FocusControl);
int kv_form_showing(int Form);
}

TWebForm::TWebForm() : FHandle(kv_form_create()) {}

TWebForm::~TWebForm() {
    kv_form_destroy(FHandle);
}

void TWebForm::SetCaption(const std::u16string& Caption) {
    kv_form_caption(Caption.data(), LengthOf(Caption));
}

void TWebForm::SetClientSize(int Width, int Height) {
    kv_form_size(FHandle, Width, Height);
}

void TWebForm::SetFont(const TFont& Font) {
    kv_form_font(FHandle, Font.Name.data(), LengthOf(Font.Name), Font.Height);
}

// A message box up before the form is first shown (FormCreate's failure) keeps the page inert:
// the form appears when the box is closed, as the desktop shows the window after its box.
void TWebForm::Show() {
    if (FShowPending) {
        return;
    }
    if (WebMessageBoxShowing()) {
        FShowPending = true;
        WhenNoMessageBox([this] {
            FShowPending = false;
            ShowNow();
        });
        return;
    }
    ShowNow();
}

void TWebForm::ShowNow() {
    kv_form_show(FHandle, FFocusOnShow);
    FFocusOnShow = 0;
}

bool TWebForm::Showing() const {
    return kv_form_showing(FHandle) != 0;
}

void TWebForm::Forget(int ControlHandle) {
    if (FFocusOnShow == ControlHandle) {
        FFocusOnShow = 0;
    }
}

TWebForm& WebFormOf(TFormPeer& Parent) {
    return static_cast<TWebForm&>(Parent);
}

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& /*Form*/) {
    return std::make_unique<TWebForm>();
}
