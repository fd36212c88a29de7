#include "registry/wine/WineRun.h"

namespace reg {

WineRun::Start WineRun::start(const QStringList& arguments, const QString& folder,
                              const QString& serverTmpDir,
                              const QList<QPair<QString, QString>>& extra,
                              const QStringList& shared) const {
    // What the process is given, in order: the manager's own variables, then those that make
    // it this prefix's and this server's, which no variable of the manager's may change.
    QList<QPair<QString, QString>> given = variables;
    given.append({QStringLiteral("WINEPREFIX"), prefix});
    if (!serverTmpDir.isEmpty())
        given.append({QStringLiteral("TMPDIR"), serverTmpDir});
    given.append(extra);

    Start start;
    start.folder = folder;
    start.environment = QProcessEnvironment::systemEnvironment();
    QStringList command = arguments;
    const QString run = program.isEmpty() && !command.isEmpty() ? command.takeFirst() : program;
    if (sandbox.isEmpty()) {
        for (const auto& [name, value] : given)
            start.environment.insert(name, value);
        start.program = run;
        start.arguments = command;
        return start;
    }
    // Inside the app's sandbox: flatpak passes the variables and the folder in, and the paths
    // of the app's own folders are the same there.
    start.program = QStringLiteral("flatpak");
    start.arguments = {QStringLiteral("run"), QStringLiteral("--command=") + run};
    if (!folder.isEmpty())
        start.arguments << QStringLiteral("--cwd=") + folder;
    for (const QString& path : shared)
        start.arguments << QStringLiteral("--filesystem=") + path;
    for (const auto& [name, value] : given)
        start.arguments << QStringLiteral("--env=") + name + u'=' + value;
    start.arguments << sandbox << command;
    return start;
}

} // namespace reg
