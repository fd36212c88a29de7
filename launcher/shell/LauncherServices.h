#pragma once
// The platform pieces the launcher window works through, chosen by main() or by a test.
#include <QString>
#include <QStringList>
#include <functional>

class GameStarter;
class MessageBoxes;
class SingleInstance;
namespace reg {
class Registry;
}

struct LauncherServices {
    MessageBoxes* messages = nullptr;
    GameStarter* starter = nullptr;
    // The single-copy guard; without one the window does not check for another copy.
    SingleInstance* instance = nullptr;
    // The local address; without one, the first usable IPv4 address of the machine.
    std::function<QString()> localIP;
    // Starts a tool by its bare name without waiting and says whether it started; without one,
    // QProcess::startDetached.
    std::function<bool(const QString& program, const QStringList& arguments)> startTool;
    // The game's registry (Windows) or its Wine prefix's; without one the game has no settings.
    reg::Registry* registry = nullptr;
};
