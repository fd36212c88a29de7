#include "launch/GameStarter.h"

#include "launch/GameLocation.h"
#include "settings/LauncherSettings.h"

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
        // The search runs when the game is first needed; its outcome is kept for the run.
        static RememberedGameSearch search;
        if (const QString found = search.find(LauncherSettings::winePrefix()); !found.isEmpty())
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
    const QString prefix = LauncherSettings::winePrefix();
    // Wine refuses such a prefix and the game would never come up: that is a failed start.
    if (prefix.isEmpty())
        return false;
    const QString runner = LauncherSettings::gameRunner();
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
    process.setProcessEnvironment(environment);
#endif
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    return process.startDetached();
}
