// The game's argument texts, as a table of cases.
#include "launch/CommandLines.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the table. what also becomes part of the test's name, so it may hold only letters,
// digits and underscores and must differ from row to row.
struct ServerCase {
    const char* what;
    GameMode mode;
    ServerSetup setup;
    const char* arguments;
};

// GoogleTest prints a failing parameter with this; without it the struct would appear as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const ServerCase& c) {
    return os << c.what;
}

class ServerArgumentsTable : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerArgumentsTable, GivesTheText) {
    const ServerCase& c = GetParam();
    // The whole text is compared, so order and blanks count as well as the switches.
    EXPECT_EQ(serverArguments(c.mode, c.setup), QLatin1String(c.arguments));
}

// Coop drops its counts, so the 77 of that row must not appear. An empty difficulty still leaves
// its place, hence two blanks after -COOP. The local player number is written only in the row with
// both flags on: "2" gives -PLAYER 2, while "1" with the flags off gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Modes, ServerArgumentsTable,
    ::testing::Values(ServerCase{"race",
                                 GameMode::Race,
                                 {"race1.j2l", "16", "5", "", false, false, "1"},
                                 "-SERVER race1.j2l -RACE -MAXPLAYERS 16 -COUNTS 5 -nospy"},
                      ServerCase{"coop_has_a_difficulty_and_no_counts",
                                 GameMode::Coop,
                                 {"share1.j2l", "16", "77", "-MEDIUM", false, false, "1"},
                                 "-SERVER share1.j2l -COOP -MEDIUM -MAXPLAYERS 16 -nospy"},
                      ServerCase{"battle",
                                 GameMode::Battle,
                                 {"battle1.j2l", "16", "10", "", false, false, "1"},
                                 "-SERVER battle1.j2l -BATTLE -MAXPLAYERS 16 -COUNTS 10 -nospy"},
                      ServerCase{"capture",
                                 GameMode::Capture,
                                 {"capture1.j2l", "16", "10", "", false, false, "1"},
                                 "-SERVER capture1.j2l -CAPTURE -MAXPLAYERS 16 -COUNTS 10 -nospy"},
                      ServerCase{
                          "treasure",
                          GameMode::Treasure,
                          {"treasur1.j2l", "16", "100", "", false, false, "1"},
                          "-SERVER treasur1.j2l -TREASURE -MAXPLAYERS 16 -COUNTS 100 -nospy"},
                      ServerCase{"spy_and_local_players",
                                 GameMode::Race,
                                 {"race1.j2l", "16", "5", "", true, true, "2"},
                                 "-SERVER race1.j2l -RACE -MAXPLAYERS 16 -COUNTS 5 -spy -PLAYER 2"},
                      ServerCase{"coop_without_a_difficulty_keeps_its_blank",
                                 GameMode::Coop,
                                 {"share1.j2l", "4", "5", "", false, false, ""},
                                 "-SERVER share1.j2l -COOP  -MAXPLAYERS 4 -nospy"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CommandLines, ClientTextsAndDifficultySwitches) {
    EXPECT_EQ(clientArguments("192.0.2.5", true), "-CONNECT 192.0.2.5 -spy");
    // An empty address keeps its blank too, which makes two in a row.
    EXPECT_EQ(clientArguments("", false), "-CONNECT  -nospy");
    EXPECT_EQ(difficultySwitch(1), "-EASY");
    EXPECT_EQ(difficultySwitch(3), "-HARD");
    // A number without a difficulty gives an empty text, not a default switch.
    EXPECT_EQ(difficultySwitch(0), "");
}

} // namespace
