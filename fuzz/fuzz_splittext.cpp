// SplitText on arbitrary bytes with an arbitrary delimiter set: the pieces must be exactly the
// non-empty runs of non-delimiters, in order.
#include "listserver/modParseString.h"
#include "text/CodePage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks how many of the next bytes form the delimiter set.
    const size_t setSize = data[0] % 4;
    if (size < 1 + setSize)
        return 0;
    const QString delimiters =
        setSize ? fromAnsi(QByteArrayView(reinterpret_cast<const char*>(data + 1), setSize))
                : QStringLiteral("\r\n");
    const QString text = fromAnsi(
        QByteArrayView(reinterpret_cast<const char*>(data + 1 + setSize), size - 1 - setSize));
    QList<QString> pieces;
    const int count = SplitText(text, pieces, delimiters);
    if (count != pieces.size())
        std::abort();
    qsizetype k = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && delimiters.contains(text[i]))
            ++i;
        if (i == text.size())
            break;
        const qsizetype start = i;
        while (i < text.size() && !delimiters.contains(text[i]))
            ++i;
        if (k >= pieces.size() || pieces[k] != text.mid(start, i - start))
            std::abort();
        ++k;
    }
    if (k != pieces.size())
        std::abort();
    return 0;
}
