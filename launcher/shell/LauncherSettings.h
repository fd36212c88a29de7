#pragma once
// The launcher's own settings ([Settings] of the per-user store): read with their defaults,
// never written by the launcher.
#include <QString>
#include <QVariant>

namespace LauncherSettings {
// A value of the store as text: an unquoted text with commas, as a player may write it by
// hand, comes back from the store as a list, which is joined again here.
QString StoredText(const QVariant& value);

QString primaryListServer();
QString secondaryListServer();
QString webSite();
QString gameDirectory();
// Whether the store names a GameDirectory (an empty one counts as none).
bool gameDirectorySet();
QString gameRunner();
QString winePrefix();
} // namespace LauncherSettings
