#pragma once
// Descriptors 0, 1 and 2 that a caller closed ("2>&-") would be taken by the next file or
// connection the program opens, and its messages would go there: an X11 connection on 2 takes
// a warning for a request. Plain C++, so that any program of the project may call it first.

namespace program {

// Opens /dev/null on each of the standard descriptors that is closed. The first call in main.
void openClosedStandardStreams();

// Whether the standard descriptor fd (0, 1 or 2) was closed when the call above opened it: what
// is written to it then reaches nobody, and a program that must be heard says so.
bool wasClosedAtStart(int fd);

} // namespace program
