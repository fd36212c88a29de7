#pragma once
// A Wine prefix made by the test: just the two registry files, as a fresh prefix heads them.
#include "registry/wine/WineRegistry.h"
#include "support/Files.h"

#include <QFile>
#include <QTemporaryDir>

namespace regtest {

inline QByteArray userReg(const char* arch = "win64") {
    return QByteArray("WINE REGISTRY Version 2\n;; All keys relative to "
                      "\\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=") +
           arch +
           "\n\n[Software\\\\Wine] 1700000000\n#time=1da0a6f1e0b3c00\n\"Version\"=\"win10\"\n";
}

inline QByteArray systemReg(const char* arch = "win64") {
    return QByteArray("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=") +
           arch +
           "\n\n[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] "
           "1700000000\n#time=1da0a6f1e0b3c00\n"
           "\"CurrentBuild\"=\"19043\"\n\"ProgramFilesPath\"=str(2):\"%ProgramFiles%\"\n"
           "\n[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows] 1700000000\n#time=1da0a6f1e0b3c00\n"
           "\"Data\"=hex:01,02,\\\n  03,04\n\"Count\"=dword:0000002a\n";
}

// Cuts the sections of the given keys out of a registry file, so the rest can be compared.
inline QByteArray without(QByteArray bytes, const QList<QByteArray>& keys) {
    for (const QByteArray& key : keys) {
        const qsizetype at = bytes.indexOf("\n[" + key + "]");
        if (at < 0)
            continue;
        qsizetype end = bytes.indexOf("\n[", at + 2);
        if (end < 0)
            end = bytes.size();
        bytes.remove(at, end - at);
    }
    return bytes;
}

struct WinePrefix {
    QTemporaryDir dir;
    reg::WineRegistry wine;
    explicit WinePrefix(const char* arch = "win64") : wine(dir.path()) {
        EXPECT_TRUE(writeFile(dir.filePath("user.reg"), userReg(arch)));
        EXPECT_TRUE(writeFile(dir.filePath("system.reg"), systemReg(arch)));
        // No wineserver runs for a prefix that was never started; say so without looking.
        wine.setServerCheck([](const QString&) { return false; });
    }
    QString user() const { return dir.filePath("user.reg"); }
    QString system() const { return dir.filePath("system.reg"); }
};

} // namespace regtest
