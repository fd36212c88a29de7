/* Makes the game's machine keys read-only (or writable again) in the Wine prefix of a
 * whole-program run, as user account control leaves HKLM\SOFTWARE to a program that is not
 * elevated. The rights last as long as the prefix's wineserver, so the run keeps one going.
 * Usage: lock_keys.exe lock|unlock KEY_BELOW_HKLM (in the 32-bit view the game sees). */
#include "support/KeyRights.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "lock") && strcmp(argv[1], "unlock"))) {
        fprintf(stderr, "usage: lock_keys.exe lock|unlock KEY\n");
        return 2;
    }
    const int lock = strcmp(argv[1], "lock") == 0;
    if (!key_rights_set_tree(HKEY_LOCAL_MACHINE, argv[2], KEY_WOW64_32KEY, lock)) {
        fprintf(stderr, "could not set the rights of HKLM\\%s\n", argv[2]);
        return 1;
    }
    /* Check the refusal itself: a fixture that still lets writes through would prove nothing. */
    HKEY key = NULL;
    const LONG opened =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, argv[2], 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &key);
    if (key)
        RegCloseKey(key);
    if ((opened == ERROR_SUCCESS) == lock) {
        fprintf(stderr, "HKLM\\%s is %s writable\n", argv[2], lock ? "still" : "not");
        return 1;
    }
    return 0;
}
