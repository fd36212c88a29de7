/*
 * Shows a machine key below SOFTWARE and its copy under a current-user root as one key. Opening
 * pairs up to two handles of the base registry behind one handle of this class; reads try the copy
 * first, and writes go to the machine key and, where needed, to the copy. Other keys use the real
 * handle alone. Handles given out here mean nothing to the base registry and must be closed
 * through closeKey here, which closes both base handles.
 */
#include "registry/VirtualStore.h"

#include "registry/ListServerCheck.h"

#include <utility>

namespace reg {

namespace {

constexpr std::uint32_t kReadRights = QueryValue | EnumerateSubKeys | Notify;
constexpr std::uint32_t kAllRights =
    QueryValue | SetValue | CreateSubKey | EnumerateSubKeys | Notify | CreateLink;
const std::string kSoftware = "software";

} // namespace

VirtualStoreRegistry::VirtualStoreRegistry(Registry& base, std::string storeRoot)
    : m_base(base), m_storeRoot(std::move(storeRoot)) {}

std::string VirtualStoreRegistry::storePath(const std::string& machinePath) const {
    // Key names ignore case; only what lies below SOFTWARE is virtualized.
    if (toLower1252(machinePath.substr(0, kSoftware.size())) != kSoftware)
        return {};
    const std::string rest = machinePath.substr(kSoftware.size());
    // The prefix must end at a separator: "Software\Games" gives the store root plus "\Games",
    // while "SoftwareX" is a different key and gives an empty path.
    if (!rest.empty() && rest[0] != '\\')
        return {};
    return m_storeRoot + rest;
}

Key VirtualStoreRegistry::remember(Open open) {
    // Handles count up from 1 and are not reused, so 0 stays free to mean no key and a closed
    // handle is no longer found.
    const Key handle = m_nextHandle++;
    m_open[handle] = std::move(open);
    return handle;
}

Key VirtualStoreRegistry::openGranted(Root root, const std::string& path, std::uint32_t rights) {
    Key key = m_base.openKey(root, path, rights);
    // A second try needs both reading and other rights in the request: QueryValue | SetValue falls
    // back to QueryValue, but SetValue alone has nothing to fall back to.
    if (!key && (rights & kReadRights) && (rights & ~kReadRights))
        key = m_base.openKey(root, path, rights & kReadRights);
    return key;
}

Key VirtualStoreRegistry::openKey(Root root, const std::string& path, std::uint32_t rights) {
    if (root != Root::LocalMachine || storePath(path).empty()) {
        const Key key = m_base.openKey(root, path, rights);
        return key ? remember(Open{key, 0, {}}) : 0;
    }
    Open open;
    open.storePath = storePath(path);
    open.real = openGranted(root, path, rights);
    open.store = openGranted(Root::CurrentUser, open.storePath, rights);
    if (!open.real && !open.store)
        return 0;
    return remember(std::move(open));
}

Key VirtualStoreRegistry::createKey(Root root, const std::string& path) {
    Open open;
    open.real = m_base.createKey(root, path);
    if (root == Root::LocalMachine) {
        open.storePath = storePath(path);
        if (!open.storePath.empty()) {
            // An existing copy is opened even when the machine key was created, because setValue
            // must know of it to keep it in step. A new copy is made only when neither key could
            // be had.
            open.store = openGranted(Root::CurrentUser, open.storePath, kAllRights);
            if (!open.real && !open.store)
                open.store = m_base.createKey(Root::CurrentUser, open.storePath);
        }
    }
    if (!open.real && !open.store)
        return 0;
    return remember(std::move(open));
}

bool VirtualStoreRegistry::queryValue(Key key, const std::string& name, std::uint32_t& kind,
                                      char* buffer, std::size_t capacity, std::size_t& count) {
    const auto open = m_open.find(key);
    if (open == m_open.end())
        return false;
    if (open->second.store &&
        m_base.queryValue(open->second.store, name, kind, buffer, capacity, count))
        return true;
    // The fallback works value by value: a copy that lacks this name still lets the machine key's
    // value through.
    return open->second.real &&
           m_base.queryValue(open->second.real, name, kind, buffer, capacity, count);
}

bool VirtualStoreRegistry::setValue(Key key, const std::string& name, std::uint32_t kind,
                                    const char* data, std::size_t count) {
    const auto found = m_open.find(key);
    if (found == m_open.end())
        return false;
    // A reference, so that a store key created below stays in the map for later reads and for
    // closeKey.
    Open& open = found->second;
    const bool inMachine = open.real && m_base.setValue(open.real, name, kind, data, count);
    // The machine write settles it when the key has no place in the store, or when it succeeded
    // and no copy is open.
    if (open.storePath.empty() || (inMachine && !open.store))
        return inMachine;
    // HKLM refused, or a copy in the virtual store would go on hiding the new value from the game.
    if (!open.store)
        open.store = m_base.createKey(Root::CurrentUser, open.storePath);
    const bool inStore = open.store && m_base.setValue(open.store, name, kind, data, count);
    return inMachine || inStore;
}

void VirtualStoreRegistry::closeKey(Key key) {
    const auto open = m_open.find(key);
    if (open == m_open.end())
        return;
    if (open->second.real)
        m_base.closeKey(open->second.real);
    if (open->second.store)
        m_base.closeKey(open->second.store);
    m_open.erase(open);
}

} // namespace reg
