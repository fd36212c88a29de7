// The SkinForm library as the tool loads it: by full path, TransparentForm of a mask file.
// Runs natively against libSkinForm.so and under Wine against SkinForm.dll.
#include "chattool/support/Bitmap.h"
#include "chattool/support/HangGuard.h"
#ifndef _WIN32
#include "chattool/support/UnreadableFiles.h"
#endif
#include "skinform/MaskRule.h"
#include "skinform/SkinForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using Pixels = std::set<std::pair<int, int>>;

class SkinFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture's address in the name keeps directories apart between fixtures alive at the
        // same time in one process.
        directory = std::filesystem::temp_directory_path() /
                    ("skinform-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(directory);
#ifdef _WIN32
        std::string libraryPath = SKINFORM_PATH;
        // LoadLibrary wants backslashes in a path, while SKINFORM_PATH may come with forward
        // slashes.
        for (char& c : libraryPath) {
            c = c == '/' ? '\\' : c;
        }
        library = LoadLibraryA(libraryPath.c_str());
        ASSERT_TRUE(library) << SKINFORM_PATH;
        transparentForm = reinterpret_cast<TransparentFormFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "TransparentForm")));
#else
        // RTLD_NOW resolves every symbol here, so a missing one fails the load with a message from
        // dlerror instead of ending a test at its first call. RTLD_LOCAL keeps the library's names
        // out of the global scope, so the functions are fetched with dlsym.
        library = dlopen(SKINFORM_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(library) << dlerror();
        transparentForm =
            reinterpret_cast<TransparentFormFunction>(dlsym(library, "TransparentForm"));
        regionRects =
            reinterpret_cast<SkinFormRegionRectsFunction>(dlsym(library, "SkinFormRegionRects"));
        freeRegion =
            reinterpret_cast<SkinFormFreeRegionFunction>(dlsym(library, "SkinFormFreeRegion"));
        // A fatal failure in SetUp keeps the test body from running, so no test calls through a
        // null pointer.
        ASSERT_TRUE(regionRects && freeRegion);
#endif
        ASSERT_TRUE(transparentForm);
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw when something cannot be deleted.
        // TearDown also runs after a SetUp that failed.
        std::filesystem::remove_all(directory, ignored);
    }

    std::string path(const char* name) const {
        return (directory / name).string();
    }

    // The pixels inside the region made from the file, or nothing when there is no region.
    std::optional<Pixels> inside(const std::string& mask, int width, int height) {
        Pixels pixels;
#ifdef _WIN32
        const HRGN region = transparentForm(mask.c_str());
        if (!region) {
            return std::nullopt;
        }
        // The scan starts one pixel before the picture and ends one past it, so a region that
        // spills over an edge adds pixels the expected set lacks.
        for (int y = -1; y <= height; ++y) {
            for (int x = -1; x <= width; ++x) {
                if (PtInRegion(region, x, y)) {
                    pixels.insert({x, y});
                }
            }
        }
        // The region handle belongs to the caller once TransparentForm has returned it.
        DeleteObject(region);
#else
        (void)width;
        (void)height;
        SkinFormRegion* region = transparentForm(mask.c_str());
        if (!region) {
            // An empty optional means no region at all, which the tests tell apart from a region
            // without pixels.
            return std::nullopt;
        }
        const SkinFormRect* rects = nullptr;
        const int count = regionRects(region, &rects);
        for (int i = 0; i < count; ++i) {
            for (int y = rects[i].y; y < rects[i].y + rects[i].height; ++y) {
                for (int x = rects[i].x; x < rects[i].x + rects[i].width; ++x) {
                    // Inserting fails for a pixel that an earlier rectangle already covered, so
                    // this also checks that the rectangles are disjoint, which the set alone would
                    // hide.
                    EXPECT_TRUE(pixels.insert({x, y}).second) << "rectangles overlap";
                }
            }
        }
        // The rectangles have been copied into pixels by now, so the result does not depend on the
        // region any more.
        freeRegion(region);
#endif
        return pixels;
    }

    std::filesystem::path directory;
    TransparentFormFunction transparentForm = nullptr;
#ifdef _WIN32
    HMODULE library = nullptr;
#else
    void* library = nullptr;
    SkinFormRegionRectsFunction regionRects = nullptr;
    SkinFormFreeRegionFunction freeRegion = nullptr;
#endif
};

TEST_F(SkinFormTest, PixelsOfTheTopLeftColourAreOutsideAndAllOthersInside) {
    struct Case {
        const char* name;
        std::function<std::uint32_t(int, int)> rgbAt;
    };
    const Case cases[] = {
        {"a black body on white",
         [](int x, int y) {
             return (x >= 3 && x < 13 && y >= 2 && y < 7) ? 0x000000u : 0xFFFFFFu;
         }},
        {"a ring on red, in two colours",
         [](int x, int y) {
             // The ring spans x 2 to 17 and y 2 to 9. Its hole, x 6 to 13 and y 4 to 7, is red as
             // well and must stay outside although the ring encloses it: the rule goes by colour,
             // not by being connected to the border.
             if (x < 2 || x >= 18 || y < 2 || y >= 10)
                 return 0xFF0000u;
             if (x >= 6 && x < 14 && y >= 4 && y < 8)
                 return 0xFF0000u;
             return (x + y) % 2 ? 0x0000FFu : 0x00FF00u;
         }},
        {"odd width with padded rows",
         [](int x, int y) {
             // The formula gives 0 at (0, 0), which would make the corner the inside colour, so
             // that pixel is set apart. At (5, 0) it gives 35 % 5 = 0, hence an inside pixel; at
             // (1, 0) it gives 2, hence outside.
             return x == 0 && y == 0 ? 0x123456u : (x * 7 + y * 3) % 5 ? 0x123456u : 0x654321u;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row of 21 pixels takes 63 bytes at 24 bits and is padded to 64, so a reader that
        // ignores padding drifts by a byte with each row.
        const int width = 21, height = 12;
        writeBitmap(path("mask.bmp"), width, height, c.rgbAt);
        Pixels expected;
        const std::uint32_t outside = c.rgbAt(0, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (c.rgbAt(x, y) != outside) {
                    expected.insert({x, y});
                }
            }
        }
        const auto got = inside(path("mask.bmp"), width, height);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, expected);
    }
}

TEST_F(SkinFormTest, NoRegionForAMaskWithNothingInsideOrNoPicture) {
    // With a single colour every pixel matches the top-left one, and the answer is no region
    // rather than an empty one.
    writeBitmap(path("plain.bmp"), 30, 20, [](int, int) { return 0x808080u; });
    EXPECT_FALSE(inside(path("plain.bmp"), 30, 20));

    std::vector<char> truncated = bitmapBytes(30, 20, [](int x, int) { return x * 0x10101u; });
    // 30 bytes end inside the 54 bytes of headers, before any pixel.
    std::vector<char> header(truncated.begin(), truncated.begin() + 30);
    writeFile(path("truncated.bmp"), header);
    // Cut in the pixels: whatever the reader makes of it, nothing breaks.
    truncated.resize(70);
    writeFile(path("cut.bmp"), truncated);
    // The result is dropped on purpose: either answer is accepted as long as the call returns.
    inside(path("cut.bmp"), 30, 20);
    std::vector<char> huge = bitmapBytes(2, 2, [](int x, int) { return x ? 0u : 0xFFFFFFu; });
    huge[18] = huge[19] = huge[20] = 0x7F; // claims a width of about 8 million pixels
    writeFile(path("huge.bmp"), huge);
    writeFile(path("empty.bmp"), {});
    writeFile(path("text.bmp"), {'h', 'e', 'l', 'l', 'o'});
    std::filesystem::create_directory(path("folder.bmp"));

    for (const char* name :
         {"truncated.bmp", "huge.bmp", "empty.bmp", "text.bmp", "folder.bmp", "missing.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(inside(path(name), 30, 20));
    }
    // The helper takes a std::string and cannot pass a null name, so the function is called
    // directly.
    EXPECT_FALSE(transparentForm(nullptr));
}

TEST_F(SkinFormTest, MasksLargerThanTheLimitGiveNoRegion) {
    // One pixel over the limit in width alone keeps the file small. The row has black pixels after
    // its white first one, so a missing region comes from the size and not from a plain picture.
    const int side = glimmer::skinform::kMaxMaskSide + 1;
    writeBitmap(path("big.bmp"), side, 1, [](int x, int) { return x ? 0u : 0xFFFFFFu; });
    EXPECT_FALSE(inside(path("big.bmp"), 0, 0));
}

// Only the corner that the 137 x 64 window covers becomes region, however large the mask:
// a one-bit checkerboard of a side the README allows made millions of rectangles.
TEST_F(SkinFormTest, ALargeMaskIsCutToTheWindow) {
    // Besides two masks larger than the window both ways, one is lower than the window (20 rows)
    // and one narrower (90 columns), so each side is cut separately to the smaller of mask and
    // window.
    const int sizes[][2] = {{2048, 2048}, {4096, 4096}, {300, 20}, {90, 4096}};
    for (const auto& size : sizes) {
        const int width = size[0], height = size[1];
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        // The top-left pixel is white, so white is outside and every black pixel inside.
        writeFile(path("checkers.bmp"),
                  oneBitBitmapBytes(width, height, [](int x, int y) { return (x + y) % 2 == 0; }));
        Pixels expected;
        for (int y = 0; y < std::min(height, glimmer::skinform::kWindowHeight); ++y) {
            for (int x = 0; x < std::min(width, glimmer::skinform::kWindowWidth); ++x) {
                if ((x + y) % 2) {
                    expected.insert({x, y});
                }
            }
        }
        // Declared outside the block so that the guard covers only the call and is gone before the
        // comparison.
        std::optional<Pixels> got;
        {
            HangGuard limit("a " + std::to_string(width) + " x " + std::to_string(height) +
                            " checkerboard mask");
            // The two extra pixels each way let the scan under Windows find region beyond the
            // window's edge. The native build walks the rectangles themselves and ignores both
            // sizes.
            got = inside(path("checkers.bmp"), glimmer::skinform::kWindowWidth + 2,
                         glimmer::skinform::kWindowHeight + 2);
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, expected);
    }
}

// The largest mask the README allows, 4096 x 4096 at 32 bits, is within the size limit.
TEST_F(SkinFormTest, AMaskOfTheLargestSizeAtThirtyTwoBitsIsRead) {
    const int side = glimmer::skinform::kMaxMaskSide;
    // The file is built by hand because bitmapBytes writes only 24-bit pixels. At 4096 a side the
    // pixels alone take 67108864 bytes.
    std::vector<char> bytes(54 + std::size_t(side) * side * 4, 0); // all black
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    // Two 16-bit fields in one write: one plane in the low half, 32 bits a pixel in the high half.
    put32(26, 1 | (32 << 16));
    put32(34, static_cast<std::uint32_t>(bytes.size() - 54));
    // The top row comes last; its first pixel is white, the colour outside.
    put32(54 + std::size_t(side - 1) * side * 4, 0xFFFFFF);
    writeFile(path("largest.bmp"), bytes);
    bytes = {};
    Pixels expected;
    for (int y = 0; y < glimmer::skinform::kWindowHeight; ++y) {
        // Row 0 starts at x = 1 because its first pixel is the white one; everything else in the
        // window is black and so inside. For 137 x 64 that makes 8767 pixels.
        for (int x = y ? 0 : 1; x < glimmer::skinform::kWindowWidth; ++x) {
            expected.insert({x, y});
        }
    }
    const auto got = inside(path("largest.bmp"), glimmer::skinform::kWindowWidth + 2,
                            glimmer::skinform::kWindowHeight + 2);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, expected);
}

#ifndef _WIN32
TEST_F(SkinFormTest, AMaskThatIsNoRegularFileOrTooLargeIsNeverReadOrWaitedOn) {
    for (const auto& file : unreadableFiles()) {
        SCOPED_TRACE(file.kind);
        const std::string mask = path("unreadable.bmp");
        // Each kind is made under the same path, so what the previous round left there has to go
        // first.
        std::filesystem::remove(mask);
        ASSERT_TRUE(file.make(mask));
        // Opening or reading some kinds of file can wait without end; the guard is in place before
        // the call so that such a wait is caught.
        HangGuard limit(std::string("TransparentForm of ") + file.kind);
        EXPECT_FALSE(inside(mask, 2, 2));
    }
}
#endif

} // namespace
