// The launcher's start-up over the Wine prefix of WINEPREFIX, as launcher/main.cpp does it, until
// its window first paints; the question is answered as BGATE_UNATTENDED says (yes or no).
#include "FirstPaint.h"

#include "launch/GameStarter.h"
#include "registry/WineRegistry.h"
#include "settings/LauncherSettings.h"
#include "shell/SingleInstance.h"
#include "shell/frmBGATE.h"
#include "ui/MessageBoxes.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool yes = qEnvironmentVariable("BGATE_UNATTENDED").toLower() == QLatin1String("yes");
    UnattendedMessageBoxes messages(yes ? MessageBoxes::Answer::Yes : MessageBoxes::Answer::No);
    ProcessGameStarter starter;
    SingleInstance instance;
    LauncherServices services;
    services.messages = &messages;
    services.starter = &starter;
    services.instance = &instance;
    reg::WineRegistry registry(LauncherSettings::winePrefix());
    if (const QString runner = LauncherSettings::gameRunner(); !runner.isEmpty())
        registry.setWineProgram(runner);
    services.registry = &registry;
    frmBGATE window(services);
    FirstPaint probe;
    window.installEventFilter(&probe);
    if (!window.Form_Load())
        return 1;
    window.show();
    return app.exec();
}
