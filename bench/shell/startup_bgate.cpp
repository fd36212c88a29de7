// The launcher's own start-up, as launcher/main.cpp does it, until its window first paints.
#include "LauncherStartup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return runLauncherUntilFirstPaint(MessageBoxes::Answer::No);
}
