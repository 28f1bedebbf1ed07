// Data protection for the current user, as CryptProtectData and CryptUnprotectData
// offer it: AES-256-GCM under a per-user key kept in $XDG_CONFIG_HOME/kestrova/userkey
// (made on first use, mode 0600). A protected blob is "XEP1", a 12-byte nonce, the
// cipher text and a 16-byte tag; the optional entropy is bound in as associated
// data, so a blob opens only with the same entropy, the same key, and unchanged.
#pragma once

#include "xeport/export.h"
#include "xeport/globalmem.h"
#include "xeport/wintypes.h"

typedef struct _CRYPTOAPI_BLOB {
    DWORD cbData;
    BYTE* pbData;
} DATA_BLOB, *PDATA_BLOB;

// Output blobs are blocks of the local heap (LocalAlloc), freed with LocalFree. Description, reserved,
// prompt and flags are accepted and not used. TRUE, or FALSE with the last error
// set (ERROR_INVALID_PARAMETER, ERROR_INVALID_DATA for a blob that does not open,
// ERROR_ACCESS_DENIED when the key cannot be read or made).
XE_PORT_KERNEL_API BOOL CryptProtectData(DATA_BLOB* in, const WCHAR* description, DATA_BLOB* entropy,
                                         void* reserved, void* prompt, DWORD flags, DATA_BLOB* out);
XE_PORT_KERNEL_API BOOL CryptUnprotectData(DATA_BLOB* in, WCHAR** description, DATA_BLOB* entropy,
                                           void* reserved, void* prompt, DWORD flags, DATA_BLOB* out);
