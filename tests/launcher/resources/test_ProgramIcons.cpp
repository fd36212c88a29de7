// The real programs carry their compiled-in pictures: each shown window has its icon
// (_NET_WM_ICON) with its large sizes, which it has only when the pictures made it into the
// executable.
#include "support/QtPrinters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Starts each listed program with a throwaway configuration, finds its window with xdotool and
// reads the icon sizes from that window with xprop. output() runs both tools and gives back their
// text, which iconSizes() turns into sizes. The window's id is the link between the two steps:
// without one the icon is not asked for. The program is stopped before the window and its icon are
// asserted, because a failed ASSERT leaves the test at once.
struct Program {
    const char* name;
    const char* path;
    const char* title; // of its main window
};

const Program kPrograms[] = {
    {"bgate", BGATE_PROGRAM, "Brindlegate"},
    {"glimmerchat", GLIMMERCHAT_PROGRAM, "Glimmer"},
};

// waitForFinished() is also false for a tool that could not be started, so a missing tool gives
// the same empty text as one that ran out of time. The exit code is not looked at.
QString output(const QString& program, const QStringList& args, int ms) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput());
}

// The sizes of the icons on the window's _NET_WM_ICON property, as xprop lists them.
QList<QSize> iconSizes(const QString& window) {
    const QString text =
        output(QStringLiteral("xprop"),
               // Without a length xprop cuts a property at 64 KiB, before the large icons.
               {QStringLiteral("-len"), QStringLiteral("100000000"), QStringLiteral("-id"), window,
                QStringLiteral("_NET_WM_ICON")},
               10000);
    QList<QSize> sizes;
    const QRegularExpression icon(QStringLiteral("Icon \\((\\d+) x (\\d+)\\)"));
    for (auto it = icon.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes << QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return sizes;
}

TEST(ProgramIcons, EachProgramsWindowHasItsCompiledInIcon) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QDir().mkpath(home.filePath(QStringLiteral("config/BGATE")));
        QDir().mkpath(home.filePath(QStringLiteral("run")));
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner);
        // No Wine prefix and a list server nobody answers: the launcher asks and fetches nothing.
        QFile store(home.filePath(QStringLiteral("config/BGATE/BGATE.conf")));
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        store.write("[Settings]\nPrimaryListServer=127.255.255.254\nWinePrefix=" +
                    home.filePath(QStringLiteral("no-prefix")).toUtf8() + "\n");
        store.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("BGATE_UNATTENDED"), QStringLiteral("no"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess running;
        running.setProcessEnvironment(env);
        running.setStandardOutputFile(QProcess::nullDevice());
        running.setStandardErrorFile(QProcess::nullDevice());
        running.start(QLatin1String(program.path), {});
        ASSERT_TRUE(running.waitForStarted(10000));

        const QString window = output(QStringLiteral("xdotool"),
                                      {QStringLiteral("search"), QStringLiteral("--sync"),
                                       QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                       QStringLiteral("^%1$").arg(QLatin1String(program.title))},
                                      30000)
                                   .section(QLatin1Char('\n'), 0, 0);
        QList<QSize> sizes;
        QDeadlineTimer deadline(10000);
        while (!window.isEmpty() && sizes.isEmpty() && !deadline.hasExpired()) {
            sizes = iconSizes(window);
            if (sizes.isEmpty())
                QThread::msleep(100);
        }
        running.kill();
        running.waitForFinished(5000);
        ASSERT_FALSE(window.isEmpty()) << "its window did not show";
        ASSERT_FALSE(sizes.isEmpty()) << "its window has no icon";
        for (const QSize& size : sizes)
            EXPECT_GE(size.width(), 16) << size.width() << "x" << size.height();
        // The large sizes too, which docks and task switchers show.
        for (const int side : {128, 256})
            EXPECT_TRUE(sizes.contains(QSize(side, side))) << "no " << side << " pixel icon";
    }
}

} // namespace
