#pragma once
// The mask and skin files lie beside the tool where anyone may have put them: only a regular
// file of a bounded size is read, and it is opened so that a FIFO or a device never holds the
// caller up. Plain C++ with no Qt, so that the SkinForm library and the window share it.
#include <cstddef>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace glimmer::skinform {

// Room for a 4096 x 4096 bitmap at 32 bits with its headers and a full palette.
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t(4096) * 4096 * 4 + 64 * 1024;

#if defined(_WIN32)

// A plain file (no folder, no device) of at most maxBytes bytes. path: in the ANSI code page.
inline bool isRegularFileWithin(const char* path, std::size_t maxBytes) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        return false;
    }
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        return false;
    }
    const unsigned long long size =
        (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return size <= maxBytes;
}

#else

// Opens path for reading without blocking; the descriptor, or -1 unless it is a regular file
// of at most maxBytes bytes. The type is looked at before the open too, since merely opening
// some devices does something.
inline int openRegularFile(const char* path, std::size_t maxBytes, off_t* size = nullptr) {
    struct stat before {};
    if (!path || ::stat(path, &before) != 0 || !S_ISREG(before.st_mode)) {
        return -1;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // The name may have been pointed elsewhere between the two looks: the descriptor counts.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size < 0 ||
        static_cast<unsigned long long>(opened.st_size) > maxBytes) {
        ::close(fd);
        return -1;
    }
    if (size) {
        *size = opened.st_size;
    }
    return fd;
}

inline bool isRegularFileWithin(const char* path, std::size_t maxBytes) {
    const int fd = openRegularFile(path, maxBytes);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// Reads a regular file of at most maxBytes bytes whole into out (a std::string, QByteArray or
// the like). Bytes that a growing file gains after it was opened are left unread.
template <class Bytes> bool readRegularFile(const char* path, std::size_t maxBytes, Bytes& out) {
    off_t size = 0;
    const int fd = openRegularFile(path, maxBytes, &size);
    if (fd < 0) {
        return false;
    }
    out.resize(static_cast<decltype(out.size())>(size));
    std::size_t got = 0;
    bool readFailed = false;
    while (got < static_cast<std::size_t>(size)) {
        const ssize_t n = ::read(fd, out.data() + got, static_cast<std::size_t>(size) - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        readFailed = n < 0;
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(static_cast<decltype(out.size())>(got)); // a file that shrank meanwhile
    return !readFailed;
}

#endif

} // namespace glimmer::skinform
