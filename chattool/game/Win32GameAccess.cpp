#include "game/Win32GameAccess.h"

#include <cstdint>
#include <windows.h>
#include <winternl.h>

namespace glimmer {

namespace {

class Win32Process : public GameProcess {
public:
    Win32Process(HANDLE process, unsigned codePage) : m_process(process), m_codePage(codePage) {}
    ~Win32Process() override { CloseHandle(m_process); }
    Win32Process(const Win32Process&) = delete;
    Win32Process& operator=(const Win32Process&) = delete;

    bool read(std::uintptr_t address, void* buffer, std::size_t size) override {
        SIZE_T done = 0;
        return ReadProcessMemory(m_process, reinterpret_cast<LPCVOID>(address), buffer, size,
                                 &done) &&
               done == size;
    }
    bool write(std::uintptr_t address, const void* buffer, std::size_t size) override {
        SIZE_T done = 0;
        return WriteProcessMemory(m_process, reinterpret_cast<LPVOID>(address), buffer, size,
                                  &done) &&
               done == size;
    }
    unsigned ansiCodePage() const override { return m_codePage; }

private:
    HANDLE m_process;
    unsigned m_codePage;
};

bool runsUnderWine() {
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

template <class Value> bool readValue(HANDLE process, std::uintptr_t address, Value& value) {
    SIZE_T done = 0;
    return ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), &value, sizeof value,
                             &done) &&
           done == sizeof value;
}

// Where a process block keeps what is read of it, in its 32-bit and its 64-bit form.
struct BlockLayout {
    bool is32;
    std::uintptr_t imageBase() const { return is32 ? 0x08 : 0x10; }
    std::uintptr_t parameters() const { return is32 ? 0x10 : 0x20; }
    std::uintptr_t ansiTable() const { return is32 ? 0x58 : 0xA0; }
};

bool readPointer(HANDLE process, std::uintptr_t address, const BlockLayout& layout,
                 std::uintptr_t& pointer) {
    if (layout.is32) {
        std::uint32_t value = 0;
        const bool read = readValue(process, address, value);
        pointer = value;
        return read;
    }
    std::uint64_t value = 0;
    const bool read = readValue(process, address, value);
    pointer = static_cast<std::uintptr_t>(value);
    return read;
}

// The code page named by a process block, where the block is one that a started program has
// (its image and its parameters set); 0 where it is not.
unsigned codePageInBlock(HANDLE process, std::uintptr_t block, const BlockLayout& layout) {
    std::uintptr_t image = 0, parameters = 0, table = 0;
    if (block == 0 || !readPointer(process, block + layout.imageBase(), layout, image) ||
        !readPointer(process, block + layout.parameters(), layout, parameters) || image == 0 ||
        parameters == 0 || !readPointer(process, block + layout.ansiTable(), layout, table)) {
        return 0;
    }
    // Wine maps no table for UTF-8.
    if (table == 0) {
        return CP_UTF8;
    }
    std::uint16_t header[2] = {};
    if (!readValue(process, table, header)) {
        return 0;
    }
    return header[1] != 0 && IsValidCodePage(header[1]) ? header[1] : 0;
}

// Under Wine each program has the ANSI code page of the locale it was started in, which need not
// be the tool's, and its environment does not tell it (a program started by another keeps the
// first one's). The game's own is named in the table of that code page which Wine maps into the
// game: its process block's AnsiCodePageData, whose second 16-bit word is the code page. 0 where
// it cannot be read.
unsigned codePageWineGave(HANDLE process) {
    using QueryProcess = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) {
        return 0;
    }
    const auto block = reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress);
    // Wine before its new WoW64 gives a 32-bit program a 64-bit block with its 32-bit one in
    // the page after it, and tells a 64-bit caller only that the program is a 32-bit one.
    constexpr std::uintptr_t kWineBlock32 = 0x1000;
#ifdef _WIN64
    ULONG_PTR block32 = 0;
    if (query(process, ProcessWow64Information, &block32, sizeof block32, nullptr) != 0 ||
        block32 == 0) {
        return codePageInBlock(process, block, BlockLayout{false});
    }
    const std::uintptr_t candidates[] = {block32 > 1 ? block32 : 0, block + kWineBlock32};
#else
    const std::uintptr_t candidates[] = {block, block + kWineBlock32};
#endif
    for (const std::uintptr_t candidate : candidates) {
        if (const unsigned codePage = codePageInBlock(process, candidate, BlockLayout{true})) {
            return codePage;
        }
    }
    return 0;
}

} // namespace

GameOpening Win32GameAccess::open() {
    GameOpening opening;
    const HWND window = FindWindowA("DDwndClass", nullptr);
    if (!window) {
        opening.status = GameOpening::Status::NotFound;
        return opening;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // WriteProcessMemory needs PROCESS_VM_OPERATION beside PROCESS_VM_WRITE; under Wine the
    // game's code page is read through its process block too.
    const bool wine = runsUnderWine();
    const HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION |
                                           (wine ? PROCESS_QUERY_LIMITED_INFORMATION : 0),
                                       FALSE, pid);
    if (!process) {
        opening.status = GameOpening::Status::NoHandle;
        opening.reason = "OpenProcess of the game (process " + std::to_string(pid) +
                         ") failed with error " + std::to_string(GetLastError());
        return opening;
    }
    // On Windows the code page is the system's, the tool's own (0).
    const auto windowId = reinterpret_cast<std::uintptr_t>(window);
    if (windowId != m_window || pid != m_pid) {
        m_window = windowId;
        m_pid = pid;
        m_codePage = wine ? codePageWineGave(process) : 0;
    }
    opening.status = GameOpening::Status::Opened;
    opening.process = std::make_unique<Win32Process>(process, m_codePage);
    return opening;
}

std::unique_ptr<GameAccess> makeGameAccess() {
    return std::make_unique<Win32GameAccess>();
}

} // namespace glimmer
