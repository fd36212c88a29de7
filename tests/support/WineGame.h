#pragma once
// The 32-bit fake game (tests/fakes/game32) running under real Wine in a prefix that wineboot
// made, started as a player or a Wine manager starts it, and its chat line typed and read back
// through the files it keeps beside itself.
#include "support/Files.h"
#include "support/WinePrograms.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

class WineGame {
public:
    explicit WineGame(const QString& folder)
        : prefix(folder + QStringLiteral("/prefix")),
          gameDir(prefix + QStringLiteral("/drive_c/Games/Jazz Jackrabbit 2")) {}
    ~WineGame() { stop(); }

    // Makes the prefix with wineboot and puts the game in it; the error, or empty.
    QString boot(const QString& gameProgram) {
        const WineResult booted =
            runWine(prefix, QStringLiteral("wineboot"), {QStringLiteral("-i")});
        if (booted.code != 0)
            return QStringLiteral("wineboot failed: ") + booted.output;
        runWine(prefix, QStringLiteral("wineserver"), {QStringLiteral("-w")});
        if (!QDir().mkpath(gameDir) ||
            !QFile::copy(gameProgram, gameDir + QStringLiteral("/Jazz2.exe")))
            return QStringLiteral("the game could not be put into the prefix");
        return {};
    }

    // Starts Jazz2.exe with this Wine loader and environment, waiting until its window's timer
    // runs; false when it does not within a minute.
    bool start(const QString& wine, const QProcessEnvironment& env) {
        QFile::remove(gameDir + QStringLiteral("/quit"));
        QFile::remove(gameDir + QStringLiteral("/chatline-out.txt"));
        game.setProcessEnvironment(env);
        game.setWorkingDirectory(gameDir);
        game.setStandardInputFile(QProcess::nullDevice());
        game.setStandardOutputFile(QProcess::nullDevice());
        game.setStandardErrorFile(QProcess::nullDevice());
        game.start(wine, {gameDir + QStringLiteral("/Jazz2.exe")});
        if (!game.waitForStarted(10000))
            return false;
        for (QDeadlineTimer wait(60000); !wait.hasExpired(); QThread::msleep(50)) {
            if (QFile::exists(gameDir + QStringLiteral("/chatline-out.txt")))
                return true;
            if (game.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    // The game's Unix process: the loader that Wine's starter script became.
    pid_t pid() const { return static_cast<pid_t>(game.processId()); }
    bool running() const { return game.state() == QProcess::Running; }

    // Puts bytes into the game's chat line as a player's typing would, waiting until it holds them.
    bool type(const QByteArray& bytes) {
        if (!writeFile(gameDir + QStringLiteral("/chatline-in.txt"), bytes))
            return false;
        return awaitLine([&](const QByteArray& line) { return line == bytes; });
    }

    // The game's chat line as it last wrote it down.
    QByteArray line() const {
        return QByteArray::fromHex(
            readFile(gameDir + QStringLiteral("/chatline-out.txt")).trimmed());
    }

    template <typename Check> bool awaitLine(Check check, int ms = 30000) const {
        for (QDeadlineTimer wait(ms); !wait.hasExpired(); QThread::msleep(50))
            if (check(line()))
                return true;
        return false;
    }

    // Ends the game (asked, then killed) and the prefix's wineserver.
    void stop() {
        if (game.state() != QProcess::NotRunning) {
            [[maybe_unused]] const bool asked = writeFile(gameDir + QStringLiteral("/quit"), {});
            if (!game.waitForFinished(10000)) {
                game.kill();
                game.waitForFinished(5000);
            }
        }
    }
    void kill() {
        game.kill();
        game.waitForFinished(5000);
    }

    const QString prefix;
    const QString gameDir;

private:
    QProcess game;
};

// A Wine build of a manager's own: Debian's loaders copied to <root>/lib/wine, beside the folders
// they find their libraries and data in, so that the game's loader lies at another path.
inline QString managerWine(const QString& root) {
    QDir().mkpath(root + QStringLiteral("/lib/wine"));
    for (const char* name : {"wine", "wine64", "wineserver64"})
        QFile::copy(QStringLiteral("/usr/lib/wine/") + QLatin1String(name),
                    root + QStringLiteral("/lib/wine/") + QLatin1String(name));
    QFile::link(QStringLiteral("/usr/lib/i386-linux-gnu"),
                root + QStringLiteral("/lib/i386-linux-gnu"));
    QFile::link(QStringLiteral("/usr/lib/x86_64-linux-gnu"),
                root + QStringLiteral("/lib/x86_64-linux-gnu"));
    QFile::link(QStringLiteral("/usr/share"), root + QStringLiteral("/share"));
    return root + QStringLiteral("/lib/wine/wine");
}
