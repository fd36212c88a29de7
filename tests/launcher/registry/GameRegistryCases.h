/*
 * Runs modAltReg over a backend's registry, from the keys a game would leave to the values the
 * rewrite puts there. The cases seed keys with putText and putEntries, let CheckGameRegistry find
 * the name, version and entries, and look at outdated(). Those that rewrite call
 * UpdateListServerEntries after the check, on the same object, and then read the registry back
 * through a new one. The suite is type-parameterised: a source file includes it and instantiates
 * it with its own backend.
 */
#pragma once
// The game registry cases that every backend must pass. A backend fixture gives a registry
// with no game keys in it, `reg::Registry& registry()`, and says with `bool usable()` whether
// it may run here.
#include "registry/modAltReg.h"

#include <gtest/gtest.h>

#include <string>

namespace regtest {

using reg::Root;
using Alt = reg::modAltReg;

// The numbers run against the names: an up-to-date key holds the secondary host in value 000 and
// the primary in 001.
inline const std::string kPrimary = "list.jj2.plus";
inline const std::string kSecondary = "list.digiex.net";

// Stores raw bytes as a string value through the interface, as the game or a player would.
inline void putBytes(reg::Registry& r, Root root, const std::string& path, const std::string& name,
                     const std::string& bytes) {
    // The path may exist already: putEntries comes here twice for one key, and the second call has
    // to keep the value stored by the first.
    const reg::Key key = r.createKey(root, path);
    // A fatal assertion returns from this helper only, so the calling test goes on; it also
    // obliges the helper to return void.
    ASSERT_NE(key, 0u) << path;
    ASSERT_TRUE(r.setValue(key, name, reg::KindString, bytes.data(), bytes.size()));
    r.closeKey(key);
}

// Adds the terminating zero to the stored bytes, so "Bunny Hut" takes 10 bytes. Use putBytes for a
// value without one.
inline void putText(reg::Registry& r, Root root, const std::string& path, const std::string& name,
                    const std::string& text) {
    putBytes(r, root, path, name, text + '\0');
}

// The text of a value as the launcher reads it, or "<missing>".
inline std::string readText(reg::Registry& r, Root root, const std::string& path,
                            const std::string& name) {
    Alt alt(r, kPrimary, kSecondary);
    // ReadRegistryString leaves the text alone when it fails, so this marker survives and the
    // result need not be looked at. An empty value gives "" instead, which keeps the two apart.
    std::string text = "<missing>";
    alt.ReadRegistryString(root, path, name, text);
    return text;
}

inline void putEntries(reg::Registry& r, const std::string& path, const std::string& e000,
                       const std::string& e001) {
    putText(r, Root::LocalMachine, path, "000", e000);
    putText(r, Root::LocalMachine, path, "001", e001);
}

// googletest builds a new fixture, and with it a new Backend, for each case. The cases reach the
// members through this-> because the base class depends on the type parameter.
template <class Backend> class GameRegistryCases : public ::testing::Test {
protected:
    Backend backend;
    reg::Registry& r() { return backend.registry(); }
    // Skipping in SetUp keeps the case's body from running, so nothing is written to a registry
    // that is not usable.
    void SetUp() override {
        if (!backend.usable())
            GTEST_SKIP() << "this backend's registry is not a throw-away one here";
    }
    // The version has to be the one a new check settles on, because the last expectation searches
    // for it again instead of being told.
    void expectUpToDate(const std::string& version) {
        for (const std::string& key :
             {Alt::standardEditionKey(version), std::string(Alt::kHolidayHareKey)}) {
            EXPECT_EQ(readText(r(), Root::LocalMachine, key, "000"), kSecondary) << key;
            EXPECT_EQ(readText(r(), Root::LocalMachine, key, "001"), kPrimary) << key;
        }
        // A new object has to read the registry; the one that did the update could answer from
        // entries it still holds.
        Alt next(r(), kPrimary, kSecondary);
        next.CheckGameRegistry();
        EXPECT_FALSE(next.outdated()) << "the next start must ask nothing";
    }
};
TYPED_TEST_SUITE_P(GameRegistryCases);

TYPED_TEST_P(GameRegistryCases, OnlyVersion121IsFoundReadAndRewritten) {
    putText(this->r(), Root::CurrentUser, Alt::gameKey("1.21"), "NetServerName", "Bunny Hut");
    putEntries(this->r(), Alt::standardEditionKey("1.21"), "old.list.example", "older.example");
    putEntries(this->r(), Alt::kHolidayHareKey, "old.list.example", "older.example");

    Alt alt(this->r(), kPrimary, kSecondary);
    EXPECT_EQ(alt.CheckGameRegistry(), "Bunny Hut");
    EXPECT_EQ(alt.gameVersion(), "1.21");
    EXPECT_EQ(alt.entries().standard000, "old.list.example");
    EXPECT_EQ(alt.entries().holidayHare001, "older.example");
    EXPECT_TRUE(alt.outdated());

    alt.UpdateListServerEntries();
    this->expectUpToDate("1.21");
    // The update writes under the version found, so a version tried earlier in the search must not
    // gain a key.
    EXPECT_EQ(readText(this->r(), Root::LocalMachine, Alt::standardEditionKey("1.23"), "000"),
              "<missing>");
}

TYPED_TEST_P(GameRegistryCases, LongNameIsCutTo21ThenTrimmed) {
    // The cut comes first: 21 characters are "   Jazz Server  Name ", and trimming both ends
    // leaves 17. Trimming first would give "Jazz Server  Name  Is". The double blank inside stays.
    const std::string name = "   Jazz Server  Name  Is Long!"; // 30 characters
    ASSERT_EQ(name.size(), 30u);
    putText(this->r(), Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName", name);
    Alt alt(this->r(), kPrimary, kSecondary);
    EXPECT_EQ(alt.CheckGameRegistry(), "Jazz Server  Name");
    EXPECT_EQ(alt.gameVersion(), "1.23");
}

TYPED_TEST_P(GameRegistryCases, EmptyNameDoesNotStopTheSearch) {
    // This value exists but holds only its terminating zero. It counts as no name, so the search
    // goes on to 1.22 and takes both name and version from there.
    putText(this->r(), Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName", "");
    putText(this->r(), Root::CurrentUser, Alt::gameKey("1.22"), "NetServerName", "Carrot Town");
    Alt alt(this->r(), kPrimary, kSecondary);
    EXPECT_EQ(alt.CheckGameRegistry(), "Carrot Town");
    EXPECT_EQ(alt.gameVersion(), "1.22");
}

// 1.20 is the fallback when no version is found. Missing entries count as outdated, so the update
// has to create the keys and not merely open them.
TYPED_TEST_P(GameRegistryCases, NoGameGivesVersion120AndTheUpdateCreatesBothKeys) {
    Alt alt(this->r(), kPrimary, kSecondary);
    EXPECT_EQ(alt.CheckGameRegistry(), "");
    EXPECT_EQ(alt.gameVersion(), "1.20");
    EXPECT_TRUE(alt.outdated());
    alt.UpdateListServerEntries();
    this->expectUpToDate("1.20");
}

// Without a network server name, the version is the first whose keys exist: the game reads its
// own version's entries, so those are the ones to check and rewrite.
TYPED_TEST_P(GameRegistryCases, WithoutAServerNameTheVersionIsTheFirstWhoseKeysExist) {
    // Versions are tried from 1.23 downwards, and either of a version's two keys settles it. With
    // list entries for 1.21 and a Game key for 1.22, the answer is 1.22.
    const struct {
        const char* name;
        const char* standardKey; // HKLM ...\<version>\List Servers, with old entries
        const char* gameKey;     // HKCU ...\<version>\Game, with no NetServerName
        const char* version;
    } cases[] = {
        {"only the standard edition key of 1.23", "1.23", nullptr, "1.23"},
        {"only the standard edition key of 1.21", "1.21", nullptr, "1.21"},
        {"only the Game key of 1.22", nullptr, "1.22", "1.22"},
        {"the Game key of 1.22 before the list key of 1.21", "1.21", "1.22", "1.22"},
        {"the list key of 1.23 before the Game key of 1.20", "1.23", "1.20", "1.23"},
        {"nothing of the game", nullptr, nullptr, "1.20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a registry of its own; in the fixture's, keys from earlier rows would
        // decide the version.
        TypeParam fresh;
        reg::Registry& r = fresh.registry();
        if (c.standardKey)
            putEntries(r, Alt::standardEditionKey(c.standardKey), "old.example", "older.example");
        // Any other value will do: it makes the Game key exist while NetServerName stays missing.
        if (c.gameKey)
            putText(r, Root::CurrentUser, Alt::gameKey(c.gameKey), "Sound", "1");
        putEntries(r, Alt::kHolidayHareKey, "old.example", "older.example");

        Alt alt(r, kPrimary, kSecondary);
        EXPECT_EQ(alt.CheckGameRegistry(), "");
        EXPECT_EQ(alt.gameVersion(), c.version);
        // Old entries are read only if they were seeded under the version chosen. In the fourth
        // row they lie under 1.21 while 1.22 is chosen, so standard000 is empty.
        const bool readOld = c.standardKey && std::string(c.standardKey) == c.version;
        EXPECT_EQ(alt.entries().standard000, readOld ? "old.example" : "");
        EXPECT_TRUE(alt.outdated());
        alt.UpdateListServerEntries();
        // Spelt out here because expectUpToDate looks at the fixture's registry, not at this
        // row's.
        for (const std::string& key :
             {Alt::standardEditionKey(c.version), std::string(Alt::kHolidayHareKey)}) {
            EXPECT_EQ(readText(r, Root::LocalMachine, key, "000"), kSecondary) << key;
            EXPECT_EQ(readText(r, Root::LocalMachine, key, "001"), kPrimary) << key;
        }
        // For 1.20 the update itself makes this key, so its absence can be expected only for the
        // other versions.
        if (std::string(c.version) != "1.20") {
            EXPECT_EQ(readText(r, Root::LocalMachine, Alt::standardEditionKey("1.20"), "000"),
                      "<missing>")
                << "no key is made for a version the game is not";
        }
        Alt next(r, kPrimary, kSecondary);
        next.CheckGameRegistry();
        EXPECT_FALSE(next.outdated()) << "the next start must ask nothing";
    }
}

TYPED_TEST_P(GameRegistryCases, OnlyTheStandardEditionIsOfferedTheHolidayHareKey) {
    putText(this->r(), Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName", "Solo");
    // The standard edition's entries are already right, so only the missing Holiday Hare key can
    // make the check ask.
    putEntries(this->r(), Alt::standardEditionKey("1.23"), kSecondary, kPrimary);
    Alt alt(this->r(), kPrimary, kSecondary);
    alt.CheckGameRegistry();
    EXPECT_TRUE(alt.outdated());
    alt.UpdateListServerEntries();
    this->expectUpToDate("1.23");
}

// Host names are compared without regard to case, so a player's own spelling does not bring up the
// question.
TYPED_TEST_P(GameRegistryCases, EntriesInCapitalsAreUpToDate) {
    putText(this->r(), Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName", "Caps");
    putEntries(this->r(), Alt::standardEditionKey("1.23"), "LIST.DIGIEX.NET", "List.JJ2.Plus");
    putEntries(this->r(), Alt::kHolidayHareKey, "List.Digiex.Net", "LIST.JJ2.PLUS");
    Alt alt(this->r(), kPrimary, kSecondary);
    alt.CheckGameRegistry();
    EXPECT_FALSE(alt.outdated());
}

TYPED_TEST_P(GameRegistryCases, ReadsUpTo1024BytesAndDropsOneTrailingZero) {
    const std::string path = Alt::gameKey("1.23");
    // With the zero added by putText this is 1024 bytes, the most that is read; the next value has
    // 1025 and is refused whole, not cut.
    putText(this->r(), Root::CurrentUser, path, "Fits", std::string(1023, 'a'));
    putText(this->r(), Root::CurrentUser, path, "TooLong", std::string(1024, 'b'));
    // Only a zero at the end is dropped, so the last letter of a value stored without one must
    // survive.
    putBytes(this->r(), Root::CurrentUser, path, "NoZero", "abc");
    Alt alt(this->r(), kPrimary, kSecondary);
    std::string text = "kept";
    EXPECT_TRUE(alt.ReadRegistryString(Root::CurrentUser, path, "Fits", text));
    EXPECT_EQ(text, std::string(1023, 'a'));
    text = "kept";
    EXPECT_FALSE(alt.ReadRegistryString(Root::CurrentUser, path, "TooLong", text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(alt.ReadRegistryString(Root::CurrentUser, path, "Missing", text));
    // A missing key fails just as a missing value does, and again the caller's text is untouched.
    EXPECT_FALSE(alt.ReadRegistryString(Root::CurrentUser, path + "\\Nowhere", "Fits", text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(alt.ReadRegistryString(Root::CurrentUser, path, "NoZero", text));
    EXPECT_EQ(text, "abc");
}

TYPED_TEST_P(GameRegistryCases, EightBitTextRoundTrips) {
    // Windows-1252: e acute, a euro sign, quotes, a backslash and a tab.
    std::string text = "Caf\xe9 \x80 \"Q\" \\x\t1";
    Alt alt(this->r(), kPrimary, kSecondary);
    EXPECT_TRUE(
        alt.WriteRegistryString(Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName", text));
    EXPECT_EQ(readText(this->r(), Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName"), text);
    // The 15 characters are below the cut at 21 and have no blanks at the ends, so the name comes
    // back unchanged. The literal is repeated because WriteRegistryString is handed text itself
    // and can change it.
    EXPECT_EQ(alt.CheckGameRegistry(), "Caf\xe9 \x80 \"Q\" \\x\t1");
}

// A new case must be named here as well; googletest treats one that is defined but not listed as
// an error.
REGISTER_TYPED_TEST_SUITE_P(GameRegistryCases, OnlyVersion121IsFoundReadAndRewritten,
                            LongNameIsCutTo21ThenTrimmed, EmptyNameDoesNotStopTheSearch,
                            NoGameGivesVersion120AndTheUpdateCreatesBothKeys,
                            WithoutAServerNameTheVersionIsTheFirstWhoseKeysExist,
                            OnlyTheStandardEditionIsOfferedTheHolidayHareKey,
                            EntriesInCapitalsAreUpToDate, ReadsUpTo1024BytesAndDropsOneTrailingZero,
                            EightBitTextRoundTrips);

} // namespace regtest
