#pragma once
// The game registry cases under user account control, for every registry that sees the game's
// machine keys through the virtual store. A backend fixture gives `reg::VirtualStoreRegistry&
// view()` (the launcher's view), `reg::Registry& raw()` (the registry beneath it, to look at
// HKLM and the virtual store apart), `lock(root, path)` that makes an existing key and the keys
// below it read-only, and `bool usable()`.
#include "GameRegistryCases.h"
#include "registry/VirtualStore.h"

namespace regtest {

inline const std::string kGameMachineKey = "SOFTWARE\\Epic MegaGames";

template <class Backend> class VirtualStoreCases : public ::testing::Test {
protected:
    Backend backend;
    reg::VirtualStoreRegistry& view() { return backend.view(); }
    reg::Registry& raw() { return backend.raw(); }
    void SetUp() override {
        if (!backend.usable())
            GTEST_SKIP() << "this backend's registry is not a throw-away one here";
    }
    std::string store(const std::string& machinePath) { return view().storePath(machinePath); }
    const std::string standard = Alt::standardEditionKey("1.23");
    const std::string holidayHare = Alt::kHolidayHareKey;

    // A game of version 1.23 with both editions' entries in HKLM.
    void putGame(const std::string& e000, const std::string& e001) {
        putText(raw(), Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName", "Hutch");
        putEntries(raw(), standard, e000, e001);
        putEntries(raw(), holidayHare, e000, e001);
    }
    void putStoreCopy(const std::string& machinePath, const std::string& name,
                      const std::string& text) {
        putText(raw(), Root::CurrentUser, store(machinePath), name, text);
    }
    // A value as it is, asking only for the right to read it; "<missing>" when there is none.
    std::string rawText(Root root, const std::string& path, const std::string& name) {
        const reg::Key key = raw().openKey(root, path, reg::QueryValue);
        if (!key)
            return "<missing>";
        char buffer[Alt::kBufferSize];
        std::uint32_t kind = 0;
        std::size_t count = 0;
        const bool read = raw().queryValue(key, name, kind, buffer, sizeof buffer, count);
        raw().closeKey(key);
        if (!read)
            return "<missing>";
        if (count > 0 && buffer[count - 1] == '\0')
            --count;
        return std::string(buffer, count);
    }
    std::string machine(const std::string& path, const std::string& name) {
        return rawText(Root::LocalMachine, path, name);
    }
    std::string copy(const std::string& machinePath, const std::string& name) {
        return rawText(Root::CurrentUser, store(machinePath), name);
    }
    bool copyExists(const std::string& machinePath) {
        const reg::Key key = raw().openKey(Root::CurrentUser, store(machinePath), reg::QueryValue);
        if (key)
            raw().closeKey(key);
        return key != 0;
    }
    void expectCopyHoldsTheHosts(const std::string& machinePath) {
        EXPECT_EQ(copy(machinePath, "000"), kSecondary) << machinePath;
        EXPECT_EQ(copy(machinePath, "001"), kPrimary) << machinePath;
    }
    bool nextStartAsks() {
        Alt next(view(), kPrimary, kSecondary);
        next.CheckGameRegistry();
        return next.outdated();
    }
};
TYPED_TEST_SUITE_P(VirtualStoreCases);

// Read-only machine keys are read with the rights there are, not taken for missing ones.
TYPED_TEST_P(VirtualStoreCases, RightEntriesInReadOnlyMachineKeysAskNothing) {
    this->putGame(kSecondary, kPrimary);
    this->backend.lock(Root::LocalMachine, kGameMachineKey);
    Alt alt(this->view(), kPrimary, kSecondary);
    EXPECT_EQ(alt.CheckGameRegistry(), "Hutch");
    EXPECT_EQ(alt.entries().standard000, kSecondary);
    EXPECT_EQ(alt.entries().holidayHare001, kPrimary);
    EXPECT_FALSE(alt.outdated());
}

TYPED_TEST_P(VirtualStoreCases, OldEntriesInReadOnlyMachineKeysAreRewrittenInTheVirtualStore) {
    this->putGame("old.example", "older.example");
    this->backend.lock(Root::LocalMachine, kGameMachineKey);
    Alt alt(this->view(), kPrimary, kSecondary);
    alt.CheckGameRegistry();
    EXPECT_EQ(alt.entries().standard000, "old.example");
    EXPECT_TRUE(alt.outdated());

    alt.UpdateListServerEntries();
    EXPECT_EQ(this->machine(this->standard, "000"), "old.example") << "HKLM refused the write";
    this->expectCopyHoldsTheHosts(this->standard);
    this->expectCopyHoldsTheHosts(this->holidayHare);
    EXPECT_FALSE(this->nextStartAsks());
}

// The game reads the virtual store's copy of a value first, so right HKLM values behind an old
// copy are not what the game uses.
TYPED_TEST_P(VirtualStoreCases, RightMachineEntriesShadowedByAnOldCopyAreAskedAndTheCopyRewritten) {
    this->putGame(kSecondary, kPrimary);
    this->putStoreCopy(this->standard, "000", "old.example"); // a copy of one value only
    this->backend.lock(Root::LocalMachine, kGameMachineKey);
    Alt alt(this->view(), kPrimary, kSecondary);
    alt.CheckGameRegistry();
    EXPECT_EQ(alt.entries().standard000, "old.example");
    EXPECT_EQ(alt.entries().standard001, kPrimary) << "a value without a copy comes from HKLM";
    EXPECT_TRUE(alt.outdated());

    alt.UpdateListServerEntries();
    this->expectCopyHoldsTheHosts(this->standard);
    this->expectCopyHoldsTheHosts(this->holidayHare);
    EXPECT_FALSE(this->nextStartAsks());
}

// Elevated, or with rights granted on the game's keys: HKLM takes the values, and a copy in the
// virtual store is rewritten as well so that it no longer hides them; no copy is made anew.
TYPED_TEST_P(VirtualStoreCases, WritableMachineKeysAreRewrittenAndSoIsAnExistingCopy) {
    this->putGame("old.example", "older.example");
    this->putStoreCopy(this->standard, "000", "old.example");
    this->putStoreCopy(this->standard, "001", "older.example");
    Alt alt(this->view(), kPrimary, kSecondary);
    alt.CheckGameRegistry();
    EXPECT_TRUE(alt.outdated());

    alt.UpdateListServerEntries();
    for (const std::string& key : {this->standard, this->holidayHare}) {
        EXPECT_EQ(this->machine(key, "000"), kSecondary) << key;
        EXPECT_EQ(this->machine(key, "001"), kPrimary) << key;
    }
    this->expectCopyHoldsTheHosts(this->standard);
    EXPECT_FALSE(this->copyExists(this->holidayHare));
    EXPECT_FALSE(this->nextStartAsks());
}

TYPED_TEST_P(VirtualStoreCases, WhereNothingCanBeWrittenTheUpdateIsSilentAndAskedAgain) {
    this->putGame("old.example", "older.example");
    for (const std::string& key : {this->standard, this->holidayHare}) {
        this->putStoreCopy(key, "000", "copy.example");
        this->putStoreCopy(key, "001", "copy2.example");
    }
    this->backend.lock(Root::LocalMachine, kGameMachineKey);
    this->backend.lock(Root::CurrentUser, this->store(kGameMachineKey));
    Alt alt(this->view(), kPrimary, kSecondary);
    alt.CheckGameRegistry();
    EXPECT_EQ(alt.entries().holidayHare001, "copy2.example");
    EXPECT_TRUE(alt.outdated());

    std::string text = kPrimary;
    EXPECT_FALSE(alt.WriteRegistryString(Root::LocalMachine, this->standard, "001", text));
    EXPECT_EQ(text, "");
    alt.UpdateListServerEntries();
    for (const std::string& key : {this->standard, this->holidayHare}) {
        EXPECT_EQ(this->machine(key, "000"), "old.example") << key;
        EXPECT_EQ(this->copy(key, "001"), "copy2.example") << key;
    }
    EXPECT_TRUE(this->nextStartAsks());
}

// Without a network server name, a version whose keys exist only in the virtual store (the game
// made them there itself) is the game's version.
TYPED_TEST_P(VirtualStoreCases, AVersionKeptOnlyInTheVirtualStoreIsTheGamesVersion) {
    this->putStoreCopy(Alt::standardEditionKey("1.22"), "000", "old.example");
    putEntries(this->raw(), Alt::standardEditionKey("1.21"), "old.example", "older.example");
    Alt alt(this->view(), kPrimary, kSecondary);
    EXPECT_EQ(alt.CheckGameRegistry(), "");
    EXPECT_EQ(alt.gameVersion(), "1.22");
    EXPECT_EQ(alt.entries().standard000, "old.example");
}

REGISTER_TYPED_TEST_SUITE_P(VirtualStoreCases, RightEntriesInReadOnlyMachineKeysAskNothing,
                            OldEntriesInReadOnlyMachineKeysAreRewrittenInTheVirtualStore,
                            RightMachineEntriesShadowedByAnOldCopyAreAskedAndTheCopyRewritten,
                            WritableMachineKeysAreRewrittenAndSoIsAnExistingCopy,
                            WhereNothingCanBeWrittenTheUpdateIsSilentAndAskedAgain,
                            AVersionKeptOnlyInTheVirtualStoreIsTheGamesVersion);

} // namespace regtest
