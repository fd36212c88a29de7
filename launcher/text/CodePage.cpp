/*
 * Converts between Qt's UTF-16 text and code page bytes; the codepage functions do the mapping,
 * and the two views hand them Qt's buffers uncopied.
 */
#include "text/CodePage.h"

#include "codepage/CodePage.h"

namespace {

std::u16string_view view(QStringView text) {
    return {text.utf16(), std::size_t(text.size())};
}

std::string_view view(QByteArrayView bytes) {
    return {bytes.data(), std::size_t(bytes.size())};
}

} // namespace

QByteArray toAnsi(QStringView text) {
    const std::string bytes = codepage::encode(view(text));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QString fromAnsi(QByteArrayView bytes) {
    const std::u16string text = codepage::decode(view(bytes));
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

unsigned systemAnsiCodePage() {
    return codepage::systemCodePage();
}

QString AnsiStreamDecoder::decode(QByteArrayView bytes) {
    QByteArray all = m_pending + bytes.toByteArray();
    // If cutTail returns 1 for three bytes, two are decoded now and the third opens the next
    // call's input.
    const auto keep = qsizetype(codepage::cutTail(view(all)));
    m_pending = all.right(keep);
    all.chop(keep);
    return fromAnsi(all);
}
