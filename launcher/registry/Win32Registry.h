#pragma once
// The Windows registry through the 8-bit calls, machine keys in the 32-bit view that the game
// itself sees. The launcher wraps it in a VirtualStoreRegistry to see them as the game does.
#include "registry/Registry.h"
#include "registry/VirtualStore.h"

namespace reg {

class Win32Registry : public Registry {
public:
    Key openKey(Root root, const std::string& path, std::uint32_t rights) override;
    Key createKey(Root root, const std::string& path) override;
    bool queryValue(Key key, const std::string& name, std::uint32_t& kind, char* buffer,
                    std::size_t capacity, std::size_t& count) override;
    bool setValue(Key key, const std::string& name, std::uint32_t kind, const char* data,
                  std::size_t count) override;
    void closeKey(Key key) override;
};

// Where the virtual store keeps the game's machine keys on this Windows.
std::string gameVirtualStore();

} // namespace reg
