#include "launch/GameStarter.h"

#include "launch/GameLocation.h"
#include "settings/LauncherSettings.h"

#ifndef Q_OS_WIN
#include "launch/GameInstall.h"
#include "registry/wine/WineRun.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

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
    // A runner starts even when the game is missing and cannot tell us so.
    if (!QFileInfo(program).isFile())
        return false;
    process.setProgram(runner);
    process.setArguments(QStringList{program} + argumentPieces(argumentText));
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    return process.startDetached();
#else
    const GameInstall install = gameInstall();
    // Wine refuses such a prefix and the game would never come up: that is a failed start.
    if (install.prefix.isEmpty())
        return false;
    // A runner starts even when the game is missing and cannot tell us so; the missing file is
    // the start failure the player must see.
    if (!install.wine.program.isEmpty() && !QFileInfo(program).isFile())
        return false;
    // The game joins the prefix's running server, found below the TMPDIR it was started with;
    // one that it cannot reach would get a second server beside it in the same prefix, and two
    // servers of one prefix each save their own registry over its files.
    const reg::WineServerFind server = install.wine.server();
    if (server.reach == reg::WineServerFind::Reach::Unreachable) {
        std::fprintf(stderr,
                     "bgate: the game is not started: a wineserver runs for %s (process %lld in "
                     "%s) that the game could not join from here (another namespace, such as a "
                     "Flatpak sandbox, or more than one server)\n",
                     QFile::encodeName(install.prefix).constData(),
                     static_cast<long long>(server.pid), QFile::encodeName(server.dir).constData());
        return false;
    }
    // Run as the manager runs it, in the prefix whose registry the launcher fixed and where it
    // found the game, not in whatever prefix the launcher's own environment names.
    const reg::WineRun::Start start = install.wine.start(
        QStringList{program} + argumentPieces(argumentText), QFileInfo(program).absolutePath(),
        server.reach == reg::WineServerFind::Reach::Reachable ? server.tmpDir : QString());
    process.setProgram(start.program);
    process.setArguments(start.arguments);
    process.setProcessEnvironment(start.environment);
    process.setWorkingDirectory(start.folder);
    return process.startDetached();
#endif
}
