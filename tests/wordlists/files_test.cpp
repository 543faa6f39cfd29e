// SPDX-License-Identifier: GPL-3.0-or-later
// The list files on a real file system, each test in a fresh temporary working directory.
//
// Permission cases run in a child process that has dropped to the user nobody, because the
// tests run as root in CI and root reads and writes through any permission bits. Cases that
// could hang (a FIFO, a device) run in a child with a deadline, so a hang fails the test.
//
// Built for the browser, the same tests run under node on this machine's disk (NODERAWFS); the
// ones that need a child process say so and skip, as WebAssembly has no fork.

#include "list_outcome.h"
#include "wordlists/list_files.h"
#include "wordlists/word_lists.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

// At the start of a test that runs its case in a forked child.
#ifdef __EMSCRIPTEN__
#define KV_SKIP_WITHOUT_FORK()                                                                     \
    GTEST_SKIP() << "needs a child process (fork), which WebAssembly has not"
#else
// A void expression rather than nothing, so that the call with its semicolon is one ordinary
// statement in this build too. In the other build GTEST_SKIP returns from the function that holds
// it, so the macro has to stand in the test body itself and not in a helper.
#define KV_SKIP_WITHOUT_FORK() static_cast<void>(0)
#endif

namespace {

using namespace kvotarium::wordlists;
using namespace kvotarium_test;

namespace fs = std::filesystem;

// Serves as user id and as group id, in the child that drops its rights and in the chown of the
// read-only test.
constexpr uid_t NobodyId = 65534;

// Runs Body in a forked child and returns the text it produced. Unprivileged: as the user
// nobody when running as root (otherwise the current user's own permissions apply already).
// A child that has not finished within the deadline is killed and gives "HUNG".
std::string RunInChild(const std::function<std::string()>& Body, bool Unprivileged) {
    // The child's text travels through this pipe. A gtest assertion that failed in the child would
    // be lost with that process, so a Body reports by returning text, which the parent then
    // compares.
    int Pipe[2];
    if (::pipe(Pipe) != 0) {
        return std::string("pipe failed: ") + std::strerror(errno);
    }
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        std::string Result;
        // The order matters: groups first, then the group id, then the user id, because giving up
        // root takes away the right to change the other two. The last geteuid confirms the change,
        // so a permission test cannot pass or fail as root by mistake.
        if (Unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0 ||
             ::geteuid() != NobodyId)) {
            Result = std::string("could not become nobody: ") + std::strerror(errno);
        } else {
            Result = Body();
        }
        // A write to a pipe may take fewer bytes than it was given, so the loop goes on from Done.
        // On an error the text stays cut short and the parent's comparison shows it.
        for (std::size_t Done = 0; Done < Result.size();) {
            const ssize_t Written = ::write(Pipe[1], Result.data() + Done, Result.size() - Done);
            if (Written <= 0) {
                break;
            }
            Done += static_cast<std::size_t>(Written);
        }
        ::_exit(0);
    }
    ::close(Pipe[1]);
    std::string Result;
    bool Hung = false;
    // The pipe is emptied before waitpid, since a child with more text than the pipe can hold
    // would block in write while the parent waited for its end. End of file comes because the
    // parent has closed its own copy of the write end.
    for (;;) {
        pollfd Poll{Pipe[0], POLLIN, 0};
        // Twenty seconds without a byte, counted anew for each chunk rather than for the whole
        // run. A failed poll (-1) is treated like a timeout (0).
        if (::poll(&Poll, 1, 20000) <= 0) {
            Hung = true;
            break;
        }
        char Chunk[4096];
        const ssize_t Got = ::read(Pipe[0], Chunk, sizeof Chunk);
        if (Got <= 0) {
            break;
        }
        Result.append(Chunk, static_cast<std::size_t>(Got));
    }
    ::close(Pipe[0]);
    if (Hung) {
        ::kill(Child, SIGKILL);
    }
    // The child is reaped in both cases, so none stays behind as a zombie. Its exit status is not
    // looked at: a child that crashed shows up as missing text.
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return Hung ? "HUNG" : Result;
}

// What must stay equal if nobody touched a file. The inode changes when a file is replaced by
// another under the same name, and the change time moves even when a writer sets the modification
// time back.
struct FileState {
    ino_t Inode;
    timespec Modified;
    timespec Changed;
    std::string Bytes;
    // Compared field by field because timespec has no == of its own.
    bool operator==(const FileState& Other) const {
        return Inode == Other.Inode && Modified.tv_sec == Other.Modified.tv_sec &&
               Modified.tv_nsec == Other.Modified.tv_nsec &&
               Changed.tv_sec == Other.Changed.tv_sec && Changed.tv_nsec == Other.Changed.tv_nsec &&
               Bytes == Other.Bytes;
    }
};

// Gives each test a working directory of its own, since the list files are named relative to it.
// The working directory and the umask belong to the whole process: a forked child inherits both,
// and TearDown has to put both back for the next test.
class ListDirectory : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so it needs a writable buffer, and Template holds
        // the real name afterwards.
        std::string Template = (fs::temp_directory_path() / "kvotarium-wordlists-XXXXXX").string();
        ASSERT_NE(::mkdtemp(Template.data()), nullptr) << std::strerror(errno);
        // Links in the temporary path are resolved here, because Path() builds the full names that
        // the expected error texts contain. If /tmp were a link, the unresolved name could differ
        // from the one the program reports.
        Dir = fs::canonical(Template);
        // Others may enter (the unprivileged child) but not create files.
        fs::permissions(Dir, fs::perms(0755));
        // Kept as an open descriptor, so the way back works without looking up any path.
        Previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(Previous, 0);
        ASSERT_EQ(::chdir(Dir.c_str()), 0);
        // Fixes the mode of created files whatever mask the user has: 0666 without the bits of 022
        // is 0644.
        PreviousMask = ::umask(022);
    }

    void TearDown() override {
        ::umask(PreviousMask);
        // The process leaves the temporary directory before it is deleted below.
        EXPECT_EQ(::fchdir(Previous), 0);
        ::close(Previous);
        // Passed to the filesystem calls below so that they report errors here instead of
        // throwing; a problem in cleaning up does not fail the test.
        std::error_code Ignored;
        // Tests take permissions away, and an owner other than root could then neither list nor
        // empty the directory.
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, Ignored);
        // The loop body runs for a directory before the iterator steps into it, so one left with
        // no permissions is opened up just in time.
        for (const auto& Entry : fs::recursive_directory_iterator(Dir, Ignored)) {
            // Changing permissions follows links, so without this test the link to /dev/null would
            // lead to a change of the device itself.
            if (!Entry.is_symlink()) {
                fs::permissions(Entry.path(), fs::perms::owner_all, fs::perm_options::add, Ignored);
            }
        }
        fs::remove_all(Dir, Ignored);
    }

    // The temporary stream closes at the end of its statement, so the bytes are on file before the
    // mode changes. That makes Mode 0 possible, and setting it explicitly makes the mode exact
    // whatever the umask.
    static void Write(const std::string& Name, const std::string& Bytes, int Mode = 0644) {
        std::ofstream(Name, std::ios::binary) << Bytes;
        fs::permissions(Name, fs::perms(Mode));
    }

    // A file that cannot be opened reads as an empty string, just like an empty file, so tests
    // that care about the difference also ask fs::exists.
    static std::string Read(const std::string& Name) {
        std::ifstream File(Name, std::ios::binary);
        return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
    }

    // lstat describes a link itself and not its target. Bytes are read from regular files alone:
    // opening a FIFO here would wait for a writer. For a directory the times and the inode are
    // what is compared.
    static FileState State(const std::string& Name) {
        struct stat Status {};
        EXPECT_EQ(::lstat(Name.c_str(), &Status), 0) << Name;
        return {Status.st_ino, Status.st_mtim, Status.st_ctim,
                S_ISREG(Status.st_mode) ? Read(Name) : std::string()};
    }

    std::string Path(const std::string& Name) const { return (Dir / Name).string(); }

    fs::path Dir;
    int Previous = -1;
    mode_t PreviousMask = 0;
};

// --- The whole start-up sequence ------------------------------------------------------------

TEST_F(ListDirectory, EmptyDirectoryGetsFourFilesAndASecondStartWritesNothing) {
    // The outcome shows the lists in the order mengde, enhet, gjerning, tidsenhet, each in
    // brackets with its entries parted by a bar.
    EXPECT_EQ(LoadOutcome(), "ok: " + DefaultLists);

    EXPECT_EQ(Read("mengde.txt"), "1\r\n");
    EXPECT_EQ(Read("enhet.txt"), "kvinner\r\n");
    // One byte per letter: 33 characters, then CR LF, which makes the 35 bytes that the next test
    // counts.
    EXPECT_EQ(Read("gjerning.txt"), "klarer \xE5 \xE5pne \xE9n pakke i l\xF8pet av\r\n");
    EXPECT_EQ(Read("tidsenhet.txt"), "\xE5r\r\n");
    EXPECT_EQ(fs::status("mengde.txt").permissions(), fs::perms(0644)) << "0666 less the umask";

    // Indexed by Kind, which therefore has to run from 0 to WordListCount - 1.
    FileState Before[WordListCount];
    for (const WordListInfo& Info : WordListTable) {
        Before[static_cast<std::size_t>(Info.Kind)] = State(std::string(Info.FileName));
    }
    // A directory's times move when a name in it is added or removed, so this also catches a
    // temporary file that is created and deleted again.
    const FileState DirBefore = State(".");
    ::usleep(20000); // so that a rewrite would show in the times

    EXPECT_EQ(LoadOutcome(), "ok: " + DefaultLists);
    for (const WordListInfo& Info : WordListTable) {
        EXPECT_TRUE(State(std::string(Info.FileName)) ==
                    Before[static_cast<std::size_t>(Info.Kind)])
            << Info.FileName << " was touched";
    }
    EXPECT_TRUE(State(".") == DirBefore) << "the directory changed";
    // Counts every name in the directory, so a leftover helper file would fail here.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 4);
}

TEST_F(ListDirectory, OnlyMissingFilesAreCreatedAndExistingOnesAreReadAsTheyStand) {
    // Four entries: "kvinner", " menn " with its spaces, an empty one, and "kvinner" again, which
    // has no line end after it.
    Write("enhet.txt", "kvinner\r\n menn \r\n\r\nkvinner");
    // UTF-8 by its mark, with plain LF ends: C3 A5 is one letter, and the last LF adds no third
    // entry.
    Write("tidsenhet.txt", "\xEF\xBB\xBF\xC3\xA5r\ndager\n");
    const FileState Enhet = State("enhet.txt");
    const FileState Tidsenhet = State("tidsenhet.txt");

    EXPECT_EQ(LoadOutcome(), "ok: [1] [kvinner| menn ||kvinner] [klarer \u00e5 \u00e5pne \u00e9n "
                             "pakke i l\u00f8pet av] [\u00e5r|dager]");
    EXPECT_TRUE(State("enhet.txt") == Enhet);
    EXPECT_TRUE(State("tidsenhet.txt") == Tidsenhet);
    EXPECT_EQ(Read("mengde.txt"), "1\r\n");
    EXPECT_EQ(Read("gjerning.txt").size(), 35u);
}

// One file has no bytes, the other just the UTF-16 mark, which is no character. Both exist, so
// neither is filled with the default, and both give a list without entries.
TEST_F(ListDirectory, EmptyFileGivesAnEmptyListNotTheDefault) {
    Write("mengde.txt", "");
    Write("gjerning.txt", "\xFF\xFE");
    EXPECT_EQ(LoadOutcome(), "ok: [] [kvinner] [] [\u00e5r]");
    EXPECT_EQ(Read("mengde.txt"), "");
}

// A directory does not count as an existing list, so the program tries to create the file and
// fails. The four are created in turn, which is why the first one is there and the last two are
// not.
TEST_F(ListDirectory, DirectoryInAListsPlaceFailsItsCreationAndEndsTheSequence) {
    fs::create_directory("enhet.txt");
    EXPECT_EQ(LoadOutcome(), "EInOutError(" + std::to_string(EISDIR) + "): File access denied");
    EXPECT_EQ(Read("mengde.txt"), "1\r\n") << "handled before the failure";
    EXPECT_FALSE(fs::exists("gjerning.txt"));
    EXPECT_FALSE(fs::exists("tidsenhet.txt"));
}

// The existence test follows the link and finds nothing, so a create is tried. It must fail on the
// link's own name; a create that followed the link would make elsewhere.txt.
TEST_F(ListDirectory, DanglingLinkInAListsPlaceCreatesNothingThroughIt) {
    fs::create_symlink("elsewhere.txt", "mengde.txt");
    EXPECT_EQ(LoadOutcome(), "EInOutError(" + std::to_string(EACCES) + "): File access denied");
    EXPECT_FALSE(fs::exists("elsewhere.txt"));
    EXPECT_TRUE(fs::is_symlink("mengde.txt"));
}

// Here the link's target exists, so the name counts as taken, nothing is created, and the entries
// come from shared.txt.
TEST_F(ListDirectory, LinkToAListFileIsReadThroughTheLink) {
    Write("shared.txt", "a\r\nb");
    fs::create_symlink("shared.txt", "enhet.txt");
    EXPECT_EQ(LoadOutcome(), "ok: [1] [a|b] [klarer \u00e5 \u00e5pne \u00e9n pakke i l\u00f8pet "
                             "av] [\u00e5r]");
}

// Opening a FIFO for reading normally waits for a writer, hence the child with its deadline. The
// FIFO passes the existence test, so the failure comes in the loading step, after the missing
// files have been created.
TEST_F(ListDirectory, FifoInAListsPlaceFailsToLoadAndDoesNotHang) {
    KV_SKIP_WITHOUT_FORK();
    ASSERT_EQ(::mkfifo("gjerning.txt", 0644), 0);
    EXPECT_EQ(RunInChild(LoadOutcome, false),
              "EFOpenError: Cannot open file \"" + Path("gjerning.txt") + "\". Not a regular file");
    EXPECT_EQ(Read("tidsenhet.txt"), "\xE5r\r\n") << "step 1 goes on past an existing FIFO";
}

// The process still stands in a directory that has no name any more, where Linux's getcwd fails.
// Both the create and the load must still report the path it had.
TEST_F(ListDirectory, WorkingDirectoryRemovedNamesTheFileItHadInMind) {
    fs::create_directory("gone");
    ASSERT_EQ(::chdir("gone"), 0);
    fs::remove(Dir / "gone");
    EXPECT_EQ(LoadOutcome(), "EInOutError(" + std::to_string(ENOENT) + "): Cannot create file \"" +
                                 Path("gone/mengde.txt") + "\". No such file or directory");
    EXPECT_EQ(Outcome([] { return Show(LoadListFile("mengde.txt")); }),
              "EFOpenError: Cannot open file \"" + Path("gone/mengde.txt") +
                  "\". No such file or directory");
}

// --- Permissions, for real: as the user nobody ----------------------------------------------

TEST_F(ListDirectory, DirectoryWhereTheUserMayNotCreateFiles) {
    KV_SKIP_WITHOUT_FORK();
    // Entering and listing stay allowed, creating does not. The child must not be root, for whom
    // these bits mean nothing.
    fs::permissions(Dir, fs::perms(0555));
    EXPECT_EQ(RunInChild(LoadOutcome, true),
              "EInOutError(" + std::to_string(EACCES) + "): File access denied");
    EXPECT_FALSE(fs::exists("mengde.txt"));
}

TEST_F(ListDirectory, ReadOnlyListFilesAreReadAndLeftAlone) {
    KV_SKIP_WITHOUT_FORK();
    for (const WordListInfo& Info : WordListTable) {
        const std::string Name(Info.FileName);
        Write(Name, "x\r\n", 0444);
        // The child becomes the owner of the files, so that the owner's bits of 0444 are the ones
        // that apply to it.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(Name.c_str(), NobodyId, NobodyId), 0);
        }
    }
    // Taken after the chown, which itself moves the change time.
    const FileState Before = State("mengde.txt");
    EXPECT_EQ(RunInChild(LoadOutcome, true), "ok: [x] [x] [x] [x]");
    EXPECT_TRUE(State("mengde.txt") == Before);
}

TEST_F(ListDirectory, UnreadableListFileFailsToLoadNamingItsFullPath) {
    KV_SKIP_WITHOUT_FORK();
    for (const WordListInfo& Info : WordListTable) {
        Write(std::string(Info.FileName), "x\r\n");
    }
    // The file still counts as existing, since asking about it needs no right to read it. The
    // create step passes it by and the loader is the one to fail.
    fs::permissions("enhet.txt", fs::perms::none);
    EXPECT_EQ(RunInChild(LoadOutcome, true),
              "EFOpenError: Cannot open file \"" + Path("enhet.txt") + "\". Permission denied");
}

TEST_F(ListDirectory, ExistenceTestWithoutSearchPermissionAsksTheDirectory) {
    KV_SKIP_WITHOUT_FORK();
    // "listed": the user may read the names but not reach the files; "closed": neither.
    fs::create_directories("listed/enhet.txt");
    Write("listed/mengde.txt", "x");
    // The target is relative to the link's own directory, so this leads to listed/mengde.txt.
    fs::create_symlink("mengde.txt", "listed/gjerning.txt");
    // Reading without the search bit: the names can be listed, but a stat of anything inside is
    // refused. The contents have to be made before this line, or an owner other than root could no
    // longer make them.
    fs::permissions("listed", fs::perms(0644));
    fs::create_directory("closed");
    Write("closed/mengde.txt", "x");
    fs::permissions("closed", fs::perms::none);
    // A link whose target the user may not open for reading.
    Write("secret.txt", "x", 0);
    fs::create_symlink("secret.txt", "to-secret.txt");

    // Where stat is refused, the listing decides: a file or a link found there is a yes, a
    // directory or an absent name a no. In "closed" not even the listing is readable, so the
    // answer is no. The link to secret.txt gives no although secret.txt itself gives yes.
    const auto Answers = [] {
        std::string Text;
        for (const char* Name :
             {"listed/mengde.txt", "listed/enhet.txt", "listed/gjerning.txt",
              "listed/tidsenhet.txt", "closed/mengde.txt", "to-secret.txt", "secret.txt"}) {
            Text += std::string(Name) + (FileExists(Name) ? "=yes " : "=no ");
        }
        return Text;
    };
    EXPECT_EQ(RunInChild(Answers, true),
              "listed/mengde.txt=yes listed/enhet.txt=no listed/gjerning.txt=yes "
              "listed/tidsenhet.txt=no closed/mengde.txt=no to-secret.txt=no secret.txt=yes ");
}

// --- The existence test, the exclusive create and the loader, one by one ---------------------

TEST_F(ListDirectory, ExistenceTestFollowsLinksAndCountsNoDirectory) {
    KV_SKIP_WITHOUT_FORK();
    Write("file.txt", "x");
    Write("empty.txt", "");
    fs::create_directory("dir.txt");
    fs::create_symlink("file.txt", "to-file");
    fs::create_symlink("dir.txt", "to-dir");
    fs::create_symlink("nowhere.txt", "dangling");
    // Two links that point at each other, so following either one never reaches a file.
    fs::create_symlink("loop-b", "loop-a");
    fs::create_symlink("loop-a", "loop-b");
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    fs::create_symlink("fifo", "to-fifo");
    fs::create_symlink("/dev/null", "to-device");

    // The odd names at the end are a path through a regular file, a name of 300 characters, longer
    // than the usual limit of 255, and the empty name. All of them must answer no rather than
    // throw.
    const auto Answers = [] {
        std::string Text;
        for (const std::string& Name :
             {std::string("file.txt"), std::string("empty.txt"), std::string("dir.txt"),
              std::string("to-file"), std::string("to-dir"), std::string("dangling"),
              std::string("loop-a"), std::string("fifo"), std::string("to-fifo"),
              std::string("to-device"), std::string("missing.txt"), std::string("dir.txt/x"),
              std::string("file.txt/x"), std::string(300, 'n'), std::string("")}) {
            // The long name is shortened to "long" to keep the expected text readable; the empty
            // name prints as nothing, which leaves the bare " =no" at the end.
            Text += (Name.size() > 20 ? "long" : Name) + (FileExists(Name) ? "=yes " : "=no ");
        }
        return Text;
    };
    EXPECT_EQ(RunInChild(Answers, false),
              "file.txt=yes empty.txt=yes dir.txt=no to-file=yes to-dir=no dangling=no "
              "loop-a=no fifo=yes to-fifo=yes to-device=yes missing.txt=no dir.txt/x=no "
              "file.txt/x=no long=no =no ");
}

TEST_F(ListDirectory, ExclusiveCreateFindingTheNameTaken) {
    KV_SKIP_WITHOUT_FORK();
    // Something appeared between the existence test and the create.
    Write("regular.txt", "theirs\r\n", 0600);
    fs::create_directory("dir.txt");
    fs::create_symlink("nowhere.txt", "dangling.txt");
    fs::create_symlink("regular.txt", "to-regular.txt");
    ASSERT_EQ(::mkfifo("fifo.txt", 0644), 0);
    const FileState Regular = State("regular.txt");

    // In a child with a deadline: a create that is not exclusive would wait on the FIFO.
    const auto Creates = [] {
        std::string Text;
        for (const char* Name :
             {"regular.txt", "dir.txt", "dangling.txt", "to-regular.txt", "fifo.txt"}) {
            Text += std::string(Name) + " " + Outcome([Name] {
                        CreateListFile(Name, u"1");
                        return std::string("left");
                    }) +
                    "\n";
        }
        return Text;
    };
    const std::string Denied = "): File access denied\n";
    EXPECT_EQ(RunInChild(Creates, false),
              "regular.txt ok: left\n"
              "dir.txt EInOutError(" +
                  std::to_string(EISDIR) + Denied + "dangling.txt EInOutError(" +
                  std::to_string(EACCES) + Denied + "to-regular.txt EInOutError(" +
                  std::to_string(EACCES) + Denied + "fifo.txt EInOutError(" +
                  std::to_string(EACCES) + Denied);
    EXPECT_FALSE(fs::exists("nowhere.txt")) << "created through a dangling link";
    EXPECT_TRUE(State("regular.txt") == Regular) << "someone else's file must stay as it was";
}

// Opening the FIFO could wait for ever and reading /dev/zero has no end, so the loads run in the
// child. A directory gets a reason of its own, different from the other kinds that are refused.
TEST_F(ListDirectory, LoaderRefusesAnythingButARegularFile) {
    KV_SKIP_WITHOUT_FORK();
    Write("list.txt", "a\r\nb\r\n");
    fs::create_directory("dir.txt");
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    fs::create_symlink("/dev/zero", "endless");

    const auto Loads = [] {
        std::string Text;
        for (const char* Name : {"list.txt", "dir.txt", "fifo", "endless", "missing.txt"}) {
            Text += Outcome([&] { return Show(LoadListFile(Name)); }) + "\n";
        }
        return Text;
    };
    const std::string Open = "EFOpenError: Cannot open file \"";
    EXPECT_EQ(RunInChild(Loads, false),
              "ok: [a|b]\n" +                                           //
                  Open + Path("dir.txt") + "\". Is a directory\n" +     //
                  Open + Path("fifo") + "\". Not a regular file\n" +    //
                  Open + Path("endless") + "\". Not a regular file\n" + //
                  Open + Path("missing.txt") + "\". No such file or directory\n");
}

// The content ends in a line feed, which adds no second entry.
TEST_F(ListDirectory, LoaderReadsToTheEndNotToTheReportedSize) {
    // Files under /proc report a size of 0 and still have content. (Not /proc/self/comm: under
    // an emulator such as qemu user mode it names the emulator, not this program.)
    EXPECT_EQ(Outcome([] { return Show(LoadListFile("/proc/sys/kernel/ostype")); }), "ok: [Linux]");
}

// --- Failures of the writer -------------------------------------------------------------------

TEST_F(ListDirectory, FullDiskFailsTheWriteAndLeavesTheEmptyFile) {
    KV_SKIP_WITHOUT_FORK();
    // A full path, since the child uses it for the mount and then again to enter what it has
    // mounted.
    const std::string Disk = Path("disk");
    fs::create_directory(Disk);
    // Stays privileged, because mounting needs root. The namespace belongs to the child, and
    // marking the mounts private keeps the tmpfs from showing outside; it goes away when the child
    // ends.
    const std::string Result = RunInChild(
        [&Disk] {
            // A tmpfs of one page in a mount namespace of the child's own.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", Disk.c_str(), "tmpfs", 0, "size=4k") != 0) {
                return std::string("SKIP: ") + std::strerror(errno);
            }
            // Entered after the mount, so that the relative list names land on the small file
            // system and not in the directory beneath it.
            if (::chdir(Disk.c_str()) != 0) {
                return std::string("chdir failed");
            }
            // The filler takes all the space for data until a write fails. An empty file can still
            // be created then, so the failure falls on the write of mengde.txt and not on its
            // creation.
            const int Filler = ::open("filler", O_WRONLY | O_CREAT, 0644);
            const std::string Block(4096, 'x');
            while (::write(Filler, Block.data(), Block.size()) > 0) {
            }
            ::close(Filler);
            std::string Text = LoadOutcome();
            struct stat Status {};
            Text += ::stat("mengde.txt", &Status) == 0
                        ? "; mengde.txt holds " + std::to_string(Status.st_size) + " bytes"
                        : "; mengde.txt is missing";
            return Text + (::access("enhet.txt", F_OK) == 0 ? "; enhet.txt exists" : "");
        },
        false);
    // Tests for the prefix at position 0; the substr below drops its six characters and leaves the
    // system's reason.
    if (Result.rfind("SKIP: ", 0) == 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << Result.substr(6)
                     << "); the short-write test covers the writer's failure path";
    }
    EXPECT_EQ(Result,
              "EInOutError(" + std::to_string(ENOSPC) + "): Disk full; mengde.txt holds 0 bytes");
}

TEST_F(ListDirectory, ShortWriteIsAFailureAndLeavesWhatWasWritten) {
    KV_SKIP_WITHOUT_FORK();
    // A file-size limit of two bytes makes the kernel write "1\r" and report a short write.
    const std::string Result = RunInChild(
        [] {
            // The default action of this signal kills the process when it passes the limit.
            // Ignored, it lets write return to the caller.
            std::signal(SIGXFSZ, SIG_IGN);
            // "1\r\n" is three bytes, so two are written and one is refused. The limit is set in
            // the child, where it cannot affect later tests, and it does not apply to the pipe
            // that carries the result.
            const rlimit Limit{2, 2};
            ::setrlimit(RLIMIT_FSIZE, &Limit);
            return Outcome([] {
                CreateListFile("mengde.txt", u"1");
                return std::string("written");
            });
        },
        false);
    // A short write sets no errno, yet it has to be reported as a full disk. The part already
    // written is not removed, as the next check shows.
    EXPECT_EQ(Result, "EInOutError(" + std::to_string(ENOSPC) + "): Disk full");
    EXPECT_EQ(Read("mengde.txt"), "1\r");
}

// Every write to this device fails with ENOSPC, which reaches the writer's error path without a
// mount or a child.
TEST_F(ListDirectory, WriteToAFullDeviceIsDiskFull) {
    const int Full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(Full, 0) << std::strerror(errno);
    EXPECT_EQ(Outcome([Full] {
                  WriteListBytes(Full, "1\r\n", "mengde.txt");
                  return std::string("written");
              }),
              "EInOutError(" + std::to_string(ENOSPC) + "): Disk full");
    ::close(Full);
}

TEST_F(ListDirectory, TooManyOpenFiles) {
    KV_SKIP_WITHOUT_FORK();
    Write("enhet.txt", "x");
    const std::string Result = RunInChild(
        [] {
            // The lowest free descriptor becomes the limit, so the next open fails.
            const int Lowest = ::open("/dev/null", O_RDONLY);
            ::close(Lowest);
            // The limit is one above the highest number allowed. If Lowest is 5, descriptors 0 to
            // 4 are in use and 5 is refused. The pipe was opened earlier, so the result can still
            // be sent.
            const rlimit Limit{static_cast<rlim_t>(Lowest), static_cast<rlim_t>(Lowest)};
            ::setrlimit(RLIMIT_NOFILE, &Limit);
            return Outcome([] {
                       CreateListFile("mengde.txt", u"1");
                       return std::string("created");
                   }) +
                   "\n" + Outcome([] { return Show(LoadListFile("enhet.txt")); });
        },
        false);
    // The same errno through both paths: the create reports its number with a fixed text, the
    // loader names the file and gives the system's text.
    EXPECT_EQ(Result, "EInOutError(" + std::to_string(EMFILE) + "): Too many open files\n" +
                          "EFOpenError: Cannot open file \"" + Path("enhet.txt") +
                          "\". Too many open files");
}

#ifdef __EMSCRIPTEN__
// --- The page's fetch failures (the browser's seam) -------------------------------------------

// The failures as packaging/web/boot.js hands them to the program (Module.listFailures, keyed
// by full path), set for one test.
class PageFetchFailures : public ListDirectory {
protected:
    // Module outlives the test, so its failures are removed before the next test can see them.
    void TearDown() override {
        emscripten_run_script("delete Module['listFailures'];");
        ListDirectory::TearDown();
    }

    // Script: the JavaScript value of Module.listFailures, with $MENGDE standing for the
    // quoted full path of mengde.txt.
    void SetFailures(std::string Script) const {
        const std::string Quoted = "\"" + Path("mengde.txt") + "\"";
        // Replaces each placeholder, 7 being the length of "$MENGDE". The path put in contains no
        // placeholder, so the search comes to an end.
        for (std::size_t At; (At = Script.find("$MENGDE")) != std::string::npos;) {
            Script.replace(At, 7, Quoted);
        }
        emscripten_run_script(("Module['listFailures'] = " + Script + ";").c_str());
    }
};

TEST_F(PageFetchFailures, AListThatFailedExistsAndFailsToLoadNamingItsAddress) {
    // The key is built in JavaScript by swapping the name within the quoted path, which gives the
    // full path of enhet.txt.
    SetFailures("{[$MENGDE.replace('mengde', 'enhet')]: "
                "{address: 'http://127.0.0.1:8080/kurs/enhet.txt', reason: 'Forbidden'}}");
    EXPECT_EQ(LoadOutcome(),
              "EFOpenError: Cannot open file \"http://127.0.0.1:8080/kurs/enhet.txt\". Forbidden");
    EXPECT_FALSE(fs::exists("enhet.txt")) << "nothing is written in a failed list's place";
    EXPECT_EQ(Read("mengde.txt"), "1\r\n");
    EXPECT_EQ(Read("tidsenhet.txt"), "\xE5r\r\n") << "step 1 goes on past the failed list";
}

TEST_F(PageFetchFailures, OddValuesFromThePageNeverStopTheProgram) {
    const std::string Missing =
        "EFOpenError: Cannot open file \"" + Path("mengde.txt") + "\". No such file or directory";
    // mengde.txt is not on disk in any row. Exists is therefore true just where the page's value
    // is accepted as a failure, and Loaded is the ordinary missing-file error everywhere else.
    const struct {
        const char* Failures;
        bool Exists;
        std::string Loaded;
    } Rows[] = {
        // A reason phrase with a line break and full stops: one line, the report's own stop.
        {"{[$MENGDE]: {address: 'http://h/mengde.txt', reason: 'Internal Server Error\\r\\n..'}}",
         true, "EFOpenError: Cannot open file \"http://h/mengde.txt\". Internal Server Error"},
        // Not strings: the file's own path, and a reason that says it does not know.
        {"{[$MENGDE]: {address: 42, reason: null}}", true,
         "EFOpenError: Cannot open file \"" + Path("mengde.txt") + "\". Unknown error"},
        // No failure at all: the list is missing as anywhere.
        {"{[$MENGDE]: 'Forbidden'}", false, Missing},
        {"'Forbidden'", false, Missing},
        {"null", false, Missing},
        {"{'/elsewhere/mengde.txt': {address: 'http://h/mengde.txt', reason: 'Forbidden'}}", false,
         Missing},
        // A JavaScript exception on the way, which C++ could not catch.
        {"Object.defineProperty({}, $MENGDE, {enumerable: true, get() { throw new Error('x'); }})",
         false, Missing},
        {"{[$MENGDE]: {get address() { throw new Error('x'); }, reason: 'Forbidden'}}", false,
         Missing},
    };
    for (const auto& Row : Rows) {
        // Replaces the whole value, so nothing carries over from the row before.
        SetFailures(Row.Failures);
        EXPECT_EQ(FileExists("mengde.txt"), Row.Exists) << Row.Failures;
        EXPECT_EQ(Outcome([] { return Show(LoadListFile("mengde.txt")); }), Row.Loaded)
            << Row.Failures;
    }
}
#endif

// --- Failure texts ------------------------------------------------------------------------------

TEST(InOutErrorTest, MessagesByErrorCode) {
    // Several codes share a text, but ErrorCode keeps the number that was passed in. A null
    // Message stands for the general form, which prints that number.
    const struct {
        int Code;
        const char* Message;
    } Rows[] = {
        {EACCES, "File access denied"},
        {EPERM, "File access denied"},
        {EROFS, "File access denied"},
        {EISDIR, "File access denied"},
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {ENOSPC, "Disk full"},
        {EDQUOT, "Disk full"},
        // The number is the system's own errno, as each system's build reports its own (Linux
        // and glibc: EIO 5; the browser's C library: WASI's, EIO 29).
        {EIO, nullptr},
        {ENAMETOOLONG, nullptr},
    };
    for (const auto& Row : Rows) {
        const EInOutError Failure = InOutErrorFor(Row.Code, "mengde.txt");
        const std::string Message =
            Row.Message != nullptr ? Row.Message : "I/O error " + std::to_string(Row.Code);
        EXPECT_EQ(Failure.what(), Message) << "errno " << Row.Code;
        EXPECT_EQ(Failure.ErrorCode, Row.Code);
    }
    // This code's text names the path as well. Message() gives UTF-16, so it is converted for the
    // comparison.
    EXPECT_EQ(Utf8(InOutErrorFor(ENOTDIR, "/a/mengde.txt").Message()),
              "Cannot create file \"/a/mengde.txt\". Not a directory");
}

TEST(SystemErrorTextTest, EnglishWhateverTheUsersLanguage) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "no Norwegian system texts to avoid: the browser's C library (musl) has "
                    "English ones only";
#endif
    // Copied, because a later setlocale may overwrite the string that the pointer leads to.
    const std::string Saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "nb_NO.UTF-8") == nullptr) {
        GTEST_SKIP() << "the locale nb_NO.UTF-8 is not installed (scripts/test.sh generates it)";
    }
    // strerror follows the locale, so this shows whether the switch changed the system's texts at
    // all; without that, the English result below would prove little.
    const std::string Localised = std::strerror(EACCES);
    const std::string Ours = SystemErrorText(EACCES);
    // The path holds a valid UTF-8 letter, C3 A5, and a byte FF that is valid nowhere. The message
    // must keep the first and show U+FFFD for the second.
    const EFOpenError Failure = FOpenErrorFor("/x/\xC3\xA5r\xFF.txt", SystemErrorText(ENOENT));
    // Set back before the checks, so that they and the later tests run in the earlier locale.
    std::setlocale(LC_ALL, Saved.c_str());

    EXPECT_NE(Localised, "Permission denied") << "no Norwegian system texts here: weak check";
    EXPECT_EQ(Ours, "Permission denied");
    EXPECT_EQ(Failure.Message(),
              u"Cannot open file \"/x/\u00e5r\uFFFD.txt\". No such file or directory");
}

} // namespace
