// The launcher's start-up as launcher/main.cpp does it on Linux, until its window first paints:
// the install found (the managers' files of $HOME read), its registry, the window.
#include "../shell/LauncherStartup.h"

#include "launch/GameInstall.h"
#include "registry/wine/WineRegistry.h"

#include <optional>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const GameInstall install = gameInstall();
    std::optional<reg::WineRegistry> registry;
    if (!install.prefix.isEmpty()) {
        registry.emplace(install.prefix);
        registry->setWineRun(install.wine);
    }
    return runLauncherUntilFirstPaint(MessageBoxes::Answer::No, registry ? &*registry : nullptr);
}
