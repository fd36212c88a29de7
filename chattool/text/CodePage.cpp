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
#include <memory>
#include <vector>
#endif

namespace glimmer {

#ifdef _WIN32

std::string toAnsi(QStringView text, unsigned codePage) {
    if (text.isEmpty()) {
        return {};
    }
    const UINT page = codePage ? codePage : CP_ACP;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int count = static_cast<int>(text.size());
    // UTF-8 as the ANSI code page takes neither flags nor a default character.
    const bool utf8 = (codePage ? codePage : GetACP()) == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = utf8 ? nullptr : "?";
    const int size = WideCharToMultiByte(page, flags, wide, count, nullptr, 0, fallback, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(page, flags, wide, count, bytes.data(), size, fallback, nullptr);
    }
    return bytes;
}

QString fromAnsi(std::string_view bytes, unsigned codePage) {
    if (bytes.empty()) {
        return {};
    }
    const UINT page = codePage ? codePage : CP_ACP;
    const int count = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(page, 0, bytes.data(), count, nullptr, 0);
    QString text(size > 0 ? size : 0, Qt::Uninitialized);
    if (size > 0) {
        MultiByteToWideChar(page, 0, bytes.data(), count, reinterpret_cast<wchar_t*>(text.data()),
                            size);
    }
    return text;
}

#else

namespace {

// The undefined bytes of a code page stand for themselves: below 0xA0 as the control character
// of that number, as Windows decodes them, above it as a lone surrogate, which no decoding of a
// defined character gives (private-use characters are letters of some double-byte code pages).
constexpr char16_t kStandInBase = 0xDC00;

char16_t standInFor(unsigned char byte) {
    return byte < 0xA0 ? char16_t(byte) : char16_t(kStandInBase + byte);
}

const char* const kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One code page's pair of iconv converters, for this thread.
class Converter {
public:
    explicit Converter(unsigned codePage) : m_codePage(codePage), m_utf8(codePage == 65001) {
        const std::string name = m_utf8 ? "UTF-8" : "CP" + std::to_string(codePage);
        m_decoder = ::iconv_open(kUtf16, name.c_str());
        m_encoder = ::iconv_open(name.c_str(), kUtf16);
        for (int byte = 0; byte < 256; ++byte) {
            const std::string one(1, char(byte));
            m_undefined[std::size_t(byte)] = valid() && decode(one) == QString(standInFor(byte));
        }
    }
    ~Converter() {
        if (m_decoder != kNoConverter) {
            ::iconv_close(m_decoder);
        }
        if (m_encoder != kNoConverter) {
            ::iconv_close(m_encoder);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    unsigned codePage() const { return m_codePage; }
    bool valid() const { return m_decoder != kNoConverter && m_encoder != kNoConverter; }

    QString decode(std::string_view bytes) {
        QString text(qsizetype(bytes.size()), Qt::Uninitialized);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char* out = reinterpret_cast<char*>(text.data());
        std::size_t outLeft = bytes.size() * sizeof(char16_t);
        ::iconv(m_decoder, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0 && ::iconv(m_decoder, &in, &inLeft, &out, &outLeft) == std::size_t(-1)) {
            if (errno != EILSEQ && errno != EINVAL) {
                break;
            }
            // A byte the code page leaves undefined, or the first of a character cut off at the
            // end: it stands for itself (in UTF-8 a replacement character, as on Windows).
            const auto byte = static_cast<unsigned char>(*in);
            const char16_t c = m_utf8 ? char16_t(0xFFFD) : standInFor(byte);
            ::iconv(m_decoder, nullptr, nullptr, &out, &outLeft);
            std::memcpy(out, &c, sizeof c);
            out += sizeof c;
            outLeft -= sizeof c;
            ++in;
            --inLeft;
        }
        // Code pages that combine marks keep the last character until the end.
        ::iconv(m_decoder, nullptr, nullptr, &out, &outLeft);
        text.truncate(qsizetype((out - reinterpret_cast<char*>(text.data())) / 2));
        return text;
    }

    std::string encode(QStringView text) {
        const std::size_t units = std::size_t(text.size());
        std::string bytes(units * 4 + 4, '\0');
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.utf16()));
        std::size_t inLeft = units * sizeof(char16_t);
        char* out = bytes.data();
        std::size_t outLeft = bytes.size();
        ::iconv(m_encoder, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0 && ::iconv(m_encoder, &in, &inLeft, &out, &outLeft) == std::size_t(-1)) {
            if (errno != EILSEQ && errno != EINVAL) {
                break;
            }
            const std::size_t at = units - inLeft / sizeof(char16_t);
            // A character outside the 16-bit range is one missing character, not two.
            const bool pair = text[qsizetype(at)].isHighSurrogate() && at + 1 < units &&
                              text[qsizetype(at + 1)].isLowSurrogate();
            ::iconv(m_encoder, nullptr, nullptr, &out, &outLeft);
            const std::string missing = replacement(text[qsizetype(at)].unicode());
            std::memcpy(out, missing.data(), missing.size());
            out += missing.size();
            outLeft -= missing.size();
            const std::size_t skipped = (pair ? 2 : 1) * sizeof(char16_t);
            in += skipped;
            inLeft -= skipped;
        }
        ::iconv(m_encoder, nullptr, nullptr, &out, &outLeft);
        bytes.resize(bytes.size() - outLeft);
        return bytes;
    }

private:
    // What a character the code page lacks becomes: the byte it stands for, else "?".
    std::string replacement(char16_t c) const {
        if (m_utf8) {
            return "\xEF\xBF\xBD";
        }
        const unsigned byte = c < 0xA0 ? c : unsigned(c) - kStandInBase;
        if (byte >= 0x80 && byte < 0x100 && standInFor(static_cast<unsigned char>(byte)) == c &&
            m_undefined[byte]) {
            return std::string(1, char(byte));
        }
        return "?";
    }

    unsigned m_codePage;
    bool m_utf8;
    iconv_t m_decoder = kNoConverter;
    iconv_t m_encoder = kNoConverter;
    std::array<bool, 256> m_undefined{};
};

Converter& converterFor(unsigned codePage) {
    thread_local std::vector<std::unique_ptr<Converter>> converters;
    static const unsigned own = wineAnsiCodePage(ownLocaleVariables());
    if (codePage == 0) {
        codePage = own;
    }
    Converter* found = nullptr;
    for (const auto& converter : converters) {
        if (converter->codePage() == codePage) {
            found = converter.get();
        }
    }
    if (!found) {
        // Kept also when this C library lacks the code page, so that a tick does not try again.
        converters.push_back(std::make_unique<Converter>(codePage));
        found = converters.back().get();
    }
    // A code page this C library lacks is read as the Western one.
    if (!found->valid() && codePage != 1252) {
        return converterFor(1252);
    }
    return *found;
}

} // namespace

std::string toAnsi(QStringView text, unsigned codePage) {
    return converterFor(codePage).encode(text);
}

QString fromAnsi(std::string_view bytes, unsigned codePage) {
    return converterFor(codePage).decode(bytes);
}

#endif

} // namespace glimmer
