// Communication jobs: the receiver's link to its job, clearing and stopping a job, running
// it inline or on a worker, the job pool, and the worker routine that carries a job
// through its requests and hands every answer part to the user-interface thread.
#include <chrono>
#include <thread>

#include <xeport/assert.h>
#include <xeport/com.h>
#include <xeport/threadid.h>
#include <xeport/userinput.h>

#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeScriptLib/Xe_DebugContext.h"
#include "XePlatformLib/Xe_GroupTransaction.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// The stop flag is raised on the user-interface thread while the worker reads it.
int IsStopped(const Xe_CommParam* job) {
    return __atomic_load_n(&job->m_bStop, __ATOMIC_ACQUIRE);
}

int ContainerValid(const Xe_CommParam* job) {
    return job->m_pWindowContainer && Xe_Object::IsValid(job->m_pWindowContainer);
}

// Kinds that ask for another part.
bool AsksForMore(int kind) {
    switch (kind) {
    case XE_PART_BIN_FIRST:
    case XE_PART_BIN_NEXT:
    case XE_PART_CSV_FIRST:
    case XE_PART_CSV_NEXT:
    case XE_PART_XML_FIRST:
    case XE_PART_XML_NEXT:
        return true;
    default:
        return false;
    }
}

// The last kind of the format of a first or further kind.
int LastKindOf(int kind) {
    if (kind <= XE_PART_BIN_LAST) return XE_PART_BIN_LAST;
    if (kind <= XE_PART_CSV_LAST) return XE_PART_CSV_LAST;
    return XE_PART_XML_LAST;
}

// Binary and XML partial answers keep the busy indication until their last part; CSV
// ones end it after the first part, like whole answers.
bool KeepsBusyOpen(int kind) {
    return kind == XE_PART_BIN_FIRST || kind == XE_PART_BIN_NEXT || kind == XE_PART_XML_FIRST ||
           kind == XE_PART_XML_NEXT;
}

void Trace(const char16_t* text) {
    if (Xe_DebugContext* debug = GetDebugContext()) debug->SendMessageStr(text);
}

// The job's group while it lives; null once a script freed it.
Xe_GroupTransactionObject* OwningGroup(const Xe_CommParam* job) {
    Xe_GroupTransactionObject* group = job->m_pOwningGroup;
    return group && Xe_GroupTransactionObject::IsAlive(group, job->m_nOwningGroupSerial) ? group
                                                                                         : nullptr;
}

void RegisterWithGroup(Xe_CommParam* job) {
    if (!OwningGroup(job)) return;
    job->m_pOwningGroup->m_entries.SetJob(job->m_nEntrySlot, job);
    job->m_pOwningGroup->m_entries.SetStat(job->m_nEntrySlot, XE_TR_RUNNING);
}

// A worker asked to end (KillThread) leaves like a stopped job.
bool Killed(const Xe_CommParam* job) {
    return job->m_bOnWorker && Xe_Thread::CheckPoint();
}

// What carries the job's hand-overs to its user-interface thread: the platform global
// of the manager, or the job's form when the manager has none. The form itself may be
// closed on that thread at any moment, so the worker never calls it once there is a
// platform global.
Xe_Container* Carrier(const Xe_CommParam* job) {
    Xe_CacheMng* manager = job->m_pCacheMng;
    if (manager && manager->m_pOwner) return manager->m_pOwner;
    return job->m_pWindowContainer;
}

// The busy signal goes to the form on the user-interface thread, which passes it only
// while the form lives there. 0 when it was passed, -1 when the form was gone, above 0
// when nothing took it (no window for that thread, or the hand-over was given up).
int HandBusyOver(Xe_CommParam* job, int begin) {
    // One signal at a time, and only where something can carry it.
    XE_ASSERT(job->m_nBusySignal == 0 && Carrier(job));
    job->m_nBusySignal = begin ? 1 : 2;
    Carrier(job)->RunThread(job);
    const int state = job->m_nBusySignal;
    job->m_nBusySignal = 0;
    return state;
}

// A job whose request was made is done, also when its form closed meanwhile (it is then
// neither delivered nor freed by message): an attached debugger hears of it.
int Done() {
    Trace(u"Loaded ");
    return 1;
}

// Steps 2 to 9 of a job; 1 when the job is done and, while its form lives, may be freed
// by the deletion message.
int Carry(Xe_CommParam* job) {
    if (IsStopped(job) || !ContainerValid(job) || Killed(job)) return 0;
    Xe_CacheMng* manager = job->m_pCacheMng;
    if (!manager) return 0;

    // A begin that never arrived needs no end; a form gone since makes no request.
    if (HandBusyOver(job, 1) < 0 || job->m_bHandOverLost) return 0;
    bool busy = true;
    Trace(u"Loading ");
    if (job->m_nJobType == XE_JOB_DOCUMENT) {
        manager->GetScript(job);
        job->m_bDataAnswer = 0;
        job->m_bScriptAnswer = 1;
    } else {
        manager->GetDataset(job);
        job->m_bDataAnswer = 1;
        job->m_bScriptAnswer = 0;
    }
    // Asked to end (the application is clearing its jobs): the user-interface thread is
    // not waited for again.
    if (Killed(job)) return 0;

    const int kind = job->m_nPartKind;
    const bool partial =
        job->m_nJobType != XE_JOB_DOCUMENT &&
        (kind == XE_PART_BIN_FIRST || kind == XE_PART_BIN_NEXT || kind == XE_PART_CSV_NEXT ||
         kind == XE_PART_XML_FIRST || kind == XE_PART_XML_NEXT ||
         (kind == XE_PART_CSV_FIRST && job->m_nErrorCode >= 0));
    if (!ContainerValid(job)) return Done();
    if (!(partial && KeepsBusyOpen(kind))) {
        if (HandBusyOver(job, 0) < 0) return Done();
        busy = false;
    }
    if (IsStopped(job) || Killed(job)) return 0;
    Carrier(job)->RunThread(job);
    if (job->m_bHandOverLost) return 0;

    if (partial && ContainerValid(job)) {
        // Only answers whose busy indication is still open go to step 10 when stopped.
        const bool endsLate = busy;
        while (AsksForMore(job->m_nPartKind)) {
            // Nothing more is asked for a stopped job or a closed container.
            if (IsStopped(job) || !ContainerValid(job) || Killed(job)) break;
            const int before = job->m_nPartKind;
            const int r = manager->GetNextData(job);
            if (Killed(job)) return 0;
            job->m_bDataAnswer = 1;
            job->m_bScriptAnswer = 0;
            // A failing adapter that leaves a first or further kind ends its answer.
            if (r < 0 && AsksForMore(job->m_nPartKind)) job->m_nPartKind = LastKindOf(before);
            if (!ContainerValid(job) || IsStopped(job)) break;
            if (busy && !AsksForMore(job->m_nPartKind)) {
                if (HandBusyOver(job, 0) < 0) return Done();
                busy = false;
                if (IsStopped(job)) return 0;
            }
            Carrier(job)->RunThread(job);
            if (job->m_bHandOverLost) return 0;
        }
        if (busy && ContainerValid(job)) {
            if (HandBusyOver(job, 0) < 0) return Done();
            busy = false;
        }
        if (endsLate && IsStopped(job)) return 0;
    }
    return Done();
}

} // namespace

// ---- the receiver

void Xe_CommBase::Initialize(Xe_Container* context) {
    m_pContext = context;
}

void Xe_CommBase::Initialize(Xe_CommParam* job) {
    m_pJob = job;
}

void Xe_CommBase::ClearComBase() {
    m_pJob = nullptr;
    m_pContext = nullptr;
}

// ---- the job

void Xe_CommParam::Clear() {
    m_nPartKind = 0;
    m_bUseWaitCursor = 1;
    m_bStop = 0;
    m_bDataAnswer = 0;
    m_bScriptAnswer = 1;
    m_nJobType = XE_JOB_DOCUMENT;
    m_bRanInline = 0;
    m_bHandOverLost = 0;
    m_nBusySignal = 0;
    m_nBusyShown = 0;
    m_pWindowContainer = nullptr;
    m_pReceiver = nullptr;
    {
        Xe_CacheMng* manager = m_pCacheMng;
        if (manager) manager->m_jobLock.Lock();
        if (m_pProtocolObject) {
            if (manager) manager->DestroyProtocolObject(m_strScheme, m_pProtocolObject);
            m_pProtocolObject = nullptr;
        }
        m_strScheme.Empty();
        m_strAddress.Empty();
        m_strPackageURL.Empty();
        m_strCacheExt.Empty();
        m_strCacheFolder.Empty();
        m_strErrorMsg.Empty();
        m_strRequestName.Empty();
        m_strInDatasets.Empty();
        m_strOutDatasets.Empty();
        m_strCallback.Empty();
        m_strRequestId.Empty();
        m_strArgument.Empty();
        m_strCacheDate.Empty();
        m_strCacheVersion.Empty();
        m_nCodePage = 0;
        m_nLocale = 0;
        m_nCacheLevel = XE_CACHELEVEL_NONE;
        m_result = Xe_Result();
        m_nErrorCode = 0;
        m_pInVars = nullptr;
        m_answerVars.Clear();
        m_answer.Empty();
        m_datasets.Clear();
        if (manager) manager->m_jobLock.Unlock();
    }
    m_rowTypes.Clear();
    m_nCachedSerial = 0;
    if (m_pStreamInfo) {
        m_pStreamInfo->Delete();
        m_pStreamInfo = nullptr;
    }
    m_pRootGroup = nullptr;
    m_pOwningGroup = nullptr;
    m_nRootGroupSerial = 0;
    m_nOwningGroupSerial = 0;
    m_nCallbackSequence = 0;
    m_nEntrySlot = -1;
    m_nOption = -1;
    m_pCacheMng = nullptr;
}

void Xe_CommParam::Stop() {
    Xe_CacheMng* manager = m_pCacheMng;
    if (manager) manager->m_jobLock.Lock();
    __atomic_store_n(&m_bStop, 1, __ATOMIC_RELEASE);
    // Only the group entry that still names this job.
    if (Xe_GroupTransactionObject* group = OwningGroup(this))
        if (const XE_TRITEM* entry = group->m_entries.GetTR(m_nEntrySlot))
            if (entry->pJob == this) group->m_entries.SetStat(m_nEntrySlot, XE_TR_FINISHED);
    if (m_pProtocolObject) m_pProtocolObject->Stop();
    if (!m_pReceiver || !m_pWindowContainer) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    if (manager) manager->m_jobLock.Unlock();
}

void Xe_CommParam::HandOverLost() {
    m_bHandOverLost = 1;
    Stop();
}

Xe_Result Xe_CommParam::Run() {
    // A job is run on the user-interface thread that made it.
    XE_ASSERT(m_nCreatorThread == GetCurrentThreadId());
    RegisterWithGroup(this);
    m_bOnWorker = 0;
    XeCommThreadProc(this);
    return m_result;
}

void Xe_CommParam::StartThread() {
    XE_ASSERT(m_nCreatorThread == GetCurrentThreadId() && !m_thread.HasHandle());
    RegisterWithGroup(this);
    m_bOnWorker = 1;
    m_pWorkerMng = m_pCacheMng;
    if (m_pWorkerMng) __atomic_add_fetch(&m_pWorkerMng->m_nRunningWorkers, 1, __ATOMIC_ACQ_REL);
    if (m_thread.CreateThread(XeCommThreadProc, this) != 0) {
        if (m_pWorkerMng) __atomic_sub_fetch(&m_pWorkerMng->m_nRunningWorkers, 1, __ATOMIC_ACQ_REL);
        m_pWorkerMng = nullptr;
        m_result.AddMsg(XE_MSG_NO_THREAD_OBJECT, "Service\\Comm\\Xe_CommParam", __LINE__,
                        (const WCHAR*)m_strAddress, (const WCHAR*)nullptr);
    }
}

// ---- the worker routine

void XeCommThreadProc(void* parameter) {
    auto* job = static_cast<Xe_CommParam*>(parameter);
    if (!job) return;
    const int onWorker = job->m_bOnWorker;
    // Read before the job may be freed by the user-interface thread.
    Xe_CacheMng* counted = onWorker ? job->m_pWorkerMng : nullptr;
    if (onWorker) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int carried = Carry(job);
    // A begin the hidden window counted ends even when the job's form has gone, or the
    // busy state (wait cursor, the host's indication) would stay for ever.
    if (job->m_nBusyShown && job->m_pCacheMng && job->m_pCacheMng->m_pOwner &&
        !ContainerValid(job) && !Killed(job))
        HandBusyOver(job, 0);
    if (carried && onWorker && ContainerValid(job))
        // The user-interface thread frees the job; it is not touched after this.
        Carrier(job)->SetEventThreadDeleteParam(job->m_pReceiver, job);
    if (onWorker) CoUninitialize();
    // The last touch of anything shared: after it the manager may go.
    if (counted) __atomic_sub_fetch(&counted->m_nRunningWorkers, 1, __ATOMIC_ACQ_REL);
}

// ---- the job pool

Xe_CommParam* Xe_CommThreadList::GetEmptyComm() {
    Xe_CommParam* job = new Xe_CommParam;
    job->m_nCreatorThread = GetCurrentThreadId();
    Add(job);
    return job;
}

LONG Xe_CommThreadList::Delete(int index, int count) {
    if (!GetItem(index)) return -1;
    return Xe_PtrList::Delete(index, count);
}

LONG Xe_CommThreadList::DeleteThread(int index) {
    Xe_CommParam* job = GetItem(index);
    if (!job) return -1;
    delete job;
    return Xe_PtrList::Delete(index, 1);
}

LONG Xe_CommThreadList::DeleteComm(Xe_CommParam* job) {
    const int index = job ? IndexOf(job) : -1;
    if (index < 0) return -1;
    Xe_PtrList::Delete(index, 1);
    delete job;
    return 0;
}

void Xe_CommThreadList::Stop(Xe_Container* container, int restart) {
    for (int i = 0; i < Count(); ++i) {
        Xe_CommParam* job = GetItem(i);
        if (!job || job->m_bStop) continue;
        Xe_Container* context = job->m_pReceiver ? job->m_pReceiver->GetContext() : nullptr;
        if (container && context != container) continue;
        if (restart == 1 && context && Xe_Object::IsValid(context) &&
            context->GetLoadState() == XE_CONTAINER_LOADING)
            context->StartScriptService();
        job->Stop();
    }
}

namespace {

// The request object is told first, so a worker inside the adapter returns; then the
// worker is asked to end at its next safe point and waited for, boundedly.
void EndWorker(Xe_CommParam* job) {
    try {
        if (!job->m_thread.HasHandle()) return;
        if (job->m_pProtocolObject && !job->m_thread.IsFinished()) job->m_pProtocolObject->Stop();
        if (job->m_thread.TerminateThread() != 0) job->m_bWorkerLeft = 1;
    } catch (...) {
    }
}

} // namespace

void Xe_CommThreadList::KillThread() {
    for (int i = 0; i < Count(); ++i)
        if (Xe_CommParam* job = GetItem(i)) EndWorker(job);
}

void Xe_CommThreadList::KillThread(Xe_Container* container) {
    for (int i = 0; i < Count(); ++i) {
        Xe_CommParam* job = GetItem(i);
        if (!job || !job->m_thread.HasHandle() || !ContainerValid(job)) continue;
        Xe_Container* context = job->m_pReceiver ? job->m_pReceiver->GetContext() : nullptr;
        if (container && context != container) continue;
        EndWorker(job);
    }
}

void Xe_CommThreadList::Clear() {
    for (int i = Count() - 1; i >= 0; --i) {
        Xe_CommParam* job = GetItem(i);
        // A worker still running may touch its job: the job is left to it.
        if (job && !job->m_bWorkerLeft) delete job;
    }
    Xe_PtrList::Clear();
}

void Xe_CommThreadList::ClearAfterWorkers(Xe_CacheMng* manager) {
    // The workers were told to stop and their requests ended (the adapters close their
    // connections), so the ones left after the bounded join are only slow to return.
    // Their hand-overs are refused meanwhile, so none waits for this thread.
    while (__atomic_load_n(&manager->m_nRunningWorkers, __ATOMIC_ACQUIRE) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = Count() - 1; i >= 0; --i) delete GetItem(i);
    Xe_PtrList::Clear();
}
