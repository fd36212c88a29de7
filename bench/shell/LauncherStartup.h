#pragma once
// The launcher's start-up as launcher/main.cpp does it, until its window first paints: the
// question is answered unattended with `answer`, the game's settings read from `registry`
// (none: the launcher starts without them). Returns the exit code of the run.
#include "FirstPaint.h"

#include "launch/GameStarter.h"
#include "shell/LauncherServices.h"
#include "shell/SingleInstance.h"
#include "shell/frmBGATE.h"
#include "ui/MessageBoxes.h"

inline int runLauncherUntilFirstPaint(MessageBoxes::Answer answer,
                                      reg::Registry* registry = nullptr) {
    UnattendedMessageBoxes messages(answer);
    ProcessGameStarter starter;
    SingleInstance instance;
    LauncherServices services;
    services.messages = &messages;
    services.starter = &starter;
    services.instance = &instance;
    services.registry = registry;
    frmBGATE window(services);
    FirstPaint probe;
    window.installEventFilter(&probe);
    if (!window.Form_Load())
        return 1;
    window.show();
    return QApplication::exec();
}
