#pragma once
// Files that someone else may leave where a picture is looked for and that must never be read
// (Linux): a FIFO with no writer, a link to /dev/zero, and a real bitmap beyond the size limit
// (a sparse file, so it costs no disk).
#include "chattool/support/Bitmap.h"
#include "skinform/RegularFile.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct UnreadableFile {
    const char* kind;
    // Makes the file at path; false when it could not be made.
    bool (*make)(const std::string& path);
};

inline const std::vector<UnreadableFile>& unreadableFiles() {
    static const std::vector<UnreadableFile> files = {
        {"a FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
        {"a link to /dev/zero",
         [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; }},
        {"a bitmap beyond the size limit",
         [](const std::string& path) {
             // A valid 2 x 2 mask with an inside pixel, then zeros up to one byte too many.
             writeBitmap(path, 2, 2, [](int x, int) { return x ? 0u : 0xFFFFFFu; });
             std::error_code error;
             std::filesystem::resize_file(path, glimmer::skinform::kMaxPictureFileBytes + 1, error);
             return !error;
         }},
    };
    return files;
}
