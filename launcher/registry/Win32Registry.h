#pragma once
// The Windows registry through the 8-bit calls, in the 32-bit view that the game itself sees.
#include "registry/Registry.h"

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

} // namespace reg
