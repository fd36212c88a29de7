// The real bgate program after a client start, driven from outside as a player drives it: real
// clicks and keys on the X display of its own, its own settings store, a recording runner in
// place of Wine so that no game starts, and a list server of its own on a loopback address.
// With the keep-open toggle pressed the launcher stays; released, it saves and ends.
#include "support/Files.h"
#include "support/QtPrinters.h"
#include "support/RunnerLog.h"
#include "support/TestLoopback.h"

#include "settings/IniText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

#ifndef BGATE_PROGRAM
#error "BGATE_PROGRAM must name the launcher program"
#endif

namespace {

// Places in the launcher window's client area: the first page's connect choice, the connect
// page's address box and keep-open toggle, and the buttons along the bottom.
constexpr int kConnectChoice[2] = {160, 144};
constexpr int kAddressBox[2] = {300, 226};
constexpr int kKeepOpen[2] = {450, 226};

// Runs a tool to its end; its standard output, or nothing when it failed.
std::optional<QString> tool(const QString& program, const QStringList& args, int seconds = 30) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished(1000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

struct KeepOpenCase {
    const char* name;
    const char* storedExit; // the "Exit" option the store holds at the start; null: none
    bool clickKeepOpen;     // the player clicks the toggle once on the connect page
    bool staysOpen;
    int loopback; // the list server's own address, one per case
};

class KeepOpenProgram : public ::testing::TestWithParam<KeepOpenCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        gameDir = work.filePath(QStringLiteral("Jazz Jackrabbit 2"));
        ASSERT_TRUE(QDir().mkpath(gameDir));
        // Only a name to hand to the runner: the runner records it and starts nothing.
        ASSERT_TRUE(writeFile(gameDir + QStringLiteral("/jazz2.exe"), {}));
        runnerLog = work.filePath(QStringLiteral("runner.log"));
        address = testLoopback(GetParam().loopback).toString();

        ASSERT_TRUE(writeFile(work.filePath(QStringLiteral("list.txt")),
                              "192.0.2.7:10052 public ctf 1.23   3 [2/8] Den of Rabbits\r\n"));
        listServer.setProcessChannelMode(QProcess::MergedChannels);
        listServer.start(QStringLiteral(FAKE_LISTSERVER),
                         {QStringLiteral("--address"), address, QStringLiteral("--list"),
                          work.filePath(QStringLiteral("list.txt"))});
        ASSERT_TRUE(listServer.waitForReadyRead(10000)) << "the list server did not start";
        ASSERT_TRUE(listServer.readAll().startsWith("list server on"));

        QByteArray store = "[Settings]\n"
                           "PrimaryListServer=" +
                           address.toUtf8() +
                           "\n"
                           "GameDirectory=" +
                           QFile::encodeName(gameDir) +
                           "\n"
                           "GameRunner=" FAKE_RUNNER "\n"
                           // No prefix: start-up has no game registry to check.
                           "WinePrefix=" +
                           QFile::encodeName(work.filePath("no-prefix")) + "\n";
        if (GetParam().storedExit)
            store += QByteArray("[Options]\nExit=") + GetParam().storedExit + "\n";
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("config/BGATE"))));
        ASSERT_TRUE(writeFile(storeFile(), store));
    }

    void TearDown() override {
        for (QProcess* p : {&bgate, &listServer}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QString storeFile() const { return work.filePath(QStringLiteral("config/BGATE/BGATE.conf")); }

    void startLauncher() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), work.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("BGATE_RUNNER_LOG"), runnerLog);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("BGATE_UNATTENDED"));
        QDir().mkpath(work.filePath(QStringLiteral("run")));
        QFile::setPermissions(work.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner);
        bgate.setProcessEnvironment(env);
        bgate.setWorkingDirectory(work.path());
        bgate.start(QStringLiteral(BGATE_PROGRAM), {});
        ASSERT_TRUE(bgate.waitForStarted(10000));
    }

    // The launcher's shown top-level window, waiting for it.
    QString launcherWindow() {
        return tool(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--sync"),
                     QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(bgate.processId()), QStringLiteral("--name"),
                     QStringLiteral("^Brindlegate$")},
                    60)
            .value_or(QString())
            .split(QLatin1Char('\n'))
            .value(0);
    }

    // A real click: the pointer over the window's point, the button pressed there.
    void click(const QString& window, const int (&at)[2]) {
        ASSERT_TRUE(tool(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                          QStringLiteral("--window"), window, QString::number(at[0]),
                          QString::number(at[1]), QStringLiteral("click"), QStringLiteral("1")}));
        QThread::msleep(300);
    }

    // Real key presses, into the window under the pointer that has the keyboard.
    void keys(const QStringList& what) {
        for (const QString& key : what) {
            ASSERT_TRUE(tool(QStringLiteral("xdotool"), {QStringLiteral("key"), key}));
            QThread::msleep(300);
        }
    }

    void type(const QString& text) {
        ASSERT_TRUE(
            tool(QStringLiteral("xdotool"),
                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text}));
    }

    // The launcher window, as the screen shows it, into the suite's photographs.
    void photograph(const QString& window, const QString& name) {
        const std::optional<QString> geometry =
            tool(QStringLiteral("xdotool"),
                 {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        ASSERT_TRUE(geometry);
        QMap<QString, QString> g;
        for (const QString& line : geometry->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            g[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1);
        QDir().mkpath(QStringLiteral(SCREENS_DIR));
        tool(QStringLiteral("import"),
             {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
              QStringLiteral("%1x%2+%3+%4").arg(g["WIDTH"], g["HEIGHT"], g["X"], g["Y"]),
              QStringLiteral("+repage"), QStringLiteral(SCREENS_DIR "/") + name + ".png"});
    }

    // What the launcher stored, read the way the launcher itself reads its store.
    QString storedOption(const QString& key) const {
        return IniText(readFile(storeFile())).value(u"Options", key).value_or(QString());
    }

    QTemporaryDir work;
    QString gameDir;
    QString runnerLog;
    QString address;
    QProcess listServer;
    QProcess bgate;
};

TEST_P(KeepOpenProgram, AfterAClientStart) {
    const KeepOpenCase& c = GetParam();
    startLauncher();
    const QString window = launcherWindow();
    ASSERT_FALSE(window.isEmpty())
        << "no launcher window: " << bgate.readAllStandardError().toStdString();

    click(window, kConnectChoice);
    keys({QStringLiteral("Return")}); // the default button, Next
    // The connect page asks the list server of its own for the list.
    QDeadlineTimer fetched(20000);
    QByteArray serverLog;
    while (!serverLog.contains("list asked for") && !fetched.hasExpired()) {
        listServer.waitForReadyRead(200);
        serverLog += listServer.readAll();
    }
    ASSERT_TRUE(serverLog.contains("list asked for")) << serverLog.toStdString();

    click(window, kAddressBox);
    keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    type(QStringLiteral("192.0.2.5"));
    if (c.clickKeepOpen)
        click(window, kKeepOpen);
    photograph(window, QStringLiteral("keep-open-") + QLatin1String(c.name));
    keys({QStringLiteral("alt+f")});

    const std::vector<QStringList> runs = RunnerLog(runnerLog).awaitRuns(1, 20000);
    ASSERT_EQ(runs.size(), 1u) << "the game was not started once";
    EXPECT_EQ(runs[0],
              (QStringList{gameDir + QStringLiteral("/jazz2.exe"), QStringLiteral("-CONNECT"),
                           QStringLiteral("192.0.2.5"), QStringLiteral("-nospy")}));

    if (c.staysOpen) {
        EXPECT_FALSE(bgate.waitForFinished(3000)) << "the launcher ended";
        ASSERT_EQ(bgate.state(), QProcess::Running);
        EXPECT_EQ(launcherWindow(), window) << "the launcher window is gone";
        // The player ends it with Cancel; the pressed toggle is what the store keeps.
        keys({QStringLiteral("alt+c")});
    }
    ASSERT_TRUE(bgate.waitForFinished(20000)) << "the launcher did not end";
    EXPECT_EQ(bgate.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bgate.exitCode(), 0);
    EXPECT_EQ(storedOption(QStringLiteral("Exit")), c.staysOpen ? "1" : "0");
    EXPECT_EQ(RunnerLog(runnerLog).runs().size(), 1u); // ending the launcher starts nothing more
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepOpenProgram,
    ::testing::Values(KeepOpenCase{"pressed", nullptr, false, true, kLoopbackKeepOpenProgram},
                      KeepOpenCase{"released", nullptr, true, false, kLoopbackKeepOpenProgram + 1},
                      KeepOpenCase{"pressed_again", "0", true, true, kLoopbackKeepOpenProgram + 2}),
    [](const ::testing::TestParamInfo<KeepOpenCase>& info) { return info.param.name; });

} // namespace
