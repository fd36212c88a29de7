/* A stand-in for the game on Linux: a process named jazz2.exe that holds a chat line at
 * 0x58A641. The test drives it through lines on standard input and reads the answers on
 * standard output: put, get and fill (chat_commands.h) over the page around 0x58A641, and
 *   exec              become /bin/sleep: same pid and start time, another name
 *   reexec            start itself anew in the same process, as it was started (it then says
 *                     "ready" again, with its chat line cleared)
 *   guard / unguard   keep other processes out of its memory, or let them in again
 *   quit              end
 * Options: --no-chatline (map nothing there), --undumpable (keep others out of its memory),
 * --name NAME (the process name instead of jazz2.exe).
 * It ends when standard input closes, so that it never outlives its test. */
#define _GNU_SOURCE
#include "chat_commands.h"

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

enum { PageAddress = 0x58A000, PageSize = 4096, ChatLineAddress = 0x58A641 };

static unsigned char* page;

int main(int argc, char** argv) {
    char** const arguments = argv;
    int map_chatline = 1, dumpable = 1;
    const char* name = "jazz2.exe";
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--name") == 0 && i + 1 < argc)
            name = argv[++i];
        else if (strcmp(argv[i], "--no-chatline") == 0)
            map_chatline = 0;
        else if (strcmp(argv[i], "--undumpable") == 0)
            dumpable = 0;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    prctl(PR_SET_NAME, name);
    /* Under kernel.yama.ptrace_scope 1 only an ancestor may open our memory; let the tool in. */
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
    if (!dumpable)
        prctl(PR_SET_DUMPABLE, 0);

    if (map_chatline) {
        void* at = mmap((void*)PageAddress, PageSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (at != (void*)PageAddress) {
            fprintf(stderr, "fake game: cannot map 0x%x\n", PageAddress);
            return 2;
        }
        page = at;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    printf("ready %d\n", (int)getpid());

    const long before = ChatLineAddress - PageAddress, after = PageSize - before;
    volatile unsigned char* chatline = page ? page + before : NULL;
    char line[4096];
    while (fgets(line, sizeof line, stdin)) {
        if (chat_command(line, chatline, before, after))
            continue;
        char command[16] = {0};
        sscanf(line, "%15s", command);
        if (strcmp(command, "exec") == 0) {
            printf("ok\n");
            execl("/bin/sleep", "sleep", "60", (char*)NULL);
            return 3;
        } else if (strcmp(command, "reexec") == 0) {
            execv("/proc/self/exe", arguments);
            printf("error\n");
        } else if (strcmp(command, "guard") == 0) {
            prctl(PR_SET_DUMPABLE, 0);
            printf("ok\n");
        } else if (strcmp(command, "unguard") == 0) {
            prctl(PR_SET_DUMPABLE, 1);
            prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
            printf("ok\n");
        } else if (strcmp(command, "quit") == 0) {
            return 0;
        } else {
            printf("error\n");
        }
    }
    return 0;
}
