// The Wine backend over a prefix made by the test: the game cases, the file format, and that a
// write changes nothing else.
#include "launcher/registry/GameRegistryCases.h"
#include "launcher/registry/wine/WinePrefixFixture.h"
#include "registry/wine/WineRegFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace regtest {

// Tests Wine's registry files without starting Wine. The shared game cases run over
// WineFileBackend; the WineRegFile tests parse, look up and edit bytes in memory; the
// WineRegistryFiles tests go through WineRegistry to files in a temporary folder. WinePrefix
// answers the server check with false, so reads and writes go straight to those files. The later
// tests put odd, linked, read-only or unreadable files in place of the normal ones, or make the
// write fail, and check what is left on disk.
struct WineFileBackend {
    WinePrefix prefix;
    reg::Registry& registry() { return prefix.wine; }
    bool usable() const { return true; }
};
// Runs the cases of the shared header with this backend; they reach the registry through the
// members of the type given here.
INSTANTIATE_TYPED_TEST_SUITE_P(WineFiles, GameRegistryCases, WineFileBackend);

using reg::WineRegFile;

// The raw literal holds the backslashes as they stand in a file. \x takes hex digits, so \x20ac is
// the euro sign; a digit starts an octal number, so \101 is 65, the letter A, and \7 is the bell.
TEST(WineRegFile, UnescapesWhatWineEscapes) {
    const QByteArray line = R"(a\"b\\c\n\t\x00e9\x20ac\101\7\e"rest)";
    int pos = 0;
    const QString text = WineRegFile::unescape(line, pos, '"');
    EXPECT_EQ(text, QString::fromUtf16(u"a\"b\\c\n\t\u00e9\u20acA\a\x1b"));
    // The position is moved past the closing quote, ready for what follows on the line.
    EXPECT_EQ(line.mid(pos), "rest");
    pos = 0;
    // Text that runs out before its closing quote sets the position to -1, which is how a caller
    // tells it from an empty string.
    WineRegFile::unescape("no end", pos, '"');
    EXPECT_EQ(pos, -1);
}

// A number is written short unless the next character could be read as part of it. U+0001 before
// "x" gives \1, but U+0002 before "7" gives \002, since \27 would be one character. In the same
// way U+00E9 is \xe9 before a space and \x00e9 before "a", which is a hex digit.
TEST(WineRegFile, EscapesAsWineDoes) {
    struct Case {
        QString text;
        QByteArray file;
    } cases[] = {
        {QStringLiteral("plain"), "plain"},
        {QString::fromUtf16(u"q\"b\\"), R"(q\"b\\)"},
        {QString::fromUtf16(u"\n\r\t\a\b\f\v\x1b"), R"(\n\r\t\a\b\f\v\e)"},
        {QString::fromUtf16(u"\x01x\x02"
                            "7"),
         R"(\1x\0027)"},
        {QString::fromUtf16(u"Caf\u00e9 \u00e9a"), R"(Caf\xe9 \x00e9a)"},
        {QString::fromUtf16(u"\u20ac"), R"(\x20ac)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WineRegFile::escape(c.text, '"', '"'), c.file) << c.file.constData();
        int pos = 0;
        // escape() gives the text without its closing quote, so one is added for unescape() to
        // stop at.
        EXPECT_EQ(WineRegFile::unescape(c.file + '"', pos, '"'), c.text) << c.file.constData();
    }
    // The two delimiters decide what is escaped: in a key's header the brackets are, and a quote
    // stays as it is.
    EXPECT_EQ(WineRegFile::escape(QStringLiteral("a[b]\"c"), '[', ']'), R"(a\[b\]"c)");
}

TEST(WineRegFile, ReadsStringExpandHexAndDwordValues) {
    WineRegFile file;
    ASSERT_TRUE(file.parse(systemReg() +
                           "\n[Software\\\\Expand] 1\n\"Hex2\"=hex(2):41,00,42,00,00,00\n"
                           "@=\"default\"\n\"odd\"=\"x\\\"y\"\n"));
    EXPECT_TRUE(file.isWin64());
    // Both the key and the value name are given in other letter cases than the file has, as
    // lookups ignore case.
    const auto s = file.value(QStringLiteral("software\\MICROSOFT\\windows nt\\currentversion"),
                              QStringLiteral("currentbuild"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, 1u);
    // Data is kept as UTF-16 with its terminator: five digits and the null make six units, 12
    // bytes. The literal is split after each null so that a following digit is not read as part of
    // the octal escape, and the length is given because the text holds nulls.
    EXPECT_EQ(s->data, QByteArray("1\0"
                                  "9\0"
                                  "0\0"
                                  "4\0"
                                  "3\0"
                                  "\0\0",
                                  12));
    const auto e = file.value(QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion"),
                              QStringLiteral("ProgramFilesPath"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, 2u);
    const auto h = file.value(QStringLiteral("Software\\Expand"), QStringLiteral("Hex2"));
    ASSERT_TRUE(h);
    // The number in brackets sets the kind, so hex(2) gives an expandable string like str(2), here
    // "AB" with its terminator in six bytes.
    EXPECT_EQ(h->kind, 2u);
    EXPECT_EQ(h->data, QByteArray("A\0B\0\0\0", 6));
    const auto d = file.value(QStringLiteral("Software\\Wow6432Node\\Microsoft\\Windows"),
                              QStringLiteral("Data"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->kind, 3u);
    // The hex list goes on over a line break after the backslash, and the two halves come back as
    // four bytes.
    EXPECT_EQ(d->data, QByteArray("\x01\x02\x03\x04"));
    const auto n = file.value(QStringLiteral("Software\\Wow6432Node\\Microsoft\\Windows"),
                              QStringLiteral("Count"));
    ASSERT_TRUE(n);
    // A dword is stored with its lowest byte first, so 0000002a becomes 2a 00 00 00.
    EXPECT_EQ(n->data, QByteArray("\x2a\0\0\0", 4));
    // The empty name stands for the key's default value, which the file writes as @.
    EXPECT_TRUE(file.value(QStringLiteral("Software\\Expand"), QString()));
    // No header names Wow6432Node alone; it exists because a deeper key does. The next check shows
    // that the match goes by whole path parts, as "Wow6432" is just the start of one.
    EXPECT_TRUE(file.hasKey(QStringLiteral("Software\\Wow6432Node")));
    EXPECT_FALSE(file.hasKey(QStringLiteral("Software\\Wow6432")));
    EXPECT_FALSE(file.parse("REGEDIT4\n"));
}

TEST(WineRegFile, ReadsWhatRegExportWrites) {
    // An export differs from the prefix's own files: UTF-16 with a byte order mark, CRLF lines,
    // full root names, and single backslashes in headers. Brackets inside a key name are not
    // escaped there, so "Odd [name]" must end at the last bracket of its line.
    const QString text =
        QString::fromUtf16(u"\ufeffWindows Registry Editor Version 5.00\r\n\r\n"
                           u"[HKEY_LOCAL_MACHINE\\Software\\Epic MegaGames]\r\n\r\n"
                           u"[HKEY_LOCAL_MACHINE\\Software\\Epic MegaGames\\Odd [name]]\r\n"
                           u"\"000\"=\"a\\\"b\\\\c\\nd\u00e9\u20ac\"\r\n"
                           u"\"Path\"=hex(2):25,00,41,00,\\\r\n  25,00,00,00\r\n"
                           u"@=\"default\"\r\n\r\n");
    // Built byte by byte with the low byte first, so the input is the same on a machine of either
    // byte order. The euro sign, U+20AC, becomes AC 20.
    QByteArray utf16;
    for (const QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    reg::WineRegFile file;
    ASSERT_TRUE(file.parseExport(utf16));
    EXPECT_FALSE(file.isWin64()) << "keys are named as the 32-bit view shows them";
    // The root is not part of the key that is looked up: HKEY_LOCAL_MACHINE is dropped and the
    // path starts at Software.
    const QString key = QStringLiteral("SOFTWARE\\epic megagames\\Odd [name]");
    const auto v = file.value(key, QStringLiteral("000"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->kind, 1u);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(v->data.constData()),
                                 v->data.size() / 2 - 1),
              QString::fromUtf16(u"a\"b\\c\nd\u00e9\u20ac"));
    const auto path = file.value(key, QStringLiteral("path"));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->kind, 2u);
    // The two lines of hex join to "%A%" and its terminator, four units in eight bytes.
    EXPECT_EQ(path->data, QByteArray("%\0A\0%\0\0\0", 8));
    EXPECT_TRUE(file.value(key, QString()));
    EXPECT_FALSE(file.parseExport(QByteArray("REGEDIT4\r\n")));
}

namespace {

// The line that parse() requires at the top; the table below leaves it out of its rows.
const QByteArray kHead = "WINE REGISTRY Version 2\n";
const QString kGame = QStringLiteral("Software\\Game");

// A value as the tests compare it: the text of a string, else its kind, or "<missing>".
std::string shown(const std::optional<WineRegFile::Value>& v) {
    // For a string the terminator is taken off the length: "new" has 8 bytes, and 8 / 2 - 1 leaves
    // 3 characters. The markers in angle brackets let a missing value and one of another kind be
    // compared as plain text too.
    if (!v)
        return "<missing>";
    if (v->kind != 1)
        return "<kind " + std::to_string(v->kind) + ">";
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(v->data.constData()),
                              v->data.size() / 2 - 1)
        .toStdString();
}

} // namespace

// What Wine's own loader makes of each of these files (server/registry.c): a key's copies add
// up and a later line of a value replaces an earlier one; a line it cannot read is skipped or,
// when only its data is bad, leaves a value of no kind.
TEST(WineRegFile, ReadsTheValueThatWinesLoaderEndsUpWith) {
    // Each body is put behind the head and asked for "001" under Software\Game. Under a header
    // that cannot be read the lines belong to no key, so "stray" does not replace "good". In the
    // row with the bad name, the name runs up to the next quote and is "001=", with no equals sign
    // after it, so that line is skipped. In the last row \x53 is S and \x61 is a, so both headers
    // name one key.
    struct Case {
        const char* what;
        QByteArray body;
        std::string expected;
    } cases[] = {
        {"a second copy of the key",
         "[Software\\\\Game] 1\n\"001\"=\"first\"\n\n"
         "[software\\\\GAME] 2\n\"001\"=\"second\"\n",
         "second"},
        {"a second line of the value",
         "[Software\\\\Game] 1\n\"001\"=\"first\"\n\"001\"=\"second\"\n", "second"},
        {"a copy without the value",
         "[Software\\\\Game] 1\n\"001\"=\"only\"\n\n"
         "[Software\\\\Game] 2\n\"000\"=\"other\"\n",
         "only"},
        {"a later line with bad data", "[Software\\\\Game] 1\n\"001\"=\"good\"\n\"001\"=\"no end\n",
         "<kind 0>"},
        {"a later line with a bad name", "[Software\\\\Game] 1\n\"001\"=\"good\"\n\"001=\"bad\"\n",
         "good"},
        {"a string tag Wine does not know", "[Software\\\\Game] 1\n\"001\"=str(5):\"x\"\n",
         "<kind 0>"},
        {"a string in str: form", "[Software\\\\Game] 1\n\"001\"=str:\"tagged\"\n", "tagged"},
        {"lines under a header Wine cannot read",
         "[Software\\\\Game] 1\n\"001\"=\"good\"\n"
         "[Software\\\\Game\n\"001\"=\"stray\"\n",
         "good"},
        {"blanks before and around", "  [Software\\\\Game] 1\n\t\"001\" =  \"spaced\"\n", "spaced"},
        {"CRLF lines", "[Software\\\\Game] 1\r\n\"001\"=\"crlf\"\r\n", "crlf"},
        {"a hex value going on over a line that looks like a key",
         "[Software\\\\Game] 1\n\"bin\"=hex:01,\\\n[Software\\\\Other]\n\"001\"=\"inside\"\n",
         "inside"},
        {"separators repeated and at the end", "[Software\\\\\\\\Game\\\\] 1\n\"001\"=\"x\"\n",
         "x"},
        {"a header that starts with a separator", "[\\\\Software\\\\Game] 1\n\"001\"=\"x\"\n",
         "<missing>"},
        {"a value before any key", "\"001\"=\"x\"\n[Software\\\\Game] 1\n", "<missing>"},
        {"copies spelled with other escapes and letters",
         "[Software\\\\Game] 1\n\"001\"=\"plain\"\n[\\x53OFTWARE\\\\G\\x61me] "
         "2\n\"001\"=\"escaped\"\n",
         "escaped"},
    };
    for (const Case& c : cases) {
        WineRegFile file;
        ASSERT_TRUE(file.parse(kHead + c.body)) << c.what;
        EXPECT_EQ(shown(file.value(kGame, QStringLiteral("001"))), c.expected) << c.what;
    }
    // The hex value that swallowed the next line is one Wine cannot read.
    WineRegFile file;
    // Taken by its place in the table, so a row put in before the hex one has to change this
    // index.
    ASSERT_TRUE(file.parse(kHead + cases[10].body));
    EXPECT_EQ(shown(file.value(kGame, QStringLiteral("bin"))), "<kind 0>");
    // The line went into the hex value, so it never opened a key.
    EXPECT_FALSE(file.hasKey(QStringLiteral("Software\\Other")));
    // The first line must match as a whole; a right beginning is not enough.
    EXPECT_FALSE(file.parse("WINE REGISTRY Version 2 and more\n[Software] 1\n"));
}

// Each edit is checked against the whole file it must give, and the result read afresh.
TEST(WineRegFile, AWriteReachesTheLineWineKeepsAndKeepsLineEndsAndHeaders) {
    // The edit sets the time to 0xabc, which shows as #time=abc where a key has such a line; a key
    // without one does not get it. The number behind an existing header stays, and 1700000099
    // appears just in the row that makes a new key. In the last row an empty line is put in first,
    // because the backslash before it would otherwise make the new value part of the hex data.
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"both copies of a key",
         "WINE REGISTRY Version 2\n\n[Software\\\\Game] 1\n#time=1\n\"001\"=\"a\"\n\n"
         "[Software\\\\Game] 2\n#time=2\n\"001\"=\"b\"\n",
         "WINE REGISTRY Version 2\n\n[Software\\\\Game] 1\n#time=abc\n\"001\"=\"new\"\n\n"
         "[Software\\\\Game] 2\n#time=abc\n\"001\"=\"new\"\n"},
        {"both lines of a value",
         "WINE REGISTRY Version 2\n[Software\\\\Game] "
         "1\n\"001\"=\"a\"\n\"x\"=\"y\"\n\"001\"=\"b\"\n",
         "WINE REGISTRY Version 2\n[Software\\\\Game] 1\n\"001\"=\"new\"\n\"x\"=\"y\"\n"
         "\"001\"=\"new\"\n"},
        {"a CRLF line",
         "WINE REGISTRY Version 2\r\n\r\n[Software\\\\Game] 1\r\n\"001\"=\"old\"\r\n\r\n",
         "WINE REGISTRY Version 2\r\n\r\n[Software\\\\Game] 1\r\n\"001\"=\"new\"\r\n\r\n"},
        {"a new value in a CRLF key, before the blank line that ends it",
         "WINE REGISTRY Version 2\r\n\r\n[Software\\\\Game] 1\r\n\"000\"=\"a\"\r\n\r\n"
         "[Software\\\\Other] 1\r\n",
         "WINE REGISTRY Version 2\r\n\r\n[Software\\\\Game] 1\r\n\"000\"=\"a\"\r\n"
         "\"001\"=\"new\"\r\n\r\n[Software\\\\Other] 1\r\n"},
        {"junk after the header and the time",
         "WINE REGISTRY Version 2\n[Software\\\\Game] 1 left by hand\n#time=1 as well\n"
         "\"001\"=\"a\"\n",
         "WINE REGISTRY Version 2\n[Software\\\\Game] 1 left by hand\n#time=abc as well\n"
         "\"001\"=\"new\"\n"},
        {"a key on the file's last line, without a line break",
         "WINE REGISTRY Version 2\n[Software\\\\Game] 1",
         "WINE REGISTRY Version 2\n[Software\\\\Game] 1\n\"001\"=\"new\"\n"},
        {"a new key in a CRLF file", "WINE REGISTRY Version 2\r\n\r\n[Software\\\\A] 1\r\n",
         "WINE REGISTRY Version 2\r\n\r\n[Software\\\\A] 1\r\n\r\n[Software\\\\Game] 1700000099\r\n"
         "#time=abc\r\n\"001\"=\"new\"\r\n"},
        {"a new value after a hex value that goes on over two lines",
         "WINE REGISTRY Version 2\n[Software\\\\Game] 1\n\"bin\"=hex:01,\\\n  02\n\n",
         "WINE REGISTRY Version 2\n[Software\\\\Game] 1\n\"bin\"=hex:01,\\\n  "
         "02\n\"001\"=\"new\"\n\n"},
        {"a new value after a hex value left going on at the end of the file",
         "WINE REGISTRY Version 2\n[Software\\\\Game] 1\n\"bin\"=hex:01,\\\n",
         "WINE REGISTRY Version 2\n[Software\\\\Game] 1\n\"bin\"=hex:01,\\\n\n\"001\"=\"new\"\n"},
    };
    // "new" as UTF-16 with its terminator, eight bytes. The length is given since the literal
    // would otherwise end at its first null.
    const WineRegFile::Value value{1, QByteArray("n\0e\0w\0\0\0", 8)};
    for (const Case& c : cases) {
        WineRegFile file;
        ASSERT_TRUE(file.parse(c.before)) << c.what;
        file.setValue(kGame, QStringLiteral("001"), value, 1700000099, 0xabc);
        // The whole file is compared, so a changed line end or a moved blank line fails as well as
        // a wrong value.
        EXPECT_EQ(file.bytes().toStdString(), c.after.toStdString()) << c.what;
        // The object that was edited must answer with the new value too, without being parsed
        // again.
        EXPECT_EQ(shown(file.value(kGame, QStringLiteral("001"))), "new") << c.what;
        WineRegFile again;
        ASSERT_TRUE(again.parse(file.bytes())) << c.what;
        EXPECT_EQ(shown(again.value(kGame, QStringLiteral("001"))), "new") << c.what;
    }
}

// The last argument says whether the prefix is 64-bit. Wow6432Node goes in after the first path
// part, for the machine's root and on such a prefix; the user's root is left as given. SOFTWAREX
// shows that the whole part has to match.
TEST(WineRegistryFiles, TheGameSees32BitMachineKeysOnA64BitPrefix) {
    EXPECT_EQ(
        reg::WineRegistry::keyInFile(Root::LocalMachine, QStringLiteral("SOFTWARE\\Epic"), true),
        QStringLiteral("Software\\Wow6432Node\\Epic"));
    EXPECT_EQ(
        reg::WineRegistry::keyInFile(Root::LocalMachine, QStringLiteral("SOFTWARE\\Epic"), false),
        QStringLiteral("SOFTWARE\\Epic"));
    EXPECT_EQ(
        reg::WineRegistry::keyInFile(Root::CurrentUser, QStringLiteral("SOFTWARE\\Epic"), true),
        QStringLiteral("SOFTWARE\\Epic"));
    EXPECT_EQ(reg::WineRegistry::keyInFile(Root::LocalMachine, QStringLiteral("SOFTWAREX"), true),
              QStringLiteral("SOFTWAREX"));

    // The prefix has no game in it, yet the update still writes the Holiday Hare key, so this
    // shows where a new key lands for each kind of prefix.
    for (const char* arch : {"win64", "win32"}) {
        WinePrefix prefix(arch);
        Alt alt(prefix.wine, kPrimary, kSecondary);
        alt.CheckGameRegistry();
        alt.UpdateListServerEntries();
        const QByteArray system = readFile(prefix.system());
        // The space after the bracket belongs to the expected text, as the key's time follows it
        // in the header.
        const QByteArray expected = QByteArray(arch) == "win64"
                                        ? "[Software\\\\Wow6432Node\\\\Epic MegaGames\\\\Jazz "
                                          "Jackrabbit 2 Holiday Hare '98\\\\1.23\\\\List Servers] "
                                        : "[Software\\\\Epic MegaGames\\\\Jazz Jackrabbit 2 "
                                          "Holiday Hare '98\\\\1.23\\\\List Servers] ";
        EXPECT_TRUE(system.contains(expected)) << arch << "\n" << system.constData();
        // One search for both lines shows that they stand next to each other in this order, with
        // the second host under "000" and the first under "001".
        EXPECT_TRUE(system.contains("\"000\"=\"list.digiex.net\"\n\"001\"=\"list.jj2.plus\"\n"));
    }
}

TEST(WineRegistryFiles, AWriteKeepsEveryOtherByteAndTheFilesMode) {
    WinePrefix prefix;
    // Access for the owner alone is stricter than a new file would commonly get, so a write that
    // put a fresh file in place without copying the mode would show.
    QFile::setPermissions(prefix.system(), QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = readFile(prefix.system());
    std::string text = "new \"value\"";
    Alt alt(prefix.wine, kPrimary, kSecondary);
    // An existing key, a new value in it; an existing value; a new key.
    const std::string existing = "SOFTWARE\\Microsoft\\Windows";
    EXPECT_TRUE(alt.WriteRegistryString(Root::LocalMachine, existing, "Added", text));
    text = "changed";
    // The file spells it "Count" and holds a number. The write finds it in spite of the small
    // letter, turns it into a string and keeps the file's spelling, as the checks below show.
    EXPECT_TRUE(alt.WriteRegistryString(Root::LocalMachine, existing, "count", text));
    text = "x";
    EXPECT_TRUE(alt.WriteRegistryString(Root::LocalMachine, "SOFTWARE\\New\\Key", "v", text));

    const QByteArray after = readFile(prefix.system());
    const QByteArray section = "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows] ";
    const qsizetype at = after.indexOf(section);
    ASSERT_GE(at, 0);
    // The section runs from its header to the next one, which here is that of the new key.
    const QByteArray edited = after.mid(at, after.indexOf("\n[", at) - at);
    EXPECT_TRUE(edited.contains("\n#time=")) << edited.constData();
    EXPECT_TRUE(edited.contains("\"Data\"=hex:01,02,\\\n  03,04\n")) << "other values untouched";
    EXPECT_TRUE(edited.contains("\"Count\"=\"changed\"\n")) << edited.constData();
    EXPECT_TRUE(edited.contains("\"Added\"=\"new \\\"value\\\"\"\n")) << edited.constData();
    // Both spellings are counted together, so a second line added under the small name would make
    // two.
    EXPECT_EQ(edited.count("Count") + edited.count("count"), 1) << "the old value is replaced";
    EXPECT_TRUE(after.contains("\n[Software\\\\Wow6432Node\\\\New\\\\Key] "));
    // The new key is cut from the later file alone, since the earlier one never had it.
    EXPECT_EQ(without(after, {"Software\\\\Wow6432Node\\\\Microsoft\\\\Windows",
                              "Software\\\\Wow6432Node\\\\New\\\\Key"}),
              without(before, {"Software\\\\Wow6432Node\\\\Microsoft\\\\Windows"}));
    // The mask leaves out the bits for the current user, which Qt reports beside those of owner,
    // group and others and which repeat what this user may do.
    EXPECT_EQ(QFile::permissions(prefix.system()) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    // Nothing but the files of the prefix is left behind.
    EXPECT_EQ(QDir(prefix.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // What was written reads back through a fresh parse.
    EXPECT_EQ(readText(prefix.wine, Root::LocalMachine, existing, "added"), "new \"value\"");
    EXPECT_EQ(readText(prefix.wine, Root::LocalMachine, existing, "Data"), "<missing>")
        << "binary is no text";
}

TEST(WineRegistryFiles, AFileChangedByWineBetweenReadsIsReadAgain) {
    WinePrefix prefix;
    const std::string key = "SOFTWARE\\Microsoft\\Windows";
    EXPECT_EQ(readText(prefix.wine, Root::LocalMachine, key, "Count"), "<missing>")
        << "a number is no text";
    // This first read matters: it gives the registry the old content, which the later read must
    // not answer from.
    EXPECT_EQ(readText(prefix.wine, Root::CurrentUser, "Software\\Wine", "Version"), "win10");
    // Same size, a later time: as when the wineserver saves a changed value.
    QByteArray changed = readFile(prefix.user());
    // Old and new text have the same length, so the size cannot give the change away.
    changed.replace("\"win10\"", "\"win11\"");
    ASSERT_TRUE(writeFile(prefix.user(), changed));
    QFile f(prefix.user());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Five seconds ahead, so that the time differs even where the file system keeps coarse times
    // and the test runs within one step of them.
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    f.close();
    EXPECT_EQ(readText(prefix.wine, Root::CurrentUser, "Software\\Wine", "Version"), "win11");
}

// First a folder that does not exist, then files that are there but have a wrong or an empty head.
// Both read as no name and outdated entries.
TEST(WineRegistryFiles, AMissingOrBrokenPrefixIsAGameWithoutSettings) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("no-such-prefix");
    reg::WineRegistry wine(missing);
    Alt alt(wine, kPrimary, kSecondary);
    EXPECT_EQ(alt.CheckGameRegistry(), "");
    EXPECT_TRUE(alt.outdated());
    alt.UpdateListServerEntries();
    // The update must not create the prefix folder just to have a place for its file.
    EXPECT_FALSE(QFileInfo::exists(missing));

    WinePrefix broken;
    ASSERT_TRUE(writeFile(broken.system(), "WINE REGISTRY Version 1\n[Software] 1\n"));
    ASSERT_TRUE(writeFile(broken.user(), QByteArray()));
    Alt alt2(broken.wine, kPrimary, kSecondary);
    EXPECT_EQ(alt2.CheckGameRegistry(), "");
    alt2.UpdateListServerEntries();
    std::string text = "x";
    // An empty file lacks the head line, so the write is refused and reports false instead of
    // starting a new registry.
    EXPECT_FALSE(alt2.WriteRegistryString(Root::CurrentUser, "Software\\A", "b", text));
    EXPECT_EQ(readFile(broken.system()), "WINE REGISTRY Version 1\n[Software] 1\n") << "left alone";
    EXPECT_EQ(readFile(broken.user()), QByteArray());
}

// A disk that fills up while the new system.reg is written: a file size limit on this process
// (with its signal ignored, so a write past it fails as on a full disk).
TEST(WineRegistryFiles, AWriteThatFailsChangesNothing) {
    WinePrefix probe;
    // The filler brings the file to at least 12 KiB, so that the limit of 4096 falls inside it and
    // the write gets part of the way.
    QByteArray big = readFile(probe.system()) + "\n[Software\\\\Wow6432Node\\\\Filler] 1\n";
    for (int i = 0; big.size() < 12 * 1024; ++i)
        big += "\"value " + QByteArray::number(i) + "\"=\"some text of a value\"\n";
    const qint64 size = big.size();
    struct sigaction ignore {
    }, old{};
    // By default this signal ends the process. While it is ignored, a write beyond the limit
    // returns an error that the code under test can handle.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
    // Zero fails at the first byte, 4096 in the middle, and one less than the old size near the
    // end, as the file with the new entries is longer than before.
    for (const qint64 limit : {qint64(0), qint64(4096), size - 1}) {
        WinePrefix prefix;
        ASSERT_TRUE(writeFile(prefix.system(), big));
        Alt alt(prefix.wine, kPrimary, kSecondary);
        alt.CheckGameRegistry();
        ASSERT_TRUE(alt.outdated());
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit full = saved;
        // Just the soft limit is lowered. The hard one stays, so the process may raise the soft
        // limit again without special rights.
        full.rlim_cur = static_cast<rlim_t>(limit);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        alt.UpdateListServerEntries();
        // Put back before the checks, because the limit holds for the whole process and would also
        // hit files written by the test program itself.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);

        EXPECT_EQ(readFile(prefix.system()), big) << "limit " << limit;
        // This also lists hidden files, so a partly written file under another name would be seen.
        EXPECT_EQ(QDir(prefix.dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"system.reg", "user.reg"}))
            << "the new file is removed";
        // A new Alt reads the old entries again, so a failed write is not mistaken for a done one.
        Alt next(prefix.wine, kPrimary, kSecondary);
        next.CheckGameRegistry();
        EXPECT_TRUE(next.outdated()) << "the question comes again";
    }
    ::sigaction(SIGXFSZ, &old, nullptr);
}

namespace {

// Runs f on a thread of its own and ends the whole test program when it is not done within
// the time: a read that waits on a file would otherwise stop the suite for ever.
template <class F> void withinSeconds(int seconds, F f) {
    // The task ties the function to a future, so the waiting side can give up after a time, which
    // a plain join cannot do.
    std::packaged_task<void()> task(std::move(f));
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "still reading after %d s: a file was waited on\n", seconds);
        std::fflush(stderr);
        // A thread that hangs in a read cannot be stopped, and destroying it while it is joinable
        // would call terminate. This ends the process at once, without running destructors while
        // the thread may still use the objects.
        std::_Exit(1);
    }
    // The function has finished by now, so this returns soon, and the caller's variables that it
    // held by reference are no longer in use.
    thread.join();
}

} // namespace

// A FIFO, a link to a device and a file far larger than any registry, as either file: each
// counts as a registry that cannot be read, at once, and is left as it was.
TEST(WineRegistryFiles, OnlyRegularFilesOfASaneSizeAreRead) {
    enum class Odd { Fifo, DevZero, Huge };
    // Two roots and three kinds of file make six rounds, each with a prefix of its own.
    for (const Root root : {Root::LocalMachine, Root::CurrentUser}) {
        for (const Odd odd : {Odd::Fifo, Odd::DevZero, Odd::Huge}) {
            const std::string what = std::string(root == Root::LocalMachine ? "system" : "user") +
                                     ".reg as a " +
                                     (odd == Odd::Fifo      ? "FIFO"
                                      : odd == Odd::DevZero ? "link to /dev/zero"
                                                            : "file of 300 MB");
            WinePrefix prefix;
            // Written while both files are still normal: the name goes to user.reg and the hosts
            // to system.reg. The file that stays normal then has something to show that it was
            // read.
            putText(prefix.wine, Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName", "Hut");
            putEntries(prefix.wine, Alt::standardEditionKey("1.23"), "old.example", "b.example");
            const QString path = prefix.wine.filePath(root);
            const QByteArray other = readFile(prefix.wine.filePath(
                root == Root::LocalMachine ? Root::CurrentUser : Root::LocalMachine));
            // The name has to be free first, as making a FIFO or a link fails where a file already
            // exists.
            ASSERT_TRUE(QFile::remove(path));
            const QByteArray name = QFile::encodeName(path);
            if (odd == Odd::Fifo) {
                // Opening a FIFO for reading normally waits until something opens it for writing,
                // which never happens here.
                ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
            } else if (odd == Odd::DevZero) {
                // Reading from this device never reaches an end, so a loop that reads up to the
                // end of the file would not return.
                ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
            } else {
                // The head is a valid one, so it cannot be the reason for refusing the file; that
                // leaves the size.
                ASSERT_TRUE(writeFile(path, "WINE REGISTRY Version 2\n"));
                // Extends the file without filling it: the size becomes 314572800 bytes while
                // almost no disk space is used.
                ASSERT_EQ(::truncate(name.constData(), 300LL * 1024 * 1024), 0) << "sparse";
            }

            // Filled in on the other thread and checked after it has ended, so that the assertions
            // run on the test's own thread.
            std::string serverName, entry;
            bool outdated = false;
            withinSeconds(20, [&] {
                Alt alt(prefix.wine, kPrimary, kSecondary);
                serverName = alt.CheckGameRegistry();
                entry = alt.entries().standard000;
                outdated = alt.outdated();
                // The update is inside the time limit as well, since a write has to look at the
                // existing file first.
                alt.UpdateListServerEntries();
            });
            EXPECT_TRUE(outdated) << what;
            // The two files are independent. With a bad system.reg the name still comes from
            // user.reg; with a bad user.reg the name is empty, but the 1.23 entry is read and gets
            // the new host.
            if (root == Root::LocalMachine) {
                EXPECT_EQ(serverName, "Hut") << what << ": the other file is read";
                EXPECT_EQ(entry, "") << what;
            } else {
                EXPECT_EQ(serverName, "") << what;
                EXPECT_EQ(entry, "old.example") << what << ": the other file is read";
                EXPECT_EQ(readText(prefix.wine, Root::LocalMachine, Alt::standardEditionKey("1.23"),
                                   "000"),
                          kSecondary)
                    << what << ": and written";
            }
            const QFileInfo after(path);
            if (odd == Odd::DevZero) {
                EXPECT_EQ(after.symLinkTarget(), QStringLiteral("/dev/zero")) << what;
            } else if (odd == Odd::Fifo) {
                EXPECT_FALSE(after.isFile()) << what << ": still the FIFO";
            } else {
                EXPECT_EQ(after.size(), 300LL * 1024 * 1024) << what;
            }
            // Checked in this case alone, because with a bad user.reg the other file is
            // system.reg, which the update rewrites.
            if (root == Root::LocalMachine) {
                EXPECT_EQ(readFile(prefix.user()), other) << what;
            }
        }
    }
}

// A prefix copied with its system.reg left as a link to a file elsewhere: the file it points to
// is rewritten, and the link stays a link.
TEST(WineRegistryFiles, ALinkedSystemRegHasItsTargetRewritten) {
    WinePrefix prefix;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("shared-system.reg"));
    ASSERT_TRUE(QFile::rename(prefix.system(), target));
    ASSERT_TRUE(QFile::link(target, prefix.system()));
    Alt alt(prefix.wine, kPrimary, kSecondary);
    alt.CheckGameRegistry();
    alt.UpdateListServerEntries();
    // A write that put its new file in place under the link's own path would turn the link into a
    // plain file and leave the target old.
    EXPECT_EQ(QFileInfo(prefix.system()).symLinkTarget(), target);
    EXPECT_TRUE(readFile(target).contains("\"001\"=\"list.jj2.plus\""));
    Alt next(prefix.wine, kPrimary, kSecondary);
    next.CheckGameRegistry();
    // Reading goes through the link too, so the next check finds the hosts in the target.
    EXPECT_FALSE(next.outdated());
}

TEST(WineRegistryFiles, AReadOnlyFileCountsAsMissingKeys) {
    // Root may write whatever the mode says, so the case cannot be set up for it.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    WinePrefix prefix;
    // The right hosts are written first. The entries are then up to date, and the missing write
    // permission is left as the one reason for the result below.
    Alt writer(prefix.wine, kPrimary, kSecondary);
    writer.CheckGameRegistry();
    writer.UpdateListServerEntries();
    QFile::setPermissions(prefix.system(), QFile::ReadOwner);
    Alt alt(prefix.wine, kPrimary, kSecondary);
    alt.CheckGameRegistry();
    EXPECT_TRUE(alt.outdated());
}

TEST(WineRegistryFiles, YesLeavesAReadOnlySystemRegAsItIs) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    WinePrefix prefix;
    // Old hosts go in before the file is made read-only, so the check has a reason to ask and the
    // update something to write.
    putEntries(prefix.wine, Alt::standardEditionKey("1.23"), "old.example", "b.example");
    QFile::setPermissions(prefix.system(), QFile::ReadOwner | QFile::ReadGroup);
    const QByteArray before = readFile(prefix.system());
    Alt alt(prefix.wine, kPrimary, kSecondary);
    alt.CheckGameRegistry();
    ASSERT_TRUE(alt.outdated());
    alt.UpdateListServerEntries();
    // Replacing a file by renaming another over it needs write access to the folder and not to the
    // file, so the read-only mode alone would not prevent a change.
    EXPECT_EQ(readFile(prefix.system()), before);
    // The mode must not have been loosened on the way either.
    EXPECT_FALSE(QFile::permissions(prefix.system()) & QFile::WriteOwner);
}

} // namespace regtest
