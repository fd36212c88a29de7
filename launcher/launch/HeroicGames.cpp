// Heroic's GOG games: gog_store/installed.json lists what is installed ("installed": [{appName,
// platform, install_path}]), GamesConfig/<appName>.json holds each game's settings under its
// appName (winePrefix, wineVersion {bin, type}, enableEsync, enableFsync, enviromentOptions),
// and config.json's defaultSettings what a game does not set itself, over Heroic's own defaults.
#include "launch/ManagerFiles.h"
#include "launch/WineManagers.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace managers;

namespace {

struct WineChoice {
    QString prefix;
    QString wine;
    QString problem;
    Variables variables;
};

// A setting as JavaScript takes it for a yes or no; `absent` when it is not set.
bool truth(const QJsonValue& value, bool absent) {
    switch (value.type()) {
    case QJsonValue::Undefined:
        return absent;
    case QJsonValue::Null:
        return false;
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::String:
        return !value.toString().isEmpty();
    default:
        return true;
    }
}

// The variables Heroic sets for a game: the player's own first (a value in double quotes loses
// them), then its Wine settings over them. It always turns winemenubuilder off. A Proton build
// run without Heroic's container tool gets what Proton's own script sets for Esync and Fsync.
Variables variablesOf(const QJsonObject& settings, bool proton, const QString& source) {
    Variables variables;
    const QJsonArray own = settings.value(QStringLiteral("enviromentOptions")).toArray();
    if (!takeEntries(own.size(), source))
        return variables;
    QString overridesName, overrides;
    for (const QJsonValue& entry : own) {
        const QString key = entry.toObject().value(QStringLiteral("key")).toString();
        const QJsonValue value = entry.toObject().value(QStringLiteral("value"));
        if (key.isEmpty() || key.contains(u'=') || !value.isString())
            continue;
        QString text = value.toString();
        if (text.startsWith(u'"') && text.endsWith(u'"')) {
            while (text.startsWith(u'"'))
                text.remove(0, 1);
            while (text.endsWith(u'"'))
                text.chop(1);
        }
        setVariable(variables, key, text);
        if (overridesName.isEmpty() &&
            key.compare(QLatin1String("WINEDLLOVERRIDES"), Qt::CaseInsensitive) == 0) {
            overridesName = key;
            overrides = value.toString();
        }
    }
    const bool esync = truth(settings.value(QStringLiteral("enableEsync")), true);
    const bool fsync = truth(settings.value(QStringLiteral("enableFsync")), true);
    if (proton) {
        // Proton takes a PROTON_NO_* set to anything but 0 as the choice off.
        const auto off = [&](const char* name) {
            const QString value = variable(variables, QLatin1String(name));
            return !value.isEmpty() && value != u"0";
        };
        if (esync && !off("PROTON_NO_ESYNC"))
            setVariable(variables, QStringLiteral("WINEESYNC"), QStringLiteral("1"));
        if (fsync && !off("PROTON_NO_FSYNC"))
            setVariable(variables, QStringLiteral("WINEFSYNC"), QStringLiteral("1"));
        return variables;
    }
    const QString menus = QStringLiteral("winemenubuilder.exe=d");
    if (overridesName.isEmpty())
        setVariable(variables, QStringLiteral("WINEDLLOVERRIDES"), menus);
    else
        setVariable(variables, overridesName, overrides + u';' + menus);
    if (esync)
        setVariable(variables, QStringLiteral("WINEESYNC"), QStringLiteral("1"));
    if (fsync)
        setVariable(variables, QStringLiteral("WINEFSYNC"), QStringLiteral("1"));
    return variables;
}

// How Heroic runs a game of these settings without its own container tool: a Wine build's wine
// in the prefix; a Proton build's own wine (in its dist/ or files/) in the prefix's pfx folder.
WineChoice wineOf(const QJsonObject& settings, const QString& home, const QString& source) {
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
        choice.variables = variablesOf(settings, false, source);
    } else if (type == QLatin1String("proton")) {
        choice.variables = variablesOf(settings, true, source);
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
                                     const QString& manager, const QString& sandbox) {
    ReadScope scope;
    std::vector<ManagedGame> found;
    const auto installed = readJsonObject(configRoot + QStringLiteral("/gog_store/installed.json"));
    if (!installed)
        return found;
    const QJsonObject defaults = readJsonObject(configRoot + QStringLiteral("/config.json"))
                                     .value_or(QJsonObject())
                                     .value(QStringLiteral("defaultSettings"))
                                     .toObject();
    const QJsonArray games = installed->value(QStringLiteral("installed")).toArray();
    if (!takeEntries(games.size(), configRoot + QStringLiteral("/gog_store/installed.json")))
        return found;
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
        const QString file = gameFileInFolder(folder);
        if (file.isEmpty())
            continue;
        ManagedGame find;
        find.manager = manager;
        find.source =
            configRoot + QStringLiteral("/GamesConfig/") + appName + QStringLiteral(".json");
        find.game = file;
        find.sandbox = sandbox;
        // What the game sets itself wins over the defaults, key by key, as Heroic merges them.
        QJsonObject settings = defaults;
        const QJsonObject own =
            readJsonObject(find.source).value_or(QJsonObject()).value(appName).toObject();
        for (auto it = own.begin(); it != own.end(); ++it)
            settings.insert(it.key(), it.value());
        const WineChoice choice = wineOf(settings, home, find.source);
        find.prefix = choice.prefix;
        find.wine = choice.wine;
        find.problem = choice.problem;
        find.variables = choice.variables;
        checkRunnable(find, home);
        found.push_back(std::move(find));
    }
    return found;
}
