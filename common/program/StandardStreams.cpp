#include "program/StandardStreams.h"

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace program {
namespace {
bool closedAtStart[3] = {false, false, false};
} // namespace

void openClosedStandardStreams() {
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closedAtStart[fd] = true;
        // The lowest free descriptor is this one, as those below it are open; inherited by what
        // the program starts, as a standard descriptor is.
        const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
#endif
    // A Windows program has handles, not these descriptors; one with no console is told by
    // its handles where it writes (see the command line's output).
}

bool wasClosedAtStart(int fd) {
    return fd >= 0 && fd <= 2 && closedAtStart[fd];
}

} // namespace program
