// The launcher's start-up over the Wine prefix of WINEPREFIX, as launcher/main.cpp does it, until
// its window first paints; the question is answered as BGATE_UNATTENDED says (yes or no).
#include "LauncherStartup.h"

#include "registry/wine/WineRegistry.h"
#include "settings/LauncherSettings.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool yes = qEnvironmentVariable("BGATE_UNATTENDED").toLower() == QLatin1String("yes");
    reg::WineRegistry registry(LauncherSettings::winePrefix());
    if (const QString runner = LauncherSettings::gameRunner(); !runner.isEmpty())
        registry.setWineProgram(runner);
    return runLauncherUntilFirstPaint(yes ? MessageBoxes::Answer::Yes : MessageBoxes::Answer::No,
                                      &registry);
}
