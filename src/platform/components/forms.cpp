// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/components/forms.h"

#include "platform/components/peers.h"
#include "platform/shell/dispatch.h"

// Caption, client size and font are kept in the form and forwarded to the native window, while
// showing is left wholly to the peer.
TForm::TForm(TComponent* AOwner) : TComponent(AOwner), FPeer(CreateFormPeer(*this)) {}

TForm::~TForm() {
    // Members die before the base destructor runs, so without this call FPeer would go while the
    // controls made on it still existed.
    DestroyComponents();
}

void TForm::AfterConstruction() {
    Dispatch([this] {
        if (OnCreate) {
            OnCreate(this);
        }
    });
}

void TForm::SetCaption(const std::u16string& Caption) {
    FCaption = Caption;
    FPeer->SetCaption(Caption);
}

void TForm::SetClientSize(int Width, int Height) {
    FClientWidth = Width;
    FClientHeight = Height;
    FPeer->SetClientSize(Width, Height);
}

void TForm::SetFont(const TFont& Font) {
    FFont = Font;
    FPeer->SetFont(Font);
}

void TForm::Show() {
    FPeer->Show();
}

bool TForm::Showing() const {
    return FPeer->Showing();
}
