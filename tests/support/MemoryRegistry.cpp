/*
 * Answers the Registry interface from maps: openKey and createKey fold the path, check the rights
 * and hand out a handle, through which queryValue and setValue reach the key's values. Rights are
 * fixed when the handle is made, so a later setReadOnly does not affect handles already open. put,
 * text and hasKey go around handles, rights and the write log, so a test can prepare and inspect
 * contents directly.
 */
#include "support/MemoryRegistry.h"

#include "registry/ListServerCheck.h"

#include <cstring>

namespace reg {

std::string MemoryRegistry::fold(const std::string& text) {
    return toLower1252(text);
}

// Handles count up from 1 and a closed one is not given out again, which leaves 0 free to mean
// failure.
Key MemoryRegistry::newHandle(KeyId id, std::string shownPath, std::uint32_t rights) {
    const Key handle = m_nextHandle++;
    m_open[handle] = OpenKey{std::move(id), std::move(shownPath), rights};
    return handle;
}

// Each pass takes a longer prefix: "a\b\c" gives "a", "a\b" and "a\b\c", the last when find
// returns npos and substr takes the whole path.
void MemoryRegistry::createWithParents(const KeyId& id) {
    std::string::size_type end = 0;
    do {
        end = id.path.find('\\', end + 1);
        // operator[] adds a missing key without values and leaves an existing key's values alone.
        m_keys[KeyId{id.root, id.path.substr(0, end)}];
    } while (end != std::string::npos);
}

namespace {
constexpr std::uint32_t kReadRights = QueryValue | EnumerateSubKeys | Notify;
constexpr std::uint32_t kAllRights = 0x3F;
} // namespace

// The nearest mark wins, starting at the key itself: with "a" read-only and "a\b" writable,
// "a\b\c" is writable but "a\x" is not. With no mark up to the root, the answer is true.
bool MemoryRegistry::writable(const KeyId& id) const {
    std::string path = id.path;
    for (;;) {
        const auto mark = m_writable.find(KeyId{id.root, path});
        if (mark != m_writable.end())
            return mark->second;
        if (path.empty())
            return true;
        const auto slash = path.rfind('\\');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
}

Key MemoryRegistry::openKey(Root root, const std::string& path, std::uint32_t rights) {
    const KeyId id{root, fold(path)};
    if (!m_keys.count(id))
        return 0;
    // One right beyond the reading ones refuses the whole open; the request is not cut down to
    // what is allowed.
    if (!writable(id) && (rights & ~kReadRights))
        return 0;
    return newHandle(id, path, rights);
}

Key MemoryRegistry::createKey(Root root, const std::string& path) {
    const KeyId id{root, fold(path)};
    if (!m_keys.count(id)) {
        // Creating a key takes the right to create subkeys of the nearest key that exists.
        KeyId parent = id;
        while (!parent.path.empty() && !m_keys.count(parent)) {
            const auto slash = parent.path.rfind('\\');
            parent.path = slash == std::string::npos ? std::string() : parent.path.substr(0, slash);
        }
        // The loop may end at the empty path, the root, whose own mark then decides.
        if (path.empty() || !writable(parent))
            return 0;
        createWithParents(id);
    }
    // Asked for everything it may have, as MAXIMUM_ALLOWED asks: an existing key that may not be
    // written opens for reading.
    return newHandle(id, path, writable(id) ? kAllRights : kReadRights);
}

bool MemoryRegistry::queryValue(Key key, const std::string& name, std::uint32_t& kind, char* buffer,
                                std::size_t capacity, std::size_t& count) {
    const auto open = m_open.find(key);
    if (open == m_open.end() || !(open->second.rights & QueryValue))
        return false;
    const Values& values = m_keys[open->second.id];
    const auto value = values.find(fold(name));
    // A value larger than the buffer fails before kind, count or buffer is touched.
    if (value == values.end() || value->second.bytes.size() > capacity)
        return false;
    kind = value->second.kind;
    count = value->second.bytes.size();
    std::memcpy(buffer, value->second.bytes.data(), count);
    return true;
}

bool MemoryRegistry::setValue(Key key, const std::string& name, std::uint32_t kind,
                              const char* data, std::size_t count) {
    const auto open = m_open.find(key);
    if (open == m_open.end() || !(open->second.rights & SetValue))
        return false;
    std::string bytes(data, count);
    m_keys[open->second.id][fold(name)] = Value{kind, bytes};
    // The log keeps path and name as the caller spelled them, while the maps use the folded forms.
    m_writes.push_back(Write{open->second.id.root, open->second.shownPath, name, bytes});
    return true;
}

void MemoryRegistry::closeKey(Key key) {
    m_open.erase(key);
}

void MemoryRegistry::put(Root root, const std::string& path, const std::string& name,
                         std::string bytes, std::uint32_t kind) {
    const KeyId id{root, fold(path)};
    createWithParents(id);
    m_keys[id][fold(name)] = Value{kind, std::move(bytes)};
}

bool MemoryRegistry::hasKey(Root root, const std::string& path) const {
    return m_keys.count(KeyId{root, fold(path)}) != 0;
}

std::string MemoryRegistry::text(Root root, const std::string& path,
                                 const std::string& name) const {
    const auto key = m_keys.find(KeyId{root, fold(path)});
    if (key == m_keys.end())
        return {};
    const auto value = key->second.find(fold(name));
    if (value == key->second.end())
        return {};
    std::string bytes = value->second.bytes;
    // Takes off one zero at most, so bytes put without a terminator come back whole.
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    return bytes;
}

void MemoryRegistry::setReadOnly(Root root, bool readOnly) {
    m_writable[KeyId{root, std::string()}] = !readOnly;
}

void MemoryRegistry::setReadOnly(Root root, const std::string& path, bool readOnly) {
    m_writable[KeyId{root, fold(path)}] = !readOnly;
}

} // namespace reg
