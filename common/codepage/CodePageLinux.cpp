// Linux: the code page Wine gives the game, converted from what the C library's iconv knows of it
// and from the parts of Windows' tables it lacks (WindowsTables.h). A code page of one byte per
// character is a table of its 256 bytes, read from iconv once, so that every byte stands for one
// character as on Windows: iconv would combine a Vietnamese letter and the mark after it, and take
// a letter apart into two bytes where 1258 lacks it. A double-byte code page is read a character at
// a time, and a character is written only as bytes that read back as that same character, as
// Windows writes with WC_NO_BEST_FIT_CHARS: iconv writes "¥" as the backslash's byte in 932.
#include "codepage/CodePage.h"
#include "codepage/WindowsTables.h"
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

// A byte that stands for no character stands for itself: in a code page of one byte per character
// as the control character of that number below 0xA0, as Windows decodes them, and else as a lone
// surrogate, which no decoding of a character gives.
constexpr char16_t kStandInBase = 0xDC00;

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
        for (int byte = 0; byte < 256; ++byte) {
            const auto b = static_cast<unsigned char>(byte);
            m_lead[b] = isWindowsLeadByte(codePage, byte);
            const std::u16string text = iconvDecode(std::string(1, char(b)));
            const auto own = windowsTableChar(codePage, b);
            const bool one = text.size() == 1 && (!m_multiByte || !isSurrogate(text[0]));
            m_chars[b] = own ? *own : one ? text[0] : standInFor(b);
            m_undefined[b] = m_chars[b] == standInFor(b);
            if (!m_multiByte) {
                m_bytes.emplace_back(m_chars[b], b);
            }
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
        if (m_utf8) {
            return iconvDecode(bytes);
        }
        std::u16string text;
        text.reserve(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (m_lead[byte] && i + 1 < bytes.size()) {
                // A lead byte whose pair is no character stands alone, and the byte after it
                // is read on its own: nothing of the line is lost.
                if (const auto c = pairChar(byte, static_cast<unsigned char>(bytes[i + 1]))) {
                    text.push_back(*c);
                    ++i;
                    continue;
                }
            }
            text.push_back(m_chars[byte]);
        }
        return text;
    }

    std::string encode(std::u16string_view text) {
        if (m_utf8) {
            return iconvEncode(text);
        }
        std::string bytes;
        bytes.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            bytes += encodeOne(text[i]);
            // A character outside the 16-bit range is one missing character, not two.
            if (i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00 &&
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
        const std::string bytes = m_utf8 ? iconvEncode(std::u16string_view(&c, 1)) : encodeOne(c);
        if (bytes.size() != 1 || (bytes[0] == '?' && c != u'?')) {
            return std::nullopt;
        }
        return static_cast<unsigned char>(bytes[0]);
    }

    bool isLeadByte(unsigned char byte) const { return m_lead[byte]; }

private:
    // The undefined bytes of a code page stand for themselves (see kStandInBase); in a double-byte
    // one every such byte is a lone surrogate, since Windows writes the control characters there
    // as "?".
    char16_t standInFor(unsigned char byte) const {
        return byte < 0xA0 && !m_multiByte ? char16_t(byte) : char16_t(kStandInBase + byte);
    }

    // The character a lead byte and its trail byte stand for, if any.
    std::optional<char16_t> pairChar(unsigned char lead, unsigned char trail) {
        if (const auto own = windowsTableChar(m_codePage, lead, trail)) {
            return own;
        }
        const char pair[2] = {char(lead), char(trail)};
        const std::u16string text = iconvDecode(std::string_view(pair, 2));
        if (text.size() != 1 || isSurrogate(text[0])) {
            return std::nullopt;
        }
        return text[0];
    }

    // One character of a code page that is no UTF-8: its own bytes, those that read back as it,
    // and "?" where there are none.
    std::string encodeOne(char16_t c) {
        if (const auto own = windowsTableBytes(c, m_codePage)) {
            return *own;
        }
        if (!m_multiByte) {
            const auto byte = tableByte(c);
            return std::string(1, byte ? char(*byte) : '?');
        }
        if (isSurrogate(c)) {
            return replacement(c);
        }
        std::string bytes(4, '\0');
        char* in = reinterpret_cast<char*>(&c);
        std::size_t inLeft = sizeof c;
        char* out = bytes.data();
        std::size_t outLeft = bytes.size();
        ::iconv(m_encoder, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(m_encoder, &in, &inLeft, &out, &outLeft) == std::size_t(-1) ||
            ::iconv(m_encoder, nullptr, nullptr, &out, &outLeft) == std::size_t(-1)) {
            return "?";
        }
        bytes.resize(bytes.size() - outLeft);
        return decode(bytes) == std::u16string_view(&c, 1) ? bytes : "?";
    }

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
            // glibc's 949 takes a few pairs of no character (0xA2 0xE8) whole before it says so.
            if ((errno != EILSEQ && errno != EINVAL) || inLeft == 0) {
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

    // UTF-8 only: every character but a lone surrogate has its bytes.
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
            ::iconv(m_encoder, nullptr, nullptr, &out, &outLeft);
            const std::string missing = "\xEF\xBF\xBD";
            std::memcpy(out, missing.data(), missing.size());
            out += missing.size();
            outLeft -= missing.size();
            in += sizeof(char16_t);
            inLeft -= sizeof(char16_t);
        }
        ::iconv(m_encoder, nullptr, nullptr, &out, &outLeft);
        bytes.resize(bytes.size() - outLeft);
        return bytes;
    }

    // What a lone surrogate becomes in a double-byte code page: the byte it stands for, else "?".
    std::string replacement(char16_t c) const {
        const unsigned byte = unsigned(c) - kStandInBase;
        if (byte >= 0x80 && byte < 0x100 && m_undefined[byte]) {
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
