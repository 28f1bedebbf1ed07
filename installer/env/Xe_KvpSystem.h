// The installer's system helpers: the Windows, program-files and low-integrity data
// folders, the Windows version tests (each computed once), the elevation and group
// tests, and two path helpers. Texts are 8-bit in the process code page.
#pragma once

#include "XeBaseLib/Xe_AString.h"
#include "xeport/wintypes.h"

// The Windows folder (the system folder here) into buffer; 0 when it cannot be asked.
int XeGetWindowsFolder(char* buffer, UINT size);
// The program-files folder (callers give at least 260 bytes); false when there is none.
bool XeGetProgramFilesFolder(char* buffer, UINT size);
// The low-integrity data folder into a buffer of 1024 bytes, without a final "/":
// the runtime's own data folder ($XDG_DATA_HOME/kestrova). false when there is none.
bool XeGetLocalLowFolder(char* buffer);

bool XeIsVistaOrLater();
bool XeIsWin9x();
bool XeIsWinNT();
bool XeIsNTBeforeXP();
// A 32-bit program on 64-bit Windows has its system folder redirected; nothing is
// redirected here, so this answers false.
bool XeIs64BitWindows();

// The version the tests answer from (major version, minor version and platform, as
// GetVersionEx gives them), for tests of the older systems' paths; all 0 goes back to
// the system's own.
void XeSetWindowsVersionAnswer(DWORD major, DWORD minor, DWORD platform);

// Elevated: the effective user is root. Administrators: the user is root or belongs to
// the group sudo or wheel. There are no power users and no protected mode here.
bool XeIsElevatedProcess();
bool XeIsAdministratorsGroup();
bool XeIsPowerUsersGroup();
bool XeIsProtectedModeProcess();

// A path without "." is all folder; one with "." but without a separator all file;
// otherwise the folder is the text before the last separator ("/" or ""), the file the
// text after it.
void XeSplitPath(const char* path, Xe_AString& folder, Xe_AString& file);
// Appends the relative part to the folder in place: a "/" between them when the folder
// lacks one, one leading separator of the relative part dropped.
void XeJoinPath(Xe_AString& folder, const char* relative);
