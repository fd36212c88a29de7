/*
 * Checks the functions that cut a text into pieces at any character of a delimiter set. A table of
 * texts goes through SplitText, which fills a list and returns its size, and longer generated
 * texts check that the list grows in order. The searches beneath and TakePiece, which takes one
 * piece off the front of a view, are then checked by themselves. Throughout, a run of delimiters
 * counts as one break and no empty piece is given.
 */
#include "listserver/modParseString.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString kLineBreaks = QStringLiteral("\r\n");

struct SplitCase {
    const char* what;
    QString text;
    QString delimiters;
    QStringList pieces;
};

class SplitTextTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTable, GivesThePieces) {
    const SplitCase& c = GetParam();
    // Starts with an old entry, so the comparison fails if the pieces are added to the list
    // instead of replacing what it held.
    QList<QString> pieces{QStringLiteral("left over")};
    const QString original = c.text;
    const int count = SplitText(c.text, pieces, c.delimiters);
    EXPECT_EQ(count, c.pieces.size());
    EXPECT_EQ(QStringList(pieces), c.pieces);
    EXPECT_EQ(c.text, original);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTextTable,
    ::testing::Values(
        SplitCase{"empty", "", kLineBreaks, {}},
        SplitCase{"only line breaks", "\r\n\n\r\r\n", kLineBreaks, {}},
        SplitCase{"no delimiter", "one whole line", kLineBreaks, {"one whole line"}},
        SplitCase{"leading, doubled and closing breaks",
                  "\r\nfirst\r\n\r\nsecond\r\n",
                  kLineBreaks,
                  {"first", "second"}},
        SplitCase{"lone carriage return", "a\rb", kLineBreaks, {"a", "b"}},
        SplitCase{"lone line feed", "a\nb", kLineBreaks, {"a", "b"}},
        SplitCase{"blanks are pieces", "   \r\n x ", kLineBreaks, {"   ", " x "}},
        SplitCase{"exact comparison", "aAbBa", "a", {"AbB"}},
        SplitCase{"set order and repetition do not matter", "x;,y,,;z", ",;,,", {"x", "y", "z"}},
        SplitCase{"NUL is an ordinary character",
                  QString::fromUtf16(u"a\0b\nc", 5),
                  kLineBreaks,
                  {QString::fromUtf16(u"a\0b", 3), "c"}}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores here, so "lone line feed" becomes
        // lone_line_feed. Two descriptions must not differ in punctuation alone, or their names
        // would clash.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(SplitText, GrowsPastTheFirstRoomAndKeepsOrder) {
    // Each piece is its own index, so one lost, doubled or moved while the list grows shows up.
    for (int n : {50, 51, 52, 103, 104, 26623}) {
        QString text;
        QStringList expected;
        for (int i = 0; i < n; ++i) {
            expected << QString::number(i);
            text += QString::number(i) + QStringLiteral("\r\n");
        }
        QList<QString> pieces;
        ASSERT_EQ(SplitText(text, pieces, kLineBreaks), n);
        EXPECT_EQ(QStringList(pieces), expected) << n;
    }
}

TEST(FindDelimiter, PositionsCountFromOne) {
    EXPECT_EQ(FindDelimiter(u"ab\ncd", kLineBreaks), 3);
    EXPECT_EQ(FindDelimiter(u"abcd", kLineBreaks), 0);
    EXPECT_EQ(FindDelimiter(u"a,b", u","), 2);
    // Four delimiters come first, so the x is at 5; 0 is free to mean that nothing was found.
    EXPECT_EQ(FindNonDelimiter(u"\r\n\r\nx", kLineBreaks), 5);
    EXPECT_EQ(FindNonDelimiter(u"\r\n", kLineBreaks), 0);
    EXPECT_EQ(FindNonDelimiter(u"", kLineBreaks), 0);
}

TEST(TakePiece, AnswersWhetherAnotherPieceFollows) {
    QString piece;
    QStringView rest = u"one\r\n\r\ntwo\r\n";
    EXPECT_TRUE(TakePiece(rest, piece, kLineBreaks));
    EXPECT_EQ(piece, "one");
    // The view has moved past the whole run of breaks, not just the first CRLF.
    EXPECT_EQ(rest, u"two\r\n");
    // False although a piece was taken, since only a line break is left. A caller's loop has to
    // use the piece before it acts on the answer, or it loses the last one.
    EXPECT_FALSE(TakePiece(rest, piece, kLineBreaks));
    EXPECT_EQ(piece, "two");
    QStringView last = u"end";
    EXPECT_FALSE(TakePiece(last, piece, kLineBreaks));
    EXPECT_EQ(piece, "end");
}

} // namespace
