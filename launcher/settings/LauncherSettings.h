#pragma once
// The launcher's own settings ([Settings] of the per-user store): read with their defaults,
// never written by the launcher.
#include <QString>
#include <QUrl>

namespace LauncherSettings {
QString primaryListServer();
QString secondaryListServer();
QString webSite();
// The web site setting as an address to open: one written without a scheme
// ("www.example.org") is a web address all the same, opened as http.
QUrl webSiteUrl();
QUrl webSiteUrl(const QString& setting);
QString gameDirectory();
// Whether the store names a GameDirectory (an empty one counts as none).
bool gameDirectorySet();
QString gameRunner();
// Whether the store holds a GameRunner (an empty one starts the game itself).
bool gameRunnerSet();
// The Wine prefix the game lives in (Linux): WinePrefix, else $WINEPREFIX, else ~/.wine. An
// empty value counts as none and a leading "~" is the home folder. Empty when the value that
// counts is not an absolute path, which Wine would refuse.
QString winePrefix();
// Whether WinePrefix or $WINEPREFIX names a prefix (empty ones count as none), so that ~/.wine
// is no default standing in for one.
bool winePrefixSet();
} // namespace LauncherSettings
