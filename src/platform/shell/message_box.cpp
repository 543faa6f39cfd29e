// SPDX-License-Identifier: GPL-3.0-or-later
// The message box's toolkit-free part: the replaceable way boxes are shown, and the text Ctrl+C
// copies. The real box is the backend's (ShowSystemMessageBox).
#include "platform/shell/message_box.h"

#include <utility>

namespace {

TMessageBoxFunction& CurrentFunction() {
    static TMessageBoxFunction Function = ShowSystemMessageBox;
    return Function;
}

} // namespace

TMessageBoxFunction SetMessageBoxFunction(TMessageBoxFunction Function) {
    if (!Function) {
        Function = ShowSystemMessageBox;
    }
    return std::exchange(CurrentFunction(), std::move(Function));
}

int ShowMessageBox(const std::u16string& Text, const std::u16string& Caption, unsigned Flags) {
    return CurrentFunction()(Text, Caption, Flags);
}

std::u16string MessageBoxClipboardText(const std::u16string& Text, const std::u16string& Caption) {
    const std::u16string Rule = u"---------------------------\n";
    return Rule + Caption + u'\n' + Rule + Text + u'\n' + Rule + u"OK\n" + Rule;
}
