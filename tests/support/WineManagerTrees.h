/*
 * Writes small configuration trees under a folder the caller names, so that a test can point a
 * search for installed games at them. Each manager's writer joins fixed text with the caller's
 * values in UTF-8 and hands the bytes to writeFile; the result is true only when every write
 * succeeded. The values go in as they are, with no JSON or YAML escaping, so a caller passes text
 * that needs none. The functions share no state and can be called in any order.
 */
#pragma once
// The files of Linux players' Wine managers, written as each manager writes them (Heroic's JSON
// stores, Lutris's and Bottles's YAML), for the tests that find the game there.
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace managertrees {

// The rights are set only once the file is written, and they replace the whole set: the owner may
// read, write and run it.
inline bool writeExecutable(const QString& path, const QByteArray& text) {
    return writeFile(path, text) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Heroic's GOG game: gog_store/installed.json (electron-store, tab-indented) and the game's
// GamesConfig/<appName>.json (two blanks), under its config folder (~/.config/heroic).
inline bool writeHeroic(const QString& configRoot, const QString& appName,
                        const QString& installPath, const QString& prefix, const QString& bin,
                        const QString& type, const QString& platform = QStringLiteral("windows")) {
    // The executable is left empty, so install_path is the only value here that leads to the
    // game's folder. The inner quotes of versionEtag are escaped, making them part of its value.
    const QByteArray installed =
        "{\n\t\"installed\": [\n\t\t{\n\t\t\t\"platform\": \"" + platform.toUtf8() +
        "\",\n\t\t\t\"executable\": \"\",\n\t\t\t\"install_path\": \"" + installPath.toUtf8() +
        "\",\n\t\t\t\"install_size\": \"40.25 MiB\",\n\t\t\t\"is_dlc\": false,\n\t\t\t"
        "\"version\": \"1.24\",\n\t\t\t\"appName\": \"" +
        appName.toUtf8() +
        "\",\n\t\t\t\"installedDLCs\": [],\n\t\t\t\"language\": \"en-US\",\n\t\t\t"
        "\"versionEtag\": \"\\\"1702e8b0\\\"\",\n\t\t\t\"buildId\": \"5683\",\n\t\t\t"
        "\"pinnedVersion\": false\n\t\t}\n\t]\n}";
    // The settings sit under a key equal to appName, which also names the file; version and
    // explicit are its neighbours at the top level.
    const QByteArray config =
        "{\n  \"" + appName.toUtf8() +
        "\": {\n    \"autoInstallDxvk\": true,\n    \"winePrefix\": \"" + prefix.toUtf8() +
        "\",\n    \"wineVersion\": {\n      \"bin\": \"" + bin.toUtf8() +
        "\",\n      \"name\": \"Wine - Test Build\",\n      \"type\": \"" + type.toUtf8() +
        "\"\n    },\n    \"language\": \"\"\n  },\n  \"version\": \"v0\",\n"
        "  \"explicit\": false\n}";
    // A failure on the first file leaves the second unwritten.
    return writeFile(configRoot + QStringLiteral("/gog_store/installed.json"), installed) &&
           writeFile(configRoot + QStringLiteral("/GamesConfig/") + appName +
                         QStringLiteral(".json"),
                     config);
}

// A Lutris game's games/<slug>-<time>.yml in the folder holding games/ (~/.local/share/lutris).
inline bool writeLutris(const QString& root, const QString& configName, const QString& exe,
                        const QString& prefix, const QString& version) {
    QByteArray yaml = "game:\n  arch: win64\n  exe: " + exe.toUtf8() + "\n";
    // An empty prefix leaves the key out instead of writing a blank value. The line has to come
    // before "system:", while the game block is still open.
    if (!prefix.isEmpty())
        yaml += "  prefix: " + prefix.toUtf8() + "\n";
    yaml += "system: {}\n";
    // With an empty version there is no wine block at all.
    if (!version.isEmpty())
        yaml += "wine:\n  version: " + version.toUtf8() + "\n";
    return writeFile(root + QStringLiteral("/games/") + configName + QStringLiteral(".yml"), yaml);
}

// A bottle's bottle.yml in <root>/bottles/<name>/ with one program added to it.
inline bool writeBottle(const QString& root, const QString& name, const QString& runner,
                        const QString& programPath, const QString& arch = QStringLiteral("win64")) {
    // The name appears as Name and Path here and as the folder below, so the three agree. The
    // program's id is likewise both its key and its id field. Only path follows programPath;
    // executable stays Jazz2.exe.
    const QByteArray yaml =
        "Arch: " + arch.toUtf8() +
        "\nCompatData: ''\nCreation_Date: '2026-12-01 10:00:00.000000'\nCustom_Path: false\n"
        "DLL_Overrides: {}\nDXVK: dxvk-2.3\nEnvironment: Gaming\nEnvironment_Variables: {}\n"
        "External_Programs:\n  0f6a2b1e-7c39-4a50-9d7e-3c2f8a1b5e60:\n    arguments: ''\n"
        "    executable: Jazz2.exe\n    folder: ''\n    id: 0f6a2b1e-7c39-4a50-9d7e-3c2f8a1b5e60\n"
        "    name: Jazz Jackrabbit 2\n    path: " +
        programPath.toUtf8() + "\nInstalled_Dependencies: []\nName: " + name.toUtf8() +
        "\nParameters:\n  dxvk: true\n  sync: fsync\nPath: " + name.toUtf8() +
        "\nRunner: " + runner.toUtf8() +
        "\nUninstallers: {}\nVersioning: false\nWindows: win10\nWorkingDir: ''\n";
    return writeFile(root + QStringLiteral("/bottles/") + name + QStringLiteral("/bottle.yml"),
                     yaml);
}

} // namespace managertrees
