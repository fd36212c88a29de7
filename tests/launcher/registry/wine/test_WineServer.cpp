// Finding a prefix's wineserver by its process: stand-ins named as Wine names its server (a copy
// of sleep), working in folders named as Wine names them, wherever those lie.
#include "launcher/registry/GameRegistryCases.h"
#include "launcher/registry/wine/WinePrefixFixture.h"
#include "registry/wine/WineServer.h"
#include "support/Files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GameRegistryCases);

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

    // A server stand-in in a mount namespace of its own, working in <tmp>/.wine-0/<leaf> of a
    // tmpfs there, while the same path here is another folder. False, with why, where no mount
    // namespace can be made.
    bool serverInAnotherNamespace(const QString& tmp, QString* why) {
        const QString folder = QStringLiteral(".wine-0/") + leaf;
        EXPECT_TRUE(QDir().mkpath(tmp + u'/' + folder)) << "the same path here";
        QStringList unshare{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                            QStringLiteral("private")};
        if (::geteuid() != 0)
            unshare.prepend(QStringLiteral("--map-current-user"));
        QProcess probe;
        probe.start(QStringLiteral("unshare"), unshare + QStringList{QStringLiteral("true")});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
            *why = QString::fromLocal8Bit(probe.readAllStandardError());
            return false;
        }
        start(QStringLiteral("unshare"),
              unshare + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                    QStringLiteral("mount -t tmpfs tmpfs \"$1\" && mkdir -p "
                                                   "\"$1/$2\" && cd \"$1/$2\" && exec \"$3\" 600"),
                                    QStringLiteral("sh"), tmp, folder,
                                    stand_in(QStringLiteral("wineserver"))});
        return true;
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
    // Not named as a wineserver, though in the folder; wineservers of other prefixes.
    server(tmp, QStringLiteral(".wine-1"), QStringLiteral("sleep"));
    server(tmp, QStringLiteral(".wine-2"), QStringLiteral("wineserver"),
           QStringLiteral("server-1-2"));
    QProcess& control = server(tmp, QStringLiteral(".wine-3"), QStringLiteral("wineserver"),
                               QStringLiteral("server-3-4"));
    // All three have started (their exec is done), so a look now sees them.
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
    QString why;
    if (!serverInAnotherNamespace(tmp, &why))
        GTEST_SKIP() << "no mount namespace can be made here: " << why.toStdString();
    const reg::WineServerFind found = awaitFind(Reach::Unreachable);
    EXPECT_EQ(found.reach, Reach::Unreachable);
    EXPECT_EQ(found.dir, QDir(tmp).canonicalPath() + QStringLiteral("/.wine-0/") + leaf);
    EXPECT_TRUE(reg::wineServerRunning(prefix));
}

// The server out of reach would save its memory over any file written now: Yes writes nothing,
// says so, and the question comes again at the next start.
TEST_F(WineServer, AServerOutOfReachGetsNoWriteAndTheQuestionComesAgain) {
    ASSERT_TRUE(writeFile(prefix + QStringLiteral("/user.reg"), regtest::userReg()));
    ASSERT_TRUE(writeFile(prefix + QStringLiteral("/system.reg"), regtest::systemReg()));
    QString why;
    if (!serverInAnotherNamespace(work.filePath(QStringLiteral("sandbox-tmp")), &why))
        GTEST_SKIP() << "no mount namespace can be made here: " << why.toStdString();
    ASSERT_EQ(awaitFind(Reach::Unreachable).reach, Reach::Unreachable);
    const QByteArray before = readFile(prefix + QStringLiteral("/system.reg"));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        reg::WineRegistry wine(prefix);
        // No tool may run either: here it would start a server of its own.
        const QString calls = work.filePath(QStringLiteral("calls"));
        const QString noting = work.filePath(QStringLiteral("noting-wine"));
        ASSERT_TRUE(writeFile(noting, "#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(calls) +
                                          "'\nexit 1\n"));
        QFile::setPermissions(noting, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        wine.setWineProgram(noting);
        regtest::Alt alt(wine, regtest::kPrimary, regtest::kSecondary);
        ::testing::internal::CaptureStderr();
        alt.CheckGameRegistry();
        ASSERT_TRUE(alt.outdated());
        alt.UpdateListServerEntries();
        wine.finishWrites();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot reach"), std::string::npos) << said;
        EXPECT_EQ(readFile(prefix + QStringLiteral("/system.reg")), before);
        EXPECT_FALSE(QFileInfo::exists(calls)) << readFile(calls).toStdString();
    }
}

} // namespace
