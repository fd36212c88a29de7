// The launcher's 8-bit code page: every byte both ways, and "?" for what it lacks. Under Wine
// the ANSI code page follows the locale, so ctest runs this with an English one (1252).
#include "text/CodePage.h"

#include "support/Windows1252.h"

#include <gtest/gtest.h>

namespace {

class CodePage : public Windows1252Test {};

struct LauncherCodePage {
    using Bytes = QByteArray;
    static QString from(const Bytes& bytes) { return fromAnsi(bytes); }
    static Bytes to(QStringView text) { return toAnsi(text); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Launcher, Windows1252Cases, LauncherCodePage);

TEST_F(CodePage, AStreamCutAnywhereDecodesAsTheWhole) {
    QByteArray all;
    for (int byte = 1; byte < 256; ++byte)
        all.append(char(byte));
    for (int piece : {1, 2, 7, 255}) {
        AnsiStreamDecoder decoder;
        QString text;
        for (qsizetype at = 0; at < all.size(); at += piece)
            text += decoder.decode(
                QByteArrayView(all).sliced(at, qMin<qsizetype>(piece, all.size() - at)));
        EXPECT_EQ(text, fromAnsi(all)) << "pieces of " << piece;
    }
}

} // namespace
