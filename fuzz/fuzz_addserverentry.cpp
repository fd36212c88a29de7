// A list server reply of arbitrary bytes, cut into lines and parsed line by line: nothing may
// crash, and no entry may carry an address that is not a plain host name.
#include "listserver/ServerEntry.h"
#include "listserver/modParseString.h"
#include "text/CodePage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = fromAnsi(QByteArrayView(reinterpret_cast<const char*>(data), size));
    QList<QString> lines;
    SplitText(reply, lines, u"\r\n");
    for (const QString& line : lines) {
        for (bool tsf : {false, true}) {
            const auto entry = AddServerEntry(line, tsf);
            if (!entry)
                continue;
            if (!isPlainHostAddress(entry->address) || !line.startsWith(entry->address + u':'))
                std::abort();
            QStringView version = entry->version;
            while (version.startsWith(u' '))
                version = version.sliced(1);
            while (version.endsWith(u' '))
                version.chop(1);
            if ((version == u"1.24") != tsf)
                std::abort();
        }
    }
    return 0;
}
