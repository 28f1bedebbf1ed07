// The context a local service's script runs in: name resolution over the
// extension service, the service's functions and properties, its SQL members and
// the worker's job variables and datasets; and the 29 service functions and 14
// properties themselves.
#include <cstring>

#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeDBWorker/Xe_NQDBWorker.h"
#include "dbworker/Xe_NQDBHandles.h"
#include "dbworker/Xe_NQDBService.h"
#include "dbworker/Xe_NQDBText.h"

namespace {

using xe_dbw::Text;

constexpr LONG kBadArguments = XE_MSG_BAD_ARGUMENT;
// This code goes into the result value while the function returns 0. kBadArguments is instead
// returned as the function's own LONG.
constexpr int kNoDriver = XE_MSG_DBW_NO_DRIVER;

// A null list counts as empty, so Arg and ArgText also accept one.
int Count(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

// Past the end, or at an item that is null, the shared null variant comes back, so optional
// arguments can be read without a check. The reference may point into the list and must not
// outlive it.
const Xe_Variant& Arg(const Xe_VariantList* args, int i) {
    if (i < Count(args)) {
        const Xe_Variant* v = args->GetItemNN(i);
        if (v) return *v;
    }
    return Xe_Variant::_XeNullVariant;
}

// A missing argument gives the null variant's text. Callers that need to tell "not given" from a
// value test Count or IsEmpty themselves.
Xe_WString ArgText(const Xe_VariantList* args, int i) {
    return Arg(args, i).ToString();
}

using Fn = Xe_ExprIntFuncPtr;
// The script name is the member's own name: XE_ROW(Commit) gives u"Commit" and the pointer to
// Commit, so renaming a member renames the script function. The cast turns a pointer to a member
// of this class into one of its base class, which may be called on an Xe_NQDBServiceCtx alone.
#define XE_ROW(name) {u## #name, static_cast<Fn>(&Xe_NQDBServiceCtx::name), 0, 0, nullptr}

// Not const, because GetFuncMap sorts the rows in place. No code may rely on a row's position as
// written here; lookups go through GetFuncMap.
_EXPR_INTFUNC_INFO g_funcs[] = {
    XE_ROW(AddDataset),   XE_ROW(AddOutDS),      XE_ROW(AddOutVar),    XE_ROW(AppendData),
    XE_ROW(BeginTr),      XE_ROW(CallService),   XE_ROW(ClearOutDS),   XE_ROW(ClearOutVar),
    XE_ROW(CloseCursor),  XE_ROW(Commit),        XE_ROW(Connect),      XE_ROW(DeleteDataset),
    XE_ROW(DisConnect),   XE_ROW(ExecuteCursor), XE_ROW(ExecuteQuery), XE_ROW(ExecuteSQL),
    XE_ROW(FetchCursor),  XE_ROW(GetEnv),        XE_ROW(GetVar),       XE_ROW(IsConnected),
    XE_ROW(OpenCursor),   XE_ROW(Rollback),      XE_ROW(SetEnv),       XE_ROW(SetResultCode),
    XE_ROW(SetResultMsg), XE_ROW(SetVar),        XE_ROW(Trace),        XE_ROW(TraceData),
    XE_ROW(TraceVar),
};
#undef XE_ROW
constexpr int kFuncs = (int)(sizeof(g_funcs) / sizeof(g_funcs[0]));
// A row added or removed stops the build until this number is changed as well.
static_assert(kFuncs == 29);

using Get = Xe_Object::Xe_PropGetter;
using Set = Xe_Object::Xe_PropSetter;
// The null setter marks a property as read-only. SetCtxVar tests for it before calling.
#define XE_RO(name) {u## #name, static_cast<Get>(&Xe_NQDBServiceCtx::get_##name), nullptr, 0, nullptr}
#define XE_RW(name)                                                                         \
    {u## #name, static_cast<Get>(&Xe_NQDBServiceCtx::get_##name),                           \
     static_cast<Set>(&Xe_NQDBServiceCtx::put_##name), 0, nullptr}

_EXPR_SIMPLEPROP_INFO g_props[] = {
    XE_RW(ConnectionString), XE_RO(DBErrorCode), XE_RO(DBErrorMsg),  XE_RW(DBPass),
    XE_RW(DBUser),           XE_RO(Driver_ID),   XE_RO(Driver_Name), XE_RO(Driver_Path),
    XE_RO(Driver_Ver),       XE_RW(ResultCode),  XE_RW(ResultMsg),   XE_RO(SvcGroup),
    XE_RO(SvcID),            XE_RO(Template),
};
#undef XE_RO
#undef XE_RW
constexpr int kProps = (int)(sizeof(g_props) / sizeof(g_props[0]));
static_assert(kProps == 14);

// One guard for each table, since both are static and shared by all contexts of the process.
Xe_ExprMapOnce g_funcsOnce, g_propsOnce;

// The table is fetched through GetPropMap so that it is sorted before the search. The row returned
// lives in the static table, so callers may keep the pointer; null means no such property.
const _EXPR_SIMPLEPROP_INFO* FindProp(const Xe_WString& name) {
    const _EXPR_SIMPLEPROP_INFO* table = Xe_NQDBServiceCtx::GetPropMap();
    const int i = FindSimplePropFuncIdx(table, kProps, Text(name));
    return i >= 0 ? &table[i] : nullptr;
}

Fn FindFunc(const Xe_WString& name) {
    return GetIntFunc(Xe_NQDBServiceCtx::GetFuncMap(), kFuncs, Text(name));
}

// GetEnv asks this before it reads the environment, so the value under this name is not even
// fetched.
bool IsPassword(const Xe_WString& name) {
    return xe_stricmp2W(Text(name), u"DBPass") == 0;
}

} // namespace

const _EXPR_INTFUNC_INFO* Xe_NQDBServiceCtx::GetFuncMap() {
    return g_funcsOnce.Sorted(g_funcs, kFuncs, SortIntFuncMap);
}
int Xe_NQDBServiceCtx::GetFuncCount() {
    return kFuncs;
}
const _EXPR_SIMPLEPROP_INFO* Xe_NQDBServiceCtx::GetPropMap() {
    return g_propsOnce.Sorted(g_props, kProps, SortSimplePropMap);
}
int Xe_NQDBServiceCtx::GetPropCount() {
    return kProps;
}

// Without a script the chain stays as it was. The list is handed over by address, and the
// statement functions build their chain as a local that ends with the call.
void Xe_NQDBServiceCtx::FillChain(Xe_VariableListChain& chain) {
    if (m_pScript) chain.Add(&m_pScript->GetVariables());
}

// ---------------------------------------------------------------- resolution

int Xe_NQDBServiceCtx::GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    // The dataset context's own names win, then the script's globals, then SQL members and job
    // variables, and the properties last. A job variable called ResultCode therefore hides the
    // property of that name.
    const int found = Xe_DatasetCtx::GetVarType(name, info);
    if (found != XE_EXPR_NOTFOUND) return found;
    const WCHAR* id = Text(name);
    if (m_pScript) {
        if (Xe_Variable* v = m_pScript->GetVariable(id)) {
            // A global is bound to its variable directly. The names resolved further down carry no
            // variable, so they are looked up again through GetCtxVar and SetCtxVar.
            info.SetVarType(this, name, v);
            return XE_EXPR_KIND_VARIABLE;
        }
    }
    if (!m_pService) return XE_EXPR_NOTFOUND;
    // SQL members and job variables are reached by name: a script may assign
    // them, and the job variables' list may grow while it runs.
    if (m_pService->GetSqlMembers().FindId(id) >= 0 || (Worker() && Worker()->GetVar(id))) {
        info.SetVarType(this, name, nullptr);
        return XE_EXPR_KIND_VARIABLE;
    }
    if (const _EXPR_SIMPLEPROP_INFO* row = FindProp(name)) {
        // For a read-only property the setter passed on is null.
        info.SetObjProp(this, name, 0, row->getter, row->setter);
        return XE_EXPR_KIND_PROPERTY;
    }
    return XE_EXPR_NOTFOUND;
}

int Xe_NQDBServiceCtx::GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    if (m_pExtAPI && Xe_ExtAPIHandle(m_pExtAPI).GetAPI(name)) {
        // Without the function's pointer the call comes back to CallMethod, which
        // runs the service's function of the same name when the extension's fails.
        info.SetExtAPI(this, name, nullptr);
        return XE_EXPR_KIND_EXTAPI;
    }
    // There is no test for a service here, unlike in CallMethod: each service function makes that
    // test itself as its first step.
    if (Fn f = FindFunc(name)) {
        info.SetObjMethod(this, name, static_cast<Xe_Object::Xe_MethodFunc>(f));
        return XE_EXPR_KIND_METHOD;
    }
    return Xe_DatasetCtx::GetMethodType(name, info);
}

LONG Xe_NQDBServiceCtx::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                   Xe_Variant& result) {
    // A non-zero code from the extension is not reported. The call goes on with the same arguments
    // to the service's function of that name, or else to the dataset context, so an extension
    // function that fails may already have had effects.
    if (m_pExtAPI) {
        Xe_ExtAPIHandle ext(m_pExtAPI);
        if (ext.GetAPI(name) && ext.CallAPI(name, this, args, result) == 0) return 0;
    }
    if (m_pService) {
        if (Fn f = FindFunc(name)) return (this->*f)(args, result);
    }
    return Xe_DatasetCtx::CallMethod(name, args, result);
}

// Finds a name for reading. When the caller passes both pointers and a stored variable is hit,
// only *variable is set and *value stays untouched; for an inherited variable or a property
// *variable becomes null and *value gets a copy. A caller passing both must therefore look at
// *variable first. The order is the context's own variables, SQL members, the worker's variables,
// properties and then the script's globals.
LONG Xe_NQDBServiceCtx::GetCtxVar(const Xe_WString& name, Xe_Variable** variable,
                                  Xe_Variant* value) {
    const WCHAR* id = Text(name);
    auto hit = [&](Xe_Variable* v) -> LONG {
        if (variable) *variable = v;
        else if (value) value->Set(v->GetVar());
        return 0;
    };
    // Globals come last when there is a service and are the only source when there is none.
    auto global = [&]() -> LONG {
        Xe_Variable* v = m_pScript ? m_pScript->GetVariable(id) : nullptr;
        return v ? hit(v) : XE_EXPR_NOTFOUND;
    };
    if (!m_pService) return global();
    const int own = m_vars.FindId(id);
    if (own >= 0) return hit(m_vars.GetSafeItem(own));
    if (Xe_Variable* sql = m_pService->GetSqlMembers().GetSafeItem(id)) return hit(sql);
    if (Xe_NQDBWorker* w = Worker()) {
        // The worker's own list is tried before GetVar because it yields the variable itself,
        // which the caller can write to, and not just its value.
        if (Xe_VariableList* vars = w->GetSafeVarList()) {
            if (Xe_Variable* v = vars->GetSafeItem(id)) return hit(v);
        }
        if (const Xe_Variant* inherited = w->GetVar(id)) {
            // A chained worker's variable lives in its parent: a copy only.
            if (variable) *variable = nullptr;
            if (value) value->Set(*inherited);
            return 0;
        }
    }
    if (const _EXPR_SIMPLEPROP_INFO* row = FindProp(name)) {
        // The getter writes to a local, so a caller that wants no value can pass null. The null
        // argument list is fine because the getters ignore it.
        Xe_Variant got;
        const LONG rc = (this->*(row->getter))(nullptr, got);
        if (variable) *variable = nullptr;
        if (value) value->Set(got);
        return rc;
    }
    return global();
}

// Searches in the same order as GetCtxVar but leaves out the script's globals, which GetVarType
// hands out with their variable. A name known only as a global gives XE_EXPR_NOTFOUND here when
// create is 0.
LONG Xe_NQDBServiceCtx::SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) {
    if (!m_pService) return XE_EXPR_NOTFOUND;
    const WCHAR* id = Text(name);
    const int own = m_vars.FindId(id);
    if (own >= 0) {
        m_vars.GetSafeItem(own)->GetVar().Set(value);
        return 0;
    }
    if (Xe_Variable* sql = m_pService->GetSqlMembers().GetSafeItem(id)) {
        sql->GetVar().Set(value);
        return 0;
    }
    Xe_NQDBWorker* w = Worker();
    // GetVar serves as a test for existence, so assigning an unknown name does not make a job
    // variable. Such a name can only become one of the context's own variables, below.
    if (w && w->GetVar(id)) {
        w->SetVar(name, value);
        return 0;
    }
    if (const _EXPR_SIMPLEPROP_INFO* row = FindProp(name)) {
        if (row->setter) return (this->*(row->setter))(nullptr, value);
    }
    // A read-only property also reaches this point, since it has no setter to return from. With
    // create set, the value is then kept as a context variable.
    if (!create) return XE_EXPR_NOTFOUND;
    m_vars.AddVariable(name, value);
    return 0;
}

// ---------------------------------------------------------------- common rules

bool Xe_NQDBServiceCtx::TooFew(const Xe_VariantList* args, int needed, const WCHAR* usageName,
                               const WCHAR* usageText, LONG& code) {
    // A null list is too few whatever the number needed; Trace relies on this. For example,
    // OpenCursor needs 2: with one argument it returns kBadArguments, and its result value is left
    // untouched.
    if (args && Count(args) >= needed) return false;
    Xe_NQDBWorker* w = Worker();
    if (w && w->IsSystemLogMode()) {
        Xe_Result r;
        r.AddMsg(kBadArguments, __FILE__, __LINE__, usageName, usageText, (const WCHAR*)nullptr);
        w->OnSystemError(r);
    }
    code = kBadArguments;
    return true;
}

// Needs m_pService, so the service check has to come first. Both the handle and the driver behind
// it must be there, since a handle can exist with nothing in it.
bool Xe_NQDBServiceCtx::NoAdapter(Xe_Variant& result) {
    if (m_pService->GetAdapterHandle() && Xe_AdapterDBHandle(m_pService->GetAdapterHandle()).Get())
        return false;
    Xe_NQDBWorker* w = Worker();
    if (w && w->IsSystemLogMode()) {
        Xe_Result r;
        r.AddMsg(kNoDriver, __FILE__, __LINE__, u"AdaptDb", (const WCHAR*)nullptr);
        w->OnSystemError(r);
    }
    // The calling function then returns 0, so the script sees the code as an ordinary value and
    // can act on it.
    result = Xe_Variant((LONG)kNoDriver);
    return true;
}

// Always returns 0: a database failure is told to the script by the value alone. A code of 0 or
// more leaves the worker's result as it is, so a later success does not wipe out an earlier error.
// With -1 the script gets -1, while the worker gets the adapter's own error code, which can be a
// different number.
LONG Xe_NQDBServiceCtx::DbOutcome(int code, Xe_Variant& result) {
    result = Xe_Variant((LONG)code);
    if (code < 0) {
        Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
        m_pService->SetResultDBCode(db.GetErrorCode(), Text(db.GetErrorMsg()));
    }
    return 0;
}

// Each function begins with its service and argument checks; the database
// functions go on only with an adapter.
#define XE_NEED_SERVICE() \
    if (!m_pService) return -1
// Expects a parameter named args and returns from the function that uses it. The loop makes the
// macro a single statement, and the underscore keeps code_ apart from the function's own names.
#define XE_NEED_ARGS(n, usageName, usageText)                  \
    do {                                                       \
        LONG code_ = 0;                                        \
        if (TooFew(args, n, usageName, usageText, code_)) return code_; \
    } while (0)
// Must stand after XE_NEED_SERVICE, because NoAdapter uses m_pService without a test, and needs a
// parameter named result.
#define XE_NEED_ADAPTER() \
    if (NoAdapter(result)) return 0

// ---------------------------------------------------------------- datasets, lists

LONG Xe_NQDBServiceCtx::AddDataset(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"AddDataset", u"AddDataset(dsname)");
    const Xe_WString name = ArgText(args, 0);
    // An empty name is refused here with -1 as the value, before the worker is asked.
    if (name.IsEmpty()) {
        result = Xe_Variant((LONG)-1);
        return 0;
    }
    // The dataset handed over carries nothing but its id. What the worker's AddDataset answers
    // becomes the script's value.
    Xe_Dataset empty;
    empty.SetId(name);
    result = Xe_Variant((LONG)Worker()->AddDataset(name, &empty));
    return 0;
}

LONG Xe_NQDBServiceCtx::DeleteDataset(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"DeleteDataset", u"DeleteDataset(dsname)");
    const Xe_WString name = ArgText(args, 0);
    result = Xe_Variant((LONG)(name.IsEmpty() ? -1 : Worker()->DeleteDataset(Text(name))));
    return 0;
}

LONG Xe_NQDBServiceCtx::AppendData(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(2, u"AppendData", u"AppendData(dest_dsname,src_dsname)");
    Xe_NQDBWorker* w = Worker();
    // The text made by ArgText lives until the end of the statement. The pointer Text takes from
    // it is good for this one call and must not be kept in a variable.
    Xe_Dataset* dest = w->GetSafeDataset(Text(ArgText(args, 0)));
    const Xe_Dataset* src = w->GetDataset(Text(ArgText(args, 1)));
    // Both datasets must exist; if either name is unknown, nothing is appended and the value is
    // -1.
    result = Xe_Variant((LONG)(dest && src ? dest->Append(src, 1, 0) : -1));
    return 0;
}

LONG Xe_NQDBServiceCtx::AddOutDS(const Xe_VariantList* args, Xe_Variant&) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"AddOutDS", u"AddOutDS(ds_name)");
    // The name is added as given, with no check here that such a dataset exists. If the worker has
    // no list, the call does nothing and still returns 0.
    if (Xe_WStrList* list = Worker()->GetOutDataNameList()) list->Add(ArgText(args, 0));
    return 0;
}

LONG Xe_NQDBServiceCtx::AddOutVar(const Xe_VariantList* args, Xe_Variant&) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"AddOutVar", u"AddOutVar(Ds_name)");
    if (Xe_WStrList* list = Worker()->GetOutVarNameList()) list->Add(ArgText(args, 0));
    return 0;
}

LONG Xe_NQDBServiceCtx::ClearOutDS(const Xe_VariantList*, Xe_Variant&) {
    XE_NEED_SERVICE();
    Worker()->ClearOutDataName();
    return 0;
}

LONG Xe_NQDBServiceCtx::ClearOutVar(const Xe_VariantList*, Xe_Variant&) {
    XE_NEED_SERVICE();
    // Empties the names collected by AddOutVar; those of AddOutDS have their own function,
    // ClearOutDS.
    Worker()->ClearOutVarName();
    return 0;
}

// ---------------------------------------------------------------- the database

LONG Xe_NQDBServiceCtx::BeginTr(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ADAPTER();
    return DbOutcome(Xe_AdapterDBHandle(m_pService->GetAdapterHandle()).BeginTr(), result);
}

LONG Xe_NQDBServiceCtx::Commit(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ADAPTER();
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    // The commit's outcome is taken before BeginTr runs, because DbOutcome reads the adapter's
    // current error and a second call could replace it.
    DbOutcome(db.Commit(), result);
    // The worker ends the job's transaction: there must be one open.
    Xe_Variant begun;
    // Runs even when the commit failed. Its code goes into a separate variant so that the script
    // still gets the commit's outcome; a failure to begin shows up in the worker's result only.
    DbOutcome(db.BeginTr(), begun);
    return 0;
}

LONG Xe_NQDBServiceCtx::Rollback(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ADAPTER();
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    // Same order as in Commit: first the outcome for the script, then a new transaction in place
    // of the one just ended.
    DbOutcome(db.Rollback(), result);
    Xe_Variant begun;
    DbOutcome(db.BeginTr(), begun);
    return 0;
}

LONG Xe_NQDBServiceCtx::Connect(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ADAPTER();
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    // There is no argument check, as both arguments may be left out; the adapter then gets the
    // null variant's text for them.
    return DbOutcome(db.Connect(ArgText(args, 0), ArgText(args, 1)), result);
}

LONG Xe_NQDBServiceCtx::DisConnect(const Xe_VariantList*, Xe_Variant& result) {
    // Without a service this returns 0 and not -1 as the other functions do: there is nothing to
    // disconnect.
    if (!m_pService) return 0;
    XE_NEED_ADAPTER();
    return DbOutcome(Xe_AdapterDBHandle(m_pService->GetAdapterHandle()).DisConnect(), result);
}

LONG Xe_NQDBServiceCtx::IsConnected(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    // A missing driver just means "not connected", so the value is 0 and nothing is reported,
    // which NoAdapter would do.
    result = Xe_Variant((LONG)(db.Get() ? db.IsConnected() : 0));
    return 0;
}

LONG Xe_NQDBServiceCtx::OpenCursor(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(2, u"OpenCursor", u"OpenCursor(CursorName,stmt)");
    XE_NEED_ADAPTER();
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    // The adapter answers with success or failure here and not with a code, so DbOutcome does not
    // fit. On failure its error code is used both as the script's value and as the worker's
    // result, whatever its sign.
    if (db.OpenCursor(Worker(), ArgText(args, 0), ArgText(args, 1))) {
        result = Xe_Variant((LONG)0);
        return 0;
    }
    const int code = db.GetErrorCode();
    result = Xe_Variant((LONG)code);
    m_pService->SetResultDBCode(code, Text(db.GetErrorMsg()));
    return 0;
}

LONG Xe_NQDBServiceCtx::CloseCursor(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"CloseCursor", u"CloseCursor(CursorName)");
    XE_NEED_ADAPTER();
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    return DbOutcome(db.CloseCursor(Worker(), ArgText(args, 0)), result);
}

LONG Xe_NQDBServiceCtx::ExecuteCursor(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"ExecuteCursor", u"ExecuteCursor(CursorName,[inds_nm,inrow])");
    XE_NEED_ADAPTER();
    const Xe_WString input = ArgText(args, 1);
    const Xe_Dataset* ds = input.IsEmpty() ? nullptr : Worker()->GetDataset(Text(input));
    // Picks the input row: ExecuteCursor("c") gives -1, ("c","ds") gives 0 and ("c","ds",3) gives
    // 3. If no dataset of that name exists, the next line sets -1 again, so a row number is not
    // passed on without its dataset.
    int row = Count(args) > 2 ? (int)Arg(args, 2).ToInteger() : (input.IsEmpty() ? -1 : 0);
    if (!ds) row = -1;
    Xe_VariableListChain chain;
    // Lets the statement see the script's globals. The chain is a local, so the adapter may use it
    // during the call only.
    FillChain(chain);
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    return DbOutcome(db.ExecuteCursor(Worker(), ArgText(args, 0), &chain, ds, row, 0), result);
}

LONG Xe_NQDBServiceCtx::ExecuteQuery(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(2, u"ExecuteQuery", u"ExecuteQuery(stmt,outds_name)");
    XE_NEED_ADAPTER();
    const Xe_WString input = ArgText(args, 2);
    // The default follows ExecuteCursor: with no input name the row is -1, with a name alone it is
    // 0. The dataset goes on by name, so an unknown one is not caught here and keeps its row.
    const int row = Count(args) > 3 ? (int)Arg(args, 3).ToInteger() : (input.IsEmpty() ? -1 : 0);
    Xe_VariableListChain chain;
    FillChain(chain);
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    // The script gives the output name second and the input name third; the adapter takes the
    // input and its row before the output.
    return DbOutcome(db.ExecuteQuery(Worker(), ArgText(args, 0), &chain, input, row,
                                     ArgText(args, 1), 0),
                     result);
}

LONG Xe_NQDBServiceCtx::ExecuteSQL(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"ExecuteSql", u"ExecuteSql(stmt[,inputdsmane])");
    XE_NEED_ADAPTER();
    // The row stays -1 when it is left out, even if an input dataset is named, unlike in
    // ExecuteQuery: ("stmt","ds") gives -1 here and ("stmt","ds",0) gives 0.
    const int row = Count(args) > 2 ? (int)Arg(args, 2).ToInteger() : -1;
    const int fromDeleted = Count(args) > 3 ? (int)Arg(args, 3).ToInteger() : 0;
    Xe_VariableListChain chain;
    FillChain(chain);
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    return DbOutcome(db.ExecuteSQL(Worker(), ArgText(args, 0), &chain, ArgText(args, 1), row,
                                   fromDeleted),
                     result);
}

LONG Xe_NQDBServiceCtx::FetchCursor(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(2, u"FetchCursor", u"FetchCursor(CursorName,outdsname)");
    XE_NEED_ADAPTER();
    // Stays 0 unless the script gives a third argument.
    const int create = Count(args) > 2 ? (int)Arg(args, 2).ToInteger() : 0;
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    return DbOutcome(db.FetchCursor(Worker(), ArgText(args, 0), ArgText(args, 1), 1, create),
                     result);
}

// ---------------------------------------------------------------- environment, variables

LONG Xe_NQDBServiceCtx::GetEnv(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"GetEnv", u"GetEnv(EnvName)");
    const Xe_WString name = ArgText(args, 0);
    // The password can be set by a script but reads back as an empty text, as with the DBPass
    // property.
    if (IsPassword(name)) {
        result = Xe_Variant(Xe_WString(u""));
        return 0;
    }
    const Xe_Variant* v = Worker()->GetEnv(Text(name));
    if (!v) {
        result.Clear();
        return 0;
    }
    // Goes through the same filter as the ConnectionString property. A change to one of the two
    // places has to be made in the other, or the script gets different texts for the same setting.
    if (xe_stricmp2W(Text(name), u"ConnectionString") == 0)
        result = Xe_Variant(xe_dbw::WithoutPassword(v->ToString()));
    else
        result.Set(*v);
    return 0;
}

LONG Xe_NQDBServiceCtx::SetEnv(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"SetEnv", u"SetEnv(envName,value)");
    // With one argument the worker gets a null pointer, which is not the same as a variant holding
    // null: SetEnv("A") passes no value, SetEnv("A",x) the address of x in the list.
    const Xe_Variant* value = Count(args) > 1 ? &Arg(args, 1) : nullptr;
    result = Xe_Variant((LONG)Worker()->SetEnv(ArgText(args, 0), value));
    return 0;
}

LONG Xe_NQDBServiceCtx::GetVar(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"GetVar", u"GetVar(varName)");
    // Asks the worker alone. A context variable or SQL member of the same name, which GetCtxVar
    // would prefer, is passed over.
    const Xe_Variant* v = Worker()->GetVar(Text(ArgText(args, 0)));
    if (v) result.Set(*v);
    else result.Clear();
    return 0;
}

LONG Xe_NQDBServiceCtx::SetVar(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"SetVar", u"SetVar(varname,value)");
    // Writes straight to the worker's job variables, past the context variables and SQL members
    // that a plain assignment would try first. A missing value becomes a null pointer, as in
    // SetEnv.
    const Xe_Variant* value = Count(args) > 1 ? &Arg(args, 1) : nullptr;
    result = Xe_Variant((LONG)Worker()->SetVar(ArgText(args, 0), value));
    return 0;
}

LONG Xe_NQDBServiceCtx::SetResultCode(const Xe_VariantList* args, Xe_Variant&) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"SetResultCode", u"SetResultCode(code)");
    // No text goes with the code; a script sets that through SetResultMsg.
    m_pService->SetResultCode((int)Arg(args, 0).ToInteger(), nullptr);
    return 0;
}

LONG Xe_NQDBServiceCtx::SetResultMsg(const Xe_VariantList* args, Xe_Variant&) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"SetResultMsg", u"SetResultMsg(Msg)");
    m_pService->SetResultMsg(Text(ArgText(args, 0)));
    return 0;
}

LONG Xe_NQDBServiceCtx::CallService(const Xe_VariantList* args, Xe_Variant& result) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(4, u"CallSetvice", u"CallSetvice(svcid,InParam,InData,OutData)");
    const int rc = m_pService->CallService(ArgText(args, 0), ArgText(args, 1), ArgText(args, 2),
                                           ArgText(args, 3));
    // A negative outcome replaces the value with the worker's result code. Unlike the database
    // functions, this one also returns the outcome itself and not 0.
    if (rc < 0) result = Xe_Variant((LONG)m_pService->GetResultCode());
    return rc;
}

// ---------------------------------------------------------------- tracing

LONG Xe_NQDBServiceCtx::Trace(const Xe_VariantList* args, Xe_Variant&) {
    XE_NEED_SERVICE();
    // Only a missing list is an error; an empty one traces an empty line. TooFew is true for a
    // null list, so code is set by the time it is returned.
    if (!args) {
        LONG code = 0;
        TooFew(nullptr, 1, u"Trace", u"Trace(Msg)", code);
        return code;
    }
    if (!IsDebugTraceMode()) return 0;
    Xe_WString line;
    // Each text is followed by a blank, the last one too: Trace("a",1) gives "a 1 ".
    for (int i = 0, n = Count(args); i < n; ++i) {
        line += ArgText(args, i);
        line += u" ";
    }
    OnDebugTrace(line);
    return 0;
}

LONG Xe_NQDBServiceCtx::TraceVar(const Xe_VariantList* args, Xe_Variant&) {
    XE_NEED_SERVICE();
    XE_NEED_ARGS(1, u"TraceVar", u"TraceVar(varid)");
    // Checked before the text is built, so the lookup costs nothing when tracing is off.
    if (!IsDebugTraceMode()) return 0;
    const Xe_WString name = ArgText(args, 0);
    Xe_WString line = u"## Variable : ";
    line += name;
    line += u" ==> ";
    Xe_Variant value;
    // Asking for a value and not for the variable makes inherited variables and properties work as
    // well, since those have no variable to give. An integer n of 5 is traced as "## Variable : n
    // ==> integer : 5".
    if (GetCtxVar(name, nullptr, &value) != 0) {
        line += u"Not Found";
    } else {
        if (value.vt == XE_VAR_INTEGER) line += u"integer : ";
        else if (value.vt == XE_VAR_DECIMAL) line += u"numeric : ";
        line += value.ToString();
    }
    OnDebugTrace(line);
    return 0;
}

// Builds one line for the current row of the dataset object, such as "ID=ds, RowPos=Org:2 ==> "
// and then name:type:value for each normal column. "Org:" appears when the object stands on an
// original row.
LONG Xe_NQDBServiceCtx::TraceData(const Xe_VariantList*, Xe_Variant&) {
    XE_NEED_SERVICE();
    if (!IsDebugTraceMode()) return 0;
    Xe_WString line = u"## Current Data Info :: ";
    Xe_ExprDataset& object = GetDatasetObject();
    const Xe_Dataset* ds = object.GetDataset();
    if (!ds) {
        line += u"No Default Dataset";
        OnDebugTrace(line);
        return 0;
    }
    const int original = object.IsOriginalRow();
    const int row = object.GetRowPosition();
    line += u"ID=";
    line += ds->m_strId;
    line += u", RowPos=";
    if (original) line += u"Org:";
    Xe_WString number;
    number.Format(u"%d", row);
    line += number;
    // A negative position means there is no row to read, so the line ends after the position.
    if (row >= 0) {
        line += u" ==> ";
        for (int c = 0, n = ds->GetNormalCount(); c < n; ++c) {
            if (c) line += u", ";
            // The position counts within the buffer the object stands on, so the original and the
            // current rows need different accessors for the same number.
            const Xe_Variant& v = original ? ds->GetOrgBuffColumnNN(row, c) : ds->GetColumnNN(row, c);
            line += ds->GetColID(c);
            line += u":";
            line += v.GetTypeString();
            line += u":";
            line += v.ToString();
        }
    }
    OnDebugTrace(line);
    return 0;
}

// ---------------------------------------------------------------- properties

void Xe_NQDBServiceCtx::EnvProp(const WCHAR* env, Xe_Variant& result) {
    // A worker that is missing and a setting that is not there both give a cleared value and no
    // error.
    const Xe_Variant* v = Worker() ? Worker()->GetEnv(env) : nullptr;
    if (v) result.Set(*v);
    else result.Clear();
}

LONG Xe_NQDBServiceCtx::get_ConnectionString(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    const Xe_Variant* v = Worker()->GetEnv(u"ConnectionString");
    // The setter stores the text whole while this removes the password, so a script that writes
    // the string and reads it back can get a different text.
    if (v) result = Xe_Variant(xe_dbw::WithoutPassword(v->ToString()));
    else result.Clear();
    return 0;
}
LONG Xe_NQDBServiceCtx::put_ConnectionString(const Xe_VariantList*, const Xe_Variant& value) {
    XE_NEED_SERVICE();
    // Only the environment changes here; nothing is reconnected by the assignment.
    Worker()->SetEnv(u"ConnectionString", value);
    return 0;
}
LONG Xe_NQDBServiceCtx::get_DBErrorCode(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    // This is the adapter's own last code, not the job's ResultCode, which a script can set
    // itself. Without a driver it is 0.
    result = Xe_Variant((LONG)(db.Get() ? db.GetErrorCode() : 0));
    return 0;
}
LONG Xe_NQDBServiceCtx::get_DBErrorMsg(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    Xe_AdapterDBHandle db(m_pService->GetAdapterHandle());
    result = Xe_Variant(db.Get() ? db.GetErrorMsg() : Xe_WString());
    return 0;
}
LONG Xe_NQDBServiceCtx::get_DBPass(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    result = Xe_Variant(Xe_WString(u""));
    return 0;
}
LONG Xe_NQDBServiceCtx::put_DBPass(const Xe_VariantList*, const Xe_Variant& value) {
    XE_NEED_SERVICE();
    Worker()->SetEnv(u"DBPass", value);
    return 0;
}
LONG Xe_NQDBServiceCtx::get_DBUser(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    EnvProp(u"DBUser", result);
    return 0;
}
LONG Xe_NQDBServiceCtx::put_DBUser(const Xe_VariantList*, const Xe_Variant& value) {
    XE_NEED_SERVICE();
    Worker()->SetEnv(u"DBUser", value);
    return 0;
}
LONG Xe_NQDBServiceCtx::get_Driver_ID(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    // Reads the adapter's name setting; the module setting belongs to Driver_Name.
    EnvProp(u"_ADAPTOR_DB_NAME_", result);
    return 0;
}
LONG Xe_NQDBServiceCtx::get_Driver_Name(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    EnvProp(u"_ADAPTOR_DB_MODULE_", result);
    return 0;
}
LONG Xe_NQDBServiceCtx::get_Driver_Path(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    EnvProp(u"_ADAPTOR_DIR_", result);
    return 0;
}
LONG Xe_NQDBServiceCtx::get_Driver_Ver(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    EnvProp(u"_ADAPTOR_DB_VER_", result);
    return 0;
}
LONG Xe_NQDBServiceCtx::get_ResultCode(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    result = Xe_Variant((LONG)m_pService->GetResultCode());
    return 0;
}
LONG Xe_NQDBServiceCtx::put_ResultCode(const Xe_VariantList*, const Xe_Variant& value) {
    XE_NEED_SERVICE();
    // Same effect as the script function SetResultCode: both end in the service's forwarder with
    // no text.
    m_pService->SetResultCode((int)value.ToInteger(), nullptr);
    return 0;
}
LONG Xe_NQDBServiceCtx::get_ResultMsg(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    result = Xe_Variant(m_pService->GetResultMsg());
    return 0;
}
LONG Xe_NQDBServiceCtx::put_ResultMsg(const Xe_VariantList*, const Xe_Variant& value) {
    XE_NEED_SERVICE();
    // The converted text lasts until the end of this statement, long enough for the call and no
    // longer.
    m_pService->SetResultMsg(Text(value.ToString()));
    return 0;
}
LONG Xe_NQDBServiceCtx::get_SvcGroup(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    result = Xe_Variant(m_pService->GetSvcGroup());
    return 0;
}
LONG Xe_NQDBServiceCtx::get_SvcID(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    result = Xe_Variant(m_pService->GetSvcID());
    return 0;
}
LONG Xe_NQDBServiceCtx::get_Template(const Xe_VariantList*, Xe_Variant& result) {
    XE_NEED_SERVICE();
    result = Xe_Variant(m_pService->GetTemplate());
    return 0;
}
