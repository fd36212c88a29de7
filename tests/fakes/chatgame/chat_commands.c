/*
 * Carries out one text command on the memory around a pointer the caller supplies, and returns
 * whether the line was one of its own, so that the caller can try other commands on a 0.
 */
#include "chat_commands.h"

#include <stdio.h>
#include <string.h>

static int hex_value(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static int answer(const char* text) {
    /* The flush lets a reader at the other end of a pipe see the answer at once; the constant 1
       lets a command answer and report itself handled in one statement. */
    printf("%s\n", text);
    fflush(stdout);
    return 1;
}

int chat_command(const char* line, volatile unsigned char* chatline, long before, long after) {
    long offset = 0, count = 0;
    char data[2048] = {0};
    if (sscanf(line, "put %ld %2047s", &offset, data) == 2) {
        /* Two digits make a byte, and an odd last digit is dropped: "abc" writes only ab. */
        const long n = (long)strlen(data) / 2;
        /* With before 1601 and after 2495, two bytes fit at offset 2493 but not at 2494. */
        if (!chatline || offset < -before || offset + n > after)
            return answer("error");
        for (long i = 0; i < n; ++i)
            chatline[offset + i] =
                (unsigned char)(hex_value(data[2 * i]) * 16 + hex_value(data[2 * i + 1]));
        return answer("ok");
    }
    if (sscanf(line, "get %ld %ld", &offset, &count) == 2) {
        if (!chatline || count < 0 || offset < -before || offset + count > after)
            return answer("error");
        for (long i = 0; i < count; ++i)
            printf("%02x", chatline[offset + i]);
        /* The empty text adds just the newline that ends the hex digits. */
        return answer("");
    }
    if (sscanf(line, "fill %2s", data) == 1) {
        if (!chatline)
            return answer("error");
        const unsigned char value = (unsigned char)(hex_value(data[0]) * 16 + hex_value(data[1]));
        for (long i = -before; i < after; ++i)
            chatline[i] = value;
        return answer("ok");
    }
    return 0;
}
