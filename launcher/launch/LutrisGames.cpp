// Lutris: a YAML file per game in games/ (game: exe, prefix; wine: version, esync, fsync,
// overrides; system: env), the runner's own defaults in runners/wine.yml, the system's in
// system.yml, and the Wine builds it downloads in runners/wine/<version>/.
#include "launch/ManagerFiles.h"
#include "launch/WineManagers.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <sys/syscall.h>
#include <unistd.h>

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
        problem = QStringLiteral("its custom Wine path is not set, or is relative (Lutris would "
                                 "take it from whatever folder it runs in)");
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

// Lutris's settings of a game, as it cascades them: its defaults, then system.yml, then the
// runner's file, then the game's own, key by key (the variables of system: env merged too).
struct Levels {
    YAML::Node system; // system.yml
    YAML::Node runner; // runners/wine.yml
    YAML::Node game;   // games/<name>.yml

    // A key of the wine: section, the game's over the runner's; none where neither sets it.
    YAML::Node wineValue(const char* key) const {
        const YAML::Node own = yamlChild(yamlChild(game, "wine"), key);
        return own.IsDefined() ? own : yamlChild(yamlChild(runner, "wine"), key);
    }
    QString wine(const char* key) const {
        const YAML::Node value = wineValue(key);
        return value.IsDefined() && value.IsScalar() ? QString::fromStdString(value.Scalar())
                                                     : QString();
    }
};

// Whether the kernel has the futex_waitv call (Linux 5.16), which is Lutris's default for
// Fsync.
bool kernelHasFutexWaitv() {
#ifndef SYS_futex_waitv
    constexpr long SYS_futex_waitv = 449; // the same number on every architecture
#endif
    static const bool has =
        ::syscall(SYS_futex_waitv, nullptr, 0, 0, nullptr, 0) == 0 || errno != ENOSYS;
    return has;
}

// The DLL overrides as Lutris writes them for WINEDLLOVERRIDES: winemenubuilder always off,
// the DLLs grouped by their mode in its fixed order of modes, in name order within one.
QString overridesText(const Variables& overrides) {
    QList<QPair<QString, QString>> all = overrides;
    setVariable(all, QStringLiteral("winemenubuilder"), QString());
    const char* const modes[] = {"n,b", "b,n", "b", "n", "d", ""};
    QStringList groups;
    for (const char* mode : modes) {
        QStringList dlls;
        for (const auto& [dll, value] : all) {
            QString m = value;
            m.remove(u' ');
            m.replace(QStringLiteral("builtin"), QStringLiteral("b"))
                .replace(QStringLiteral("native"), QStringLiteral("n"))
                .replace(QStringLiteral("disabled"), QString());
            if (m == QLatin1String(mode))
                dlls << dll;
        }
        if (dlls.isEmpty())
            continue;
        dlls.sort();
        groups << dlls.join(u',') + u'=' + QLatin1String(mode);
    }
    return groups.join(u';');
}

// The variables Lutris sets for the game: system: env (every level's, merged), WINEESYNC and
// WINEFSYNC from wine: esync (on unless set off) and fsync (on where the kernel has futex_waitv)
// unless env sets them, and WINEDLLOVERRIDES from wine: overrides, over any of env's.
std::optional<Variables> variablesOf(const Levels& levels, const QString& source) {
    Variables variables;
    for (const YAML::Node& level : {levels.system, levels.runner, levels.game}) {
        const auto env = yamlScalars(yamlChild(yamlChild(level, "system"), "env"), source);
        if (!env)
            return std::nullopt;
        for (const auto& [name, value] : *env) {
            if (!name.isEmpty())
                setVariable(variables, name, value);
        }
    }
    const bool esync = yamlTruth(levels.wineValue("esync"), true);
    const bool fsync = yamlTruth(levels.wineValue("fsync"), kernelHasFutexWaitv());
    if (!hasVariable(variables, QStringLiteral("WINEESYNC")))
        setVariable(variables, QStringLiteral("WINEESYNC"),
                    esync ? QStringLiteral("1") : QStringLiteral("0"));
    if (!hasVariable(variables, QStringLiteral("WINEFSYNC")))
        setVariable(variables, QStringLiteral("WINEFSYNC"),
                    fsync ? QStringLiteral("1") : QStringLiteral("0"));
    const auto overrides = yamlScalars(levels.wineValue("overrides"), source);
    setVariable(variables, QStringLiteral("WINEDLLOVERRIDES"),
                overridesText(overrides.value_or(Variables())));
    return variables;
}

} // namespace

std::vector<ManagedGame> lutrisGames(const QStringList& gamesRoots, const QString& dataRoot,
                                     const QString& home, const QString& manager,
                                     const QString& sandbox) {
    ReadScope scope;
    std::vector<ManagedGame> found;
    for (const QString& root : gamesRoots) {
        // The runner's and the system's settings, below a game's own: read once a game is found.
        std::optional<std::optional<YAML::Node>> runner, system;
        const QString folder = root + QStringLiteral("/games");
        for (const QString& name : folderNames(folder, isYamlFile)) {
            const QString source = folder + u'/' + name;
            const auto config = readYamlMap(source, true);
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
            if (!runner)
                runner = readYamlMap(root + QStringLiteral("/runners/wine.yml"));
            if (!system)
                system = readYamlMap(root + QStringLiteral("/system.yml"));
            const YAML::Node none;
            const Levels levels{system->value_or(none), runner->value_or(none), *config};
            ManagedGame find;
            find.manager = manager;
            find.source = source;
            find.game = game;
            find.sandbox = sandbox;
            // Without one set, Lutris takes the prefix the game file lies in.
            find.prefix = prefix.isEmpty() ? prefixAbove(QFileInfo(game).path()) : prefix;
            find.wine = wineOf(levels.wine("version"), levels.wine("custom_wine_path"), dataRoot,
                               home, find.problem);
            if (const auto variables = variablesOf(levels, source))
                find.variables = *variables;
            else
                find.problem = QStringLiteral("its settings cannot be read whole");
            checkRunnable(find, home);
            found.push_back(std::move(find));
        }
    }
    return found;
}
