// Heroic's GOG games: gog_store/installed.json lists what is installed ("installed": [{appName,
// platform, install_path}]), GamesConfig/<appName>.json holds each game's settings under its
// appName (winePrefix, wineVersion {bin, type}), and config.json's defaultSettings what a game
// does not set itself.
#include "launch/ManagerFiles.h"
#include "launch/WineManagers.h"

#include "launch/GameLocation.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace managers;

namespace {

struct WineChoice {
    QString prefix;
    QString wine;
    QString problem;
};

// How Heroic runs a game of these settings without its own container tool: a Wine build's wine
// in the prefix; a Proton build's own wine (in its dist/ or files/) in the prefix's pfx folder.
WineChoice wineOf(const QJsonObject& settings, const QString& home) {
    WineChoice choice;
    const QString prefix =
        expandHome(settings.value(QStringLiteral("winePrefix")).toString(), home);
    const QJsonObject version = settings.value(QStringLiteral("wineVersion")).toObject();
    const QString bin = expandHome(version.value(QStringLiteral("bin")).toString(), home);
    const QString type = version.value(QStringLiteral("type")).toString();
    if (prefix.isEmpty() || bin.isEmpty()) {
        choice.problem = QStringLiteral("its settings name no Wine prefix or no Wine build");
    } else if (type == QLatin1String("wine")) {
        choice.prefix = prefix;
        choice.wine = bin;
    } else if (type == QLatin1String("proton")) {
        choice.prefix = prefix + QStringLiteral("/pfx");
        const QString folder = QFileInfo(bin).path();
        for (const char* dist : {"dist", "files"}) {
            const QString wine = folder + u'/' + QLatin1String(dist) + QStringLiteral("/bin/wine");
            if (QFileInfo(wine).isFile()) {
                choice.wine = wine;
                break;
            }
        }
        if (choice.wine.isEmpty())
            choice.problem =
                QStringLiteral("the Proton build %1 has no dist/bin/wine or files/bin/wine")
                    .arg(folder);
    } else {
        choice.problem =
            QStringLiteral("its Wine build is of the kind \"%1\", which the launcher does not run")
                .arg(type);
    }
    return choice;
}

} // namespace

std::vector<ManagedGame> heroicGames(const QString& configRoot, const QString& home,
                                     const QString& manager) {
    std::vector<ManagedGame> found;
    const auto installed = readJsonObject(configRoot + QStringLiteral("/gog_store/installed.json"));
    if (!installed)
        return found;
    const QJsonObject defaults = readJsonObject(configRoot + QStringLiteral("/config.json"))
                                     .value_or(QJsonObject())
                                     .value(QStringLiteral("defaultSettings"))
                                     .toObject();
    const QJsonArray games = installed->value(QStringLiteral("installed")).toArray();
    for (const QJsonValue& value : games) {
        const QJsonObject game = value.toObject();
        const QString appName = game.value(QStringLiteral("appName")).toString();
        const QString folder =
            expandHome(game.value(QStringLiteral("install_path")).toString(), home);
        // A native Linux or Mac install is no game for Wine; the folder must hold the game file.
        if (game.value(QStringLiteral("platform"))
                    .toString()
                    .compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0 ||
            !isPlainName(appName) || !folder.startsWith(u'/'))
            continue;
        const QString file = gameFileIn(folder);
        if (file.isEmpty())
            continue;
        ManagedGame find;
        find.manager = manager;
        find.source =
            configRoot + QStringLiteral("/GamesConfig/") + appName + QStringLiteral(".json");
        find.game = file;
        // What the game sets itself wins over the defaults, key by key, as Heroic merges them.
        QJsonObject settings = defaults;
        const QJsonObject own =
            readJsonObject(find.source).value_or(QJsonObject()).value(appName).toObject();
        for (auto it = own.begin(); it != own.end(); ++it)
            settings.insert(it.key(), it.value());
        const WineChoice choice = wineOf(settings, home);
        find.prefix = choice.prefix;
        find.wine = choice.wine;
        find.problem = choice.problem;
        checkRunnable(find);
        found.push_back(std::move(find));
    }
    return found;
}
