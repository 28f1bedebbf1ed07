// Opening documents and URLs with the desktop's opener. The opener (xdg-open by
// default) is started through the layer's process start with the target as its one
// argument, never through a shell, and is collected in the background.
#pragma once

#include <string>

#include "xeport/export.h"
#include "xeport/windef.h"

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Only the verb "open" (or none) is known. The parameters, folder and show mode are
// not used: the opener takes the file or URL alone. Above 32 when the opener started;
// SE_ERR_NOASSOC for another verb or an empty file, SE_ERR_FNF when the opener could
// not be started.
XE_PORT_KERNEL_API HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file,
                                           LPCWSTR parameters, LPCWSTR directory, int show);

namespace xeport {

// The absolute path of the opener; empty puts back "/usr/bin/xdg-open".
XE_PORT_KERNEL_API void SetShellOpener(const std::u16string& path);
XE_PORT_KERNEL_API std::u16string GetShellOpener();

} // namespace xeport
