#pragma once
// How Wine runs for one prefix: the Wine program, the prefix, the variables that the Wine manager
// which installed the game sets for it (its Esync/Fsync choice, its own variables, its DLL
// overrides), and the Flatpak sandbox it runs in, if any. Made once for the install found; the
// game start and the registry tools both start their processes through it, so that they run as
// the manager runs the game and reach the same wineserver.
#include "registry/wine/WineServer.h"

#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace reg {

struct WineRun {
    QString program = QStringLiteral("wine"); // a path, or a name looked up in PATH
    QString prefix;
    // The manager's variables, in the order it sets them; a later one of the same name wins.
    QList<QPair<QString, QString>> variables;
    // A Flatpak app id: the program and what it runs lie in that app's folders, are writable
    // from inside its sandbox, and so run only there ("flatpak run"), never on the host.
    QString sandbox;

    // The wineserver that serves the prefix now, and whether processes started here reach it.
    WineServerFind server() const { return findWineServer(prefix); }

    // A process to start: the program with its arguments in that folder and environment.
    struct Start {
        QString program;
        QStringList arguments;
        QProcessEnvironment environment;
        QString folder;
    };
    // The start of `arguments` by the Wine program (or, with `program` empty, of the arguments'
    // first as a program of its own) in `folder`: the launcher's environment with the manager's
    // variables, WINEPREFIX, the TMPDIR under which a running server is found, and `extra`.
    // In a sandbox, `shared` are folders of the host that the sandboxed process must reach.
    Start start(const QStringList& arguments, const QString& folder, const QString& serverTmpDir,
                const QList<QPair<QString, QString>>& extra = {},
                const QStringList& shared = {}) const;
};

} // namespace reg
