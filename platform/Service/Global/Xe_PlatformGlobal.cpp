// Construction and destruction of the platform global and the platform manager.
#include "Xe_PlatformGlobal.h"

#include <xeport/threadid.h>

#include "Xe_PlatformGlobalMng.h"

Xe_PlatformGlobal::Xe_PlatformGlobal()
    : m_pUserColors(new DWORD[64]()), m_domain(this), m_nCodePage(0), m_nLanguage(0),
      m_bKeepAlive(0), m_nKeepAliveTime(60), m_nSocketCount(5), m_bLanguageGiven(0),
      m_nSessionState(1), m_globalVars(1), m_nLastDocError(0), m_pContainerSection(nullptr),
      m_pActiveXSection(nullptr), m_pProtocolSection(nullptr), m_pMenu(nullptr),
      m_pMDIInfo(nullptr), m_pDockBars(nullptr), m_pAppGroupSection(nullptr), m_pOwner(nullptr),
      m_nDomainCacheLevel(XE_CACHELEVEL_SESSION), m_hFocusedWindow(nullptr), m_nFlags(0),
      m_pDataObjectSection(nullptr), m_pServiceObjectSection(nullptr), m_pActionListener(nullptr),
      m_pHostRecord(new Xe_PlatformHostRecord), m_nExitPhase(-1), m_bExitDone(0),
      m_nSessionNumber(0), m_nFocusState(0), m_pMenuInfo(nullptr) {
    m_strID = u"global";
    m_bEmbedded = 0;
    m_pPlatformGlobal = this;
    m_currentStyle.SetDefaultStyle();
    AddID(GetCurrentThreadId());
}

Xe_PlatformGlobal::~Xe_PlatformGlobal() {
    delete[] m_pUserColors;
    m_pUserColors = nullptr;
    ReleaseID(GetCurrentThreadId());
    Clear();
    delete m_pHostRecord;
    m_pHostRecord = nullptr;
}

Xe_LibItem::~Xe_LibItem() {
    m_names.Clear();
    if (m_module.GetHandle()) m_module.FreeFrameModule();
}

Xe_PlatformGlobalMng::Xe_PlatformGlobalMng()
    : m_bAboutScroll(0), m_bAutoDial(0), m_bUpdateMenu(1), m_bResize(1), m_bStatusBar(1),
      m_bTitleBar(1), m_nTraceMode(1), m_pDragSource(nullptr) {}

Xe_PlatformGlobalMng::~Xe_PlatformGlobalMng() {
    Clear();
    FreeAllComponentDll(nullptr);
}
