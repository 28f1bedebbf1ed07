// What the edit window's source files share: the lock over the process-wide
// records and their look-ups.
#pragma once

#include <mutex>

#include "XePlatformLib/Xe_EditBase.h"

std::mutex& XeEditRecordsLock();
// The window's records, null when it has none. A record is used only on its
// window's thread, so it stays valid after the lock is let go.
XE_EDIT_RTLINFO* XeEditFindRtl(const Xe_EditBase* wnd);
XE_EDIT_DRAWRUNS* XeEditFindRuns(const Xe_EditBase* wnd);
void XeEditFreeItems(XE_EDIT_RTLINFO* r);
