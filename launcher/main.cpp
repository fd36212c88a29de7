#include "launch/GameStarter.h"
#include "program/StandardStreams.h"
#include "session/EndRequests.h"
#include "shell/CommandLine.h"
#include "shell/LauncherServices.h"
#include "shell/SingleInstance.h"
#include "shell/frmBGATE.h"
#include "ui/MessageBoxes.h"

#ifdef Q_OS_WIN
#include "registry/Win32Registry.h"
#else
#include "launch/GameInstall.h"
#include "registry/wine/WineRegistry.h"
#endif

#include <QApplication>
#include <QIcon>

#include <memory>
#include <optional>

namespace {
// BGATE_UNATTENDED=yes|no runs without showing message boxes (for scripts and tests of the
// whole program): each box goes to standard error and questions get the given answer.
std::unique_ptr<MessageBoxes> makeMessageBoxes() {
    const QString unattended = qEnvironmentVariable("BGATE_UNATTENDED").toLower();
    if (unattended == QLatin1String("yes"))
        return std::make_unique<UnattendedMessageBoxes>(MessageBoxes::Answer::Yes);
    if (unattended == QLatin1String("no"))
        return std::make_unique<UnattendedMessageBoxes>(MessageBoxes::Answer::No);
    return std::make_unique<QtMessageBoxes>();
}
} // namespace

int main(int argc, char** argv) {
    program::openClosedStandardStreams();
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/bgate-256.png")));

    const std::unique_ptr<MessageBoxes> messages = makeMessageBoxes();
    ProcessGameStarter starter;
    SingleInstance instance;
    LauncherServices services;
    services.messages = messages.get();
    services.starter = &starter;
    services.instance = &instance;
#ifdef Q_OS_WIN
    // The game is virtualized under user account control: see its machine keys as it does.
    reg::Win32Registry win32;
    reg::VirtualStoreRegistry registry(win32, reg::gameVirtualStore());
    services.registry = &registry;
#else
    // The game runs under Wine: its registry is the Wine prefix's, that of the settings or of
    // the Wine manager that installed it. A prefix that Wine would refuse has no registry to
    // check.
    std::optional<reg::WineRegistry> registry;
    const GameInstall install = gameInstall();
    if (!install.prefix.isEmpty()) {
        registry.emplace(install.prefix);
        // While the game runs, its wineserver takes registry writes from Wine run as the game is.
        registry->setWineRun(install.wine);
        services.registry = &*registry;
    }
#endif

    frmBGATE window(services);
    if (!window.Form_Load())
        return 0;
    QObject::connect(&window, &frmBGATE::unloaded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Ended from outside, or by the loss of the display: saved as when the window closes.
    const EndRequests ending([&window] { window.close(); }, [&window] { window.unload(); });
    window.show();
    return app.exec();
}
