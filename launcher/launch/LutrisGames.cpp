// Lutris: a YAML file per game in games/ (game: exe, prefix; wine: version), the runner's own
// defaults in runners/wine.yml, and the Wine builds it downloads in runners/wine/<version>/.
#include "launch/ManagerFiles.h"
#include "launch/WineManagers.h"

#include <QDir>
#include <QFileInfo>

using namespace managers;

namespace {

bool isYamlFile(const QString& name) {
    return name.endsWith(QStringLiteral(".yml")) && !name.startsWith(u'.');
}

// The wine program of a Lutris Wine version: the system's under its names, the build's bin/wine
// in runners/wine/, or the custom path. Empty with a problem when Lutris runs it otherwise.
QString wineOf(const QString& version, const QString& customPath, const QString& dataRoot,
               const QString& home, QString& problem) {
    if (version == QLatin1String("system"))
        return QStringLiteral("wine");
    // The system-wide builds Lutris knows by name.
    const struct {
        const char* name;
        const char* wine;
    } system[] = {{"winehq-devel", "/opt/wine-devel/bin/wine"},
                  {"winehq-staging", "/opt/wine-staging/bin/wine"},
                  {"wine-development", "/usr/lib/wine-development/wine"}};
    for (const auto& s : system) {
        if (version == QLatin1String(s.name))
            return QLatin1String(s.wine);
    }
    if (version.startsWith(QStringLiteral("System wine-")) && isPlainName(version.mid(7)))
        return QStringLiteral("/usr/lib/") + version.mid(7) + QStringLiteral("/bin/wine");
    if (version == QLatin1String("custom")) {
        const QString wine = expandHome(customPath, home);
        if (wine.startsWith(u'/'))
            return wine;
        problem = QStringLiteral("its custom Wine path is not set");
        return {};
    }
    if (version.isEmpty() || version == QLatin1String("ge-proton")) {
        problem = QStringLiteral("Lutris runs it with Proton through umu, which the launcher does "
                                 "not do");
        return {};
    }
    if (!isPlainName(version)) {
        problem = QStringLiteral("its Wine version \"%1\" is no folder name").arg(version);
        return {};
    }
    const QString wine =
        dataRoot + QStringLiteral("/runners/wine/") + version + QStringLiteral("/bin/wine");
    if (!QFileInfo(wine).isFile())
        problem = QStringLiteral("its Wine version %1 has no %2 (Lutris runs a Proton build "
                                 "through umu, which the launcher does not do)")
                      .arg(version, wine);
    return wine;
}

} // namespace

std::vector<ManagedGame> lutrisGames(const QStringList& gamesRoots, const QString& dataRoot,
                                     const QString& home, const QString& manager) {
    std::vector<ManagedGame> found;
    for (const QString& root : gamesRoots) {
        // The runner's defaults, which a game's own wine: section overrides.
        const auto runner = readYamlMap(root + QStringLiteral("/runners/wine.yml"));
        const QString folder = root + QStringLiteral("/games");
        for (const QString& name : folderNames(folder, isYamlFile)) {
            const QString source = folder + u'/' + name;
            const auto config = readYamlMap(source);
            if (!config)
                continue;
            const QString exe = expandHome(yamlText(*config, {"game", "exe"}), home);
            QString prefix = expandHome(yamlText(*config, {"game", "prefix"}), home);
            // An exe named relative to the game's folder: for a Wine game, its prefix.
            const QString path = exe.startsWith(u'/') || prefix.isEmpty()
                                     ? exe
                                     : QDir::cleanPath(prefix + u'/' + exe);
            const QString game = gameFileAt(path);
            if (game.isEmpty())
                continue;
            ManagedGame find;
            find.manager = manager;
            find.source = source;
            find.game = game;
            // Without one set, Lutris takes the prefix the game file lies in.
            find.prefix = prefix.isEmpty() ? prefixAbove(QFileInfo(game).path()) : prefix;
            QString version = yamlText(*config, {"wine", "version"});
            QString custom = yamlText(*config, {"wine", "custom_wine_path"});
            if (version.isEmpty() && runner) {
                version = yamlText(*runner, {"wine", "version"});
                custom = yamlText(*runner, {"wine", "custom_wine_path"});
            }
            find.wine = wineOf(version, custom, dataRoot, home, find.problem);
            checkRunnable(find);
            found.push_back(std::move(find));
        }
    }
    return found;
}
