// Both programs' application manifests as the system reads them: an activation context made
// from each executable's manifest resource gives its run level and the systems it supports.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The Windows 10 and Windows 11 entry of supportedOS.
const GUID kWindows10And11 = {
    0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};

// The compatibility elements as Windows 10's SDK lays them out, which the system fills in (the
// older layout that mingw-w64's headers keep lacks MaxVersionTested).
struct CompatibilityElement {
    GUID id;
    DWORD type;
    ULONGLONG maxVersionTested;
};
struct CompatibilityInformation {
    DWORD count;
    CompatibilityElement elements[1];
};

class Manifest : public ::testing::TestWithParam<const wchar_t*> {
protected:
    void SetUp() override {
        ACTCTXW request = {};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = GetParam();
        request.lpResourceName = MAKEINTRESOURCEW(1); // the manifest a process is started with
        context = CreateActCtxW(&request);
        ASSERT_NE(context, INVALID_HANDLE_VALUE)
            << "no manifest resource, error " << GetLastError();
    }
    void TearDown() override {
        if (context != INVALID_HANDLE_VALUE)
            ReleaseActCtx(context);
    }
    // The manifest's text as the executable holds it.
    std::string text() {
        const HMODULE module = LoadLibraryExW(GetParam(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module)
            return {};
        std::string bytes;
        if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
            const HGLOBAL loaded = LoadResource(module, found);
            bytes.assign(static_cast<const char*>(LockResource(loaded)),
                         SizeofResource(module, found));
        }
        FreeLibrary(module);
        return bytes;
    }
    HANDLE context = INVALID_HANDLE_VALUE;
};

TEST_P(Manifest, RunsAsInvokerWithoutAskingForElevation) {
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = {};
    SIZE_T size = 0;
    ASSERT_TRUE(QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &level,
                             sizeof level, &size))
        << GetLastError();
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level.UiAccess, 0u);
}

TEST_P(Manifest, SupportsWindows10And11Only) {
    std::vector<char> buffer(4096);
    SIZE_T size = 0;
    ASSERT_TRUE(QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext,
                             buffer.data(), buffer.size(), &size))
        << GetLastError();
    const auto* info = reinterpret_cast<const CompatibilityInformation*>(buffer.data());
    ASSERT_EQ(size, offsetof(CompatibilityInformation, elements) +
                        info->count * sizeof(CompatibilityElement));
    std::vector<GUID> systems;
    for (DWORD i = 0; i < info->count; ++i)
        if (info->elements[i].type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS)
            systems.push_back(info->elements[i].id);
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_TRUE(IsEqualGUID(systems[0], kWindows10And11));
}

// The game's texts are in the system's ANSI code page, so the programs must not choose UTF-8.
TEST_P(Manifest, LeavesTheAnsiCodePageToTheSystem) {
    const std::string manifest = text();
    ASSERT_NE(manifest.find("requestedExecutionLevel"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos) << manifest;
}

INSTANTIATE_TEST_SUITE_P(Programs, Manifest, ::testing::Values(BGATE_PROGRAM, BGATE_CHAT_PROGRAM));

} // namespace
