// The download and cache manager's requests: documents, packages, transactions and data
// object requests made into jobs on the user-interface thread; the worker-side steps that
// answer a job from its cache file or its request object; delivery back on the
// user-interface thread; and stopping and clearing the jobs.
#include "XePlatformLib/Xe_AppGroup.h"
#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_File.h"
#include "XePlatformLib/Xe_GroupTransaction.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Turns each request into a job, gets its answer from the cache file or a protocol object, and
// hands it to the receiver. The entry points check their arguments, make a job, resolve its
// address, attach a protocol object, choose the cache level and launch it inline or on a worker.
// GetScript and GetDataset then try the cache before the protocol object, while GetNextData
// fetches further parts. RunMainThread delivers each part and writes the finished answer back. The
// job carries the cache level, version, date and serial between these steps, so their order
// matters.
const char kSource[] = "Service\\Comm\\Xe_CacheMng";
const int kErrEmpty = XE_MSG_EMPTY_OBJECT;
const int kErrNoManager = XE_MSG_ADAPTER_CREATE;
const int kErrNoGroup = XE_MSG_NO_APPGROUP;
const int kErrNoTarget = XE_MSG_NO_SERVICE_INFO;
const int kErrNoJob = XE_MSG_NO_THREAD_OBJECT;
const int kErrNoAdapter = XE_MSG_ADAPTER_OBJECT_CREATE;
const int kErrAdapter = XE_MSG_ADAPTER_ERROR;

void Raise(Xe_Result& r, int code, const WCHAR* first, const WCHAR* second = nullptr) {
    // The recorded line is this one for every message, so the code and the texts are what tell the
    // callers apart.
    r.AddMsg(code, kSource, __LINE__, first, second, (const WCHAR*)nullptr);
}

Xe_PlatformGlobal* GlobalOf(Xe_CommBase* receiver) {
    Xe_Container* context = receiver ? receiver->GetContext() : nullptr;
    return context ? context->GetPlatformGlobal() : nullptr;
}

// A URL group's code page and locale; 0 takes the platform global's of the receiver.
void TakeGroupLocale(Xe_CommParam* job, const Xe_AppGroup* group, Xe_CommBase* receiver) {
    // Code page and locale are chosen separately: a group may give one and the platform global the
    // other. When neither has a value, the job keeps what it had, so callers set their defaults
    // before the call or fill the gaps after it.
    Xe_PlatformGlobal* global = GlobalOf(receiver);
    const DWORD page = group ? group->m_nCodePage : 0;
    const DWORD language = group ? group->m_nLanguage : 0;
    if (page)
        job->m_nCodePage = (int)page;
    else if (global && global->GetCodePage())
        job->m_nCodePage = (int)global->GetCodePage();
    if (language)
        job->m_nLocale = (int)language;
    else if (global && global->m_nLanguage)
        job->m_nLocale = (int)global->m_nLanguage;
}

Xe_WString CharsetOf(int codePage) {
    const char* name = xe_findcharset((unsigned)codePage);
    return Xe_WString(name ? name : "", -1, 0);
}

// The request record's fields that every request carries.
void FillRecord(XE_PROTOCOLPARAM& record, Xe_CommParam* job) {
    // The record borrows the thread and stream info from the job, so the job must outlive the
    // protocol call that uses it.
    record.pThread = &job->m_thread;
    record.strScheme = job->m_strScheme;
    record.strAddress = job->m_strAddress;
    record.nCacheLevel = job->m_nCacheLevel;
    record.nCodePage = (UINT)job->m_nCodePage;
    record.nLocale = (UINT)job->m_nLocale;
    record.nCreatorThread = (int)job->m_nCreatorThread;
    record.nJobType = job->m_nJobType;
    record.pStreamInfo = job->m_pStreamInfo;
}

// Used for the first call of a request; GetNextData sends its record without these values.
void FillKeepAlive(XE_PROTOCOLPARAM& record, const Xe_CommParam* job) {
    record.nKeepAliveTime = job->m_nKeepAliveTime;
    record.nSocketCount = job->m_nSocketCount;
    record.bKeepAlive = job->m_bKeepAlive;
}

Xe_WString FullAddress(const Xe_CommParam* job) {
    return job->m_strScheme + u"://" + job->m_strAddress;
}

// A failed request: the adapter failure leads the job's result and is its code, the one
// code scripts' "ErrorCode", callbacks and hosts see for every adapter; the adapter's own
// code, when it gave one, follows as the second message to say why.
void RaiseAdapterFailure(Xe_CommParam* job, int result) {
    const Xe_WString address = FullAddress(job);
    Raise(job->m_result, kErrAdapter, address);
    // -1 says no more than that the call failed, so it adds no second message.
    if (result < 0 && result != -1) {
        Raise(job->m_result, result, address);
        job->m_result = kErrAdapter;
    }
}

bool IsFresh(int level, DWORD serial, DWORD session) {
    // A static copy is good whatever its serial, a session copy just for the session that stamped
    // it. For other levels the protocol object is asked, even when a copy exists.
    return level == XE_CACHELEVEL_STATIC || (level == XE_CACHELEVEL_SESSION && serial == session);
}

// A cached transaction answer read back into the job's datasets and answer variables.
void LoadCachedStream(Xe_CommParam* job, const Xe_Buffer& cached) {
    Xe_VariableList variables;
    const int length = (int)cached.GetLength();
    const char* bytes = cached;
    const int skip = length > 0 ? xe_findskipA(bytes, length) : 0;
    // A leading "<?" marks the XML form written outside real mode; other content is read as the
    // binary form. At least two bytes must remain after the skipped ones before they can be
    // compared.
    if (length - skip >= 2 && bytes[skip] == '<' && bytes[skip + 1] == '?') {
        // A copy of the code page, so the job's own value stays as it is whatever the load does
        // with this one.
        unsigned int page = (unsigned)job->m_nCodePage;
        XeXmlStreamLoad(variables, job->m_datasets, cached, page);
    } else if (length > 0) {
        XeBinStreamLoad(variables, job->m_datasets, cached, (unsigned)job->m_nCodePage);
    }
    job->m_answerVars.Append(&variables);
}

// The answer variables the platform reads itself: each step only when the one before
// found its variable.
void TakeAnswerVariables(Xe_CommParam* job) {
    Xe_VariableList& vars = job->m_answerVars;
    // Positions are looked up again for each name, because a deletion shifts those behind it.
    int at = vars.FindId(u"ErrorCode");
    if (at < 0) return;
    job->m_nErrorCode = (int)vars.Var(at).ToInteger();
    // An inline run keeps the error variables in its list; a worker run moves them out into the
    // job's fields.
    if (!job->m_bRanInline) vars.Delete(at);
    at = vars.FindId(u"ErrorMsg");
    if (at < 0) return;
    job->m_strErrorMsg = vars.Var(at).ToString();
    if (!job->m_bRanInline) vars.Delete(at);
    at = vars.FindId(u"Cache");
    if (at < 0) return;
    job->SetCache(vars.Var(at).ToString());
    vars.Delete(at);
}

bool IsTextPart(int kind) {
    // Relies on the CSV and XML kinds being numbered without a gap from the first CSV to the last
    // XML one. A binary kind placed between them would be appended as text in GetNextData.
    return kind >= XE_PART_CSV_FIRST && kind <= XE_PART_XML_LAST;
}

} // namespace

LONG Xe_CacheMng::ReservedMethod(Xe_WString, void*, void*) {
    return -2;
}

// ---- adapters

namespace {

// A missing adapter, component or property gives the fallback. An adapter that states nothing
// therefore runs on a worker, uses the cache and shows the wait cursor.
int AdapterInt(Xe_ProtocolAdpWrap* adapter, const WCHAR* name, int fallback) {
    Xe_Component* component = adapter ? adapter->GetComponent() : nullptr;
    if (!component) return fallback;
    Xe_Variant value;
    if (component->GetProperty(name, nullptr, value) != 0) return fallback;
    return (int)value.ToInteger();
}

} // namespace

int Xe_CacheMng::IsSync(Xe_ProtocolAdpWrap* adapter) {
    return AdapterInt(adapter, u"Sync", 0);
}

int Xe_CacheMng::IsUseCache(Xe_ProtocolAdpWrap* adapter) {
    return AdapterInt(adapter, u"UseCache", 1);
}

int Xe_CacheMng::IsUseWaitCursor(Xe_ProtocolAdpWrap* adapter) {
    return AdapterInt(adapter, u"UseWaitCursor", 1);
}

Xe_ProtocolObject* Xe_CacheMng::CreateProtocolObject(const Xe_WString& scheme) {
    return m_pProtocols ? m_pProtocols->CreateProtocolObject(scheme) : nullptr;
}

int Xe_CacheMng::DestroyProtocolObject(const Xe_WString& scheme, Xe_ProtocolObject* object) {
    return m_pProtocols ? m_pProtocols->DestroyProtocolObject(scheme, object) : 0;
}

int Xe_CacheMng::MakeFullPathFromBaseURL(Xe_WString& out, const Xe_WString& name) {
    Xe_WString scheme, location;
    Xe_AppendPath(scheme, location, m_strBaseURL, name);
    out = scheme + u"://" + location;
    return 1;
}

// ---- the steps every user-interface request shares

namespace {

bool CommonChecks(Xe_CommBase* receiver, Xe_ProtocolAdpWrapMng* protocols, Xe_Result& r) {
    if (!receiver) {
        Raise(r, kErrEmpty, u"CommBase");
        return false;
    }
    if (!protocols) {
        Raise(r, kErrNoManager, u"", u"ProtocolManager");
        return false;
    }
    return true;
}

} // namespace

// A new job for the receiver, or null (reported) when none can be made.
static Xe_CommParam* NewJob(Xe_CacheMng* manager, Xe_CommBase* receiver, const Xe_WString& address,
                            Xe_Result& r) {
    // A closed manager takes no more jobs, so nothing new can start once it is shutting down.
    if (manager->m_bClosed) {
        Raise(r, kErrNoJob, address);
        return nullptr;
    }
    Xe_CommParam* job = manager->m_jobs.GetEmptyComm();
    job->m_pReceiver = receiver;
    receiver->Initialize(job);
    Xe_Container* context = receiver->GetContext();
    // Kept so that later steps can ask whether the form still exists before touching the receiver.
    // A null container counts as still there in DropJob.
    job->m_pWindowContainer = context ? context->GetConstWindowContext() : nullptr;
    job->m_pCacheMng = manager;
    return job;
}

// Frees a job that never ran, or ran inline; its receiver forgets it. A callback run by
// an inline answer may have closed the form, and the receivers went with it.
static void DropJob(Xe_CacheMng* manager, Xe_CommParam* job) {
    const bool receiverLives =
        !job->m_pWindowContainer || Xe_Object::IsValid(job->m_pWindowContainer);
    // The receiver's own field is read last: if the form is gone the pointer is stale. It is
    // cleared just when it still names this job, as a callback may have started another one on the
    // same receiver.
    if (job->m_pReceiver && receiverLives && job->m_pReceiver->m_pJob == job)
        job->m_pReceiver->m_pJob = nullptr;
    manager->DeleteCommParam(job);
}

// The request object for the job's scheme and the adapter holder; false (reported, the
// job freed) when the scheme has no adapter.
static bool Attach(Xe_CacheMng* manager, Xe_CommParam* job, Xe_ProtocolAdpWrap*& adapter,
                   Xe_Result& r) {
    job->m_pProtocolObject = manager->CreateProtocolObject(job->m_strScheme);
    if (!job->m_pProtocolObject) {
        // Reported before the job is dropped, since the message takes its texts from the job.
        Raise(r, kErrNoAdapter,
              job->m_strScheme.IsEmpty() ? u"(null)" : (const WCHAR*)job->m_strScheme,
              job->m_strAddress);
        DropJob(manager, job);
        return false;
    }
    Xe_ProtocolAdpWrapMng* protocols = manager->m_pProtocols;
    adapter = protocols->GetSafeItem(protocols->FindComponent(job->m_strScheme));
    job->m_bUseWaitCursor = Xe_CacheMng::IsUseWaitCursor(adapter);
    return true;
}

// Runs the job inline for a synchronous adapter (the result is the job's, and the job is
// freed), else on a worker of its own.
static Xe_Result Launch(Xe_CacheMng* manager, Xe_CommParam* job, bool inlineRun) {
    if (inlineRun) {
        // Set before the run, because TakeAnswerVariables reads it to decide whether the error
        // variables stay in the list.
        job->m_bRanInline = 1;
        // Copied out before the job is freed. The same holds for the failed start below.
        Xe_Result result = job->Run();
        if (job->m_pReceiver) DropJob(manager, job);
        return result;
    }
    job->StartThread();
    // No handle means that the thread did not start, so no worker will finish this job and it is
    // freed here.
    if (!job->m_thread.HasHandle()) {
        Xe_Result result = job->m_result;
        DropJob(manager, job);
        return result;
    }
    return Xe_Result(0);
}

// A document's address, request name, cache extension and folder: through the URL
// group when one is given (the sub-group of the name's prefix, else of the group's own
// prefix, which is answered), else joined to the base URL as it is.
static Xe_AppGroup* ResolveDocument(Xe_CacheMng* manager, Xe_CommParam* job, Xe_AppGroup* group,
                                    const Xe_WString& name, Xe_Container* context) {
    // The cache folder stays empty on this path, so the file lies in the cache root under the
    // extension "xml" unless the name has its own.
    if (!group) {
        Xe_AppendPath(job->m_strScheme, job->m_strAddress, manager->m_strBaseURL, name);
        job->m_strRequestName = name;
        job->m_strCacheExt = u"xml";
        return nullptr;
    }
    // The kind is set afresh before each lookup, so what one call leaves in it cannot steer the
    // next.
    XeFileType type = XE_FILETYPE_DOCUMENT;
    Xe_WString url;
    group->MakeURL(url, name, type, context);
    Xe_AppendPath(job->m_strScheme, job->m_strAddress, manager->m_strBaseURL, url);
    Xe_WString prefix, path;
    Xe_AppGroup::SeperateAppGroupID(name, prefix, path);
    // The request name is the part after the prefix, not the URL; cache names are built from it,
    // and the prefix goes into the cache folder instead.
    job->m_strRequestName = path;
    type = XE_FILETYPE_DOCUMENT;
    Xe_AppGroup* sub = group->GetAppGroup(type, prefix);
    if (!sub) {
        type = XE_FILETYPE_DOCUMENT;
        sub = group->GetAppGroup(type, group->m_strPrefix);
    }
    if (sub) {
        job->m_strCacheExt = sub->m_strExt;
        job->m_strCacheFolder = sub->m_strPrefix;
    } else {
        // Neither prefix led to a sub-group: the name's own prefix serves as cache folder, and the
        // null answer tells the caller to use its defaults for level and locale.
        job->m_strCacheExt = u"log";
        job->m_strCacheFolder = prefix;
    }
    return sub;
}

// ---- requests

Xe_Result Xe_CacheMng::GetScript(Xe_CommBase* receiver, const Xe_WString& name,
                                 Xe_VariableList* vars, int useAppGroup, int sessionLevel,
                                 Xe_CommParam** jobOut) {
    Xe_Result r;
    if (!CommonChecks(receiver, m_pProtocols, r)) return r;
    Xe_CommParam* job = NewJob(this, receiver, name, r);
    if (!job) return r;
    // Defaults from the process come first; a group found below may replace them.
    job->m_nCodePage = (int)XeGetLocaleCP();
    job->m_nLocale = (int)XeGetLCID();
    Xe_AppGroup* group = nullptr;
    if (useAppGroup == 1 && m_pAppGroup) {
        group = ResolveDocument(this, job, m_pAppGroup, name, receiver->GetContext());
        if (group) {
            TakeGroupLocale(job, group, receiver);
            XeFileType scripts = XE_FILETYPE_SCRIPT;
            Xe_WString packageUrl, packageScheme;
            // An empty name yields the address of the script group itself, which becomes the
            // package's address. Its scheme is not kept here.
            m_pAppGroup->MakeURL(packageUrl, Xe_WString(), scripts, receiver->GetContext());
            Xe_AppendPath(packageScheme, job->m_strPackageURL, m_strBaseURL, packageUrl);
        }
    } else {
        ResolveDocument(this, job, nullptr, name, nullptr);
    }
    // The list is borrowed, so the caller must keep it alive until the job has finished.
    job->m_pInVars = vars;
    job->m_strRequestId = name;
    job->m_nJobType = XE_JOB_DOCUMENT;

    Xe_ProtocolAdpWrap* adapter = nullptr;
    if (!Attach(this, job, adapter, r)) return r;
    // A requested session level wins even over an adapter that wants no cache. Otherwise the
    // group's level counts, with session level when there is no group.
    if (sessionLevel)
        job->m_nCacheLevel = XE_CACHELEVEL_SESSION;
    else if (IsUseCache(adapter) == 1)
        job->m_nCacheLevel = group ? group->m_nCacheLevel : XE_CACHELEVEL_SESSION;
    else
        job->m_nCacheLevel = XE_CACHELEVEL_NONE;
    // An inline run has already freed its job when Launch returns, so its pointer must not be
    // handed out.
    const bool inlineRun = IsSync(adapter) == 1;
    Xe_Result result = Launch(this, job, inlineRun);
    // Started on a worker: the caller may stop it later (a failed start freed it).
    if (!inlineRun && jobOut && (int)result == 0) *jobOut = job;
    return result;
}

Xe_Result Xe_CacheMng::GetAppGroup(Xe_CommBase* receiver, Xe_VariableList* vars, Xe_AppGroup* group,
                                   const WCHAR* subPath) {
    Xe_Result r;
    if (!CommonChecks(receiver, m_pProtocols, r)) return r;
    if (!group) {
        Raise(r, kErrNoGroup, subPath ? subPath : u"");
        return r;
    }
    Xe_Container* context = receiver->GetContext();
    Xe_WString scheme, address;
    Xe_AppendPath(scheme, address, m_strBaseURL, group->GetURL(context));
    const Xe_WString sub(subPath ? subPath : u"");
    if (!sub.IsEmpty()) {
        Xe_WString subScheme, joined;
        // The sub-path is joined to the address alone, so the group's scheme is kept and the one
        // found here is dropped.
        Xe_AppendPath(subScheme, joined, address, sub);
        address = joined;
    }
    Xe_CommParam* job = NewJob(this, receiver, address, r);
    if (!job) return r;
    job->m_strCacheExt = group->m_strExt.IsEmpty() ? Xe_WString(u"log") : group->m_strExt;
    job->m_strCacheFolder = group->m_strPrefix;
    TakeGroupLocale(job, group, receiver);
    job->m_nKeepAliveTime = group->m_nKeepAliveTime;
    job->m_nSocketCount = group->m_nSocketCount;
    job->m_bKeepAlive = group->m_bKeepAlive;
    const Xe_WString scriptUrl = group->GetScriptURL(context);
    // A script address replaces the scheme of the whole request, not just of the package, which is
    // why the scheme is stored in the job after this block. A "file" package keeps a bare path,
    // others get scheme and address.
    if (!scriptUrl.IsEmpty()) {
        Xe_WString packageScheme, packageAddress;
        Xe_AppendPath(packageScheme, packageAddress, m_strBaseURL, scriptUrl);
        scheme = packageScheme;
        job->m_strPackageURL = xe_stricmp2W(packageScheme, u"file") == 0
                                   ? packageAddress
                                   : packageScheme + u"://" + packageAddress;
    }
    job->m_strScheme = scheme;
    job->m_strAddress = Xe_Path::GetCompiledPath(address);
    // Keeps the address from before GetCompiledPath; the cache name comes from its last component.
    job->m_strRequestName = address;
    // The short form, prefix, "::" and sub-path, needs both parts; with either one empty the
    // address is the id.
    job->m_strRequestId = !group->m_strPrefix.IsEmpty() && !sub.IsEmpty()
                              ? group->m_strPrefix + u"::" + sub
                              : address;
    job->m_pInVars = vars;
    job->m_nJobType = XE_JOB_DOCUMENT;

    Xe_ProtocolAdpWrap* adapter = nullptr;
    if (!Attach(this, job, adapter, r)) return r;
    job->m_nCacheLevel = IsUseCache(adapter) == 1 ? group->m_nCacheLevel : XE_CACHELEVEL_NONE;
    return Launch(this, job, IsSync(adapter) == 1);
}

namespace {

// The data group of a transaction URL and the address it resolves to.
struct Target {
    // Null when no data group has the prefix. The path is the text after the prefix and later
    // names the cache file.
    Xe_AppGroup* group = nullptr;
    Xe_WString path;
    Xe_WString scheme;
    Xe_WString address;
};

Target ResolveTransaction(Xe_CacheMng* manager, const Xe_WString& url, Xe_Container* context) {
    Target t;
    Xe_WString prefix;
    Xe_AppGroup::SeperateAppGroupID(url, prefix, t.path);
    t.group = manager->GetDataGroupFromPrefix(prefix);
    const int full = t.path.Find(u"://", 0);
    if (full > 0) {
        t.scheme = t.path.Left(full);
        t.address = t.path.Mid(full + 3);
    } else if (t.group) {
        Xe_AppendPath(t.scheme, t.address, manager->m_strBaseURL, t.group->GetURL(context));
        // A group of a scheme alone ("ldb://") has no address to join to: the path is
        // the whole address, not lost.
        if (t.address.IsEmpty()) {
            t.address = t.path;
        } else if (!t.path.IsEmpty()) {
            // Joined below the group's address; the group's scheme stays in force.
            Xe_WString subScheme, joined;
            Xe_AppendPath(subScheme, joined, t.address, t.path);
            t.address = joined;
        }
    } else {
        Xe_AppendPath(t.scheme, t.address, Xe_WString(), t.path);
    }
    return t;
}

void TakeDataGroup(Xe_CommParam* job, const Target& t) {
    // Without a group the job has no cache folder, and the requests below then turn the cache off.
    if (t.group) {
        job->m_strCacheFolder = t.group->m_strPrefix;
        job->m_strCacheExt = t.group->m_strExt;
        job->m_nStreamVersion = (int)t.group->m_nStreamVer;
    }
    job->m_strScheme = t.scheme;
    job->m_strAddress = t.address;
    job->m_strRequestName = t.path;
}

// The checks every data request makes before its job exists; null with the answer in r.
Xe_CommParam* NewDataJob(Xe_CacheMng* manager, Xe_CommBase* receiver,
                         Xe_ProtocolAdpWrapMng* protocols, bool hasDataGroups,
                         const Xe_WString& url, const Xe_WString& requestId,
                         const Xe_WString& callback, Target& t, Xe_Result& r) {
    // Comes first, because resolving the URL asks the receiver for its context.
    if (!CommonChecks(receiver, protocols, r)) return nullptr;
    if (!hasDataGroups) {
        Raise(r, kErrNoGroup, url);
        return nullptr;
    }
    // Either a URL or a request id is enough. With both empty, the callback's name is all there is
    // to report.
    if (url.IsEmpty() && requestId.IsEmpty()) {
        Raise(r, kErrNoTarget, callback);
        return nullptr;
    }
    // Resolved before the job is made, so that a refusal can name the address.
    t = ResolveTransaction(manager, url, receiver->GetContext());
    return NewJob(manager, receiver, t.address, r);
}

} // namespace

Xe_Result Xe_CacheMng::GetDataset(Xe_CommBase* receiver, const Xe_WString& requestId,
                                  const Xe_WString& url, const Xe_WString& inDatasets,
                                  Xe_DatasetList* datasets, Xe_IntList* rowTypes,
                                  const Xe_WString& outDatasets, const Xe_WString& argument,
                                  const Xe_WString& callback, Xe_VariableList* vars, int option,
                                  Xe_GroupTransactionObject* rootGroup, int callbackSequence,
                                  Xe_GroupTransactionObject* owningGroup, int entrySlot) {
    Xe_Result r;
    Target t;
    Xe_CommParam* job =
        NewDataJob(this, receiver, m_pProtocols, m_pDataGroups != nullptr, url, requestId,
                   callback, t, r);
    if (!job) return r;
    TakeGroupLocale(job, t.group, receiver);
    // Fills just the gaps: without a group TakeGroupLocale may still have found values in the
    // platform global.
    if (!t.group) {
        job->m_nCodePage = job->m_nCodePage ? job->m_nCodePage : (int)XeGetLocaleCP();
        job->m_nLocale = job->m_nLocale ? job->m_nLocale : (int)XeGetLCID();
    }
    TakeDataGroup(job, t);
    // Stands in for row types given as negative: with a default of 1, the types -1 and 2 become 1
    // and 2.
    const int defaultRowType = t.group ? t.group->m_nDefaultRowType : 0;
    if (datasets) {
        for (int i = 0, n = datasets->Count(); i < n; ++i)
            if (const Xe_Dataset* dataset = datasets->GetItem(i))
                job->m_datasets.AddDataset(dataset->m_strId, dataset);
        if (rowTypes)
            for (int i = 0, n = rowTypes->Count(); i < n; ++i) {
                const int type = rowTypes->GetItem(i);
                job->m_rowTypes.Add(type < 0 ? defaultRowType : type);
            }
    }
    job->m_pInVars = vars;
    job->m_nJobType = XE_JOB_TRANSACTION;
    job->m_strInDatasets = inDatasets;
    job->m_strOutDatasets = outDatasets;
    job->m_strRequestId = requestId;
    job->m_strCallback = callback;
    job->m_strArgument = argument;
    if (t.group) {
        job->m_nKeepAliveTime = t.group->m_nKeepAliveTime;
        job->m_nSocketCount = t.group->m_nSocketCount;
        job->m_bKeepAlive = t.group->m_bKeepAlive;
    }
    job->m_nOption = option;
    job->m_pRootGroup = rootGroup;
    // The serial is stored beside the pointer; 0 means that the request belongs to no group. The
    // owning group is treated alike.
    job->m_nRootGroupSerial = rootGroup ? rootGroup->GetSerial() : 0;
    job->m_nOwningGroupSerial = owningGroup ? owningGroup->GetSerial() : 0;
    job->m_nCallbackSequence = callbackSequence;
    job->m_pOwningGroup = owningGroup;
    job->m_nEntrySlot = entrySlot;
    job->m_pStreamInfo = new Xe_StreamInfo_DatasetComm;
    job->m_pStreamInfo->m_outMap.SetStr(outDatasets);

    Xe_ProtocolAdpWrap* adapter = nullptr;
    if (!Attach(this, job, adapter, r)) return r;
    // Caching needs a data group as well as the adapter's consent, since the group gives both the
    // level and the folder.
    job->m_nCacheLevel =
        IsUseCache(adapter) == 1 && t.group ? t.group->m_nCacheLevel : XE_CACHELEVEL_NONE;
    // A cancelled entry starts nothing.
    if (owningGroup && owningGroup->m_entries.GetStat(entrySlot) == XE_TR_CANCELLED) {
        // Success is returned, so a cancelled entry does not count as a failed request.
        DropJob(this, job);
        return Xe_Result(0);
    }
    // Any non-zero value runs a data request inline, while the document requests accept just 1.
    return Launch(this, job, IsSync(adapter) != 0);
}

Xe_Result Xe_CacheMng::GetDatasetObject(Xe_CommBase* receiver, const Xe_WString& requestId,
                                        const Xe_WString& url, const Xe_WString& inDatasets,
                                        const Xe_WString& text, Xe_IntList*,
                                        const Xe_WString& outDatasets, const Xe_WString& argument,
                                        const Xe_WString& callback, Xe_VariableList* vars) {
    Xe_Result r;
    Target t;
    Xe_CommParam* job =
        NewDataJob(this, receiver, m_pProtocols, m_pDataGroups != nullptr, url, requestId,
                   callback, t, r);
    if (!job) return r;
    // Set first, then overridden by the group. Without a group the platform global is not
    // consulted here, unlike in GetDataset.
    job->m_nCodePage = (int)XeGetLocaleCP();
    job->m_nLocale = (int)XeGetLCID();
    if (t.group) TakeGroupLocale(job, t.group, receiver);
    TakeDataGroup(job, t);
    const Xe_AString bytes(text, -1, 0);
    // The outgoing text travels in the answer buffer: the worker's GetDataset copies it into the
    // record before the call and then puts the reply in its place.
    job->m_answer.Set(reinterpret_cast<const BYTE*>((const char*)bytes), bytes.GetLength());
    job->m_pInVars = vars;
    job->m_nJobType = XE_JOB_DATAOBJECT;
    job->m_strInDatasets = inDatasets;
    job->m_strOutDatasets = outDatasets;
    job->m_strRequestId = requestId;
    job->m_strCallback = callback;
    job->m_strArgument = argument;

    Xe_ProtocolAdpWrap* adapter = nullptr;
    if (!Attach(this, job, adapter, r)) return r;
    job->m_nCacheLevel =
        IsUseCache(adapter) == 1 && t.group ? t.group->m_nCacheLevel : XE_CACHELEVEL_NONE;
    return Launch(this, job, IsSync(adapter) != 0);
}

Xe_Result Xe_CacheMng::GetSyncScript(Xe_Container* container, Xe_AppGroup* group,
                                     const Xe_WString& name, Xe_VariableList* vars,
                                     Xe_Buffer& buffer, Xe_WString& version, DWORD& serial,
                                     Xe_WString& date, int useAppGroup, int sessionLevel) {
    // Lives on the stack and is not in the manager's list, so it must not go through Launch or
    // DropJob, which would free it.
    Xe_CommParam job;
    job.m_pCacheMng = this;
    job.m_bOnWorker = 0;
    job.m_bRanInline = 1;
    job.m_nCodePage = (int)XeGetLocaleCP();
    job.m_nLocale = (int)XeGetLCID();
    // A group passed by the caller goes before the manager's own.
    if (!group) group = m_pAppGroup;
    Xe_AppGroup* sub =
        ResolveDocument(this, &job, useAppGroup == 1 ? group : nullptr, name, container);
    // Just the sub-group's non-zero values count; there is no receiver whose platform global could
    // supply others.
    if (sub) {
        if (sub->m_nCodePage) job.m_nCodePage = (int)sub->m_nCodePage;
        if (sub->m_nLanguage) job.m_nLocale = (int)sub->m_nLanguage;
    }
    job.m_pInVars = vars;
    job.m_strRequestId = name;

    Xe_Result r;
    if (!m_pProtocols) {
        Raise(r, kErrNoManager, u"", u"ProtocolManager");
        return r;
    }
    job.m_pProtocolObject = CreateProtocolObject(job.m_strScheme);
    if (!job.m_pProtocolObject) {
        Raise(r, kErrNoAdapter,
              job.m_strScheme.IsEmpty() ? u"(null)" : (const WCHAR*)job.m_strScheme,
              job.m_strAddress);
        return r;
    }
    Xe_ProtocolAdpWrap* adapter =
        m_pProtocols->GetSafeItem(m_pProtocols->FindComponent(job.m_strScheme));
    if (sessionLevel)
        job.m_nCacheLevel = XE_CACHELEVEL_SESSION;
    else if (IsUseCache(adapter) == 1)
        job.m_nCacheLevel = sub ? sub->m_nCacheLevel : XE_CACHELEVEL_SESSION;
    // The return value can be ignored, because a failure is recorded in the job's result, which is
    // returned below. The outputs are copied in either case.
    GetScript(&job);
    buffer = job.m_answer;
    version = job.m_strCacheVersion;
    serial = job.m_nCachedSerial;
    date = job.m_strCacheDate;
    return job.m_result;
}

// ---- worker-side steps

LONG Xe_CacheMng::GetScript(Xe_CommParam* job) {
    if (!job) return kErrEmpty;
    if (!job->m_pProtocolObject) {
        Raise(job->m_result, kErrEmpty, u"XE_ProtocolObject");
        return kErrEmpty;
    }
    job->m_bFromCache = 0;
    // Outside real mode documents are fetched anew each time.
    if (IsRealMode() && job->m_nCacheLevel != XE_CACHELEVEL_NONE) {
        Xe_Buffer cached;
        Xe_WString cachedDate, cachedVersion;
        DWORD cachedSerial = 0;
        // Both 0 and negative answers mean no usable copy. The level is passed by reference: a
        // level stored in the file may replace the job's, and IsFresh below judges by the replaced
        // one.
        if (ReadCacheFile(job->m_strRequestName, CharsetOf(job->m_nCodePage), job->m_strCacheFolder,
                          job->m_strCacheExt, job->m_strArgument, cached, cachedDate, 0, 1,
                          job->m_nCacheLevel, cachedVersion, cachedSerial) > 0) {
            // A stale copy is kept as well. Its version and date go into the record, so the
            // protocol object can answer with an empty buffer when nothing has changed.
            job->m_answer = cached;
            job->m_strCacheDate = cachedDate;
            job->m_strCacheVersion = cachedVersion;
            job->m_nCachedSerial = cachedSerial;
            if (IsFresh(job->m_nCacheLevel, cachedSerial, m_nSessionSerial)) {
                job->m_bFromCache = 1;
                return 0;
            }
        }
    }
    XE_PROTOCOLPARAM record;
    FillRecord(record, job);
    record.pInVars = job->m_pInVars;
    record.pAnswerVars = &job->m_answerVars;
    record.strCacheVersion = job->m_strCacheVersion;
    record.strCacheDate = job->m_strCacheDate;
    FillKeepAlive(record, job);
    const int result = job->m_pProtocolObject->GetScript(&record);
    // Taken back whatever the result was, since the call may have changed version, date and
    // address.
    job->m_strCacheVersion = record.strCacheVersion;
    job->m_strCacheDate = record.strCacheDate;
    job->m_strAddress = record.strAddress;
    if (result != 0) RaiseAdapterFailure(job, result);
    // At session or dynamic level an empty buffer means that the cached copy still holds, so
    // answer and serial stay. Otherwise the new answer gets serial 0, which makes WriteCacheFile
    // write the whole file rather than just renew its header.
    const int level = job->m_nCacheLevel;
    if ((level != XE_CACHELEVEL_SESSION && level != XE_CACHELEVEL_DYNAMIC) ||
        record.buffer.GetLength() != 0) {
        job->m_answer = record.buffer;
        job->m_nCachedSerial = 0;
    }
    return result;
}

LONG Xe_CacheMng::GetDataset(Xe_CommParam* job) {
    if (!job) return kErrEmpty;
    if (!job->m_pProtocolObject) {
        Raise(job->m_result, kErrEmpty, u"XE_ProtocolObject");
        return kErrEmpty;
    }
    job->m_nErrorCode = 0;
    job->m_bFromCache = 0;
    // Declared outside the block because a stale copy is needed again after the call, when the
    // answer is that nothing changed.
    Xe_Buffer cached;
    if (IsRealMode() && job->m_nCacheLevel != XE_CACHELEVEL_NONE) {
        Xe_WString cachedDate, cachedVersion;
        DWORD cachedSerial = 0;
        if (ReadCacheFile(job->m_strRequestName, CharsetOf(job->m_nCodePage), job->m_strCacheFolder,
                          job->m_strCacheExt, job->m_strArgument, cached, cachedDate, 1, 0,
                          job->m_nCacheLevel, cachedVersion, cachedSerial) > 0) {
            job->m_strCacheDate = cachedDate;
            job->m_strCacheVersion = cachedVersion;
            job->m_nCachedSerial = cachedSerial;
            job->m_bFromCache = IsFresh(job->m_nCacheLevel, cachedSerial, m_nSessionSerial);
        } else {
            // The later test for an unchanged answer goes by this buffer's length, so a refused
            // file must leave it empty.
            cached.Empty();
        }
    }
    if (job->m_bFromCache) {
        // A data object gets the raw bytes; for a transaction the datasets and variables are
        // rebuilt from them.
        if (job->m_nJobType != XE_JOB_DATAOBJECT) LoadCachedStream(job, cached);
        job->m_answer = cached;
    } else {
        Xe_VariableList sendVars;
        // The argument's variables are put in first and the caller's follow them.
        sendVars.SetStr(job->m_strArgument);
        if (job->m_pInVars) sendVars.Append(job->m_pInVars);
        // The locale is set on each dataset before the call, so it is in place when the request is
        // built from them.
        for (int i = 0, n = job->m_datasets.Count(); i < n; ++i)
            if (Xe_Dataset* dataset = job->m_datasets.GetSafeItem(i, 0))
                dataset->m_nNumberLCID = job->m_nLocale;
        // Collects this call's variables apart from the job's list, so the stream saved below
        // holds what this answer brought.
        Xe_VariableList answerVars;
        XE_PROTOCOLPARAM record;
        FillRecord(record, job);
        record.pInVars = &sendVars;
        record.pAnswerVars = &answerVars;
        record.pDatasets = &job->m_datasets;
        record.pRowTypes = &job->m_rowTypes;
        record.strCacheVersion = job->m_strCacheVersion;
        record.strCacheDate = job->m_strCacheDate;
        record.nStreamVersion = job->m_nStreamVersion;
        FillKeepAlive(record, job);
        if (job->m_nJobType == XE_JOB_DATAOBJECT) record.buffer = job->m_answer;
        // 0 means "not set": if the call leaves it so, the job keeps the part kind it has.
        record.nPartKind = 0;
        const int result = job->m_pProtocolObject->GetDataset(&record);
        job->m_strCacheVersion = record.strCacheVersion;
        job->m_strCacheDate = record.strCacheDate;
        // Cleared before the outcome is judged, so that messages from earlier steps cannot stand
        // before the adapter failure.
        job->m_result.Clear();
        if (record.nPartKind > 0) job->m_nPartKind = record.nPartKind;
        if (result < 0) {
            job->m_answer = record.buffer;
            RaiseAdapterFailure(job, result);
            Xe_WString message;
            Xe_MsgView().GetMsgStr(XeGetLocaleCP(), message, job->m_result.GetFirstErrorMsg(),
                                   XE_MSGVIEW_DECCODE, u':', 0, 0);
            // The failure is stored twice, in fields for the platform and as answer variables for
            // scripts. Returning here skips the write-back, so the caller's own variables keep
            // their values.
            job->m_nErrorCode = job->m_result.GetFirstError();
            job->m_strErrorMsg = message;
            job->m_answerVars.AddStr(u"ErrorCode", Xe_WString::FromInteger(job->m_nErrorCode));
            job->m_answerVars.AddStr(u"ErrorMsg", message);
            return result;
        }
        job->m_answerVars.Append(&answerVars);
        const int level = job->m_nCacheLevel;
        // All three must hold: a level that is checked with the source, an empty reply, and a copy
        // to fall back on. An empty reply without a copy is taken as the answer itself.
        if ((level == XE_CACHELEVEL_SESSION || level == XE_CACHELEVEL_DYNAMIC) &&
            record.buffer.GetLength() == 0 && cached.GetLength() != 0) {
            // Unchanged: the cached copy answers.
            LoadCachedStream(job, cached);
            job->m_answer = cached;
        } else {
            job->m_answer = record.buffer;
            // 0 marks the answer as new, so the cache file is written in full.
            job->m_nCachedSerial = 0;
            // The reply is saved again from the parsed datasets, in the form LoadCachedStream
            // expects: binary in real mode, XML otherwise. Answers in parts are left for
            // RunMainThread, which saves them after the last part.
            if (level != XE_CACHELEVEL_NONE && job->m_nPartKind == XE_PART_WHOLE &&
                job->m_nJobType != XE_JOB_DATAOBJECT) {
                Xe_Buffer stream;
                if (IsRealMode())
                    XeBinStreamSave(answerVars, job->m_datasets, stream, record.nCodePage,
                                    job->m_nStreamVersion);
                else
                    XeXmlStreamSave(answerVars, job->m_datasets, stream, record.nCodePage,
                                    CharsetOf((int)record.nCodePage), 0);
                job->m_answer = stream;
            }
        }
    }
    // Writes answers back into the caller's variables of the same name and adds no new ones. It
    // must run before TakeAnswerVariables, which may delete "ErrorCode", "ErrorMsg" and "Cache"
    // from the list.
    if (Xe_VariableList* in = job->m_pInVars)
        for (int i = 0, n = in->Count(); i < n; ++i) {
            const int at = job->m_answerVars.FindId(in->Id(i));
            if (at >= 0) in->SetVariant(i, job->m_answerVars.Var(at));
        }
    TakeAnswerVariables(job);
    return 0;
}

LONG Xe_CacheMng::GetNextData(Xe_CommParam* job) {
    if (!job) return kErrEmpty;
    if (!job->m_pProtocolObject) {
        Raise(job->m_result, kErrEmpty, u"XE_ProtocolObject");
        return kErrEmpty;
    }
    // Local again, so that the count below tells whether this part brought variables.
    Xe_VariableList answerVars;
    XE_PROTOCOLPARAM record;
    FillRecord(record, job);
    record.pAnswerVars = &answerVars;
    record.pDatasets = &job->m_datasets;
    record.pRowTypes = &job->m_rowTypes;
    const int result = job->m_pProtocolObject->GetNextData(&record);
    if (record.nPartKind > 0) job->m_nPartKind = record.nPartKind;
    // A text part follows what the receiver left unread of the one before.
    if (IsTextPart(job->m_nPartKind))
        job->m_answer.Append(record.buffer, record.buffer.GetLength());
    else
        job->m_answer = record.buffer;
    // Tested after the part has been stored, so whatever arrived before a failure still reaches
    // the job.
    if (result < 0) {
        RaiseAdapterFailure(job, result);
        return result;
    }
    // A part without variables passes the call's own result on, which may be positive; one with
    // variables returns 0.
    if (answerVars.Count() == 0) return result;
    job->m_answerVars.Append(&answerVars);
    TakeAnswerVariables(job);
    return 0;
}

// ---- delivery and freeing

void Xe_CacheMng::RunMainThread(Xe_CommParam* job) {
    // The job may have been freed while the hand-over was waiting. The list is searched by pointer
    // before a field is read, so a freed job is not touched.
    if (!job || m_jobs.IndexOf(job) < 0) return;
    // A form that closed meanwhile is neither signalled nor delivered to.
    Xe_Container* form = job->m_pWindowContainer;
    const bool formGone = form && !Xe_Object::IsValid(form);
    // The field carries the question and the reply: 1 asks to show the busy state, a higher value
    // to end it, and the reply is 0 when the form was told or -1 when it is gone.
    if (job->m_nBusySignal > 0) {
        const int begin = job->m_nBusySignal == 1 ? 1 : 0;
        job->m_nBusySignal = formGone ? -1 : 0;
        if (!formGone)
            form->ShowProcDlg(job, begin);
        else if (!begin && job->m_nBusyShown && m_pOwner)
            // The form is not asked (it is gone); the hidden window closes what it counted.
            m_pOwner->ShowProcDlg(job, 2);
        // A busy signal is a call of its own and delivers no data.
        return;
    }
    if (job->m_bStop || formGone) return;
    // Read once before delivery, so the steps after it judge the part that was delivered, whatever
    // the receiver's callbacks do.
    const int kind = job->m_nPartKind;
    if (Xe_CommBase* receiver = job->m_pReceiver) {
        // A first part and a whole answer both go to SetDSList, which begins a delivery; the next
        // and last parts go to SetNextData, which continues one.
        if (job->m_nJobType == XE_JOB_DOCUMENT)
            receiver->SetStream(job);
        else if (kind == XE_PART_BIN_NEXT || kind == XE_PART_BIN_LAST || kind == XE_PART_CSV_NEXT ||
                 kind == XE_PART_CSV_LAST || kind == XE_PART_XML_NEXT || kind == XE_PART_XML_LAST)
            receiver->SetNextData(job);
        else
            receiver->SetDSList(job);
    }
    // The first and next kinds are missing on purpose: more data follows them, and a cache file
    // written then would hold a fragment.
    const bool last = kind == XE_PART_WHOLE || kind == XE_PART_BIN_LAST ||
                      kind == XE_PART_CSV_LAST || kind == XE_PART_XML_LAST;
    const bool failed = (int)job->m_result < 0;
    // The stream is built here for a transaction in one piece or for the last part of several,
    // when the datasets are complete. Documents in one piece keep the bytes they came with, and
    // data objects are left out.
    if (job->m_nCacheLevel != XE_CACHELEVEL_NONE && job->m_nJobType != XE_JOB_DATAOBJECT &&
        ((job->m_nJobType == XE_JOB_TRANSACTION && kind == XE_PART_WHOLE) ||
         (last && kind != XE_PART_WHOLE))) {
        Xe_Buffer stream;
        if (IsRealMode()) {
            // In real mode a failed answer is neither rebuilt nor cached, so the last good file
            // stays. Outside it both happen even after a failure.
            if (!failed) {
                XeBinStreamSave(job->m_answerVars, job->m_datasets, stream,
                                (unsigned)job->m_nCodePage, job->m_nStreamVersion);
                job->m_answer = stream;
            }
        } else {
            XeXmlStreamSave(job->m_answerVars, job->m_datasets, stream, (unsigned)job->m_nCodePage,
                            CharsetOf(job->m_nCodePage), 0);
            job->m_answer = stream;
        }
    }
    // Must follow the rebuilding above, which replaces the job's answer with the form a later read
    // expects.
    if (last && (!IsRealMode() || !failed)) WriteCacheFile(job);
}

Xe_Result Xe_CacheMng::DeleteCommParam(Xe_CommParam* job) {
    return Xe_Result(m_jobs.DeleteComm(job) == 0 ? 0 : -1);
}

void Xe_CacheMng::Stop(Xe_Container* container, int restart) {
    m_jobs.Stop(container, restart);
}

void Xe_CacheMng::KillThread(Xe_Container* container) {
    m_jobs.KillThread(container);
}

// A worker waiting for a hand-over to this thread would wait for a handler that cannot
// run while this thread clears: the thread's window refuses hand-overs meanwhile, so
// the waiting workers are let go (their jobs stopped) and can be joined.
void Xe_CacheMng::Clear() {
    if (m_pOwner) m_pOwner->RefuseHandOvers(1);
    m_jobs.KillThread();
    // Runs after the stop request and before hand-overs are accepted again; opening the window
    // earlier would let a worker queue a call for a job that is being freed.
    m_jobs.ClearAfterWorkers(this);
    if (m_pOwner) m_pOwner->RefuseHandOvers(0);
}
