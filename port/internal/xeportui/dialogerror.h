// The calling thread's error of the last common dialog, which CommDlgExtendedError
// answers: the print dialog and the file, folder and colour dialogs set it.
#pragma once

#include <xeport/windef.h>

namespace xeport::ui {

void SetCommonDialogError(DWORD code);

} // namespace xeport::ui
