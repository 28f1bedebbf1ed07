// Construction and destruction of the resources a platform global holds: style
// values, URL groups, cached fonts and registry keys.
#include "XePlatformLib/Xe_AppGroup.h"
#include "XeBaseLib/Xe_BaseUtil.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XePlatformLib/Xe_StyleInfo.h"

// Sets the starting values of style and URL group objects and releases what groups, font items and
// registry holders own.
Xe_StyleInfo::Xe_StyleInfo() : m_nScrollbarWidth(14), m_values(1) {
    // All bits set, 0xFFFFFFFF, in each colour slot.
    for (DWORD& color : m_colors) color = (DWORD)-1;
}

Xe_AppGroup::Xe_AppGroup()
    : m_strPrefix(u"none"), m_strExt(u"log"), m_nStreamVer(4000), m_nCodePage(0), m_nLanguage(0),
      m_nCacheLevel(XE_CACHELEVEL_SESSION), m_nTrMethod(0), m_variables(1), m_nResourceCursor(-1),
      m_nSocketCount(5), m_bKeepAlive(0), m_nKeepAliveTime(60), m_pReserved(nullptr),
      m_nDefaultRowType(0) {}

Xe_AppGroup::~Xe_AppGroup() {
    // Released with xe_free, so the block must come from the matching allocator.
    if (m_pReserved) xe_free(m_pReserved);
    m_pReserved = nullptr;
}

Xe_FontItem::~Xe_FontItem() {
    if (m_pFont) {
        // The item owns its font: the GDI object goes first, then the wrapper.
        m_pFont->DeleteFont();
        delete m_pFont;
        m_pFont = nullptr;
    }
}

CRegistry::~CRegistry() {
    CloseKey();
    m_hKey = nullptr;
}
