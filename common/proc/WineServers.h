#pragma once
// The wineservers of a Wine prefix, found by their processes: a wineserver works in its folder,
// named after the prefix folder's device and inode, from its start to its end, whatever $TMPDIR
// it was started with.
#include <string>
#include <sys/types.h>
#include <vector>

namespace proc {

// server-<device>-<inode> of the prefix folder, in hex; empty when the folder is missing.
std::string wineServerLeaf(const std::string& prefix);

struct WineServerProcess {
    pid_t pid = 0;
    std::string dir; // its folder as the server names it
    // Whether that path leads to the server's own folder here too: in another mount namespace
    // (a Flatpak sandbox's /tmp) it is another folder, or none.
    bool reachable = false;
};

// The processes of this user named wineserver* (wineserver64 on Debian) whose folder is the
// prefix's server folder named by leaf, in the order /proc lists them.
std::vector<WineServerProcess> wineServersOf(const std::string& leaf);

} // namespace proc
