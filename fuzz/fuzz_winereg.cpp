// A Wine registry file is outside input: parse anything, look values up and edit it.
#include "registry/WineRegFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    reg::WineRegFile exported;
    if (exported.parseExport(bytes))
        (void)exported.value(QStringLiteral("Software\\Epic MegaGames"), QStringLiteral("000"));
    reg::WineRegFile file;
    if (!file.parse(QByteArray("WINE REGISTRY Version 2\n") + bytes))
        return 0;
    const QString key = QStringLiteral(
        "Software\\Wow6432Node\\Epic MegaGames\\Jazz Jackrabbit 2\\1.23\\List Servers");
    for (const char* name : {"000", "001", "", "NetServerName"})
        (void)file.value(key, QLatin1String(name));
    (void)file.hasKey(QStringLiteral("Software"));
    int pos = 0;
    (void)reg::WineRegFile::unescape(bytes, pos, '"');
    file.setValue(key, QStringLiteral("000"),
                  reg::WineRegFile::Value{1, QByteArray("a\0\"\0\\\0\0\0", 8)}, 1, 2);
    // What was written must read back, whatever the file held before.
    const auto back = file.value(key, QStringLiteral("000"));
    if (!back || back->data != QByteArray("a\0\"\0\\\0\0\0", 8))
        __builtin_trap();
    return 0;
}
