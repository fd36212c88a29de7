// Both programs are window programs on Windows, started with no standard output of their own.
// Run from a command prompt, --version and --help write to the prompt's console; started with
// no console at all (a shortcut, a double-click), the text shows in a message box and the
// program ends once the box is answered. Under Wine, with the real console and window calls.
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace {

struct Program {
    const char* name;
    const wchar_t* path;
    const wchar_t* title; // of its message boxes
    const wchar_t* version;
};

const Program kPrograms[] = {
    {"bgate", BGATE_PROGRAM, L"Brindlegate", L"bgate " BGATE_VERSION_TEXT},
    {"glimmerchat", GLIMMERCHAT_PROGRAM, L"Glimmer Chat", L"glimmerchat " GLIMMER_VERSION_TEXT},
};

struct Case {
    const char* name;
    const wchar_t* args;
    DWORD exitCode;
    const wchar_t* text; // what the program says; null: its version
};

const Case kCases[] = {
    {"version", L"--version", 0, nullptr},
    {"help", L"--help", 0, L"Usage: "},
    {"unknown option", L"--bogus", 1, L"Unknown option 'bogus'."},
};

// A process started from the command line `program args`; its handles are closed at the end.
struct Child {
    PROCESS_INFORMATION info{};
    bool started = false;
    Child(const Program& program, const Case& c, DWORD flags) {
        std::wstring line = std::wstring(L"\"") + program.path + L"\" " + c.args;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                                 nullptr, &startup, &info);
    }
    ~Child() {
        if (!started)
            return;
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(info.hProcess, 99);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    // Its exit code once it has ended within the time; STILL_ACTIVE when it has not.
    DWORD waitForExit(DWORD ms) const {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(info.hProcess, ms) == WAIT_OBJECT_0)
            GetExitCodeProcess(info.hProcess, &code);
        return code;
    }
};

std::wstring expected(const Program& program, const Case& c) {
    return c.text ? std::wstring(c.text) : std::wstring(program.version);
}

// The whole screen buffer of the console, rows joined with their trailing blanks.
std::wstring consoleText(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info))
        return {};
    std::wstring text(size_t(info.dwSize.X) * size_t(info.dwSize.Y), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, text.data(), DWORD(text.size()), COORD{0, 0}, &read);
    text.resize(read);
    return text;
}

void clearConsole(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &info));
    DWORD written = 0;
    FillConsoleOutputCharacterW(console, L' ', DWORD(info.dwSize.X) * DWORD(info.dwSize.Y),
                                COORD{0, 0}, &written);
    SetConsoleCursorPosition(console, COORD{0, 0});
}

TEST(GuiCommandLine, FromACommandPromptTheTextGoesToItsConsole) {
    // A console of this test's own, as a command prompt has; the programs attach to it.
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << "error " << GetLastError();
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    for (const Program& program : kPrograms) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(program.name) + ", " + c.name);
            clearConsole(console);
            const Child child(program, c, 0);
            ASSERT_TRUE(child.started) << "error " << GetLastError();
            EXPECT_EQ(child.waitForExit(60000), c.exitCode);
            const std::wstring text = consoleText(console);
            EXPECT_NE(text.find(expected(program, c)), std::wstring::npos)
                << "the console holds: " << std::string(text.begin(), text.end());
        }
    }
    CloseHandle(console);
    FreeConsole();
}

struct BoxSearch {
    DWORD process;
    HWND box = nullptr;
};

BOOL CALLBACK findBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->process || !IsWindowVisible(window))
        return TRUE;
    search->box = window;
    return FALSE;
}

TEST(GuiCommandLine, WithNoConsoleTheTextShowsInAMessageBox) {
    for (const Program& program : kPrograms) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(program.name) + ", " + c.name);
            const Child child(program, c, DETACHED_PROCESS);
            ASSERT_TRUE(child.started) << "error " << GetLastError();
            BoxSearch search{child.info.dwProcessId};
            for (int i = 0; i < 600 && !search.box; ++i) {
                // Waits for the box itself, or for the program to end without one.
                if (WaitForSingleObject(child.info.hProcess, 100) == WAIT_OBJECT_0)
                    break;
                EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
            }
            ASSERT_NE(search.box, nullptr)
                << "no message box; the program ended with " << child.waitForExit(0);
            wchar_t title[64] = {};
            GetWindowTextW(search.box, title, 64);
            EXPECT_EQ(std::wstring(title), std::wstring(program.title));
            // A message box's text is its static control 0xFFFF.
            wchar_t text[4096] = {};
            GetDlgItemTextW(search.box, 0xFFFF, text, 4096);
            EXPECT_NE(std::wstring(text).find(expected(program, c)), std::wstring::npos);
            EXPECT_EQ(child.waitForExit(200), STILL_ACTIVE) << "ended before the box was answered";
            PostMessageW(search.box, WM_COMMAND, IDOK, 0);
            EXPECT_EQ(child.waitForExit(30000), c.exitCode);
        }
    }
}

} // namespace
