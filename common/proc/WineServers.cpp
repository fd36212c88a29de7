/*
 * Turns a prefix folder into the name its server folder must have, then walks /proc for processes
 * working in a folder of that name. Each candidate passes the cheap name test first, then the
 * owner and folder tests. An empty leaf, as a missing prefix gives, finds no servers.
 */
#include "proc/WineServers.h"

#include "proc/ProcFiles.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace proc {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::string wineServerLeaf(const std::string& prefix) {
    struct stat info {};
    if (prefix.empty() || ::stat(prefix.c_str(), &info) != 0) {
        return {};
    }
    char leaf[64];
    // Device 2049 and inode 255 give "server-801-ff".
    std::snprintf(leaf, sizeof leaf, "server-%llx-%llx",
                  static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return leaf;
}

std::vector<WineServerProcess> wineServersOf(const std::string& leaf) {
    std::vector<WineServerProcess> servers;
    if (leaf.empty()) {
        return servers;
    }
    const uid_t me = ::getuid();
    forEachProcess([&](pid_t pid, int procFd, const char* name) {
        const std::string folder = name;
        // Wine names its server after its file: wineserver, wineserver64, wineserver32.
        const auto comm = readSmallFile(procFd, (folder + "/comm").c_str(), 32);
        // Returning true here skips this process and goes on to the next.
        if (!comm || comm->rfind("wineserver", 0) != 0) {
            return true;
        }
        struct stat owner {};
        if (::fstatat(procFd, folder.c_str(), &owner, 0) != 0 || owner.st_uid != me) {
            return true;
        }
        const std::string dir = readLink(procFd, (folder + "/cwd").c_str());
        const auto slash = dir.rfind('/');
        // The whole last path component must equal leaf, so an unreadable link or a longer name is
        // passed over.
        if (slash == std::string::npos || dir.compare(slash + 1, std::string::npos, leaf) != 0) {
            return true;
        }
        struct stat there {
        }, here{};
        // The first stat follows the kernel's link to the folder the process really has; the
        // second resolves the path text from here.
        const bool reachable = ::fstatat(procFd, (folder + "/cwd").c_str(), &there, 0) == 0 &&
                               ::stat(dir.c_str(), &here) == 0 && sameFile(there, here);
        servers.push_back({pid, dir, reachable});
        return true;
    });
    return servers;
}

} // namespace proc
