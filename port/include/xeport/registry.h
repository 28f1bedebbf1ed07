// The registry: HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT with
// Windows' calls, return codes and sizing rules.
//
// Storage: the user's keys live in one SQLite database (WAL mode), named by
// KESTROVA_REGISTRY or else $XDG_CONFIG_HOME/kestrova/registry.db; every write is
// one transaction, so other processes see it at once and nothing is half-written.
// Machine keys (HKLM, and the machine half of HKCR) are read from the database
// named by KESTROVA_MACHINE_REGISTRY or else kestrova-machine.db in the folder of
// the running program; they are read-only (ERROR_ACCESS_DENIED, as for a user
// without administrator rights).
//
// HKCR is the merged view of HKCU\Software\Classes over HKLM\Software\Classes: reads
// take the user's key or value first, enumeration lists the union, and writes go to
// the user's half.
//
// Names of keys and values compare without regard to case (Unicode simple case
// folding); the case a name was created with is kept. In paths "\" and "/" both
// separate and empty components ("a\\b", a leading or trailing separator) are
// skipped. Key names are at most 255 characters, value names at most 16383, and
// keys nest at most 512 levels.
//
// Enumeration order: subkeys in alphabetical order without regard to case (names
// compared code unit by code unit after upper-casing their folded form, as Windows
// sorts a key's subkeys); values in the order they were first created (writing an
// existing value keeps its place).
#pragma once

#include "xeport/clock.h"
#include "xeport/export.h"
#include "xeport/lasterror.h"
#include "xeport/wintypes.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef DWORD ACCESS_MASK;
typedef LONG LSTATUS;

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Predefined keys, sign-extended as on 64-bit Windows.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))

// Value types. Data are stored byte for byte as given; REG_SZ and REG_EXPAND_SZ
// data are UTF-16 and their sizes count the terminator when the writer passed it.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

// Standard and generic rights (shared with other securable objects).
#ifndef DELETE
#define DELETE 0x00010000L
#endif
#ifndef READ_CONTROL
#define READ_CONTROL 0x00020000L
#endif
#ifndef WRITE_DAC
#define WRITE_DAC 0x00040000L
#endif
#ifndef WRITE_OWNER
#define WRITE_OWNER 0x00080000L
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000L
#endif
#ifndef STANDARD_RIGHTS_READ
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#define STANDARD_RIGHTS_ALL 0x001F0000L
#endif
#ifndef MAXIMUM_ALLOWED
#define MAXIMUM_ALLOWED 0x02000000L
#endif
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define GENERIC_EXECUTE 0x20000000L
#define GENERIC_ALL 0x10000000L
#endif

// Key rights.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ \
    ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & ~SYNCHRONIZE)
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & ~SYNCHRONIZE)
#define KEY_EXECUTE (KEY_READ & ~SYNCHRONIZE)
#define KEY_ALL_ACCESS                                                                        \
    ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY |            \
      KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK) &                                \
     ~SYNCHRONIZE)

// RegCreateKeyExW options and dispositions. Volatile keys are not supported.
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_OPTION_CREATE_LINK 0x00000002L
#define REG_OPTION_BACKUP_RESTORE 0x00000004L
#define REG_OPTION_OPEN_LINK 0x00000008L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

// RegRestoreKeyW flags. A restore always replaces the key's whole subtree in one
// transaction, even while handles to its subkeys are open (they then answer
// ERROR_KEY_DELETED); REG_WHOLE_HIVE_VOLATILE is refused.
#define REG_WHOLE_HIVE_VOLATILE 0x00000001L
#define REG_REFRESH_HIVE 0x00000002L
#define REG_NO_LAZY_FLUSH 0x00000004L
#define REG_FORCE_RESTORE 0x00000008L

// Codes the registry answers besides those of lasterror.h.
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_BUSY
#define ERROR_BUSY 170L
#endif
#ifndef ERROR_ALREADY_EXISTS
#define ERROR_ALREADY_EXISTS 183L
#endif
#ifndef ERROR_NOACCESS
#define ERROR_NOACCESS 998L
#endif
#ifndef ERROR_BADDB
#define ERROR_BADDB 1009L
#endif
#ifndef ERROR_CANTOPEN
#define ERROR_CANTOPEN 1011L
#endif
#ifndef ERROR_CANTREAD
#define ERROR_CANTREAD 1012L
#endif
#ifndef ERROR_CANTWRITE
#define ERROR_CANTWRITE 1013L
#endif
#ifndef ERROR_REGISTRY_RECOVERED
#define ERROR_REGISTRY_RECOVERED 1014L
#endif
#ifndef ERROR_REGISTRY_CORRUPT
#define ERROR_REGISTRY_CORRUPT 1015L
#endif
#ifndef ERROR_REGISTRY_IO_FAILED
#define ERROR_REGISTRY_IO_FAILED 1016L
#endif
#ifndef ERROR_NOT_REGISTRY_FILE
#define ERROR_NOT_REGISTRY_FILE 1017L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

// Open and create. On failure *phkResult is null. A handle opened without a right
// refuses the calls that need it (ERROR_ACCESS_DENIED): KEY_QUERY_VALUE for value
// reads, RegEnumValueW, RegQueryInfoKeyW and RegSaveKeyW, KEY_ENUMERATE_SUB_KEYS
// for RegEnumKeyExW, KEY_SET_VALUE for value writes and deletes,
// KEY_CREATE_SUB_KEY for creating a subkey and for RegLoadKeyW, and any write
// right (or DELETE) for deleting keys and for RegRestoreKeyW.
XE_PORT_KERNEL_API LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions,
                                         REGSAM samDesired, PHKEY phkResult);
XE_PORT_KERNEL_API LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved,
                                           LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                                           LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                           PHKEY phkResult, LPDWORD lpdwDisposition);
XE_PORT_KERNEL_API LSTATUS RegCloseKey(HKEY hKey);

// Values. A null or empty name is the key's default value. Reads follow Windows'
// query-size-then-read rule: a null lpData asks for the size; a buffer smaller
// than the value gives ERROR_MORE_DATA with the needed size in *lpcbData. A string
// read into a buffer with room to spare gets a terminator after its data (not
// counted in the size).
XE_PORT_KERNEL_API LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                                            LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
XE_PORT_KERNEL_API LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved,
                                          DWORD dwType, const BYTE* lpData, DWORD cbData);
XE_PORT_KERNEL_API LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);

// The 8-bit forms, as Windows has them: names and the data of REG_SZ, REG_EXPAND_SZ
// and REG_MULTI_SZ values convert between the process code page (GetACP) and the
// stored UTF-16 (a character the code page lacks becomes its default character);
// sizes count the caller's 8-bit bytes, a terminator only when one was written.
XE_PORT_KERNEL_API LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions,
                                         REGSAM samDesired, PHKEY phkResult);
XE_PORT_KERNEL_API LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved,
                                           LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                                           LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                           PHKEY phkResult, LPDWORD lpdwDisposition);
XE_PORT_KERNEL_API LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                            LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
XE_PORT_KERNEL_API LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved,
                                          DWORD dwType, const BYTE* lpData, DWORD cbData);

// RegDeleteKeyW refuses a key that has subkeys (ERROR_ACCESS_DENIED); an empty
// lpSubKey deletes the key of hKey itself. RegDeleteTreeW deletes the subkey with
// everything below it; a null lpSubKey empties hKey (values and subkeys) and keeps it.
XE_PORT_KERNEL_API LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
XE_PORT_KERNEL_API LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

// Enumeration by index (order above); ERROR_NO_MORE_ITEMS past the end. Name sizes
// are in characters: on input with room for the terminator, on output without it.
XE_PORT_KERNEL_API LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName,
                                         LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                                         LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime);
XE_PORT_KERNEL_API LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName,
                                         LPDWORD lpcchValueName, LPDWORD lpReserved,
                                         LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Maximum name and class lengths are in characters without the terminator, the
// maximum data size in bytes; the security descriptor size is always 0.
XE_PORT_KERNEL_API LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass,
                                            LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                            LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                            LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                            LPDWORD lpcbMaxValueLen,
                                            LPDWORD lpcbSecurityDescriptor,
                                            LPFILETIME lpftLastWriteTime);

// Writes are committed when their call returns; flushing also forces them onto
// the disk.
XE_PORT_KERNEL_API LSTATUS RegFlushKey(HKEY hKey);

// Saved subtrees, in a file format of our own (checked in full when read back:
// a damaged or foreign file gives ERROR_NOT_REGISTRY_FILE and changes nothing).
// RegSaveKeyW writes the key with everything below it; the file must not exist
// (ERROR_ALREADY_EXISTS) and appears complete or not at all. RegRestoreKeyW
// replaces the values and subkeys of hKey by those of the file. RegLoadKeyW makes
// lpSubKey (which must not exist yet) under hKey and fills it from the file; the
// loaded keys are then ordinary keys of the store, not tied to the file. Paths are
// native; "\" separates like "/".
XE_PORT_KERNEL_API LSTATUS RegSaveKeyW(HKEY hKey, LPCWSTR lpFile,
                                       LPSECURITY_ATTRIBUTES lpSecurityAttributes);
XE_PORT_KERNEL_API LSTATUS RegRestoreKeyW(HKEY hKey, LPCWSTR lpFile, DWORD dwFlags);
XE_PORT_KERNEL_API LSTATUS RegLoadKeyW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpFile);

namespace xeport {

// State of the user's store. ERROR_SUCCESS; ERROR_REGISTRY_RECOVERED when the store
// was found damaged at opening, kept aside (renamed with a ".bad" suffix, together
// with its "-wal" and "-shm" files) and replaced by a new empty one; or the error
// that keeps the store from opening (ERROR_REGISTRY_IO_FAILED…). When badPath is
// given, it receives the path of the file kept aside (empty when none), cut to cch
// characters with a terminator. Opening also writes one line about a recovery
// through OutputDebugStringW.
XE_PORT_KERNEL_API LSTATUS RegStoreStatus(LPWSTR badPath, DWORD cch);

// Closes both stores; every open handle becomes invalid, and the next call opens
// the stores again from the environment. For tests and orderly shutdown.
XE_PORT_KERNEL_API void RegCloseStores();

// A writable handle on the root of the machine store (the database is created
// when missing), for setup tools and tests that prepare machine keys. Keys opened
// or created below it can be written; through HKEY_LOCAL_MACHINE the same keys
// stay read-only.
XE_PORT_KERNEL_API LSTATUS RegOpenMachineRootForSetup(PHKEY phkResult);

} // namespace xeport
