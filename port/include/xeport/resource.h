// Resources of modules and of the program: strings, dialog and menu templates,
// bitmaps, icons and data compiled into the binary.
//
// The CMake function xe_add_resources(target file) compiles a resource script (the
// statements of a Windows resource script: STRINGTABLE, DIALOG and DIALOGEX, MENU,
// BITMAP, ICON and files of any named type) into a table the binary exports as
// XeResourceTable; the calls below find a module's resources there. Types and
// names are ordinals or texts compared without regard to case ("#123" stands for
// the ordinal 123). Data stays in place for as long as its module is loaded.
#pragma once

#include "xeport/export.h"
#include "xeport/globalmem.h"
#include "xeport/module.h"
#include "xeport/windef.h"

XE_DECLARE_HANDLE(HRSRC);

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L

// One resource of the table the compiler writes. A type or name is an ordinal
// (the text null) or an upper-case text.
struct XeResourceEntry {
    WORD typeId;
    const char16_t* typeName;
    WORD nameId;
    const char16_t* name;
    WORD language;
    DWORD size;
    const unsigned char* data;
};

#define XE_RESOURCE_TABLE_MAGIC 0x53455258u // "XRES"

struct XeResourceTableHead {
    DWORD magic;
    DWORD version; // 1
    DWORD count;
    const XeResourceEntry* entries; // by type, then texts before ordinals, each in order
};

typedef BOOL (*ENUMRESNAMEPROCW)(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);

extern "C" {
// The first resource of that type and name (null module: the program). Null with
// ERROR_RESOURCE_DATA_NOT_FOUND for a module without resources, or the type's or
// the name's error.
XE_PORT_KERNEL_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource of that language, else the first of that type and name (in table
// order, whatever the user's language).
XE_PORT_KERNEL_API HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name,
                                         WORD language);
XE_PORT_KERNEL_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
XE_PORT_KERNEL_API LPVOID LockResource(HGLOBAL data);
XE_PORT_KERNEL_API DWORD SizeofResource(HMODULE module, HRSRC resource);
// Resources are never freed: FALSE.
XE_PORT_KERNEL_API BOOL FreeResource(HGLOBAL data);
// Calls proc for each resource of the type in table order until it answers FALSE.
// FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND when there is none.
XE_PORT_KERNEL_API BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc,
                                           LONG_PTR param);
// String id of the module's string table: copies at most size - 1 characters and
// a terminator and answers the characters copied; size 0 stores a pointer to the
// text itself (not terminated) in *(LPCWSTR*)buffer and answers its length. 0
// when there is no such string.
//
// Languages: a resource that exists in several languages (LANGUAGE statements of
// the script) is taken in the user's interface language (GetUserDefaultUILanguage),
// else a neutral one, else US English, else one of the user's primary language,
// else the first; FindResourceW, ResourceBytes and the string calls choose so.
XE_PORT_KERNEL_API int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);
// The same text converted to the ANSI code page (GetACP): at most size - 1 bytes,
// never half of a double-byte character, and a terminator; the bytes copied.
XE_PORT_KERNEL_API int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
}

namespace xeport {

// FindResourceW, LoadResource and LockResource at once: the resource's bytes and
// their count, or null with FindResourceW's error.
XE_PORT_KERNEL_API const void* ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size);

} // namespace xeport
