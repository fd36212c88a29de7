#include "support/MemoryRegistry.h"

#include "registry/ListServerCheck.h"

#include <cstring>

namespace reg {

std::string MemoryRegistry::fold(const std::string& text) {
    return toLower1252(text);
}

Key MemoryRegistry::newHandle(KeyId id, std::string shownPath, std::uint32_t rights) {
    const Key handle = nextHandle_++;
    open_[handle] = OpenKey{std::move(id), std::move(shownPath), rights};
    return handle;
}

void MemoryRegistry::createWithParents(const KeyId& id) {
    std::string::size_type end = 0;
    do {
        end = id.path.find('\\', end + 1);
        keys_[KeyId{id.root, id.path.substr(0, end)}];
    } while (end != std::string::npos);
}

Key MemoryRegistry::openKey(Root root, const std::string& path, std::uint32_t rights) {
    const KeyId id{root, fold(path)};
    if (!keys_.count(id))
        return 0;
    if (readOnly_[static_cast<int>(root)] && (rights & ~(QueryValue | EnumerateSubKeys | Notify)))
        return 0;
    return newHandle(id, path, rights);
}

Key MemoryRegistry::createKey(Root root, const std::string& path) {
    const KeyId id{root, fold(path)};
    if (!keys_.count(id)) {
        if (readOnly_[static_cast<int>(root)] || path.empty())
            return 0;
        createWithParents(id);
    }
    const std::uint32_t rights =
        readOnly_[static_cast<int>(root)] ? QueryValue | EnumerateSubKeys | Notify : 0x3F;
    return newHandle(id, path, rights);
}

bool MemoryRegistry::queryValue(Key key, const std::string& name, std::uint32_t& kind, char* buffer,
                                std::size_t capacity, std::size_t& count) {
    const auto open = open_.find(key);
    if (open == open_.end() || !(open->second.rights & QueryValue))
        return false;
    const Values& values = keys_[open->second.id];
    const auto value = values.find(fold(name));
    if (value == values.end() || value->second.bytes.size() > capacity)
        return false;
    kind = value->second.kind;
    count = value->second.bytes.size();
    std::memcpy(buffer, value->second.bytes.data(), count);
    return true;
}

bool MemoryRegistry::setValue(Key key, const std::string& name, std::uint32_t kind,
                              const char* data, std::size_t count) {
    const auto open = open_.find(key);
    if (open == open_.end() || !(open->second.rights & SetValue))
        return false;
    std::string bytes(data, count);
    keys_[open->second.id][fold(name)] = Value{kind, bytes};
    writes_.push_back(Write{open->second.id.root, open->second.shownPath, name, bytes});
    return true;
}

void MemoryRegistry::closeKey(Key key) {
    open_.erase(key);
}

void MemoryRegistry::put(Root root, const std::string& path, const std::string& name,
                         std::string bytes, std::uint32_t kind) {
    const KeyId id{root, fold(path)};
    createWithParents(id);
    keys_[id][fold(name)] = Value{kind, std::move(bytes)};
}

bool MemoryRegistry::hasKey(Root root, const std::string& path) const {
    return keys_.count(KeyId{root, fold(path)}) != 0;
}

std::string MemoryRegistry::text(Root root, const std::string& path,
                                 const std::string& name) const {
    const auto key = keys_.find(KeyId{root, fold(path)});
    if (key == keys_.end())
        return {};
    const auto value = key->second.find(fold(name));
    if (value == key->second.end())
        return {};
    std::string bytes = value->second.bytes;
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    return bytes;
}

void MemoryRegistry::setReadOnly(Root root, bool readOnly) {
    readOnly_[static_cast<int>(root)] = readOnly;
}

} // namespace reg
