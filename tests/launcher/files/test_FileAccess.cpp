// Reading files that someone else prepared, and replacing files so that a failed write changes
// nothing.
#include "files/FileAccess.h"

#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileAccessTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The names in the folder, so that a left-over temporary file shows.
    QStringList names() const {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    QTemporaryDir m_dir;
};

struct ReadCase {
    const char* name;
    void (*make)(const QString& path);
    FileReadStatus status;
};

void makeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}
void makeZeroLink(const QString& path) {
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
}
void makeFolder(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(path));
}
void makeDanglingLink(const QString& path) {
    ASSERT_TRUE(QFile::link(path + QStringLiteral(".gone"), path));
}
void makeNothing(const QString&) {}
void makeTooLarge(const QString& path) {
    ASSERT_TRUE(writeFile(path, QByteArray(101, 'x')));
}

TEST_F(FileAccessTest, ReadsWholeRegularFileUpToItsLimit) {
    ASSERT_TRUE(writeFile(path("a"), QByteArray(100, 'y')));
    const FileRead read = readRegularFile(path("a"), 100);
    EXPECT_EQ(read.status, FileReadStatus::Ok);
    EXPECT_EQ(read.bytes, QByteArray(100, 'y'));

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
        const QString file = path(QStringLiteral("case%1").arg(index++));
        c.make(file);
        const auto start = std::chrono::steady_clock::now();
        const FileRead read = readRegularFile(file, 100);
        EXPECT_EQ(read.status, c.status);
        EXPECT_TRUE(read.bytes.isEmpty());
        if (c.status == FileReadStatus::Unreadable) {
            EXPECT_FALSE(read.error.isEmpty());
        }
        // Neither a FIFO without a writer nor an endless device may hold the reader.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST_F(FileAccessTest, FileWithoutReadRightIsUnreadableNotMissing) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    ASSERT_TRUE(writeFile(path("secret"), "x=1\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("secret")).constData(), 0200), 0);
    EXPECT_EQ(readRegularFile(path("secret"), 100).status, FileReadStatus::Unreadable);
}

TEST_F(FileAccessTest, ReplaceWritesTheNewTextAndKeepsPermissions) {
    ASSERT_TRUE(writeFile(path("store"), "old\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("store")).constData(), 0640), 0);
    QString error;
    ASSERT_TRUE(replaceFile(path("store"), "new text\n", &error)) << error.toStdString();
    EXPECT_EQ(readFile(path("store")), "new text\n");
    EXPECT_EQ(QFile::permissions(path("store")),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ReadGroup);
    EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
}

TEST_F(FileAccessTest, ReplaceMakesMissingFolderAndFile) {
    const QString file = path(QStringLiteral("deep/er/store.conf"));
    ASSERT_TRUE(replaceFile(file, "[Options]\n"));
    EXPECT_EQ(readFile(file), "[Options]\n");
}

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
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    for (const qsizetype size : {qsizetype(5000), qsizetype(166), qsizetype(1) << 20}) {
        SCOPED_TRACE(size);
        rlimit small = saved;
        small.rlim_cur = 100;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool replaced = replaceFile(path("system.reg"), QByteArray(size, 'n'), &error);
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
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0500), 0);
    EXPECT_FALSE(replaceFile(path("locked/store"), "new\n"));
    EXPECT_EQ(readFile(path("locked/store")), "old\n");
    ::chmod(QFile::encodeName(path("locked")).constData(), 0700);
}

} // namespace
