#include "settings/LauncherSettings.h"

#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString read(const char* key, const QString& fallback) {
    return SettingsStore::shared()
        .value(QStringLiteral("Settings"), QLatin1String(key))
        .value_or(fallback);
}
} // namespace

namespace LauncherSettings {

QString primaryListServer() {
    return read("PrimaryListServer", QStringLiteral("list.jj2.plus"));
}
QString secondaryListServer() {
    return read("SecondaryListServer", QStringLiteral("list.digiex.net"));
}
QString webSite() {
    return read("WebSite", QStringLiteral("https://www.thornfield.example/"));
}
QUrl webSiteUrl(const QString& setting) {
    const QString text = setting.trimmed();
    return QUrl(text.contains(QStringLiteral("://")) ? text : QStringLiteral("http://") + text);
}
QUrl webSiteUrl() {
    return webSiteUrl(webSite());
}
QString gameDirectory() {
    const QString set = read("GameDirectory", QString());
    return set.isEmpty() ? QCoreApplication::applicationDirPath() : set;
}
bool gameDirectorySet() {
    return !read("GameDirectory", QString()).isEmpty();
}
QString gameRunner() {
#ifdef Q_OS_WIN
    return read("GameRunner", QString());
#else
    return read("GameRunner", QStringLiteral("wine"));
#endif
}
QString winePrefix() {
    QString fallback = qEnvironmentVariable("WINEPREFIX");
    if (fallback.isEmpty())
        fallback = QDir::homePath() + QStringLiteral("/.wine");
    return read("WinePrefix", fallback);
}
} // namespace LauncherSettings
