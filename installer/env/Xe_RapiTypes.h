// The records and entry types of the CE remote-API library ("rapi.dll", here
// "rapi.so" in the system folder), as the installer calls it. The library lies
// outside this system; these declarations are what the installer needs of it.
// Texts are UTF-16.
#pragma once

#include "xeport/clock.h"
#include "xeport/registry.h"
#include "xeport/synch.h"
#include "xeport/wintypes.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// The start of a connection: the library sets the event once the device has answered
// (or could not be reached) and leaves its result in hrRapiInit.
struct RAPIINIT {
    DWORD cbSize;
    HANDLE heRapiInit;
    HRESULT hrRapiInit;
};

struct CE_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};
typedef CE_FIND_DATA* LPCE_FIND_DATA;

struct CE_PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

// The device's own handle values.
#define CE_INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

typedef HRESULT (*PFN_CeRapiInitEx)(RAPIINIT* init);
typedef HRESULT (*PFN_CeRapiUninit)();
typedef DWORD (*PFN_CeGetLastError)();
typedef BOOL (*PFN_CeCreateDirectory)(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
typedef DWORD (*PFN_CeGetFileAttributes)(LPCWSTR path);
typedef BOOL (*PFN_CeSetFileAttributes)(LPCWSTR path, DWORD attributes);
typedef BOOL (*PFN_CeCopyFile)(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
typedef BOOL (*PFN_CeDeleteFile)(LPCWSTR path);
typedef HANDLE (*PFN_CeCreateFile)(LPCWSTR path, DWORD access, DWORD share,
                                   LPSECURITY_ATTRIBUTES attributes, DWORD disposition,
                                   DWORD flags, HANDLE templateFile);
typedef BOOL (*PFN_CeWriteFile)(HANDLE file, const void* data, DWORD size, LPDWORD written,
                                void* overlapped);
typedef BOOL (*PFN_CeReadFile)(HANDLE file, void* data, DWORD size, LPDWORD read,
                               void* overlapped);
typedef DWORD (*PFN_CeGetFileSize)(HANDLE file, LPDWORD high);
typedef BOOL (*PFN_CeCloseHandle)(HANDLE handle);
typedef HANDLE (*PFN_CeFindFirstFile)(LPCWSTR pattern, LPCE_FIND_DATA data);
typedef BOOL (*PFN_CeFindNextFile)(HANDLE find, LPCE_FIND_DATA data);
typedef BOOL (*PFN_CeFindClose)(HANDLE find);
typedef BOOL (*PFN_CeCreateProcess)(LPCWSTR program, LPCWSTR commandLine,
                                    LPSECURITY_ATTRIBUTES process, LPSECURITY_ATTRIBUTES thread,
                                    BOOL inherit, DWORD flags, void* environment,
                                    LPWSTR folder, void* startup,
                                    CE_PROCESS_INFORMATION* information);
typedef DWORD (*PFN_CeSHCreateShortcut)(LPWSTR link, LPWSTR target);
typedef void (*PFN_CeGetSystemInfo)(void* info);
typedef DWORD (*PFN_CeGetSpecialFolderPath)(int folder, DWORD size, LPWSTR buffer);
typedef DWORD (*PFN_CeGetTempPath)(DWORD size, LPWSTR buffer);
typedef LONG (*PFN_CeRegCreateKeyEx)(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass,
                                     DWORD options, REGSAM sam,
                                     LPSECURITY_ATTRIBUTES attributes, PHKEY result,
                                     LPDWORD disposition);
typedef LONG (*PFN_CeRegOpenKeyEx)(HKEY key, LPCWSTR subKey, DWORD reserved, REGSAM sam,
                                   PHKEY result);
typedef LONG (*PFN_CeRegCloseKey)(HKEY key);
typedef LONG (*PFN_CeRegQueryValueEx)(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type,
                                      LPBYTE data, LPDWORD size);
typedef LONG (*PFN_CeRegQueryInfoKey)(HKEY key, LPWSTR keyClass, LPDWORD classSize,
                                      LPDWORD reserved, LPDWORD subKeys, LPDWORD maxSubKey,
                                      LPDWORD maxClass, LPDWORD values, LPDWORD maxValueName,
                                      LPDWORD maxValue, LPDWORD security, LPFILETIME written);
typedef LONG (*PFN_CeRegSetValueEx)(HKEY key, LPCWSTR name, DWORD reserved, DWORD type,
                                    const BYTE* data, DWORD size);
typedef LONG (*PFN_CeRegDeleteValue)(HKEY key, LPCWSTR name);
typedef LONG (*PFN_CeRegDeleteKey)(HKEY key, LPCWSTR subKey);
typedef LONG (*PFN_CeRegEnumValue)(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize,
                                   LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
typedef LONG (*PFN_CeRegEnumKeyEx)(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize,
                                   LPDWORD reserved, LPWSTR keyClass, LPDWORD classSize,
                                   LPFILETIME written);
