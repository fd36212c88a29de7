#pragma once
// The chat tool where the kernel refuses it the game's memory (simulated by a library preloaded
// into it alone), reaching the 32-bit game under real Wine through its helper: the processor
// use of the tool, its helper and what the wineserver spends on top of what the game alone makes
// it spend, next to the empty program beside them; and one read tick through the helper next to
// one straight through /proc/PID/mem.
#include <QProcess>
#include <QStringList>

// Runs the measures, printing them; false when something did not work.
bool benchThroughTheHelper(const QProcessEnvironment& environment, const char* self);

// The child that times read ticks (argv[1] == kTickTimes), with the refusal preloaded or not.
inline constexpr char kTickTimes[] = "--tick-times";
int timeTicks();
