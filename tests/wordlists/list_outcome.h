// SPDX-License-Identifier: GPL-3.0-or-later
// The file tests' one way of writing down what loading the lists gave, shared by the POSIX and
// the Win32 seam's tests so that both compare the same texts.

#ifndef KVOTARIUM_TESTS_WORDLISTS_LIST_OUTCOME_H
#define KVOTARIUM_TESTS_WORDLISTS_LIST_OUTCOME_H

#include "core/exceptions.h"
#include "wordlists/list_files.h"
#include "wordlists/word_lists.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvotarium_test {

inline std::string Utf8(std::u16string_view Text) {
    return kvotarium_detail::Utf16ToUtf8(Text);
}

// One list as "[a|b|c]".
inline std::string Show(const std::vector<std::u16string>& Entries) {
    std::string Text = "[";
    for (std::size_t I = 0; I < Entries.size(); ++I) {
        Text += (I == 0 ? "" : "|") + Utf8(Entries[I]);
    }
    return Text + "]";
}

// The four lists, space-separated.
inline std::string Show(const TWordLists& Lists) {
    std::string Text;
    for (const auto& List : Lists) {
        Text += (Text.empty() ? "" : " ") + Show(List);
    }
    return Text;
}

// How an operation ended, as one text to compare: "ok: <result>" or the failure's class,
// error code and message.
inline std::string Outcome(const std::function<std::string()>& Operation) {
    try {
        return "ok: " + Operation();
    } catch (const EInOutError& Failure) {
        return "EInOutError(" + std::to_string(Failure.ErrorCode) + "): " + Failure.what();
    } catch (const EFOpenError& Failure) {
        return std::string("EFOpenError: ") + Failure.what();
    } catch (const std::exception& Failure) {
        return std::string("unexpected: ") + Failure.what();
    }
}

inline std::string LoadOutcome() {
    return Outcome([] { return Show(CreateAndLoadWordLists()); });
}

// What a first start in an empty folder loads: the four lists it has just created.
inline const std::string DefaultLists = "[1] [kvinner] [klarer \u00e5 \u00e5pne \u00e9n pakke i "
                                        "l\u00f8pet av] [\u00e5r]";

} // namespace kvotarium_test

#endif
