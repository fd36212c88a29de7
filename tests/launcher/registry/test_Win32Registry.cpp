// The Win32 backend against the same game cases, run under Wine in a throw-away prefix. On a
// real Windows machine the cases are skipped: they delete the game's keys.
#include "GameRegistryCases.h"
#include "VirtualStoreCases.h"
#include "registry/Win32Registry.h"
#include "support/KeyRights.h"

#include <windows.h>

namespace regtest {

namespace {

bool underWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void deleteGameKeys(HKEY root, const std::string& parent = "SOFTWARE") {
    // A test that made them read-only gives the rights back first.
    const REGSAM view = root == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0;
    key_rights_set_tree(root, (parent + "\\Epic MegaGames").c_str(), view, 0);
    HKEY software = nullptr;
    if (RegOpenKeyExA(root, parent.c_str(), 0, KEY_ALL_ACCESS | view, &software) == ERROR_SUCCESS) {
        RegDeleteTreeA(software, "Epic MegaGames");
        RegCloseKey(software);
    }
}

void deleteAllGameKeys() {
    deleteGameKeys(HKEY_CURRENT_USER);
    deleteGameKeys(HKEY_LOCAL_MACHINE);
    deleteGameKeys(HKEY_CURRENT_USER, reg::gameVirtualStore());
}

} // namespace

struct Win32Backend {
    reg::Win32Registry win32;
    const bool wine = underWine();
    Win32Backend() {
        if (wine)
            deleteAllGameKeys();
    }
    reg::Registry& registry() { return win32; }
    bool usable() const { return wine; }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, GameRegistryCases, Win32Backend);

// The launcher's view of the Win32 registry, with the game's machine keys made read-only as user
// account control leaves them. Wine has no virtualization: what is exercised is the launcher's
// own reading and writing of the virtual store, over keys whose rights Wine's server enforces
// (while this program runs, one wineserver keeps them).
struct Win32VirtualBackend {
    reg::Win32Registry win32;
    reg::VirtualStoreRegistry store{win32, reg::gameVirtualStore()};
    const bool wine = underWine();
    Win32VirtualBackend() {
        if (wine)
            deleteAllGameKeys();
    }
    ~Win32VirtualBackend() {
        if (wine)
            deleteAllGameKeys();
    }
    reg::VirtualStoreRegistry& view() { return store; }
    reg::Registry& raw() { return win32; }
    void lock(Root root, const std::string& path) {
        const bool machine = root == Root::LocalMachine;
        ASSERT_TRUE(key_rights_set_tree(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                        path.c_str(), machine ? KEY_WOW64_32KEY : 0, 1))
            << path;
        // The fixture must really refuse: a write that got through would prove nothing.
        const reg::Key key = win32.openKey(root, path, reg::SetValue);
        EXPECT_EQ(key, 0u) << path << " is still writable";
        if (key)
            win32.closeKey(key);
    }
    bool usable() const { return wine; }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, VirtualStoreCases, Win32VirtualBackend);

TEST(Win32Registry, TheVirtualStoreOfThe32BitGameIsBelowWow6432Node) {
    EXPECT_EQ(reg::gameVirtualStore(),
              "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\WOW6432Node");
}

TEST(Win32Registry, MachineKeysGoToThe32BitViewThatTheGameReads) {
    if (!underWine())
        GTEST_SKIP() << "not a throw-away registry";
    deleteAllGameKeys();
    reg::Win32Registry win32;
    Alt alt(win32, kPrimary, kSecondary);
    alt.CheckGameRegistry();
    alt.UpdateListServerEntries();

    // Seen from the 64-bit view, the keys live under Wow6432Node, where a 32-bit game finds them.
    HKEY key = nullptr;
    const std::string path = std::string("SOFTWARE\\Wow6432Node\\") + (Alt::kHolidayHareKey + 9);
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key),
        ERROR_SUCCESS);
    char buffer[64] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "001", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(buffer), kPrimary);
    EXPECT_EQ(size, kPrimary.size() + 1) << "the terminating zero is stored";
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, Alt::kHolidayHareKey, 0,
                            KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key),
              ERROR_SUCCESS)
        << "nothing is written into the 64-bit view";
}

} // namespace regtest
