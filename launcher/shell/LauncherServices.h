#pragma once
// The platform pieces the launcher window works through, chosen by main() or by a test.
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
    // The game's registry (Windows) or its Wine prefix's; without one the game has no settings.
    reg::Registry* registry = nullptr;
};
