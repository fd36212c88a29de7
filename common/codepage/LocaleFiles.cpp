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

// Where glibc looks when LOCPATH is not set, after its locale archive.
constexpr std::string_view kSystemLocales = "/usr/lib/locale";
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

// Reads the codeset an LC_CTYPE file names; false when it is no regular locale file. The file is
// looked at before it is opened, and opened so that a FIFO put there in its place cannot hold.
bool codesetOfFile(const std::string& path, std::string& codeset) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    bool read = false;
    std::uint32_t header[2 + kCodesetItem + 1];
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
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

bool hasCharacterLocale(std::string_view name, std::string_view locPath) {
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
        return inFolders(parts, foldersOf(locPath));
    }
    // Without a LOCPATH the system's locales count, which this program sees as the game does
    // when it has no LOCPATH either: only the system's own folders are opened then.
    const char* own = std::getenv("LOCPATH");
    if (!own || !*own) {
        return loadsHere(std::string(name));
    }
    return inFolders(parts, {kSystemLocales});
}

} // namespace codepage
