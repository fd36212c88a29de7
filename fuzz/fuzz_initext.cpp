// The settings store's file as any bytes: reading never fails, after a write of the options
// every written key reads back exactly and the settings read as before, and writing the same
// values again changes nothing.
#include "settings/IniText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const IniText before(text);
    // The last bytes, when there are any, are a value to write as typed into a box.
    const QString typed = QString::fromUtf8(text.right(21));
    const std::vector<std::pair<QString, QString>> values = {
        {QStringLiteral("ServerName"), typed},
        {QStringLiteral("MaxPlayers"), QStringLiteral("16")}};
    const IniText after(before.withValues(QStringLiteral("Options"), values));
    for (const auto& [key, value] : values) {
        if (after.value(u"Options", key) != value)
            std::abort();
    }
    // A second write of the same values changes nothing more.
    const QByteArray once = before.withValues(QStringLiteral("Options"), values);
    if (IniText(once).withValues(QStringLiteral("Options"), values) != once)
        std::abort();
    for (const char* key : {"GameDirectory", "WebSite", "PrimaryListServer"})
        if (before.value(u"Settings", QString::fromLatin1(key)) !=
            after.value(u"Settings", QString::fromLatin1(key)))
            std::abort();
    return 0;
}
