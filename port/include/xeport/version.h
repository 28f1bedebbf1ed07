// File versions. A binary of this system carries its version as an ELF note in the
// section ".note.xe.version" (written by xe_set_file_version of cmake/XeHelpers.cmake):
// the owner name "Kestrova", type 0x5845, and four 32-bit little-endian words, the
// file version's most and least significant words and the product version's. The
// note is read from the file, which is never loaded; any other file has no version
// (ERROR_RESOURCE_TYPE_NOT_FOUND).
#pragma once

#include <cstddef>
#include <cstdint>

#include "xeport/export.h"
#include "xeport/lasterror.h"
#include "xeport/wintypes.h"

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

extern "C" {
// The size of the file's version block; 0 with the error when it has none (or cannot
// be read). handle receives 0. Paths are 8-bit in the process code page.
XE_PORT_KERNEL_API DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle);
// The block into data (size bytes, at least the size above); FALSE with the error.
XE_PORT_KERNEL_API BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
// "\" gives the block's VS_FIXEDFILEINFO; the block holds no other values (FALSE,
// ERROR_RESOURCE_NAME_NOT_FOUND).
XE_PORT_KERNEL_API BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer,
                                       UINT* length);
}

namespace xeport {

// The four words of a version note in an ELF image held in memory (the reader of
// the calls above, over a file's bytes); false when there is none.
XE_PORT_KERNEL_API bool ReadVersionNote(const uint8_t* image, size_t size, DWORD words[4]);

} // namespace xeport
