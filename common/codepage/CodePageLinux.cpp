// Linux: the code page Wine gives the game, converted from what the C library's iconv knows of it.
// A code page of one byte per character is a table of its 256 bytes, read from iconv once, so that
// every byte stands for one character as on Windows: iconv would combine a Vietnamese letter and
// the mark after it, and take a letter apart into two bytes where 1258 lacks it.
#include "codepage/CodePage.h"
#include "codepage/WineCodePage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <utility>
#include <vector>

namespace codepage {

namespace {

// The undefined bytes of a code page stand for themselves: below 0xA0 as the control character
// of that number, as Windows decodes them, above it as a lone surrogate, which no decoding of a
// defined character gives (private-use characters are letters of some double-byte code pages).
constexpr char16_t kStandInBase = 0xDC00;

char16_t standInFor(unsigned char byte) {
    return byte < 0xA0 ? char16_t(byte) : char16_t(kStandInBase + byte);
}

bool isSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

const char* const kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The lead bytes of the double-byte code pages, as Windows gives them (GetCPInfo): iconv knows
// fewer of them (950 from 0xA1 only), and a lead byte makes the byte after it part of its
// character even where neither stands for a letter.
bool isWindowsLeadByte(unsigned codePage, int byte) {
    if (codePage == 932) {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }
    return (codePage == 936 || codePage == 949 || codePage == 950) && byte >= 0x81 && byte <= 0xFE;
}

bool isMultiByte(unsigned codePage) {
    return codePage == kUtf8 || codePage == 932 || codePage == 936 || codePage == 949 ||
           codePage == 950;
}

// One code page's conversions, for this thread.
class Converter {
public:
    explicit Converter(unsigned codePage)
        : m_codePage(codePage), m_utf8(codePage == kUtf8), m_multiByte(isMultiByte(codePage)) {
        const std::string name = m_utf8 ? "UTF-8" : "CP" + std::to_string(codePage);
        m_decoder = ::iconv_open(kUtf16, name.c_str());
        m_encoder = ::iconv_open(name.c_str(), kUtf16);
        if (!valid()) {
            return;
        }
        if (m_multiByte) {
            for (int byte = 0; byte < 256; ++byte) {
                const std::string one(1, char(byte));
                m_lead[std::size_t(byte)] = isWindowsLeadByte(codePage, byte);
                m_undefined[std::size_t(byte)] =
                    iconvDecode(one) ==
                    std::u16string(1, standInFor(static_cast<unsigned char>(byte)));
            }
            return;
        }
        for (int byte = 0; byte < 256; ++byte) {
            const std::string one(1, char(byte));
            const std::u16string text = iconvDecode(one);
            const char16_t c =
                text.size() == 1 ? text[0] : standInFor(static_cast<unsigned char>(byte));
            m_chars[std::size_t(byte)] = c;
            m_bytes.emplace_back(c, static_cast<unsigned char>(byte));
        }
        std::sort(m_bytes.begin(), m_bytes.end());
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

    std::u16string decode(std::string_view bytes) {
        if (m_multiByte) {
            return iconvDecode(bytes);
        }
        std::u16string text(bytes.size(), u'\0');
        std::transform(bytes.begin(), bytes.end(), text.begin(),
                       [this](char b) { return m_chars[static_cast<unsigned char>(b)]; });
        return text;
    }

    std::string encode(std::u16string_view text) {
        if (m_multiByte) {
            return iconvEncode(text);
        }
        std::string bytes;
        bytes.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = tableByte(text[i]);
            bytes.push_back(byte ? char(*byte) : '?');
            // A character outside the 16-bit range is one missing character, not two.
            if (!byte && i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00 &&
                text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                ++i;
            }
        }
        return bytes;
    }

    std::optional<unsigned char> byteOf(char16_t c) {
        if (isSurrogate(c)) {
            return std::nullopt;
        }
        if (!m_multiByte) {
            return tableByte(c);
        }
        const std::string bytes = iconvEncode(std::u16string_view(&c, 1));
        if (bytes.size() != 1 || (bytes[0] == '?' && c != u'?')) {
            return std::nullopt;
        }
        return static_cast<unsigned char>(bytes[0]);
    }

    bool isLeadByte(unsigned char byte) const { return m_lead[byte]; }

private:
    std::optional<unsigned char> tableByte(char16_t c) const {
        const auto at = std::lower_bound(m_bytes.begin(), m_bytes.end(),
                                         std::pair<char16_t, unsigned char>(c, 0));
        if (at == m_bytes.end() || at->first != c) {
            return std::nullopt;
        }
        return at->second;
    }

    std::u16string iconvDecode(std::string_view bytes) {
        std::u16string text(bytes.size() + 1, u'\0');
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char* out = reinterpret_cast<char*>(text.data());
        std::size_t outLeft = text.size() * sizeof(char16_t);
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
        ::iconv(m_decoder, nullptr, nullptr, &out, &outLeft);
        text.resize(std::size_t(out - reinterpret_cast<char*>(text.data())) / sizeof(char16_t));
        return text;
    }

    std::string iconvEncode(std::u16string_view text) {
        const std::size_t units = text.size();
        std::string bytes(units * 4 + 4, '\0');
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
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
            const bool pair = text[at] >= 0xD800 && text[at] < 0xDC00 && at + 1 < units &&
                              text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
            ::iconv(m_encoder, nullptr, nullptr, &out, &outLeft);
            const std::string missing = replacement(text[at]);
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
    bool m_multiByte;
    iconv_t m_decoder = kNoConverter;
    iconv_t m_encoder = kNoConverter;
    std::array<char16_t, 256> m_chars{};
    std::vector<std::pair<char16_t, unsigned char>> m_bytes;
    std::array<bool, 256> m_lead{};
    std::array<bool, 256> m_undefined{};
};

Converter& converterFor(unsigned codePage) {
    thread_local std::vector<std::unique_ptr<Converter>> converters;
    if (codePage == 0) {
        codePage = systemCodePage();
    }
    for (const auto& converter : converters) {
        if (converter->codePage() == codePage) {
            // A code page this C library lacks is read as the Western one.
            return converter->valid() || codePage == 1252 ? *converter : converterFor(1252);
        }
    }
    // Kept also when this C library lacks the code page, so that it is not looked for again.
    converters.push_back(std::make_unique<Converter>(codePage));
    return converterFor(codePage);
}

} // namespace

unsigned systemCodePage() {
    static const unsigned codePage = wineAnsiCodePage(ownLocaleVariables());
    return codePage;
}

std::u16string decode(std::string_view bytes, unsigned codePage) {
    return converterFor(codePage).decode(bytes);
}

std::string encode(std::u16string_view text, unsigned codePage) {
    return converterFor(codePage).encode(text);
}

std::optional<unsigned char> byteOf(char16_t c, unsigned codePage) {
    return converterFor(codePage).byteOf(c);
}

bool isLeadByte(unsigned char byte, unsigned codePage) {
    return converterFor(codePage).isLeadByte(byte);
}

} // namespace codepage
