// The CE remote-API library bound at run time: its loader, the one connection to the
// device that the whole module shares, and one wrapper per entry the installer calls.
//
// The library is looked for only as "rapi.dll" in the system folder (here "rapi.so"
// in the program folder, or the folder xeport::SetSystemFolder sets), loaded at most
// once and never freed. Each wrapper loads and connects, calls its entry, and leaves
// the connection; a caller that connects first keeps one connection across its calls.
// Without the library or a device every wrapper fails with its failure value and the
// stored error 1167 (ERROR_DEVICE_NOT_CONNECTED); a missing entry fails its wrapper
// alone, with the stored error 1 (ERROR_INVALID_FUNCTION). The state is the module's
// and is used from one thread.
#pragma once

#include "installer/env/Xe_RapiTypes.h"

#define XE_ERROR_DEVICE_NOT_CONNECTED 1167L
#define XE_ERROR_INVALID_FUNCTION 1L
// The wait for the device's answer to a connect.
#define XE_RAPI_CONNECT_WAIT 30000

// The names bound, in order.
extern const char* const g_XeRapiEntryNames[31];

bool XeRapiLoad();
bool XeRapiIsLoaded();
bool XeRapiConnect();
bool XeRapiDisconnect();
DWORD XeRapiGetLastError();

BOOL XeCeCreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
DWORD XeCeGetFileAttributes(LPCWSTR path);
BOOL XeCeDeleteFile(LPCWSTR path);
HANDLE XeCeCreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes,
                      DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL XeCeWriteFile(HANDLE file, const void* data, DWORD size, LPDWORD written, void* overlapped);
BOOL XeCeReadFile(HANDLE file, void* data, DWORD size, LPDWORD read, void* overlapped);
DWORD XeCeGetFileSize(HANDLE file, LPDWORD high);
BOOL XeCeCloseHandle(HANDLE handle);
HANDLE XeCeFindFirstFile(LPCWSTR pattern, LPCE_FIND_DATA data);
BOOL XeCeFindNextFile(HANDLE find, LPCE_FIND_DATA data);
BOOL XeCeFindClose(HANDLE find);
BOOL XeCeCreateProcess(LPCWSTR program, LPCWSTR commandLine, LPSECURITY_ATTRIBUTES process,
                       LPSECURITY_ATTRIBUTES thread, BOOL inherit, DWORD flags,
                       void* environment, LPWSTR folder, void* startup,
                       CE_PROCESS_INFORMATION* information);
DWORD XeCeSHCreateShortcut(LPWSTR link, LPWSTR target);
DWORD XeCeGetSpecialFolderPath(int folder, DWORD size, LPWSTR buffer);
DWORD XeCeGetTempPath(DWORD size, LPWSTR buffer);
LONG XeCeRegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                        REGSAM sam, LPSECURITY_ATTRIBUTES attributes, PHKEY result,
                        LPDWORD disposition);
LONG XeCeRegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, REGSAM sam, PHKEY result);
LONG XeCeRegCloseKey(HKEY key);
LONG XeCeRegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size);
LONG XeCeRegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);

// The attached device's type, read from the PC's registry (HKEY_CURRENT_USER
// "Software\Microsoft\Windows CE Services", value "DeviceType") into the buffer; the
// size in bytes goes in and comes back. ERROR_SUCCESS, or the error of the read.
DWORD XeCeGetDeviceType(char* buffer, DWORD* size);
