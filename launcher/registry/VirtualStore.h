#pragma once
// The local machine's game keys as a virtualized program sees them under user account control.
// Windows lets an old 32-bit program without a manifest (the game) write HKLM\SOFTWARE without
// rights by moving the write into the user's virtual store, and its reads then take the virtual
// store's copy of a value first. The launcher reads and writes that same view, so that what it
// checks is what the game reads and what it writes is what the game will read.
#include "registry/Registry.h"

#include <map>
#include <string>

namespace reg {

class VirtualStoreRegistry : public Registry {
public:
    // The virtual store of HKLM\SOFTWARE for a 32-bit program: below WOW6432Node on 64-bit
    // Windows, where the game's machine keys themselves live in the 32-bit view.
    static constexpr const char* kStoreOf32BitSoftware =
        "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\WOW6432Node";
    // On 32-bit Windows there is one view and so no WOW6432Node.
    static constexpr const char* kStoreOfSoftware =
        "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE";

    // storeRoot is the current-user key that stands for HKLM\SOFTWARE.
    VirtualStoreRegistry(Registry& base, std::string storeRoot);

    // The current-user key that holds the virtual store copy of a machine key; empty for a key
    // outside SOFTWARE, which Windows does not virtualize.
    std::string storePath(const std::string& machinePath) const;

    // A machine key opens when it exists in HKLM or in the virtual store; where HKLM refuses the
    // rights asked for it opens with reading rights, as virtualization opens it for the game.
    Key openKey(Root root, const std::string& path, std::uint32_t rights) override;
    // Where HKLM refuses to create a machine key, it is created in the virtual store.
    Key createKey(Root root, const std::string& path) override;
    // A machine value comes from the virtual store's copy when there is one, else from HKLM.
    bool queryValue(Key key, const std::string& name, std::uint32_t& kind, char* buffer,
                    std::size_t capacity, std::size_t& count) override;
    // A machine value goes into HKLM where that is allowed, and into the virtual store when HKLM
    // refuses it or the key has a virtual store copy that would otherwise shadow it.
    bool setValue(Key key, const std::string& name, std::uint32_t kind, const char* data,
                  std::size_t count) override;
    void closeKey(Key key) override;
    void beginWrites() override { m_base.beginWrites(); }
    void endWrites() override { m_base.endWrites(); }
    void finishWrites() override { m_base.finishWrites(); }
    bool exists() const override { return m_base.exists(); }

private:
    struct Open {
        Key real = 0;  // the key in its own root (HKLM or HKCU)
        Key store = 0; // the virtual store copy of a machine key
        std::string storePath;
    };
    Key remember(Open open);
    // Opens with the rights asked for, else with the reading ones among them.
    Key openGranted(Root root, const std::string& path, std::uint32_t rights);

    Registry& m_base;
    std::string m_storeRoot;
    std::map<Key, Open> m_open;
    Key m_nextHandle = 1;
};

} // namespace reg
