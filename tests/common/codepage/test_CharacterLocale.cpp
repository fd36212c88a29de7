// The locale a program's C library loads for its character handling, asked of the C library in
// a child started with that program's variables and working folder. The locales are made here
// with localedef in folders of the test's own and reached through LOCPATH.
#include "codepage/CharacterLocale.h"

#include "support/Locales.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class CharacterLocaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_work =
            new QTemporaryDir(QDir::currentPath() + QStringLiteral("/character-locale-XXXXXX"));
        const QString root = s_work->path();
        // One folder with pl_PL.UTF-8 and ko_KR.euckr, which glibc's locale.alias also names
        // ko_KR (as ko_KR.eucKR); another with a Hungarian ISO-8859-2 locale named hu_HU.
        s_failure = makeLocales(root + QStringLiteral("/one"),
                                {QStringLiteral("pl_PL.UTF-8"), QStringLiteral("ko_KR.EUC-KR")});
        if (s_failure.isEmpty() &&
            !QDir(root + QStringLiteral("/one"))
                 .rename(QStringLiteral("ko_KR.EUC-KR"), QStringLiteral("ko_KR.euckr")))
            s_failure = QStringLiteral("the Korean locale could not be renamed");
        if (s_failure.isEmpty())
            s_failure =
                makeLocales(root + QStringLiteral("/two"), {QStringLiteral("hu_HU.ISO-8859-2")});
        if (s_failure.isEmpty() &&
            !QDir(root + QStringLiteral("/two"))
                 .rename(QStringLiteral("hu_HU.ISO-8859-2"), QStringLiteral("hu_HU")))
            s_failure = QStringLiteral("the Hungarian locale could not be renamed");
        // FIFOs where each file of pl_PL.UTF-8 that glibc would open should be.
        for (const char* name : {"/fifo/pl_PL.UTF-8", "/fifo/pl_PL.utf8", "/fifo/pl_PL"}) {
            const std::string folder = path(name);
            QDir().mkpath(QString::fromStdString(folder));
            ::mkfifo((folder + "/LC_CTYPE").c_str(), 0600);
        }
    }
    static void TearDownTestSuite() {
        delete s_work;
        s_work = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_failure.isEmpty()) << s_failure.toStdString(); }

    static std::string path(const char* name) {
        return (s_work->path() + QLatin1String(name)).toStdString();
    }

    static inline QTemporaryDir* s_work = nullptr;
    static inline QString s_failure;
};

// The test's own working folder is its build folder, where no "one" is: a relative LOCPATH is
// found only from the working folder given.
TEST_F(CharacterLocaleTest, TheCLibraryNamesTheLocaleItLoadsAndItsCodeset) {
    const std::string longDigits = "pl_PL." + std::string(249, '7');
    const struct {
        const char* lcAll;
        const char* lcCtype;
        std::string lang;
        std::string locPath;
        bool fromWorkFolder; // the program's working folder is the one the locales are in
        const char* name;
        const char* codeset;
    } cases[] = {
        {"", "", "pl_PL.UTF-8", path("/one"), false, "pl_PL.UTF-8", "UTF-8"},
        {"", "", "hu_HU", path("/two"), false, "hu_HU", "ISO-8859-2"},
        {"", "", "hu_HU.iso88592", path("/two"), false, "hu_HU.iso88592", "ISO-8859-2"},
        // locale.alias names ko_KR.eucKR ko_KR.
        {"", "", "ko_KR", path("/one"), false, "ko_KR", "EUC-KR"},
        // LC_ALL before LC_CTYPE before LANG, through every folder of LOCPATH.
        {"", "hu_HU", "pl_PL.UTF-8", path("/one") + ":" + path("/two"), false, "hu_HU",
         "ISO-8859-2"},
        {"pl_PL.UTF-8", "hu_HU", "", path("/one") + "::" + path("/two"), false, "pl_PL.UTF-8",
         "UTF-8"},
        // Only the codeset named, never another.
        {"", "", "pl_PL.utf8", path("/one"), false, "C", "ANSI_X3.4-1968"},
        {"", "", "pl_PL", path("/one"), false, "C", "ANSI_X3.4-1968"},
        {"", "", "ru_RU.UTF-8", path("/one"), false, "C", "ANSI_X3.4-1968"},
        // A 255-byte name whose codeset is all digits, and one that leads out of the folders.
        {"", "", longDigits, path("/one"), false, "C", "ANSI_X3.4-1968"},
        {"", "", longDigits, "", false, "C", "ANSI_X3.4-1968"},
        {"", "", "../one/pl_PL.UTF-8", path("/one"), false, "C", "ANSI_X3.4-1968"},
        // A relative LOCPATH, from the program's working folder.
        {"", "", "pl_PL.UTF-8", "one", true, "pl_PL.UTF-8", "UTF-8"},
        {"", "", "pl_PL.UTF-8", "one", false, "C", "ANSI_X3.4-1968"},
        {"", "", "C", "", false, "C", "ANSI_X3.4-1968"},
    };
    const int workFolder = ::open(path("").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(workFolder, 0);
    for (const auto& c : cases) {
        codepage::LocaleVariables locale{c.lcAll, c.lcCtype, c.lang, c.locPath,
                                         c.fromWorkFolder ? workFolder : -1};
        const std::optional<codepage::CharacterLocale> loaded = codepage::characterLocaleOf(locale);
        ASSERT_TRUE(loaded) << c.lang << " in " << c.locPath;
        EXPECT_EQ(loaded->name, c.name) << c.lang << " in " << c.locPath;
        EXPECT_EQ(loaded->codeset, c.codeset) << c.lang << " in " << c.locPath;
    }
    ::close(workFolder);
    // Every child was reaped.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// A FIFO where the locale's file should be would hold glibc's open for as long as no one writes
// to it: the child is ended in time, the locale counts as none loaded, and no child is left.
TEST_F(CharacterLocaleTest, AFifoWhereALocaleFileShouldBeHoldsNothingUpAndLeavesNoChild) {
    const codepage::LocaleVariables locale{"", "", "pl_PL.UTF-8", path("/fifo")};
    auto answered = std::make_shared<std::promise<std::optional<codepage::CharacterLocale>>>();
    auto loaded = answered->get_future();
    // Left behind, not waited for, should it hang in the FIFO.
    std::thread([answered, locale] {
        answered->set_value(codepage::characterLocaleOf(locale));
    }).detach();
    ASSERT_EQ(loaded.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "asking the C library hangs in a FIFO";
    const auto got = loaded.get();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->name, "C");
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(CharacterLocaleAnswer, IsTakenOnlyInItsForm) {
    using std::string_literals::operator""s;
    const struct {
        std::string answer;
        bool taken;
        const char* name;
        const char* codeset;
    } cases[] = {
        {"pl_PL.UTF-8\0UTF-8\0"s, true, "pl_PL.UTF-8", "UTF-8"},
        {"C\0\0"s, true, "C", ""},
        {""s, false, "", ""},
        {"\0UTF-8\0"s, false, "", ""},
        {"pl_PL.UTF-8"s, false, "", ""},
        {"pl_PL.UTF-8\0UTF-8"s, false, "", ""},
        {"pl_PL.UTF-8\0UTF-8\0more"s, false, "", ""},
        {"pl_PL.UTF-8\0UTF-8\0\0"s, false, "", ""},
    };
    for (const auto& c : cases) {
        const auto parsed = codepage::parseCharacterLocale(c.answer);
        ASSERT_EQ(parsed.has_value(), c.taken) << c.answer;
        if (parsed) {
            EXPECT_EQ(parsed->name, c.name);
            EXPECT_EQ(parsed->codeset, c.codeset);
        }
    }
}

} // namespace
