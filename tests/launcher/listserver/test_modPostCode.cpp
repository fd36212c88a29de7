/*
 * Checks the name shown for a listing and the byte record built from it; listingName's result is
 * fed to listingRecord, so the lengths proved by the first test explain the offsets used in the
 * second.
 */
#include "listserver/modPostCode.h"

#include <gtest/gtest.h>

namespace {

TEST(ListingName, PadsTo22AddsTheModeWordAndStrips) {
    EXPECT_EQ(listingName("Untitled", 0), "Untitled" + QString(14, u' ') + " Race");
    EXPECT_EQ(listingName("Untitled", 0).size(), 27);
    const QString name21 = QStringLiteral("abcdefghijklmnopqrstu");
    // 21 letters get one blank to reach 22, and the mode word brings its own, hence two blanks.
    EXPECT_EQ(listingName(name21, 4), name21 + "  Treasure");
    EXPECT_EQ(listingName(name21, 4).size(), 31);
    EXPECT_EQ(listingName("", 2), "Battle");
    EXPECT_EQ(listingName("   Lead", 1), "Lead" + QString(15, u' ') + " Coop");
    EXPECT_EQ(listingName("Flags", 3), "Flags" + QString(17, u' ') + " Capture");
    EXPECT_EQ(listingName("Nothing", -1), "Nothing");
    EXPECT_EQ(listingName(QString(30, u'x'), 0), QString(22, u'x') + " Race");
}

TEST(ListingRecord, IsMagicNameAndZeros) {
    const QByteArray record = listingRecord(listingName("Untitled", 0));
    ASSERT_EQ(record.size(), 96);
    EXPECT_EQ(record.left(2), QByteArray("\x44\x27", 2));
    EXPECT_EQ(record.mid(2, 27), "Untitled" + QByteArray(15, ' ') + "Race");
    EXPECT_EQ(record.mid(29), QByteArray(67, '\0'));
    // The zeros stay 67 whatever the name's length: 2 + 31 + 67 = 100.
    EXPECT_EQ(listingRecord(listingName("abcdefghijklmnopqrstu", 4)).size(), 100);
    EXPECT_EQ(listingRecord(QString::fromUtf16(u"Caf\u00e9")).mid(2, 4), QByteArray("Caf\xe9"));
}

} // namespace
