/* Preloaded into the chat tool alone, it refuses the tool what Yama's ptrace_scope 1 refuses a
 * program on Ubuntu: opening another process's /proc/PID/mem, process_vm_readv and
 * process_vm_writev on it, and ptrace attaching to it. What it refuses besides can be set while
 * it runs (bgate_refuse_also, bgate_refuse_allow_vm), and it takes itself out of the environment at
 * once, so that the tool's children (the game, Wine, the helper) run unrefused. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

/* A file name that is refused besides mem, such as "environ". */
static char also[64];
/* Whether process_vm_readv and process_vm_writev are let through, as where only /proc/PID/mem is
 * closed to the tool. */
static int vm_allowed;

__attribute__((visibility("default"))) void bgate_refuse_also(const char* name) {
    snprintf(also, sizeof also, "%s", name ? name : "");
}

__attribute__((visibility("default"))) void bgate_refuse_allow_vm(int allowed) {
    vm_allowed = allowed;
}

__attribute__((constructor)) static void leave_the_environment(void) {
    unsetenv("LD_PRELOAD");
}

/* Whether name is /proc/<another pid>/<file>, with file mem or the one refused besides. */
static int refused_leaf(const char* leaf) {
    return strcmp(leaf, "mem") == 0 || (also[0] && strcmp(leaf, also) == 0);
}

static int is_another_process(const char* digits, size_t length) {
    if (length == 0 || length > 10)
        return 0;
    char number[16];
    memcpy(number, digits, length);
    number[length] = 0;
    for (size_t i = 0; i < length; ++i)
        if (number[i] < '0' || number[i] > '9')
            return 0;
    return atol(number) != (long)getpid();
}

static int refused_path(const char* path) {
    if (strncmp(path, "/proc/", 6) != 0)
        return 0;
    const char* pid = path + 6;
    const char* slash = strchr(pid, '/');
    return slash && is_another_process(pid, (size_t)(slash - pid)) && refused_leaf(slash + 1);
}

static int refused_at(int dir, const char* path) {
    if (path[0] == '/' || dir == AT_FDCWD)
        return refused_path(path);
    char link[64], folder[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    const ssize_t n = readlink(link, folder, sizeof folder - 1);
    if (n <= 0)
        return 0;
    folder[n] = 0;
    char whole[PATH_MAX + 64];
    snprintf(whole, sizeof whole, "%s/%s", folder, path);
    return refused_path(whole);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static mode_t mode_of(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? va_arg(args, mode_t) : 0;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if (refused_path(path)) {
        errno = EACCES;
        return -1;
    }
    return NEXT(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if (refused_path(path)) {
        errno = EACCES;
        return -1;
    }
    return NEXT(open64)(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if (refused_at(dir, path)) {
        errno = EACCES;
        return -1;
    }
    return NEXT(openat)(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if (refused_at(dir, path)) {
        errno = EACCES;
        return -1;
    }
    return NEXT(openat64)(dir, path, flags, mode);
}

ssize_t process_vm_readv(pid_t pid, const struct iovec* local, unsigned long local_count,
                         const struct iovec* remote, unsigned long remote_count,
                         unsigned long flags) {
    if (pid != getpid() && !vm_allowed) {
        errno = EPERM;
        return -1;
    }
    return NEXT(process_vm_readv)(pid, local, local_count, remote, remote_count, flags);
}

ssize_t process_vm_writev(pid_t pid, const struct iovec* local, unsigned long local_count,
                          const struct iovec* remote, unsigned long remote_count,
                          unsigned long flags) {
    if (pid != getpid() && !vm_allowed) {
        errno = EPERM;
        return -1;
    }
    return NEXT(process_vm_writev)(pid, local, local_count, remote, remote_count, flags);
}

long ptrace(enum __ptrace_request request, ...) {
    va_list args;
    va_start(args, request);
    const pid_t pid = va_arg(args, pid_t);
    void* address = va_arg(args, void*);
    void* data = va_arg(args, void*);
    va_end(args);
    if (request == PTRACE_ATTACH || request == PTRACE_SEIZE) {
        errno = EPERM;
        return -1;
    }
    return NEXT(ptrace)(request, pid, address, data);
}
