// The store's files: the user's one and the system-wide ones read as the settings library finds
// them, and the user's one written so that no failure loses a byte of it.
#include "settings/SettingsStore.h"

#include "support/Files.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points the user's and the system's settings directories at temporary ones, then checks which
// file a value comes from, when the shared store follows a change, and what a save leaves on disk.
// Each test lays out its files with writeFile() and looks at them through SettingsStore, through
// the settings library by way of libraryValue(), or as raw bytes. save() writes one option through
// a store of its own, so successive saves act like separate runs of the program. The paths have to
// be set before a store or a QSettings is made, which SetUp() sees to.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_user.isValid() && m_systemA.isValid() && m_systemB.isValid());
        // These paths hold for the whole process and are not undone in TearDown(); the next test's
        // SetUp() replaces them with its own directory.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_user.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_user.path());
        // The list is separated by colons and searched from left to right, so A comes before B.
        qputenv("XDG_CONFIG_DIRS", (m_systemA.path() + u':' + m_systemB.path()).toLocal8Bit());
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_DIRS"); }

    QString storePath() const { return m_user.filePath(QStringLiteral("BGATE/BGATE.conf")); }
    QString copyPath() const { return SettingsStore::unreadableCopyName(storePath()); }

    // What the library reads for the key from all the files, each of them read whole.
    static QVariant libraryValue(const QString& key) {
        // The two names are the organisation and the application: the library looks for
        // BGATE/BGATE.conf and falls back on the organisation's BGATE.conf.
        QSettings settings(QStringLiteral("BGATE"), QStringLiteral("BGATE"));
        settings.allKeys();
        return settings.value(key);
    }

    static bool save(const QString& name, QString* error = nullptr) {
        return SettingsStore().write(QStringLiteral("Options"),
                                     {{QStringLiteral("ServerName"), name}}, error);
    }

    QTemporaryDir m_user;
    QTemporaryDir m_systemA;
    QTemporaryDir m_systemB;
};

TEST_F(SettingsStoreTest, FallsBackOnTheFilesTheLibrarySearchesInItsOrder) {
    const QByteArray systemFile = "[Settings]\nPrimaryListServer=lists.example\nWebSite=b\n";
    ASSERT_TRUE(writeFile(storePath(), "[Settings]\nGameRunner=mine\n"));
    ASSERT_TRUE(
        writeFile(m_user.filePath("BGATE.conf"), "[Settings]\nGameRunner=org\nWinePrefix=o\n"));
    ASSERT_TRUE(writeFile(m_systemA.filePath("BGATE/BGATE.conf"), "[Settings]\nWebSite=a\n"));
    ASSERT_TRUE(writeFile(m_systemB.filePath("BGATE/BGATE.conf"), systemFile));
    ASSERT_TRUE(writeFile(m_systemA.filePath("BGATE.conf"),
                          "[Settings]\nPrimaryListServer=org.example\nGameDirectory=/g\n"));
    // Each key is settled by a different file. GameRunner shows the user's application file
    // beating the organisation file, which alone has WinePrefix. WebSite shows A beating B.
    // PrimaryListServer shows that B's application file still comes before A's organisation file,
    // which alone has GameDirectory.
    const struct {
        const char* key;
        const char* value;
    } cases[] = {{"GameRunner", "mine"},
                 {"WinePrefix", "o"},
                 {"WebSite", "a"},
                 {"PrimaryListServer", "lists.example"},
                 {"GameDirectory", "/g"}};
    const SettingsStore store;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.value("Settings", c.key), QString::fromLatin1(c.value));
        EXPECT_EQ(libraryValue(QStringLiteral("Settings/") + c.key).toString(), c.value);
    }
    // A key that is in none of the files gives no value, which is not the same as an empty one.
    EXPECT_EQ(store.value("Settings", "SecondaryListServer"), std::nullopt);

    // Only the user's own file is written.
    ASSERT_TRUE(save("Rabbit"));
    EXPECT_EQ(readFile(m_systemB.filePath("BGATE/BGATE.conf")), systemFile);
    // Values found in the fallback files are not copied into the user's file; it gains only the
    // new section, after a blank line.
    EXPECT_EQ(readFile(storePath()),
              "[Settings]\nGameRunner=mine\n\n[Options]\nServerName=Rabbit\n");
    EXPECT_EQ(libraryValue("Options/ServerName").toString(), "Rabbit");
}

TEST_F(SettingsStoreTest, TheSharedStoreIsReadAgainOnlyWhenAFileChanged) {
    ASSERT_TRUE(writeFile(storePath(), "[Settings]\nWebSite=one\n"));
    // The address is kept to compare with later calls: the same object is expected as long as
    // nothing else writes the files.
    SettingsStore* first = &SettingsStore::shared();
    EXPECT_EQ(first->value("Settings", "WebSite"), "one");
    EXPECT_EQ(&SettingsStore::shared(), first);
    // Its own write keeps it current.
    ASSERT_TRUE(SettingsStore::shared().write("Options", {{"Spy", "1"}}));
    EXPECT_EQ(&SettingsStore::shared(), first);
    EXPECT_EQ(SettingsStore::shared().value("Options", "Spy"), "1");

    // The temporary QSettings is destroyed at the end of this statement and writes its change
    // then, so the file is already different on the next line.
    QSettings(QStringLiteral("BGATE"), QStringLiteral("BGATE")).setValue("Settings/WebSite", "two");
    EXPECT_EQ(SettingsStore::shared().value("Settings", "WebSite"), "two");
}

// A store that exists but cannot be read is never written over: neither a file without read
// permission, nor a FIFO or a device in its place, which are not even waited on.
TEST_F(SettingsStoreTest, AStoreThatCannotBeReadIsNotWrittenOver) {
    // The value differs from the one in the user's file, so "sys" below shows which file was read.
    ASSERT_TRUE(writeFile(m_systemA.filePath("BGATE/BGATE.conf"), "[Options]\nServerName=sys\n"));
    const QByteArray mine = "; mine\n[Options]\nServerName=mine\n";
    const struct {
        const char* name;
        bool (*make)(const QString& path, const QByteArray& text);
    } cases[] = {
        {"write-only",
         [](const QString& path, const QByteArray& text) {
             // Mode 0200 takes away reading but leaves writing, so the file's own permissions
             // would not stop a save from overwriting it.
             return writeFile(path, text) && ::chmod(QFile::encodeName(path), 0200) == 0;
         }},
        {"fifo", [](const QString& path,
                    const QByteArray&) { return ::mkfifo(QFile::encodeName(path), 0600) == 0; }},
        {"link to /dev/zero",
         [](const QString& path, const QByteArray&) {
             // Reading /dev/zero never reaches an end, so a store that tried to read it whole
             // would hang here.
             return QFile::link(QStringLiteral("/dev/zero"), path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(QFileInfo(storePath()).path());
        // Neither mkfifo() nor QFile::link() replaces an existing name. The case skipped for root
        // leaves its file behind, and it is cleared here.
        QFile::remove(storePath());
        ASSERT_TRUE(c.make(storePath(), mine));
        if (QByteArrayView(c.name) == "write-only" &&
            ::access(QFile::encodeName(storePath()), R_OK) == 0)
            continue; // one who reads every file (root) reads this one too
        const SettingsStore store;
        EXPECT_FALSE(store.readError().isEmpty());
        // The fallbacks still count, as they do for the library.
        EXPECT_EQ(store.value("Options", "ServerName"), "sys");
        QString error;
        EXPECT_FALSE(save("new", &error));
        EXPECT_TRUE(error.contains(storePath())) << error.toStdString();
        const QFileInfo after(storePath());
        // A save that put a regular file in place of the link would be caught here, since
        // isSymLink() looks at the name itself and not at its target.
        EXPECT_EQ(after.isSymLink(), QByteArrayView(c.name) == "link to /dev/zero");
        // Read permission has to come back before the bytes can be compared. The other two cases
        // are not read: a FIFO without a writer would block and /dev/zero would not end.
        if (QByteArrayView(c.name) == "write-only") {
            ::chmod(QFile::encodeName(storePath()), 0600);
            EXPECT_EQ(readFile(storePath()), mine);
        }
        QFile::remove(storePath());
    }
}

// A file size limit in this process stands in for a full disk: every write past it fails.
TEST_F(SettingsStoreTest, AFullDiskChangesNothing) {
    QByteArray mine = "; my store\n[Settings]\nPrimaryListServer=127.0.0.9\n[Options]\nTSF=1\n";
    // The padding brings the file to 3069 bytes, so even the largest limit below, 3000, is too
    // small for a complete rewrite.
    mine += "; " + QByteArray(3000, 'x') + '\n';
    ASSERT_TRUE(writeFile(storePath(), mine));
    struct sigaction ignore {};
    // By default SIGXFSZ ends the process. With the signal ignored, a write beyond the limit fails
    // with an error the store can report.
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The limits make writing fail at the first byte, early in the text and close to its end.
    for (const rlim_t size : {rlim_t(0), rlim_t(100), rlim_t(3000)}) {
        SCOPED_TRACE(size);
        // Only the soft limit is lowered. The hard one stays, because a process without privileges
        // could not raise it again.
        const rlimit small{size, limit.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool saved = save("Rabbit", &error);
        // The limit is lifted before anything is checked, so that a failure message written to a
        // file is not cut off and a failed ASSERT does not leave the limit in force.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readFile(storePath()), mine);
        // Hidden files are listed too, so a temporary file left by the failed save would show up.
        EXPECT_EQ(QDir(QFileInfo(storePath()).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"BGATE.conf"});
    }
    ASSERT_EQ(::sigaction(SIGXFSZ, &before, nullptr), 0);
    // The same save works once the limit is gone, so the limit was what made it fail.
    EXPECT_TRUE(save("Rabbit"));
    EXPECT_EQ(SettingsStore().value("Settings", "PrimaryListServer"), "127.0.0.9");
}

TEST_F(SettingsStoreTest, UnreadableLinesStayAndAccumulateInTheCopy) {
    ASSERT_TRUE(writeFile(storePath(), "[Options]\njunk one\nServerName=a\n"));
    ASSERT_TRUE(save("b"));
    EXPECT_EQ(readFile(storePath()), "[Options]\njunk one\nServerName=b\n");
    // The copy holds just the unreadable line, which also stays in its place in the store.
    EXPECT_EQ(readFile(copyPath()), "junk one\n");

    // The next run meets a second one: the copy keeps the first.
    ASSERT_TRUE(writeFile(storePath(), readFile(storePath()) + "[Settings\njunk two\n"));
    ASSERT_TRUE(save("c"));
    EXPECT_EQ(readFile(copyPath()), "junk one\n[Settings\njunk two\n");
    EXPECT_EQ(readFile(storePath()), "[Options]\njunk one\nServerName=c\n[Settings\njunk two\n");

    // A line already kept is not kept twice; a store without such lines leaves the copy alone.
    ASSERT_TRUE(save("d"));
    EXPECT_EQ(readFile(copyPath()), "junk one\n[Settings\njunk two\n");
    ASSERT_TRUE(writeFile(storePath(), "[Options]\n"));
    ASSERT_TRUE(save("e"));
    EXPECT_EQ(readFile(copyPath()), "junk one\n[Settings\njunk two\n");
}

TEST_F(SettingsStoreTest, AMalformedHeaderBeforeASecondSectionOfTheSameName) {
    ASSERT_TRUE(writeFile(storePath(), "[Settings]\nWebSite=http://a.example/\n[Junk\n"
                                       "PrimaryListServer=evil.example\n[Settings]\n"
                                       "PrimaryListServer=127.0.0.9\n"));
    // The second pass reads the file the first one saved, so a save that dropped or moved the
    // broken header, and so changed the winning value, would be noticed.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(SettingsStore().value("Settings", "PrimaryListServer"), "127.0.0.9");
        EXPECT_EQ(libraryValue("Settings/PrimaryListServer").toString(), "127.0.0.9");
        ASSERT_TRUE(save("Rabbit"));
    }
    // Two saves met the same line, and the copy has it once.
    EXPECT_EQ(readFile(copyPath()), "[Junk\n");
}

} // namespace
