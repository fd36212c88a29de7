// The chat line's 8-bit code page: every byte both ways, and "?" for what it lacks. Under Wine
// the ANSI code page follows the locale, so ctest runs this with an English one (1252).
#include "text/CodePage.h"

#include "support/Windows1252.h"

#include <string>

namespace {

struct ChatCodePage {
    using Bytes = std::string;
    static QString from(const Bytes& bytes) { return glimmer::fromAnsi(bytes); }
    static Bytes to(QStringView text) { return glimmer::toAnsi(text); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(ChatLine, Windows1252Cases, ChatCodePage);

} // namespace
