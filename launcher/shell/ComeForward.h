#pragma once
// Brings the running launcher's window to the front for a second copy, with the tokens of the
// second copy's start: the desktops of today give the focus only to a window that shows one.
#include "shell/SingleInstance.h"

class QWidget;

// The tokens this program was started with, taken out of its environment so that no window of
// its own uses them up: a second copy hands them on.
ActivationTokens takeStartTokens();

// Shows, raises and activates the window, on Wayland with the activation token and on X11 as
// the window of the start that the startup id names.
void comeForward(QWidget* window, const ActivationTokens& tokens);

#ifndef Q_OS_WIN
// X11: gives the window the startup id, asks the window manager to activate it at the time of
// that start, and tells the desktop that the start is complete.
void takeOverX11Start(QWidget* window, const QString& startupId);
#endif
