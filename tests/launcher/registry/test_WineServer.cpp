// Finding a prefix's wineserver by its process: stand-ins named as Wine names its server (a copy
// of sleep), working in folders named as Wine names them, wherever those lie.
#include "registry/WineServer.h"
#include "support/Files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Reach = reg::WineServerFind::Reach;

class WineServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        prefix = work.filePath(QStringLiteral("prefix"));
        ASSERT_TRUE(QDir().mkpath(prefix));
        leaf = reg::wineServerLeaf(prefix);
        ASSERT_TRUE(leaf.startsWith(QStringLiteral("server-")));
    }

    void TearDown() override {
        for (const auto& p : processes) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    // A program file named `name` that sleeps, in a folder of its own.
    QString stand_in(const QString& name) {
        const QString path = work.filePath(QStringLiteral("bin/") + name);
        QDir().mkpath(QFileInfo(path).path());
        if (!QFileInfo::exists(path)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
        }
        return path;
    }

    QProcess& start(const QString& program, const QStringList& args, const QString& cwd = {}) {
        processes.push_back(std::make_unique<QProcess>());
        QProcess& p = *processes.back();
        if (!cwd.isEmpty())
            p.setWorkingDirectory(cwd);
        p.start(program, args);
        EXPECT_TRUE(p.waitForStarted(10000));
        return p;
    }

    // A server stand-in working in <tmp>/<parent>/<leaf>.
    QProcess& server(const QString& tmp, const QString& parent,
                     const QString& name = "wineserver64", const QString& folder = {}) {
        const QString dir = tmp + u'/' + parent + u'/' + (folder.isEmpty() ? leaf : folder);
        EXPECT_TRUE(QDir().mkpath(dir));
        return start(stand_in(name), {QStringLiteral("600")}, dir);
    }

    // The find once it shows what is awaited, or as it is at the deadline.
    reg::WineServerFind awaitFind(Reach reach) {
        reg::WineServerFind found = reg::findWineServer(prefix);
        for (QDeadlineTimer deadline(20000); found.reach != reach && !deadline.hasExpired();
             found = reg::findWineServer(prefix))
            QThread::msleep(20);
        return found;
    }

    QTemporaryDir work;
    QString prefix;
    QString leaf;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(WineServer, TheFolderIsNamedAfterThePrefixFolder) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(prefix).constData(), &st), 0);
    EXPECT_EQ(leaf, QStringLiteral("server-%1-%2")
                        .arg(qulonglong(st.st_dev), 0, 16)
                        .arg(qulonglong(st.st_ino), 0, 16));
    EXPECT_TRUE(reg::wineServerLeaf(prefix + QStringLiteral("/missing")).isEmpty());
    EXPECT_EQ(reg::findWineServer(prefix + QStringLiteral("/missing")).reach, Reach::None);
}

// Debian's Wine makes the server's folder below the TMPDIR of whatever started it: any folder.
TEST_F(WineServer, AServerIsFoundWhateverItsTmpdirAndTheToolsAreGivenThatTmpdir) {
    const QString tmp = work.filePath(QStringLiteral("someone's tmp"));
    const QProcess& p = server(tmp, QStringLiteral("wine-Ab12Cd"));
    const reg::WineServerFind found = awaitFind(Reach::Reachable);
    ASSERT_EQ(found.reach, Reach::Reachable);
    EXPECT_EQ(found.pid, p.processId());
    EXPECT_EQ(found.dir, QDir(tmp).canonicalPath() + QStringLiteral("/wine-Ab12Cd/") + leaf);
    EXPECT_EQ(found.tmpDir, QDir(tmp).canonicalPath());
    EXPECT_TRUE(reg::wineServerRunning(prefix));
}

TEST_F(WineServer, OtherProcessesAndOtherPrefixesServersAreNotThePrefixs) {
    const QString tmp = work.filePath(QStringLiteral("tmp"));
    // Not named as a wineserver, though in the folder; a wineserver of another prefix.
    server(tmp, QStringLiteral(".wine-1"), QStringLiteral("sleep"));
    server(tmp, QStringLiteral(".wine-2"), QStringLiteral("wineserver"),
           QStringLiteral("server-1-2"));
    QProcess& control = server(tmp, QStringLiteral(".wine-3"), QStringLiteral("wineserver"),
                               QStringLiteral("server-3-4"));
    // The last one started is surely seen by now: the others would have been too.
    ASSERT_TRUE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(control.processId())).exists());
    EXPECT_EQ(reg::findWineServer(prefix).reach, Reach::None);
    EXPECT_FALSE(reg::wineServerRunning(prefix));
}

// Two servers of one prefix (each under its own TMPDIR): whichever the tools reach, the other
// saves its memory over the files later, so neither counts as one to write through.
TEST_F(WineServer, TwoServersOfOnePrefixAreOutOfReach) {
    server(work.filePath(QStringLiteral("a")), QStringLiteral("wine-a"));
    ASSERT_EQ(awaitFind(Reach::Reachable).reach, Reach::Reachable);
    server(work.filePath(QStringLiteral("b")), QStringLiteral("wine-b"));
    EXPECT_EQ(awaitFind(Reach::Unreachable).reach, Reach::Unreachable);
}

// A Flatpak sandbox has a /tmp of its own: the same path names another folder here, or none.
TEST_F(WineServer, AServerInAnotherMountNamespaceIsOutOfReach) {
    const QString tmp = work.filePath(QStringLiteral("sandbox-tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp + QStringLiteral("/.wine-0/") + leaf)) << "the same path here";
    QStringList unshare{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                        QStringLiteral("private")};
    if (::geteuid() != 0)
        unshare.prepend(QStringLiteral("--map-current-user"));
    QProcess probe;
    probe.start(QStringLiteral("unshare"), unshare + QStringList{QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        GTEST_SKIP() << "no mount namespace can be made here: "
                     << probe.readAllStandardError().toStdString();
    start(QStringLiteral("unshare"),
          unshare + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("mount -t tmpfs tmpfs \"$1\" && mkdir -p \"$1/$2\" "
                                               "&& cd \"$1/$2\" && exec \"$3\" 600"),
                                QStringLiteral("sh"), tmp, QStringLiteral(".wine-0/") + leaf,
                                stand_in(QStringLiteral("wineserver"))});
    const reg::WineServerFind found = awaitFind(Reach::Unreachable);
    EXPECT_EQ(found.reach, Reach::Unreachable);
    EXPECT_EQ(found.dir, QDir(tmp).canonicalPath() + QStringLiteral("/.wine-0/") + leaf);
    EXPECT_TRUE(reg::wineServerRunning(prefix));
}

} // namespace
