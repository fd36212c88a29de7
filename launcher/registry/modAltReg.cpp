/*
 * Works out which version of the game the registry describes, reads the list server addresses of
 * two editions and can overwrite them. CheckGameRegistry settles the version, and the later steps
 * build their key paths from it, so UpdateListServerEntries has to run after it to hit the keys
 * that were checked; until then the version is "1.20". The public steps rest on three small
 * helpers that open a key, use it and close it again before they return, so no key stays open
 * between calls.
 */
#include "registry/modAltReg.h"

#include <utility>

namespace reg {

namespace {
// Tried from first to last, so a name stored under 1.23 wins over one under 1.20. A search that
// finds nothing ends on the last entry, which is also the version the class starts with.
const char* const versions[] = {"1.23", "1.22", "1.21", "1.20"};
const char* const gameRoot = "SOFTWARE\\Epic MegaGames\\Jazz Jackrabbit 2\\";

// Takes off spaces at both ends but no tabs or other white space; a text of spaces alone becomes
// empty.
std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
} // namespace

const char* const modAltReg::kHolidayHareKey =
    "SOFTWARE\\Epic MegaGames\\Jazz Jackrabbit 2 Holiday Hare '98\\1.23\\List Servers";

modAltReg::modAltReg(Registry& registry, std::string primaryHost, std::string secondaryHost)
    : m_registry(registry), m_primaryHost(std::move(primaryHost)),
      m_secondaryHost(std::move(secondaryHost)) {}

std::string modAltReg::gameKey(const std::string& version) {
    return gameRoot + version + "\\Game";
}

std::string modAltReg::standardEditionKey(const std::string& version) {
    return gameRoot + version + "\\List Servers";
}

std::string modAltReg::CheckGameRegistry() {
    std::string name;
    for (const char* version : versions) {
        m_gameVersion = version;
        name.clear();
        ReadRegistryString(Root::CurrentUser, gameKey(m_gameVersion), "NetServerName", name);
        if (!name.empty())
            break;
    }
    // No version holds a name: the game's version is the first whose keys exist, so that the
    // entries checked and rewritten are the ones the game reads.
    if (name.empty()) {
        // When no version has either key the loop runs out and leaves "1.20" chosen, so a version
        // is set in any case.
        for (const char* version : versions) {
            m_gameVersion = version;
            if (keyExists(Root::LocalMachine, standardEditionKey(m_gameVersion)) ||
                keyExists(Root::CurrentUser, gameKey(m_gameVersion)))
                break;
        }
    }
    // The cut to 21 bytes comes before the trim, so leading spaces use up part of the limit: two
    // spaces and 20 letters give 19 letters. A name of spaces alone still settled the version
    // above, yet comes back empty.
    name = trimBlanks(name.substr(0, kServerNameLength));

    // A failed read leaves its string untouched, so without this reset a second check would judge
    // entries left from the first.
    m_entries = {};
    const std::string standard = standardEditionKey(m_gameVersion);
    ReadRegistryString(Root::LocalMachine, standard, "000", m_entries.standard000);
    ReadRegistryString(Root::LocalMachine, standard, "001", m_entries.standard001);
    ReadRegistryString(Root::LocalMachine, kHolidayHareKey, "000", m_entries.holidayHare000);
    ReadRegistryString(Root::LocalMachine, kHolidayHareKey, "001", m_entries.holidayHare001);
    m_outdated = listServerEntriesOutdated(m_entries, m_primaryHost, m_secondaryHost);
    return name;
}

void modAltReg::UpdateListServerEntries() {
    const std::string standard = standardEditionKey(m_gameVersion);
    // Working copies, because WriteRegistryString empties the text it is given when a write fails;
    // the members must keep the hosts.
    std::string secondary = m_secondaryHost;
    std::string primary = m_primaryHost;
    m_registry.beginWrites();
    WriteRegistryString(Root::LocalMachine, standard, "000", secondary);
    WriteRegistryString(Root::LocalMachine, standard, "001", primary);
    // Filled again so that a failed write for the first edition does not store an empty host for
    // the second. Results are not looked at, so one failure stops none of the other writes and
    // endWrites is still reached.
    secondary = m_secondaryHost;
    primary = m_primaryHost;
    WriteRegistryString(Root::LocalMachine, kHolidayHareKey, "000", secondary);
    WriteRegistryString(Root::LocalMachine, kHolidayHareKey, "001", primary);
    m_registry.endWrites();
}

bool modAltReg::keyExists(Root root, const std::string& keyPath) {
    // Reading rights only: a machine key that a player may not write still exists.
    const Key key = m_registry.openKey(root, keyPath, QueryValue);
    if (!key)
        return false;
    m_registry.closeKey(key);
    return true;
}

bool modAltReg::ReadRegistryString(Root root, const std::string& keyPath,
                                   const std::string& valueName, std::string& result) {
    // Asks for the writing rights too. If the registry refuses them, the value counts as not read,
    // even where keyExists, which asks for reading alone, finds the key.
    const Key key = m_registry.openKey(root, keyPath, kKeyRights);
    if (!key)
        return false;
    char buffer[kBufferSize];
    std::uint32_t kind = KindNone;
    std::size_t count = 0;
    const bool read = m_registry.queryValue(key, valueName, kind, buffer, sizeof buffer, count);
    // Closed before the result is judged, so that none of the returns below leaves the key open.
    m_registry.closeKey(key);
    // The launcher reads only string values; any other kind (a damaged or foreign value) would
    // put raw bytes into a text, so it counts as not read.
    if (!read || (kind != KindString && kind != KindExpandString))
        return false;
    // Takes off one terminating zero at most: "host" stored with its zero has count 5 and gives 4
    // characters. The test for zero comes first because an empty value has no last byte to look
    // at.
    if (count > 0 && buffer[count - 1] == '\0')
        --count;
    result.assign(buffer, count);
    return true;
}

// valueText goes both ways: it holds the text to store and is emptied on failure, so a caller that
// needs it afterwards must pass a copy.
bool modAltReg::WriteRegistryString(Root root, const std::string& keyPath,
                                    const std::string& valueName, std::string& valueText) {
    // The key is created only when it cannot be opened.
    Key key = m_registry.openKey(root, keyPath, kKeyRights);
    if (!key)
        key = m_registry.createKey(root, keyPath);
    if (!key) {
        valueText.clear();
        return false;
    }
    // The terminating zero is stored and counted, as string values have it.
    const bool stored =
        m_registry.setValue(key, valueName, KindString, valueText.c_str(), valueText.size() + 1);
    m_registry.closeKey(key);
    if (!stored)
        valueText.clear();
    return stored;
}

} // namespace reg
