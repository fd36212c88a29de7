// The game registry logic over the in-memory registry, and the outdated test as a table.
#include "GameRegistryCases.h"
#include "VirtualStoreCases.h"
#include "registry/ListServerCheck.h"
#include "support/MemoryRegistry.h"

namespace regtest {

// The registry is a member, so each MemoryBackend starts without keys, which the case that builds
// one per table row relies on.
struct MemoryBackend {
    reg::MemoryRegistry memory;
    reg::Registry& registry() { return memory; }
    bool usable() const { return true; }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, GameRegistryCases, MemoryBackend);

// The in-memory registry under user account control, seen as the game sees it.
struct MemoryVirtualBackend {
    reg::MemoryRegistry memory;
    // The view works on memory, so memory has to be declared first: members are built in the order
    // of declaration and destroyed in reverse.
    reg::VirtualStoreRegistry store{memory, reg::VirtualStoreRegistry::kStoreOf32BitSoftware};
    reg::VirtualStoreRegistry& view() { return store; }
    reg::Registry& raw() { return memory; }
    void lock(Root root, const std::string& path) { memory.setReadOnly(root, path, true); }
    bool usable() const { return true; }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, VirtualStoreCases, MemoryVirtualBackend);

// Windows refuses to create a key under one the user may only read (Wine does not): under user
// account control the missing Holiday Hare key is made in the virtual store, not in HKLM.
TEST(VirtualStore, AKeyHKLMRefusesToCreateIsMadeInTheVirtualStore) {
    MemoryVirtualBackend b;
    b.memory.putString(Root::LocalMachine, Alt::standardEditionKey("1.23"), "000", kSecondary);
    b.memory.putString(Root::LocalMachine, Alt::standardEditionKey("1.23"), "001", kPrimary);
    // Locks the whole root, not just the game's keys, so that creating a new key is refused too.
    b.memory.setReadOnly(Root::LocalMachine, true);
    Alt alt(b.view(), kPrimary, kSecondary);
    alt.CheckGameRegistry();
    // The standard edition's entries are right and can still be read, so the question comes from
    // the missing Holiday Hare key alone.
    EXPECT_TRUE(alt.outdated());
    alt.UpdateListServerEntries();
    EXPECT_FALSE(b.memory.hasKey(Root::LocalMachine, Alt::kHolidayHareKey));
    const std::string copy = b.view().storePath(Alt::kHolidayHareKey);
    EXPECT_EQ(b.memory.text(Root::CurrentUser, copy, "000"), kSecondary);
    EXPECT_EQ(b.memory.text(Root::CurrentUser, copy, "001"), kPrimary);
    Alt next(b.view(), kPrimary, kSecondary);
    next.CheckGameRegistry();
    EXPECT_FALSE(next.outdated());
    EXPECT_EQ(b.memory.openKeys(), 0u) << "every key opened through the view is closed";
}

TEST(VirtualStore, OnlyKeysBelowSoftwareHaveACopy) {
    const std::string root = reg::VirtualStoreRegistry::kStoreOf32BitSoftware;
    reg::MemoryRegistry memory;
    reg::VirtualStoreRegistry view(memory, root);
    // An empty copy means that the key has none. SOFTWARE is matched in any case but only as a
    // whole path element, so SOFTWAREX does not count, and the rest of the path keeps its
    // spelling.
    const struct {
        const char* machine;
        std::string copy;
    } cases[] = {
        {"SOFTWARE\\Epic MegaGames\\Jazz", root + "\\Epic MegaGames\\Jazz"},
        {"software\\Epic", root + "\\Epic"},
        {"SOFTWARE", root},
        {"SOFTWAREX\\Epic", ""},
        {"SYSTEM\\CurrentControlSet", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.storePath(c.machine), c.copy) << c.machine;
    // A machine key outside SOFTWARE is HKLM's alone.
    memory.setReadOnly(Root::LocalMachine, true);
    // putString seeds the value although the root is already read-only; the lock holds for writes
    // made through the registry interface, as the refused one below shows.
    memory.putString(Root::LocalMachine, "SYSTEM\\Game", "000", "x");
    std::string text = "y";
    Alt alt(view, kPrimary, kSecondary);
    EXPECT_FALSE(alt.WriteRegistryString(Root::LocalMachine, "SYSTEM\\Game", "000", text));
    EXPECT_EQ(memory.text(Root::LocalMachine, "SYSTEM\\Game", "000"), "x");
    // The refused write must not leave even an empty virtual store behind.
    EXPECT_FALSE(memory.hasKey(Root::CurrentUser, root));
}

// The entries are listed as standard 000 and 001, then Holiday Hare 000 and 001.
struct OutdatedCase {
    const char* what;
    reg::ListServerEntries entries;
    bool outdated;
};

class OutdatedTest : public ::testing::TestWithParam<OutdatedCase> {};

TEST_P(OutdatedTest, Judges) {
    const OutdatedCase& c = GetParam();
    EXPECT_EQ(reg::listServerEntriesOutdated(c.entries, kPrimary, kSecondary), c.outdated)
        << c.what;
}

// The rows amount to one rule: each key must hold both hosts, in either order. One host twice, a
// missing entry or an added blank makes the whole set outdated, even when the other key is right.
const std::string p = kPrimary, s = kSecondary;
INSTANTIATE_TEST_SUITE_P(
    Table, OutdatedTest,
    ::testing::Values(
        OutdatedCase{"as the rewrite leaves them", {s, p, s, p}, false},
        OutdatedCase{"in capitals",
                     {"LIST.DIGIEX.NET", "List.Jj2.Plus", "List.Digiex.NET", "LIST.JJ2.PLUS"},
                     false},
        OutdatedCase{"both keys swapped", {p, s, p, s}, false},
        OutdatedCase{"one key swapped", {s, p, p, s}, false},
        OutdatedCase{"no Holiday Hare key", {s, p, "", ""}, true},
        OutdatedCase{"Holiday Hare lacks one entry", {s, p, s, ""}, true},
        OutdatedCase{"standard edition old, Holiday Hare right",
                     {"old.example", "old2.example", s, p},
                     true},
        OutdatedCase{"standard edition missing, Holiday Hare right", {"", "", s, p}, true},
        OutdatedCase{"one host twice", {p, p, p, p}, true},
        OutdatedCase{"a blank around a host", {s + " ", p, s, p}, true},
        OutdatedCase{"nothing at all", {"", "", "", ""}, true}));

// Empty settings would equal empty entries in a plain comparison. The plain TEST can share the
// fixture's name because the table's tests are listed under Table/OutdatedTest.
TEST(OutdatedTest, EmptyHostSettingsNeverMakeMissingEntriesUpToDate) {
    EXPECT_TRUE(reg::listServerEntriesOutdated({"", "", "", ""}, "", ""));
}

TEST(OutdatedTest, SmallLettersOfTheCodePage) {
    // Adding 0x20 is not enough in this code page: 0xC0 becomes 0xE0, but 0x8A, 0x8C and 0x8E move
    // by 0x10, 0x9F goes to 0xFF and 0xD7 has no small form and stays.
    EXPECT_EQ(reg::toLower1252("AZ\xc0\xc9\xd7\xde\x8a\x8c\x8e\x9f az"),
              "az\xe0\xe9\xd7\xfe\x9a\x9c\x9e\xff az");
    // The comparison has to use that same mapping: lowering only A to Z would leave 0xC9 and 0xE9
    // different and report these entries as outdated.
    EXPECT_FALSE(
        reg::listServerEntriesOutdated({"H\xc9LENE", "X", "h\xe9lene", "x"}, "x", "h\xe9lene"));
}

// Nothing is seeded, so the check falls back to 1.20 and all four values have to be written.
TEST(MemoryRegistryLogic, UpdateWritesFourValuesInOrderAndClosesEveryKey) {
    reg::MemoryRegistry memory;
    Alt alt(memory, kPrimary, kSecondary);
    alt.CheckGameRegistry();
    alt.UpdateListServerEntries();
    const auto& w = memory.writes();
    // Fatal, because the loop below indexes four writes.
    ASSERT_EQ(w.size(), 4u);
    const std::string standard = Alt::standardEditionKey("1.20");
    const std::string hh = Alt::kHolidayHareKey;
    const std::string names[] = {"000", "001", "000", "001"};
    const std::string paths[] = {standard, standard, hh, hh};
    const std::string values[] = {kSecondary, kPrimary, kSecondary, kPrimary};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w[i].root, Root::LocalMachine);
        EXPECT_EQ(w[i].path, paths[i]);
        EXPECT_EQ(w[i].name, names[i]);
        EXPECT_EQ(w[i].bytes, values[i] + '\0') << "stored with its terminating zero";
    }
    EXPECT_EQ(memory.openKeys(), 0u);
}

// Here modAltReg works on the registry directly, without the virtual store's view, so there is no
// second place to read from or write to.
TEST(MemoryRegistryLogic, WithoutRightsToTheMachineKeysEverythingFailsSilently) {
    reg::MemoryRegistry memory;
    memory.putString(Root::LocalMachine, Alt::standardEditionKey("1.23"), "000", kSecondary);
    memory.putString(Root::LocalMachine, Alt::standardEditionKey("1.23"), "001", kPrimary);
    memory.putString(Root::LocalMachine, Alt::kHolidayHareKey, "000", kSecondary);
    memory.putString(Root::LocalMachine, Alt::kHolidayHareKey, "001", kPrimary);
    memory.putString(Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName", "Mine");
    memory.setReadOnly(Root::LocalMachine, true);

    Alt alt(memory, kPrimary, kSecondary);
    // Keys that cannot be opened with the combined rights count as missing.
    EXPECT_EQ(alt.CheckGameRegistry(), "Mine");
    // The value in HKLM is right, yet it reads as empty because its key could not be opened; that
    // alone makes the entries outdated. The name is still found, since only HKLM is locked.
    EXPECT_EQ(alt.entries().standard000, "");
    EXPECT_TRUE(alt.outdated());

    std::string text = "value";
    EXPECT_FALSE(alt.WriteRegistryString(Root::LocalMachine, Alt::kHolidayHareKey, "000", text));
    EXPECT_EQ(text, "") << "a failed write empties the caller's text";
    alt.UpdateListServerEntries();
    // Values seeded with putString are not in this log, so it is empty only if the single write
    // and the update were both refused.
    EXPECT_TRUE(memory.writes().empty());
    EXPECT_EQ(memory.openKeys(), 0u);
}

TEST(MemoryRegistryLogic, AValueOfAnotherKindCountsAsNotRead) {
    reg::MemoryRegistry memory;
    // The length is given because the bytes contain zeros; without it the string would end after
    // the first byte.
    memory.put(Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName",
               std::string("\x01\x00\x00\x00", 4), reg::KindDword);
    memory.putString(Root::CurrentUser, Alt::gameKey("1.22"), "NetServerName", "Text Name");
    // The bytes spell the right host, but the binary kind alone keeps them from being read.
    memory.put(Root::LocalMachine, Alt::kHolidayHareKey, "000", "list.digiex.net", reg::KindBinary);
    Alt alt(memory, kPrimary, kSecondary);
    std::string text = "kept";
    EXPECT_FALSE(
        alt.ReadRegistryString(Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName", text));
    EXPECT_EQ(text, "kept");
    // A name of the wrong kind is passed over like a missing one, and the search goes on to 1.22.
    EXPECT_EQ(alt.CheckGameRegistry(), "Text Name");
    EXPECT_EQ(alt.entries().holidayHare000, "");
    // Length 3 leaves the zero out of the stored bytes. Unlike the two kinds above, an expandable
    // string is accepted, and its text comes back with the percent signs unexpanded.
    memory.put(Root::CurrentUser, Alt::gameKey("1.21"), "Path", std::string("%A%\0", 3),
               reg::KindExpandString);
    EXPECT_TRUE(alt.ReadRegistryString(Root::CurrentUser, Alt::gameKey("1.21"), "Path", text));
    EXPECT_EQ(text, "%A%");
}

} // namespace regtest
