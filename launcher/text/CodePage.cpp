#include "text/CodePage.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32

QByteArray encodeAcp(QStringView text) {
    if (text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int count = static_cast<int>(text.size());
    // UTF-8 as the ANSI code page takes neither flags nor a default character.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = utf8 ? nullptr : "?";
    const int size = WideCharToMultiByte(CP_ACP, flags, wide, count, nullptr, 0, fallback, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    if (size > 0)
        WideCharToMultiByte(CP_ACP, flags, wide, count, bytes.data(), size, fallback, nullptr);
    return bytes;
}

QString decodeAcp(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    const int count = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, nullptr, 0);
    QString text(size, Qt::Uninitialized);
    if (size > 0)
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, reinterpret_cast<wchar_t*>(text.data()),
                            size);
    return text;
}

// How many bytes at the end of a UTF-8 text start a character whose other bytes are still to
// come. A byte from 0xC0 up always begins a new character, right or wrong, so cutting before one
// decodes as the whole text does.
qsizetype utf8CutTail(QByteArrayView bytes) {
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (b < 0x80)
            return 0;
        if (b < 0xC0)
            continue; // a continuation byte: look further back for its first byte
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        return length > back ? back : 0;
    }
    return 0;
}

// How many bytes at the end start a character whose other bytes are still to come: the first
// byte of a double-byte character, or the first bytes of a UTF-8 one where the user chose UTF-8
// as the system's code page.
qsizetype cutTail(QByteArrayView bytes) {
    if (GetACP() == CP_UTF8)
        return utf8CutTail(bytes);
    CPINFO info{};
    if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 2)
        return 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(bytes[i]))) {
            if (i + 1 == bytes.size())
                return 1;
            i += 2;
        } else {
            ++i;
        }
    }
    return 0;
}

#else

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined map to the same control
// characters as on Windows, so that every byte comes back as it went.
constexpr char16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encode1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHigh1252[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

QByteArray encodeAcp(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the 16-bit range is one missing character, not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes.append(encode1252(c.unicode()));
    }
    return bytes;
}

QString decodeAcp(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? kHigh1252[byte - 0x80] : char16_t(byte));
    }
    return text;
}

qsizetype cutTail(QByteArrayView) {
    return 0;
}

#endif

} // namespace

QByteArray toAnsi(QStringView text) {
    return encodeAcp(text);
}

QString fromAnsi(QByteArrayView bytes) {
    return decodeAcp(bytes);
}

QString AnsiStreamDecoder::decode(QByteArrayView bytes) {
    QByteArray all = m_pending + bytes.toByteArray();
    const qsizetype keep = cutTail(all);
    m_pending = all.right(keep);
    all.chop(keep);
    return decodeAcp(all);
}
