// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's part of the list files: which of them the page could not fetch, and why, as
// packaging/web/boot.js hands them to the program (library_list_files.js reads them).

#include "core/unicode.h"
#include "platform/web/web_text.h"
#include "wordlists/list_files.h"

extern "C" {
// library_list_files.js: -1 when the page has no failure for Path; else the whole length of
// its address (Which 0) or reason (Which 1), of which at most Capacity UTF-16 units go to Buffer.
int kv_list_fetch_failure(const char* Path, int Which, char16_t* Buffer, int Capacity);
}

namespace {

// One text of the failure; false when there is none.
bool FailureText(const std::string& FullPath, int Which, std::u16string& Text) {
    const std::optional<std::u16string> Given =
        TextFromPage([&FullPath, Which](char16_t* Buffer, int Capacity) {
            return kv_list_fetch_failure(FullPath.c_str(), Which, Buffer, Capacity);
        });
    if (!Given) {
        return false;
    }
    Text = *Given;
    return true;
}

// The page's texts go into a one-line failure text: control characters (a line break in a
// server's reason phrase) out; and the reason is shown as the system's text, so its trailing
// full stops and spaces are cut as SystemErrorText cuts them (the report adds its own).
std::u16string WithoutControls(const std::u16string& Text) {
    std::u16string Kept;
    Kept.reserve(Text.size());
    for (const char16_t C : Text) {
        if (C >= u' ' && C != u'\x7F') {
            Kept += C;
        }
    }
    return Kept;
}

std::u16string CleanedReason(const std::u16string& Text) {
    std::u16string Kept = WithoutControls(Text);
    while (!Kept.empty() && (Kept.back() == u'.' || Kept.back() == u' ')) {
        Kept.pop_back();
    }
    return Kept;
}

} // namespace

namespace kvotarium::wordlists {

bool FetchFailureOf(const std::string& FullPath, TFetchFailure& Failure) {
    std::u16string Address;
    std::u16string Reason;
    if (!FailureText(FullPath, 0, Address) || !FailureText(FullPath, 1, Reason)) {
        return false;
    }
    Address = WithoutControls(Address);
    Reason = CleanedReason(Reason);
    Failure.Address = Address.empty() ? unicode::DecodeUtf8Leniently(FullPath) : Address;
    Failure.Reason = Reason.empty() ? std::u16string(u"Unknown error") : Reason;
    return true;
}

} // namespace kvotarium::wordlists
