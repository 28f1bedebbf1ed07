// The script object, its function table, the name contexts and the settings.
#include "XeScriptLib/Xe_Script.h"

#include "scriptlib/Xe_ExprPrivate.h"
#include "scriptlib/Xe_ScriptCode.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace xe_code {
// Null while no debugger is attached. The pointer is only stored here and nothing in this file
// deletes it, so whoever sets it must keep the object alive until another one or null takes its
// place.
Xe_ScriptDebugLink* g_debugLink = nullptr;
}
using xe_code::g_debugLink;

namespace {

Xe_ScriptFunc* LinkGetFunc(Xe_Script* script, const Xe_WString& name) {
    return script ? script->GetFunc(name) : nullptr;
}
// The function is used without a check: callers must first test what LinkGetFunc gave them, which
// is null both for a null script and for an unknown name.
LONG LinkExecFunc(Xe_ScriptFunc* function, const Xe_VariantList* args, Xe_Variant& result) {
    return function->ExecFunc(args, result);
}

// Names reach script functions by pointer once this library is loaded.
struct LinkInstaller {
    LinkInstaller() {
        // Static because the address is handed on and has to stay good after this constructor
        // returns.
        static const Xe_ExprScriptLink link = {&LinkGetFunc, &LinkExecFunc};
        XeSetExprScriptLink(&link);
    }
} g_linkInstaller;

} // namespace

// Built on the first call, so code that runs while other statics are still being constructed can
// already use it.
Xe_ScriptSettings& Xe_ScriptSettings::Get() {
    static Xe_ScriptSettings settings;
    return settings;
}

Xe_ScriptDebugLink* XeGetScriptDebugLink() { return g_debugLink; }
void XeSetScriptDebugLink(Xe_ScriptDebugLink* link) { g_debugLink = link; }

// ---------------------------------------------------------------- functions

Xe_ScriptFuncHandler Xe_ScriptFunc::_XeScriptFuncHandler;

Xe_ScriptFuncHandler::Xe_ScriptFuncHandler() : Xe_ItemHandler("Xe_ScriptFunc", 32) {}

void Xe_ScriptFuncHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_ScriptFunc*>(target)->Set(*static_cast<const Xe_ScriptFunc*>(source));
}

// FindId passes the address of a bare character pointer as the key. A virtual method or a member
// placed ahead of the name in Xe_ScriptFunc would make this read something else as the name.
int Xe_ScriptFuncHandler::_CompareItem(const void* a, const void* b) {
    // Both the function and a key start with the name's character pointer.
    const WCHAR* x = *static_cast<const WCHAR* const*>(a);
    const WCHAR* y = *static_cast<const WCHAR* const*>(b);
    return xe_stricmpW(x, y);
}

// Being noexcept, a null from here makes the whole new expression null and no constructor runs.
// Objects larger than a pool slot, such as a bigger derived class, come from the heap.
void* Xe_ScriptFunc::operator new(size_t size) noexcept {
    Xe_ObjBufPool& pool = _XeScriptFuncHandler.m_pool;
    if (size > (size_t)pool.GetObjectSize()) return ::operator new(size, std::nothrow);
    Xe_ObjBufData* slot = pool.Alloc();
    return slot ? slot->object() : nullptr;
}

void Xe_ScriptFunc::operator delete(void* p, size_t size) {
    if (!p) return;
    Xe_ObjBufPool& pool = _XeScriptFuncHandler.m_pool;
    // This test must stay the mirror of the one in operator new, or a heap block would be treated
    // as a pool slot.
    if (size > (size_t)pool.GetObjectSize()) {
        ::operator delete(p);
        return;
    }
    // The slot's header lies directly in front of the object, so one Xe_ObjBufData back from the
    // object is the slot.
    Xe_ObjBufData* slot = static_cast<Xe_ObjBufData*>(p) - 1;
    slot->Release(&pool);
    pool.Free(slot);
}

void Xe_ScriptFunc::Clear() {
    m_params.Clear();
    m_body.Clear();
    m_strName.Empty();
    m_pScript = nullptr;
    RetireCode();
}

Xe_ScriptFunc& Xe_ScriptFunc::Set(const Xe_ScriptFunc& other) {
    // Without this test Clear would empty the source before anything was copied from it.
    if (this == &other) return *this;
    Clear();
    m_pScript = other.m_pScript;
    m_strName = other.m_strName;
    m_params = other.m_params;
    m_body = other.m_body;
    m_pUnit = other.m_pUnit;
    return *this;
}

int Xe_ScriptFuncList::Add(const Xe_ScriptFunc& function) {
    int at = FindId(function.m_strName);
    // The first function of a name wins: adding a second one while the first is at index 2 returns
    // 2 and leaves the stored one unchanged.
    if (at >= 0) return at;
    return Xe_ObjList::Add(&function);
}

int Xe_ScriptFuncList::FindId(const WCHAR* name) const {
    if (!name) return -1;
    const WCHAR* key = name;
    return FindItem(&key);
}

// Relies on GetItem answering null for the -1 that FindId gives for a missing name.
Xe_ScriptFunc* Xe_ScriptFuncList::GetFunc(const WCHAR* name) const { return GetItem(FindId(name)); }

const Xe_ScriptFunc& Xe_ScriptFuncList::operator[](int index) const {
    static const Xe_ScriptFunc* empty = new Xe_ScriptFunc();
    const Xe_ScriptFunc* f = GetItem(index);
    return f ? *f : *empty;
}

// ---------------------------------------------------------------- contexts

LONG Xe_ScriptContext::AddCtxVar(const Xe_WString& name, const Xe_Variant& value) {
    m_vars.AddVariable(name, value);
    return 0;
}

LONG Xe_ScriptContext::GetCtxVar(const Xe_WString& name, Xe_Variable** variable,
                                 Xe_Variant* value) {
    int at = m_vars.FindId(name);
    if (at >= 0) {
        Xe_Variable* own = m_vars.GetSafeItem(at);
        // A caller passing both outputs gets only the pointer; the value is then left untouched.
        if (variable) *variable = own;
        else if (value) value->Set(own->GetVar());
        return 0;
    }
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetCtxVar(name, variable, value) : XE_EXPR_NOTFOUND;
}

LONG Xe_ScriptContext::SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) {
    int at = m_vars.FindId(name);
    if (at >= 0) {
        // Set writes through a reference variable to its target.
        m_vars.GetSafeItem(at)->GetVar().Set(value);
        return 0;
    }
    Xe_ExprObject* p = GetParentCtx();
    // The parent is asked with create 0 so that it does not make the variable itself. If x exists
    // nowhere, the parent fails and x is made in this context, or XE_EXPR_NOTFOUND comes back when
    // create is 0. Any nonzero answer of the parent counts as not found.
    if (p && p->SetCtxVar(name, value, 0) == 0) return 0;
    if (!create) return XE_EXPR_NOTFOUND;
    m_vars.AddVariable(name, value);
    return 0;
}

Xe_Object* Xe_ScriptContext::GetComponent(const Xe_WString& name) {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetComponent(name) : nullptr;
}

int Xe_ScriptContext::GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    if (m_vars.FindId(name) >= 0) {
        // Passes only the name; Xe_Script's own version also hands over its host and the variable.
        info.SetVarType(nullptr, name, nullptr);
        return XE_EXPR_KIND_VARIABLE;
    }
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetVarType(name, info) : XE_EXPR_NOTFOUND;
}

int Xe_ScriptContext::GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    // The script's functions hide methods of the same name further up. GetScriptFuncValue searches
    // in the same order, and the two must agree or a name would be resolved to one function and
    // run as another.
    if (m_pScript) {
        if (Xe_ScriptFunc* f = m_pScript->GetFunc(name)) {
            info.SetScriptFunc(this, name, f);
            return XE_EXPR_KIND_SCRIPTFUNC;
        }
    }
    Xe_ExprObject* p = GetParentCtx();
    int kind = p ? p->GetMethodType(name, info) : XE_EXPR_NOTFOUND;
    return kind;
}

// Xe_Script calls NewMethodEpoch in Clear and on assignment, so whoever remembers a method lookup
// can compare stamps to see whether it may be out of date.
ULONGLONG Xe_ScriptContext::GetMethodStamp() { return GetMethodEpoch(); }

Xe_ExprDataset* Xe_ScriptContext::GetDefaultDataset() {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetDefaultDataset() : nullptr;
}

Xe_ExprDataset* Xe_ScriptContext::GetChildDataset(const Xe_WString& name) {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetChildDataset(name) : nullptr;
}

void Xe_ScriptContext::AddVariableListChain(Xe_VariableListChain& chain) {
    // Own variables go in before the parent's, giving the chain the innermost-first order that
    // GetCtxVar searches in.
    chain.Add(&m_vars);
    if (Xe_ExprObject* p = GetParentCtx()) p->AddVariableListChain(chain);
}

LONG Xe_ScriptContext::GetScriptFuncValue(const Xe_WString& name, const Xe_VariantList* args,
                                          Xe_Variant& result) {
    if (m_pScript) {
        if (Xe_ScriptFunc* f = m_pScript->GetFunc(name)) return f->ExecFunc(args, result);
    }
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetScriptFuncValue(name, args, result) : -1;
}

int Xe_ScriptContext::IsSystemLogMode() {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->IsSystemLogMode() : 0;
}

int Xe_ScriptContext::IsDebugTraceMode() {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->IsDebugTraceMode() : 0;
}

void Xe_ScriptContext::OnSystemError(const Xe_Result& result) {
    // With no parent the error is dropped, as nothing is kept in this context.
    if (Xe_ExprObject* p = GetParentCtx()) p->OnSystemError(result);
}

void Xe_ScriptContext::OnRunTimeError(const Xe_Result& result) {
    if (Xe_ExprObject* p = GetParentCtx()) p->OnRunTimeError(result);
}

void Xe_ScriptContext::OnDebugTrace(const Xe_WString& text) {
    if (Xe_ExprObject* p = GetParentCtx()) p->OnDebugTrace(text);
}

Xe_ExprObject* Xe_ScriptContext::GetChildContext(const Xe_WString& name) {
    Xe_Object* c = GetComponent(name);
    // Only a component that is its own container counts as a context; one that merely sits inside
    // another container gives null, as does one that is no Xe_ExprObject.
    if (!c || c->GetSelfContainer() != c) return nullptr;
    return dynamic_cast<Xe_ExprObject*>(c);
}

// ---------------------------------------------------------------- the script

Xe_Script::Xe_Script(Xe_ExprObject*) : Xe_ScriptContext(nullptr, this), m_nCodePage(1252) {}

// The base gets this object as its script, not the other's, so that the copy looks functions up in
// its own list.
Xe_Script::Xe_Script(const Xe_Script& other)
    : Xe_ScriptContext(other.GetParentCtx(), this), m_nCodePage(other.m_nCodePage),
      m_strText(other.m_strText), m_funcs(other.m_funcs) {
    // Assigned in the body because m_vars is a member of the base class and cannot stand in this
    // initializer list.
    m_vars = other.m_vars;
}

Xe_Script& Xe_Script::operator=(const Xe_Script& other) {
    if (this == &other) return *this;
    SetParentCtx(other.GetParentCtx());
    m_nCodePage = other.m_nCodePage;
    m_strText = other.m_strText;
    m_funcs = other.m_funcs;
    // Counted up once the functions are replaced, as in Clear: function pointers fetched earlier
    // may no longer be good.
    ++m_nFuncGeneration;
    NewMethodEpoch();
    m_vars = other.m_vars;
    return *this;
}

// Goes through Clear, so an attached debugger is still called while the script is destroyed and
// must not have been deleted before it.
Xe_Script::~Xe_Script() { Clear(); }

// The debugger is told first, because the source names it needs vanish with the function list. The
// script's text, code page and parent are kept.
void Xe_Script::Clear() {
    if (Xe_ScriptDebugLink* link = XeGetScriptDebugLink()) {
        for (int i = 0, n = m_funcs.Count(); i < n; ++i)
            if (const Xe_ScriptFunc* f = m_funcs.GetItem(i)) link->DeleteScriptSrc(f->m_strSource);
    }
    m_vars.Clear();
    m_funcs.Clear();
    ++m_nFuncGeneration;
    NewMethodEpoch();
}

LONG Xe_Script::Parse(const Xe_WString& name, const WCHAR* text, Xe_ScriptLoadHandler* handler,
                      Xe_WStrList* errors) {
    Xe_WStrList includes;
    LONG rc = ParseScript(name, includes, text, errors);
    // The handler runs only after a parse without errors that found includes, and its code then
    // becomes the result. Without a handler the includes are not loaded and the parse result
    // stands.
    if (rc == 0 && handler && includes.Count() > 0) return handler->LoadExternalScript(this, includes);
    return rc;
}

LONG Xe_Script::ExecFunc(const WCHAR* name, const Xe_VariantList* args, Xe_Variant& result) {
    Xe_ScriptFunc* f = GetFunc(name);
    if (!f) return -1;
    return f->ExecFunc(args, result);
}

LONG Xe_Script::ExecFunc(const WCHAR* name, int count, const Xe_Variant* args, Xe_Variant& result) {
    // A count of 2 with null args fails, while a count of 0 may come with null and calls the
    // function with an empty list, not a null one.
    if (count > 0 && !args) return -1;
    Xe_ScriptFunc* f = GetFunc(name);
    if (!f) return -1;
    Xe_VariantList list;
    for (int i = 0; i < count; ++i) list.Add(args[i]);
    return f->ExecFunc(&list, result);
}

Xe_Variable* Xe_Script::GetVariable(const WCHAR* name) {
    int at = m_vars.FindId(name);
    return at >= 0 ? m_vars.GetSafeItem(at) : nullptr;
}

LONG Xe_Script::GetVarValue(const WCHAR* name, Xe_Variant& value) const {
    int at = m_vars.FindId(name);
    if (at < 0) return -1;
    value.Set(m_vars.Var(at));
    return 0;
}

// Looks only at the script's own variables and never creates one, unlike SetCtxVar, which may ask
// the host and may add the name.
LONG Xe_Script::SetVarValue(const WCHAR* name, const Xe_Variant& value) {
    Xe_Variable* v = GetVariable(name);
    if (!v) return -1;
    v->GetVar().Set(value);
    return 0;
}

LONG Xe_Script::AddVarValue(const WCHAR* name, const Xe_Variant& value) {
    m_vars.AddVariable(name, value);
    return 0;
}

int Xe_Script::AddVariables(const Xe_VariableList& list, int overwrite) {
    const int n = list.Count();
    if (n <= 0) return -1;
    for (int i = 0; i < n; ++i) {
        const Xe_Variable* v = list.GetItem(i);
        if (!v) continue;
        if (!overwrite && m_vars.FindId(v->GetId()) >= 0) continue;
        m_vars.AddVariable(v->GetId(), v->GetVar());
    }
    // This is the length of the list, not the number added: three entries of which one exists
    // already, with overwrite 0, add two and return 3. An empty list gives -1.
    return n;
}

// With a host the whole request goes there, create included, so a new variable is made where the
// host decides. The host must reach the script's globals by another way, such as SetVarValue;
// calling this method from its own SetCtxVar would recurse without end.
LONG Xe_Script::SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) {
    // A host looks the script's globals up itself before its own names.
    if (Xe_ExprObject* host = GetParentCtx()) return host->SetCtxVar(name, value, create);
    int at = m_vars.FindId(name);
    if (at >= 0) {
        m_vars.GetSafeItem(at)->GetVar().Set(value);
        return 0;
    }
    if (!create) return XE_EXPR_NOTFOUND;
    m_vars.AddVariable(name, value);
    return 0;
}

int Xe_Script::GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    int at = m_vars.FindId(name);
    if (at >= 0) {
        // Here the script's own variable comes before the host's, without asking the host. The
        // info receives a pointer to the variable inside m_vars, and the context passed with it is
        // null when there is no host.
        info.SetVarType(GetParentCtx(), name, m_vars.GetSafeItem(at));
        return XE_EXPR_KIND_VARIABLE;
    }
    Xe_ExprObject* host = GetParentCtx();
    return host ? host->GetVarType(name, info) : XE_EXPR_NOTFOUND;
}
