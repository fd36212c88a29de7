// The launcher's 8-bit code page: every byte both ways, and "?" for what it lacks, and the list
// stream cut anywhere. Under Wine the ANSI code page follows the locale, so ctest runs this with
// an English one (1252), and the Windows build also with a Japanese one (932) and, built with a
// manifest that asks for it, with UTF-8 (65001).
#include "text/CodePage.h"

#include "support/AnsiCodePage.h"
#include "support/Windows1252.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct LauncherCodePage {
    using Bytes = QByteArray;
    static QString from(const Bytes& bytes) { return fromAnsi(bytes); }
    static Bytes to(QStringView text) { return toAnsi(text); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Launcher, Windows1252Cases, LauncherCodePage);

// What a list server may send in each code page the stream decoder is run in: characters of one
// byte and of several, and bytes that are no character at all. ctest runs this program once for
// each, naming the code page in BGATE_TEST_CODE_PAGE.
struct StreamCase {
    unsigned codePage;
    QByteArray bytes;
    QStringList shows; // characters of several bytes that the bytes must decode to
};

QByteArray everyByte() {
    QByteArray all;
    for (int byte = 1; byte < 256; ++byte)
        all.append(char(byte));
    return all;
}

const StreamCase kStreamCases[] = {
    {1252, everyByte(), {QString::fromUtf16(u"\u20ac")}},
    // Shift-JIS: double-byte characters whose second byte is "\" or "@", half-width katakana of
    // one byte, and a lead byte followed by a byte that cannot end it.
    {932,
     QByteArray("a\x83\x5c b\x95\x5c\xb1\x82\xa0\x81\x40z\\ \x82\x20q"),
     {QString::fromUtf16(u"\u30bd"), QString::fromUtf16(u"\u8868")}},
    // UTF-8: characters of two, three and four bytes, then a stray continuation byte, a
    // character cut short by a blank, an overlong form and bytes that never start one.
    {65001,
     QByteArray("a\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e \xc3\xbc\xf0\x9f\x98\x80z \x80 \xe2\x82 "
                "\xe0\x80\x80 \xc0\xaf \xff\xfe!"),
     {QString::fromUtf16(u"\u00e9"), QString::fromUtf16(u"\U0001d11e"),
      QString::fromUtf16(u"\U0001f600")}},
};

// The stream decoder must hold back a character that a TCP read cuts in two, wherever the cut.
TEST(AnsiStreamDecoder, AStreamCutAnywhereDecodesAsTheWhole) {
    const unsigned codePage = qEnvironmentVariableIntValue("BGATE_TEST_CODE_PAGE");
    ASSERT_EQ(runningAnsiCodePage(), codePage)
        << "this run was to have the ANSI code page " << codePage;
    const StreamCase* found = nullptr;
    for (const StreamCase& c : kStreamCases)
        if (c.codePage == codePage)
            found = &c;
    ASSERT_NE(found, nullptr) << "no stream for the code page " << codePage;
    const QByteArray& all = found->bytes;
    const QString whole = fromAnsi(all);
    for (const QString& character : found->shows)
        ASSERT_TRUE(whole.contains(character)) << "the bytes are not this code page's";

    auto inPieces = [&](const QList<qsizetype>& cuts) {
        AnsiStreamDecoder decoder;
        QString text;
        qsizetype from = 0;
        for (const qsizetype cut : cuts) {
            text += decoder.decode(QByteArrayView(all).sliced(from, cut - from));
            from = cut;
        }
        return text + decoder.decode(QByteArrayView(all).sliced(from));
    };
    for (qsizetype cut = 0; cut <= all.size(); ++cut)
        EXPECT_EQ(inPieces({cut}), whole) << "cut after byte " << cut;
    for (qsizetype piece : {1, 2, 3, 7}) {
        QList<qsizetype> cuts;
        for (qsizetype at = piece; at < all.size(); at += piece)
            cuts << at;
        EXPECT_EQ(inPieces(cuts), whole) << "pieces of " << piece;
    }
}

} // namespace
