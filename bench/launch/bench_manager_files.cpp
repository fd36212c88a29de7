// Start-up with the Wine managers' files of a hostile home folder next to a home without any:
// the median time from starting the launcher to its window's first paint, and its resident
// memory then. The hostile home holds what costs most without the caps: 5,000 Heroic installs
// naming /usr/bin and 500 naming folders of their own, a bottle.yml of 4 MiB, one of 547 KB
// and one of 40 KB made of YAML aliases, 300 bottles of 200 KB naming the game and 2,000
// Lutris game files of 4 KB naming it. Needs a display (scripts/bench.sh starts a virtual one).
#include "shell/StartupRuns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray heroicInstalls(int count, const QString& folders) {
    QByteArray json = "{\"installed\": [";
    for (int i = 0; i < count; ++i) {
        const QString folder =
            folders.isEmpty() ? QStringLiteral("/usr/bin") : folders + u'/' + QString::number(i);
        if (!folders.isEmpty())
            QDir().mkpath(folder);
        json += QByteArray(i ? "," : "") + "{\"appName\": \"" + QByteArray::number(i) +
                "\", \"platform\": \"windows\", \"install_path\": \"" + folder.toUtf8() + "\"}";
    }
    return json + "]}";
}

QByteArray laughs(int levels, int width) {
    QByteArray yaml = "l0: &l0 [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    for (int l = 1; l < levels; ++l) {
        yaml += "l" + QByteArray::number(l) + ": &l" + QByteArray::number(l) + " [";
        for (int i = 0; i < width; ++i)
            yaml += QByteArray(i ? ", " : "") + "*l" + QByteArray::number(l - 1);
        yaml += "]\n";
    }
    return yaml;
}

void makeHostile(const QString& home) {
    put(home + "/.config/heroic/gog_store/installed.json", heroicInstalls(5000, {}));
    put(home + "/.var/app/com.heroicgameslauncher.hgl/config/heroic/gog_store/installed.json",
        heroicInstalls(500, home + "/Games/many"));
    const QString bottles = home + "/.local/share/bottles/bottles/";
    const QByteArray program = "External_Programs:\n  a:\n    path: C:\\Games\\Jazz2\\Jazz2.exe\n";
    QByteArray big = program;
    while (big.size() < 4 << 20)
        big += "k" + QByteArray::number(big.size()) + ": v\n";
    put(bottles + "big/bottle.yml", big);
    QByteArray aliased = program + laughs(9, 9);
    while (aliased.size() < 547 * 1024)
        aliased += laughs(9, 9).replace("l", "m" + QByteArray::number(aliased.size()));
    put(bottles + "aliased/bottle.yml", aliased);
    put(bottles + "small-aliased/bottle.yml", program + laughs(9, 9));
    QByteArray wide = program + "Environment_Variables:\n";
    while (wide.size() < 200 * 1024)
        wide += "  V" + QByteArray::number(wide.size()) + ": value\n";
    for (int i = 0; i < 300; ++i)
        put(bottles + "b" + QByteArray::number(i) + "/bottle.yml", wide);
    QByteArray game = "game:\n  exe: /nowhere/Jazz2.exe\nsystem:\n  env:\n";
    while (game.size() < 4096)
        game += "    V" + QByteArray::number(game.size()) + ": value\n";
    for (int i = 0; i < 2000; ++i)
        put(home + "/.local/share/lutris/games/g" + QByteArray::number(i) + ".yml", game);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const QString program = QCoreApplication::applicationDirPath() + "/startup_managers";
    QTemporaryDir work;
    const QString empty = work.filePath("empty"), hostile = work.filePath("hostile");
    QDir().mkpath(empty);
    makeHostile(hostile);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WINEPREFIX", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        env.remove(name);
    env.insert("XDG_RUNTIME_DIR", work.path());
    env.insert("BGATE_UNATTENDED", "no");
    std::vector<double> emptyMs, hostileMs, emptyKiB, hostileKiB;
    for (int i = 0; i < rounds + 2; ++i) {
        // In turn, so that both see the same machine; the first rounds warm the caches.
        env.insert("HOME", empty);
        const StartupRun e = runUntilFirstPaint(program, env);
        env.insert("HOME", hostile);
        const StartupRun h = runUntilFirstPaint(program, env);
        if (i < 2)
            continue;
        emptyMs.push_back(e.ms);
        hostileMs.push_back(h.ms);
        emptyKiB.push_back(e.kib);
        hostileKiB.push_back(h.kib);
    }
    const double te = median(emptyMs), th = median(hostileMs);
    std::printf("start to first paint, median of %d runs\n", rounds);
    std::printf("  no managers' files  %8.1f ms  %8.0f KiB resident\n", te, median(emptyKiB));
    std::printf("  hostile files       %8.1f ms  %8.0f KiB resident\n", th, median(hostileKiB));
    std::printf("  ratio               %8.2f x   (goal: within 1.5 x)\n", th / te);
    return 0;
}
