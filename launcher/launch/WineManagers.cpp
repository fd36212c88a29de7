#include "launch/WineManagers.h"

#include "launch/ManagerFiles.h"

#include <QDir>

ManagerPlaces ManagerPlaces::ofUser() {
    ManagerPlaces places;
    // Set before the lambda is called, because its fallbacks are built on the home folder.
    places.home = QDir::homePath();
    // As the XDG base directories say: a value that is no absolute path counts as unset.
    const auto folder = [&](const char* name, const char* fallback) {
        const QString set = qEnvironmentVariable(name);
        return set.startsWith(u'/') ? set : places.home + u'/' + QLatin1String(fallback);
    };
    places.configHome = folder("XDG_CONFIG_HOME", ".config");
    places.dataHome = folder("XDG_DATA_HOME", ".local/share");
    return places;
}

std::vector<ManagedGame> findManagedGames(const ManagerPlaces& places) {
    // One start's bounds hold for all the managers together.
    const managers::ReadScope scope;
    std::vector<ManagedGame> all;
    const auto add = [&all](std::vector<ManagedGame> finds) {
        for (ManagedGame& find : finds)
            all.push_back(std::move(find));
    };
    // Flatpak apps keep their XDG folders in ~/.var/app/<id>/.
    const QString flatpak = places.home + QStringLiteral("/.var/app/");
    const QString heroicId = QStringLiteral("com.heroicgameslauncher.hgl");
    const QString heroic = flatpak + heroicId;
    add(heroicGames(places.configHome + QStringLiteral("/heroic"), places.home,
                    QStringLiteral("Heroic")));
    add(heroicGames(heroic + QStringLiteral("/config/heroic"), places.home,
                    QStringLiteral("Heroic (Flatpak)"), heroicId));

    // Lutris keeps its games in its data folder, older versions in its config folder.
    const QString lutrisId = QStringLiteral("net.lutris.Lutris");
    const QString lutris = flatpak + lutrisId;
    add(lutrisGames({places.dataHome + QStringLiteral("/lutris"),
                     places.configHome + QStringLiteral("/lutris")},
                    places.dataHome + QStringLiteral("/lutris"), places.home,
                    QStringLiteral("Lutris")));
    add(lutrisGames(
        {lutris + QStringLiteral("/data/lutris"), lutris + QStringLiteral("/config/lutris")},
        lutris + QStringLiteral("/data/lutris"), places.home, QStringLiteral("Lutris (Flatpak)"),
        lutrisId));

    const QString bottlesId = QStringLiteral("com.usebottles.bottles");
    add(bottlesGames(places.dataHome + QStringLiteral("/bottles"), QStringLiteral("Bottles"), {},
                     places.home));
    add(bottlesGames(flatpak + bottlesId + QStringLiteral("/data/bottles"),
                     QStringLiteral("Bottles (Flatpak)"), bottlesId, places.home));
    return all;
}
