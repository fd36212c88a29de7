// The real bgate program ended from outside after the player made a choice: by SIGTERM (a
// logout or shutdown), by SIGHUP (its terminal closed) and by the end of its X server. Each
// keeps the choice in the store as the Cancel button does. Each case has an X server of its
// own, so that one can be ended.
#include "support/Files.h"

#include "settings/IniText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#ifndef BGATE_PROGRAM
#error "BGATE_PROGRAM must name the launcher program"
#endif

namespace {

// The spy window check box of the choice page, in the window's client area.
const QRect kSpyBox(140, 184, 16, 17);

enum class Ending { Cancel, Terminate, HangUp, DisplayGone };

struct EndingCase {
    const char* name;
    Ending ending;
};

class EndedFromOutside : public ::testing::TestWithParam<EndingCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
        QDeadlineTimer started(30000);
        QByteArray number;
        while (!number.contains('\n') && !started.hasExpired() && xvfb.waitForReadyRead(500))
            number += xvfb.readAllStandardOutput();
        ASSERT_TRUE(number.contains('\n')) << "the X server did not start";
        display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

        ASSERT_TRUE(writeFile(
            storeFile(), "[Settings]\nWinePrefix=" + QFile::encodeName(work.filePath("no-prefix")) +
                             "\nGameDirectory=" + QFile::encodeName(work.path()) + "\n"));
        const QString run = work.filePath(QStringLiteral("run"));
        QDir().mkpath(run);
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), work.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("BGATE_UNATTENDED"));
        tools = env;
        bgate.setProcessEnvironment(env);
        bgate.start(QStringLiteral(BGATE_PROGRAM), {});
        ASSERT_TRUE(bgate.waitForStarted(10000));
    }

    void TearDown() override {
        for (QProcess* p : {&bgate, &xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QString storeFile() const { return work.filePath(QStringLiteral("config/BGATE/BGATE.conf")); }

    // A tool on this case's display, run to its end: its standard output, or none on failure.
    std::optional<QByteArray> tool(const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(tools);
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            p.kill();
            p.waitForFinished(1000);
            return std::nullopt;
        }
        return p.readAllStandardOutput();
    }

    // The pixels of the spy window check box as the X server shows them.
    QImage spyBox(const QString& window) {
        const std::optional<QByteArray> png =
            tool(QStringLiteral("import"), {QStringLiteral("-window"), window, "png:-"});
        return png ? QImage::fromData(*png).copy(kSpyBox) : QImage();
    }

    QTemporaryDir work;
    QProcess xvfb;
    QString display;
    QProcessEnvironment tools;
    QProcess bgate;
};

TEST_P(EndedFromOutside, KeepsTheChoiceOfTheRun) {
    const std::optional<QByteArray> found =
        tool(QStringLiteral("xdotool"),
             {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
              QStringLiteral("--pid"), QString::number(bgate.processId()), QStringLiteral("--name"),
              QStringLiteral("^Brindlegate$")});
    ASSERT_TRUE(found) << "no launcher window: " << bgate.readAllStandardError().toStdString();
    const QString window = QString::fromLatin1(found->split('\n').value(0));

    // The player ticks Spy Window; the ending comes once the box shows the tick.
    const QImage unticked = spyBox(window);
    ASSERT_FALSE(unticked.isNull());
    ASSERT_TRUE(
        tool(QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
              window, QString::number(kSpyBox.center().x()), QString::number(kSpyBox.center().y()),
              QStringLiteral("click"), QStringLiteral("1")}));
    QDeadlineTimer shown(20000);
    while (spyBox(window) == unticked && !shown.hasExpired())
        QThread::msleep(50);
    ASSERT_NE(spyBox(window), unticked) << "the box never showed the tick";

    switch (GetParam().ending) {
    case Ending::Cancel:
        ASSERT_TRUE(
            tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+c")}));
        break;
    case Ending::Terminate:
        ::kill(static_cast<pid_t>(bgate.processId()), SIGTERM);
        break;
    case Ending::HangUp:
        ::kill(static_cast<pid_t>(bgate.processId()), SIGHUP);
        break;
    case Ending::DisplayGone:
        xvfb.terminate();
        break;
    }
    ASSERT_TRUE(bgate.waitForFinished(30000)) << "the launcher did not end";
    EXPECT_EQ(bgate.exitStatus(), QProcess::NormalExit) << "the launcher was killed";
    if (GetParam().ending != Ending::DisplayGone) {
        EXPECT_EQ(bgate.exitCode(), 0);
    }
    const IniText stored(readFile(storeFile()));
    EXPECT_EQ(stored.value(u"Options", QStringLiteral("Spy")).value_or(QString()), "1")
        << readFile(storeFile()).toStdString();
    // The rest of the options are saved too, as on any shutdown.
    EXPECT_TRUE(stored.value(u"Options", QStringLiteral("WhichServer")));
    // And the lock and socket are gone with it; a program that the platform ends by exit()
    // leaves its lock file behind, free to the next start.
    QStringList left = QDir(work.filePath(QStringLiteral("run")))
                           .entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    if (GetParam().ending == Ending::DisplayGone)
        left.removeAll(QStringLiteral("BGATE.lock"));
    EXPECT_EQ(left, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Endings, EndedFromOutside,
                         ::testing::Values(EndingCase{"Cancel", Ending::Cancel},
                                           EndingCase{"SIGTERM", Ending::Terminate},
                                           EndingCase{"SIGHUP", Ending::HangUp},
                                           EndingCase{"XServerEnds", Ending::DisplayGone}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) {
                             return info.param.name;
                         });

} // namespace
