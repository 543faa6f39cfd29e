// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The failure classes of the whole program. Header-only on purpose: the core, the word lists
// and any tool compiled from a subset of the sources all see the same classes without linking
// anything.
//
// Each class carries its message as UTF-16 (Message()) and as UTF-8 (what()). The hierarchy
// mirrors the run-time library the program was designed against, because the failure report
// decides by class (an EAbort and its subclasses are never shown).

#include "core/unicode.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace kvotarium_detail {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD so what() is always valid UTF-8.
inline std::string Utf16ToUtf8(std::u16string_view Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        char32_t C = Text[I];
        if (kvotarium::unicode::IsPairAt(Text, I)) {
            C = kvotarium::unicode::CodePointOfPair(Text[I], Text[I + 1]);
            ++I;
        } else if (kvotarium::unicode::IsSurrogate(C)) {
            C = 0xFFFD;
        }
        if (C < 0x80) {
            Out += static_cast<char>(C);
        } else if (C < 0x800) {
            Out += static_cast<char>(0xC0 | (C >> 6));
            Out += static_cast<char>(0x80 | (C & 0x3F));
        } else if (C < 0x10000) {
            Out += static_cast<char>(0xE0 | (C >> 12));
            Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (C & 0x3F));
        } else {
            Out += static_cast<char>(0xF0 | (C >> 18));
            Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
            Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (C & 0x3F));
        }
    }
    return Out;
}

} // namespace kvotarium_detail

// Base of every failure the program raises and reports.
class Exception : public std::exception {
public:
    explicit Exception(std::u16string Msg)
        : FMessage(std::move(Msg)), FWhat(kvotarium_detail::Utf16ToUtf8(FMessage)) {}

    const std::u16string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FWhat.c_str(); }

    // The innermost failure of a chain of inner failures; no failure of this program carries
    // one, so every class answers itself. The report still shows the innermost failure's
    // message (ReportText), so that a failure wrapping another one day shows its cause.
    virtual const Exception& GetBaseException() const noexcept { return *this; }

private:
    std::u16string FMessage;
    std::string FWhat;
};

// A silent failure: the report drops it without a box.
class EAbort : public Exception {
public:
    using Exception::Exception;
    EAbort() : Exception(u"Operation aborted") {}
};

// A quantity text that is not a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EExternal : public Exception {
public:
    using Exception::Exception;
};

// Floating-point faults of the calculation.
class EMathError : public EExternal {
public:
    using EExternal::EExternal;
};

class EZeroDivide : public EMathError {
public:
    using EMathError::EMathError;
    EZeroDivide() : EMathError(u"Floating point division by zero") {}
};

class EInvalidOp : public EMathError {
public:
    using EMathError::EMathError;
    EInvalidOp() : EMathError(u"Invalid floating point operation") {}
};

class EOverflow : public EMathError {
public:
    using EMathError::EMathError;
    EOverflow() : EMathError(u"Floating point overflow") {}
};

// Creating or writing a file failed; ErrorCode is the operating system's error number.
class EInOutError : public Exception {
public:
    EInOutError(std::u16string Msg, int Code) : Exception(std::move(Msg)), ErrorCode(Code) {}
    int ErrorCode;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFileStreamError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A file could not be opened for reading.
class EFOpenError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};

class EHeapException : public Exception {
public:
    using Exception::Exception;
};

class EOutOfMemory : public EHeapException {
public:
    using EHeapException::EHeapException;
};

// A control refused to take another list entry.
class EOutOfResources : public EOutOfMemory {
public:
    using EOutOfMemory::EOutOfMemory;
};
