#include "baselib/Xe_BaseStatics.h"
#include "XeBaseLib/Xe_StaticMark.h"

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_WString.h"

// Start-up order; shutdown runs it backwards. The null strings and the item
// handlers of the strings and buffers take their places around the pools.

namespace {

// The marks of this library's statics, seen by its probe.
struct Mark : Xe_StaticMark {
    Mark(const char* name, const void* object) : Xe_StaticMark(XeBaseStaticsProbe, name, object) {}
};

} // namespace

Xe_AString Xe_AString::_XeNullString;
static Mark g_markANull("Xe_AString::_XeNullString", &Xe_AString::_XeNullString);

Xe_AStringHandler Xe_AString::_XeAStringHandler;
static Mark g_markAHandler("Xe_AString::_XeAStringHandler", &Xe_AString::_XeAStringHandler.m_pool);

Xe_BufferHandler Xe_Buffer::_XeBufferHandler;
static Mark g_markBHandler("Xe_Buffer::_XeBufferHandler", &Xe_Buffer::_XeBufferHandler.m_pool);

namespace {
// Size class and the count given to each pool (blocks hold twice that).
Xe_BufferPool g_pool16(16, 256);
Xe_BufferPool g_pool32(32, 256);
Xe_BufferPool g_pool64(64, 256);
Xe_BufferPool g_pool128(128, 128);
Xe_BufferPool g_pool256(256, 64);
Xe_BufferPool g_pool512(512, 64);
Xe_BufferPool g_pool1024(1024, 32);
Xe_BufferPool g_pool2048(2048, 32);
Xe_BufferPool g_pool4096(4096, 16);
Xe_BufferPool g_pool8192(8192, 16);
} // namespace

namespace xe_base {
Xe_BufferPool* const g_sizeClassPools[Xe_BufferPool::SIZE_CLASSES] = {
    &g_pool16,  &g_pool32,   &g_pool64,   &g_pool128,  &g_pool256,
    &g_pool512, &g_pool1024, &g_pool2048, &g_pool4096, &g_pool8192,
};
} // namespace xe_base

static Mark g_markPools("size-class pools", xe_base::g_sizeClassPools);

Xe_WString Xe_WString::_XeNullString;
static Mark g_markWNull("Xe_WString::_XeNullString", &Xe_WString::_XeNullString);

Xe_WStringHandler Xe_WString::_XeWStringHandler;
static Mark g_markWHandler("Xe_WString::_XeWStringHandler", &Xe_WString::_XeWStringHandler.m_pool);
