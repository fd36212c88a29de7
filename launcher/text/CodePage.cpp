#include "text/CodePage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "text/WineCodePage.h"

#include <QSysInfo>
#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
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

// The undefined bytes of a code page stand for themselves: below 0xA0 as the control character
// of that number, as Windows decodes them, above it as a lone surrogate, which no decoding of a
// defined character gives (private-use characters are letters of some double-byte code pages).
constexpr char16_t kStandInBase = 0xDC00;

char16_t standInFor(unsigned char byte) {
    return byte < 0xA0 ? char16_t(byte) : char16_t(kStandInBase + byte);
}

const char* const kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The system's code page through the C library's iconv, one pair of converters per thread.
class Converter {
public:
    explicit Converter(unsigned codePage) : m_utf8(codePage == 65001) {
        m_multiByte =
            m_utf8 || codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
        const QByteArray name = m_utf8 ? QByteArray("UTF-8") : "CP" + QByteArray::number(codePage);
        m_decoder = iconv_open(kUtf16, name.constData());
        m_encoder = iconv_open(name.constData(), kUtf16);
        for (int byte = 0; byte < 256; ++byte) {
            const char one = char(byte);
            m_undefined[std::size_t(byte)] =
                valid() && decode(QByteArrayView(&one, 1)) == QString(standInFor(byte));
        }
    }
    ~Converter() {
        if (m_decoder != kNoConverter)
            iconv_close(m_decoder);
        if (m_encoder != kNoConverter)
            iconv_close(m_encoder);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_decoder != kNoConverter && m_encoder != kNoConverter; }

    // With held set, a character cut off at the end is not decoded: *held is its byte count.
    QString decode(QByteArrayView bytes, qsizetype* held = nullptr) {
        QString text(bytes.size(), Qt::Uninitialized);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = std::size_t(bytes.size());
        char* out = reinterpret_cast<char*>(text.data());
        std::size_t outLeft = std::size_t(bytes.size()) * sizeof(char16_t);
        iconv(m_decoder, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0 && iconv(m_decoder, &in, &inLeft, &out, &outLeft) == std::size_t(-1)) {
            if (errno == EINVAL && held) {
                *held = qsizetype(inLeft);
                break;
            }
            if (errno != EILSEQ && errno != EINVAL)
                break;
            // A byte the code page leaves undefined, or the first of a character cut off at the
            // end: it stands for itself (in UTF-8 a replacement character, as on Windows).
            const char16_t c = m_utf8 ? char16_t(0xFFFD) : standInFor(static_cast<uchar>(*in));
            iconv(m_decoder, nullptr, nullptr, &out, &outLeft);
            std::memcpy(out, &c, sizeof c);
            out += sizeof c;
            outLeft -= sizeof c;
            ++in;
            --inLeft;
        }
        // Code pages that combine marks keep the last character until the end.
        iconv(m_decoder, nullptr, nullptr, &out, &outLeft);
        text.truncate(qsizetype((out - reinterpret_cast<char*>(text.data())) / 2));
        return text;
    }

    QByteArray encode(QStringView text) {
        const std::size_t units = std::size_t(text.size());
        QByteArray bytes(qsizetype(units * 4 + 4), Qt::Uninitialized);
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.utf16()));
        std::size_t inLeft = units * sizeof(char16_t);
        char* out = bytes.data();
        std::size_t outLeft = std::size_t(bytes.size());
        iconv(m_encoder, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0 && iconv(m_encoder, &in, &inLeft, &out, &outLeft) == std::size_t(-1)) {
            if (errno != EILSEQ && errno != EINVAL)
                break;
            const std::size_t at = units - inLeft / sizeof(char16_t);
            // A character outside the 16-bit range is one missing character, not two.
            const bool pair = text[qsizetype(at)].isHighSurrogate() && at + 1 < units &&
                              text[qsizetype(at + 1)].isLowSurrogate();
            iconv(m_encoder, nullptr, nullptr, &out, &outLeft);
            const QByteArray missing = replacement(text[qsizetype(at)].unicode());
            std::memcpy(out, missing.constData(), std::size_t(missing.size()));
            out += missing.size();
            outLeft -= std::size_t(missing.size());
            const std::size_t skipped = (pair ? 2 : 1) * sizeof(char16_t);
            in += skipped;
            inLeft -= skipped;
        }
        iconv(m_encoder, nullptr, nullptr, &out, &outLeft);
        bytes.truncate(bytes.size() - qsizetype(outLeft));
        return bytes;
    }

    // How many bytes at the end start a character whose other bytes are still to come.
    qsizetype cutTail(QByteArrayView bytes) {
        if (!m_multiByte)
            return 0;
        qsizetype held = 0;
        decode(bytes, &held);
        return held;
    }

private:
    // What a character the code page lacks becomes: the byte it stands for, else "?".
    QByteArray replacement(char16_t c) const {
        if (m_utf8)
            return QByteArray("\xEF\xBF\xBD");
        const unsigned byte = c < 0xA0 ? c : unsigned(c) - kStandInBase;
        if (byte >= 0x80 && byte < 0x100 && standInFor(uchar(byte)) == c && m_undefined[byte])
            return QByteArray(1, char(byte));
        return QByteArray("?");
    }

    bool m_utf8;
    bool m_multiByte;
    iconv_t m_decoder = kNoConverter;
    iconv_t m_encoder = kNoConverter;
    std::array<bool, 256> m_undefined{};
};

Converter& systemConverter() {
    static const unsigned codePage = systemAnsiCodePage();
    thread_local Converter converter(codePage);
    // A code page this C library lacks is read as the Western one.
    thread_local Converter western(1252);
    return converter.valid() ? converter : western;
}

QByteArray encodeAcp(QStringView text) {
    return systemConverter().encode(text);
}

QString decodeAcp(QByteArrayView bytes) {
    return systemConverter().decode(bytes);
}

qsizetype cutTail(QByteArrayView bytes) {
    return systemConverter().cutTail(bytes);
}

#endif

} // namespace

QByteArray toAnsi(QStringView text) {
    return encodeAcp(text);
}

QString fromAnsi(QByteArrayView bytes) {
    return decodeAcp(bytes);
}

#ifndef _WIN32
unsigned systemAnsiCodePage() {
    static const unsigned codePage = wineAnsiCodePage(ownLocaleVariables());
    return codePage;
}
#endif

QString AnsiStreamDecoder::decode(QByteArrayView bytes) {
    QByteArray all = m_pending + bytes.toByteArray();
    const qsizetype keep = cutTail(all);
    m_pending = all.right(keep);
    all.chop(keep);
    return decodeAcp(all);
}
