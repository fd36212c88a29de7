#pragma once
// The platform pieces the launcher window works through, chosen by main() or by a test.
class GameStarter;
class MessageBoxes;
class SingleInstance;

struct LauncherServices {
    MessageBoxes* messages = nullptr;
    GameStarter* starter = nullptr;
    // The single-copy guard; without one the window does not check for another copy.
    SingleInstance* instance = nullptr;
};
