/*
 * Checks the two functions by which the game's process is recognised: parseProcStat, which reads a
 * line laid out like Linux's /proc/<pid>/stat, and isGameName, which compares a process name.
 * statLine builds well-formed lines for the table of accepted cases, and one of the refused texts
 * is made with it too.
 */
#include "game/ProcStat.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The fixed 4242, the name and the state are fields 1 to 3, and start lands in field 22. Fields 4
// to 21 hold their own number, so a parser that is one field off returns 21 rather than the
// expected value.
std::string statLine(const std::string& comm, char state, const std::string& start) {
    std::string line = "4242 (" + comm + ") " + state;
    for (int field = 4; field < 22; ++field) {
        line += " " + std::to_string(field);
    }
    return line + " " + start + " 5000 300 18446744073709551615\n";
}

struct StatCase {
    const char* what;
    std::string comm;
    char state;
    const char* startText;
    unsigned long long startTime;
};

std::ostream& operator<<(std::ostream& os, const StatCase& c) {
    return os << c.what;
}

class ProcStatTable : public ::testing::TestWithParam<StatCase> {};

TEST_P(ProcStatTable, ReadsNameStateAndStartTime) {
    const StatCase& c = GetParam();
    const auto stat = glimmer::parseProcStat(statLine(c.comm, c.state, c.startText));
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->comm, c.comm);
    EXPECT_EQ(stat->state, c.state);
    EXPECT_EQ(stat->startTime, c.startTime);
}

INSTANTIATE_TEST_SUITE_P(Lines, ProcStatTable,
                         ::testing::Values(StatCase{"game", "jazz2.exe", 'S', "123456", 123456},
                                           // The name runs to the last parenthesis, blanks and all.
                                           StatCase{"name_with_blanks_and_parentheses", "a) Z 1 (b",
                                                    'R', "77", 77}),
                         [](const auto& info) { return std::string(info.param.what); });

// The refused texts are an empty one, a name without parentheses, a line that ends long before
// field 22, a start time with a letter after its digits, and a closing parenthesis ahead of the
// opening one.
TEST(ProcStat, MalformedTextIsRefused) {
    for (const std::string& text :
         {std::string(), std::string("4242 jazz2.exe S 1"), std::string("4242 (jazz2.exe) S 1 2 3"),
          statLine("jazz2.exe", 'S', "12x"), std::string(") (")}) {
        EXPECT_FALSE(glimmer::parseProcStat(text)) << text;
    }
}

TEST(ProcStat, TheGameNameInAnyCaseOfItsLetters) {
    const struct {
        const char* comm;
        bool game;
    } cases[] = {
        {"jazz2.exe", true},
        {"Jazz2.exe", true},
        {"JAZZ2.EXE", true},
        {"jAzZ2.ExE", true},
        {"jazz2.ex", false},
        {"jazz2.exe ", false},
        {"xjazz2.exe", false},
        {"jazz2.exe.so", false},
        {"jazz2_exe", false},
        {"", false},
        // Only ASCII letters fold: 0xC1 is not "A" in any case.
        {"j\xc1zz2.exe", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(glimmer::isGameName(c.comm), c.game) << c.comm;
    }
}

} // namespace
