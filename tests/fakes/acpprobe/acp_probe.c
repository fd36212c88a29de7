/* A Windows program that prints the ANSI code page it was started with, GetACP(), as Wine
 * gives it from the Unix locale. */
#include <stdio.h>
#include <windows.h>

int main(void) {
    printf("%u\n", GetACP());
    return 0;
}
