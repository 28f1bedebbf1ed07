// The local-database adapter, its worker and its request object.
#include "plugins/XeLiteDBAdp/Xe_LiteDBAdp.h"

#include <new>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_Variant.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"

namespace {

// Builds the row of a property that has its own get_ and set_ members in this class, with the name
// repeated as its description. Rows that scripts may only read are written with XE_ADP_ROW and a
// null setter instead.
#define ROW(name, getter, setter, kind, def)                                                       \
    XE_ADP_ROW(name, XE_ADP_GET(Xe_LiteDBAdp::get_##getter),                                       \
               XE_ADP_SET(Xe_LiteDBAdp::set_##setter), kind, def, 1, name)

_EXPR_OBJPROP_INFO s_props[] = {
    XE_ADP_BASE_ROW(Name, 1, "", 5, "Name"),
    XE_ADP_BASE_ROW(Version, 1, "1000", 5, "Version"),
    // Whether the platform caches answers is not the script's to change.
    XE_ADP_ROW("UseCache", XE_ADP_GET(Xe_ProtocolAdp::get_UseCache), nullptr, 2, "TRUE", 5,
               "UseCache"),
    XE_ADP_BASE_ROW(Sync, 2, "TRUE", 1, "Sync"),
    XE_ADP_BASE_ROW(UseWaitCursor, 2, "TRUE", 1, "UseWaitCursor"),
    ROW("Driver_ID", DriverID, DriverID, 1, ""),
    ROW("Driver_Name", DriverName, DriverName, 1, ""),
    ROW("Driver_Ver", DriverVer, DriverVer, 0, ""),
    ROW("ConnectionString", ConnectionString, ConnectionString, 1, ""),
    ROW("DBUSer", DBUser, DBUser, 1, ""),
    ROW("DBPass", DBPass, DBPass, 1, ""),
    ROW("PreConnect", PreConnect, PreConnect, 2, "TRUE"),
    ROW("DBSyncCall", DBSyncCall, DBSyncCall, 2, "FALSE"),
    XE_ADP_ROW("Connected", XE_ADP_GET(Xe_LiteDBAdp::get_Connected), nullptr, 4, "", 5,
               "Connected"),
    ROW("ExtAPI_ID", ExtAPIID, ExtAPIID, 1, ""),
    ROW("ExtAPI_Name", ExtAPIName, ExtAPIName, 1, ""),
    ROW("ExtAPI_Ver", ExtAPIVer, ExtAPIVer, 0, ""),
    ROW("BindMethod", BindMethod, BindMethod, 8, ""),
    ROW("IsFilePath", IsFilePath, IsFilePath, 2, "FALSE"),
};
constexpr int kPropCount = (int)(sizeof s_props / sizeof s_props[0]);
// Stops the build when a row is added or dropped without this number being changed on purpose.
static_assert(kPropCount == 19);

// The table stores pointers to members of the base class, so the cast is needed; such a pointer
// may only be called on an object that really is an Xe_LiteDBAdp.
#define M(x) static_cast<Xe_Object::Xe_MethodFunc>(&x)
_EXPR_OBJMETHOD_INFO s_methods[] = {
    {u"IsDBConnected", M(Xe_LiteDBAdp::method_IsDBConnected), -1, 0, 1, u"IsDBConnected()"},
    {u"ConnectDB", M(Xe_LiteDBAdp::method_ConnectDB), -1, 0, 1, u"ConnectDB()"},
    {u"DisconnectDB", M(Xe_LiteDBAdp::method_DisconnectDB), -1, 0, 1, u"DisconnectDB()"},
};
constexpr int kMethodCount = (int)(sizeof s_methods / sizeof s_methods[0]);

_EXPR_OBJEVENT_INFO s_events[] = {
    {Xe_LiteDBAdp::kEventOnError, u"OnError", 2, 1, u"OnError(obj,strUrl,nErrorCode,strErrorMsg)",
     1},
};
// Written by hand, unlike the two counts above: it has to follow the number of rows in s_events.
constexpr int kEventCount = 1;

// One set of tables serves all adapters in the process, so nothing that belongs to a single
// adapter may be stored in the rows.
Xe_ExprTables s_tables(s_props, kPropCount, s_methods, kMethodCount, s_events, kEventCount);

// The pointer leads into s and is good only while s lives unchanged. In calls such as
// SetDBUser(Text(Texted(value))) the text is a temporary that lasts to the end of that statement.
const WCHAR* Text(const Xe_WString& s) {
    return s.IsEmpty() ? u"" : (const WCHAR*)s;
}

Xe_WString Texted(const Xe_Variant& value) {
    return value.ToString();
}

// A flag row's value as the worker keeps it: the start document writes "TRUE" and
// "FALSE", scripts write numbers.
int Flag(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (xe_stricmp2W(Text(text), u"true") == 0) return 1;
    if (xe_stricmp2W(Text(text), u"false") == 0) return 0;
    // Numbers are kept as they come rather than reduced to 0 and 1, so a script that writes 2
    // stores 2.
    return (int)value.ToInteger();
}

// ErrorCode and ErrorMsg of a failed job, with DBErrorCode and DBErrorMsg when
// the database gave a code.
void AnswerFailure(Xe_VariableList* answer, const Xe_LiteDBWorker& worker, bool withDb) {
    // A request may come without an answer list; its failure is then not reported through
    // variables.
    if (!answer) return;
    answer->AddVariable(u"ErrorCode", Xe_Variant((LONG)worker.GetResultCode()));
    answer->AddStr(u"ErrorMsg", worker.GetResultMsg());
    // Only negative database codes are passed on. withDb is false when InitJob failed, since the
    // job's Run has not been reached at that point.
    if (withDb && worker.GetDBErrorCode() < 0) {
        answer->AddVariable(u"DBErrorCode", Xe_Variant((LONG)worker.GetDBErrorCode()));
        answer->AddStr(u"DBErrorMsg", worker.GetDBErrorMsg());
    }
}

} // namespace

// ---------------------------------------------------------------- worker

Xe_LiteDBWorker::Xe_LiteDBWorker(Xe_LiteDBAdp* adapter)
    : Xe_NQDBWorker(nullptr, nullptr), m_pAdapter(adapter) {}

Xe_LiteDBWorker::~Xe_LiteDBWorker() {
    // Done here and not left to the base destructor, because once this body ends virtual calls no
    // longer reach the overrides below. The adapter has normally called FreeObject before, so it
    // has to bear being called again.
    FreeObject();
}

int Xe_LiteDBWorker::IsSystemLogMode() {
    return IsRealMode();
}

int Xe_LiteDBWorker::IsDebugTraceMode() {
    // Read from the platform at each call, so a change of the trace mode takes effect with the
    // next report.
    return GetPlatformGlobalMng()->m_nTraceMode;
}

void Xe_LiteDBWorker::OnSystemError(const Xe_Result& result) {
    // Messages are shown only in trace mode. Outside it a failed job still reaches the form
    // through the ErrorCode and ErrorMsg that AnswerFailure writes.
    if (IsDebugTraceMode() && m_pAdapter) m_pAdapter->OnSystemError(result);
}

void Xe_LiteDBWorker::OnRunTimeError(const Xe_Result& result) {
    if (IsDebugTraceMode() && m_pAdapter) m_pAdapter->OnRunTimeError(result);
}

void Xe_LiteDBWorker::OnDebugTrace(const Xe_WString& text) {
    if (IsDebugTraceMode() && m_pAdapter) m_pAdapter->OnDebugTrace(text);
}

// Accepts relative names only. An empty text passes, because a path may be empty; RequestScript
// refuses an empty file name itself.
bool Xe_LiteDBWorker::IsPlainName(const Xe_WString& text) {
    const int n = text.GetLength();
    const WCHAR* s = Text(text);
    if (n > 0 && (s[0] == u'/' || s[0] == u'\\')) return false;
    // A drive letter names a place of its own as much as a leading slash does.
    if (n > 1 && s[1] == u':') return false;
    int partStart = 0;
    for (int i = 0; i <= n; ++i) {
        // The end of the text counts as one more slash, so the last part is checked like the
        // others. In "a/../b" the part starting at 2 ends at 4 and is two dots, which is refused;
        // "a..b" and "..." pass.
        const WCHAR c = i < n ? s[i] : u'/';
        // A NUL inside the text would let a reader that stops there see a different name from the
        // one checked here.
        if (i < n && c == 0) return false;
        if (c == u':' && i + 2 < n && s[i + 1] == u'/' && s[i + 2] == u'/') return false;
        if (c == u'/' || c == u'\\') {
            if (i - partStart == 2 && s[partStart] == u'.' && s[partStart + 1] == u'.')
                return false;
            partStart = i + 1;
        }
    }
    return true;
}

int Xe_LiteDBWorker::RequestScript(const Xe_WString& path, const Xe_WString& file,
                                   Xe_Buffer& buffer) {
    // The name comes from the transaction URL a script built, or from an include of
    // a fetched document: it must not reach other paths, servers or local files.
    if (!IsPlainName(path) || !IsPlainName(file) || file.IsEmpty()) return XE_DBW_ERR_REQUEST;
    if (!m_pAdapter) return XE_DBW_ERR_REQUEST;
    // The same "path::file" form that SplitService takes apart: path "svc" and file "a.js" give
    // "svc::a.js". Fetch and cache must use the same address, or the copy would not be found
    // again.
    const Xe_WString address = path.IsEmpty() ? file : path + u"::" + file;
    Xe_WString version, date;
    DWORD serial = 0;
    const int got = m_pAdapter->GetSyncScript(address, buffer, version, serial, date);
    // A failed fetch passes its code on unchanged and leaves the cache untouched.
    if (got != 0) return got;
    // Written as a script (the flag after the data flag), into the folder where the
    // next fetch of a script looks first: a copy anywhere else is never read back.
    m_pAdapter->WriteCache(address, buffer, 1, 0, 1, version, serial, date, 1);
    return 0;
}

// ---------------------------------------------------------------- request object

void Xe_LiteDBAdpObject::SplitService(const Xe_WString& url, Xe_WString& path, Xe_WString& name) {
    // Splits at the first "::". For "sales::list" it is found at 5, so the path is "sales" and the
    // name starts at 7 with "list"; without one the whole text is the name and the path is empty.
    const int at = url.Find(u"::", 0);
    if (at < 0) {
        path.Empty();
        name = url;
    } else {
        path = url.Left(at);
        name = url.Mid(at + 2);
    }
    // The prefix is 8 characters long, and it overrides the path whatever the address said:
    // "sales::dbm_svc_x" ends up with the path "_system_".
    if (name.GetLength() >= 8 && xe_strnicmp2W(Text(name), u"dbm_svc_", 8) == 0)
        path = u"_system_";
}

int Xe_LiteDBAdpObject::GetDataset(XE_PROTOCOLPARAM* request) {
    if (!m_pAdapter || !m_pAdapter->GetContainerPtr()) return 0;
    // With DBSyncCall on, the request goes through the container, together with the thread that
    // created it, and comes back in CallBackFromMainWnd; otherwise the job runs right here on the
    // calling thread. The return value is 0 on both ways, so the outcome has to be read from the
    // answer variables.
    if (m_pWorker->GetDBSyncCall())
        m_pAdapter->GetContainerPtr()->CallBackFromMainWnd(request ? request->nCreatorThread : 0,
                                                           this, request);
    else
        CallBackFromMainWnd(request);
    return 0;
}

int Xe_LiteDBAdpObject::CallBackFromMainWnd(void* data) {
    // The pointer arrives untyped because the container hands it through; it must be the request
    // that GetDataset was given.
    auto* request = static_cast<XE_PROTOCOLPARAM*>(data);
    if (!request || !m_pAdapter || !m_pWorker) return 0;
    Xe_LiteDBWorker& worker = *m_pWorker;
    Xe_WString path, name;
    SplitService(request->strAddress, path, name);
    Xe_VariableList* answer = request->pAnswerVars;

    // All request objects of an adapter share its one worker, whose variables, datasets and result
    // code belong to the current job. The lock therefore spans everything from InitJob to EndJob,
    // including the copying of the outputs, and is released on each return.
    Xe_MutexLock hold(m_pAdapter->TransactionLock());
    const int init = worker.InitJob(nullptr, Text(name));
    // Both are checked because the job may report failure through its return value or through the
    // result code alone. The job is ended on this path too, before the lock goes.
    if (init < 0 || worker.GetResultCode() < 0) {
        AnswerFailure(answer, worker, false);
        worker.EndJob();
        return init;
    }
    worker.SetServicePath(Text(path));
    worker.SetServiceName(Text(name));
    // Variables and datasets of the form go in before Run, so the service finds them when it
    // starts. Each dataset is entered under its own id, and empty places in the list are skipped.
    if (request->pInVars) worker.GetSafeVarList()->Append(request->pInVars);
    if (Xe_DatasetList* in = request->pDatasets)
        for (int i = 0, n = in->Count(); i < n; ++i)
            if (const Xe_Dataset* dataset = in->GetItem(i))
                worker.AddDataset(dataset->m_strId, dataset);

    const int run = worker.Run(nullptr, nullptr);
    if (run < 0 || worker.GetResultCode() < 0) {
        AnswerFailure(answer, worker, true);
    } else if (answer) {
        answer->AddVariable(u"ErrorCode", Xe_Variant((LONG)worker.GetResultCode()));
        // A successful service that left no message still answers with a text, so ErrorMsg is not
        // empty on success.
        answer->AddStr(u"ErrorMsg", worker.GetResultMsg().IsEmpty() ? Xe_WString(u"SUCCESS")
                                                                    : worker.GetResultMsg());
    }

    Xe_Container* container = m_pAdapter->GetContainerPtr();
    // The same list carries the inputs in and the outputs out. It is emptied only after the run,
    // so the form gets back just what the service produced and not its own inputs as well; a
    // failed run leaves it empty.
    if (request->pDatasets) request->pDatasets->Clear();
    // At design time the status variables written above are removed again, so that only the
    // declared output variables remain.
    if (answer && container && container->IsDesignTime() == 1) answer->Clear();
    // Outputs are delivered for exactly 0. A positive result writes its status above but brings no
    // datasets or variables.
    if (run == 0) {
        if (request->pDatasets)
            if (const Xe_WStrList* names = worker.GetOutDSList())
                for (int i = 0, n = names->Count(); i < n; ++i)
                    if (const Xe_Dataset* dataset = worker.GetDataset(Text((*names)[i])))
                        request->pDatasets->AddDataset((*names)[i], dataset);
        // Every running form gets the variables its service declared as output,
        // not only a form at design time.
        if (answer)
            if (const Xe_WStrList* names = worker.GetOutVarList())
                for (int i = 0, n = names->Count(); i < n; ++i)
                    if (const Xe_Variant* value = worker.GetVar(Text((*names)[i])))
                        answer->AddVariable((*names)[i], value);
    }
    // Ended only now because the datasets and variables copied above are read out of the worker's
    // job.
    worker.EndJob();
    // Also 0 when the run failed: that failure is told through ErrorCode and ErrorMsg, not through
    // the return value.
    return 0;
}

// ---------------------------------------------------------------- adapter

Xe_LiteDBAdp::Xe_LiteDBAdp() : m_worker(this), m_strIsFilePath(u"FALSE") {
    // The worker is tied to this one object twice, by the back pointer from its constructor and by
    // the address of m_env, so an adapter must stay where it was built.
    m_worker.InitChain(&m_env, nullptr);
}

Xe_LiteDBAdp::~Xe_LiteDBAdp() {
    // The body runs before any member is destroyed, so the worker lets go of its database while
    // m_env and the adapter's texts still exist.
    m_worker.FreeObject();
}

void Xe_LiteDBAdp::OnSystemError(const Xe_Result& result) {
    Xe_Container* container = GetContainerPtr();
    // Without a container there is nowhere to show the message, and it is dropped.
    if (!container) return;
    Xe_WString text;
    Xe_MsgView().GetMsgStr(XeGetLocaleCP(), text, &result, XE_MSGVIEW_HEXCODE, u':', 0, u'"');
    container->ShowMessage(text, 0);
}

void Xe_LiteDBAdp::OnDebugTrace(const Xe_WString& text) {
    // Trace lines go out with kind 2 and errors with kind 0, which lets the container tell them
    // apart.
    if (Xe_Container* container = GetContainerPtr()) container->ShowMessage(text, 2);
}

CWnd* Xe_LiteDBAdp::OnCreateComponent(const Xe_NamedStrList* attributes,
                                      const Xe_DOMElement* element, int controlId) {
    SetComponentStyle(XE_COMSTYLE_NONVISUAL);
    Xe_Container* container = GetContainerPtr();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    // An adapter without a container or platform still gets created, but its worker then has no
    // driver path and none of these environment entries.
    if (global) {
        // The component path is taken from two places: the container's own platform object gives
        // the driver path, the process-wide manager the DefaultCompPath entry.
        m_worker.SetDriverPath(Text(global->m_strComponentPath));
        m_worker.SetEnvStr(u"BaseURL", global->GetCacheMng()->GetBaseURL());
        m_worker.SetEnvStr(u"DefaultCompPath", GetPlatformGlobalMng()->m_strComponentPath);
        m_worker.SetEnvStr(u"IsFilePath", m_strIsFilePath);
    }
    Xe_ProtocolAdp::OnCreateComponent(attributes, element, controlId);
    // There is no window to return, as the component is nonvisual; null is the normal result here
    // and no sign of failure.
    return nullptr;
}

XE_EXPR_PROP_TABLE(Xe_LiteDBAdp, s_tables)
XE_EXPR_METHOD_TABLE(Xe_LiteDBAdp, s_tables)
XE_EXPR_EVENT_TABLE(Xe_LiteDBAdp, s_tables)

int Xe_LiteDBAdp::OnInitialize(int, int, const Xe_WString& agent) {
    // The first two arguments are not used. The result of InitObject is passed on as it is, so the
    // caller sees a failed start, and OnFinalize undoes this step.
    m_strAgentName = agent;
    return m_worker.InitObject(0, u"");
}

void Xe_LiteDBAdp::SetAgentName(const WCHAR* agent) {
    // A null agent is stored as an empty text.
    m_strAgentName = agent ? agent : u"";
}

void Xe_LiteDBAdp::SetContainer(Xe_Container* container) {
    Xe_ProtocolAdp::SetContainer(container);
}

Xe_ProtocolObject* Xe_LiteDBAdp::CreateAdaptorObject() {
    // Each request object gets the adapter's own worker and not a new one, which is why jobs have
    // to take TransactionLock, and why no request object may be used after its adapter is gone.
    // Null when memory runs out, because of nothrow.
    return new (std::nothrow) Xe_LiteDBAdpObject(this, &m_worker);
}

void Xe_LiteDBAdp::DestroyAdaptorObject(Xe_ProtocolObject* object) {
    // Counterpart of CreateAdaptorObject, so that an object is freed by the module that allocated
    // it. A null pointer does no harm, since delete ignores it.
    delete object;
}

void Xe_LiteDBAdp::OnFinalize() {
    // FreeAll alone would free the adapter service while the worker still holds its
    // handle, which its destructor then uses to disconnect: disconnect and free
    // together, the handles cleared.
    m_worker.FreeObject();
}

// ---- script members

LONG Xe_LiteDBAdp::get_DriverID(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString s;
    m_worker.GetDriverID(s);
    result = s;
    return 0;
}
LONG Xe_LiteDBAdp::set_DriverID(const Xe_VariantList*, const Xe_Variant& value) {
    m_worker.SetDriverID(Text(Texted(value)));
    return 0;
}
LONG Xe_LiteDBAdp::get_DriverName(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString s;
    m_worker.GetDriverName(s);
    result = s;
    return 0;
}
LONG Xe_LiteDBAdp::set_DriverName(const Xe_VariantList*, const Xe_Variant& value) {
    m_worker.SetDriverName(Text(Texted(value)));
    return 0;
}
LONG Xe_LiteDBAdp::get_DriverVer(const Xe_VariantList*, Xe_Variant& result) {
    // The cast to LONG picks the variant's integer form; the other number and flag getters do the
    // same.
    result = Xe_Variant((LONG)m_worker.GetDriverVer());
    return 0;
}
LONG Xe_LiteDBAdp::set_DriverVer(const Xe_VariantList*, const Xe_Variant& value) {
    m_worker.SetDriverVer((int)value.ToInteger());
    return 0;
}
LONG Xe_LiteDBAdp::get_ConnectionString(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString s;
    m_worker.GetDBCNS(s);
    // Scripts never read the password back, whichever way it was given.
    result = XeDBWithoutPassword(s);
    return 0;
}
LONG Xe_LiteDBAdp::set_ConnectionString(const Xe_VariantList*, const Xe_Variant& value) {
    m_worker.SetDBCNS(Text(Texted(value)));
    return 0;
}
LONG Xe_LiteDBAdp::get_DBUser(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString s;
    m_worker.GetDBUser(s);
    result = s;
    return 0;
}
LONG Xe_LiteDBAdp::set_DBUser(const Xe_VariantList*, const Xe_Variant& value) {
    m_worker.SetDBUser(Text(Texted(value)));
    return 0;
}
LONG Xe_LiteDBAdp::get_DBPass(const Xe_VariantList*, Xe_Variant& result) {
    // Reads as empty even when a password is set. A script that reads the property and writes it
    // back therefore replaces the password with an empty text.
    result = Xe_WString();
    return 0;
}
LONG Xe_LiteDBAdp::set_DBPass(const Xe_VariantList*, const Xe_Variant& value) {
    m_worker.SetDBPass(Text(Texted(value)));
    return 0;
}
LONG Xe_LiteDBAdp::get_PreConnect(const Xe_VariantList*, Xe_Variant& result) {
    result = Xe_Variant((LONG)m_worker.GetPreConnect());
    return 0;
}
LONG Xe_LiteDBAdp::set_PreConnect(const Xe_VariantList*, const Xe_Variant& value) {
    // Goes through Flag because the default "TRUE" comes as text, while a script may assign a
    // number.
    m_worker.SetPreConnect(Flag(value));
    return 0;
}
LONG Xe_LiteDBAdp::get_DBSyncCall(const Xe_VariantList*, Xe_Variant& result) {
    result = Xe_Variant((LONG)m_worker.GetDBSyncCall());
    return 0;
}
LONG Xe_LiteDBAdp::set_DBSyncCall(const Xe_VariantList*, const Xe_Variant& value) {
    // This value chooses the route in GetDataset, which asks for it at every request, so a change
    // applies from the next request on.
    m_worker.SetDBSyncCall(Flag(value));
    return 0;
}
LONG Xe_LiteDBAdp::get_Connected(const Xe_VariantList*, Xe_Variant& result) {
    // Asks the worker at each read instead of keeping a copy, so it gives the same answer as the
    // IsDBConnected method.
    result = Xe_Variant((LONG)m_worker.IsDBConnected());
    return 0;
}
LONG Xe_LiteDBAdp::get_ExtAPIID(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString s;
    m_worker.GetExtAPIID(s);
    result = s;
    return 0;
}
LONG Xe_LiteDBAdp::set_ExtAPIID(const Xe_VariantList*, const Xe_Variant& value) {
    m_worker.SetExtAPIID(Text(Texted(value)));
    return 0;
}
LONG Xe_LiteDBAdp::get_ExtAPIName(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString s;
    m_worker.GetExtAPIName(s);
    result = s;
    return 0;
}
LONG Xe_LiteDBAdp::set_ExtAPIName(const Xe_VariantList*, const Xe_Variant& value) {
    m_worker.SetExtAPIName(Text(Texted(value)));
    return 0;
}
LONG Xe_LiteDBAdp::get_ExtAPIVer(const Xe_VariantList*, Xe_Variant& result) {
    result = Xe_Variant((LONG)m_worker.GetExtAPIVer());
    return 0;
}
LONG Xe_LiteDBAdp::set_ExtAPIVer(const Xe_VariantList*, const Xe_Variant& value) {
    m_worker.SetExtAPIVer((int)value.ToInteger());
    return 0;
}
LONG Xe_LiteDBAdp::get_BindMethod(const Xe_VariantList*, Xe_Variant& result) {
    result = *m_worker.GetEnv(u"BindMethod");
    return 0;
}
LONG Xe_LiteDBAdp::set_BindMethod(const Xe_VariantList*, const Xe_Variant& value) {
    // Handed over as the variant it came in, not turned into text first as the driver and user
    // settings are.
    m_worker.SetEnv(u"BindMethod", value);
    return 0;
}
LONG Xe_LiteDBAdp::get_IsFilePath(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strIsFilePath;
    return 0;
}
LONG Xe_LiteDBAdp::set_IsFilePath(const Xe_VariantList*, const Xe_Variant& value) {
    m_strIsFilePath = Texted(value);
    return 0;
}
LONG Xe_LiteDBAdp::method_IsDBConnected(const Xe_VariantList*, Xe_Variant& result) {
    result = Xe_Variant((LONG)m_worker.IsDBConnected());
    return 0;
}
LONG Xe_LiteDBAdp::method_ConnectDB(const Xe_VariantList*, Xe_Variant& result) {
    // The worker's code becomes the value the script receives, while the 0 returned below only
    // says that the call itself went through. A failed connection therefore raises no script
    // error, and the script has to test the value.
    result = Xe_Variant((LONG)m_worker.ConnectDB());
    return 0;
}
LONG Xe_LiteDBAdp::method_DisconnectDB(const Xe_VariantList*, Xe_Variant& result) {
    // As with ConnectDB, the outcome is the script's return value. The worker itself stays in
    // place, so a script may call ConnectDB again afterwards.
    result = Xe_Variant((LONG)m_worker.DisConnectDB());
    return 0;
}
