/*
 * Gives a program memory at a fixed address, by way of a static array in its image, and a window
 * whose destruction ends the message loop. The loop must run on the thread that made the window,
 * as messages are queued per thread.
 */
#include "fake_game_win32.h"

#include <stdint.h>
#include <stdio.h>

/* Large enough that, whatever the size of the code before it, it reaches past 0x58A641. */
static volatile unsigned char memory[0x400000];

volatile unsigned char* fake_game_chat_line(long before, long after) {
    const uintptr_t start = (uintptr_t)memory, end = start + sizeof memory;
    if ((uintptr_t)(FakeGameChatLineAddress - before) < start ||
        (uintptr_t)(FakeGameChatLineAddress + after) > end) {
        fprintf(stderr, "fake game: array at %p does not cover 0x%x\n", (void*)memory,
                FakeGameChatLineAddress);
        return NULL;
    }
    /* The index depends on where the linker put the array: from a start of 0x404000 it is
       0x186641. */
    return memory + (FakeGameChatLineAddress - start);
}

HWND fake_game_window(WNDPROC procedure, const char* title, int width, int height) {
    WNDCLASSA type = {0};
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleA(NULL);
    type.lpszClassName = "DDwndClass";
    /* Registering the same class again fails, so a second call in one process returns NULL. */
    if (!RegisterClassA(&type))
        return NULL;
    return CreateWindowA("DDwndClass", title, WS_OVERLAPPEDWINDOW, 0, 0, width, height, NULL, NULL,
                         type.hInstance, NULL);
}

LRESULT CALLBACK fake_game_default(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) {
        /* Posts WM_QUIT, for which GetMessageA returns 0 in fake_game_run. */
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

void fake_game_run(void) {
    MSG message;
    /* Comparing with 0 also ends the loop on -1, which GetMessageA returns on an error. */
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
