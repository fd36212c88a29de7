// The version resource of bgate.exe as Windows reads it: numbers and texts from the project's
// one version number.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>

namespace {

// Each test gets its own copy of the executable's version block, read by SetUp into data.
// VerQueryValueW hands back pointers into that buffer, so data must not be resized while a result
// is in use.
class VersionResource : public ::testing::Test {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
        // A size of zero means the call failed; a fatal failure here also keeps the test body from
        // running on an empty buffer.
        ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
        data.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(program, 0, size, data.data()));
    }
    std::wstring text(const wchar_t* name) {
        void* value = nullptr;
        UINT length = 0;
        // The block is keyed by language 0x0409 (US English) and code page 0x04B0 (1200, Unicode);
        // strings stored under another pair come back as <missing>.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(data.data(), path.c_str(), &value, &length) || length == 0)
            return L"<missing>";
        return std::wstring(static_cast<const wchar_t*>(value));
    }
    const wchar_t* program = BGATE_PROGRAM;
    std::vector<char> data;
};

TEST_F(VersionResource, FileAndProductVersionAre3300) {
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Major version in the high word, minor in the low: 3.3 is 0x00030003.
    EXPECT_EQ(fixed->dwFileVersionMS, (3u << 16) | 3u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, (3u << 16) | 3u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
}

TEST_F(VersionResource, TheTextFieldsShowTheVersionAs303) {
    // The text pads the minor number to two digits, unlike the numeric field's plain 3.
    EXPECT_EQ(text(L"FileVersion"), L"3.03");
    EXPECT_EQ(text(L"ProductVersion"), L"3.03");
    EXPECT_EQ(text(L"ProductName"), L"Brindlegate");
    EXPECT_EQ(text(L"OriginalFilename"), L"bgate.exe");
}

} // namespace
