// Reading files that someone else prepared, and replacing files so that a failed write changes
// nothing.
#include "files/FileAccess.h"

#include "support/Files.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// The test framework builds a new fixture for each test, so each starts with an empty folder of
// its own and names such as "store" can be used again. A child made by fork must leave through
// _exit and not return from the test body, or its copy of the fixture would remove the folder that
// the parent still works in.
class FileAccessTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The names in the folder, so that a left-over temporary file shows.
    QStringList names() const {
        // Hidden and System are needed for a full list: without System, Qt leaves out FIFOs and
        // links to nothing. The fixed name order lets a test compare the result with a plain list.
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    QTemporaryDir m_dir;
};

// make puts the object to be read at the path, and status is what reading it must then give.
struct ReadCase {
    const char* name;
    void (*make)(const QString& path);
    FileReadStatus status;
};

// A blocking open of a FIFO for reading waits until some process opens it for writing, and here
// none ever does. ASSERT in a helper like this one ends only the helper, not the test that called
// it.
void makeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}
// The device reports no size to check against a limit, yet it yields bytes without end, so a
// reader has to look at the kind of the link's target.
void makeZeroLink(const QString& path) {
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
}
void makeFolder(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(path));
}
// The link itself exists, but its target with ".gone" added is never made. The expected status is
// Missing, so it is the target that counts.
void makeDanglingLink(const QString& path) {
    ASSERT_TRUE(QFile::link(path + QStringLiteral(".gone"), path));
}
void makeNothing(const QString&) {}
// 101 bytes is one more than the limit of 100 that the reading test passes.
void makeTooLarge(const QString& path) {
    ASSERT_TRUE(writeFile(path, QByteArray(101, 'x')));
}

// The limit is inclusive: 100 bytes with a limit of 100 are read whole.
TEST_F(FileAccessTest, ReadsWholeRegularFileUpToItsLimit) {
    ASSERT_TRUE(writeFile(path("a"), QByteArray(100, 'y')));
    const FileRead read = readRegularFile(path("a"), 100);
    EXPECT_EQ(read.status, FileReadStatus::Ok);
    EXPECT_EQ(read.bytes, QByteArray(100, 'y'));

    // An empty file is read as Ok. A failed read gives empty bytes too, so only the status tells
    // the two apart.
    ASSERT_TRUE(writeFile(path("empty"), {}));
    EXPECT_EQ(readRegularFile(path("empty"), 100).status, FileReadStatus::Ok);
}

TEST_F(FileAccessTest, WhatIsNoRegularFileCountsAsUnreadableAtOnce) {
    const ReadCase cases[] = {
        {"fifo", makeFifo, FileReadStatus::Unreadable},
        {"link to /dev/zero", makeZeroLink, FileReadStatus::Unreadable},
        {"folder", makeFolder, FileReadStatus::Unreadable},
        {"one byte over the limit", makeTooLarge, FileReadStatus::Unreadable},
        {"link to nothing", makeDanglingLink, FileReadStatus::Missing},
        {"no file", makeNothing, FileReadStatus::Missing},
    };
    int index = 0;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // What earlier cases made stays in the folder, so each case gets a name of its own, case0
        // to case5.
        const QString file = path(QStringLiteral("case%1").arg(index++));
        c.make(file);
        // The clock starts after the object is made, so only the read is timed.
        const auto start = std::chrono::steady_clock::now();
        const FileRead read = readRegularFile(file, 100);
        EXPECT_EQ(read.status, c.status);
        EXPECT_TRUE(read.bytes.isEmpty());
        // An error text is required only for Unreadable; for Missing the test leaves it open.
        if (c.status == FileReadStatus::Unreadable) {
            EXPECT_FALSE(read.error.isEmpty());
        }
        // Neither a FIFO without a writer nor an endless device may hold the reader.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST_F(FileAccessTest, FileWithoutReadRightIsUnreadableNotMissing) {
    // Root passes over permission bits, so the tests of denied access skip under root, while those
    // that give files to other users skip without it. Covering both takes a run as root and a run
    // as an ordinary user.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    ASSERT_TRUE(writeFile(path("secret"), "x=1\n"));
    // Mode 0200 lets the owner write but not read: the file is there, and only opening it for
    // reading fails.
    ASSERT_EQ(::chmod(QFile::encodeName(path("secret")).constData(), 0200), 0);
    EXPECT_EQ(readRegularFile(path("secret"), 100).status, FileReadStatus::Unreadable);
}

TEST_F(FileAccessTest, ReplaceWritesTheNewTextAndKeepsPermissions) {
    ASSERT_TRUE(writeFile(path("store"), "old\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("store")).constData(), 0640), 0);
    QString error;
    ASSERT_TRUE(replaceFile(path("store"), "new text\n", &error)) << error.toStdString();
    EXPECT_EQ(readFile(path("store")), "new text\n");
    // Qt reports the rights of the owner and those of the current user separately. The test's user
    // owns the file, so the 6 in 0640 shows up as both the Owner and the User flags, and the 4 as
    // ReadGroup.
    EXPECT_EQ(QFile::permissions(path("store")),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ReadGroup);
    EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
}

// lstat describes a link itself and not its target. The check is an EXPECT because ASSERT can only
// stand in a function that returns nothing; when it fails, the caller gets the zeroed structure.
struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

void chownPath(const QString& path, uid_t uid, gid_t gid) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), uid, gid), 0) << path.toStdString();
}

// Ids that no one on the machine need have: the new file takes them from the old one.
constexpr uid_t kUser = 4711, kOtherUser = 4712;
// In the user's test kGroup is the process's main group, kOtherGroup a further group it belongs
// to, and kForeignGroup one it is not in.
constexpr gid_t kGroup = 4721, kOtherGroup = 4722, kForeignGroup = 4723;

TEST_F(FileAccessTest, ReplaceKeepsTheOwnerAndGroupAsRootMayGiveThem) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root gives a file to another user";
    ASSERT_TRUE(writeFile(path("user.reg"), "old\n"));
    chownPath(path("user.reg"), kOtherUser, kForeignGroup);
    // A change of owner may clear the set-group-id bit, so the mode is set after chownPath.
    ASSERT_EQ(::chmod(QFile::encodeName(path("user.reg")).constData(), 02640), 0);
    QString error;
    ASSERT_TRUE(replaceFile(path("user.reg"), "new\n", &error)) << error.toStdString();
    const struct stat st = statOf(path("user.reg"));
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_gid, kForeignGroup);
    // The mask 07777 drops the file type from st_mode and keeps the nine permission bits with the
    // set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 02640u) << "the set-group-id bit survives the change of owner";
    EXPECT_EQ(readFile(path("user.reg")), "new\n");
}

// A user who is not root: the owner cannot be given away, so the new file is the user's, but a
// group the user belongs to is kept. Run by a child process that drops root to kUser.
TEST_F(FileAccessTest, ReplaceAsAUserKeepsAGroupOfTheUsersAndSkipsTheRest) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the test takes another user's ids, which needs root";
    // uid and gid are the old file's, newUid and newGid those expected afterwards. In the last row
    // 4712:4723 becomes 4711:4721: neither id can be kept, so the file ends up with the writing
    // process's own user and main group.
    const struct {
        const char* name;
        uid_t uid;
        gid_t gid;
        uid_t newUid;
        gid_t newGid;
    } cases[] = {
        {"the user's, another group of the user's", kUser, kOtherGroup, kUser, kOtherGroup},
        {"another user's, a group of the user's", kOtherUser, kOtherGroup, kUser, kOtherGroup},
        {"another user's, a group not the user's", kOtherUser, kForeignGroup, kUser, kGroup},
    };
    const QString folder = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // QTemporaryDir makes its folder with mode 0700. The added execute bits let kUser pass through
    // it to "shared", which has to be kUser's own so that new files can be made and renamed there.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0711), 0);
    chownPath(folder, kUser, kGroup);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder + QStringLiteral("/store%1").arg(index++);
        ASSERT_TRUE(writeFile(file, "old\n"));
        chownPath(file, c.uid, c.gid);
        // kUser needs write permission on files that belong to kOtherUser, as replaceFile refuses
        // a file its caller may not write.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        // Giving up root with setuid cannot be undone within a process, so each case does it in a
        // child and the parent stays root to prepare the next.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const gid_t groups[] = {kGroup, kOtherGroup};
            // The order matters: once setuid has given up root, the process may no longer set its
            // groups. Exit code 2 stands for a failed change of user, 1 for a failed replace and 0
            // for success, so the parent can tell a broken setup from a broken write.
            const bool dropped = ::setgroups(2, groups) == 0 && ::setgid(kGroup) == 0 &&
                                 ::setuid(kUser) == 0 && ::geteuid() == kUser;
            ::_exit(!dropped ? 2 : replaceFile(file, "new\n") ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "could not become the user";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the file was not replaced";
        const struct stat st = statOf(file);
        EXPECT_EQ(st.st_uid, c.newUid);
        EXPECT_EQ(st.st_gid, c.newGid);
        // Creating a file under a common umask such as 022 would give 0644, so 0666 shows that the
        // old mode was put on the new file explicitly.
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        EXPECT_EQ(readFile(file), "new\n");
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"store0", "store1", "store2"}));
}

// What a write that was killed between making its new file and the rename leaves is removed by
// the next write of the same file; nothing else in the folder is touched.
TEST_F(FileAccessTest, ReplaceRemovesTheNewFilesThatAnUnfinishedWriteOfTheFileLeft) {
    ASSERT_TRUE(writeFile(path("system.reg"), "old\n"));
    // A leftover's name is the file's name, then ".new-", then six letters or digits as mkostemp
    // fills them in.
    const QStringList leftovers = {"system.reg.new-a1B2c3", "system.reg.new-ZZZZZZ"};
    for (const QString& name : leftovers)
        ASSERT_TRUE(writeFile(path(name), "half a fi"));
    // The new file of a store its owner keeps write-only.
    ASSERT_EQ(::chmod(QFile::encodeName(path(leftovers[1])).constData(), 0200), 0);
    ASSERT_TRUE(writeFile(path("elsewhere/target"), "not ours to remove"));
    QStringList kept = {
        "system.reg.new-a1B2c",   // a letter short
        "system.reg.new-a1B2c3d", // a letter more
        "system.reg.new-a1B2.3",  // not mkostemp's letters
        "user.reg.new-a1B2c3",    // another file's
        "system.reg.old-a1B2c3",  // another name
        "xsystem.reg.new-a1B2c3", // another file's
    };
    for (const QString& name : std::as_const(kept))
        ASSERT_TRUE(writeFile(path(name), "x"));
    // A link is never followed nor removed, nor is what is no regular file.
    ASSERT_TRUE(QFile::link(path("elsewhere/target"), path("system.reg.new-link01")));
    // link01, fold01, fifo01 and user01 all have six fitting characters, so the name alone would
    // mark them as leftovers. What must save them is their kind or their owner.
    ASSERT_TRUE(QDir().mkpath(path("system.reg.new-fold01")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("system.reg.new-fifo01")).constData(), 0600), 0);
    kept << "system.reg.new-link01"
         << "system.reg.new-fold01"
         << "system.reg.new-fifo01";
    // Another user's file of that name is that user's.
    if (::geteuid() == 0) {
        ASSERT_TRUE(writeFile(path("system.reg.new-user01"), "x"));
        chownPath(path("system.reg.new-user01"), kOtherUser, kForeignGroup);
        kept << "system.reg.new-user01";
    }
    // A write under way holds the lock of its new file: that one stays while it is held.
    const int underWay =
        ::open(QFile::encodeName(path(leftovers[0])).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(underWay, 0);
    // A flock lock belongs to the open file description, not to the process. replaceFile opening
    // the same file anew therefore meets a conflict even here, and the test can play the other
    // writer without a second process.
    ASSERT_EQ(::flock(underWay, LOCK_EX), 0);
    // One call shows both outcomes: the locked leftover stays and the unlocked one goes. Closing
    // underWay then frees the lock, so the next replace can remove the first one too.
    ASSERT_TRUE(replaceFile(path("system.reg"), "while another writes\n"));
    EXPECT_TRUE(QFileInfo::exists(path(leftovers[0])));
    EXPECT_FALSE(QFileInfo::exists(path(leftovers[1])));
    ::close(underWay);

    QString error;
    ASSERT_TRUE(replaceFile(path("system.reg"), "new\n", &error)) << error.toStdString();
    EXPECT_EQ(readFile(path("system.reg")), "new\n");
    EXPECT_EQ(readFile(path("elsewhere/target")), "not ours to remove");
    QStringList expected = kept << "elsewhere"
                                << "system.reg";
    // names() returns its entries sorted by name, while kept is in the order of its making.
    expected.sort();
    EXPECT_EQ(names(), expected);
}

// Writes of one file by several processes at once: none takes another's new file for a
// leftover, so every write lands whole and nothing is left beside the file.
TEST_F(FileAccessTest, WritesOfOneFileAtOnceNeverRemoveEachOthersNewFile) {
    constexpr int kWriters = 4, kWrites = 300;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each writer fills its text with one letter, 'a' to 'd', so a file mixed from two
            // writes would show.
            const QByteArray text = QByteArray(4096, char('a' + w));
            // A writer carries on after a failure to keep the others under load. The count is
            // reduced to 0 or 1 for the exit code, which holds only eight bits: 256 failures would
            // otherwise read as success.
            int failed = 0;
            for (int i = 0; i < kWrites; ++i)
                failed += replaceFile(path("store"), text) ? 0 : 1;
            ::_exit(failed == 0 ? 0 : 1);
        }
        writers.push_back(child);
    }
    for (const pid_t child : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    const QByteArray last = readFile(path("store"));
    // Any writer may come last, so the content is checked against its own first byte. The size
    // must be asserted first, because last[0] needs a byte to be there.
    ASSERT_EQ(last.size(), 4096);
    EXPECT_EQ(last, QByteArray(4096, last[0]));
    EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
}

// A process that holds a lock on path until the pipe it reads from is closed; as another user
// (kOtherUser) where the test runs as root, as anyone who may open the path could.
pid_t holdLock(const QString& path, int& release) {
    // ready carries one byte from the child once it holds the lock; hold carries nothing and only
    // signals by being closed. On success the caller owns release and must close it before waiting
    // for the returned child; on failure the result is -1.
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        // The ids are dropped before the open, so the lock is taken with no more rights than the
        // other user has.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGroup) != 0 ||
                                 ::setuid(kOtherUser) != 0))
            ::_exit(2);
        // A read-only descriptor is enough for an exclusive flock, and a folder can be opened this
        // way too.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(3);
        char c = 'l';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(4);
        // The read blocks while any process has the pipe's write end open and returns 0 once the
        // last copy is closed. Leaving then frees the lock.
        while (::read(hold[0], &c, 1) != 0) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char c = 0;
    // The parent has closed its own write end of ready, so a child that exits early makes this
    // read return 0 instead of blocking.
    const bool locked = child > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    release = hold[1];
    if (!locked && child > 0) {
        ::close(release);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

// Another user may open a prefix (0755) and the files in it, and lock them for good: a write
// neither waits for such a lock nor fails for it. The write runs in a child process, so that
// one that waits is seen and ended.
TEST_F(FileAccessTest, AnotherUsersLockNeitherStopsNorFailsAWrite) {
    // leftoverStays is true only where the leftover itself is locked, since it then looks like the
    // new file of a write under way.
    const struct {
        const char* name;
        const char* locked;
        bool leftoverStays;
    } cases[] = {
        {"the folder", "", false},
        {"the file", "user.reg", false},
        {"a new file an unfinished write left", "user.reg.new-a1B2c3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        const QString file = prefix.filePath(QStringLiteral("user.reg"));
        const QString leftover = prefix.filePath(QStringLiteral("user.reg.new-a1B2c3"));
        // The locking process may run as another user, who could not enter a folder of mode 0700;
        // 0644 on the files below lets that user open them for reading.
        ASSERT_EQ(::chmod(QFile::encodeName(prefix.path()).constData(), 0755), 0);
        for (const QString& name : {file, leftover}) {
            ASSERT_TRUE(writeFile(name, "old\n"));
            ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0644), 0);
        }
        int release = -1;
        const pid_t locker = holdLock(prefix.filePath(QString::fromLatin1(c.locked)), release);
        ASSERT_GT(locker, 0) << "no process could lock it";

        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0)
            ::_exit(replaceFile(file, "new\n") ? 0 : 1);
        int status = 0;
        pid_t ended = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // With WNOHANG, waitpid gives 0 while the writer still runs, so this looks every 10 ms for
        // up to 30 seconds and leaves ended at 0 when the time runs out.
        while ((ended = ::waitpid(writer, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            ::usleep(10000);
        // The writer inherited a copy of release from fork. It has to be gone before the locker is
        // awaited, or the locker would never see its pipe close.
        if (ended == 0) {
            ::kill(writer, SIGKILL);
            ::waitpid(writer, nullptr, 0);
        }
        ::close(release);
        ::waitpid(locker, nullptr, 0);

        // This check comes only after both children are reaped, so a failure leaves no process
        // behind.
        ASSERT_EQ(ended, writer) << "the write waited for the lock";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write failed";
        EXPECT_EQ(readFile(file), "new\n");
        const QStringList expected = c.leftoverStays
                                         ? QStringList{"user.reg", "user.reg.new-a1B2c3"}
                                         : QStringList{"user.reg"};
        EXPECT_EQ(
            QDir(prefix.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            expected);
    }
}

// Neither "deep" nor "deep/er" exists, and there is no old file to take a mode or owner from.
TEST_F(FileAccessTest, ReplaceMakesMissingFolderAndFile) {
    const QString file = path(QStringLiteral("deep/er/store.conf"));
    ASSERT_TRUE(replaceFile(file, "[Options]\n"));
    EXPECT_EQ(readFile(file), "[Options]\n");
}

// A rename onto the link's own path would put a regular file in its place and leave the target
// old, so the link has to be resolved first.
TEST_F(FileAccessTest, ReplaceThroughLinkRewritesItsTargetAndKeepsTheLink) {
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    ASSERT_TRUE(writeFile(path("elsewhere/system.reg"), "old\n"));
    ASSERT_TRUE(QFile::link(path("elsewhere/system.reg"), path("system.reg")));
    ASSERT_TRUE(replaceFile(path("system.reg"), "new\n"));
    EXPECT_TRUE(QFileInfo(path("system.reg")).isSymLink());
    EXPECT_EQ(readFile(path("elsewhere/system.reg")), "new\n");
}

// A full disk: the file size limit makes the write fail as ENOSPC would, part of the way in.
TEST_F(FileAccessTest, WriteThatFailsLeavesOldFileWholeAndNothingBehind) {
    const QByteArray old(5000, 'o');
    ASSERT_TRUE(writeFile(path("system.reg"), old));
    struct sigaction ignore {
    }, previous{};
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with an error instead.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Each size is above the limit of 100. For 166 bytes a first write can take 100 and only the
    // next one fails, so a short write must not pass for a finished one; 5000 equals the old
    // file's size, and the last is 1 MiB.
    for (const qsizetype size : {qsizetype(5000), qsizetype(166), qsizetype(1) << 20}) {
        SCOPED_TRACE(size);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays, so a process without root may
        // raise it again.
        small.rlim_cur = 100;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool replaced = replaceFile(path("system.reg"), QByteArray(size, 'n'), &error);
        // The limit holds for the whole process, including test output sent to a file, so it is
        // lifted before anything is checked.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_FALSE(replaced);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readFile(path("system.reg")), old);
        EXPECT_EQ(names(), QStringList{QStringLiteral("system.reg")});
    }
    ::sigaction(SIGXFSZ, &previous, nullptr);
}

TEST_F(FileAccessTest, FileWithoutWriteRightIsNotReplaced) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes every file";
    ASSERT_TRUE(writeFile(path("system.reg"), "old\n"));
    // A rename needs write permission on the folder, not on the file, so the system alone would
    // let this one be replaced. The refusal has to come from replaceFile looking at the file's own
    // mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path("system.reg")).constData(), 0444), 0);
    EXPECT_FALSE(replaceFile(path("system.reg"), "new\n"));
    EXPECT_EQ(readFile(path("system.reg")), "old\n");
    EXPECT_EQ(names(), QStringList{QStringLiteral("system.reg")});
}

TEST_F(FileAccessTest, ReplaceInFolderWithoutWriteRightFails) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes every folder";
    ASSERT_TRUE(QDir().mkpath(path("locked")));
    ASSERT_TRUE(writeFile(path("locked/store"), "old\n"));
    // Mode 0500 allows listing and entering but not making a new file beside the old one. The mode
    // goes back to 0700 at the end so that the fixture can delete the folder's content.
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0500), 0);
    EXPECT_FALSE(replaceFile(path("locked/store"), "new\n"));
    EXPECT_EQ(readFile(path("locked/store")), "old\n");
    ::chmod(QFile::encodeName(path("locked")).constData(), 0700);
}

} // namespace
