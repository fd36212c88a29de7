/*
 * Works out from a running game's /proc folder whether a helper can join its Wine session, and
 * with which command line and environment. helperLaunchFor goes through a chain of checks, each of
 * which can stop it with a reason: readable environment, no sandbox, one reachable wineserver for
 * the prefix, a loader to start. Only then does it copy the game's environment with a few
 * variables replaced. The sandbox test runs first on the game's own executable and again on the
 * loader chosen. Nothing is started and no state is kept here.
 */
#include "game/WineHelperStart.h"

#include "proc/ProcFiles.h"
#include "proc/WineServers.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimmer {

namespace {

// An environment is at most what the kernel takes for one program's arguments and variables.
constexpr std::size_t kEnvironmentCap = 4u << 20;

// For "/wine" this gives an empty string, so that adding "/" and a name still makes a path in the
// root. A bare name gives ".".
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string leafOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isProgram(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

// The loader that starts a Windows program in the Wine build of the game's: "wine" beside what
// the game runs as (Wine's loader, or its preloader, which keeps the name of its loader).
std::optional<std::string> wineLoaderOf(const std::string& exe, std::string& reason) {
    // Linux adds this ending to the target of /proc/PID/exe once the file has been removed, for
    // instance when Wine was updated while the game ran. sizeof counts the closing null, hence the
    // - 1.
    static constexpr char kDeleted[] = " (deleted)";
    if (exe.size() > sizeof kDeleted - 1 &&
        exe.compare(exe.size() - (sizeof kDeleted - 1), std::string::npos, kDeleted) == 0) {
        reason = "the game's Wine loader " + exe.substr(0, exe.size() - (sizeof kDeleted - 1)) +
                 " is no longer there";
        return std::nullopt;
    }
    const std::string leaf = leafOf(exe);
    // rfind from position 0 tests only the start of the name: "wine64-preloader" passes, "python3"
    // does not.
    if (leaf.rfind("wine", 0) != 0) {
        reason = "the game runs as " + exe + ", which is no Wine loader";
        return std::nullopt;
    }
    const std::string folder = folderOf(exe);
    // Tried in order, an empty string standing for a choice that does not apply. Beside
    // "wine64-preloader" these are "wine" and then "wine64"; beside "wine-preloader" only "wine";
    // for a game running as "wine64", "wine" and then "wine64" itself. A preloader is never
    // returned, as it is not what one starts.
    for (const std::string& name :
         {std::string("wine"), leaf == "wine64-preloader" ? std::string("wine64") : std::string(),
          leaf.find("preloader") == std::string::npos ? leaf : std::string()}) {
        if (!name.empty() && isProgram(folder + "/" + name)) {
            return folder + "/" + name;
        }
    }
    reason = "no Wine loader to start is beside the game's " + exe;
    return std::nullopt;
}

// The Flatpak app whose own folders (~/.var/app/<id>, of any home) hold a path; empty when none
// does.
std::string flatpakAppOf(const std::string& path) {
    static constexpr char kApps[] = "/.var/app/";
    // For "/home/u/.var/app/org.example.App/data/bin/wine" the rest begins after "/.var/app/" and
    // is cut at the next slash, giving "org.example.App".
    const auto at = path.find(kApps);
    if (at == std::string::npos) {
        return {};
    }
    const std::string rest = path.substr(at + sizeof kApps - 1);
    return rest.substr(0, rest.find('/'));
}

// A path that cannot be resolved comes back as it was, so the caller still has something to test.
std::string resolved(const std::string& path) {
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

} // namespace

// The first test that applies gives the reason, and an empty result means that none did. What
// cannot be determined about the mount namespace counts as a sandbox.
std::string sandboxOfGame(int gameDirFd, pid_t pid, std::string_view environment,
                          const std::string& loader) {
    static constexpr char kNotOutside[] =
        ", and this tool does not run the sandbox's Wine outside it";
    if (const auto id = proc::environmentValue(environment, "FLATPAK_ID"); id && !id->empty()) {
        return "the game runs in the sandbox of the Flatpak " + std::string(*id) + kNotOutside;
    }
    // Looks through the game's own root link, not at the tool's root. If the link may not be
    // followed this simply does not match, and the namespace test below decides.
    if (::faccessat(gameDirFd, "root/.flatpak-info", F_OK, 0) == 0) {
        return "the game runs in a Flatpak sandbox (its root holds /.flatpak-info)" +
               std::string(kNotOutside);
    }
    struct stat mine {};
    struct stat its {};
    // stat follows these links to the namespace itself, and two processes share a namespace
    // exactly when both device and inode number agree.
    if (::stat("/proc/self/ns/mnt", &mine) != 0 || ::fstatat(gameDirFd, "ns/mnt", &its, 0) != 0) {
        return "cannot tell the mount namespace of the game from /proc/" + std::to_string(pid) +
               "/ns/mnt: " + std::strerror(errno) +
               ", and its Wine could be a sandbox's, which this tool does not run outside it";
    }
    if (mine.st_ino != its.st_ino || mine.st_dev != its.st_dev) {
        return "the game runs in another mount namespace than this tool (a sandbox's, such as a "
               "Flatpak's)" +
               std::string(kNotOutside);
    }
    // The path is tested both as given and resolved, because a link elsewhere may lead into an
    // app's folders. An empty loader stays empty when resolved and is skipped.
    for (const std::string& path : {loader, resolved(loader)}) {
        if (const std::string app = flatpakAppOf(path); !path.empty() && !app.empty()) {
            return "the game's Wine loader " + path + " lies in the folders of the Flatpak " + app +
                   " and runs only inside its sandbox";
        }
    }
    return {};
}

// Only builds the path; whether a program is there is not checked. Empty when the tool's own path
// cannot be read.
std::string helperBesideTheTool() {
    const std::string self = proc::readLink(AT_FDCWD, "/proc/self/exe");
    return self.empty() ? std::string() : folderOf(self) + "/glimmerchat-helper.exe";
}

std::optional<HelperLaunch> helperLaunchFor(int gameDirFd, pid_t pid, const std::string& program,
                                            const std::vector<std::string>& substitute,
                                            std::string& reason, bool& sandboxed) {
    sandboxed = false;
    const std::string where = "/proc/" + std::to_string(pid);
    // Cleared so that an environment that is merely empty is not reported with the error of some
    // earlier call.
    errno = 0;
    const auto environment = proc::readFile(gameDirFd, "environ", kEnvironmentCap);
    if (!environment || environment->empty()) {
        reason = "cannot read the game's environment " + where + "/environ" +
                 (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        return std::nullopt;
    }
    // What lies in a sandbox's folders is writable from inside it: run on the host, the
    // sandbox's Wine would take what the sandbox put there out of it.
    const std::string exe = proc::readLink(gameDirFd, "exe");
    // exe may be empty here if the link cannot be read. The loader test is then skipped, and the
    // missing path stops the launch further down only if a loader is needed.
    reason = sandboxOfGame(gameDirFd, pid, *environment, exe);
    if (!reason.empty()) {
        sandboxed = true;
        return std::nullopt;
    }
    HelperLaunch launch;
    // The game's prefix, where Wine takes it from: $WINEPREFIX, else ~/.wine.
    if (const auto prefix = proc::environmentValue(*environment, "WINEPREFIX");
        prefix && !prefix->empty()) {
        // An empty WINEPREFIX counts as not set and falls through to HOME.
        launch.prefix = std::string(*prefix);
    } else if (const auto home = proc::environmentValue(*environment, "HOME")) {
        launch.prefix = std::string(*home) + "/.wine";
    }
    // A relative prefix is relative to the game's working folder, not the tool's: "pfx" in a game
    // working in "/games/x" becomes "/games/x/pfx".
    if (!launch.prefix.empty() && launch.prefix[0] != '/') {
        launch.prefix = proc::readLink(gameDirFd, "cwd") + "/" + launch.prefix;
    }
    const std::string leaf = proc::wineServerLeaf(launch.prefix);
    if (leaf.empty()) {
        reason = "the game's Wine prefix " + launch.prefix + " cannot be found here";
        return std::nullopt;
    }
    const auto servers = proc::wineServersOf(leaf);
    if (servers.empty()) {
        reason = "no wineserver of yours serves the game's prefix " + launch.prefix;
        return std::nullopt;
    }
    if (servers.size() > 1) {
        reason = std::to_string(servers.size()) + " wineservers serve the game's prefix " +
                 launch.prefix + " (processes";
        for (const auto& server : servers) {
            reason += " " + std::to_string(server.pid);
        }
        reason += "), and a helper could join another than the game's";
        return std::nullopt;
    }
    // Exactly one server is left at this point, so front() is the one that serves the game.
    if (!servers.front().reachable) {
        reason = "the wineserver of the game's prefix (process " +
                 std::to_string(servers.front().pid) + ") works in " + servers.front().dir +
                 ", which is not that folder here (another mount namespace, such as a sandbox's)";
        return std::nullopt;
    }

    // The substitute needs no loader: launch.wine stays empty, which also skips the second sandbox
    // test.
    if (program.empty()) {
        launch.argv = substitute;
    } else {
        if (exe.empty()) {
            reason = "cannot tell the game's Wine loader from " + where + "/exe";
            return std::nullopt;
        }
        const auto loader = wineLoaderOf(exe, reason);
        if (!loader) {
            return std::nullopt;
        }
        launch.wine = *loader;
        launch.argv = {*loader, program};
    }
    // The loader found can differ from the file the game runs as: "wine" beside the game's
    // preloader may be a link into a Flatpak app's folders although the preloader's own path is
    // not in them.
    if (!launch.wine.empty()) {
        reason = sandboxOfGame(gameDirFd, pid, *environment, launch.wine);
        if (!reason.empty()) {
            sandboxed = true;
            return std::nullopt;
        }
    }

    // The game's environment as it is, but for what the game's own loader set for itself, and
    // with Wine's messages off: the helper's standard error goes nowhere.
    std::string_view rest = *environment;
    // Entries are separated by null bytes. In "A=1\0B=2\0" the first ends at 3 and 4 bytes are
    // removed. The two min calls cover a last entry without its null byte, which would otherwise
    // be cut past the end.
    while (!rest.empty()) {
        const auto end = std::min(rest.find('\0'), rest.size());
        const std::string_view entry = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // The "=" must follow the name directly, so "WINEPREFIX" does not match an entry
        // "WINEPREFIX_OLD=1".
        const auto is = [&](std::string_view name) {
            return entry.size() > name.size() && entry.substr(0, name.size()) == name &&
                   entry[name.size()] == '=';
        };
        // Pieces without "=" are no variables and are dropped, empty ones included. WINEDEBUG and
        // WINEPREFIX are left out because they are added again below, and a name present twice
        // would leave it open which value counts.
        if (entry.find('=') == std::string_view::npos || is("WINELOADERNOEXEC") ||
            is("WINEPRELOADRESERVE") || is("WINEDEBUG") || is("WINEPREFIX")) {
            continue;
        }
        launch.environment.emplace_back(entry);
    }
    // The worked-out prefix is passed on even where the game relied on HOME or gave a relative
    // path, so it no longer depends on the folder the helper starts in.
    launch.environment.push_back("WINEPREFIX=" + launch.prefix);
    launch.environment.push_back("WINEDEBUG=-all");
    return launch;
}

} // namespace glimmer
