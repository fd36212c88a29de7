#include "registry/wine/WineServer.h"

#include "proc/WineServers.h"

#include <QFile>
#include <QFileInfo>

namespace reg {

QString wineServerLeaf(const QString& prefix) {
    return QString::fromStdString(proc::wineServerLeaf(QFile::encodeName(prefix).toStdString()));
}

WineServerFind findWineServer(const QString& prefix) {
    WineServerFind found;
    const std::vector<proc::WineServerProcess> servers =
        proc::wineServersOf(proc::wineServerLeaf(QFile::encodeName(prefix).toStdString()));
    if (servers.empty())
        return found;
    const proc::WineServerProcess& first = servers.front();
    found.pid = first.pid;
    found.dir = QFile::decodeName(QByteArray::fromStdString(first.dir));
    // <tmp>/.wine-<uid>/server-... as Wine names it, <tmp>/wine-XXXXXX/server-... with Debian's
    // Wine: the tools look for it below their own TMPDIR.
    found.tmpDir = QFileInfo(QFileInfo(found.dir).path()).path();
    // A write from here reaches the memory that is saved over the files only where one server
    // serves the prefix, in this mount namespace.
    found.reach = servers.size() == 1 && first.reachable ? WineServerFind::Reach::Reachable
                                                         : WineServerFind::Reach::Unreachable;
    return found;
}

bool wineServerRunning(const QString& prefix) {
    return findWineServer(prefix).reach != WineServerFind::Reach::None;
}

} // namespace reg
