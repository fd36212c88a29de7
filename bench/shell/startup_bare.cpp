// A bare Qt Widgets window built the same way: the floor for the launcher's start-up.
#include "FirstPaint.h"

#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(471, 297);
    FirstPaint probe;
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
}
