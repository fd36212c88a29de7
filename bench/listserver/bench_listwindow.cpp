// From the list server's close to filled columns: the real launcher window fetching a 500-line
// reply from the fake list server over loopback.
#include "FakeListServer.h"
#include "launch/GameStarter.h"
#include "listserver/ConnectPage.h"
#include "listserver/Winsock.h"
#include "shell/LauncherServices.h"
#include "shell/frmBGATE.h"
#include "support/TestLoopback.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Reports success without launching anything, so no game can start from the benchmark.
class NoStarter : public GameStarter {
public:
    bool start(const QString&, const QString&) override { return true; }
};

QByteArray reply(int lines) {
    QByteArray reply;
    for (int i = 0; i < lines; ++i)
        reply += "192.0.2." + QByteArray::number(i % 250) + ":10052 local public " +
                 (i % 2 ? "ctf" : "battle") + " 1.23   " + QByteArray::number(i % 60) + ":00 [" +
                 QByteArray::number(i % 17) + "/16] Server number " + QByteArray::number(i) +
                 "\r\n";
    return reply;
}

void BM_CloseToFilledColumns(benchmark::State& state) {
    const int lines = int(state.range(0));
    QTemporaryDir settings;
    // setPath affects only QSettings objects made afterwards, so it comes before the store below
    // and the window; the user's own settings stay untouched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QHostAddress address = testLoopback(kLoopbackListWindowBench);
    {
        // The inner scope destroys the store, which writes the address out before the window is
        // made.
        QSettings store(QStringLiteral("BGATE"), QStringLiteral("BGATE"));
        store.setValue(QStringLiteral("Settings/PrimaryListServer"), address.toString());
    }
    FakeListServer server(address);
    if (!server.start()) {
        state.SkipWithError("cannot listen on the loopback address");
        return;
    }
    server.setListReply(reply(lines));
    UnattendedMessageBoxes messages(MessageBoxes::Answer::No);
    NoStarter starter;
    // Holds plain pointers to messages and starter, which are declared before the window and so
    // outlive it.
    LauncherServices services;
    services.messages = &messages;
    services.starter = &starter;
    services.localIP = [] { return QStringLiteral("192.0.2.1"); };
    frmBGATE window(services);
    window.Form_Load();
    window.show();

    QElapsedTimer clock;
    clock.start();
    qint64 closing = 0;
    // Zero means not filled yet; the wait loop below relies on it.
    qint64 filled = 0;
    QObject::connect(&server, &FakeListServer::listReplyClosing,
                     [&] { closing = clock.nsecsElapsed(); });
    // Connected after the window's own handling, so it runs once the columns are filled.
    QObject::connect(window.Winsock1, &Winsock::Closed, [&] { filled = clock.nsecsElapsed(); });
    for (auto _ : state) {
        // Without this reset the stamp of the previous iteration would end the wait at once.
        filled = 0;
        window.wiz3->cmdRefreshList->click();
        while (filled == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Each refresh must replace the rows: appending would give 1,000 on the second iteration
        // and stop the run.
        if (window.wiz3->lstServerList[0]->count() != lines) {
            state.SkipWithError("the columns were not filled");
            break;
        }
        // Only the span between the two stamps counts, in seconds: 2,000,000 and 5,500,000 ns give
        // 0.0035. The click and the transfer before the close are left out.
        state.SetIterationTime(double(filled - closing) / 1e9);
    }
    state.counters["rows"] = lines;
}

} // namespace

// UseManualTime makes the library use the value from SetIterationTime instead of its own clock.
BENCHMARK(BM_CloseToFilledColumns)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed; a platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
