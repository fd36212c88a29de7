#pragma once
// Starting the game without waiting for it.
#include <QString>
#include <QStringList>

class GameStarter {
public:
    virtual ~GameStarter() = default;
    // Starts the program with the argument text; false when it could not be started.
    virtual bool start(const QString& program, const QString& argumentText) = 0;
};

// The real start. On Windows the program gets the argument text as it is. Elsewhere a runner
// (the GameRunner setting, Wine by default) gets the program's path and the text's pieces as
// separate arguments; with an empty runner the program is started itself. Never a shell.
class ProcessGameStarter : public GameStarter {
public:
    bool start(const QString& program, const QString& argumentText) override;
};

// The pieces of an argument text, cut at blanks with empty pieces dropped.
QStringList argumentPieces(const QString& argumentText);
// The full path of the game file: in a GameDirectory that is set, else in the launcher's own
// folder, else (Linux) where a Wine manager installed it or found in the Wine prefix's drives.
// Where there is none, the path "jazz2.exe" would have in the folder looked at first, so that the
// start fails on it.
QString gameExecutablePath();
