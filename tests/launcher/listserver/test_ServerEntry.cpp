/*
 * Checks how one line of a list server's reply is turned into the entry shown to the user, or
 * skipped. A table feeds lines and the filter flag to AddServerEntry and compares each field of
 * the result, covering ordinary servers, servers listed by a launcher, and lines that are cut
 * short or carry a doubtful address. A second test pins which host addresses isPlainHostAddress
 * accepts. The last one closes the circle: it builds names with listingName, puts them into reply
 * lines and expects the hosted name and mode back.
 */
#include "listserver/ServerEntry.h"
#include "listserver/modPostCode.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// With tsf set, 1.24 servers are shown and 1.23 ones hidden; without it, the reverse. Lines listed
// by a launcher or without a type word appear only when it is off. An empty entry means that the
// line must be skipped.
struct EntryCase {
    const char* what;
    QString line;
    bool tsf;
    std::optional<ServerEntry> entry;
};

// GoogleTest finds this operator through the namespace of EntryCase and prints the case's text
// when a check fails. The table is instantiated without a name generator, so the tests are merely
// numbered and this text tells them apart.
std::ostream& operator<<(std::ostream& os, const EntryCase& c) {
    return os << c.what;
}

// The order follows the members of ServerEntry, which is filled as an aggregate. All six are
// strings, so swapped arguments still compile and show only as failed comparisons.
ServerEntry E(QString name, QString type, QString players, QString version, QString uptime,
              QString address) {
    return ServerEntry{name, type, players, version, uptime, address};
}

class AddServerEntryTable : public ::testing::TestWithParam<EntryCase> {};

TEST_P(AddServerEntryTable, GivesTheEntry) {
    const EntryCase& c = GetParam();
    const auto entry = AddServerEntry(c.line, c.tsf);
    // Has to be an ASSERT: once both sides agree, a present entry means that c.entry may be
    // dereferenced below.
    ASSERT_EQ(entry.has_value(), c.entry.has_value()) << qPrintable(c.line);
    if (entry) {
        EXPECT_EQ(entry->name, c.entry->name);
        EXPECT_EQ(entry->type, c.entry->type);
        EXPECT_EQ(entry->players, c.entry->players);
        EXPECT_EQ(entry->version, c.entry->version);
        EXPECT_EQ(entry->uptime, c.entry->uptime);
        EXPECT_EQ(entry->address, c.entry->address);
    }
}

const std::nullopt_t kSkipped = std::nullopt;
const QString kUnknownPlayers = QStringLiteral("[?\?/?\?]");

// A line of a server that a launcher listed, and the entry it gives.
const QString kListedBy = QStringLiteral("1.2.3.4:1 public unknown x [0/0] ");
// For such a server the players, version and uptime are fixed texts, whatever the line says: its
// [0/0] is not shown. The type comes from a mode word found in the name, and the word's length
// plus one blank is cut from the end. "Coop and race Coop" has 18 characters; race is found first,
// so 18 - 5 leaves "Coop and race". A name that is exactly the mode word becomes empty, while
// lower-case "race" is too short for the cut and is skipped.
ServerEntry listed(QString name, QString type) {
    return E(name, type, kUnknownPlayers, QStringLiteral("BGATE"), QStringLiteral("??"),
             QStringLiteral("1.2.3.4"));
}

// Version and uptime are cut by position, counted from the start of the version behind the type
// word. The version takes 6 characters, the uptime starts at offset 7, and one blank precedes the
// "[". In "1.23   3:05 [" the bracket is at offset 12, so the uptime has 12 - 8 = 4 characters. At
// offset 8 it is empty, and any closer the line is skipped. The version keeps its trailing blanks,
// hence "1.23  ", and the players keep their leading one.
INSTANTIATE_TEST_SUITE_P(
    ReplyLines, AddServerEntryTable,
    ::testing::Values(
        // Landmarks: address before the first colon, players from the character before "[",
        // the name from the second character after "]".
        EntryCase{"ctf with a 1.23 version",
                  "192.0.2.7:10052 local public ctf 1.23   3:05 [3/16] My Server", false,
                  E("My Server", "CTF", " [3/16]", "1.23  ", "3:05", "192.0.2.7")},
        EntryCase{"ctf 1.23 hidden by the filter",
                  "192.0.2.7:10052 local public ctf 1.23   3:05 [3/16] My Server", true, kSkipped},
        EntryCase{"battle 1.24 shown with the filter",
                  "host.example:10052 public battle 1.24   12:00 [1/8] B", true,
                  E("B", "Battle", " [1/8]", "1.24  ", "12:00", "host.example")},
        EntryCase{"battle 1.24 hidden without the filter",
                  "host.example:10052 public battle 1.24   12:00 [1/8] B", false, kSkipped},
        EntryCase{"treasure", "10.0.0.1:1 public treasure 1.20x  1d [0/4] T", false,
                  E("T", "Treas", " [0/4]", "1.20x ", "1d", "10.0.0.1")},
        EntryCase{"private line", "192.0.2.7:10052 local private ctf 1.23   3:05 [3/16] S", false,
                  kSkipped},
        EntryCase{"type words tried in order, not by place",
                  "1.2.3.4:5 public battle ctf 1.23   up [1/2] N", false,
                  E("N", "CTF", " [1/2]", "1.23  ", "up", "1.2.3.4")},
        EntryCase{"capitals are not type words", "1.2.3.4:5 public CTF 1.23   up [1/2] N", false,
                  E("N", "", " [1/2]", "", "", "1.2.3.4")},
        EntryCase{"no type word: empty type, version and uptime",
                  "1.2.3.4:5 public race 1.23   up [1/2] N", false,
                  E("N", "", " [1/2]", "", "", "1.2.3.4")},
        EntryCase{"no type word hidden by the filter", "1.2.3.4:5 public race 1.23   up [1/2] N",
                  true, kSkipped},
        EntryCase{"bars and blanks cleaned from the name",
                  "1.2.3.4:5 public ctf 1.23   u [1/2]   |M|y| |S|  ", false,
                  E("My S", "CTF", " [1/2]", "1.23  ", "u", "1.2.3.4")},
        EntryCase{"only the text before the first colon",
                  "1.2.3.4:10052:99 public ctf 1.23   u:1 [1/2] N", false,
                  E("N", "CTF", " [1/2]", "1.23  ", "u:1", "1.2.3.4")},
        // Launcher-listed entries (type word "unknown").
        EntryCase{"listed Race",
                  "1.2.3.4:10052 public unknown x [0/0] Untitled" + QString(15, u' ') + "Race",
                  false, listed("Untitled" + QString(14, u' '), "Race")},
        EntryCase{"listed hidden by the filter",
                  "1.2.3.4:10052 public unknown x [0/0] Untitled Race", true, kSkipped},
        EntryCase{"race is tried before coop", kListedBy + "Coop and race Coop", false,
                  listed("Coop and race", "Race")},
        EntryCase{"listed Coop", kListedBy + "Friends Coop", false, listed("Friends", "Coop")},
        EntryCase{"listed Battle", kListedBy + "Arena Battle", false, listed("Arena", "Battle")},
        EntryCase{"listed Treasure", kListedBy + "Gold Treasure", false, listed("Gold", "Treas")},
        EntryCase{"listed Capture", kListedBy + "Flags Capture", false, listed("Flags", "CTF")},
        EntryCase{"listed Capture beats an earlier word", kListedBy + "Race Capture", false,
                  listed("Race", "CTF")},
        EntryCase{"listed ctf keeps its name", kListedBy + "my Ctf place", false,
                  listed("my Ctf place", "CTF")},
        EntryCase{"listed without a mode word", kListedBy + "Lobby", false, listed("Lobby", "")},
        EntryCase{"listed name shorter than its mode word", kListedBy + "race", false, kSkipped},
        // A server announced with an empty name is listed as its mode word alone.
        EntryCase{"listed Race without a name", kListedBy + "Race", false, listed("", "Race")},
        EntryCase{"listed Coop without a name", kListedBy + "Coop", false, listed("", "Coop")},
        EntryCase{"listed Battle without a name", kListedBy + "Battle", false,
                  listed("", "Battle")},
        EntryCase{"listed Treasure without a name", kListedBy + "Treasure", false,
                  listed("", "Treas")},
        EntryCase{"listed Capture without a name", kListedBy + "Capture", false, listed("", "CTF")},
        EntryCase{"listed without a name, blanks and bars round the word", kListedBy + " |Battle| ",
                  false, listed("", "Battle")},
        // Lines the position arithmetic cannot serve.
        EntryCase{"no colon", "1.2.3.4 public ctf 1.23   u [1/2] N", false, kSkipped},
        EntryCase{"no [", "1.2.3.4:5 public ctf 1.23   u 1/2] N", false, kSkipped},
        EntryCase{"no ]", "1.2.3.4:5 public ctf 1.23   u [1/2 N", false, kSkipped},
        EntryCase{"starts with [", "[1.2.3.4:5 public ctf 1.23   u [1/2] N", false, kSkipped},
        EntryCase{"] is the last character", "1.2.3.4:5 public ctf 1.23   u [1/2]", false,
                  kSkipped},
        EntryCase{"] just before the end gives an empty name",
                  "1.2.3.4:5 public ctf 1.23   u [1/2] ", false,
                  E("", "CTF", " [1/2]", "1.23  ", "u", "1.2.3.4")},
        EntryCase{"] two before [", "1.2.3.4:5 ]public ctf 1.23  u xx[1/2 N", false, kSkipped},
        EntryCase{"[ too close behind the version", "1.2.3.4:5 public ctf 1.23 [1/2] N", false,
                  kSkipped},
        EntryCase{"type word inside the name", "1.2.3.4:5 public race 1.23   u [1/2] ctf fun",
                  false, kSkipped},
        EntryCase{"[ exactly 8 behind the version: empty uptime",
                  "1.2.3.4:5 public ctf 1.23    [1/2] N", false,
                  E("N", "CTF", " [1/2]", "1.23  ", "", "1.2.3.4")},
        // Addresses that could be read as more than an address by the game.
        EntryCase{"address with a blank", "1.2.3.4 -SERVER x:5 public ctf 1.23   u [1/2] N", false,
                  kSkipped},
        EntryCase{"address starting with -", "-spy:5 public ctf 1.23   u [1/2] N", false, kSkipped},
        EntryCase{"address with a control character", "1.2.3.4\t:5 public ctf 1.23   u [1/2] N",
                  false, kSkipped},
        EntryCase{"empty address", ":5 public ctf 1.23   u [1/2] N", false, kSkipped},
        EntryCase{"empty line", "", false, kSkipped}));

// Hyphen, dot and underscore are fine inside an address but not as its first character. A leading
// hyphen could pass for an option on a command line, and blanks or quotes could split or extend an
// argument.
TEST(IsPlainHostAddress, AcceptsNamesAndDottedAddresses) {
    for (const char* ok : {"192.0.2.1", "list.example.net", "a-b_c.d", "x"})
        EXPECT_TRUE(isPlainHostAddress(QString::fromLatin1(ok))) << ok;
    for (const char* bad : {"", "-x", ".x", "_x", "a b", "a\"b", "a;b", "a/b", "\x01", "a\nb"})
        EXPECT_FALSE(isPlainHostAddress(QString::fromLatin1(bad))) << bad;
    // Every character here is allowed, so the length alone is refused. DNS names have at most 253
    // characters in text form.
    EXPECT_FALSE(isPlainHostAddress(QString(254, u'a')));
}

} // namespace

namespace {
// What the launcher announces comes back from a list as the name and mode it was hosted with.
TEST(AddServerEntry, ReadsBackEveryListingName) {
    // Indexed by mode, with the types as AddServerEntry names them. Two differ from the announced
    // words: Capture comes back as CTF and Treasure as Treas.
    const char* types[5] = {"Race", "Coop", "Battle", "CTF", "Treas"};
    for (int mode = 0; mode < 5; ++mode) {
        // None of these names contains a mode word. One that did could come back with another
        // type, as "Coop and race" does in the table above. The 21 letters leave just two blanks
        // before the mode word.
        for (const QString& name : {QString(), QStringLiteral("Rabbit Hole"), QString(21, u'n')}) {
            SCOPED_TRACE(std::to_string(mode) + " " + name.toStdString());
            // The filter must be off, since it hides lines listed by a launcher.
            const auto entry = AddServerEntry(
                QStringLiteral("1.2.3.4:10052 public unknown x [0/0] ") + listingName(name, mode),
                false);
            ASSERT_TRUE(entry);
            // listingName pads short names and AddServerEntry takes off only the one blank before
            // the mode word, so the padding comes back too: Untitled returns with 14 blanks behind
            // it.
            EXPECT_EQ(entry->name.trimmed(), name);
            EXPECT_EQ(entry->type, QLatin1String(types[mode]));
        }
    }
}
} // namespace
