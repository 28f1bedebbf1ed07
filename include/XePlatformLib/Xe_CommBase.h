// Communication jobs: the receiver interface Xe_CommBase that every object asking
// for downloads implements, the job Xe_CommParam, the job pool of a cache manager,
// the stream information of a transaction job, and XE_PROTOCOLPARAM, the request
// record handed to the request objects of protocol adapters in other modules.
//
// A job is made, filled, delivered and freed on the user-interface thread that
// asked for it; between these points it belongs to its worker.
#pragma once

#include "XeClassLib/Xe_AnswerReader.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_Thread.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_ThreadSyncEvent;

// Part kinds of an answer: 0 whole; 3, 4, 5 first, further and last part of a
// binary partial answer; 6, 7, 8 of a CSV one; 9, 10, 11 of an XML one.
enum : int {
    XE_PART_WHOLE = 0,
    XE_PART_BIN_FIRST = 3,
    XE_PART_BIN_NEXT = 4,
    XE_PART_BIN_LAST = 5,
    XE_PART_CSV_FIRST = 6,
    XE_PART_CSV_NEXT = 7,
    XE_PART_CSV_LAST = 8,
    XE_PART_XML_FIRST = 9,
    XE_PART_XML_NEXT = 10,
    XE_PART_XML_LAST = 11,
};

// Job types.
enum : int {
    XE_JOB_DOCUMENT = 0,
    XE_JOB_TRANSACTION = 1,
    XE_JOB_DATAOBJECT = 2,
};

// The receiver of downloads. The three operations take the finished job and are
// always called on the user-interface thread that created it.
class XE_PLATFORM_API Xe_CommBase {
public:
    Xe_CommBase() : m_pJob(nullptr), m_pContext(nullptr) {}
    Xe_CommBase(const Xe_CommBase& other) = default;
    Xe_CommBase& operator=(const Xe_CommBase& other) = default;

    virtual LONG SetStream(Xe_CommParam* job) = 0;
    virtual LONG SetDSList(Xe_CommParam* job) = 0;
    virtual LONG SetNextData(Xe_CommParam* job) = 0;
    virtual ~Xe_CommBase() {}

    void Initialize(Xe_Container* context);
    void Initialize(Xe_CommParam* job);
    Xe_Container* GetContext() const { return m_pContext; }
    void ClearComBase();

    // "User" marks a download a component asked for itself.
    Xe_WString m_strName;
    Xe_CommParam* m_pJob;     // the job now serving this receiver; not owned
    Xe_Container* m_pContext; // the container owning the receiver; not owned
};

// The stream information of a transaction job, read by the stream readers and the
// adapters for partial answers.
// The reading state of a transaction's answer (Xe_AnswerInfo: stream kind, phase, the
// dataset being read) with the job's output list.
class XE_PLATFORM_API Xe_StreamInfo_DatasetComm : public Xe_AnswerInfo {
public:
    Xe_StreamInfo_DatasetComm() : Xe_AnswerInfo(1) {}
    ~Xe_StreamInfo_DatasetComm() override {}

    Xe_VariableList m_outMap; // parsed from the out-dataset text
    // The rows each output dataset (by local id) had before this answer's parts
    // replaced them, given back when the answer fails.
    Xe_DatasetList m_keptOutputs{0};
};

class XE_PLATFORM_API Xe_CommParam {
public:
    Xe_CommParam();
    // Clear, then the sync event cell is freed.
    virtual ~Xe_CommParam();
    Xe_CommParam(const Xe_CommParam&) = delete;
    Xe_CommParam& operator=(const Xe_CommParam&) = delete;

    void Clear();
    // Under the cache manager's job-pool lock: the stop flag, the group entry
    // finished, the request in progress cancelled.
    void Stop();
    // A hand-over to the user-interface thread was given up: a stop, and the worker
    // leaves the job in the pool until it is cleared.
    void HandOverLost();
    Xe_Result Run();
    void StartThread();
    // 1 when the job's result code is 0 after writing its cache file, else 0.
    int WriteCacheFile();
    static XE_CACHELEVEL GetCacheLevel(Xe_WString text);
    // Applies a server's "Cache" answer variable.
    void SetCache(const Xe_WString& text);

    int m_nPartKind;
    int m_bUseWaitCursor;
    int m_bFromCache;
    int m_bStop;
    int m_bOnWorker;
    int m_bDataAnswer;
    int m_bScriptAnswer;
    int m_nJobType;
    Xe_CacheMng* m_pCacheMng;         // not owned
    Xe_Container* m_pWindowContainer; // not owned; tested with Xe_Object::IsValid
    Xe_WString m_strScheme;
    Xe_WString m_strAddress;
    Xe_WString m_strPackageURL;
    int m_nCodePage;
    int m_nLocale;
    Xe_ProtocolObject* m_pProtocolObject; // destroyed through the cache manager
    Xe_CommBase* m_pReceiver;             // not owned
    Xe_Thread m_thread;
    Xe_WString m_strCacheExt;
    Xe_WString m_strCacheFolder;
    int m_nCacheLevel;
    Xe_Result m_result;
    Xe_WString m_strErrorMsg;
    int m_nErrorCode;
    Xe_WString m_strRequestName;
    Xe_WString m_strInDatasets;
    Xe_WString m_strOutDatasets;
    Xe_WString m_strCallback;
    Xe_WString m_strRequestId;
    Xe_WString m_strArgument;
    Xe_VariableList* m_pInVars; // not owned
    Xe_VariableList m_answerVars;
    Xe_Buffer m_answer;
    Xe_WString m_strCacheDate;
    Xe_WString m_strCacheVersion;
    int m_nStreamVersion;
    DWORD m_nCachedSerial;
    Xe_DatasetList m_datasets;
    Xe_IntList m_rowTypes;
    DWORD m_nCreatorThread;
    int m_bRanInline;
    Xe_StreamInfo_DatasetComm* m_pStreamInfo; // owned; transactions only
    Xe_GroupTransactionObject* m_pRootGroup;
    Xe_GroupTransactionObject* m_pOwningGroup;
    // The serials the two groups had when the job was made; a group freed meanwhile
    // is never touched (Xe_GroupTransactionObject::IsAlive).
    ULONGLONG m_nRootGroupSerial;
    ULONGLONG m_nOwningGroupSerial;
    int m_nCallbackSequence;
    int m_nEntrySlot;
    int m_nOption;
    int m_nKeepAliveTime;
    int m_nSocketCount;
    int m_bKeepAlive;
    Xe_ThreadSyncEvent** m_ppSyncEvent; // owned cell holding the current sync event
    int m_bHandOverLost;                // 1 once a hand-over was given up
    // A busy signal the worker hands over (1 begin, 2 end) for the user-interface
    // thread to pass to the form there; 0 once passed, -1 when the form was gone.
    int m_nBusySignal;
    // The job's busy begin as the hidden window counted it (1 shown, 2 counted only);
    // 0 when none is open there.
    int m_nBusyShown;
    // 1 when its worker did not end when asked: the manager's Clear waits for that
    // worker before the job goes.
    int m_bWorkerLeft;
    // The manager that counts this job's worker while it runs; set when it starts.
    Xe_CacheMng* m_pWorkerMng;
};

// The live jobs of one cache manager; owned.
class XE_PLATFORM_API Xe_CommThreadList : public Xe_PtrList {
public:
    Xe_CommThreadList() {}
    virtual ~Xe_CommThreadList();
    Xe_CommThreadList(const Xe_CommThreadList&) = delete;
    Xe_CommThreadList& operator=(const Xe_CommThreadList&) = delete;

    Xe_CommParam* GetEmptyComm();
    Xe_CommParam* GetItem(int index) const { return static_cast<Xe_CommParam*>(Items(index)); }
    Xe_CommParam* operator[](int index) const { return GetItem(index); }
    LONG Delete(int index, int count);
    LONG DeleteThread(int index);
    LONG DeleteComm(Xe_CommParam* job);
    void Stop(Xe_Container* container, int restart);
    void KillThread();
    void KillThread(Xe_Container* container);
    // Frees the jobs, except those whose worker is still running.
    void Clear();
    // Waits until no worker of the manager runs, then frees every job.
    void ClearAfterWorkers(Xe_CacheMng* manager);
};

// The request record, built on the stack of the thread that performs a request.
struct XE_PLATFORM_API XE_PROTOCOLPARAM {
    // The strings and the buffer constructed, the defaults set (code page and
    // locale from the process locale).
    XE_PROTOCOLPARAM();
    // Frees the reserved block.
    ~XE_PROTOCOLPARAM();
    XE_PROTOCOLPARAM(const XE_PROTOCOLPARAM&) = delete;
    XE_PROTOCOLPARAM& operator=(const XE_PROTOCOLPARAM&) = delete;

    Xe_Thread* pThread;
    Xe_WString strScheme;
    Xe_WString strCacheDate;
    Xe_WString strAddress;
    int nCacheLevel;
    Xe_VariableList* pInVars;
    Xe_WString strCacheVersion;
    Xe_VariableList* pAnswerVars;
    Xe_DatasetList* pDatasets;
    Xe_IntList* pRowTypes;
    int nPartKind;
    Xe_Buffer buffer;
    UINT nCodePage;
    UINT nLocale;
    int nStreamVersion;
    int nCreatorThread;
    int nKeepAliveTime;
    int nSocketCount;
    int bKeepAlive;
    int nJobType;
    Xe_StreamInfo_DatasetComm* pStreamInfo;
    void* pReserved; // the base library's allocator; freed with the record
};

// The worker routine of a job: the thread entry of StartThread and the body of Run.
XE_PLATFORM_API void XeCommThreadProc(void* job);
