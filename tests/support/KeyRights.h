/* Makes registry keys read-only for the tests, as user account control leaves HKLM\SOFTWARE to a
 * program that is not elevated: RegSetKeySecurity with a DACL that lets everyone read (and change
 * the DACL again, so that a test can undo it). Wine's server enforces such rights for as long as
 * it runs; it does not save them, so a test that relies on them keeps one wineserver throughout.
 * Plain C, for the C++ tests and the small helper program of the whole-program run alike. */
#pragma once
#include <windows.h>

/* Gives the key and every key below it everyone's read rights only, or everything again. The
 * keys that exist are changed; 0 when one of them could not be. */
static inline int key_rights_set_tree(HKEY root, const char* path, REGSAM view, int read_only) {
    SID_IDENTIFIER_AUTHORITY world = {SECURITY_WORLD_SID_AUTHORITY};
    PSID everyone = NULL;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
        return 0;
    char acl_bytes[256];
    ACL* acl = (ACL*)acl_bytes;
    SECURITY_DESCRIPTOR sd;
    const DWORD rights = read_only ? (KEY_READ | WRITE_DAC) : KEY_ALL_ACCESS;
    int ok = InitializeAcl(acl, sizeof acl_bytes, ACL_REVISION) &&
             AddAccessAllowedAce(acl, ACL_REVISION, rights, everyone) &&
             InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
    FreeSid(everyone);
    if (!ok)
        return 0;
    HKEY key = NULL;
    if (RegOpenKeyExA(root, path, 0, READ_CONTROL | WRITE_DAC | KEY_ENUMERATE_SUB_KEYS | view,
                      &key) != ERROR_SUCCESS)
        return 0;
    char names[64][256];
    DWORD count = 0;
    for (DWORD i = 0; count < 64; ++i) {
        DWORD size = sizeof names[count];
        if (RegEnumKeyExA(key, i, names[count], &size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        ++count;
    }
    ok = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd) == ERROR_SUCCESS;
    RegCloseKey(key);
    for (DWORD i = 0; i < count && ok; ++i) {
        char below[1024];
        wsprintfA(below, "%s\\%s", path, names[i]);
        ok = key_rights_set_tree(root, below, view, read_only);
    }
    return ok;
}
