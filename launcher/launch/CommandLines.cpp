/*
 * Builds argument texts by joining fragments that each bring their own leading blank, so a new
 * switch must start with one too. A Race on level x with 8 players and score 10 gives "-SERVER x
 * -RACE -MAXPLAYERS 8 -COUNTS 10 -nospy". Values go in unquoted and unchecked.
 */
#include "launch/CommandLines.h"

namespace {
QString spySwitch(bool spy) {
    return spy ? QStringLiteral(" -spy") : QStringLiteral(" -nospy");
}

QString modeSwitches(GameMode mode, const ServerSetup& s) {
    const auto counted = [&](const char* word) {
        return QStringLiteral(" -") + QLatin1String(word) + QStringLiteral(" -MAXPLAYERS ") +
               s.maxPlayers + QStringLiteral(" -COUNTS ") + s.score;
    };
    switch (mode) {
    case GameMode::Race:
        return counted("RACE");
    case GameMode::Coop:
        // An empty difficulty leaves two blanks in a row here; argumentPieces drops the empty
        // piece where the text is cut up.
        return QStringLiteral(" -COOP ") + s.difficulty + QStringLiteral(" -MAXPLAYERS ") +
               s.maxPlayers;
    case GameMode::Battle:
        return counted("BATTLE");
    case GameMode::Capture:
        return counted("CAPTURE");
    case GameMode::Treasure:
        return counted("TREASURE");
    }
    // Reached only by a value outside the enum, which adds no mode switches.
    return QString();
}
} // namespace

QString serverArguments(GameMode mode, const ServerSetup& setup) {
    QString text =
        QStringLiteral("-SERVER ") + setup.level + modeSwitches(mode, setup) + spySwitch(setup.spy);
    if (setup.localPlayersOn)
        text += QStringLiteral(" -PLAYER ") + setup.localPlayers;
    return text;
}

QString clientArguments(const QString& address, bool spy) {
    return QStringLiteral("-CONNECT ") + address + spySwitch(spy);
}

QString difficultySwitch(int button) {
    switch (button) {
    case 1:
        return QStringLiteral("-EASY");
    case 2:
        return QStringLiteral("-MEDIUM");
    case 3:
        return QStringLiteral("-HARD");
    default:
        return QString();
    }
}
