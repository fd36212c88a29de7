#pragma once
// Where the game is and how it runs under Wine (Linux). The settings decide when they name the
// game's folder or its prefix. Without them: the game beside the launcher in ~/.wine, else the
// first install by a Wine manager that the launcher can run as the manager does, else ~/.wine.
#include "launch/WineManagers.h"
#include "registry/wine/WineRun.h"

#include <QString>

#ifndef Q_OS_WIN
struct GameInstall {
    QString prefix;  // the Wine prefix; empty when the one that counts is none Wine would take
    QString runner;  // what runs the game and Wine's tools: GameRunner when set
    QString game;    // the game file a manager names; empty: looked for as before
    QString manager; // whose install it is; empty: none
    // How Wine runs for it, made once: the runner, the prefix, and for a manager's install the
    // manager's variables and sandbox. The game start and the registry tools both use it.
    reg::WineRun wine;
};

// The install as the settings and the user's managers' files say now. It is worked out again
// only when the settings or the user's folders change, or its game file has gone; each time, the
// managers' finds go to standard error, the one taken named.
GameInstall gameInstall();
GameInstall gameInstallFrom(const ManagerPlaces& places);
#endif
