// The Win32 backend against the same game cases, run under Wine in a throw-away prefix. On a
// real Windows machine the cases are skipped: they delete the game's keys.
#include "GameRegistryCases.h"
#include "registry/Win32Registry.h"

#include <windows.h>

namespace regtest {

namespace {

bool underWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void deleteGameKeys(HKEY root) {
    HKEY software = nullptr;
    if (RegOpenKeyExA(root, "SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &software) ==
        ERROR_SUCCESS) {
        RegDeleteTreeA(software, "Epic MegaGames");
        RegCloseKey(software);
    }
}

} // namespace

struct Win32Backend {
    reg::Win32Registry win32;
    const bool wine = underWine();
    Win32Backend() {
        if (wine) {
            deleteGameKeys(HKEY_CURRENT_USER);
            deleteGameKeys(HKEY_LOCAL_MACHINE);
        }
    }
    reg::Registry& registry() { return win32; }
    bool usable() const { return wine; }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, GameRegistryCases, Win32Backend);

TEST(Win32Registry, MachineKeysGoToThe32BitViewThatTheGameReads) {
    if (!underWine())
        GTEST_SKIP() << "not a throw-away registry";
    deleteGameKeys(HKEY_LOCAL_MACHINE);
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
