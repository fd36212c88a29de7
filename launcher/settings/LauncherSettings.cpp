/*
 * Answers each launcher setting from the Settings section of the shared store, with a built-in
 * default for a key the store lacks. No value is kept here, so each call asks the store again. A
 * key stored empty still counts as found, so the default passed to read() does not replace it;
 * getters that treat empty as unset test for that themselves.
 */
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

// The setting (empty: none) before the environment's WINEPREFIX before ~/.wine.
QString winePrefixFrom(const QString& setting, const QString& environment, const QString& home) {
    QString prefix = !setting.isEmpty()       ? setting
                     : !environment.isEmpty() ? environment
                                              : QStringLiteral("~/.wine");
    // Only a lone "~" or a leading "~/" is expanded: with home /home/ann, "~/.wine" becomes
    // /home/ann/.wine. A form like "~other/x" stays as written and is then turned down below, as
    // it does not start with "/".
    if (prefix == u'~' || prefix.startsWith(QStringLiteral("~/")))
        prefix = home + prefix.mid(1);
    // Wine itself refuses a prefix that is not an absolute path.
    return prefix.startsWith(u'/') ? prefix : QString();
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
bool gameRunnerSet() {
    // An empty GameRunner is one too: it starts the game itself.
    return SettingsStore::shared()
        .value(QStringLiteral("Settings"), QStringLiteral("GameRunner"))
        .has_value();
}
// Looks at the same two sources, with the same rule for empty ones, as winePrefixFrom(), so the
// two must change together. A relative path counts as set here although winePrefix() returns empty
// for it.
bool winePrefixSet() {
    return !read("WinePrefix", QString()).isEmpty() ||
           !qEnvironmentVariable("WINEPREFIX").isEmpty();
}
QString winePrefix() {
    return winePrefixFrom(read("WinePrefix", QString()), qEnvironmentVariable("WINEPREFIX"),
                          QDir::homePath());
}
} // namespace LauncherSettings
