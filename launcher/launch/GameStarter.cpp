#include "launch/GameStarter.h"

#include "launch/GameLocation.h"
#include "settings/LauncherSettings.h"

#ifndef Q_OS_WIN
#include "launch/GameInstall.h"
#include "registry/wine/WineServer.h"
#endif

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <string>

QStringList argumentPieces(const QString& argumentText) {
    return argumentText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString gameExecutablePath() {
    const QString folder = LauncherSettings::gameDirectory();
    if (const QString file = gameFileIn(folder); !file.isEmpty())
        return file;
#ifndef Q_OS_WIN
    if (!LauncherSettings::gameDirectorySet()) {
        // Where a Wine manager installed it, else found in the prefix's drives: the search runs
        // when the game is first needed, and its outcome is kept for the run.
        const GameInstall install = gameInstall();
        if (!install.game.isEmpty())
            return install.game;
        static RememberedGameSearch search;
        if (const QString found = search.find(install.prefix); !found.isEmpty())
            return found;
    }
#endif
    return QDir(folder).filePath(QStringLiteral("jazz2.exe"));
}

bool ProcessGameStarter::start(const QString& program, const QString& argumentText) {
    QProcess process;
#ifdef Q_OS_WIN
    const QString runner = LauncherSettings::gameRunner();
    if (runner.isEmpty()) {
        // The game reads its command line whole: the quoted program, one blank, the argument
        // text exactly (Qt's own joining would put two blanks before it).
        const QString native = QDir::toNativeSeparators(program);
        process.setProgram(native);
        auto line = std::make_shared<std::wstring>(
            (u'"' + native + QStringLiteral("\" ") + argumentText).toStdWString());
        process.setCreateProcessArgumentsModifier(
            [line](QProcess::CreateProcessArguments* arguments) {
                arguments->arguments = line->data();
            });
        process.setWorkingDirectory(QFileInfo(program).absolutePath());
        return process.startDetached();
    }
#else
    const GameInstall install = gameInstall();
    const QString prefix = install.prefix;
    // Wine refuses such a prefix and the game would never come up: that is a failed start.
    if (prefix.isEmpty())
        return false;
    const QString runner = install.runner;
#endif
    if (runner.isEmpty()) {
        process.setProgram(program);
        process.setArguments(argumentPieces(argumentText));
    } else {
        // A runner starts even when the game is missing and cannot tell us so; the missing
        // file is the start failure the player must see.
        if (!QFileInfo(program).isFile())
            return false;
        process.setProgram(runner);
        process.setArguments(QStringList{program} + argumentPieces(argumentText));
    }
#ifndef Q_OS_WIN
    // The game runs in the prefix whose registry the launcher fixed and where it found the game,
    // not in whatever prefix the launcher's own environment names.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WINEPREFIX"), prefix);
    // Debian's Wine finds a running server of the prefix below the TMPDIR it was started with;
    // under another, the game would start a second server beside it.
    if (const reg::WineServerFind server = reg::findWineServer(prefix);
        server.reach == reg::WineServerFind::Reach::Reachable)
        environment.insert(QStringLiteral("TMPDIR"), server.tmpDir);
    process.setProcessEnvironment(environment);
#endif
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    return process.startDetached();
}
