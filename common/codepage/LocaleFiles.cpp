#include "codepage/LocaleFiles.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace codepage {

namespace {

// The magic number of an LC_CTYPE file, and the place of the codeset among its strings.
constexpr std::uint32_t kCtypeMagic = 0x20090720;
constexpr std::uint32_t kCodesetItem = 14;

struct LocaleName {
    std::string_view language;
    std::string_view territory; // each part with its separator, or empty when left out
    std::string_view codeset;
    std::string normalized;
    std::string_view modifier;
    bool hasCodeset = false;
};

// language[_territory][.codeset][@modifier], as glibc takes it apart.
LocaleName explode(std::string_view name) {
    LocaleName parts;
    std::size_t at = name.find_first_of("_.@");
    parts.language = name.substr(0, at);
    if (at != std::string_view::npos && name[at] == '_') {
        const std::size_t end = name.find_first_of(".@", at + 1);
        parts.territory = name.substr(at, end - at);
        at = end;
    }
    if (at != std::string_view::npos && name[at] == '.') {
        const std::size_t end = name.find('@', at + 1);
        parts.codeset = name.substr(at, end - at);
        parts.hasCodeset = true;
        parts.normalized = '.' + normalizedCodeset(parts.codeset.substr(1));
        at = end;
    }
    if (at != std::string_view::npos && name[at] == '@') {
        parts.modifier = name.substr(at);
    }
    return parts;
}

// Opens a file for reading where it is a regular one, looked at before it is opened and opened
// so that a FIFO put there in its place cannot hold; -1 where not.
int openRegular(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads the codeset an LC_CTYPE file names; false when it is no regular locale file.
bool codesetOfFile(const std::string& path, std::string& codeset) {
    const int fd = openRegular(path);
    if (fd < 0) {
        return false;
    }
    bool read = false;
    std::uint32_t header[2 + kCodesetItem + 1];
    if (::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
        header[0] == kCtypeMagic && header[1] > kCodesetItem) {
        const std::uint32_t offset = header[2 + kCodesetItem];
        char text[64] = {};
        const ssize_t got = ::pread(fd, text, sizeof text - 1, static_cast<off_t>(offset));
        if (got > 0 && std::memchr(text, '\0', static_cast<std::size_t>(got))) {
            codeset = text;
            read = true;
        }
    }
    ::close(fd);
    return read;
}

// Whether one of the folders has the locale, or one of the less specific names glibc falls back
// on (pl_PL.UTF-8 is also found as pl_PL.utf8, pl_PL or pl), with the codeset the name asks for.
bool inFolders(const LocaleName& name, const std::vector<std::string_view>& folders) {
    for (const std::string_view folder : folders) {
        // Every combination of the parts, the normalized codeset standing for the written one.
        for (unsigned parts = 0; parts < 16; ++parts) {
            const bool territory = parts & 1;
            const bool codeset = parts & 2;
            const bool normalized = parts & 4;
            const bool modifier = parts & 8;
            if ((territory && name.territory.empty()) || (codeset && !name.hasCodeset) ||
                (normalized && (!name.hasCodeset || name.normalized == name.codeset)) ||
                (codeset && normalized) || (modifier && name.modifier.empty())) {
                continue;
            }
            std::string path(folder);
            path += '/';
            path += name.language;
            path += territory ? name.territory : std::string_view();
            path += codeset ? name.codeset : std::string_view();
            path += normalized ? std::string_view(name.normalized) : std::string_view();
            path += modifier ? name.modifier : std::string_view();
            path += "/LC_CTYPE";
            std::string found;
            if (!codesetOfFile(path, found)) {
                continue;
            }
            // A name that asks for a codeset loads only a locale of that codeset.
            if (!name.hasCodeset ||
                normalizedCodeset(found) == std::string_view(name.normalized).substr(1)) {
                return true;
            }
        }
    }
    return false;
}

// Whether glibc's locale archive holds the locale under its name, the codeset normalized: the
// archive keeps "pl_PL.utf8" for pl_PL.UTF-8. Its table of names is read whole and looked
// through, not hashed.
bool inArchive(const LocaleName& name, const std::string& archive) {
    std::string wanted(name.language);
    wanted += name.territory;
    wanted += name.hasCodeset && name.codeset.size() > 1 ? std::string_view(name.normalized)
                                                         : name.codeset;
    wanted += name.modifier;
    const int fd = openRegular(archive);
    if (fd < 0) {
        return false;
    }
    constexpr std::uint32_t kArchiveMagic = 0xde020109;
    // magic, serial, then the offset, use and size of the table of names.
    std::uint32_t head[5];
    bool found = false;
    if (::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
        head[0] == kArchiveMagic && head[4] < (1u << 20)) {
        // Each entry: hash value, offset of the name, offset of the locale's record.
        std::vector<std::uint32_t> table(std::size_t(head[4]) * 3);
        const auto bytes = static_cast<ssize_t>(table.size() * sizeof(std::uint32_t));
        if (::pread(fd, table.data(), std::size_t(bytes), off_t(head[2])) == bytes) {
            for (std::size_t i = 0; i < head[4] && !found; ++i) {
                const std::uint32_t nameOffset = table[3 * i + 1];
                char text[258] = {};
                if (nameOffset == 0 || ::pread(fd, text, wanted.size() + 1, off_t(nameOffset)) !=
                                           static_cast<ssize_t>(wanted.size() + 1)) {
                    continue;
                }
                found = std::string_view(text, wanted.size() + 1) ==
                        std::string_view(wanted.c_str(), wanted.size() + 1);
            }
        }
    }
    ::close(fd);
    return found;
}

std::vector<std::string_view> foldersOf(std::string_view locPath) {
    std::vector<std::string_view> folders;
    for (std::size_t at = 0; at <= locPath.size();) {
        const std::size_t end = std::min(locPath.find(':', at), locPath.size());
        if (end > at) {
            folders.push_back(locPath.substr(at, end - at));
        }
        at = end + 1;
    }
    return folders;
}

// What this program's own C library finds among the system's locales, its archive included.
bool loadsHere(const std::string& name) {
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return false;
    }
    ::freelocale(locale);
    return true;
}

} // namespace

std::string normalizedCodeset(std::string_view codeset) {
    std::string normalized;
    bool onlyDigits = true;
    for (const char c : codeset) {
        // In the C locale, whatever locale this program runs in.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            normalized += static_cast<char>(c | 0x20);
            onlyDigits = false;
        } else if (c >= '0' && c <= '9') {
            normalized += c;
        }
    }
    return onlyDigits ? "iso" + normalized : normalized;
}

bool hasCharacterLocale(std::string_view name, std::string_view locPath,
                        const SystemLocales& system) {
    if (name == "C" || name == "POSIX") {
        return true;
    }
    // glibc takes no name that could lead out of the locale folders, and none that long.
    if (name.empty() || name.size() > 255 || name.find('/') != std::string_view::npos ||
        name == "." || name == "..") {
        return false;
    }
    const LocaleName parts = explode(name);
    if (parts.language.empty()) {
        return false;
    }
    if (!locPath.empty()) {
        // LOCPATH's folders first, then the system's folder; its archive is not looked at then.
        std::vector<std::string_view> folders = foldersOf(locPath);
        folders.push_back(system.folder);
        return inFolders(parts, folders);
    }
    // Without a LOCPATH the system's locales count, which this program's own C library sees as
    // the game's does when this program has no LOCPATH either.
    const char* own = std::getenv("LOCPATH");
    const SystemLocales standard;
    if ((!own || !*own) && system.archive == standard.archive && system.folder == standard.folder) {
        return loadsHere(std::string(name));
    }
    return inArchive(parts, system.archive) || inFolders(parts, {system.folder});
}

} // namespace codepage
