#pragma once
// Whether a wineserver runs for a Wine prefix. While one runs, its memory and not the prefix's
// files holds the registry, and it writes its memory over the files when it saves.
#include <QString>
#include <QStringList>

namespace reg {

// The folders where a wineserver of the prefix keeps its socket and lock file:
// <tmp>/.wine-<uid>/server-<device>-<inode> as Wine itself names them, and, for Wine builds
// that make the parent folder with mkdtemp and note its name in <prefix>/wineserver (Debian's),
// <tmp>/<that name>/server-<device>-<inode>; device and inode of the prefix folder in hex.
QStringList wineServerDirs(const QString& prefix);

// Yes when a process holds the write lock on the lock file of one of those folders, which a
// wineserver takes at start and keeps until it ends. Testing the lock does not disturb it,
// unlike connecting to its socket, and a stale folder left by a killed server holds no lock.
bool wineServerRunning(const QString& prefix);

} // namespace reg
