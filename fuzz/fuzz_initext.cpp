// The settings store's file as any bytes: reading never fails, and a save of the options
// changes no other key's value: every written key reads back exactly, every other key reads as
// before, and writing the same values again changes nothing.
#include "settings/IniText.h"

#include <algorithm>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const IniText before(text);
    (void)before.unreadableLines();
    // The last bytes, when there are any, are a value as typed into a box.
    const QString typed = QString::fromUtf8(text.right(21));
    const std::vector<std::pair<QString, QString>> values = {
        {QStringLiteral("ServerName"), typed},
        {QStringLiteral("TSF"), QStringLiteral("1")},
        {QStringLiteral("WhichServer"), QStringLiteral("list.example")}};
    const QByteArray once = before.withValues(QStringLiteral("Options"), values);
    const IniText after(once);
    for (const auto& [key, value] : values)
        if (after.value(u"Options", key) != value)
            std::abort();
    for (const QString& key : before.keys()) {
        const bool written = std::any_of(values.begin(), values.end(), [&](const auto& v) {
            return QStringLiteral("Options/") + v.first == key;
        });
        if (!written && before.value(key) != after.value(key))
            std::abort();
    }
    for (const QString& key : after.keys())
        if (!before.value(key) && key.startsWith(QStringLiteral("Options/")) &&
            std::none_of(values.begin(), values.end(), [&](const auto& v) {
                return QStringLiteral("Options/") + v.first == key;
            }))
            std::abort(); // a key the save made up
    if (IniText(once).withValues(QStringLiteral("Options"), values) != once)
        std::abort();
    return 0;
}
