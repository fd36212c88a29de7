// The yardstick for the chat tool's processor use: a Qt program with a window of the tool's size
// and two timers of the given intervals whose ticks do nothing.
//   bench_chattool_empty READ_MS [precise]
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int readMs = argc > 1 ? std::atoi(argv[1]) : 10;
    const bool precise = argc > 2 && std::string_view(argv[2]) == "precise";
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Empty"));
    window.setFixedSize(137, 64);
    window.show();
    QTimer read;
    read.setTimerType(precise ? Qt::PreciseTimer : Qt::CoarseTimer);
    read.setInterval(readMs);
    QObject::connect(&read, &QTimer::timeout, [] {});
    read.start();
    QTimer writeBack;
    writeBack.setInterval(450);
    QObject::connect(&writeBack, &QTimer::timeout, [] {});
    writeBack.start();
    return QApplication::exec();
}
