#include "registry/Win32Registry.h"

#include <windows.h>

namespace reg {

namespace {

HKEY rootKey(Root root) {
    return root == Root::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

HKEY toHkey(Key key) {
    return reinterpret_cast<HKEY>(key);
}

Key fromHkey(HKEY key) {
    return reinterpret_cast<Key>(key);
}

// The game is a 32-bit program: a 64-bit build must see the machine keys that it sees. The
// current user's keys, the virtual store among them, are the same in both views.
REGSAM view(Root root) {
    return root == Root::LocalMachine ? KEY_WOW64_32KEY : 0;
}

} // namespace

Key Win32Registry::openKey(Root root, const std::string& path, std::uint32_t rights) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(rootKey(root), path.c_str(), 0, rights | view(root), &key) != ERROR_SUCCESS)
        return 0;
    return fromHkey(key);
}

Key Win32Registry::createKey(Root root, const std::string& path) {
    // RegCreateKeyA takes no access mask, so it would create in the 64-bit view of a 64-bit
    // build; RegCreateKeyExA does the same work and takes the 32-bit view.
    HKEY key = nullptr;
    if (RegCreateKeyExA(rootKey(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        MAXIMUM_ALLOWED | view(root), nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 0;
    return fromHkey(key);
}

bool Win32Registry::queryValue(Key key, const std::string& name, std::uint32_t& kind, char* buffer,
                               std::size_t capacity, std::size_t& count) {
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(capacity);
    if (RegQueryValueExA(toHkey(key), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                         &size) != ERROR_SUCCESS)
        return false;
    kind = type;
    count = size;
    return true;
}

bool Win32Registry::setValue(Key key, const std::string& name, std::uint32_t kind, const char* data,
                             std::size_t count) {
    return RegSetValueExA(toHkey(key), name.c_str(), 0, kind, reinterpret_cast<const BYTE*>(data),
                          static_cast<DWORD>(count)) == ERROR_SUCCESS;
}

void Win32Registry::closeKey(Key key) {
    RegCloseKey(toHkey(key));
}

std::string gameVirtualStore() {
#ifdef _WIN64
    return VirtualStoreRegistry::kStoreOf32BitSoftware;
#else
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    return wow64 ? VirtualStoreRegistry::kStoreOf32BitSoftware
                 : VirtualStoreRegistry::kStoreOfSoftware;
#endif
}

} // namespace reg
