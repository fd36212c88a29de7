// The Wine managers' files are outside input: the same bytes as each manager's file (Heroic's
// installed.json and game settings, a Lutris game file with its runner's and system's files, a
// bottle.yml) in a tree beside a game and a prefix, read as the launcher reads them, with the
// variables each manager sets for the game. The seeds in fuzz/corpus/fuzz_wine_managers are
// such files as the managers write them, with @ROOT@ standing for the tree's folder.
#include "launch/WineManagers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A tree made once: a prefix with a game in it, where the files name them.
const QTemporaryDir& tree() {
    static QTemporaryDir dir;
    static const bool made = [] {
        put(dir.filePath(QStringLiteral("p/system.reg")), "WINE REGISTRY Version 2\n");
        put(dir.filePath(QStringLiteral("p/drive_c/g/Jazz2.exe")), "MZ");
        QDir().mkpath(dir.filePath(QStringLiteral("p/dosdevices")));
        QFile::link(QStringLiteral("../drive_c"), dir.filePath(QStringLiteral("p/dosdevices/c:")));
        return true;
    }();
    (void)made;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QTemporaryDir& dir = tree();
    const QString root = dir.path();
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bytes.replace("@ROOT@", QFile::encodeName(root));
    put(root + QStringLiteral("/heroic/gog_store/installed.json"), bytes);
    put(root + QStringLiteral("/heroic/GamesConfig/1.json"), bytes);
    put(root + QStringLiteral("/heroic/config.json"), bytes);
    put(root + QStringLiteral("/lutris/games/g.yml"), bytes);
    put(root + QStringLiteral("/lutris/runners/wine.yml"), bytes);
    put(root + QStringLiteral("/lutris/system.yml"), bytes);
    put(root + QStringLiteral("/p/bottle.yml"), bytes);
    QDir().mkpath(root + QStringLiteral("/bottles/bottles"));
    QFile::link(root + QStringLiteral("/p"), root + QStringLiteral("/bottles/bottles/b"));
    for (const auto& finds :
         {heroicGames(root + QStringLiteral("/heroic"), root, QStringLiteral("Heroic")),
          lutrisGames({root + QStringLiteral("/lutris")}, root + QStringLiteral("/lutris"), root,
                      QStringLiteral("Lutris")),
          bottlesGames(root + QStringLiteral("/bottles"), QStringLiteral("Bottles"))}) {
        for (const ManagedGame& find : finds) {
            // A find names the game file it found, whatever the file said.
            if (find.game.isEmpty() || !find.game.startsWith(root))
                __builtin_trap();
            // Its variables are ones an environment can hold, and nothing here is a Flatpak's.
            for (const auto& [name, value] : find.variables) {
                if (name.isEmpty() || name.contains(u'=') || name.contains(QChar(0)) ||
                    value.contains(QChar(0)))
                    __builtin_trap();
            }
            if (!find.sandbox.isEmpty())
                __builtin_trap();
        }
    }
    return 0;
}
