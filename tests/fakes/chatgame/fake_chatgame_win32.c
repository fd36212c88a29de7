/* A stand-in for the game on Windows: a top-level window of class "DDwndClass" and, loaded at
 * image base 0x400000, a static array that covers the chat line at 0x58A641. The test drives
 * it through lines on standard input, as the Linux fake game: put, get and fill
 * (chat_commands.h) over 4096 bytes each side of the chat line, acp (answers the ANSI code page
 * it was started with) and quit.
 * It ends when standard input closes. */
#include "chat_commands.h"
#include "fake_game_win32.h"

#include <stdio.h>
#include <string.h>

enum { Around = 4096 };

static volatile unsigned char* chatline;

static DWORD WINAPI commands(LPVOID window) {
    char line[4096];
    while (fgets(line, sizeof line, stdin)) {
        if (chat_command(line, chatline, Around, Around))
            continue;
        char command[16] = {0};
        if (sscanf(line, "%15s", command) == 1 && strcmp(command, "quit") == 0)
            break;
        if (strcmp(command, "acp") == 0) {
            printf("%u\n", GetACP());
            fflush(stdout);
            continue;
        }
        printf("error\n");
        fflush(stdout);
    }
    PostMessageA((HWND)window, WM_CLOSE, 0, 0);
    return 0;
}

int main(void) {
    chatline = fake_game_chat_line(Around, Around);
    if (!chatline)
        return 2;
    HWND window = fake_game_window(fake_game_default, "Fake Jazz", 200, 100);
    if (!window)
        return 2;

    printf("ready %lu\n", (unsigned long)GetCurrentProcessId());
    fflush(stdout);
    HANDLE reader = CreateThread(NULL, 0, commands, window, 0, NULL);

    fake_game_run();
    if (reader)
        CloseHandle(reader);
    return 0;
}
