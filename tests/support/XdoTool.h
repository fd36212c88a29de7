#pragma once
// The real programs' windows on the test's X display, found and clicked with xdotool as a
// player's pointer would click them.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

// The id of the shown top-level window with exactly this title, waiting for it to show; empty
// when it does not within a minute.
inline QString windowNamed(const QString& title) {
    QProcess p;
    p.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n')).value(0);
}

// A real click: the pointer moved over the window's point, and the button pressed there.
inline void click(const QString& window, int x, int y) {
    QProcess p;
    p.start(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
             window, QString::number(x), QString::number(y), QStringLiteral("click"),
             QStringLiteral("1")});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QThread::msleep(300);
}
