#pragma once
// The game's registry settings: its version, its network server name and the list server
// entries of both editions, with their rewrite. Plain C++ over a Registry.
#include "registry/ListServerCheck.h"
#include "registry/Registry.h"

#include <string>

namespace reg {

class modAltReg {
public:
    // Hosts are Windows-1252 bytes.
    modAltReg(Registry& registry, std::string primaryHost, std::string secondaryHost);

    // Finds the game version and the outdated flag; returns the server name for the name box.
    // Without a server name the version is the first whose list server or Game key exists.
    std::string CheckGameRegistry();
    // Writes both editions' "000" = secondary and "001" = primary, each failure passed over.
    void UpdateListServerEntries();

    // Reads a string value; a value of another kind counts as not read.
    bool ReadRegistryString(Root root, const std::string& keyPath, const std::string& valueName,
                            std::string& result);
    bool WriteRegistryString(Root root, const std::string& keyPath, const std::string& valueName,
                             std::string& valueText);
    bool keyExists(Root root, const std::string& keyPath);

    const std::string& gameVersion() const { return m_gameVersion; }
    bool outdated() const { return m_outdated; }
    const ListServerEntries& entries() const { return m_entries; }

    static std::string gameKey(const std::string& version);
    static std::string standardEditionKey(const std::string& version);
    static const char* const kHolidayHareKey;
    // Open rights of both reads and writes: query and set values, create and enumerate
    // subkeys, notify and create links.
    static constexpr std::uint32_t kKeyRights =
        QueryValue | SetValue | CreateSubKey | EnumerateSubKeys | Notify | CreateLink;
    static constexpr std::size_t kBufferSize = 1024;
    static constexpr std::size_t kServerNameLength = 21;

private:
    Registry& m_registry;
    std::string m_primaryHost;
    std::string m_secondaryHost;
    std::string m_gameVersion = "1.20";
    bool m_outdated = false;
    ListServerEntries m_entries;
};

} // namespace reg
