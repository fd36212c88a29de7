/* A helper gone wrong, in place of the chat tool's Windows helper: it says the hello of one that
 * has the game, then fails the first request as argv[1] says:
 *   die      ends without an answer
 *   hang     never answers
 *   garbage  answers another request than the one asked
 *   short    answers a read with half of its bytes, then nothing
 *   nohello  says no hello at all, but bytes that are none, and then nothing
 *   silent   says nothing at all
 *   slow     answers the first request half a second late, then every one at once, each read
 *            with bytes 'x' */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static void put_u32(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = (unsigned char)(value >> (8 * i));
}

static uint32_t get_u32(const unsigned char* at) {
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

static int read_all(unsigned char* buffer, size_t size) {
    while (size > 0) {
        const ssize_t got = read(0, buffer, size);
        if (got <= 0)
            return 0;
        buffer += got;
        size -= (size_t)got;
    }
    return 1;
}

static void hang(void) {
    for (;;)
        pause();
}

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (strcmp(mode, "silent") == 0)
        hang();
    if (strcmp(mode, "nohello") == 0) {
        write(1, "HELLO, WORLD", 12);
        hang();
    }
    unsigned char hello[12] = {'G', 'L', 'H', '1'};
    write(1, hello, sizeof hello);
    unsigned char request[16];
    if (!read_all(request, sizeof request))
        return 0;
    if (strcmp(mode, "slow") == 0) {
        static unsigned char bytes[4096];
        memset(bytes, 'x', sizeof bytes);
        usleep(500000);
        do {
            const uint32_t size = get_u32(&request[12]);
            unsigned char reply[12] = {0};
            memcpy(reply, request, 5);
            reply[5] = 1;
            put_u32(&reply[8], size);
            if (request[4] == 'W' && !read_all(bytes, size))
                return 0;
            memset(bytes, 'x', sizeof bytes);
            write(1, reply, sizeof reply);
            if (request[4] == 'R')
                write(1, bytes, size);
        } while (read_all(request, sizeof request));
        return 0;
    }
    if (strcmp(mode, "die") == 0)
        return 3;
    if (strcmp(mode, "hang") == 0)
        hang();
    unsigned char reply[12] = {0};
    memcpy(reply, request, 4);
    reply[4] = request[4];
    reply[5] = 1;
    const uint32_t size = get_u32(&request[12]);
    put_u32(&reply[8], size);
    if (strcmp(mode, "garbage") == 0)
        put_u32(reply, get_u32(request) + 7);
    write(1, reply, sizeof reply);
    if (strcmp(mode, "short") == 0) {
        static const unsigned char bytes[4096] = {'x'};
        write(1, bytes, size / 2);
    }
    hang();
}
