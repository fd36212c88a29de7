// Prints CodePageMapsOfWindows.h from the code page library it is built with. The fixture is the
// Windows build's, run under Wine (with WINEPREFIX set as scripts/test-win32.sh sets it):
//   wine build-win32/tests/common/print_codepage_maps.exe | tr -d '\r' >
//   tests/common/codepage/CodePageMapsOfWindows.h
#include "common/codepage/CodePageMaps.h"

#include <cstdio>

int main() {
    std::puts(
        "#pragma once\n"
        "// The maps of each code page as WideCharToMultiByte (WC_NO_BEST_FIT_CHARS, \"?\")\n"
        "// and MultiByteToWideChar give them under Wine 8, made by print_codepage_maps.cpp.\n"
        "#include \"common/codepage/CodePageMaps.h\"\n\n"
        "namespace codepagemaps {\n\n"
        "struct Fixture {\n"
        "    unsigned codePage;\n"
        "    Maps maps;\n"
        "};\n"
        "inline constexpr Fixture kOfWindows[] = {");
    for (const unsigned codePage : codepagemaps::kCodePages) {
        const codepagemaps::Maps maps = codepagemaps::mapsOf(codePage);
        std::printf("    {%u,\n     {{", codePage);
        for (const auto* blocks : {&maps.written, &maps.read}) {
            for (std::size_t i = 0; i < blocks->size(); ++i) {
                std::printf("%s0x%016llXull",
                            i == 0       ? ""
                            : i % 3 == 0 ? ",\n       "
                                         : ", ",
                            static_cast<unsigned long long>((*blocks)[i]));
            }
            std::printf("%s", blocks == &maps.written ? "},\n      {" : "}}},\n");
        }
    }
    std::puts("};\n\n} // namespace codepagemaps");
}
