// Statement records: creation by code, freeing, copying, and their pools.
#include "XeScriptLib/Xe_ScriptStmt.h"

#include <new>

namespace {

// Class-level new and delete on a pool: an object larger than a slot (a derived
// class) comes from the heap, told apart by the size given to delete.
void* PoolNew(Xe_ObjBufPool& pool, size_t size) noexcept {
    // A failed allocation gives null instead of an exception. Since the class operators built on
    // this are noexcept, the new expression then skips the constructor and is itself null, which
    // the "if (rec = new ...)" tests in Xe_ScriptOp::Set depend on.
    if (size > (size_t)pool.GetObjectSize()) return ::operator new(size, std::nothrow);
    Xe_ObjBufData* slot = pool.Alloc();
    return slot ? slot->object() : nullptr;
}

void PoolDelete(Xe_ObjBufPool& pool, void* p, size_t size) noexcept {
    if (!p) return;
    // The same comparison as in PoolNew, and the two must stay in step: a block goes back to the
    // place it came from only if both reach the same answer for the same size.
    if (size > (size_t)pool.GetObjectSize()) {
        ::operator delete(p);
        return;
    }
    // The slot header lies directly before the object, so one step back in units of Xe_ObjBufData
    // leads from the object's address to its slot.
    Xe_ObjBufData* slot = static_cast<Xe_ObjBufData*>(p) - 1;
    slot->Release(&pool);
    pool.Free(slot);
}

// Each slot has exactly the size of its class, so the class itself fits and a larger derived class
// takes the heap path. Being defined first in this file, these pools are constructed before the
// two handlers further down and destroyed after them.
Xe_ObjBufPool g_varPool("Xe_ScriptOpVar", sizeof(Xe_ScriptOpVar), 64);
Xe_ObjBufPool g_setPool("Xe_ScriptOpSet", sizeof(Xe_ScriptOpSet), 64);
Xe_ObjBufPool g_forPool("Xe_ScriptOpFor", sizeof(Xe_ScriptOpFor), 64);
Xe_ObjBufPool g_whilePool("Xe_ScriptOpWhile", sizeof(Xe_ScriptOpWhile), 32);
Xe_ObjBufPool g_ifPool("Xe_ScriptOpIf", sizeof(Xe_ScriptOpIf), 32);
Xe_ObjBufPool g_switchPool("Xe_ScriptOpSwitch", sizeof(Xe_ScriptOpSwitch), 32);

} // namespace

// Defines both operators from one pool name, so that a class cannot allocate from one pool and
// free into another.
#define XE_POOLED(Class, pool)                                                                \
    void* Class::operator new(size_t size) noexcept { return PoolNew(pool, size); }          \
    void Class::operator delete(void* p, size_t size) { PoolDelete(pool, p, size); }

XE_POOLED(Xe_ScriptOpVar, g_varPool)
XE_POOLED(Xe_ScriptOpSet, g_setPool)
XE_POOLED(Xe_ScriptOpFor, g_forPool)
XE_POOLED(Xe_ScriptOpWhile, g_whilePool)
XE_POOLED(Xe_ScriptOpIf, g_ifPool)
XE_POOLED(Xe_ScriptOpSwitch, g_switchPool)
XE_POOLED(Xe_ScriptOp, _XeScriptOpHandler.m_pool)
XE_POOLED(Xe_ScriptOpItem, _XeScriptOpItemHandler.m_pool)

Xe_ScriptOpHandler Xe_ScriptOp::_XeScriptOpHandler;
// The pool used by operator new of Xe_ScriptOpItem is a member of this handler, so the handler has
// to be constructed before the first item is created with new, even by another static object.
Xe_ScriptOpItemHandler Xe_ScriptOpItem::_XeScriptOpItemHandler;

// ---- handlers

Xe_ScriptOpHandler::Xe_ScriptOpHandler() : Xe_ItemHandler("Xe_ScriptOp", 64) {}

// The target must already be a constructed statement: Set frees the record it finds there before
// it takes over the new one.
void Xe_ScriptOpHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_ScriptOp*>(target)->Set(*static_cast<const Xe_ScriptOp*>(source));
}

// Statements have no order by content. Two non-null pointers compare as 0 whatever they hold, and
// null comes before non-null (0 - 1 = -1).
int Xe_ScriptOpHandler::_CompareItem(const void* a, const void* b) {
    return (a != nullptr) - (b != nullptr);
}

Xe_ScriptOpItemHandler::Xe_ScriptOpItemHandler() : Xe_ItemHandler("Xe_ScriptOpItem", 64) {}

void Xe_ScriptOpItemHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_ScriptOpItem*>(target)->Set(*static_cast<const Xe_ScriptOpItem*>(source));
}

// As for statements, only the presence of an item counts, so a search by value cannot tell two
// items apart.
int Xe_ScriptOpItemHandler::_CompareItem(const void* a, const void* b) {
    return (a != nullptr) - (b != nullptr);
}

// ---- statement list

Xe_ScriptOpList::Xe_ScriptOpList() : Xe_ObjList(&Xe_ScriptOp::_XeScriptOpHandler, 0) {}

const Xe_ScriptOp* Xe_ScriptOpList::GetItem(int index) const {
    return static_cast<const Xe_ScriptOp*>(Xe_ObjList::GetItem(index));
}

Xe_ScriptOp* Xe_ScriptOpList::GetSafeItem(int index) {
    return static_cast<Xe_ScriptOp*>(Xe_ObjList::GetSafeItem(index, 1));
}

// An index without an item yields one shared empty statement, so callers can read the result
// without a null test. They cannot tell it from a real empty statement; GetItem can.
const Xe_ScriptOp& Xe_ScriptOpList::operator[](int index) const {
    static const Xe_ScriptOp empty;
    const Xe_ScriptOp* op = GetItem(index);
    return op ? *op : empty;
}

int Xe_ScriptOpList::Add(const Xe_ScriptOp& op) {
    return Xe_ObjList::Add(&op);
}

// Searches this list only, not the bodies of nested statements. If a name is declared twice the
// lower index wins; a null name or no match gives -1.
int Xe_ScriptOpList::FindVarOp(const WCHAR* name) const {
    if (!name) return -1;
    int n = Count();
    for (int i = 0; i < n; ++i) {
        const Xe_ScriptOp* op = GetItem(i);
        // Testing the record type would not be enough: KindOf gives other codes from 0x3000 to
        // 0x3FFF the same record, and such statements carry a name without counting as a
        // declaration here.
        if (!op || (op->GetOpCode() != XE_SOP_VAR && op->GetOpCode() != XE_SOP_ARRAY)) continue;
        const Xe_ScriptOpVar* var = op->GetVar();
        if (var && !var->m_strName.IsEmpty() && var->m_strName.CompareNoCase(name) == 0) return i;
    }
    return -1;
}

// ---- branches and labels

Xe_ScriptOpItem& Xe_ScriptOpItem::Set(const Xe_ScriptOpItem& other) {
    if (this == &other) return *this;
    m_nKind = other.m_nKind;
    m_expr = other.m_expr;
    m_nLine = other.m_nLine;
    m_body = other.m_body;
    return *this;
}

namespace {

// A local static, built at the first call and shared by every failed lookup.
const Xe_ScriptOpItem& EmptyIfItem() {
    static const Xe_ScriptOpItem empty;
    return empty;
}

const Xe_ScriptOpItem& EmptySwitchItem() {
    static const Xe_ScriptOpItem empty;
    return empty;
}

} // namespace

Xe_ScriptOpIf::Xe_ScriptOpIf() : Xe_ObjList(&Xe_ScriptOpItem::_XeScriptOpItemHandler, 0) {}

// Null or the list itself leaves the content as it is; null does not empty the list. The result is
// the count after the call in either case.
int Xe_ScriptOpIf::Assign(const Xe_ScriptOpIf* other) {
    if (other && other != this) AssignList(*other);
    return Count();
}

const Xe_ScriptOpItem* Xe_ScriptOpIf::GetItem(int index) const {
    return static_cast<const Xe_ScriptOpItem*>(Xe_ObjList::GetItem(index));
}

Xe_ScriptOpItem* Xe_ScriptOpIf::GetSafeItem(int index) {
    return static_cast<Xe_ScriptOpItem*>(Xe_ObjList::GetSafeItem(index, 1));
}

const Xe_ScriptOpItem& Xe_ScriptOpIf::operator[](int index) const {
    const Xe_ScriptOpItem* item = GetItem(index);
    return item ? *item : EmptyIfItem();
}

int Xe_ScriptOpIf::Add(const Xe_ScriptOpItem& item) { return Xe_ObjList::Add(&item); }

Xe_ScriptOpSwitch::Xe_ScriptOpSwitch() : Xe_ObjList(&Xe_ScriptOpItem::_XeScriptOpItemHandler, 0) {}

// The expression belongs to the switch record and not to its list of labels, so AssignList alone
// would leave the old one in place.
int Xe_ScriptOpSwitch::Assign(const Xe_ScriptOpSwitch* other) {
    if (other && other != this) {
        m_expr = other->m_expr;
        AssignList(*other);
    }
    return Count();
}

const Xe_ScriptOpItem* Xe_ScriptOpSwitch::GetItem(int index) const {
    return static_cast<const Xe_ScriptOpItem*>(Xe_ObjList::GetItem(index));
}

Xe_ScriptOpItem* Xe_ScriptOpSwitch::GetSafeItem(int index) {
    return static_cast<Xe_ScriptOpItem*>(Xe_ObjList::GetSafeItem(index, 1));
}

const Xe_ScriptOpItem& Xe_ScriptOpSwitch::operator[](int index) const {
    const Xe_ScriptOpItem* item = GetItem(index);
    return item ? *item : EmptySwitchItem();
}

int Xe_ScriptOpSwitch::Add(const Xe_ScriptOpItem& item) { return Xe_ObjList::Add(&item); }

// ---- statements

Xe_ScriptOp::RecordKind Xe_ScriptOp::KindOf(unsigned short code) {
    // The code alone tells which type m_pInfo points to. Creating, copying and freeing all rely on
    // this mapping, so a new kind needs a case in SetOpCode, Set and ClearInfo as well.
    if (code == 0) return REC_NONE;
    if (code == XE_SOP_VAR || code == XE_SOP_ARRAY || (code >= 0x3000 && code <= 0x3FFF))
        return REC_VAR;
    switch (code) {
    case XE_SOP_FOR: return REC_FOR;
    case XE_SOP_WHILE: return REC_WHILE;
    case XE_SOP_IF: return REC_IF;
    case XE_SOP_SWITCH: return REC_SWITCH;
    case XE_SOP_BLOCK: return REC_BLOCK;
    // Any code not handled above, even an unknown one, gets an Xe_ScriptOpSet record.
    default: return REC_SET;
    }
}

// Returns string literals that need no freeing. Several codes share "varop" or "setop", so a name
// does not lead back to one code, and a code without a name, such as XE_SOP_BLOCK, gives null.
const char* Xe_ScriptOp::NameOf(unsigned short code) {
    switch (code) {
    case XE_SOP_VAR: return "var";
    case XE_SOP_ARRAY: return "array";
    case XE_SOP_VARINC: return "var++";
    case XE_SOP_VARDEC: return "var--";
    case XE_SOP_VARSET: return "varset";
    case XE_SOP_VARADD: case XE_SOP_VARSUB: case XE_SOP_VARMUL: case XE_SOP_VARDIV:
    case XE_SOP_VARMOD: return "varop";
    case XE_SOP_SIMPLE: return "simple";
    case XE_SOP_SET: return "set";
    case XE_SOP_SETADD: case XE_SOP_SETSUB: case XE_SOP_SETMUL: case XE_SOP_SETDIV:
    case XE_SOP_SETMOD: return "setop";
    case XE_SOP_FOR: return "for";
    case XE_SOP_WHILE: return "while";
    case XE_SOP_CONTINUE: return "continue";
    case XE_SOP_BREAK: return "break";
    case XE_SOP_IF: return "if";
    case XE_SOP_SWITCH: return "switch";
    case XE_SOP_RETURN: return "return";
    default: return nullptr;
    }
}

// Must run while m_nOpCode still describes the record, because the code selects the type to delete
// and with it the destructor and the pool. The code itself stays unchanged.
void Xe_ScriptOp::ClearInfo() {
    void* info = m_pInfo;
    m_pInfo = nullptr;
    if (!info) return;
    switch (KindOf(m_nOpCode)) {
    case REC_VAR: delete static_cast<Xe_ScriptOpVar*>(info); break;
    case REC_SET: delete static_cast<Xe_ScriptOpSet*>(info); break;
    case REC_FOR: delete static_cast<Xe_ScriptOpFor*>(info); break;
    case REC_WHILE: delete static_cast<Xe_ScriptOpWhile*>(info); break;
    case REC_IF: {
        Xe_ScriptOpIf* rec = static_cast<Xe_ScriptOpIf*>(info);
        rec->Clear();
        delete rec;
        break;
    }
    case REC_SWITCH: {
        Xe_ScriptOpSwitch* rec = static_cast<Xe_ScriptOpSwitch*>(info);
        rec->Clear();
        delete rec;
        break;
    }
    case REC_BLOCK: delete static_cast<Xe_ScriptOpList*>(info); break;
    case REC_NONE: break;
    }
}

// Starts with a fresh record even when the code is the same as before. If the allocation fails,
// the code is set but m_pInfo stays null.
void Xe_ScriptOp::SetOpCode(unsigned short code) {
    ClearInfo();
    m_nOpCode = code;
    switch (KindOf(code)) {
    case REC_VAR: m_pInfo = new Xe_ScriptOpVar(); break;
    case REC_SET: m_pInfo = new Xe_ScriptOpSet(); break;
    case REC_FOR: m_pInfo = new Xe_ScriptOpFor(); break;
    case REC_WHILE: m_pInfo = new Xe_ScriptOpWhile(); break;
    case REC_IF: m_pInfo = new Xe_ScriptOpIf(); break;
    case REC_SWITCH: m_pInfo = new Xe_ScriptOpSwitch(); break;
    // Xe_ScriptOpList is not among the pooled classes above, so std::nothrow is needed to get null
    // on failure as in the other cases.
    case REC_BLOCK: m_pInfo = new (std::nothrow) Xe_ScriptOpList(); break;
    case REC_NONE: break;
    }
}

// Keeps the record when the kind stays the same: going from XE_SOP_VAR to XE_SOP_ARRAY preserves
// name and expression. A change of kind, or a missing record, goes through SetOpCode and starts
// empty.
void Xe_ScriptOp::ChangeOpCode(unsigned short code) {
    if (m_pInfo && KindOf(code) == KindOf(m_nOpCode)) m_nOpCode = code;
    else SetOpCode(code);
}

// Clones the record, so two statements never share one. If the clone cannot be allocated, the
// statement ends up with the new code and line but a null record.
Xe_ScriptOp& Xe_ScriptOp::Set(const Xe_ScriptOp& other) {
    if (this == &other) return *this;
    // The other's record may belong to a statement this one holds: copy it before
    // the own record goes.
    Xe_ScriptOp copy;
    // Written directly to the member, since SetOpCode would allocate an empty record that the
    // cases below replace.
    copy.m_nOpCode = other.m_nOpCode;
    copy.m_nLine = other.m_nLine;
    if (other.m_pInfo) {
        switch (KindOf(other.m_nOpCode)) {
        case REC_VAR: {
            const Xe_ScriptOpVar* src = other.GetVar();
            if (Xe_ScriptOpVar* rec = new Xe_ScriptOpVar()) {
                rec->m_strName = src->m_strName;
                rec->m_expr = src->m_expr;
                copy.m_pInfo = rec;
            }
            break;
        }
        case REC_SET: {
            const Xe_ScriptOpSet* src = other.GetSet();
            if (Xe_ScriptOpSet* rec = new Xe_ScriptOpSet()) {
                rec->m_expr = src->m_expr;
                rec->m_target = src->m_target;
                copy.m_pInfo = rec;
            }
            break;
        }
        case REC_FOR: {
            const Xe_ScriptOpFor* src = other.GetFor();
            if (Xe_ScriptOpFor* rec = new Xe_ScriptOpFor()) {
                rec->m_init = src->m_init;
                rec->m_cond = src->m_cond;
                rec->m_step = src->m_step;
                rec->m_body = src->m_body;
                copy.m_pInfo = rec;
            }
            break;
        }
        case REC_WHILE: {
            const Xe_ScriptOpWhile* src = other.GetWhile();
            if (Xe_ScriptOpWhile* rec = new Xe_ScriptOpWhile()) {
                rec->m_cond = src->m_cond;
                rec->m_body = src->m_body;
                copy.m_pInfo = rec;
            }
            break;
        }
        case REC_IF:
            if (Xe_ScriptOpIf* rec = new Xe_ScriptOpIf()) {
                rec->Assign(other.GetIf());
                copy.m_pInfo = rec;
            }
            break;
        case REC_SWITCH:
            if (Xe_ScriptOpSwitch* rec = new Xe_ScriptOpSwitch()) {
                rec->Assign(other.GetSwitch());
                copy.m_pInfo = rec;
            }
            break;
        case REC_BLOCK:
            if (Xe_ScriptOpList* rec = new (std::nothrow) Xe_ScriptOpList(*other.GetBlock()))
                copy.m_pInfo = rec;
            break;
        case REC_NONE: break;
        }
    }
    // Frees the old record under the old code; assigning the new code first would delete it as the
    // wrong type.
    ClearInfo();
    m_nOpCode = copy.m_nOpCode;
    m_nLine = copy.m_nLine;
    m_pInfo = copy.m_pInfo;
    // The record now belongs to this statement. Without this line the local copy would still point
    // to it as well.
    copy.m_pInfo = nullptr;
    return *this;
}
