#pragma once
// A registry held in memory, for tests: keys and value names are matched without regard to
// case as the real registry does; a root or a key can be made read-only, as user account control
// makes HKLM, and every stored value is logged.
#include "registry/Registry.h"

#include <map>
#include <string>
#include <vector>

namespace reg {

class MemoryRegistry : public Registry {
public:
    struct Value {
        std::uint32_t kind = KindString;
        std::string bytes;
    };
    struct Write {
        Root root;
        std::string path;
        std::string name;
        std::string bytes;
    };

    Key openKey(Root root, const std::string& path, std::uint32_t rights) override;
    Key createKey(Root root, const std::string& path) override;
    bool queryValue(Key key, const std::string& name, std::uint32_t& kind, char* buffer,
                    std::size_t capacity, std::size_t& count) override;
    bool setValue(Key key, const std::string& name, std::uint32_t kind, const char* data,
                  std::size_t count) override;
    void closeKey(Key key) override;

    // Puts a value in place without going through the interface (creates the key).
    void put(Root root, const std::string& path, const std::string& name, std::string bytes,
             std::uint32_t kind = KindString);
    // A string value as the registry holds it: the text and its terminating zero.
    void putString(Root root, const std::string& path, const std::string& name,
                   const std::string& text) {
        put(root, path, name, text + '\0');
    }
    bool hasKey(Root root, const std::string& path) const;
    // The stored text of a string value without its terminating zero; empty when missing.
    std::string text(Root root, const std::string& path, const std::string& name) const;

    // Like a user without administrator rights: keys of the root open for reading only, and
    // nothing can be created or stored there.
    void setReadOnly(Root root, bool readOnly);
    // The same for one key and the keys below it, unless one of those is given rights of its
    // own: no value can be stored in them and no key created under them, as Windows refuses.
    void setReadOnly(Root root, const std::string& path, bool readOnly);

    const std::vector<Write>& writes() const { return m_writes; }
    std::size_t openKeys() const { return m_open.size(); }

private:
    using Values = std::map<std::string, Value>; // by value name in small letters
    struct KeyId {
        Root root;
        std::string path; // in small letters
        bool operator<(const KeyId& other) const {
            return root != other.root ? root < other.root : path < other.path;
        }
    };
    struct OpenKey {
        KeyId id;
        std::string shownPath;
        std::uint32_t rights;
    };

    static std::string fold(const std::string& text);
    Key newHandle(KeyId id, std::string shownPath, std::uint32_t rights);
    void createWithParents(const KeyId& id);
    // Whether the key (or, where it has no rights of its own, the nearest key above it) may be
    // written to.
    bool writable(const KeyId& id) const;

    std::map<KeyId, Values> m_keys;
    std::map<Key, OpenKey> m_open;
    Key m_nextHandle = 1;
    std::map<KeyId, bool> m_writable; // keys with rights of their own; "" is the root
    std::vector<Write> m_writes;
};

} // namespace reg
