// SPDX-License-Identifier: GPL-3.0-or-later
// A list set's files on disk: the POSIX seam's share of list_set.h, beside list_files.cpp.

#include "wordlists/list_files.h"
#include "wordlists/list_set.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvotarium::wordlists {

void WriteListSet(const TListSet& Set) {
    for (const WordListInfo& Info : WordListTable) {
        const std::string Name(Info.FileName);
        const std::optional<std::string>& File = Set.Files[static_cast<std::size_t>(Info.Kind)];
        // 1. Whatever has the name goes, a directory excepted: a held file cannot replace it,
        //    and for a missing one the program's start reports it as it would without a set.
        struct stat Status;
        if (::lstat(Name.c_str(), &Status) == 0) {
            if (S_ISDIR(Status.st_mode)) {
                if (File) {
                    throw InOutErrorFor(EISDIR, Name);
                }
                continue;
            }
            if (::unlink(Name.c_str()) != 0) {
                throw InOutErrorFor(errno, Name);
            }
        } else if (errno != ENOENT) {
            throw InOutErrorFor(errno, Name);
        }
        if (!File) {
            continue;
        }
        // 2. The file anew, exclusively and following no link, as CreateListFile makes one.
        const int Fd =
            ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (Fd < 0) {
            throw InOutErrorFor(errno, Name);
        }
        try {
            WriteListBytes(Fd, *File, Name);
        } catch (const EInOutError&) {
            ::close(Fd);
            throw;
        }
        if (::close(Fd) != 0) {
            throw InOutErrorFor(errno, Name);
        }
    }
}

} // namespace kvotarium::wordlists
