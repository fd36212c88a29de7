// The launcher's code page where it has two bytes to some characters: a Japanese locale, where
// Wine gives the game 932. A list server's reply comes in pieces cut anywhere.
#include "text/CodePage.h"

#include "support/AnsiCodePage.h"

#include <gtest/gtest.h>

namespace {

// "日本語 abc ｱ 中": kanji of two bytes, a half-width kana of one.
const QByteArray kBytes = "\x93\xFA\x96\x7B\x8C\xEA abc \xB1 \x92\x86";
const QString kText = QStringLiteral("日本語 abc ｱ 中");

class DoubleByteCodePage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(runningAnsiCodePage(), 932u) << "ctest starts this test in a Japanese locale";
    }
};

TEST_F(DoubleByteCodePage, TextsGoBothWays) {
    EXPECT_EQ(fromAnsi(kBytes), kText);
    EXPECT_EQ(toAnsi(kText), kBytes);
    EXPECT_EQ(toAnsi(QStringLiteral("Łä日")), QByteArray("??\x93\xFA"));
}

TEST_F(DoubleByteCodePage, AStreamCutAnywhereDecodesAsTheWhole) {
    for (qsizetype cut = 0; cut <= kBytes.size(); ++cut) {
        AnsiStreamDecoder decoder;
        QString text = decoder.decode(QByteArrayView(kBytes).first(cut));
        text += decoder.decode(QByteArrayView(kBytes).sliced(cut));
        EXPECT_EQ(text, kText) << "cut after " << cut << " bytes";
    }
    for (qsizetype piece : {1, 2, 3}) {
        AnsiStreamDecoder decoder;
        QString text;
        for (qsizetype at = 0; at < kBytes.size(); at += piece)
            text +=
                decoder.decode(QByteArrayView(kBytes).sliced(at, qMin(piece, kBytes.size() - at)));
        EXPECT_EQ(text, kText) << "pieces of " << piece;
    }
}

TEST_F(DoubleByteCodePage, TheFirstByteOfACutCharacterWaitsForTheSecond) {
    AnsiStreamDecoder decoder;
    EXPECT_EQ(decoder.decode("ab\x93"), QStringLiteral("ab"));
    EXPECT_EQ(decoder.decode("\xFA"), QStringLiteral("日"));
}

} // namespace
