// The code page Wine gives a program in a locale, against GetACP() of a Windows program started
// under Wine in the same locale: as the launcher judges it from its own environment, and as the
// chat tool judges the game's from the environment block of the game's process.
#include "codepage/WineCodePage.h"

#include "support/WineLocales.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct OwnEnvironment {
    // The launcher reads its own environment and runs in its own working folder: the case's
    // variables and folder are its own meanwhile.
    static unsigned codePage(const WineLocales& locales, const LocaleCase& c) {
        const std::string locPath =
            locales.environment(c).value(QStringLiteral("LOCPATH")).toStdString();
        const std::pair<const char*, const char*> set[] = {{"LC_ALL", c.lcAll},
                                                           {"LC_CTYPE", c.lcCtype},
                                                           {"LANG", c.lang},
                                                           {"LOCPATH", locPath.c_str()}};
        const std::string own = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
        for (const auto& [name, value] : set) {
            if (*value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
        const QString before = QDir::currentPath();
        QDir::setCurrent(locales.workFolder());
        const unsigned picked = codepage::wineAnsiCodePage(codepage::ownLocaleVariables());
        QDir::setCurrent(before);
        for (const auto& [name, value] : set)
            ::unsetenv(name);
        ::setenv("LOCPATH", own.c_str(), 1);
        return picked;
    }
};

// The environment block as /proc/PID/environ of the game holds it.
std::string environmentBlock(const QProcessEnvironment& env) {
    std::string block;
    for (const QString& entry : env.toStringList()) {
        block += entry.toStdString();
        block += '\0';
    }
    return block;
}

// The game's own LOCPATH and working folder count, not the tool's: the tool runs without a
// LOCPATH and in another folder meanwhile.
struct GameEnvironment {
    static unsigned codePage(const WineLocales& locales, const LocaleCase& c) {
        const std::string own = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
        ::unsetenv("LOCPATH");
        codepage::LocaleVariables game =
            codepage::localeVariablesIn(environmentBlock(locales.environment(c)));
        game.workingDirectory =
            ::open(QFile::encodeName(locales.workFolder()).constData(), O_PATH | O_DIRECTORY);
        const unsigned picked = codepage::wineAnsiCodePage(game);
        ::close(game.workingDirectory);
        ::setenv("LOCPATH", own.c_str(), 1);
        return picked;
    }
};

using Launcher = OwnEnvironment;
using ChatTool = GameEnvironment;
INSTANTIATE_TYPED_TEST_SUITE_P(Launcher, WineCodePageCases, Launcher);
INSTANTIATE_TYPED_TEST_SUITE_P(ChatTool, WineCodePageCases, ChatTool);

TEST(GameEnvironment, TheFirstOfEachVariableCountsAndNoOtherNameIsTakenForIt) {
    using std::string_literals::operator""s;
    const struct {
        std::string block;
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        const char* locPath;
    } cases[] = {
        {""s, "", "", "", ""},
        {"LANG=pl_PL.UTF-8\0"s, "", "", "pl_PL.UTF-8", ""},
        {"LANGUAGE=de\0LC_ALL_X=1\0XLANG=ru\0LC_CTYPEX=el\0LOCPATHS=/x\0"s, "", "", "", ""},
        {"LANG=pl_PL\0LANG=ru_RU\0LC_ALL=\0LC_ALL=el_GR\0"s, "", "", "pl_PL", ""},
        {"HOME=/h\0LC_CTYPE=tr_TR\0LC_ALL=ja_JP\0LOCPATH=/l:/m\0LANG=cs_CZ"s, "ja_JP", "tr_TR",
         "cs_CZ", "/l:/m"},
        {"LANG=x=y\0"s, "", "", "x=y", ""},
    };
    for (const auto& c : cases) {
        const codepage::LocaleVariables v = codepage::localeVariablesIn(c.block);
        EXPECT_EQ(v.lcAll, c.lcAll) << c.block;
        EXPECT_EQ(v.lcCtype, c.lcCtype) << c.block;
        EXPECT_EQ(v.lang, c.lang) << c.block;
        EXPECT_EQ(v.locPath, c.locPath) << c.block;
    }
}

// A FIFO where a locale's file should be, in a folder of the game's LOCPATH, holds nothing up
// (Wine itself would wait on it for good): it is no locale, so character handling stays "C" and
// the name in LC_ALL, none, decides.
TEST(GameEnvironment, AFifoInALocaleFolderIsNoLocaleAndHoldsNothingUp) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const std::string locales = work.path().toStdString();
    for (const char* name : {"/pl_PL.UTF-8", "/pl_PL.utf8", "/pl_PL", "/pl"}) {
        ASSERT_EQ(::mkdir((locales + name).c_str(), 0700), 0);
        ASSERT_EQ(::mkfifo((locales + name + "/LC_CTYPE").c_str(), 0600), 0);
    }
    const std::string block = "LC_CTYPE=pl_PL.UTF-8" + std::string(1, '\0') + "LOCPATH=" + locales;
    auto judged = std::make_shared<std::promise<unsigned>>();
    std::future<unsigned> codePage = judged->get_future();
    // Left behind, not waited for, should it hang in the FIFO.
    std::thread([judged, block] {
        judged->set_value(codepage::wineAnsiCodePage(codepage::localeVariablesIn(block)));
    }).detach();
    ASSERT_EQ(codePage.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "judging the locale hangs in a FIFO";
    EXPECT_EQ(codePage.get(), 1252u);
}

} // namespace
