// The database worker: loading the adapter and the extension service, the
// settings, the results, and the job steps around the local service.
#include "XeDBWorker/Xe_NQDBWorker.h"

#include <initializer_list>
#include <new>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeFrameLib/Xe_Provider.h"
#include "dbworker/Xe_NQDBHandles.h"
#include "dbworker/Xe_NQDBService.h"

namespace {

// Keeps a database worker's settings as environment variables, loads the adapter and extension
// service they name, and runs one script service per job around a transaction. InitWorker at the
// top of a chain loads and connects; a worker with a parent only looks the handles up, and its
// FreeWorker leaves them alone. For a job, InitJob clears the last results and makes sure of a
// connection, Run loads and executes the script and settles the transaction, and EndJob drops the
// service pointer. Failures end up in a shared code and message, where ResultReport keeps the
// first one.
const WCHAR* const kAdaptorDir = u"_ADAPTOR_DIR_";
const WCHAR* const kAdaptorDb = u"_ADAPTOR_DB_";
const WCHAR* const kAdaptorType = u"_ADAPTOR_DB_TYPE_";
const WCHAR* const kAdaptorId = u"_ADAPTOR_DB_ID_";
const WCHAR* const kAdaptorName = u"_ADAPTOR_DB_NAME_";
const WCHAR* const kAdaptorModule = u"_ADAPTOR_DB_MODULE_";
const WCHAR* const kAdaptorVer = u"_ADAPTOR_DB_VER_";
const WCHAR* const kConnection = u"ConnectionString";
const WCHAR* const kUser = u"DBUser";
const WCHAR* const kPass = u"DBPass";
const WCHAR* const kExtApi = u"_EXTAPI_";
const WCHAR* const kExtType = u"_EXTAPI_TYPE_";
const WCHAR* const kExtId = u"_EXTAPI_ID_";
const WCHAR* const kExtName = u"_EXTAPI_NAME_";
const WCHAR* const kExtModule = u"_EXTAPI_MODULE_";
const WCHAR* const kExtVer = u"_EXTAPI_VER_";
const WCHAR* const kDefaultCompPath = u"DefaultCompPath";
const WCHAR* const kScriptSvc = u"ScriptSvc";

// A temporary passed in, as in Text(GetEnvText(key)), lives until the end of the full expression,
// so such a pointer is good for that one call and must not be stored.
const WCHAR* Text(const Xe_WString& s) {
    return s.IsEmpty() ? u"" : (const WCHAR*)s;
}

// The first eight characters are "dbm_svc_" without regard to case.
bool IsBuiltinName(const Xe_WString& name) {
    // The length test comes first so that Left(8) has eight characters to take: "DBM_SVC_list"
    // passes, the seven characters of "dbm_svc" do not.
    return name.GetLength() >= 8 && xe_stricmp2W(name.Left(8), u"dbm_svc_") == 0;
}

} // namespace

Xe_NQDBWorker::Xe_NQDBWorker(Xe_EnvProvider* env, Xe_NQDBWorker* parent)
    : Xe_Worker(env, parent), m_nSystemLog(1), m_nDebugTrace(0), m_pAdapter(nullptr),
      m_pExtAPI(nullptr), m_pJobService(nullptr), m_nResultCode(0), m_nDBErrorCode(0),
      m_nPreConnect(1), m_nDBSyncCall(1) {}

Xe_NQDBWorker::~Xe_NQDBWorker() {
    FreeObject();
}

// ---------------------------------------------------------------- reports

void Xe_NQDBWorker::OnSystemError(const Xe_Result& result) {
    // Reports climb the chain one parent at a time; a worker without a parent does nothing with
    // them here.
    if (m_pParent) m_pParent->OnSystemError(result);
}

void Xe_NQDBWorker::OnRunTimeError(const Xe_Result& result) {
    if (m_pParent) m_pParent->OnRunTimeError(result);
}

void Xe_NQDBWorker::OnDebugTrace(const Xe_WString& text) {
    if (m_pParent) m_pParent->OnDebugTrace(text);
}

namespace {

// The arguments of AddMsg end at a null pointer, so a null arg takes the shorter call instead of
// being passed on.
void AddTo(Xe_Result& r, int code, const WCHAR* arg) {
    if (arg)
        r.AddMsg(code, __FILE__, __LINE__, arg, (const WCHAR*)nullptr);
    else
        r.AddMsg(code, __FILE__, __LINE__, (const WCHAR*)nullptr);
}

// A second code of 0 means there is none. With two codes the cause comes first and the step that
// failed because of it second.
void AddTo(Xe_Result& r, int code, const WCHAR* arg, int code2, const WCHAR* arg2) {
    AddTo(r, code, arg);
    if (code2) AddTo(r, code2, arg2);
}

} // namespace

// Writes to the system log only and leaves the result code and message alone. It suits failures
// whose result is already set, as after SetResultDBCode, and those outside a job.
void Xe_NQDBWorker::PlainReport(int code, const WCHAR* arg, int code2, const WCHAR* arg2) {
    if (!IsSystemLogMode()) return;
    Xe_Result r;
    AddTo(r, code, arg, code2, arg2);
    OnSystemError(r);
}

// Logs if logging is on, then stores the message only if no result code is set yet. If a script
// has set -5 and RunJob then fails, the log gets the report but the result code stays -5. With
// logging off and a code present there is nothing to do, hence the early return.
void Xe_NQDBWorker::ResultReport(int code, const WCHAR* arg, int code2, const WCHAR* arg2) {
    const int log = IsSystemLogMode();
    if (!log && m_nResultCode != 0) return;
    Xe_Result r;
    AddTo(r, code, arg, code2, arg2);
    if (log) OnSystemError(r);
    if (m_nResultCode == 0) SetResultMessage(r.GetMessageW(0));
}

// ---------------------------------------------------------------- settings

Xe_WString Xe_NQDBWorker::GetEnvText(const WCHAR* name) {
    // A missing variable reads as empty text, so callers cannot tell unset from empty and test
    // IsEmpty for both.
    const Xe_Variant* v = GetEnv(name);
    return v ? v->ToString() : Xe_WString();
}

int Xe_NQDBWorker::GetEnvInt(const WCHAR* name) {
    const Xe_Variant* v = GetEnv(name);
    return v ? (int)v->ToInteger() : 0;
}

// A worker built without an environment gets its own before the first write. Null text is stored
// as an empty value.
void Xe_NQDBWorker::SetEnvText(const WCHAR* name, const WCHAR* text) {
    if (!m_pEnvProvider) MakeOwnEnvProvider();
    SetEnvStr(name, text ? text : u"");
}

void Xe_NQDBWorker::SetEnvInt(const WCHAR* name, int value) {
    if (!m_pEnvProvider) MakeOwnEnvProvider();
    SetEnv(name, Xe_Variant((LONG)value));
}

void Xe_NQDBWorker::SetDriverPath(const WCHAR* path) { SetEnvText(kAdaptorDir, path); }
void Xe_NQDBWorker::GetDriverPath(Xe_WString& out) { out = GetEnvText(kAdaptorDir); }

// The ID serves as the service name too. Type and name together are the pair by which a chained
// InitWorker finds the adapter and FreeWorker releases it, and a filled kAdaptorDb is what makes
// InitWorker load one at all.
void Xe_NQDBWorker::SetDriverID(const WCHAR* id) {
    SetEnvText(kAdaptorDb, u"AdaptDb");
    SetEnvText(kAdaptorType, u"AdaptDb");
    SetEnvText(kAdaptorId, id);
    SetEnvText(kAdaptorName, id);
}
void Xe_NQDBWorker::GetDriverID(Xe_WString& out) { out = GetEnvText(kAdaptorId); }
void Xe_NQDBWorker::SetDriverName(const WCHAR* name) { SetEnvText(kAdaptorModule, name); }
void Xe_NQDBWorker::GetDriverName(Xe_WString& out) { out = GetEnvText(kAdaptorModule); }
void Xe_NQDBWorker::SetDriverVer(int version) { SetEnvInt(kAdaptorVer, version); }
int Xe_NQDBWorker::GetDriverVer() { return GetEnvInt(kAdaptorVer); }

// The new text is stored and the old connection closed before the adapter is initialised again.
// Without an adapter only the setting changes; InitWorker initialises the adapter when it loads
// one.
void Xe_NQDBWorker::SetDBCNS(const WCHAR* text) {
    SetEnvText(kConnection, text);
    DisConnectDB();
    if (!m_pAdapter) return;
    if (Xe_AdapterDBHandle(m_pAdapter).InitConnection() != 0) {
        Xe_Result r;
        AddTo(r, XE_DBW_ERR_INIT_WORKER, nullptr);
        // The method returns nothing, so a failure shows only in the result code and message.
        SetResultMessage(r.GetFirstErrorMsg());
    }
}
void Xe_NQDBWorker::GetDBCNS(Xe_WString& out) { out = GetEnvText(kConnection); }
void Xe_NQDBWorker::SetDBUser(const WCHAR* user) { SetEnvText(kUser, user); }
void Xe_NQDBWorker::GetDBUser(Xe_WString& out) { out = GetEnvText(kUser); }
void Xe_NQDBWorker::SetDBPass(const WCHAR* password) { SetEnvText(kPass, password); }
// The password goes to the adapter's Connect only; no caller reads it back.
void Xe_NQDBWorker::GetDBPass(Xe_WString& out) { out.Empty(); }

void Xe_NQDBWorker::SetExtAPIID(const WCHAR* id) {
    if (!id || !*id) return;
    SetEnvText(kExtApi, u"ExtApi");
    SetEnvText(kExtType, u"EXTAPIMODULE");
    SetEnvText(kExtId, id);
}
void Xe_NQDBWorker::GetExtAPIID(Xe_WString& out) { out = GetEnvText(kExtId); }
void Xe_NQDBWorker::SetExtAPIName(const WCHAR* name) { SetEnvText(kExtModule, name); }
void Xe_NQDBWorker::GetExtAPIName(Xe_WString& out) { out = GetEnvText(kExtModule); }
void Xe_NQDBWorker::SetExtAPIVer(int version) { SetEnvInt(kExtVer, version); }
int Xe_NQDBWorker::GetExtAPIVer() { return GetEnvInt(kExtVer); }

void Xe_NQDBWorker::SetServicePath(const WCHAR* path) {
    if (path)
        m_servicePath = path;
    else
        m_servicePath.Empty();
}
void Xe_NQDBWorker::SetServiceName(const WCHAR* name) {
    if (name)
        m_strServiceName = name;
    else
        m_strServiceName.Empty();
}
const Xe_WString& Xe_NQDBWorker::GetServicePath() { return m_servicePath; }
const Xe_WString& Xe_NQDBWorker::GetServiceName() { return m_strServiceName; }

// Counts the providers above this one: 0 for the top worker, 1 for its child, 2 for a grandchild.
int Xe_NQDBWorker::GetNestingDepth() const {
    int depth = 0;
    for (const Xe_Provider* p = m_pParent; p; p = p->GetParent()) ++depth;
    return depth;
}

// ---------------------------------------------------------------- results

void Xe_NQDBWorker::SetResultCode(int code, const WCHAR* text) {
    // Null text keeps the earlier message. A code below zero makes Run treat the job as failed
    // even when the script itself returns normally.
    m_nResultCode = code;
    if (text) m_strResultMsg = text;
}

// Only a negative code touches the result code; with 0 or more, just the database code and any
// text given are stored. The text replaces both messages.
void Xe_NQDBWorker::SetResultDBCode(int code, const WCHAR* text) {
    m_nDBErrorCode = code;
    if (code < 0) m_nResultCode = XE_DBW_ERR_DB;
    if (text) {
        m_strDBErrorMsg = text;
        m_strResultMsg = text;
    }
}

void Xe_NQDBWorker::SetResultMsg(const WCHAR* text) {
    if (text) m_strResultMsg = text;
}

// A null message leaves the previous result as it was.
void Xe_NQDBWorker::SetResultMessage(const Xe_Message* message) {
    if (!message) return;
    m_nResultCode = message->GetCode();
    Xe_MsgView view;
    Xe_WString text;
    view.GetMsgStr(XeGetLocaleCP(), text, message, XE_MSGVIEW_HEXCODE, u':', 0, 0);
    m_strResultMsg = text;
}

// ---------------------------------------------------------------- the adapter and the extension

// The service of a module named by the environment: from the driver folder, else
// from the default component folder; null when neither has it.
Xe_SvcWrapper* Xe_NQDBWorker::LoadModuleService(const WCHAR* moduleKey, const WCHAR* idKey,
                                                const WCHAR* typeKey, const WCHAR* nameKey,
                                                int version) {
    const Xe_WString module = GetEnvText(moduleKey), id = GetEnvText(idKey),
                     type = GetEnvText(typeKey), name = GetEnvText(nameKey);
    // A try counts only if the call returns 0 and also sets the pointer. The pointer starts at
    // null in each round, so a failed first folder leaves nothing for the second.
    for (const WCHAR* folderKey : {kAdaptorDir, kDefaultCompPath}) {
        Xe_SvcWrapper* w = nullptr;
        if (CreateFrameService(Text(GetEnvText(folderKey)), Text(module), Text(id), Text(type),
                               version, Text(name), w, 1) == 0 &&
            w)
            return w;
    }
    return nullptr;
}

int Xe_NQDBWorker::InitWorker() {
    m_strServiceName.Empty();
    // A chained worker looks its handles up by type and name and answers 0 even if none is found;
    // a missing adapter is then reported by InitJob.
    if (m_pParent) {
        m_pAdapter = GetFrameService(Text(GetEnvText(kAdaptorType)), Text(GetEnvText(kAdaptorName)));
        m_pExtAPI = GetFrameService(Text(GetEnvText(kExtType)), Text(GetEnvText(kExtName)));
        return 0;
    }
    // An empty setting means no adapter is wanted, which is no error here, though InitJob will
    // refuse jobs.
    if (!GetEnvText(kAdaptorDb).IsEmpty()) {
        Xe_SvcWrapper* w =
            LoadModuleService(kAdaptorModule, kAdaptorId, kAdaptorType, kAdaptorName, GetDriverVer());
        if (!w) {
            PlainReport(XE_DBW_ERR_DRIVER);
            return XE_DBW_ERR_DRIVER;
        }
        // Stored before it is initialised, so that FreeWorker can still disconnect and release it
        // if a step below fails.
        m_pAdapter = w;
        if (Xe_AdapterDBHandle(m_pAdapter).InitConnection() != 0) {
            PlainReport(XE_DBW_ERR_INIT_DRIVER);
            return XE_DBW_ERR_INIT_DRIVER;
        }
        // With m_nPreConnect at 0 the connection waits for the first InitJob, which connects on
        // demand.
        if (m_nPreConnect && ConnectAdapter() != 0) {
            PlainReport(XE_DBW_ERR_CONNECT);
            return XE_DBW_ERR_CONNECT;
        }
    }
    if (!GetEnvText(kExtApi).IsEmpty()) {
        Xe_SvcWrapper* w =
            LoadModuleService(kExtModule, kExtId, kExtType, kExtName, GetExtAPIVer());
        if (!w) {
            PlainReport(XE_DBW_ERR_EXTAPI);
            return XE_DBW_ERR_EXTAPI;
        }
        m_pExtAPI = w;
    }
    return 0;
}

int Xe_NQDBWorker::FreeWorker() {
    if (!m_pParent) {
        if (m_pAdapter) {
            // The disconnect goes through the service, so it must precede the release. Its failure
            // is logged and does not stop the clean-up.
            if (Xe_AdapterDBHandle(m_pAdapter).DisConnect() != 0) PlainReport(XE_DBW_ERR_DISCONNECT);
            // The service is released by the type and name in the environment, so these must still
            // be the values it was loaded with.
            FreeFrameService(Text(GetEnvText(kAdaptorType)), Text(GetEnvText(kAdaptorName)));
        }
        if (m_pExtAPI)
            FreeFrameService(Text(GetEnvText(kExtType)), Text(GetEnvText(kExtName)));
    }
    // A chained worker's handles are its parent's: nothing of them is released.
    m_pAdapter = nullptr;
    // With the pointers null, IsDBConnected and CallExtAPI answer as not loaded instead of
    // following an old handle.
    m_pExtAPI = nullptr;
    m_pJobService = nullptr;
    FreeAll();
    return 0;
}

// Needs a non-null m_pAdapter; InitWorker, ConnectDB and InitJob each make sure of it before
// calling.
int Xe_NQDBWorker::ConnectAdapter() {
    return Xe_AdapterDBHandle(m_pAdapter).Connect(GetEnvText(kUser), GetEnvText(kPass));
}

int Xe_NQDBWorker::IsDBConnected() {
    return m_pAdapter ? Xe_AdapterDBHandle(m_pAdapter).IsConnected() : 0;
}

int Xe_NQDBWorker::ConnectDB() {
    return m_pAdapter ? ConnectAdapter() : XE_DBW_ERR_DRIVER;
}

int Xe_NQDBWorker::DisConnectDB() {
    return m_pAdapter ? Xe_AdapterDBHandle(m_pAdapter).DisConnect() : XE_DBW_ERR_DRIVER;
}

int Xe_NQDBWorker::IsExtAPILoaded() {
    return m_pExtAPI ? 1 : 0;
}

int Xe_NQDBWorker::CallExtAPI(const Xe_WString& name, const Xe_VariantList* args,
                              Xe_Variant& result) {
    // Returns before result is touched, so the caller must check the code before reading it.
    if (!m_pExtAPI) return XE_DBW_NO_EXTAPI;
    return Xe_ExtAPIHandle(m_pExtAPI).CallAPI(name, nullptr, args, result);
}

int Xe_NQDBWorker::RequestScript(const Xe_WString& path, const Xe_WString& file,
                                 Xe_Buffer& buffer) {
    // A worker has no script source of its own here: the request climbs to the parent if that is a
    // database worker, and otherwise the buffer stays as it came.
    if (auto* parent = dynamic_cast<Xe_NQDBWorker*>(m_pParent)) parent->RequestScript(path, file, buffer);
    return 0;
}

// ---------------------------------------------------------------- jobs

int Xe_NQDBWorker::CreateLocalService(const WCHAR*, const WCHAR* type, Xe_Service*& out) {
    // Script services are the one type made here, matched without regard to case.
    if (xe_stricmp2W(type, kScriptSvc) != 0) return -1;
    out = new (std::nothrow) Xe_NQDBService;
    return 0;
}

int Xe_NQDBWorker::InitJob(const WCHAR*, const WCHAR* serviceName) {
    // Cleared first because ResultReport writes only over a code of 0; an old code would hide this
    // job's failure.
    m_nResultCode = 0;
    m_strResultMsg.Empty();
    // A database error belongs to the job that met it: kept, a later job that
    // fails for another reason would answer with its text.
    m_nDBErrorCode = 0;
    m_strDBErrorMsg.Empty();
    SetServiceName(serviceName);
    const WCHAR* name = Text(m_strServiceName);
    if (!m_pAdapter) {
        Xe_Result r;
        AddTo(r, XE_DBW_ERR_DRIVER, nullptr, XE_DBW_ERR_INITJOB, name);
        if (IsSystemLogMode()) OnSystemError(r);
        SetResultMessage(r.GetMessageW(0));
        return XE_DBW_ERR_DRIVER;
    }
    if (!IsDBConnected()) {
        if (ConnectAdapter() != 0) {
            Xe_AdapterDBHandle db(m_pAdapter);
            // The adapter's code and text are read straight after the failed Connect. They form
            // the job's result, so the report below only goes to the log.
            SetResultDBCode(db.GetErrorCode(), Text(db.GetErrorMsg()));
            PlainReport(XE_DBW_ERR_INITJOB, name);
            return XE_DBW_ERR_INITJOB;
        }
    }
    // The state is asked again, since a Connect that returned 0 is not taken as proof of a
    // connection.
    if (IsDBConnected()) return 0;
    ResultReport(XE_DBW_ERR_CONNECT, nullptr, XE_DBW_ERR_INITJOB, name);
    return XE_DBW_ERR_CONNECT;
}

namespace {

// "%s::<step>::errorcode=%x" of the service name and a code.
Xe_WString StepText(const Xe_WString& service, const WCHAR* step, int code) {
    // Service "order", step "Commit" and code -2 give "order::Commit::errorcode=fffffffe", as %x
    // prints a negative int in two's complement.
    Xe_WString text;
    text.Format(u"%s::%s::errorcode=%x", Text(service), step, code);
    return text;
}

} // namespace

// Runs the service named by the preceding InitJob, which must have succeeded: the adapter is used
// below without a null test.
int Xe_NQDBWorker::Run(const WCHAR*, const WCHAR*) {
    // A copy, so that n stays valid for the reports below even if SetServiceName changes the
    // member meanwhile.
    const Xe_WString name = m_strServiceName;
    const WCHAR* n = Text(name);
    Xe_SvcWrapper* w = nullptr;
    // The service is made under type ScriptSvc and the job's name, the same pair SetScript looks
    // it up by.
    const int made = CreateFrameService(nullptr, nullptr, kScriptSvc, kScriptSvc, 0, n, w, 0);
    if (made != 0 || !w) {
        Xe_Result r;
        r.AddMsg(XE_DBW_ERR_LOAD_SERVICE, __FILE__, __LINE__, kScriptSvc, kScriptSvc,
                 (const WCHAR*)nullptr);
        AddTo(r, XE_DBW_ERR_INITJOB, n);
        const int log = IsSystemLogMode();
        if (log) OnSystemError(r);
        if (m_nResultCode == 0) SetResultMessage(r.GetMessageW(0));
        return made;
    }
    m_pJobService = w;
    Xe_LocalSvcHandle svc(w);

    // A built-in name needs no file, any other name is requested and loaded, and an empty name
    // goes straight to InitJob with no script.
    if (IsBuiltinName(name)) {
        svc.SetBuiltin(name);
    } else if (!name.IsEmpty()) {
        Xe_WString file = name;
        // "order" requests "order.xml", while "order.v2" already has a dot and is requested as it
        // stands. Load gets the name without the added suffix.
        if (name.Find(u'.') < 0) file += u".xml";
        Xe_Buffer buffer;
        const int got = RequestScript(m_servicePath, file, buffer);
        if (got != 0) {
            ResultReport(XE_DBW_ERR_REQUEST, n, XE_DBW_ERR_INITJOB, n);
            return got;
        }
        const int loaded = svc.Load(m_servicePath, name, buffer);
        if (loaded != 0) {
            ResultReport(XE_DBW_ERR_PARSE, n, XE_DBW_ERR_INITJOB, n);
            return loaded;
        }
    }

    const int init = svc.InitJob();
    // Only negative values fail, unlike the loading steps above, where anything but 0 does. No
    // transaction is open yet, so there is nothing to roll back.
    if (init < 0) {
        ResultReport(XE_DBW_ERR_INITJOB, n);
        return init;
    }

    // A chained worker's statements belong to the transaction of the worker at
    // the top of the chain.
    const bool owner = m_pParent == nullptr;
    Xe_AdapterDBHandle db(m_pAdapter);
    if (owner) {
        const int begun = db.BeginTr();
        if (begun < 0) {
            SetResultDBCode(db.GetErrorCode(), Text(db.GetErrorMsg()));
            PlainReport(XE_DBW_ERR_RUNJOB, Text(StepText(name, u"BeginTr", begun)));
            return begun;
        }
    }

    const int run = svc.RunJob();
    // Read after the script has run, so the script can still set it. Unset or 1 lets the top
    // worker commit or roll back; with 0 it does neither, even on failure.
    const Xe_Variant* autoCommit = GetVar(u"AutoCommit");
    const bool ends = owner && (!autoCommit || autoCommit->ToInteger() == 1);

    if (run < 0) {
        ResultReport(XE_DBW_ERR_RUNJOB, Text(StepText(name, u"RunJop", run)));
        if (ends) db.Rollback();
        svc.EndJob();
        return run;
    }
    // The script ran through but left a negative result code, which counts as failure and undoes
    // its work. A positive code still goes on to the commit.
    if (m_nResultCode < 0) {
        if (ends) db.Rollback();
        svc.EndJob();
        return m_nResultCode;
    }
    if (ends) {
        const int committed = db.Commit();
        if (committed < 0) {
            ResultReport(XE_DBW_ERR_RUNJOB, Text(StepText(name, u"Commit", committed)));
            // The failed commit may leave the transaction open; the next job's
            // commit would then write this job's work.
            db.Rollback();
            return committed;
        }
    }
    return svc.EndJob();
}

int Xe_NQDBWorker::EndJob() {
    // Only the pointer is dropped here, before the base class ends the job.
    m_pJobService = nullptr;
    return Xe_Worker::EndJob();
}

void Xe_NQDBWorker::Stop(int) {}

int Xe_NQDBWorker::SetScript(const WCHAR* path, const WCHAR* name, const Xe_Buffer& buffer) {
    // Loads a new script into a service that already exists and creates none. Get() is tested
    // before Load, so an unknown name ends in the error code.
    Xe_SvcWrapper* w = GetFrameService(kScriptSvc, name ? name : u"");
    Xe_LocalSvcHandle svc(w);
    if (svc.Get() && svc.Load(path ? path : u"", name ? name : u"", buffer) == 0) return 0;
    Xe_Result r;
    r.AddMsg(XE_DBW_ERR_LOAD_SERVICE, __FILE__, __LINE__, kScriptSvc, name ? name : u"",
             (const WCHAR*)nullptr);
    return XE_DBW_ERR_LOAD_SERVICE;
}
