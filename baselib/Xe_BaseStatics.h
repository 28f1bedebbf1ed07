// The library's statics, built in one translation unit so that their order of
// construction is fixed and their destruction runs in reverse.
#pragma once

#include "Xe_BufferPool.h"

namespace xe_base {

// The ten size-class pools, 16 to 8192 bytes.
extern Xe_BufferPool* const g_sizeClassPools[Xe_BufferPool::SIZE_CLASSES];

} // namespace xe_base
