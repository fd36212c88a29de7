// The launcher's own start-up, as launcher/main.cpp does it, until its window first paints.
#include "FirstPaint.h"

#include "launch/GameStarter.h"
#include "shell/SingleInstance.h"
#include "shell/frmBGATE.h"
#include "ui/MessageBoxes.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    UnattendedMessageBoxes messages(MessageBoxes::Answer::No);
    ProcessGameStarter starter;
    SingleInstance instance;
    LauncherServices services;
    services.messages = &messages;
    services.starter = &starter;
    services.instance = &instance;
    frmBGATE window(services);
    FirstPaint probe;
    window.installEventFilter(&probe);
    if (!window.Form_Load())
        return 1;
    window.show();
    return app.exec();
}
