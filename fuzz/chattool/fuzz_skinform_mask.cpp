// Any bytes as mainmask.bmp: TransparentForm gives a region inside both the picture and the
// 137 x 64 window, or none. Half of the inputs are raw files (the seeds in corpus/ are real
// masks, large and damaged ones among them); the other half are well-formed bitmaps, some
// larger than the window, whose size and pixels come from the input, since Qt's reader
// itself is not instrumented to steer the fuzzer.
#include "skinform/MaskRule.h"
#include "skinform/SkinForm.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open()) {
        return 0;
    }
    file.resize(0);
    file.seek(0);
    QByteArray bytes;
    int width = 0, height = 0;
    if (size >= 3 && (data[0] & 1)) {
        width = data[1] % 200 + 1;
        height = data[2] % 100 + 1;
        const int rowSize = (width * 3 + 3) / 4 * 4;
        const auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                bytes.append(static_cast<char>((v >> (8 * i)) & 0xFF));
            }
        };
        bytes.append("BM");
        u32(54 + rowSize * height);
        u32(0);
        u32(54);
        u32(40);
        u32(width);
        u32(height);
        u32(1 | (24 << 16));
        u32(0);
        u32(rowSize * height);
        u32(2835);
        u32(2835);
        u32(0);
        u32(0);
        // Few colours, so that runs of inside and outside pixels form.
        for (int i = 0; i < rowSize * height; ++i) {
            const std::uint8_t b = size > 3 ? data[3 + i % (size - 3)] : 0;
            bytes.append(static_cast<char>(b & 0x81));
        }
    } else {
        bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    file.write(bytes);
    file.flush();
    SkinFormRegion* region = TransparentForm(QFile::encodeName(file.fileName()).constData());
    if (region) {
        const SkinFormRect* rects = nullptr;
        const int32_t count = SkinFormRegionRects(region, &rects);
        for (int32_t i = 0; i < count; ++i) {
            const bool outside =
                (width > 0 && (rects[i].x + rects[i].width > width || rects[i].y >= height)) ||
                rects[i].x + rects[i].width > glimmer::skinform::kWindowWidth ||
                rects[i].y >= glimmer::skinform::kWindowHeight;
            if (rects[i].x < 0 || rects[i].y < 0 || rects[i].width <= 0 || rects[i].height != 1 ||
                outside) {
                __builtin_trap();
            }
        }
        SkinFormFreeRegion(region);
    }
    return 0;
}
