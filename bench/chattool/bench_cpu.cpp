// Processor use of the chat tool over 10 s beside the fake game, as a share of one core:
// first Form1 in this process with the switch on and its real timers, then the glimmerchat
// program itself (switch off, as it starts) measured from /proc.
#include "chattool/support/FakeChatGame.h"
#include "game/GameAccess.h"
#include "window/Form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int Seconds = 10;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// utime + stime of a process, in seconds.
double cpuSecondsOf(qint64 pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class CountingBoxes : public glimmer::ChatMessageBoxes {
public:
    void show(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeChatGame game;
    if (!game.running()) {
        return 1;
    }
    game.put(0, std::string("hello there, glimmer\0", 21));

    {
        auto access = glimmer::makeGameAccess();
        glimmer::RunGenerator random;
        CountingBoxes boxes;
        QTemporaryDir directory;
        glimmer::Form1 form(*access, boxes, random, directory.path());
        if (form.Form_Load()) {
            return 1;
        }
        form.List1->setCurrentRow(0);
        int reads = 0;
        QObject::connect(form.Timer1, &QTimer::timeout, [&] { ++reads; });
        QTimer::singleShot(Seconds * 1000, &app, &QCoreApplication::quit);
        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QApplication::exec();
        const double used = cpuSeconds() - before;
        const double elapsed = wall.elapsed() / 1000.0;
        std::printf("Form1 in process, switch on: %.2f%% of one core over %.1f s, %d read ticks "
                    "(%.0f per second), line now \"%s\"\n",
                    100 * used / elapsed, elapsed, reads, reads / elapsed, game.line().c_str());
    }

    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(environment);
    tool.start(GLIMMERCHAT_PATH, {});
    if (!tool.waitForStarted()) {
        return 1;
    }
    QThread::sleep(1); // past start-up
    const double before = cpuSecondsOf(tool.processId());
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(Seconds);
    const double used = cpuSecondsOf(tool.processId()) - before;
    const double elapsed = wall.elapsed() / 1000.0;
    tool.kill();
    tool.waitForFinished();
    std::printf("glimmerchat program, switch off: %.2f%% of one core over %.1f s\n",
                100 * used / elapsed, elapsed);
    return 0;
}
