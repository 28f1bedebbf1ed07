// The script object base, the lookup record, and run-time reports.
#include "XeScriptLib/Xe_ExprObject.h"

#include <atomic>

#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XeClassLib/Xe_MessageList.h"

#include <xeport/assert.h>
#include <xeport/registry.h>

// ---------------------------------------------------------------- Xe_ExprObjInfo

Xe_ExprObjInfo::Shape Xe_ExprObjInfo::ShapeOf(unsigned short kind) {
    // Several kinds share one payload type, and the shape names the union member that is live for
    // a kind. Make, ClearPayload and Set all switch on this answer, so they agree on what to
    // build, destroy and copy. A new kind with a payload needs a case here; otherwise it falls to
    // SHAPE_NONE and gets no payload at all.
    switch (kind) {
    case XE_EXPR_KIND_VALUE:
        return SHAPE_VALUE;
    case XE_EXPR_KIND_DATASET:
    case XE_EXPR_KIND_COMPONENT:
    case XE_EXPR_KIND_COMPOSIT:
    case XE_EXPR_KIND_OBJINDEX:
        return SHAPE_HOLDER;
    case XE_EXPR_KIND_VARIABLE:
    case XE_EXPR_KIND_VARINDEX:
    case XE_EXPR_KIND_AUTOVAR:
        return SHAPE_VAR;
    case XE_EXPR_KIND_SCRIPTFUNC:
        return SHAPE_SCRIPT;
    case XE_EXPR_KIND_INTFUNC:
        return SHAPE_INT;
    case XE_EXPR_KIND_EXTAPI:
        return SHAPE_EXT;
    case XE_EXPR_KIND_COLUMN:
    case XE_EXPR_KIND_AGGREGATE:
        return SHAPE_COLUMN;
    case XE_EXPR_KIND_PROPERTY:
        return SHAPE_PROP;
    case XE_EXPR_KIND_METHOD:
        return SHAPE_METHOD;
    default:
        return SHAPE_NONE;
    }
}

// The union does not destroy its own members, so the destructor that matches the current kind is
// called by hand. The cases must mirror those in Make: a shape built there but absent here would
// never have its strings or holders released.
void Xe_ExprObjInfo::ClearPayload() {
    switch (ShapeOf(m_nKind)) {
    case SHAPE_VALUE:
        u.value.~Xe_Variant();
        break;
    case SHAPE_HOLDER:
        u.holder.~Xe_ObjectHolder();
        break;
    case SHAPE_VAR:
        u.var.~Xe_ExprObjVar();
        break;
    case SHAPE_SCRIPT:
        u.script.~Xe_ExprScriptFunc();
        break;
    case SHAPE_INT:
        u.intfunc.~Xe_ExprIntFunc();
        break;
    case SHAPE_EXT:
        u.extapi.~Xe_ExprExtAPI();
        break;
    case SHAPE_COLUMN:
        u.column.~Xe_ExprObjColumn();
        break;
    case SHAPE_PROP:
        u.prop.~Xe_ExprObjProperty();
        break;
    case SHAPE_METHOD:
        u.method.~Xe_ExprObjMethod();
        break;
    case SHAPE_NONE:
        break;
    }
    // With the kind back at NONE, a second call finds SHAPE_NONE and does nothing, so a payload is
    // not destroyed twice.
    m_nKind = XE_EXPR_KIND_NONE;
}

// Ends the old payload and constructs an empty one of the new kind in the same storage. Any
// reference or pointer into the old payload is dead after this call, which is why setters that
// still need the old holder copy it out first.
void Xe_ExprObjInfo::Make(unsigned short kind) {
    Clear();
    switch (ShapeOf(kind)) {
    case SHAPE_VALUE:
        new (&u.value) Xe_Variant();
        break;
    case SHAPE_HOLDER:
        new (&u.holder) Xe_ObjectHolder();
        break;
    case SHAPE_VAR:
        new (&u.var) Xe_ExprObjVar();
        break;
    case SHAPE_SCRIPT:
        new (&u.script) Xe_ExprScriptFunc();
        break;
    case SHAPE_INT:
        new (&u.intfunc) Xe_ExprIntFunc();
        break;
    case SHAPE_EXT:
        new (&u.extapi) Xe_ExprExtAPI();
        break;
    case SHAPE_COLUMN:
        new (&u.column) Xe_ExprObjColumn();
        break;
    case SHAPE_PROP:
        new (&u.prop) Xe_ExprObjProperty();
        break;
    case SHAPE_METHOD:
        new (&u.method) Xe_ExprObjMethod();
        break;
    case SHAPE_NONE:
        break;
    }
    // The kind is written last, once the member it names exists, because ClearPayload relies on it
    // to choose a destructor.
    m_nKind = kind;
}

void Xe_ExprObjInfo::Set(const Xe_ExprObjInfo& other) {
    // Make destroys this record's payload, so copying a record onto itself would wipe the source
    // before it was read.
    if (&other == this) return;
    // After Make both records have the same kind, so each case below assigns between two live
    // members of the same type.
    Make(other.m_nKind);
    switch (ShapeOf(m_nKind)) {
    case SHAPE_VALUE:
        u.value.Set(other.u.value);
        break;
    case SHAPE_HOLDER:
        u.holder.Set(other.u.holder);
        break;
    case SHAPE_VAR:
        u.var = other.u.var;
        break;
    case SHAPE_SCRIPT:
        u.script = other.u.script;
        break;
    case SHAPE_INT:
        u.intfunc = other.u.intfunc;
        break;
    case SHAPE_EXT:
        u.extapi = other.u.extapi;
        break;
    case SHAPE_COLUMN:
        u.column = other.u.column;
        // The copy keeps the object, column and row but not the source's index, which goes back to
        // -1 just as it does when SetColumnProp turns a column into an aggregate.
        u.column.index = -1;
        break;
    case SHAPE_PROP:
        u.prop = other.u.prop;
        break;
    case SHAPE_METHOD:
        u.method = other.u.method;
        break;
    case SHAPE_NONE:
        break;
    }
}

// Columns, properties and methods carry their object inside their own payload, so the holder is
// found in a different place for each shape. Values, variables and functions give null. The
// pointer leads into the union and holds only until the record changes kind.
const Xe_ObjectHolder* Xe_ExprObjInfo::GetHolder() const {
    switch (ShapeOf(m_nKind)) {
    case SHAPE_HOLDER:
        return &u.holder;
    case SHAPE_COLUMN:
        return &u.column.holder;
    case SHAPE_PROP:
        return &u.prop.holder;
    case SHAPE_METHOD:
        return &u.method.holder;
    default:
        return nullptr;
    }
}

// Copies the holder out and leaves the record as it was. Only the plain object kinds qualify: a
// column, property or method also has a holder, but here it yields false and out is untouched.
bool Xe_ExprObjInfo::TakeHolder(Xe_ObjectHolder& out) {
    if (ShapeOf(m_nKind) != SHAPE_HOLDER) return false;
    out.Set(u.holder);
    return true;
}

void Xe_ExprObjInfo::SetValue(const Xe_Variant& value) {
    // A record that is already a value keeps its variant and only empties it; other kinds are
    // rebuilt through Make.
    if (m_nKind != XE_EXPR_KIND_VALUE) Make(XE_EXPR_KIND_VALUE);
    else u.value.Clear();
    u.value.Set(value);
}

// Hands back the record's own variant, emptied, for the caller to fill in place without a
// temporary. The reference must not be used after the record takes another kind.
Xe_Variant& Xe_ExprObjInfo::SetEmptyValue() {
    if (m_nKind != XE_EXPR_KIND_VALUE) Make(XE_EXPR_KIND_VALUE);
    else u.value.Clear();
    return u.value;
}

static Xe_Object* ContainerOf(Xe_Object* obj) { return obj ? obj->GetContainer() : nullptr; }

void Xe_ExprObjInfo::SetDataset(Xe_Object* obj) {
    // A null object leaves the record's former kind and payload in place instead of emptying it.
    if (!obj) return;
    Make(XE_EXPR_KIND_DATASET);
    u.holder.Set(ContainerOf(obj), obj, nullptr);
}

void Xe_ExprObjInfo::SetComponent(Xe_Object* obj) {
    if (!obj) return;
    Make(XE_EXPR_KIND_COMPONENT);
    u.holder.Set(ContainerOf(obj), obj, nullptr);
}

void Xe_ExprObjInfo::SetComposit(Xe_Object* obj) {
    // Unlike SetDataset and SetComponent, the object is stored as its own container, and a null
    // object still changes the kind.
    Make(XE_EXPR_KIND_COMPOSIT);
    u.holder.Set(obj, obj, nullptr);
}

void Xe_ExprObjInfo::SetColumn(Xe_Object* obj, const Xe_WString& column, int row) {
    if (obj) {
        // Names resolve to columns on every row: the holder is filled in place.
        Xe_Object* container = ContainerOf(obj);
        Make(XE_EXPR_KIND_COLUMN);
        u.column.holder.Set(container, obj, nullptr);
    } else {
        // Without an object the column belongs to the one the record already holds. For example, a
        // COMPONENT record's holder is copied to this local, Make destroys the original, and the
        // new COLUMN payload receives the copy. If the record holds no plain object, it stays
        // unchanged.
        Xe_ObjectHolder holder;
        if (!TakeHolder(holder)) return;
        Make(XE_EXPR_KIND_COLUMN);
        u.column.holder.Set(holder);
    }
    u.column.column = column;
    u.column.row = row;
}

void Xe_ExprObjInfo::SetColumnProp(Xe_Object* obj, const Xe_WString& column, int row,
                                   const Xe_WString& aggregate) {
    // The holder is settled before Make for both sources, so a failed TakeHolder returns with the
    // record intact.
    Xe_ObjectHolder holder;
    if (obj) holder.Set(ContainerOf(obj), obj, nullptr);
    else if (!TakeHolder(holder)) return;
    Make(XE_EXPR_KIND_AGGREGATE);
    u.column.holder.Set(holder);
    u.column.column = column;
    u.column.row = row;
    u.column.aggregate = aggregate;
}

void Xe_ExprObjInfo::SetColumnProp(const Xe_WString& aggregate) {
    // COLUMN and AGGREGATE share one shape, so changing the kind in place is enough: the holder,
    // column and row already stored stay valid. Records of another shape are ignored.
    if (ShapeOf(m_nKind) != SHAPE_COLUMN) return;
    m_nKind = XE_EXPR_KIND_AGGREGATE;
    u.column.aggregate = aggregate;
    u.column.index = -1;
}

void Xe_ExprObjInfo::SetObjProp(Xe_Object* obj, const Xe_WString& name, int index,
                                Xe_Object::Xe_PropGetter getter, Xe_Object::Xe_PropSetter setter) {
    // With a null obj the property is attached to the object the record already holds, as when a
    // name follows an object in a lookup. That holder has to be copied before Make destroys it.
    Xe_ObjectHolder holder;
    if (obj) holder.Set(ContainerOf(obj), obj, nullptr);
    else if (!TakeHolder(holder)) return;
    Make(XE_EXPR_KIND_PROPERTY);
    u.prop.holder.Set(holder);
    u.prop.name = name;
    u.prop.getter = getter;
    u.prop.setter = setter;
    u.prop.index = index;
}

void Xe_ExprObjInfo::SetObjMethod(Xe_Object* obj, const Xe_WString& name,
                                  Xe_Object::Xe_MethodFunc method) {
    // Uses the same order as SetObjProp: obtain the holder, rebuild the record, then fill it. A
    // record without a plain object and a null obj leave everything unchanged.
    Xe_ObjectHolder holder;
    if (obj) holder.Set(ContainerOf(obj), obj, nullptr);
    else if (!TakeHolder(holder)) return;
    Make(XE_EXPR_KIND_METHOD);
    u.method.holder.Set(holder);
    u.method.name = name;
    u.method.method = method;
}

void Xe_ExprObjInfo::SetVarType(Xe_ExprObject* owner, const Xe_WString& name,
                                Xe_Variable* variable) {
    Make(XE_EXPR_KIND_VARIABLE);
    u.var.owner = owner;
    u.var.name = name;
    u.var.variable = variable;
}

void Xe_ExprObjInfo::SetAutoVar(Xe_ExprObject* owner, const Xe_WString& name) {
    // Shares the payload type of VARIABLE but assigns no variable, only the owner and the name.
    Make(XE_EXPR_KIND_AUTOVAR);
    u.var.owner = owner;
    u.var.name = name;
}

void Xe_ExprObjInfo::SetIntFunc(Xe_ExprObject* owner, const Xe_WString& name,
                                Xe_ExprIntFuncPtr function) {
    Make(XE_EXPR_KIND_INTFUNC);
    u.intfunc.owner = owner;
    u.intfunc.name = name;
    u.intfunc.function = function;
}

void Xe_ExprObjInfo::SetScriptFunc(Xe_ExprObject* owner, const Xe_WString& name,
                                   Xe_ScriptFunc* function) {
    Make(XE_EXPR_KIND_SCRIPTFUNC);
    u.script.owner = owner;
    u.script.name = name;
    u.script.function = function;
}

void Xe_ExprObjInfo::SetExtAPI(Xe_ExprObject* owner, const Xe_WString& name,
                               Xe_ExprExtApiPtr function) {
    Make(XE_EXPR_KIND_EXTAPI);
    u.extapi.owner = owner;
    u.extapi.name = name;
    u.extapi.function = function;
}

void Xe_ExprObjInfo::SetHolder(unsigned short kind, const Xe_ObjectHolder& holder) {
    // The kind comes from the caller, so it is checked first: writing u.holder under a kind of
    // another shape would treat a different union member as a holder.
    if (ShapeOf(kind) != SHAPE_HOLDER) return;
    // The argument may be this record's own u.holder, which Make is about to destroy, so a copy is
    // taken beforehand.
    Xe_ObjectHolder copy(holder);
    Make(kind);
    u.holder.Set(copy);
}

// REF has no case in ShapeOf, so the record carries the kind alone, with no payload.
void Xe_ExprObjInfo::SetRefMark() { Make(XE_EXPR_KIND_REF); }

// Both changes stay within one shape, so the payload is kept and only the kind moves: VARIABLE
// becomes VARINDEX, and any holder kind becomes OBJINDEX. An AUTOVAR, a column or a value is left
// as it is.
void Xe_ExprObjInfo::SetIndexed() {
    if (m_nKind == XE_EXPR_KIND_VARIABLE) m_nKind = XE_EXPR_KIND_VARINDEX;
    else if (ShapeOf(m_nKind) == SHAPE_HOLDER) m_nKind = XE_EXPR_KIND_OBJINDEX;
}

// ---------------------------------------------------------------- Xe_ExprObject

LONG Xe_ExprObject::GetProperty(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) {
    // The base object has no members: property and method calls answer XE_EXPR_NOMEMBER, and the
    // info lookups below return 0 without touching their output arguments.
    return XE_EXPR_NOMEMBER;
}
LONG Xe_ExprObject::SetProperty(const Xe_WString&, const Xe_VariantList*, const Xe_Variant&) {
    return XE_EXPR_NOMEMBER;
}
LONG Xe_ExprObject::CallMethod(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) {
    return XE_EXPR_NOMEMBER;
}
int Xe_ExprObject::GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter&, Xe_PropSetter&) {
    return 0;
}
int Xe_ExprObject::GetMethodInfo(const Xe_WString&, Xe_MethodFunc&) { return 0; }
// Returns 0 although nothing is stored; a later GetCtxVar on the base still answers
// XE_EXPR_NOTFOUND.
LONG Xe_ExprObject::AddCtxVar(const Xe_WString&, const Xe_Variant&) { return 0; }
LONG Xe_ExprObject::GetCtxVar(const Xe_WString&, Xe_Variable**, Xe_Variant*) {
    return XE_EXPR_NOTFOUND;
}
LONG Xe_ExprObject::SetCtxVar(const Xe_WString&, const Xe_Variant&, int) {
    return XE_EXPR_NOTFOUND;
}
int Xe_ExprObject::IsValidComponent(Xe_Object* component) const { return component == this; }
Xe_Object* Xe_ExprObject::GetComponent(const Xe_WString&) { return nullptr; }
const WCHAR* Xe_ExprObject::GetDefaultProp() const { return nullptr; }
int Xe_ExprObject::GetItemCount() const { return 0; }
LONG Xe_ExprObject::GetItem(int, Xe_Variant&) { return -1; }
LONG Xe_ExprObject::GetItem(const Xe_WString&, Xe_Variant&) { return -1; }
int Xe_ExprObject::ConvToString(Xe_WString&) const { return 0; }
int Xe_ExprObject::ConvToStream(Xe_Buffer&) const { return 0; }

// A context that does not override this passes the lookup to its parent, so the nearest override
// on the way up decides. The context without a parent ends the walk with XE_EXPR_NOTFOUND. The
// other forwarding methods below climb the same way, each with its own neutral result at the top:
// null, 0, -1 or no action.
int Xe_ExprObject::GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetVarType(name, info) : XE_EXPR_NOTFOUND;
}
int Xe_ExprObject::GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetMethodType(name, info) : XE_EXPR_NOTFOUND;
}
ULONGLONG Xe_ExprObject::GetMethodStamp() { return 0; }

namespace {
// Starts at 1, so the 0 that the base GetMethodStamp returns does not equal a starting epoch.
std::atomic<ULONGLONG> g_methodEpoch{1};
} // namespace

// The acquire load pairs with the release half of the increment below: a thread that sees the new
// number also sees what the bumping thread wrote before it.
ULONGLONG Xe_ExprObject::GetMethodEpoch() { return g_methodEpoch.load(std::memory_order_acquire); }
void Xe_ExprObject::NewMethodEpoch() { g_methodEpoch.fetch_add(1, std::memory_order_acq_rel); }
Xe_ExprDataset* Xe_ExprObject::GetDefaultDataset() {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetDefaultDataset() : nullptr;
}
Xe_ExprDataset* Xe_ExprObject::GetChildDataset(const Xe_WString& name) {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetChildDataset(name) : nullptr;
}
void Xe_ExprObject::AddVariableListChain(Xe_VariableListChain& chain) {
    if (Xe_ExprObject* p = GetParentCtx()) p->AddVariableListChain(chain);
}
LONG Xe_ExprObject::GetScriptFuncValue(const Xe_WString& name, const Xe_VariantList* args,
                                       Xe_Variant& result) {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetScriptFuncValue(name, args, result) : -1;
}
int Xe_ExprObject::IsSystemLogMode() {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->IsSystemLogMode() : 0;
}
int Xe_ExprObject::IsDebugTraceMode() {
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->IsDebugTraceMode() : 0;
}
void Xe_ExprObject::OnSystemError(const Xe_Result& result) {
    if (Xe_ExprObject* p = GetParentCtx()) p->OnSystemError(result);
}
// Reports climb to the first context that overrides this; with no such context they are dropped
// silently.
void Xe_ExprObject::OnRunTimeError(const Xe_Result& result) {
    if (Xe_ExprObject* p = GetParentCtx()) p->OnRunTimeError(result);
}
void Xe_ExprObject::OnDebugTrace(const Xe_WString& text) {
    if (Xe_ExprObject* p = GetParentCtx()) p->OnDebugTrace(text);
}
Xe_ExprObject* Xe_ExprObject::GetChildContext(const Xe_WString&) { return nullptr; }
Xe_Script* Xe_ExprObject::GetScript() { return nullptr; }

// ---- built-ins: the library's own table unless a host has put another in place
// (kept apart so that lookups during static initialisation see the own table).
extern const _EXPR_INTFUNC_INFO g_xeExprBuiltins[];
extern const int g_xeExprBuiltinCount;
namespace {
const _EXPR_INTFUNC_INFO* g_intFuncMap = nullptr;
int g_intFuncCount = 0;
unsigned int g_intFuncGeneration = 1;
} // namespace

unsigned int Xe_ExprObject::GetIntFuncGeneration() {
    return g_intFuncGeneration;
}

const _EXPR_INTFUNC_INFO* Xe_ExprObject::GetIntFuncMap() {
    // Map and count both test g_intFuncMap, so they describe the same table. GetIntFunc searches
    // it by halving, and the built-in table is const and not sorted here, so its rows must already
    // be written in name order.
    return g_intFuncMap ? g_intFuncMap : g_xeExprBuiltins;
}
int Xe_ExprObject::GetIntFuncCount() { return g_intFuncMap ? g_intFuncCount : g_xeExprBuiltinCount; }

Xe_ExprIntFuncPtr Xe_ExprObject::GetIntFunc(const WCHAR* name) {
    return ::GetIntFunc(GetIntFuncMap(), GetIntFuncCount(), name);
}

void Xe_ExprObject::SetIntFuncMap(_EXPR_INTFUNC_INFO* table, int count) {
    // The caller's table is sorted in place, since the binary search needs ordered names, and only
    // its address is kept. It must therefore be writable and outlive its use as the map. A null
    // table or a count of 0 or less brings the built-ins back.
    if (table && count > 0) SortIntFuncMap(table, count);
    // Each call gives a new number, also when the built-ins return, so a result remembered under
    // an older number can be recognised as stale. Zero is skipped on wraparound: 4294967295 goes
    // to 0 and then straight to 1.
    if (++g_intFuncGeneration == 0) g_intFuncGeneration = 1;
    g_intFuncMap = table && count > 0 ? table : nullptr;
    g_intFuncCount = table && count > 0 ? count : 0;
}

// ---------------------------------------------------------------- reports

LONG XeExprReport(Xe_ExprObject* context, LONG code, const char* file, int line, int argc,
                  const WCHAR* first, const WCHAR* second) {
    // A run-time error is one of the catalogue's failure codes (class 8 and up), which
    // every caller tests as negative.
    XE_ASSERT(code < 0);
    // The code is returned whether or not a report is made, so a caller can report and fail in one
    // return statement. Without a context, or with logging off, no message is built.
    if (!context || !context->IsSystemLogMode()) return code;
    static const WCHAR empty[] = {0};
    // AddMsg takes a list of strings ended by a null pointer, so a null text would cut the list
    // short; an empty string keeps its place.
    if (!first) first = empty;
    if (!second) second = empty;
    Xe_Result result;
    // The argument count fixes how many texts are passed: with 1 the second is ignored, and above
    // 2 still only two go in. The cast gives the terminator the same pointer type as the texts in
    // a variable argument list.
    if (argc >= 2) result.AddMsg(code, file, line, first, second, (const WCHAR*)nullptr);
    else if (argc == 1) result.AddMsg(code, file, line, first, (const WCHAR*)nullptr);
    else result.AddMsg(code, file, line, (const WCHAR*)nullptr);
    context->OnRunTimeError(result);
    return code;
}

// Reads the setting from the current user's registry at each call, so a change takes effect on the
// next one. A missing key or value counts as not disabled.
int XeIsWarningDisabled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    // On entry size tells the API how much room value has; on return it holds the number of bytes
    // stored.
    DWORD type = 0, value = 0, size = sizeof value;
    LSTATUS rc = RegQueryValueExW(key, u"DisableWarning", nullptr, &type,
                                  reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // Only a full DWORD other than 0 counts. A text value "1", for instance, fails the type test
    // and leaves warnings on.
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value && value != 0;
}
