/* What the two Windows fake games share: the static array that, loaded at image base 0x400000,
 * holds the game's chat line at 0x58A641, and the game's top-level "DDwndClass" window. */
#pragma once
#include <windows.h>

enum { FakeGameChatLineAddress = 0x58A641 };

/* The chat line inside the array; NULL, said on standard error, when the array does not reach
 * `before` bytes before it and `after` bytes from it. */
volatile unsigned char* fake_game_chat_line(long before, long after);

/* Registers the "DDwndClass" window class with this procedure and makes its window; NULL when
 * either fails. */
HWND fake_game_window(WNDPROC procedure, const char* title, int width, int height);

/* What a window procedure leaves to the system; a destroyed window ends the message loop. */
LRESULT CALLBACK fake_game_default(HWND window, UINT message, WPARAM w, LPARAM l);

/* The message loop, until the window is destroyed. */
void fake_game_run(void);
