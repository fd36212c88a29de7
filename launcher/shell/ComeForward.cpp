#include "shell/ComeForward.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {
// Qt's X11 platform takes DESKTOP_STARTUP_ID out of the environment when the application is
// made, so both are read as the program loads, before main.
ActivationTokens& startTokens() {
    static ActivationTokens tokens{qEnvironmentVariable("XDG_ACTIVATION_TOKEN"),
                                   qEnvironmentVariable("DESKTOP_STARTUP_ID")};
    return tokens;
}
[[maybe_unused]] const bool readAtLoad = (startTokens(), true);
} // namespace

ActivationTokens takeStartTokens() {
    ActivationTokens tokens = startTokens();
    // A window of this copy that asked for the focus would use the token up.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    startTokens() = {};
    return tokens;
}

void comeForward(QWidget* window, const ActivationTokens& tokens) {
    window->showNormal();
    window->raise();
    const QString platform = QGuiApplication::platformName();
    // Qt's Wayland platform hands the compositor this token with the next activation request.
    if (platform.startsWith(QLatin1String("wayland")) && !tokens.wayland.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", tokens.wayland.toLatin1());
    window->activateWindow();
#ifndef Q_OS_WIN
    if (platform == QLatin1String("xcb") && !tokens.startupId.isEmpty())
        takeOverX11Start(window, tokens.startupId);
#endif
}
