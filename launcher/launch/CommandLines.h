#pragma once
// The game's argument texts for a server of each mode and for a client; no widgets here.
#include <QString>

enum class GameMode { Race = 0, Coop = 1, Battle = 2, Capture = 3, Treasure = 4 };

struct ServerSetup {
    QString level;
    QString maxPlayers;
    QString score;      // not used by Cooperative
    QString difficulty; // "-EASY", "-MEDIUM", "-HARD" or empty
    bool spy = false;
    bool localPlayersOn = false;
    QString localPlayers;
};

QString serverArguments(GameMode mode, const ServerSetup& setup);
QString clientArguments(const QString& address, bool spy);
// The difficulty switch for the selected button 1..3, empty for none.
QString difficultySwitch(int button);
