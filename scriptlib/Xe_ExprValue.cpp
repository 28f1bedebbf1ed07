// Reading and writing what an evaluation stack entry denotes.
#include <cstring>

#include "XeScriptLib/Xe_Expr.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "scriptlib/Xe_ExprPrivate.h"
#include "XeScriptLib/Xe_Script.h"
#include "XeClassLib/Xe_Variable.h"

namespace {

// Turns an evaluation stack entry into the value it denotes and writes a new value to the place it
// denotes. GetObjValue and SetObjValue switch on the kind in m_info and leave indexed variables to
// ReadIndexed and WriteIndexed; ReadColumn handles dataset cells and aggregates. Where a context
// is needed, the entry's own one goes before the one passed in. References are followed to their
// end before an indexed value's type is tested, and XeExprDeref reduces an object to its default
// property where a plain value is wanted.
const WCHAR kEmpty[] = {0};

// The variant at the end of a chain of references; null for a reference to nothing.
Xe_Variant* Follow(Xe_Variant* v) {
    while (v && v->vt == XE_VAR_REFERENCE) v = v->GetReference();
    return v;
}
const Xe_Variant* FollowConst(const Xe_Variant* v) {
    while (v && v->vt == XE_VAR_REFERENCE) v = v->GetConstReference();
    return v;
}

// Gives null both for no object and for an object of another type, so callers need a single test.
Xe_ExprObject* AsContext(Xe_Object* o) { return o ? dynamic_cast<Xe_ExprObject*>(o) : nullptr; }

Xe_ExprDataset* AsDataset(Xe_Object* o) { return o ? dynamic_cast<Xe_ExprDataset*>(o) : nullptr; }

// An item at index grows the array up to it; an array may not grow past the size a
// declaration may make (one short text names an index of any size).
bool GrowsPastLimit(const Xe_VariantList& list, int index) {
    // An index that already exists is never refused. With 3 items and a limit of 100, index 99 may
    // grow the array and index 100 may not.
    return index >= list.Count() && index >= Xe_ScriptSettings::Get().GetArrayLimit();
}

} // namespace

// A value that holds an object stands for that object's default property (an empty
// value when it has none).
LONG XeExprDeref(const Xe_Variant& value, Xe_Variant& out) {
    // out must not be value or the variant it leads to, since out is cleared before that variant
    // is read. Only one step is taken: a default property that yields an object is handed on as
    // that object.
    const Xe_Variant* v = FollowConst(&value);
    out.Clear();
    if (!v) return 0;
    if (v->vt != XE_VAR_OBJECT) {
        out.Set(*v);
        return 0;
    }
    const Xe_ObjectHolder* holder = v->GetConstObject();
    const WCHAR* dp = holder->GetDefaultProp();
    if (!dp) return 0;
    return holder->GetProperty(Xe_WString(dp), nullptr, out);
}

// The pivot test comes first, so on a pivot dataset the original buffer is not read even when the
// dataset object is on an original row.
void XeReadColumnCell(Xe_ExprDataset* ds, int row, int column, Xe_Variant& value) {
    if (ds->DsIsPivot()) ds->DsGetColumn(row, column, value, ds->GetPivotColIdx());
    else if (ds->IsOriginalRow()) ds->DsGetOrgBuffColumn(row, column, value);
    else ds->DsGetColumn(row, column, value, -1);
}

// ---------------------------------------------------------------- basics

Xe_ExprStackObj& Xe_ExprStackObj::operator=(const Xe_ExprStackObj& other) {
    // Copies the payload, index, key, arguments and stack operator; m_nOpStart and m_nObjStat are
    // not assigned here, while Set copies them too.
    if (this == &other) return *this;
    SetObject(other);
    m_info.SetStackOp(other.m_info.GetStackOp());
    return *this;
}


void Xe_ExprStackObj::SetValueType(const Xe_Variant& value) {
    const char* at = reinterpret_cast<const char*>(&value);
    const char* self = reinterpret_cast<const char*>(this);
    // ResetValue clears the payload and the arguments, so value may be read after it only if it
    // lies in neither. The address test covers the entry's own bytes; arguments may be stored
    // elsewhere, so having any of them forces the copy.
    if (!m_args.Count() && (at < self || at >= self + sizeof *this)) {
        ResetValue().Set(value);
        return;
    }
    // value may live in this entry's arguments or payload: copy it first.
    Xe_Variant copy(value);
    ResetValue().Set(copy);
}

// Leaves the entry as an empty value and returns the slot to fill. An entry that already is a
// value is cleared in place, so the fields beside the payload must be reset by hand here; a new
// field of that sort needs a line in this branch too.
Xe_Variant& Xe_ExprStackObj::ResetValue() {
    if (m_info.GetKind() == XE_EXPR_KIND_VALUE) {
        m_info.GetValue().Clear();
        m_nIndex = -1;
        if (!m_strKey.IsEmpty()) m_strKey.Empty();
        if (m_args.Count()) m_args.Clear();
        m_nObjStat = 0;
    } else {
        ClearValue();
        m_info.SetEmptyValue();
    }
    return m_info.GetValue();
}

// from must live outside this entry: ResetValue clears the payload and arguments before the bytes
// of from are taken.
void Xe_ExprStackObj::TakeValue(Xe_Variant& from) {
    if (from.vt == XE_VAR_REFERENCE) {
        // A reference may point into another entry's arguments: keep what it
        // refers to, never the reference itself.
        SetValueType(from);
        from.Clear();
        return;
    }
    // The slot must be empty at this point, because the byte copy overwrites it without releasing
    // anything it held.
    Xe_Variant& slot = ResetValue();
    // A variant moves as its bytes (the value kinds hold no pointer to themselves);
    // from becomes empty without releasing what slot now owns.
    std::memcpy(static_cast<void*>(&slot), static_cast<const void*>(&from), sizeof slot);
    from.Init();
}

void Xe_ExprStackObj::SetObject(const Xe_ExprStackObj& other) {
    if (this == &other) return;
    m_info.Set(other.m_info);
    m_nIndex = other.m_nIndex;
    m_strKey = other.m_strKey;
    m_args = other.m_args;
}

void Xe_ExprStackObj::Set(const Xe_ExprStackObj& other) {
    if (this == &other) return;
    SetObject(other);
    m_info.SetStackOp(other.m_info.GetStackOp());
    m_nOpStart = other.m_nOpStart;
    m_nObjStat = other.m_nObjStat;
}

// Function kinds are read through GetObjVar here and in GetObjID, so their payloads must keep
// owner and name readable that way. A null result makes callers fall back on the context passed to
// them.
Xe_ExprObject* Xe_ExprStackObj::GetContext() const {
    switch (m_info.GetKind()) {
    case XE_EXPR_KIND_SCRIPTFUNC:
    case XE_EXPR_KIND_INTFUNC:
    case XE_EXPR_KIND_VARIABLE:
    case XE_EXPR_KIND_VARINDEX:
    case XE_EXPR_KIND_AUTOVAR:
    case XE_EXPR_KIND_EXTAPI:
        return m_info.GetObjVar().owner;
    case XE_EXPR_KIND_DATASET:
    case XE_EXPR_KIND_COLUMN:
    case XE_EXPR_KIND_AGGREGATE:
    case XE_EXPR_KIND_COMPONENT:
    case XE_EXPR_KIND_COMPOSIT:
    case XE_EXPR_KIND_PROPERTY:
    case XE_EXPR_KIND_METHOD:
        return AsContext(m_info.GetHolder()->GetContext());
    default:
        return nullptr;
    }
}

// Gives null for an OBJINDEX entry as well, although GetObjID does read a holder for that kind.
Xe_Object* Xe_ExprStackObj::GetComponent() const {
    switch (m_info.GetKind()) {
    case XE_EXPR_KIND_DATASET:
    case XE_EXPR_KIND_COLUMN:
    case XE_EXPR_KIND_AGGREGATE:
    case XE_EXPR_KIND_COMPONENT:
    case XE_EXPR_KIND_COMPOSIT:
    case XE_EXPR_KIND_PROPERTY:
    case XE_EXPR_KIND_METHOD:
        return m_info.GetHolder()->GetComponent();
    default:
        return nullptr;
    }
}

Xe_WString Xe_ExprStackObj::GetObjID() const {
    switch (m_info.GetKind()) {
    case XE_EXPR_KIND_NONE:
    case XE_EXPR_KIND_VALUE:
    case XE_EXPR_KIND_REF:
        return Xe_WString();
    case XE_EXPR_KIND_DATASET:
    case XE_EXPR_KIND_COLUMN:
    case XE_EXPR_KIND_AGGREGATE:
    case XE_EXPR_KIND_COMPONENT:
    case XE_EXPR_KIND_COMPOSIT:
    case XE_EXPR_KIND_PROPERTY:
    case XE_EXPR_KIND_METHOD:
    case XE_EXPR_KIND_OBJINDEX:
        return m_info.GetHolder()->GetID();
    default:
        return m_info.GetObjVar().name;
    }
}

// The id followed by the index in brackets, the key in quotes in brackets, or
// ['(null)'] with neither.
Xe_WString Xe_ExprStackObj::Label() const {
    Xe_WString label = GetObjID();
    // The index goes before the key when both are set, the same order as in ReadIndexed and
    // WriteIndexed. For the id list, index 3 gives list[3] and key a gives list['a'].
    if (m_nIndex >= 0) {
        label += u"[";
        label += m_nIndex;
        label += u"]";
    } else if (!m_strKey.IsEmpty()) {
        label += u"['";
        label += m_strKey;
        label += u"']";
    } else {
        label += u"['(null)']";
    }
    return label;
}

// A null holder empties the entry and counts as success. An invalid one is reported before
// anything is cleared, so the entry keeps what it had.
LONG Xe_ExprStackObj::FromObject(Xe_ExprObject* context, const Xe_ObjectHolder* holder) {
    if (!holder) {
        ClearValue();
        return 0;
    }
    if (!holder->IsValid())
        return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_OBJECT, u"Invalid Object");
    // holder may point into this entry's own payload, which ClearValue drops, so the copy must
    // come first.
    Xe_ObjectHolder copy(*holder);
    ClearValue();
    // An object that is its own context is stored as a composite, all others as a component with
    // their holder.
    if (copy.GetContext() && copy.GetContext() == copy.GetObjectW())
        m_info.SetComposit(copy.GetObjectW());
    else
        m_info.SetHolder(XE_EXPR_KIND_COMPONENT, copy);
    return 0;
}

// Always returns 0: a failed read gives an empty value instead of an error. An object without a
// default property stays an object here, whereas XeExprDeref would give an empty value.
LONG Xe_ExprStackObj::GetStaticValue(Xe_ExprObject* context, Xe_Variant& value) {
    if (GetObjValue(context, value, 0) != 0) {
        value.Clear();
        return 0;
    }
    if (value.vt == XE_VAR_OBJECT) {
        const WCHAR* dp = value.GetConstObject()->GetDefaultProp();
        if (dp) {
            // value holds the object being asked, so the property is read into a separate variant
            // and value is cleared only afterwards.
            Xe_Variant prop;
            if (value.GetConstObject()->GetProperty(Xe_WString(dp), nullptr, prop) != 0) prop.Clear();
            value.Clear();
            value.Set(prop);
        }
    }
    return 0;
}

// ---------------------------------------------------------------- reading

LONG Xe_ExprStackObj::GetObjValue(Xe_ExprObject* context, Xe_Variant& value, int byReference) {
    value.Clear();
    const unsigned short kind = m_info.GetKind();
    switch (kind) {
    case XE_EXPR_KIND_NONE:
        return 0;
    case XE_EXPR_KIND_VALUE:
        value.Set(m_info.GetValue());
        return 0;
    case XE_EXPR_KIND_REF:
        // The reference points into this entry's arguments and is good only while they are kept,
        // which is why TakeValue copies the target.
        if (m_args.Count()) value.SetReference(m_args.GetItem(0));
        return 0;
    case XE_EXPR_KIND_INTFUNC: {
        Xe_ExprObject* x = GetContext();
        if (!x) x = context;
        Xe_ExprIntFuncPtr f = m_info.GetIntFunc().function;
        // A payload without a function pointer is resolved by name on each call; the payload
        // itself is not updated.
        if (!f) f = Xe_ExprObject::GetIntFunc(m_info.GetIntFunc().name);
        if (!f) return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_FUNCTION, GetObjID());
        if (!x) return -1;
        return (x->*f)(&m_args, value);
    }
    case XE_EXPR_KIND_AUTOVAR:
        // An automatic variable can be written but not read through its entry: SetObjValue hands
        // it to SetCtxVar, while a read is reported as an error.
        return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_VARIABLE, GetObjID());
    default:
        break;
    }
    // The remaining kinds need a context: the entry's own, else the evaluation's.
    switch (kind) {
    case XE_EXPR_KIND_DATASET:
    case XE_EXPR_KIND_COMPONENT:
    case XE_EXPR_KIND_COMPOSIT:
        if (!context && !GetContext()) return -1;
        // The object itself is returned, not its default property; a caller that wants a plain
        // value has to reduce it, as GetStaticValue does.
        value.Set(*m_info.GetHolder());
        return 0;
    case XE_EXPR_KIND_SCRIPTFUNC: {
        Xe_ExprObject* x = GetContext();
        if (!x) x = context;
        if (!x) return -1;
        const Xe_ExprScriptFunc& sf = m_info.GetScriptFunc();
        // The direct call needs both the function pointer and the script link, whose members may
        // still be null; otherwise the context finds the function by name.
        if (sf.function && g_exprScriptLink.execFunc)
            return g_exprScriptLink.execFunc(sf.function, &m_args, value);
        return x->GetScriptFuncValue(sf.name, &m_args, value);
    }
    case XE_EXPR_KIND_EXTAPI: {
        Xe_ExprObject* x = GetContext();
        if (!x) x = context;
        if (!x) return -1;
        const Xe_ExprExtAPI& ext = m_info.GetExtAPI();
        if (ext.function) return ext.function(x, &m_args, value);
        return x->CallMethod(ext.name, &m_args, value);
    }
    case XE_EXPR_KIND_VARIABLE: {
        Xe_ExprObject* x = GetContext();
        if (!x) x = context;
        if (!x) return -1;
        const Xe_ExprObjVar& var = m_info.GetObjVar();
        if (var.variable) {
            if (byReference) value.SetReference(&var.variable->GetVar());
            else value.Set(var.variable->GetVar());
        } else if (byReference) {
            // Asks for the variable itself first, so that a write through the reference reaches
            // it. Success with a null pointer means there is none to point at, and a second call
            // fetches the value.
            Xe_Variable* got = nullptr;
            LONG rc = x->GetCtxVar(var.name, &got, nullptr);
            if (rc == 0 && got) {
                value.SetReference(&got->GetVar());
            } else if (rc == 0) {
                // The context keeps only copies: the value is all there is.
                rc = x->GetCtxVar(var.name, nullptr, &value);
                if (rc) {
                    value.Clear();
                    XE_EXPR_REPORT(context, XE_ERR_SCRIPT_VARIABLE, var.name);
                    return XE_ERR_SCRIPT_VARIABLE;
                }
            } else {
                XE_EXPR_REPORT(context, XE_ERR_SCRIPT_VARIABLE, var.name);
                return XE_ERR_SCRIPT_VARIABLE;
            }
        } else {
            LONG rc = x->GetCtxVar(var.name, nullptr, &value);
            if (rc) {
                value.Clear();
                XE_EXPR_REPORT(context, XE_ERR_SCRIPT_VARIABLE, var.name);
                return rc;
            }
        }
        // value may be a reference at this point, so the object test has to look at its target. An
        // invalid object is reported but the read still returns 0, so evaluation goes on with an
        // empty value.
        const Xe_Variant* target = FollowConst(&value);
        if (target && target->vt == XE_VAR_OBJECT && !target->GetConstObject()->IsValid()) {
            XE_EXPR_REPORT(context, XE_ERR_SCRIPT_OBJECT, u"InvalidObject");
            value.Clear();
        }
        return 0;
    }
    case XE_EXPR_KIND_VARINDEX: {
        Xe_ExprObject* x = GetContext();
        if (!x) x = context;
        if (!x) return -1;
        return ReadIndexed(x, value, byReference);
    }
    case XE_EXPR_KIND_COLUMN:
    case XE_EXPR_KIND_AGGREGATE:
        if (!context && !GetContext()) return -1;
        return ReadColumn(context, value, kind == XE_EXPR_KIND_AGGREGATE);
    case XE_EXPR_KIND_PROPERTY: {
        if (!context && !GetContext()) return -1;
        const Xe_ExprObjProperty& p = m_info.GetObjProperty();
        Xe_Object* obj = p.holder.GetObjectW();
        // Without an object the read gives an empty value and 0; SetObjValue likewise drops the
        // write and returns 0.
        if (!obj) return 0;
        if (p.getter) return (obj->*p.getter)(&m_args, value);
        return p.holder.GetProperty(p.name, &m_args, value);
    }
    case XE_EXPR_KIND_METHOD: {
        if (!context && !GetContext()) return -1;
        const Xe_ExprObjMethod& m = m_info.GetObjMethod();
        Xe_Object* obj = m.holder.GetObjectW();
        if (!obj) return 0;
        if (m.method) return (obj->*m.method)(&m_args, value);
        // Without a method pointer the name is tried as a method, then as a property, then as a
        // script function. Only XE_EXPR_NOMEMBER leads to the next try; after any other result the
        // search ends with 0. value is cleared between tries so that a failed one leaves nothing
        // behind.
        LONG rc = m.holder.CallMethod(m.name, &m_args, value);
        if (rc != XE_EXPR_NOMEMBER) return 0;
        value.Clear();
        if (m.holder.GetProperty(m.name, &m_args, value) == 0) return 0;
        value.Clear();
        Xe_ExprObject* x = GetContext();
        if (!x) x = context;
        // A script function is considered only when the object is the context itself, so a name on
        // some other object cannot reach a function of the script.
        if (x && obj == static_cast<Xe_Object*>(x) &&
            x->GetScriptFuncValue(m.name, &m_args, value) == 0)
            return 0;
        value.Clear();
        return XE_EXPR_NOMEMBER;
    }
    case XE_EXPR_KIND_OBJINDEX: {
        if (!context && !GetContext()) return -1;
        const Xe_ObjectHolder& h = m_info.GetObjectW();
        // Here the key goes before the index, the reverse of ReadIndexed. With neither, the result
        // is empty.
        if (!m_strKey.IsEmpty()) return h.GetItem(m_strKey, value);
        if (m_nIndex >= 0) return h.GetItem(m_nIndex, value);
        return 0;
    }
    default:
        return 0;
    }
}

// Reads one item of an array, object or string variable. Many errors are reported and still return
// 0 with an empty value, so the result alone does not show that an item was found; WriteIndexed
// returns the result of its reports.
LONG Xe_ExprStackObj::ReadIndexed(Xe_ExprObject* x, Xe_Variant& value, int byReference) {
    const Xe_ExprObjVar& var = m_info.GetObjVar();
    Xe_Variant copy;
    Xe_Variant* v;
    bool copyOnly = false;
    if (var.variable) {
        v = &var.variable->GetVar();
    } else {
        Xe_Variable* got = nullptr;
        LONG rc = x->GetCtxVar(var.name, &got, &copy);
        if (rc) {
            XE_EXPR_REPORT(x, XE_ERR_SCRIPT_VARIABLE, var.name);
            return rc;
        }
        if (got) {
            v = &got->GetVar();
        } else {
            v = &copy;
            // v now points at a local variant that ends with this call, so no reference into it
            // may leave the method.
            copyOnly = true;
        }
    }
    v = Follow(v);
    if (!v) {
        XE_EXPR_REPORT(x, XE_ERR_SCRIPT_VARIABLE, GetObjID());
        return 0;
    }
    const Xe_WString id = GetObjID();
    switch (v->vt) {
    case XE_VAR_ARRAY: {
        if (m_nIndex < 0) {
            XE_EXPR_REPORT(x, XE_ERR_OBJECT_INDEX, id, m_strKey.IsEmpty() ? kEmpty : (const WCHAR*)m_strKey);
            return 0;
        }
        Xe_VariantList* list = v->GetArray();
        // A read by reference creates the item, so with 3 items index 5 grows the array, subject
        // to the limit. A plain read of index 5 gives an empty value and leaves the array at 3. A
        // local copy takes the plain path, as a reference into it would dangle.
        if (byReference && !copyOnly) {
            if (GrowsPastLimit(*list, m_nIndex)) {
                XE_EXPR_REPORT(x, XE_ERR_SCRIPT_ARGUMENT, Label(), u"array");
                return 0;
            }
            Xe_Variant* item = list->GetSafeItem(m_nIndex, 1);
            if (item) value.SetReference(item);
        } else {
            const Xe_Variant* item = list->GetItem(m_nIndex);
            if (item) value.Set(*item);
        }
        return 0;
    }
    case XE_VAR_OBJECT: {
        Xe_ObjectHolder holder(*v->GetConstObject());
        if (!holder.IsValid()) {
            XE_EXPR_REPORT(x, XE_ERR_SCRIPT_OBJECT, u"InvalidObject");
            // Reading can change the variable: an invalid object is dropped from it, so the next
            // indexed read finds no object there.
            v->Clear();
            return 0;
        }
        // No reference to an object's item can be given; this is reported, and the item is then
        // read by value all the same.
        if (byReference) XE_EXPR_REPORT(x, XE_ERR_EXPR_SYNTAX, id, u"ref()");
        if (m_nIndex >= 0) return holder.GetItem(m_nIndex, value);
        if (!m_strKey.IsEmpty()) return holder.GetItem(m_strKey, value);
        XE_EXPR_REPORT(x, XE_ERR_OBJECT_INDEX, id, kEmpty);
        return 0;
    }
    case XE_VAR_STRING: {
        if (m_nIndex < 0) {
            XE_EXPR_REPORT(x, XE_ERR_OBJECT_INDEX, id, m_strKey.IsEmpty() ? kEmpty : (const WCHAR*)m_strKey);
            return 0;
        }
        if (byReference) XE_EXPR_REPORT(x, XE_ERR_EXPR_SYNTAX, id, u"ref()");
        const Xe_WString* s = v->GetConstStr();
        // A character comes back as a string of one unit: for abc, index 1 gives b, and index 3
        // gives an empty value without a report.
        if (m_nIndex < s->GetLength()) {
            WCHAR c = s->GetAt(m_nIndex);
            value.Set(&c, 1);
        }
        return 0;
    }
    default:
        XE_EXPR_REPORT(x, XE_ERR_EXPR_SYNTAX, id, u"[]");
        return 0;
    }
}

LONG Xe_ExprStackObj::ReadColumn(Xe_ExprObject* context, Xe_Variant& value, bool aggregate) {
    const Xe_ExprObjColumn& col = m_info.GetObjColumn();
    Xe_ExprDataset* ds = AsDataset(col.holder.GetComponent());
    if (!ds || !ds->HasDataset()) return 0;
    // A negative row or index means the entry fixed none: the row then comes from the dataset
    // object and the column is looked up by name.
    int row = col.row >= 0 ? col.row : ds->GetRowIdx();
    int ci = col.index >= 0 ? col.index : ds->DsGetColIndex(col.column);
    if (ci < 0) {
        // For an aggregate a missing column is returned without a report; for a plain column it is
        // reported as well.
        if (aggregate) return XE_ERR_SCRIPT_COLUMN;
        return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_COLUMN, GetObjID(), col.column);
    }
    if (!aggregate) {
        XeReadColumnCell(ds, row, ci, value);
        return 0;
    }
    // An original row has no range to aggregate, so its cell is returned whatever the aggregate
    // word is, count included.
    if (ds->IsOriginalRow()) {
        ds->DsGetOrgBuffColumn(row, ci, value);
        return 0;
    }
    int pivot = ds->DsIsPivot() ? ds->GetPivotColIdx() : -1;
    int level = ds->DsGetRowLevel(row);
    int start = ds->DsGetRowIndex(row);
    // The range runs from the index DsGetRowIndex gives up to the row: start 2 and row 5 pass 2
    // and 5. In reverse the rows follow the one asked for, so row 2 and start 5 pass 3 and 6.
    int from = start, to = row;
    if (ds->DsGetReverseSubSumStat() == 1) {
        from = row + 1;
        to = start + 1;
    }
    const Xe_WString& word = col.aggregate;
    if (!word.CompareNoCase(u"count")) {
        // A row of level 0 stands for itself alone: its count is 1, and sum, max, min and avg give
        // its own cell.
        if (level == 0) value = (LONG)1;
        else value = (LONG)ds->DsGetCount(from, to);
    } else if (!word.CompareNoCase(u"sum") || !word.CompareNoCase(u"max") ||
               !word.CompareNoCase(u"min")) {
        if (level == 0) ds->DsGetColumn(row, ci, value, -1);
        else if (!word.CompareNoCase(u"sum")) ds->DsGetSum(col.column, from, to, value, pivot);
        else if (!word.CompareNoCase(u"max")) ds->DsGetMax(col.column, from, to, value, pivot);
        else ds->DsGetMin(col.column, from, to, value, pivot);
    } else if (!word.CompareNoCase(u"avg")) {
        if (level == 0) ds->DsGetColumn(row, ci, value, -1);
        else value = ds->DsGetAvg(col.column, from, to, pivot);
    } else {
        // An aggregate word not listed above falls back to the cell.
        ds->DsGetColumn(row, ci, value, pivot);
    }
    return 0;
}

// ---------------------------------------------------------------- writing

LONG Xe_ExprStackObj::SetObjValue(Xe_ExprObject* context, Xe_Variant& value) {
    Xe_ExprObject* x = GetContext();
    if (!x) x = context;
    switch (m_info.GetKind()) {
    case XE_EXPR_KIND_NONE:
    case XE_EXPR_KIND_VALUE:
        return -1;
    case XE_EXPR_KIND_VARIABLE: {
        const Xe_ExprObjVar& var = m_info.GetObjVar();
        if (var.variable) {
            var.variable->GetVar().Set(value);
            return 0;
        }
        if (!x) return -1;
        return x->SetCtxVar(var.name, value, 0);
    }
    case XE_EXPR_KIND_AUTOVAR:
        if (!x) return -1;
        // The last argument is 1 only for an automatic variable; writes to other variables by name
        // pass 0.
        return x->SetCtxVar(m_info.GetObjVar().name, value, 1);
    case XE_EXPR_KIND_VARINDEX:
        if (!x) return -1;
        return WriteIndexed(x, value);
    case XE_EXPR_KIND_DATASET:
    case XE_EXPR_KIND_COMPONENT:
    case XE_EXPR_KIND_COMPOSIT: {
        // The write goes to the object's default property, so an object on the right side is first
        // reduced to its own default property; if that fails, nothing is written.
        Xe_Variant plain;
        LONG rc = XeExprDeref(value, plain);
        if (rc) return rc;
        const Xe_ObjectHolder* h = m_info.GetHolder();
        const WCHAR* dp = h->GetDefaultProp();
        if (!dp) return -1;
        return h->SetProperty(Xe_WString(dp), nullptr, plain);
    }
    case XE_EXPR_KIND_COLUMN: {
        const Xe_ExprObjColumn& col = m_info.GetObjColumn();
        Xe_ExprDataset* ds = AsDataset(col.holder.GetComponent());
        if (!x || !ds) return -1;
        // Not the same source as in ReadColumn: an open row comes from GetRowPosition here and
        // from GetRowIdx there. The column is looked up by name even when the entry has an index.
        int row = col.row >= 0 ? col.row : ds->GetRowPosition();
        int ci = ds->DsGetColIndex(col.column);
        if (ci < 0) return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_DATASET, GetObjID());
        Xe_Variant plain;
        XeExprDeref(value, plain);
        ds->SetColumn(row, ci, &plain, nullptr, -1);
        return 0;
    }
    case XE_EXPR_KIND_PROPERTY: {
        const Xe_ExprObjProperty& p = m_info.GetObjProperty();
        Xe_Object* obj = p.holder.GetObjectW();
        if (!obj) return 0;
        if (p.setter) return (obj->*p.setter)(nullptr, value);
        return p.holder.SetProperty(p.name, nullptr, value);
    }
    case XE_EXPR_KIND_METHOD: {
        const Xe_ExprObjMethod& m = m_info.GetObjMethod();
        // The arguments go along, so an entry with name and arguments on the left side sets a
        // property of that name with them; the PROPERTY case passes none.
        return m.holder.SetProperty(m.name, &m_args, value);
    }
    default: {
        Xe_Variant current;
        // Reading calls the function when the entry is one, so an assignment to f(1) runs f. If it
        // returns an object, that object's default property is set; if it returns a reference, the
        // target is overwritten; anything else is an error.
        LONG rc = GetObjValue(context, current, 1);
        if (rc) return rc;
        if (current.vt == XE_VAR_OBJECT) {
            Xe_Variant plain;
            rc = XeExprDeref(value, plain);
            if (rc) return rc;
            const WCHAR* dp = current.GetConstObject()->GetDefaultProp();
            if (!dp) return -1;
            return current.GetConstObject()->SetProperty(Xe_WString(dp), nullptr, plain);
        }
        if (current.vt == XE_VAR_REFERENCE && current.GetReference()) {
            current.GetReference()->Set(value);
            return 0;
        }
        return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_OBJECT, GetObjID());
    }
    }
}

// Writes one item of an indexed variable. When the context supplies only a copy, the change is
// made in the copy and must then be stored back with SetCtxVar, or it would be lost.
LONG Xe_ExprStackObj::WriteIndexed(Xe_ExprObject* x, Xe_Variant& value) {
    const Xe_ExprObjVar& var = m_info.GetObjVar();
    Xe_Variant copy;
    Xe_Variant* v;
    bool copyOnly = false;
    if (var.variable) {
        v = &var.variable->GetVar();
    } else {
        Xe_Variable* got = nullptr;
        LONG rc = x->GetCtxVar(var.name, &got, &copy);
        if (rc) {
            XE_EXPR_REPORT(x, XE_ERR_SCRIPT_VARIABLE, GetObjID());
            return rc;
        }
        if (got) {
            v = &got->GetVar();
        } else {
            v = &copy;
            copyOnly = true;
        }
    }
    v = Follow(v);
    if (!v) return XE_EXPR_REPORT(x, XE_ERR_SCRIPT_VARIABLE, GetObjID());
    LONG rc = 0;
    switch (v->vt) {
    case XE_VAR_ARRAY: {
        if (m_nIndex < 0)
            return XE_EXPR_REPORT(x, XE_ERR_OBJECT_INDEX, Label(),
                                  m_strKey.IsEmpty() ? kEmpty : (const WCHAR*)m_strKey);
        // The limit is tested before GetSafeItem, because that call would already have grown the
        // array.
        if (GrowsPastLimit(*v->GetArray(), m_nIndex))
            return XE_EXPR_REPORT(x, XE_ERR_SCRIPT_ARGUMENT, Label(), u"array");
        Xe_Variant* item = v->GetArray()->GetSafeItem(m_nIndex, 1);
        if (!item) return XE_EXPR_REPORT(x, XE_ERR_OBJECT_INDEX, Label(), kEmpty);
        item->Set(value);
        break;
    }
    case XE_VAR_STRING: {
        Xe_WString* s = v->GetStr();
        // Unlike an array a string does not grow: for abc, indexes 0 to 2 can be written and 3 is
        // reported.
        if (m_nIndex < 0 || m_nIndex >= s->GetLength())
            return XE_EXPR_REPORT(x, XE_ERR_OBJECT_INDEX, Label(),
                                  m_strKey.IsEmpty() ? kEmpty : (const WCHAR*)m_strKey);
        const Xe_Variant* src = FollowConst(&value);
        WCHAR c;
        // A string gives its first character; any other value is taken as a character code, so 65
        // writes A.
        if (src && src->vt == XE_VAR_STRING) c = src->GetConstStr()->GetAt(0);
        else c = (WCHAR)value.ToInteger();
        s->SetAt(m_nIndex, c);
        break;
    }
    case XE_VAR_OBJECT: {
        Xe_ObjectHolder holder(*v->GetConstObject());
        if (!holder.IsValid()) {
            v->Clear();
            Xe_WString text = Label();
            text += u" is inavlid object.";
            rc = XE_EXPR_REPORT(x, XE_ERR_SCRIPT_OBJECT, text);
            // This path returns early, so the emptied copy is stored here; otherwise the context
            // would keep the invalid object. The caller gets the result of the report, not of this
            // store.
            if (copyOnly) x->SetCtxVar(var.name, copy, 0);
            return rc;
        }
        Xe_Variant item;
        // The item is fetched, not replaced: it must itself be an object, and the write goes to
        // its default property. The container stays as it is, so this path ends without storing a
        // copy back.
        if (m_nIndex >= 0) rc = holder.GetItem(m_nIndex, item);
        else if (!m_strKey.IsEmpty()) rc = holder.GetItem(m_strKey, item);
        else return XE_EXPR_REPORT(x, XE_ERR_OBJECT_INDEX, Label(), kEmpty);
        if (rc) return rc;
        const Xe_Variant* it = FollowConst(&item);
        if (!it || it->vt != XE_VAR_OBJECT)
            return XE_EXPR_REPORT(x, XE_ERR_SET_VALUE, Label(), u"(Default)");
        const WCHAR* dp = it->GetConstObject()->GetDefaultProp();
        if (!dp) return XE_EXPR_REPORT(x, XE_ERR_NO_PROPERTY, Label(), u"(Default)");
        return it->GetConstObject()->SetProperty(Xe_WString(dp), nullptr, value);
    }
    default:
        return XE_EXPR_REPORT(x, XE_ERR_SCRIPT_VARIABLE, GetObjID());
    }
    // Reached only after an array item or a character was written; the failures above return
    // earlier and leave the context's value alone.
    if (copyOnly) return x->SetCtxVar(var.name, copy, 0);
    return 0;
}
