/*
 * Reads the launcher's settings straight through QSettings, opening a store object for each call
 * and passing what it gives through StoredText(), so that callers get plain text even where the
 * library made a list. The fallback stands in only for a key that is missing.
 */
#include "shell/LauncherSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {
QString read(const char* key, const QString& fallback) {
    QSettings store("BGATE", "BGATE");
    return LauncherSettings::StoredText(
        store.value(QStringLiteral("Settings/") + QLatin1String(key), fallback));
}
} // namespace

namespace LauncherSettings {
QString StoredText(const QVariant& value) {
    // An unquoted "wine,--debug" arrives as two strings and leaves as "wine, --debug": the spacing
    // around commas is not kept.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

QString primaryListServer() {
    return read("PrimaryListServer", QStringLiteral("list.jj2.plus"));
}
QString secondaryListServer() {
    return read("SecondaryListServer", QStringLiteral("list.digiex.net"));
}
QString webSite() {
    return read("WebSite", QStringLiteral("https://www.thornfield.example/"));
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
    // An unset and an empty WINEPREFIX both read as empty, so this one test covers both.
    if (fallback.isEmpty())
        fallback = QDir::homePath() + QStringLiteral("/.wine");
    return read("WinePrefix", fallback);
}
} // namespace LauncherSettings
