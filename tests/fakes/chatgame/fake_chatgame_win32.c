/* A stand-in for the game on Windows: a top-level window of class "DDwndClass" and, loaded at
 * image base 0x400000, a static array that covers the chat line at 0x58A641. The test drives
 * it through lines on standard input, as the Linux fake game:
 *   put OFFSET HEX, get OFFSET COUNT, fill HH, quit.
 * It ends when standard input closes. */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { ChatLineAddress = 0x58A641, Around = 4096 };

/* Large enough that, whatever the size of the code before it, it reaches past 0x58A641. */
static volatile unsigned char memory[0x400000];
static volatile unsigned char* chatline;

static int in_range(long offset, long count) {
    return count >= 0 && offset >= -Around && offset + count <= Around;
}

static int hex_value(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static DWORD WINAPI commands(LPVOID window) {
    char line[4096];
    while (fgets(line, sizeof line, stdin)) {
        char command[16] = {0};
        long offset = 0, count = 0;
        char data[2048] = {0};
        if (sscanf(line, "put %ld %2047s", &offset, data) == 2) {
            const long n = (long)strlen(data) / 2;
            if (!in_range(offset, n)) {
                printf("error\n");
                fflush(stdout);
                continue;
            }
            for (long i = 0; i < n; ++i)
                chatline[offset + i] =
                    (unsigned char)(hex_value(data[2 * i]) * 16 + hex_value(data[2 * i + 1]));
            printf("ok\n");
        } else if (sscanf(line, "get %ld %ld", &offset, &count) == 2) {
            if (!in_range(offset, count)) {
                printf("error\n");
                fflush(stdout);
                continue;
            }
            for (long i = 0; i < count; ++i)
                printf("%02x", chatline[offset + i]);
            printf("\n");
        } else if (sscanf(line, "fill %2s", data) == 1) {
            const unsigned char value =
                (unsigned char)(hex_value(data[0]) * 16 + hex_value(data[1]));
            for (long i = -Around; i < Around; ++i)
                chatline[i] = value;
            printf("ok\n");
        } else if (sscanf(line, "%15s", command) == 1 && strcmp(command, "quit") == 0) {
            break;
        } else {
            printf("error\n");
        }
        fflush(stdout);
    }
    PostMessageA((HWND)window, WM_CLOSE, 0, 0);
    return 0;
}

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

int main(void) {
    const uintptr_t start = (uintptr_t)memory, end = start + sizeof memory;
    if (ChatLineAddress - Around < start || ChatLineAddress + Around > end) {
        fprintf(stderr, "fake game: array at %p does not cover 0x%x\n", (void*)memory,
                ChatLineAddress);
        return 2;
    }
    chatline = memory + (ChatLineAddress - start);

    WNDCLASSA type = {0};
    type.lpfnWndProc = window_proc;
    type.hInstance = GetModuleHandleA(NULL);
    type.lpszClassName = "DDwndClass";
    if (!RegisterClassA(&type))
        return 2;
    HWND window = CreateWindowA("DDwndClass", "Fake Jazz", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                NULL, NULL, type.hInstance, NULL);
    if (!window)
        return 2;

    printf("ready %lu\n", (unsigned long)GetCurrentProcessId());
    fflush(stdout);
    HANDLE reader = CreateThread(NULL, 0, commands, window, 0, NULL);

    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (reader)
        CloseHandle(reader);
    return 0;
}
