/* A stand-in for the whole game as players have it: a 32-bit Windows program named Jazz2.exe,
 * loaded at image base 0x400000 with the chat line at 0x58A641 and a "DDwndClass" window.
 * Tests start it through the launcher (so it gets no standard input) and talk to it through
 * files in the folder of its own executable:
 *   jazz2-seen.txt    written once at start: its command line, working folder, the level it
 *                     was told to serve and whether it could open it, and the list server
 *                     values it reads through the registry, as the game reads them;
 *   chatline-in.txt   when it appears, its bytes become the chat line, and it is deleted;
 *   chatline-out.txt  the chat line as hex, rewritten every 50 ms;
 *   quit              makes it end. It also ends by itself after five minutes;
 *   virtualized       when there at its start, it reads its list servers as Windows lets an old
 *                     32-bit program without a manifest read them under user account control:
 *                     a value's copy in the user's virtual store first, else the HKLM value. */
#include "fake_game_win32.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { ChatLineSize = 57, TickMs = 50, LifetimeMs = 300000 };

static volatile unsigned char* chatline;
static char folder[MAX_PATH];

static void path_in_folder(char* out, const char* name) {
    snprintf(out, MAX_PATH, "%s\\%s", folder, name);
}

/* Written beside and renamed over, so that a reader never sees half a file. */
static void write_whole(const char* name, const char* text) {
    char path[MAX_PATH], temporary[MAX_PATH];
    path_in_folder(path, name);
    snprintf(temporary, sizeof temporary, "%s.tmp", path);
    FILE* file = fopen(temporary, "wb");
    if (!file)
        return;
    fputs(text, file);
    fclose(file);
    MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING);
}

static void append(char* report, size_t size, const char* key, const char* value) {
    const size_t used = strlen(report);
    snprintf(report + used, size - used, "%s=%s\n", key, value);
}

static int file_exists(const char* name);

/* A string value of a key, into value; 0 when there is none. */
static int read_string(HKEY root, const char* key_path, REGSAM view, const char* name, char* value,
                       size_t size) {
    HKEY handle;
    int found = 0;
    if (RegOpenKeyExA(root, key_path, 0, KEY_READ | view, &handle) != ERROR_SUCCESS)
        return 0;
    char data[1024];
    DWORD type = 0, length = sizeof data - 1;
    if (RegQueryValueExA(handle, name, NULL, &type, (BYTE*)data, &length) == ERROR_SUCCESS &&
        type == REG_SZ) {
        data[length] = 0;
        snprintf(value, size, "%s", data);
        found = 1;
    }
    RegCloseKey(handle);
    return found;
}

/* The virtual store's copy of a key below HKLM\SOFTWARE, for a 32-bit program: below
 * WOW6432Node on 64-bit Windows. The store is the same key in both views. */
static void virtual_store_key(const char* key_path, char* out, size_t size) {
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    snprintf(out, size, "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE%s%s",
             wow64 ? "\\WOW6432Node" : "", key_path + strlen("SOFTWARE"));
}

static void read_list_server(char* report, size_t size, const char* label, const char* key_path) {
    static const char* const names[] = {"000", "001"};
    char store[320];
    virtual_store_key(key_path, store, sizeof store);
    const int virtualized = file_exists("virtualized");
    for (int i = 0; i < 2; ++i) {
        char key[64], value[1024] = "<missing>";
        snprintf(key, sizeof key, "%s/%s", label, names[i]);
        if (!virtualized ||
            !read_string(HKEY_CURRENT_USER, store, KEY_WOW64_64KEY, names[i], value, sizeof value))
            read_string(HKEY_LOCAL_MACHINE, key_path, 0, names[i], value, sizeof value);
        append(report, size, key, value);
    }
}

/* The word after -SERVER, as the game takes its level. */
static void server_level(const char* command_line, char* level, size_t size) {
    level[0] = 0;
    const char* at = strstr(command_line, " -SERVER ");
    if (!at)
        return;
    at += strlen(" -SERVER ");
    while (*at == ' ')
        ++at;
    size_t n = 0;
    while (at[n] && at[n] != ' ' && n + 1 < size)
        ++n;
    memcpy(level, at, n);
    level[n] = 0;
}

static void write_report(void) {
    static char report[16384];
    char directory[MAX_PATH] = "", level[MAX_PATH];
    const char* command_line = GetCommandLineA();
    GetCurrentDirectoryA(sizeof directory, directory);
    server_level(command_line, level, sizeof level);
    FILE* level_file = level[0] ? fopen(level, "rb") : NULL;
    append(report, sizeof report, "commandline", command_line);
    append(report, sizeof report, "cwd", directory);
    append(report, sizeof report, "level", level);
    append(report, sizeof report, "level_opened", level_file ? "1" : "0");
    append(report, sizeof report, "virtualized", file_exists("virtualized") ? "1" : "0");
    if (level_file)
        fclose(level_file);
    static const char* const versions[] = {"1.23", "1.22", "1.21", "1.20"};
    for (int i = 0; i < 4; ++i) {
        char label[16], key[160];
        snprintf(label, sizeof label, "std/%s", versions[i]);
        snprintf(key, sizeof key, "SOFTWARE\\Epic MegaGames\\Jazz Jackrabbit 2\\%s\\List Servers",
                 versions[i]);
        read_list_server(report, sizeof report, label, key);
    }
    read_list_server(report, sizeof report, "hh/1.23",
                     "SOFTWARE\\Epic MegaGames\\Jazz Jackrabbit 2 Holiday Hare '98\\1.23\\List "
                     "Servers");
    write_whole("jazz2-seen.txt", report);
}

static int file_exists(const char* name) {
    char path[MAX_PATH];
    path_in_folder(path, name);
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

static void take_typed_line(void) {
    char path[MAX_PATH];
    path_in_folder(path, "chatline-in.txt");
    FILE* file = fopen(path, "rb");
    if (!file)
        return;
    unsigned char bytes[ChatLineSize] = {0};
    const size_t n = fread(bytes, 1, ChatLineSize - 1, file);
    fclose(file);
    for (size_t i = 0; i < ChatLineSize; ++i)
        chatline[i] = i < n ? bytes[i] : 0;
    DeleteFileA(path);
}

static void show_chat_line(void) {
    char hex[2 * ChatLineSize + 2] = "";
    for (int i = 0; i < ChatLineSize && chatline[i]; ++i)
        snprintf(hex + 2 * i, 3, "%02x", chatline[i]);
    strcat(hex, "\n");
    write_whole("chatline-out.txt", hex);
}

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_TIMER) {
        take_typed_line();
        show_chat_line();
        if (file_exists("quit") || GetTickCount() > (DWORD)(uintptr_t)GetPropA(window, "end"))
            DestroyWindow(window);
        return 0;
    }
    return fake_game_default(window, message, w, l);
}

int main(void) {
    chatline = fake_game_chat_line(0, ChatLineSize);
    if (!chatline)
        return 2;

    GetModuleFileNameA(NULL, folder, sizeof folder);
    char* slash = strrchr(folder, '\\');
    if (slash)
        *slash = 0;
    write_report();

    HWND window = fake_game_window(window_proc, "Jazz Jackrabbit 2", 320, 200);
    if (!window)
        return 2;
    SetPropA(window, "end", (HANDLE)(uintptr_t)(GetTickCount() + LifetimeMs));
    SetTimer(window, 1, TickMs, NULL);
    ShowWindow(window, SW_SHOWNOACTIVATE);

    fake_game_run();
    return 0;
}
