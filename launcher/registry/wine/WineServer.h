#pragma once
// The wineserver of a Wine prefix, found by its process. While one runs, its memory and not the
// prefix's files holds the registry, and it writes its memory over the files when it saves.
#include <QString>
#include <QtGlobal>

namespace reg {

// The name Wine gives a prefix's server folder: server-<device>-<inode> of the prefix folder, in
// hex. Empty when the prefix folder is missing.
QString wineServerLeaf(const QString& prefix);

struct WineServerFind {
    enum class Reach {
        None,      // no wineserver of the user's own serves the prefix
        Reachable, // one does, and Wine's tools started from here find it
        // One does, but its folder is not the one that the same path names here (another
        // mount namespace, such as a Flatpak sandbox's /tmp), or several do: a write from here
        // would not reach the memory that is saved over the files.
        Unreachable,
    };
    Reach reach = Reach::None;
    qint64 pid = 0;
    QString dir;    // the server's folder as the server names it
    QString tmpDir; // the TMPDIR under which Wine's tools find that folder
};

// Looks through the processes of the user named wineserver* (wineserver64 on Debian) for those
// whose working folder, where a wineserver stays, is the prefix's server folder, whatever
// $TMPDIR it was started with.
WineServerFind findWineServer(const QString& prefix);

// Yes when a wineserver of the user's own serves the prefix, reachable or not.
bool wineServerRunning(const QString& prefix);

} // namespace reg
