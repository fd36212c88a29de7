// The Wine backend over a prefix made by the test: the game cases, the file format, and that a
// write changes nothing else.
#include "GameRegistryCases.h"
#include "WinePrefixFixture.h"
#include "registry/WineRegFile.h"
#include "registry/WineServer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace regtest {

// Runs the shared game cases against registry files on disk, then checks the layers under them one
// at a time. Parser tests feed bytes straight to WineRegFile and look at the decoded values.
// Prefix tests go through Alt or readText into WineRegistry, which picks the file and the key in
// it, and then compare the raw bytes on disk. Where the game's server list is written,
// CheckGameRegistry runs before UpdateListServerEntries. Each test builds its own temporary folder
// or parser object, so no state passes from one to the next.
struct WineFileBackend {
    // Held by value, so the folder and its files live as long as the reference that registry()
    // hands out.
    WinePrefix prefix;
    reg::Registry& registry() { return prefix.wine; }
    bool usable() const { return true; }
};
INSTANTIATE_TYPED_TEST_SUITE_P(WineFiles, GameRegistryCases, WineFileBackend);

using reg::WineRegFile;

TEST(WineRegFile, UnescapesWhatWineEscapes) {
    // Raw string, so the backslashes reach the parser. \x takes four hex digits here, plain digits
    // are octal (\101 is 65, "A"; \7 is the bell) and \e is 0x1b.
    const QByteArray line = R"(a\"b\\c\n\t\x00e9\x20ac\101\7\e"rest)";
    int pos = 0;
    const QString text = WineRegFile::unescape(line, pos, '"');
    EXPECT_EQ(text, QString::fromUtf16(u"a\"b\\c\n\t\u00e9\u20acA\a\x1b"));
    // pos is both input and output: it ends just past the closing quote, so a caller can go on
    // parsing from there.
    EXPECT_EQ(line.mid(pos), "rest");
    pos = 0;
    // Without a closing quote pos becomes -1, which tells a truncated line from an empty string.
    WineRegFile::unescape("no end", pos, '"');
    EXPECT_EQ(pos, -1);
}

// Numeric escapes are as short as the next character allows. 0x01 before "x" becomes \1, but 0x02
// before "7" needs three octal digits, \002, or the 7 would be read as part of it. In the same way
// é is \xe9 before a space and \x00e9 before "a", which is itself a hex digit.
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
        // The closing quote is added because unescape needs a terminator; each case must survive
        // the round trip.
        EXPECT_EQ(WineRegFile::unescape(c.file + '"', pos, '"'), c.text) << c.file.constData();
    }
    // In key names the brackets are the delimiters, so they are escaped and a quote is left as it
    // is.
    EXPECT_EQ(WineRegFile::escape(QStringLiteral("a[b]\"c"), '[', ']'), R"(a\[b\]"c)");
}

TEST(WineRegFile, ReadsStringExpandHexAndDwordValues) {
    WineRegFile file;
    ASSERT_TRUE(file.parse(systemReg() +
                           "\n[Software\\\\Expand] 1\n\"Hex2\"=hex(2):41,00,42,00,00,00\n"
                           "@=\"default\"\n\"odd\"=\"x\\\"y\"\n"));
    EXPECT_TRUE(file.isWin64());
    // Key and value names are looked up in a different case from the file's, since registry names
    // ignore case.
    const auto s = file.value(QStringLiteral("software\\MICROSOFT\\windows nt\\currentversion"),
                              QStringLiteral("currentbuild"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, 1u);
    // Strings are kept as UTF-16LE with their terminator: five digits and a zero are 6 units, 12
    // bytes. The literal is split so that a digit after \0 is not taken into the octal escape, and
    // the length is given because of the embedded zeros.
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
    EXPECT_EQ(h->kind, 2u);
    // The kind comes from the number in hex(2), and the bytes are taken as listed, with the
    // terminator already among them.
    EXPECT_EQ(h->data, QByteArray("A\0B\0\0\0", 6));
    const auto d = file.value(QStringLiteral("Software\\Wow6432Node\\Microsoft\\Windows"),
                              QStringLiteral("Data"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->kind, 3u);
    EXPECT_EQ(d->data, QByteArray("\x01\x02\x03\x04"));
    const auto n = file.value(QStringLiteral("Software\\Wow6432Node\\Microsoft\\Windows"),
                              QStringLiteral("Count"));
    ASSERT_TRUE(n);
    // A dword is stored as four bytes, low byte first: 0x2a gives 2a 00 00 00.
    EXPECT_EQ(n->data, QByteArray("\x2a\0\0\0", 4));
    // The "@" line is the key's default value, found under an empty name.
    EXPECT_TRUE(file.value(QStringLiteral("Software\\Expand"), QString()));
    EXPECT_TRUE(file.hasKey(QStringLiteral("Software\\Wow6432Node")));
    // A key matches by whole path components; a leading part of a name is not enough.
    EXPECT_FALSE(file.hasKey(QStringLiteral("Software\\Wow6432")));
    EXPECT_FALSE(file.parse("REGEDIT4\n"));
}

TEST(WineRegFile, ReadsWhatRegExportWrites) {
    const QString text =
        QString::fromUtf16(u"\ufeffWindows Registry Editor Version 5.00\r\n\r\n"
                           u"[HKEY_LOCAL_MACHINE\\Software\\Epic MegaGames]\r\n\r\n"
                           u"[HKEY_LOCAL_MACHINE\\Software\\Epic MegaGames\\Odd [name]]\r\n"
                           u"\"000\"=\"a\\\"b\\\\c\\nd\u00e9\u20ac\"\r\n"
                           u"\"Path\"=hex(2):25,00,41,00,\\\r\n  25,00,00,00\r\n"
                           u"@=\"default\"\r\n\r\n");
    QByteArray utf16;
    for (const QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    reg::WineRegFile file;
    ASSERT_TRUE(file.parseExport(utf16));
    EXPECT_FALSE(file.isWin64()) << "keys are named as the 32-bit view shows them";
    // The lookup path has no HKEY_LOCAL_MACHINE, so the parser drops the root. Exports don't
    // escape brackets, so the key name runs to the last "]" and keeps its own "[name]".
    const QString key = QStringLiteral("SOFTWARE\\epic megagames\\Odd [name]");
    const auto v = file.value(key, QStringLiteral("000"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->kind, 1u);
    // Half the byte count is the number of UTF-16 units; one less leaves out the terminator.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(v->data.constData()),
                                 v->data.size() / 2 - 1),
              QString::fromUtf16(u"a\"b\\c\nd\u00e9\u20ac"));
    const auto path = file.value(key, QStringLiteral("path"));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->kind, 2u);
    // The hex list continues after a backslash and line break: 25,00,41,00 and 25,00,00,00 join to
    // "%A%" with its terminator, 8 bytes.
    EXPECT_EQ(path->data, QByteArray("%\0A\0%\0\0\0", 8));
    EXPECT_TRUE(file.value(key, QString()));
    EXPECT_FALSE(file.parseExport(QByteArray("REGEDIT4\r\n")));
}

TEST(WineRegistryFiles, TheGameSees32BitMachineKeysOnA64BitPrefix) {
    // On a 64-bit prefix the Wow6432Node part is put in after SOFTWARE for machine keys. User keys
    // and 32-bit prefixes keep the path as given.
    EXPECT_EQ(
        reg::WineRegistry::keyInFile(Root::LocalMachine, QStringLiteral("SOFTWARE\\Epic"), true),
        QStringLiteral("Software\\Wow6432Node\\Epic"));
    EXPECT_EQ(
        reg::WineRegistry::keyInFile(Root::LocalMachine, QStringLiteral("SOFTWARE\\Epic"), false),
        QStringLiteral("SOFTWARE\\Epic"));
    EXPECT_EQ(
        reg::WineRegistry::keyInFile(Root::CurrentUser, QStringLiteral("SOFTWARE\\Epic"), true),
        QStringLiteral("SOFTWARE\\Epic"));
    // The first component must be exactly SOFTWARE; SOFTWAREX merely begins with it and is not
    // redirected.
    EXPECT_EQ(reg::WineRegistry::keyInFile(Root::LocalMachine, QStringLiteral("SOFTWAREX"), true),
              QStringLiteral("SOFTWAREX"));

    for (const char* arch : {"win64", "win32"}) {
        WinePrefix prefix(arch);
        Alt alt(prefix.wine, kPrimary, kSecondary);
        alt.CheckGameRegistry();
        alt.UpdateListServerEntries();
        const QByteArray system = readFile(prefix.system());
        const QByteArray expected = QByteArray(arch) == "win64"
                                        ? "[Software\\\\Wow6432Node\\\\Epic MegaGames\\\\Jazz "
                                          "Jackrabbit 2 Holiday Hare '98\\\\1.23\\\\List Servers] "
                                        : "[Software\\\\Epic MegaGames\\\\Jazz Jackrabbit 2 "
                                          "Holiday Hare '98\\\\1.23\\\\List Servers] ";
        EXPECT_TRUE(system.contains(expected)) << arch << "\n" << system.constData();
        // One search string over two lines, so the values must be neighbours and in this order.
        EXPECT_TRUE(system.contains("\"000\"=\"list.digiex.net\"\n\"001\"=\"list.jj2.plus\"\n"));
    }
}

TEST(WineRegistryFiles, AWriteKeepsEveryOtherByteAndTheFilesMode) {
    WinePrefix prefix;
    // Owner-only rights differ from usual defaults, so a rewrite that made a new file with default
    // rights would show up below.
    QFile::setPermissions(prefix.system(), QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = readFile(prefix.system());
    std::string text = "new \"value\"";
    Alt alt(prefix.wine, kPrimary, kSecondary);
    // An existing key, a new value in it; an existing value; a new key.
    const std::string existing = "SOFTWARE\\Microsoft\\Windows";
    EXPECT_TRUE(alt.WriteRegistryString(Root::LocalMachine, existing, "Added", text));
    text = "changed";
    EXPECT_TRUE(alt.WriteRegistryString(Root::LocalMachine, existing, "count", text));
    text = "x";
    EXPECT_TRUE(alt.WriteRegistryString(Root::LocalMachine, "SOFTWARE\\New\\Key", "v", text));

    const QByteArray after = readFile(prefix.system());
    const QByteArray section = "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows] ";
    const qsizetype at = after.indexOf(section);
    ASSERT_GE(at, 0);
    // Cuts out one section, from its header to the next line that opens with a bracket, so the
    // checks below can't match text in other keys.
    const QByteArray edited = after.mid(at, after.indexOf("\n[", at) - at);
    EXPECT_TRUE(edited.contains("\n#time=")) << edited.constData();
    EXPECT_TRUE(edited.contains("\"Data\"=hex:01,02,\\\n  03,04\n")) << "other values untouched";
    EXPECT_TRUE(edited.contains("\"Count\"=\"changed\"\n")) << edited.constData();
    EXPECT_TRUE(edited.contains("\"Added\"=\"new \\\"value\\\"\"\n")) << edited.constData();
    // The write asked for "count" while the file has "Count": the existing entry is reused with
    // its spelling, and its number becomes a string.
    EXPECT_EQ(edited.count("Count") + edited.count("count"), 1) << "the old value is replaced";
    EXPECT_TRUE(after.contains("\n[Software\\\\Wow6432Node\\\\New\\\\Key] "));
    // Both edited sections are taken out of the new text, but just one out of the old, where
    // New\Key did not exist yet. What remains must be identical byte for byte.
    EXPECT_EQ(without(after, {"Software\\\\Wow6432Node\\\\Microsoft\\\\Windows",
                              "Software\\\\Wow6432Node\\\\New\\\\Key"}),
              without(before, {"Software\\\\Wow6432Node\\\\Microsoft\\\\Windows"}));
    // The mask leaves out Qt's "User" bits (0x0700), which describe the current user's access and
    // so depend on who runs the test.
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
    // This first read matters: it loads user.reg, so the later read would return win10 if the
    // loaded content were reused.
    EXPECT_EQ(readText(prefix.wine, Root::CurrentUser, "Software\\Wine", "Version"), "win10");
    // Same size, a later time: as when the wineserver saves a changed value.
    QByteArray changed = readFile(prefix.user());
    changed.replace("\"win10\"", "\"win11\"");
    ASSERT_TRUE(writeFile(prefix.user(), changed));
    QFile f(prefix.user());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is moved 5 seconds ahead because the size is unchanged and a quick rewrite could
    // fall within the file system's time resolution. Qt needs the file open to set it.
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    f.close();
    EXPECT_EQ(readText(prefix.wine, Root::CurrentUser, "Software\\Wine", "Version"), "win11");
}

TEST(WineRegistryFiles, AMissingOrBrokenPrefixIsAGameWithoutSettings) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("no-such-prefix");
    reg::WineRegistry wine(missing);
    Alt alt(wine, kPrimary, kSecondary);
    EXPECT_EQ(alt.CheckGameRegistry(), "");
    EXPECT_TRUE(alt.outdated());
    alt.UpdateListServerEntries();
    // Updating must not create the prefix: a missing folder stays missing.
    EXPECT_FALSE(QFileInfo::exists(missing));

    WinePrefix broken;
    // Two kinds of damage: a header with another version number, and an empty file with no header
    // at all.
    ASSERT_TRUE(writeFile(broken.system(), "WINE REGISTRY Version 1\n[Software] 1\n"));
    ASSERT_TRUE(writeFile(broken.user(), QByteArray()));
    Alt alt2(broken.wine, kPrimary, kSecondary);
    EXPECT_EQ(alt2.CheckGameRegistry(), "");
    alt2.UpdateListServerEntries();
    std::string text = "x";
    // The write reports failure instead of starting a new file over one that could not be parsed.
    EXPECT_FALSE(alt2.WriteRegistryString(Root::CurrentUser, "Software\\A", "b", text));
    EXPECT_EQ(readFile(broken.system()), "WINE REGISTRY Version 1\n[Software] 1\n") << "left alone";
    EXPECT_EQ(readFile(broken.user()), QByteArray());
}

TEST(WineRegistryFiles, AReadOnlyFileCountsAsMissingKeys) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    WinePrefix prefix;
    // The keys are filled in while the file is still writable, so that outdated() below is caused
    // by the file's rights and not by absent entries.
    Alt writer(prefix.wine, kPrimary, kSecondary);
    writer.CheckGameRegistry();
    writer.UpdateListServerEntries();
    QFile::setPermissions(prefix.system(), QFile::ReadOwner);
    Alt alt(prefix.wine, kPrimary, kSecondary);
    alt.CheckGameRegistry();
    EXPECT_TRUE(alt.outdated());
}

TEST(WineServer, ServerFoldersAreNamedAfterThePrefixFolder) {
    QTemporaryDir prefix;
    const QFileInfo info(prefix.path());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(prefix.path()).constData(), &st), 0);
    // The folder name is made of the prefix's device and inode numbers in hex: device 2049 and
    // inode 255 would give server-801-ff.
    const QString leaf = QStringLiteral("server-%1-%2")
                             .arg(qulonglong(st.st_dev), 0, 16)
                             .arg(qulonglong(st.st_ino), 0, 16);
    EXPECT_EQ(reg::wineServerDirs(prefix.path()),
              QStringList{QStringLiteral("/tmp/.wine-%1/").arg(::getuid()) + leaf});
    // A "wineserver" file in the prefix can name another folder under /tmp, which is then listed
    // with the same leaf.
    ASSERT_TRUE(writeFile(prefix.filePath("wineserver"), "wine-Ab12Cd"));
    EXPECT_TRUE(
        reg::wineServerDirs(prefix.path()).contains(QStringLiteral("/tmp/wine-Ab12Cd/") + leaf));
    ASSERT_TRUE(writeFile(prefix.filePath("wineserver"), "../../etc"));
    // "../../etc" would lead out of /tmp, so just the default folder is left.
    EXPECT_EQ(reg::wineServerDirs(prefix.path()).size(), 1)
        << "a note that is not a folder name is ignored";
    EXPECT_FALSE(reg::wineServerRunning(prefix.path()));
    // A folder that doesn't exist has no device and inode to build a name from, so the list is
    // empty.
    EXPECT_TRUE(reg::wineServerDirs(prefix.filePath("missing")).isEmpty());
}

} // namespace regtest
