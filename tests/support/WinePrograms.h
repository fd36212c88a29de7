#pragma once
// Wine's own programs (wineboot, wineserver, wine reg) run for one prefix only, for the tests
// and benchmarks that make a prefix of their own.
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Debian's 32-bit Wine: its loader and its 32-bit Windows libraries.
inline bool haveWine32() {
    return QFileInfo::exists(QStringLiteral("/usr/lib/wine/wine")) ||
           QFileInfo::exists(QStringLiteral("/usr/lib/i386-linux-gnu/wine/i386-windows"));
}

// The environment of a Wine program that keeps to this prefix, without Wine's debug output and
// without its offers to install Mono and Gecko.
inline QProcessEnvironment wineEnvironment(const QString& prefix) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), prefix);
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    return env;
}

struct WineResult {
    int code = -1;  // -1: it did not start, did not end in time, or crashed
    QString output; // standard output and error together
};

// Runs the program to its end, with no standard input, for at most `seconds`.
inline WineResult runWine(const QString& prefix, const QString& program, const QStringList& args,
                          int seconds = 240) {
    QProcess p;
    p.setProcessEnvironment(wineEnvironment(prefix));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAll())};
}

// Sets a string value in the registry as the 32-bit game sees it.
inline WineResult wineRegAdd(const QString& prefix, const QString& key, const QString& name,
                             const QString& data) {
    return runWine(prefix, QStringLiteral("wine"),
                   {QStringLiteral("reg"), QStringLiteral("add"), key, QStringLiteral("/v"), name,
                    QStringLiteral("/t"), QStringLiteral("REG_SZ"), QStringLiteral("/d"), data,
                    QStringLiteral("/f"), QStringLiteral("/reg:32")});
}
