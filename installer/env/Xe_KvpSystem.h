// The installer's system helpers: the Windows, program-files and low-integrity data
// folders, and the Windows version tests, each computed once. Texts are 8-bit in the
// process code page.
#pragma once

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
