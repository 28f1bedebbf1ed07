// The frame library's static pools, in one start-up order (Xe_FrameStatics.cpp).
#pragma once

#include "XeBaseLib/Xe_BufferPool.h"

namespace xe_frame {
// Cells of Xe_Handle: one module handle each.
extern Xe_BufferPool g_handlePool;
} // namespace xe_frame
