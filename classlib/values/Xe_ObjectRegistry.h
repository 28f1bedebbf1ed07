// The registry of live containers: defined with the library's other statics, in
// their start-up order; used only by Xe_Object.
#pragma once

#include "XeBaseLib/Xe_PtrList.h"
#include "XeBaseLib/Xe_ThreadMutex.h"

namespace xe_class {

// Pairs of values: a container's address, then its serial number.
extern Xe_PtrList g_containerRegistry;
// Held for the whole run of every registry call.
extern Xe_ThreadMutex g_containerLock;

} // namespace xe_class
