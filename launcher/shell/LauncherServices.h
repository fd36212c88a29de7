#pragma once
// The platform pieces the launcher window works through, chosen by main() or by a test.
#include <QString>
#include <functional>

class GameStarter;
class MessageBoxes;
class SingleInstance;

struct LauncherServices {
    MessageBoxes* messages = nullptr;
    GameStarter* starter = nullptr;
    // The single-copy guard; without one the window does not check for another copy.
    SingleInstance* instance = nullptr;
    // The local address; without one, the first usable IPv4 address of the machine.
    std::function<QString()> localIP;
    // Starts a tool by its bare name without waiting; without one, QProcess::startDetached.
    std::function<void(const QString&)> startTool;
};
