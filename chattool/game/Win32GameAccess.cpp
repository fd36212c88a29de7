/*
 * Finds the game by its window, opens the process that owns it and hands out an object that reads
 * and writes that process's memory. open reports one of three outcomes: no window, a window whose
 * process cannot be opened, with the error in reason, or an opened process. The handle passes to
 * Win32Process, which closes it in its destructor.
 */
#include "game/Win32GameAccess.h"

#include <windows.h>

namespace glimmer {

namespace {

class Win32Process : public GameProcess {
public:
    explicit Win32Process(HANDLE process) : m_process(process) {}
    ~Win32Process() override { CloseHandle(m_process); }
    // A copy would close the same handle a second time.
    Win32Process(const Win32Process&) = delete;
    Win32Process& operator=(const Win32Process&) = delete;

    bool read(std::uintptr_t address, void* buffer, std::size_t size) override {
        SIZE_T done = 0;
        // Success means that all size bytes were copied; a shorter transfer counts as a failure.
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

private:
    HANDLE m_process;
};

} // namespace

GameOpening Win32GameAccess::open() {
    GameOpening opening;
    const HWND window = FindWindowA("DDwndClass", nullptr);
    if (!window) {
        opening.status = GameOpening::Status::NotFound;
        return opening;
    }
    // Stays 0 if the window vanishes before the next call; OpenProcess refuses that pid, so the
    // outcome is NoHandle.
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // WriteProcessMemory needs PROCESS_VM_OPERATION beside PROCESS_VM_WRITE.
    const HANDLE process =
        OpenProcess(PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION, FALSE, pid);
    if (!process) {
        opening.status = GameOpening::Status::NoHandle;
        opening.reason = "OpenProcess of the game (process " + std::to_string(pid) +
                         ") failed with error " + std::to_string(GetLastError());
        return opening;
    }
    opening.status = GameOpening::Status::Opened;
    opening.process = std::make_unique<Win32Process>(process);
    return opening;
}

std::unique_ptr<GameAccess> makeGameAccess() {
    return std::make_unique<Win32GameAccess>();
}

} // namespace glimmer
