// Construction and destruction of communication jobs, the request record, the job
// pool and the cache manager.
#include <xeport/threadid.h>

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_CommBase.h"

// Sets the starting state of jobs, request records and the manager, and releases what they own. A
// new job belongs to the thread that constructs it, which Run and StartThread assert, and has no
// group slot yet, shown by -1. The sync event cell is allocated here, holds null at first and
// lasts as long as the job. The pool and the manager release their contents through their own
// Clear.
Xe_CommParam::Xe_CommParam()
    : m_nPartKind(0), m_bUseWaitCursor(1), m_bFromCache(0), m_bStop(0), m_bOnWorker(1),
      m_bDataAnswer(0), m_bScriptAnswer(1), m_nJobType(XE_JOB_DOCUMENT), m_pCacheMng(nullptr),
      m_pWindowContainer(nullptr), m_nCodePage(0), m_nLocale(0), m_pProtocolObject(nullptr),
      m_pReceiver(nullptr), m_nCacheLevel(XE_CACHELEVEL_NONE), m_nErrorCode(0), m_pInVars(nullptr),
      m_nStreamVersion(4000), m_nCachedSerial(0), m_nCreatorThread(GetCurrentThreadId()),
      m_bRanInline(0), m_pStreamInfo(nullptr), m_pRootGroup(nullptr), m_pOwningGroup(nullptr),
      m_nRootGroupSerial(0), m_nOwningGroupSerial(0),
      m_nCallbackSequence(0), m_nEntrySlot(-1), m_nOption(-1), m_nKeepAliveTime(60),
      m_nSocketCount(5), m_bKeepAlive(0), m_ppSyncEvent(new Xe_ThreadSyncEvent*(nullptr)),
      m_bHandOverLost(0), m_nBusySignal(0), m_nBusyShown(0), m_bWorkerLeft(0), m_pWorkerMng(nullptr) {}

Xe_CommParam::~Xe_CommParam() {
    // Clear comes first, while the manager pointer is still set: it locks the manager and has it
    // destroy the protocol object. It leaves the sync event cell alone, so that is freed here.
    Clear();
    delete m_ppSyncEvent;
    m_ppSyncEvent = nullptr;
}

XE_PROTOCOLPARAM::XE_PROTOCOLPARAM()
    : pThread(nullptr), nCacheLevel(0), pInVars(nullptr), pAnswerVars(nullptr), pDatasets(nullptr),
      pRowTypes(nullptr), nPartKind(0), nCodePage(XeGetLocaleCP()), nLocale(XeGetLCID()),
      nStreamVersion(4000), nCreatorThread(-1), nKeepAliveTime(60), nSocketCount(5), bKeepAlive(0),
      nJobType(XE_JOB_DOCUMENT), pStreamInfo(nullptr), pReserved(nullptr) {}

XE_PROTOCOLPARAM::~XE_PROTOCOLPARAM() {
    // The record owns pReserved, which must come from the allocator that xe_free matches.
    if (pReserved) xe_free(pReserved);
    pReserved = nullptr;
}

Xe_CommThreadList::~Xe_CommThreadList() {
    Clear();
}

Xe_CacheMng::Xe_CacheMng()
    : m_strAgent(u"Kestrova 3.3;Win32;800x600"), m_strDevice(u"Win32"), m_strScreen(u"800x600"),
      m_pAppGroup(nullptr), m_pDataGroups(nullptr), m_nTimeOut(30), m_nRetry(2),
      m_nSessionSerial(0), m_pProtocols(nullptr), m_bClosed(0), m_pOwner(nullptr),
      m_nRunningWorkers(0) {}

Xe_CacheMng::~Xe_CacheMng() {
    Clear();
}
