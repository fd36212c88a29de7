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

// Under Wine each program has the ANSI code page of the locale it was started in, which need not
// be the tool's, and its environment does not tell it (a program started by another keeps the
// first one's). The game's own is named in the table of that code page which Wine maps into the
// game: its process block's AnsiCodePageData, whose second 16-bit word is the code page. 0 where
// it cannot be read.
unsigned codePageWineGave(HANDLE process) {
    using QueryProcess = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    if (!query) {
        return 0;
    }
    // Where AnsiCodePageData lies in the process block of a 32-bit and of a 64-bit program.
    constexpr std::uintptr_t kAnsiTable32 = 0x58;
    constexpr std::uintptr_t kAnsiTable64 = 0xA0;
    std::uintptr_t table = 0;
    bool found = false;
#ifdef _WIN64
    // A 32-bit game, as the game is, has a 32-bit process block of its own.
    ULONG_PTR block32 = 0;
    if (query(process, ProcessWow64Information, &block32, sizeof block32, nullptr) == 0 &&
        block32 != 0) {
        std::uint32_t table32 = 0;
        found = readValue(process, block32 + kAnsiTable32, table32);
        table = table32;
    } else
#endif
    {
        PROCESS_BASIC_INFORMATION basic{};
        if (query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) == 0 &&
            basic.PebBaseAddress) {
            found = readValue(process,
                              reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress) +
                                  (sizeof(void*) == 8 ? kAnsiTable64 : kAnsiTable32),
                              table);
        }
    }
    std::uint16_t header[2] = {};
    if (!found || table == 0 || !readValue(process, table, header)) {
        return 0;
    }
    return header[1] != 0 && IsValidCodePage(header[1]) ? header[1] : 0;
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
