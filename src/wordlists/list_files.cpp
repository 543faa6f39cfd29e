// SPDX-License-Identifier: GPL-3.0-or-later
// The list files on disk: the existence test, the creation of a missing file, the loading of a
// file, and the failure texts of each.

#include "wordlists/list_files.h"

#include "core/unicode.h"
#include "wordlists/decode.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <new>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kvotarium::wordlists {

namespace {

// Closes the descriptor it holds unless released; for the paths that leave by a failure.
class UniqueFd {
public:
    explicit UniqueFd(int Fd) : FFd(Fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    int Get() const { return FFd; }
    int Release() { return std::exchange(FFd, -1); }

private:
    int FFd;
};

std::u16string Ascii(std::string_view Text) {
    return {Text.begin(), Text.end()};
}

// The directory part of Name (".", "/" or the part before the last slash) and its last part.
std::pair<std::string, std::string> SplitName(const std::string& Name) {
    const std::size_t Slash = Name.rfind('/');
    if (Slash == std::string::npos) {
        return {".", Name};
    }
    return {Slash == 0 ? "/" : Name.substr(0, Slash), Name.substr(Slash + 1)};
}

// The fallback of the existence test when the name's status cannot be read: yes if its
// directory lists an entry of that name that is not a directory.
bool FoundInDirectory(const std::string& Name) {
    const auto [Directory, Base] = SplitName(Name);
    if (Base.empty()) {
        return false;
    }
    DIR* Listing = ::opendir(Directory.c_str());
    if (Listing == nullptr) {
        return false;
    }
    bool Found = false;
    while (const dirent* Entry = ::readdir(Listing)) {
        if (Base != Entry->d_name) {
            continue;
        }
        if (Entry->d_type == DT_UNKNOWN) {
            // The file system does not say; ask once more, and count it when nobody can tell.
            struct stat Status;
            Found = ::fstatat(::dirfd(Listing), Base.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0 ||
                    !S_ISDIR(Status.st_mode);
        } else {
            Found = Entry->d_type != DT_DIR;
        }
        break;
    }
    ::closedir(Listing);
    return Found;
}

// A buffer from malloc, so that it can grow without copying twice and without zero-filling.
struct FreeDeleter {
    void operator()(char* Block) const { std::free(Block); }
};
using ReadBuffer = std::unique_ptr<char, FreeDeleter>;

// A buffer for Capacity bytes (rounded up when large). A large one is aligned to and asks for
// huge pages: read() into fresh small pages takes one page fault per 4 KiB, which on a list of
// a million entries costs more than decoding it.
ReadBuffer AllocateReadBuffer(std::size_t& Capacity) {
    constexpr std::size_t HugePage = std::size_t{2} << 20;
    if (Capacity >= 2 * HugePage) {
        const std::size_t Rounded = (Capacity + HugePage - 1) / HugePage * HugePage;
        if (void* Block = std::aligned_alloc(HugePage, Rounded)) {
#ifdef MADV_HUGEPAGE
            ::madvise(Block, Rounded, MADV_HUGEPAGE); // only a hint; small pages work too
#endif
            Capacity = Rounded;
            return ReadBuffer(static_cast<char*>(Block));
        }
    }
    return ReadBuffer(static_cast<char*>(std::malloc(Capacity)));
}

} // namespace

// --- Code page ----------------------------------------------------------------------------

std::string EncodeWindows1252(std::u16string_view Text) {
    std::string Bytes;
    Bytes.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char16_t C = Text[I];
        if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) {
            Bytes += static_cast<char>(C);
            continue;
        }
        char Found = '?';
        for (unsigned B = 0x80; B <= 0x9F; ++B) {
            if (Windows1252Char(static_cast<unsigned char>(B)) == C) {
                Found = static_cast<char>(B);
                break;
            }
        }
        if (Found == '?' && unicode::IsPairAt(Text, I)) {
            ++I; // one character, one default character
        }
        Bytes += Found;
    }
    return Bytes;
}

// --- Failure texts ------------------------------------------------------------------------

std::string SystemErrorText(int Code) {
    // A locale object of its own: the process's LC_MESSAGES may be any language.
    static const locale_t CLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const char* Raw =
        CLocale != static_cast<locale_t>(nullptr) ? ::strerror_l(Code, CLocale) : nullptr;
    std::string Text = Raw != nullptr ? Raw : "Unknown error " + std::to_string(Code);
    while (!Text.empty() && (Text.back() == '.' || static_cast<unsigned char>(Text.back()) <= ' ' ||
                             Text.back() == '\x7F')) {
        Text.pop_back();
    }
    return Text;
}

std::string FullPathOf(const std::string& Name) {
    if (!Name.empty() && Name.front() == '/') {
        return Name;
    }
    std::string Directory(256, '\0');
    for (;;) {
        if (::getcwd(Directory.data(), Directory.size()) != nullptr) {
            Directory.resize(std::strlen(Directory.c_str()));
            break;
        }
        if (errno != ERANGE) {
            Directory.clear();
            break;
        }
        Directory.resize(Directory.size() * 2);
    }
    if (Directory.empty()) {
        // getcwd refuses a removed directory, yet the kernel still knows the path it had.
        char Link[4096];
        const ssize_t Length = ::readlink("/proc/self/cwd", Link, sizeof Link);
        constexpr std::string_view Deleted = " (deleted)";
        if (Length > 0 && static_cast<std::size_t>(Length) < sizeof Link && Link[0] == '/') {
            Directory.assign(Link, static_cast<std::size_t>(Length));
            if (Directory.ends_with(Deleted)) {
                Directory.resize(Directory.size() - Deleted.size());
            }
        }
    }
    if (Directory.empty()) {
        return Name;
    }
    if (Directory.back() != '/') {
        Directory += '/';
    }
    return Directory + Name;
}

EInOutError InOutErrorFor(int Code, const std::string& Name) {
    switch (Code) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return {u"File access denied", Code};
    case EMFILE:
    case ENFILE:
        return {u"Too many open files", Code};
    case ENOSPC:
    case EDQUOT:
        return {u"Disk full", Code};
    case ENOENT:
    case ENOTDIR:
        return {u"Cannot create file \"" + unicode::DecodeUtf8Leniently(FullPathOf(Name)) +
                    u"\". " + Ascii(SystemErrorText(Code)),
                Code};
    default:
        return {u"I/O error " + Ascii(std::to_string(Code)), Code};
    }
}

EFOpenError FOpenErrorFor(const std::string& Name, std::string_view Reason) {
    return EFOpenError(u"Cannot open file \"" + unicode::DecodeUtf8Leniently(FullPathOf(Name)) +
                       u"\". " + unicode::DecodeUtf8Leniently(Reason));
}

// --- Existence test -----------------------------------------------------------------------

bool FileExists(const std::string& Name) {
#ifdef __EMSCRIPTEN__
    if (TFetchFailure Failure; FetchFailureOf(FullPathOf(Name), Failure)) {
        return true;
    }
#endif
    // 1. The name's own status, not following a link.
    struct stat Status;
    if (::lstat(Name.c_str(), &Status) != 0) {
        // 2. Not found, a missing path or an invalid name is no; anything else (no search
        //    permission, an I/O error) leaves it to the directory's listing.
        const int Code = errno;
        if (Code == ENOENT || Code == ENOTDIR || Code == ENAMETOOLONG || Code == ELOOP) {
            return false;
        }
        return FoundInDirectory(Name);
    }
    // 3. Not a link: yes unless a directory.
    if (!S_ISLNK(Status.st_mode)) {
        return !S_ISDIR(Status.st_mode);
    }
    // 4. A link: its own status says nothing about what it leads to, so its target is opened
    //    for reading (non-blocking and without becoming the controlling terminal, so a FIFO or
    //    a terminal never holds the start-up up). A target that does not open is no, and so
    //    is a target that opens but is a directory, as a directory of the name itself is.
    const UniqueFd Target(::open(Name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (Target.Get() < 0) {
        return false;
    }
    return ::fstat(Target.Get(), &Status) != 0 || !S_ISDIR(Status.st_mode);
}

// --- Writer -------------------------------------------------------------------------------

void WriteListBytes(int Fd, std::string_view Bytes, const std::string& Name) {
    while (!Bytes.empty()) {
        const ssize_t Written = ::write(Fd, Bytes.data(), Bytes.size());
        if (Written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw InOutErrorFor(errno, Name);
        }
        if (static_cast<std::size_t>(Written) != Bytes.size()) {
            throw InOutErrorFor(ENOSPC, Name);
        }
        Bytes.remove_prefix(static_cast<std::size_t>(Written));
    }
}

void CreateListFile(const std::string& Name, std::u16string_view Entry) {
    const std::string Bytes = EncodeWindows1252(Entry) + "\r\n";
    // Exclusive, so that a file another program made since the existence test is never
    // emptied and a dangling link never creates a file elsewhere.
    UniqueFd File(::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (File.Get() < 0) {
        const int Code = errno;
        if (Code != EEXIST) {
            throw InOutErrorFor(Code, Name);
        }
        struct stat Status;
        if (::lstat(Name.c_str(), &Status) != 0) {
            throw InOutErrorFor(errno, Name);
        }
        if (S_ISREG(Status.st_mode)) {
            return; // someone else's list now: read like any existing one
        }
        // A directory, a link or a special file in the name's place.
        throw EInOutError(u"File access denied", S_ISDIR(Status.st_mode) ? EISDIR : EACCES);
    }
    WriteListBytes(File.Get(), Bytes, Name);
    if (::close(File.Release()) != 0) {
        throw InOutErrorFor(errno, Name);
    }
}

// --- Loader -------------------------------------------------------------------------------

std::vector<std::u16string> LoadListFile(const std::string& Name) {
#ifdef __EMSCRIPTEN__
    if (TFetchFailure Failure; FetchFailureOf(FullPathOf(Name), Failure)) {
        throw EFOpenError(u"Cannot open file \"" + Failure.Address + u"\". " + Failure.Reason);
    }
#endif
    // Non-blocking, so that a FIFO in the list's place is refused instead of waited on.
    const UniqueFd File(::open(Name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (File.Get() < 0) {
        throw FOpenErrorFor(Name, SystemErrorText(errno));
    }
    struct stat Status;
    if (::fstat(File.Get(), &Status) != 0) {
        throw FOpenErrorFor(Name, SystemErrorText(errno));
    }
    if (S_ISDIR(Status.st_mode)) {
        throw FOpenErrorFor(Name, SystemErrorText(EISDIR));
    }
    if (!S_ISREG(Status.st_mode)) {
        throw FOpenErrorFor(Name, "Not a regular file");
    }

    // The size is a first guess only: the file may grow while it is read, and some files
    // report no size at all. Read until the end, with one byte of room to see it.
    std::size_t Capacity = static_cast<std::size_t>(Status.st_size) + 1;
    std::size_t Size = 0;
    ReadBuffer Buffer = AllocateReadBuffer(Capacity);
    if (!Buffer) {
        throw std::bad_alloc();
    }
    for (;;) {
        if (Size == Capacity) {
            Capacity = Capacity < 32768 ? 65536 : Capacity * 2;
            char* Grown = static_cast<char*>(std::realloc(Buffer.get(), Capacity));
            if (Grown == nullptr) {
                throw std::bad_alloc();
            }
            (void)Buffer.release();
            Buffer.reset(Grown);
        }
        const ssize_t Got = ::read(File.Get(), Buffer.get() + Size, Capacity - Size);
        if (Got == 0) {
            break;
        }
        if (Got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FOpenErrorFor(Name, SystemErrorText(errno));
        }
        Size += static_cast<std::size_t>(Got);
    }
    return DecodeWordList(std::string_view(Buffer.get(), Size));
}

} // namespace kvotarium::wordlists
