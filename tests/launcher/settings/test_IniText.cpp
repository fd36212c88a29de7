// The store's file text: read as the settings library reads the same file, and rewritten so that
// the library reads the new values back while every other line keeps its bytes and meaning.
#include "settings/IniText.h"

#include "support/Files.h"
#include "support/IniLibrary.h"
#include "support/QtPrinters.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

class LibraryReader {
public:
    // Every key the settings library reads from these bytes.
    std::map<QString, QVariant> read(const QByteArray& bytes) {
        // A new name each time, for the library's memory of the files it read.
        const QString path = m_dir.filePath(QStringLiteral("f%1.ini").arg(m_count++));
        EXPECT_TRUE(writeFile(path, bytes));
        return libraryValues(path);
    }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

// The store's reading of the bytes against the library's: the same keys, the same values, except
// that where the library reads a list the store has its whole text.
void expectSameAsLibrary(LibraryReader& library, const QByteArray& bytes) {
    SCOPED_TRACE(bytes.toStdString());
    const IniText text(bytes);
    const auto expected = library.read(bytes);
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(text.value(key).has_value());
        if (isLibraryList(value)) {
            EXPECT_TRUE(text.isList(key));
            EXPECT_EQ(withoutBlanks(*text.value(key)),
                      withoutBlanks(value.toStringList().join(u',')));
        } else {
            EXPECT_FALSE(text.isList(key));
            EXPECT_EQ(*text.value(key), value.toString());
        }
    }
    for (const QString& key : text.keys()) {
        if (plainKey(key)) {
            EXPECT_TRUE(expected.count(key)) << "only the store reads " << key.toStdString();
        }
    }
}

// Names of servers, paths and runners as players type them, and the worst a text box can hold.
const char* const kValues[] = {
    "C:\\Games",
    "Bob \"the\" Rabbit",
    "@home",
    "@@twice",
    "tab\there",
    "a, b",
    " lead",
    "trail ",
    "semi;colon",
    "eq=ual",
    "na\xC3\xAFve",
    "\xE6\x97\xA5\xE6\x9C\xAC",
    "line\nbreak",
    "\x01\x1f"
    "1f",
    "",
    "\\x41",
    "#hash",
    "[bracket]",
    "quote\"",
    "\"",
    "back\\",
    "line\nbreak\r",
    "\\\\",
    "@Rect(1 2 3 4)",
    "@Invalid()",
    "\xEF\xBB\xBFmark",
    "\\0\xEF\xBB\xBF",
    "\x01\xEF\xBB\xBF",
    "a\\",
    ";start",
    "\xF0\x9F\x90\x87 rabbit",
};

// Files as the library writes them: what the earlier builds left in players' stores.
QByteArray writtenByLibrary(const std::vector<std::pair<QString, QString>>& values) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            settings.setValue(key, value);
    }
    return readFile(path);
}

TEST(IniTextTest, ReadsWhatTheLibraryWroteAsItWasWritten) {
    LibraryReader library;
    std::vector<std::pair<QString, QString>> values;
    for (const char* value : kValues)
        values.emplace_back(QStringLiteral("Options/K%1").arg(values.size()),
                            QString::fromUtf8(value));
    values.emplace_back(QStringLiteral("Settings/WinePrefix"), QStringLiteral("/home/me/.wine"));
    const QByteArray bytes = writtenByLibrary(values);
    const IniText text(bytes);
    const auto read = library.read(bytes);
    for (const auto& [key, value] : values) {
        // The library loses a mark after an escape it wrote (and so does the store, alike).
        if (read.at(key) == QVariant(value)) {
            EXPECT_EQ(text.value(key), value) << key.toStdString() << " in " << bytes.toStdString();
        }
    }
    expectSameAsLibrary(library, bytes);
}

// Hand-written files, each read by the library and by the store.
TEST(IniTextTest, ReadsHandWrittenFilesAsTheLibrary) {
    const char* const files[] = {
        // escapes, quoted and not
        "[Options]\nA=C:\\\\Games\nB=\"C:\\\\Games\"\nC=C:\\Games\nD=\"x \\\"y\\\" z\"\n"
        "E=tab\\there\nF=\\x41\\x4a\\101\\0\nG=\\a\\b\\f\\n\\r\\v\\?\\'\nH=\\q\\z\n",
        // the @ forms
        "[Options]\nA=@@home\nB=@home\nC=\"@@home\"\nD=@ByteArray(raw)\nE=@String(s)\n"
        "F=@Invalid()\nG=@Rect(1 2 3 4)\nH=@Rect(1 2)\nI=@Size(1 2)\nJ=@@\nK=@\n",
        // comments after headers and values, and lines of comments
        "; mine\n[Options] ; mine\nTSF=1 ; my filter\nServerName=\"a;b\" ; c\n# x\n#k=v\n",
        // a key written twice, in one section and in two of the same name
        "[Options]\nA=1\nA=2\n[Settings]\nB=1\n[Options]\nA=3\nB=4\n",
        // continued lines
        "[Options]\nA=one \\\ntwo\nB=\"three\nfour\"\nC=x\\\r\ny\n",
        // every line end
        "[Options]\r\nA=1\r\nB=2\r\n",
        "[Options]\rA=1\rB= 2 \r[Settings]\rC=3\r",
        "[Options]\n\rA=1\n\r",
        // a byte-order mark, and one more after it
        "\xEF\xBB\xBF[Options]\nA=1\n",
        "\xEF\xBB\xBF\xEF\xBB\xBF[Options]\nA=1\n",
        "\xEF\xBB\xBF\t TSF=0\n[Options]\nA=1\n",
        "\xEF\xBB\xBF\n TSF=0\n",
        "\xEF\xBB\xBF;c\nT=1\n",
        "[Options]\nA=\xEF\xBB\xBFx\nB=\"\xEF\xBB\xBF\"\n",
        // text beyond ASCII, in values, keys and section names
        "[Options]\nServerName=Kr\xC3\xB3lik "
        "\xE6\x97\xA5\n[Opt\xC3\xAF]\nK\xC3\xA9y=1\nBad=\xFF\xFE\n",
        // lists, and commas that are not lists
        "[Settings]\nGameRunner = wine , --debug\nWebSite=\"quoted, value\"\nL=\"a\", \"b\"\n"
        "M=a,,b,\nN=,\n",
        // headers the library reads its own way
        "[General]\nA=1\n[%General]\nA=2\n[ Options ]\nB=3\n[Opt%69ons]\nC=4\n[Options\\Sub]\nD=5\n"
        "[Junk\nE=6\n[]\nF=7\n[a]b]\nG=8\n",
        // keys the library reads its own way
        "[Options]\n Spaced Key = v \nS\\ub=1\n%41=2\n%U0042=3\n%4=4\n=5\na\"=\"b=6\n"
        "Options\\X=7\n",
        "Options\\A=top\n[Options]\nA=section\n",
        // lines that cannot be read
        "[Options]\njust words\nA=1\n\"open\nB=2\n",
        "[Options]\nA=\"open to the end",
        "[Options]\nA=x\\",
        "[Options]\nA=  \\\n",
        // blanks round keys and values, quotes with commas, keys without "=", an open quote
        "\xEF\xBB\xBF[Options]\nA=1\n B = two words \nC=\"x, \\\"y\\\" \\\\\"\nD=a,b\nE=\nF\n"
        "[Other]\nA=2\n[Broken\nG=3\n[Options]\nH=\"\n",
        // mark bytes at the start of a line that is not the first
        "=x\n\xEF\xBB\xBFk=v\n",
        // the lower-case section is another section
        "[options]\nA=1\n[OPTIONS]\nA=2\n[Options]\nA=3\n",
    };
    LibraryReader library;
    for (const char* file : files)
        expectSameAsLibrary(library, file);
}

TEST(IniTextTest, FindsWhatTheEarlierReaderLost) {
    const IniText text("[Options] ; mine\r\nServerName=C:\\\\Games\r\nTSF=1 ; my filter\r\n"
                       "Spy=0\r\nSpy=1\r\nMaxPlayers=1\\\r\n6\r\n"
                       "[Settings]\rGameDirectory=/games\rWinePrefix=/wine\r");
    EXPECT_EQ(text.value(u"Options", u"ServerName"), "C:\\Games");
    EXPECT_EQ(text.value(u"Options", u"TSF"), "1");
    EXPECT_EQ(text.value(u"Options", u"Spy"), "1");
    EXPECT_EQ(text.value(u"Options", u"MaxPlayers"), "16");
    EXPECT_EQ(text.value(u"Settings", u"GameDirectory"), "/games"); // CR line ends
    EXPECT_EQ(text.value(u"Settings", u"WinePrefix"), "/wine");
    EXPECT_EQ(text.value(u"Settings", u"Missing"), std::nullopt);
    EXPECT_FALSE(text.malformed());
}

TEST(IniTextTest, UnreadableLines) {
    const struct {
        const char* text;
        std::vector<QByteArray> unreadable;
    } cases[] = {
        {"", {}},
        {"[Options]\nMaxPlayers=7\n; note\n# note\n\n[Settings]\nWebSite=x\n", {}},
        {"[Options\nMaxPlayers=7\n", {"[Options"}},
        {"[Options]\njust words\n  more words  \nA=1\n", {"just words", "more words  "}},
        {"[Options]\nName=a\x01b\n", {}}, // the library reads control characters
        {"[Options]\n\"a\nb\"\n", {"\"a\nb\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const IniText text(c.text);
        EXPECT_EQ(text.malformed(), !c.unreadable.empty());
        EXPECT_EQ(text.unreadableLines(), c.unreadable);
    }
}

const std::vector<std::pair<QString, QString>> kTwo = {{"A", "1"}, {"B", "x y"}};

TEST(IniTextTest, WritesChangeOnlyTheValuesOfTheirKeys) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "[Options]\nA=1\nB=x y\n"},
        {"[Settings]\nW=a,b", "[Settings]\nW=a,b\n\n[Options]\nA=1\nB=x y\n"},
        {"[Options]\nB=old\n\n[Settings]\nW=a,b\n", "[Options]\nB=x y\nA=1\n\n[Settings]\nW=a,b\n"},
        // each line end kept, comments and blanks round a value too
        {"[Options]\r\n;c\r\nA=0", "[Options]\r\n;c\r\nA=1\r\nB=x y\r\n"},
        {"[Options]\rA = 0 ; zero\r", "[Options]\rA = 1 ; zero\rB=x y\r"},
        {"[Options] ; mine\nA=\"0\"\n", "[Options] ; mine\nA=1\nB=x y\n"},
        // every copy of a key, wherever the library would take it from
        {"\xEF\xBB\xBF[Options]\nbad line\nA=0\n[Options]\nA=9\nB=\"\"\n",
         "\xEF\xBB\xBF[Options]\nbad line\nA=1\n[Options]\nA=1\nB=x y\n"},
        {"Options\\A=0\n[Options]\n", "Options\\A=1\n[Options]\nB=x y\n"},
        // the unreadable header stays, so the line below stays in its section
        {"[Settings]\nW=1\n[Junk\nP=evil\n[Settings]\nP=good\n",
         "[Settings]\nW=1\n[Junk\nP=evil\n[Settings]\nP=good\n\n[Options]\nA=1\nB=x y\n"},
        {"=x\n\xEF\xBB\xBFk=v\n", "=x\n\xEF\xBB\xBFk=v\n\n[Options]\nA=1\nB=x y\n"},
        // a value spanning lines is one value
        {"[Options]\nA=\"x\ny\"\n[S]\n", "[Options]\nA=1\nB=x y\n[S]\n"},
        // where an added line would be taken into an open quote or a continued line, the new
        // keys come first, in their own section, closed by a header back to the top
        {"T=1\n[S]\nK=\"open", "[Options]\nA=1\nB=x y\n[General]\nT=1\n[S]\nK=\"open"},
        {"[S]\nK=x\\\n", "[S]\nK=x\\\n\n[Options]\nA=1\nB=x y\n"}, // the blank line ends it
        {"\xEF\xBB\xBF T=1\n[S]\nK=\"open",
         "[Options]\nA=1\nB=x y\n[General]\n\xEF\xBB\xBF T=1\n[S]\nK=\"open"},
        {"[Options]\nA=0\nK=x\\\n\n[S]\n",
         "[Options]\nB=x y\n[General]\n[Options]\nA=1\nK=x\\\n\n[S]\n"},
    };
    LibraryReader library;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const QByteArray after = IniText(c.before).withValues("Options", kTwo);
        EXPECT_EQ(after, QByteArray(c.after));
        const auto read = library.read(after);
        EXPECT_EQ(read.at("Options/A").toString(), "1");
        EXPECT_EQ(read.at("Options/B").toString(), "x y");
    }
}

// The store's own rule and the library's: what either would read before a save, both read after
// it, for every key the save does not write.
void expectOtherKeysKept(LibraryReader& library, const QByteArray& before,
                         const std::vector<std::pair<QString, QString>>& values) {
    SCOPED_TRACE(before.toStdString());
    const QByteArray after = IniText(before).withValues("Options", values);
    auto libraryBefore = library.read(before);
    auto libraryAfter = library.read(after);
    const IniText storeBefore(before);
    const IniText storeAfter(after);
    for (const auto& [key, value] : values) {
        const QString full = QStringLiteral("Options/") + key;
        EXPECT_EQ(libraryAfter[full], QVariant(value)) << key.toStdString();
        EXPECT_EQ(storeAfter.value(full), value) << key.toStdString();
        libraryBefore.erase(full);
        libraryAfter.erase(full);
    }
    EXPECT_EQ(libraryBefore, libraryAfter);
    for (const QString& key : storeBefore.keys()) {
        const bool written = std::any_of(values.begin(), values.end(), [&](const auto& v) {
            return QStringLiteral("Options/") + v.first == key;
        });
        if (!written) {
            EXPECT_EQ(storeBefore.value(key), storeAfter.value(key)) << key.toStdString();
        }
    }
}

TEST(IniTextTest, TheRoundTripOfEveryValue) {
    LibraryReader library;
    const QByteArray files[] = {
        "",
        "; my store\n[Settings]\nPrimaryListServer=127.0.0.9\n\n[Options]\nServerName=old\n",
        "[Options]\r\nTSF=1 ; filter\r\n",
        "[Options]\rServerName=x\r",
        "\xEF\xBB\xBF[Options]\nServerName=\"@@x, y\"\n[Settings]\nGameRunner=wine , -d\n",
        "[Settings]\nW=1\n[Junk\nP=evil\n[Settings]\nP=good\n",
        "\xEF\xBB\xBF T=1\n[S]\nK=\"open", // a save must come first, where the mark begins a key
        "[Options]\nServerName=a\nServerName=b\n[Options]\nServerName=c\nOther=\"x\n",
        writtenByLibrary({{"Options/ServerName", "C:\\Games"},
                          {"Options/Coop", "2"},
                          {"Settings/WebSite", "a, b"}}),
    };
    for (const QByteArray& file : files) {
        for (const char* value : kValues)
            expectOtherKeysKept(library, file,
                                {{"ServerName", QString::fromUtf8(value)}, {"TSF", "0"}});
        // A second save of the same values changes nothing.
        const std::vector<std::pair<QString, QString>> nine = {{"TSF", "1"},
                                                               {"Exit", "0"},
                                                               {"MaxPlayers", "16"},
                                                               {"LocalPlayers", "1"},
                                                               {"Public", "1"},
                                                               {"ServerName", "Bob \"the\" Rabbit"},
                                                               {"WhichServer", "list.example"},
                                                               {"Coop", "1"},
                                                               {"Spy", "0"}};
        const QByteArray once = IniText(file).withValues("Options", nine);
        EXPECT_EQ(IniText(once).withValues("Options", nine), once);
        expectOtherKeysKept(library, file, nine);
    }
}

TEST(IniTextTest, EncodedValuesReadBackThroughBothReaders) {
    LibraryReader library;
    for (const char* value : kValues) {
        const QString text = QString::fromUtf8(value);
        const QByteArray file = "[S]\nK=" + IniText::encodedValue(text) + "\n";
        EXPECT_EQ(IniText(file).value(u"S", u"K"), text) << file.toStdString();
        EXPECT_EQ(library.read(file)["S/K"], QVariant(text)) << file.toStdString();
    }
    // Half of a surrogate pair has no UTF-8; it is written as its code.
    const QString half = QString(QChar(0xD800)) + u'x';
    EXPECT_EQ(IniText("[S]\nK=" + IniText::encodedValue(half)).value(u"S", u"K"), half);
    EXPECT_EQ(library.read("[S]\nK=" + IniText::encodedValue(half))["S/K"], QVariant(half));
}

} // namespace
