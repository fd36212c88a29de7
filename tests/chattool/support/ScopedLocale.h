/*
 * Clears the process's locale variables, sets those the caller names, and puts the earlier values
 * back when the object goes out of scope.
 */
#pragma once
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The locale variables of this process, which a game started meanwhile inherits.
class ScopedLocale {
public:
    ScopedLocale(const char* lcAll, const char* lang) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // Copied because getenv's pointer may not survive the unsetenv below; nullopt records
            // a variable that was unset, as distinct from empty.
            m_saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        // An empty argument leaves its variable unset, so ("pl_PL.UTF-8", "") yields LC_ALL alone.
        if (*lcAll)
            ::setenv("LC_ALL", lcAll, 1);
        if (*lang)
            ::setenv("LANG", lang, 1);
    }
    ~ScopedLocale() {
        for (std::size_t i = 0; i < m_saved.size(); ++i) {
            if (m_saved[i])
                ::setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    // Entry i belongs to kNames[i].
    std::vector<std::optional<std::string>> m_saved;
};
