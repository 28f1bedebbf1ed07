// The library's statics, built in one translation unit so that their order of
// construction is fixed and their destruction runs in reverse.
#pragma once

#include "XeBaseLib/Xe_BufferPool.h"

namespace xe_base {

// The ten size-class pools, 16 to 8192 bytes.
extern Xe_BufferPool* const g_sizeClassPools[Xe_BufferPool::SIZE_CLASSES];

} // namespace xe_base

// Observes the statics: called with alive 1 right after a static is built and with
// 0 right before it is destroyed. Normally undefined; a test program that loads the
// library defines it.
extern "C" __attribute__((weak, visibility("default"))) void
XeBaseStaticsProbe(const char* name, const void* object, int alive);
