#pragma once
// The launcher's own settings ([Settings] of the per-user store): read with their defaults,
// never written by the launcher.
#include <QString>

namespace LauncherSettings {
QString primaryListServer();
QString secondaryListServer();
QString webSite();
QString gameDirectory();
QString gameRunner();
QString winePrefix();
} // namespace LauncherSettings
