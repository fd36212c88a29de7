// A Wine registry file is outside input: parse anything, look values up and edit it. The seeds
// in fuzz/corpus/fuzz_winereg are files of prefixes that wineboot made and the odd cases.
#include "registry/wine/WineRegFile.h"

#include <cstddef>
#include <cstdint>

namespace {

const QByteArray kValue("a\0\"\0\\\0\0\0", 8);

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    reg::WineRegFile exported;
    if (exported.parseExport(bytes))
        (void)exported.value(QStringLiteral("Software\\Epic MegaGames"), QStringLiteral("000"));
    reg::WineRegFile file;
    // A whole file as it is, anything else after the first line of one.
    if (!file.parse(bytes.startsWith("WINE REGISTRY Version 2")
                        ? QByteArray(bytes.constData(), bytes.size())
                        : "WINE REGISTRY Version 2\n" + bytes))
        return 0;
    const QString key = QStringLiteral(
        "Software\\Wow6432Node\\Epic MegaGames\\Jazz Jackrabbit 2\\1.23\\List Servers");
    for (const char* name : {"000", "001", "", "NetServerName"})
        (void)file.value(key, QLatin1String(name));
    (void)file.hasKey(QStringLiteral("Software"));
    int pos = 0;
    (void)reg::WineRegFile::unescape(bytes, pos, '"');
    file.setValue(key, QStringLiteral("000"), reg::WineRegFile::Value{1, kValue}, 1, 2);
    file.addKey(QStringLiteral("Software\\Added\\Key"), 1, 2);
    file.setValue(QStringLiteral("Software\\Added\\Key"), QString(),
                  reg::WineRegFile::Value{3, QByteArray("\x01\x02", 2)}, 1, 2);
    // What was written must read back, whatever the file held before, and a fresh read of the
    // edited bytes must find the same: the index kept up with every edit.
    const auto back = file.value(key, QStringLiteral("000"));
    check(back && back->data == kValue);
    check(file.hasKey(QStringLiteral("software\\added")));
    reg::WineRegFile again;
    check(again.parse(file.bytes()));
    const auto fresh = again.value(key, QStringLiteral("000"));
    check(fresh && fresh->data == kValue);
    const auto added = again.value(QStringLiteral("Software\\Added\\Key"), QString());
    check(added && added->kind == 3 && added->data == QByteArray("\x01\x02", 2));
    return 0;
}
