// What the DC code asks of printer DCs.
#pragma once

#include <xeport/windef.h>

namespace xeport::gdi {

// The answer of GetDeviceCaps for a printer DC; false for any other DC.
bool PrinterDeviceCaps(HDC dc, int index, int* value);
// A DC is being deleted: a printer's document is aborted and its page freed.
void PrinterDcDeleted(HDC dc);

} // namespace xeport::gdi
