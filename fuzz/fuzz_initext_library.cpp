// The settings store's file as any bytes, read by the store and by the settings library: the
// same keys with the same values (where the library reads a list, the store has its whole text,
// the same items with their commas), before a save of the options and after it, and the save
// changes no value the library reads but those of the keys it writes.
#include "settings/IniText.h"

#include "support/IniLibrary.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

std::map<QString, QVariant> libraryRead(const QByteArray& bytes) {
    static int count = 0;
    // A new name each time, for the library's memory of the files it read.
    const QString path = QDir::tempPath() + QStringLiteral("/fuzz_initext_library-%1-%2.ini")
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(count++);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    auto values = libraryValues(path);
    QFile::remove(path);
    return values;
}

void expectSame(const IniText& text, const std::map<QString, QVariant>& library) {
    for (const auto& [key, value] : library) {
        const auto mine = text.value(key);
        if (!mine)
            std::abort();
        if (isLibraryList(value)) {
            // Items beginning with "@" are typed values one by one (a list of them is no longer
            // one of strings), the whole text is one; and
            // where bytes are not UTF-8 the decoder's pending bytes run over a comma or not.
            const QStringList items = value.toStringList();
            const auto typedOrBroken = [](const QString& s) {
                return s.startsWith(u'@') || s.contains(QChar::ReplacementCharacter);
            };
            if (value.typeId() == QMetaType::QVariantList ||
                std::any_of(items.begin(), items.end(), typedOrBroken) || typedOrBroken(*mine))
                continue;
            if (!text.isList(key) || withoutBlanks(*mine) != withoutBlanks(items.join(u',')))
                std::abort();
        } else if (text.isList(key) || *mine != value.toString()) {
            std::abort();
        }
    }
    for (const QString& key : text.keys())
        if (plainKey(key) && !library.count(key))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const IniText before(bytes);
    auto libraryBefore = libraryRead(bytes);
    expectSame(before, libraryBefore);

    const std::vector<std::pair<QString, QString>> values = {
        {QStringLiteral("ServerName"), QString::fromUtf8(bytes.left(21))},
        {QStringLiteral("Coop"), QStringLiteral("2")}};
    const QByteArray written = before.withValues(QStringLiteral("Options"), values);
    auto libraryAfter = libraryRead(written);
    expectSame(IniText(written), libraryAfter);
    for (const auto& [key, value] : values) {
        const QString full = QStringLiteral("Options/") + key;
        if (libraryAfter[full] != QVariant(value))
            std::abort();
        libraryBefore.erase(full);
        libraryAfter.erase(full);
    }
    if (libraryBefore != libraryAfter)
        std::abort();
    return 0;
}
