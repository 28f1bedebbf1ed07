// The evaluation stack's pool, the steps of the stack evaluator on its entries,
// and name resolution; the compiled form (Xe_ScriptCode.h) runs on these.
#include <atomic>
#include <typeinfo>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_Expr.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "scriptlib/Xe_ExprPrivate.h"
#include "XeScriptLib/Xe_ExprUtil.h"
#include "scriptlib/Xe_ScriptCode.h"
#include "scriptlib/Xe_ScriptScope.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_ThreadMutex.h"
#include "XeClassLib/Xe_VarOperators.h"
#include "XeClassLib/Xe_Variable.h"

Xe_ExprScriptLink g_exprScriptLink = {nullptr, nullptr};

void XeSetExprScriptLink(const Xe_ExprScriptLink* link) {
    g_exprScriptLink = link ? *link : Xe_ExprScriptLink{nullptr, nullptr};
}

// ---------------------------------------------------------------- stack pool

namespace xe_code {

struct StackBlock {
    StackBlock* next = nullptr;
    Xe_ExprStackObj entries[EvalStack::BLOCK_ENTRIES];
};

} // namespace xe_code

namespace {

using xe_code::StackBlock;
enum { BLOCK_ENTRIES = xe_code::EvalStack::BLOCK_ENTRIES, BLOCK_SHIFT = xe_code::EvalStack::BLOCK_SHIFT };

// One free list of blocks for the process, under one lock held only for the list
// operation, and a few spare blocks per thread: evaluations that follow or nest in
// one another on a thread (script calls inside expressions) reuse them without the
// lock. Spare blocks count as free. Built when the library loads, emptied when it
// unloads.
class StackPool {
public:
    ~StackPool() {
        while (m_pHead) {
            StackBlock* b = m_pHead;
            m_pHead = b->next;
            delete b;
        }
    }
    StackBlock* Take() {
        Spare* spare = t_spare;
        if (spare && spare != kGone && spare->head) {
            StackBlock* b = spare->head;
            spare->head = b->next;
            b->next = nullptr;
            spare->count.store(spare->count.load(std::memory_order_relaxed) - 1,
                               std::memory_order_relaxed);
            return b;
        }
        {
            Xe_MutexLock lock(m_mutex);
            if (StackBlock* b = m_pHead) {
                m_pHead = b->next;
                --m_nFree;
                b->next = nullptr;
                return b;
            }
        }
        return new StackBlock;
    }
    // Entries up to used are cleared before the block goes back.
    void Give(StackBlock* b, int used) {
        for (int i = 0; i < used && i < BLOCK_ENTRIES; ++i) {
            Xe_ExprStackObj& e = b->entries[i];
            if (e.m_info.GetKind() || e.m_args.Count() || !e.m_strKey.IsEmpty()) e.Clear();
            else e.m_info.SetStackOp(0);
        }
        Spare* spare = ThreadSpare();
        const int count = spare ? spare->count.load(std::memory_order_relaxed) : SPARE_MAX;
        if (count < SPARE_MAX) {
            b->next = spare->head;
            spare->head = b;
            spare->count.store(count + 1, std::memory_order_relaxed);
            return;
        }
        Push(b);
    }
    int FreeCount() {
        Xe_MutexLock lock(m_mutex);
        int n = m_nFree;
        for (Spare* s = m_pSpares; s; s = s->nextSpare)
            n += s->count.load(std::memory_order_relaxed);
        return n;
    }

private:
    enum { SPARE_MAX = 8 };
    // A thread's spare blocks, listed with the pool so that FreeCount sees them;
    // only their thread changes them, others read the count.
    struct Spare {
        StackBlock* head = nullptr;
        std::atomic<int> count{0};
        Spare* nextSpare = nullptr;
    };
    // The spares go to the list when the thread ends; blocks given back after that
    // (by destructors that still evaluate) go straight to the list.
    struct SpareReturn {
        ~SpareReturn();
    };
    static inline Spare* const kGone = reinterpret_cast<Spare*>(alignof(Spare));
    // The pointer sits in the static TLS block, which the library reaches without a
    // call; the spares are made on the thread's first give-back.
    static thread_local Spare* t_spare __attribute__((tls_model("initial-exec")));

    Spare* ThreadSpare() {
        Spare* s = t_spare;
        if (s == kGone) return nullptr;
        if (s) return s;
        static thread_local SpareReturn atEnd;
        (void)atEnd;
        s = new (std::nothrow) Spare;
        if (!s) return nullptr;
        Xe_MutexLock lock(m_mutex);
        s->nextSpare = m_pSpares;
        m_pSpares = s;
        t_spare = s;
        return s;
    }
    void Push(StackBlock* b) {
        Xe_MutexLock lock(m_mutex);
        b->next = m_pHead;
        m_pHead = b;
        ++m_nFree;
    }

    Xe_ThreadMutex m_mutex;
    StackBlock* m_pHead = nullptr;
    int m_nFree = 0;
    Spare* m_pSpares = nullptr;
};

StackPool g_stackPool;
thread_local StackPool::Spare* StackPool::t_spare __attribute__((tls_model("initial-exec"))) =
    nullptr;

StackPool::SpareReturn::~SpareReturn() {
    Spare* s = t_spare;
    t_spare = kGone;
    if (!s || s == kGone) return;
    Xe_MutexLock lock(g_stackPool.m_mutex);
    for (Spare** p = &g_stackPool.m_pSpares; *p; p = &(*p)->nextSpare) {
        if (*p == s) {
            *p = s->nextSpare;
            break;
        }
    }
    while (StackBlock* b = s->head) {
        s->head = b->next;
        b->next = g_stackPool.m_pHead;
        g_stackPool.m_pHead = b;
        ++g_stackPool.m_nFree;
    }
    delete s;
}

} // namespace

namespace xe_code {

Xe_ExprStackObj& EvalStack::Slow(int i) {
    while ((i >> BLOCK_SHIFT) >= m_nBlocks) {
        StackBlock* b = g_stackPool.Take();
        if (m_nBlocks == 0) m_first = b->entries;
        if (m_nBlocks < INLINE) m_blocks[m_nBlocks] = b;
        else m_more.push_back(b);
        ++m_nBlocks;
    }
    if (i + 1 > m_nUsed) m_nUsed = i + 1;
    m_nReady = m_nUsed < BLOCK_ENTRIES ? m_nUsed : BLOCK_ENTRIES;
    StackBlock* b = (i >> BLOCK_SHIFT) < INLINE ? m_blocks[i >> BLOCK_SHIFT] : m_more[(i >> BLOCK_SHIFT) - INLINE];
    return b->entries[i & (BLOCK_ENTRIES - 1)];
}

void EvalStack::Release() {
    for (int i = 0; i < m_nBlocks; ++i) {
        StackBlock* b = i < INLINE ? m_blocks[i] : m_more[i - INLINE];
        int used = m_nUsed - i * BLOCK_ENTRIES;
        g_stackPool.Give(b, used < 0 ? 0 : (used > BLOCK_ENTRIES ? BLOCK_ENTRIES : used));
    }
    m_more.clear();
    m_nBlocks = 0;
    m_nUsed = 0;
    m_nReady = 0;
    m_first = nullptr;
}

} // namespace xe_code

namespace {
// Bracketed lists evaluate their items as expressions of their own; nesting them
// deeper than this ends with an error instead of exhausting the thread's stack.
enum { MAX_LIST_DEPTH = 64 };
thread_local int t_listDepth __attribute__((tls_model("initial-exec"))) = 0;


} // namespace

namespace xe_code {

bool IsCallable(const Xe_ExprStackObj& e) {
    switch (e.m_info.GetKind()) {
    case XE_EXPR_KIND_SCRIPTFUNC:
    case XE_EXPR_KIND_INTFUNC:
    case XE_EXPR_KIND_REF:
    case XE_EXPR_KIND_METHOD:
    case XE_EXPR_KIND_EXTAPI:
        return true;
    case XE_EXPR_KIND_PROPERTY:
        return e.m_info.GetObjProperty().index != 0;
    default:
        return false;
    }
}

// The value of a literal op.
void OpValue(const Xe_ExprOp& op, Xe_Variant& v) {
    v.Clear();
    switch (op.m_nCode) {
    case XE_OP_CONST:
        Xe_ExprUtil::GetConstant(op.m_strText, v);
        break;
    case XE_OP_STRING:
        v.Set(op.m_strText);
        break;
    case XE_OP_INTEGER:
        v.Set(op.m_number.n);
        break;
    case XE_OP_DECIMAL:
        v.Set(op.m_number.d);
        break;
    default:
        break;
    }
}

// A method answering 9998 asks whether the evaluation's host survived: when the
// method's component is the context's container or one of its ancestors the
// evaluation stops with 9999; otherwise the answer counts as success.
LONG CheckHost(const Xe_ExprStackObj& e, Xe_ExprObject* context, LONG rc, bool final) {
    if (rc != XE_EXPR_CHECKHOST) return rc;
    if (e.m_info.GetKind() != XE_EXPR_KIND_METHOD) return rc;
    Xe_Object* component = e.GetComponent();
    Xe_Object* container = context ? context->GetContainer() : nullptr;
    if (component && container && container->IsParent(component)) return XE_EXPR_HOSTGONE;
    return final ? rc : 0;
}

// Whether a reference ends at (or passes through) an item of the list.
bool RefersInto(const Xe_VariantList& list, const Xe_Variant& ref) {
    for (const Xe_Variant* p = &ref; p->vt == XE_VAR_REFERENCE && p->GetConstReference();) {
        p = p->GetConstReference();
        for (int i = 0, n = list.Count(); i < n; ++i)
            if (list.GetItem(i) == p) return true;
    }
    return false;
}

LONG Read(Xe_ExprStackObj& e, Xe_ExprObject* context, Xe_Variant& v, int byReference) {
    return CheckHost(e, context, e.GetObjValue(context, v, byReference), false);
}

// The entry becomes a plain value: an object value makes it an object entry.
LONG MakeValue(Xe_ExprStackObj& e, Xe_ExprObject* context, Xe_Variant& scratch) {
    if (e.m_info.GetKind() == XE_EXPR_KIND_VALUE) {
        const Xe_Variant& own = e.m_info.GetValue();
        if (own.vt != XE_VAR_OBJECT && own.vt != XE_VAR_REFERENCE) return 0;
    }
    LONG rc = Read(e, context, scratch, 0);
    if (rc) return rc;
    if (scratch.vt == XE_VAR_OBJECT) {
        Xe_ObjectHolder holder(*scratch.GetConstObject());
        return e.FromObject(context, &holder);
    }
    e.TakeValue(scratch);
    return 0;
}

// The value of an entry for an operator: a value entry is used in place.
LONG ReadOperand(Xe_ExprStackObj& e, Xe_ExprObject* context, Xe_Variant& scratch,
             const Xe_Variant*& out) {
    if (e.m_info.GetKind() == XE_EXPR_KIND_VALUE && e.m_info.GetValue().vt != XE_VAR_REFERENCE) {
        out = &e.m_info.GetValue();
        return 0;
    }
    out = &scratch;
    return Read(e, context, scratch, 0);
}


// The operators applied when a pending one is reduced.
void Apply(unsigned short op, const Xe_Variant& left, const Xe_Variant& right, Xe_Variant& out) {
    out.Clear();
    switch (op) {
    case XE_OP_OR:
        out = (LONG)Var_AndOr(left, right, XE_VAROP_OR);
        break;
    case XE_OP_AND:
        out = (LONG)Var_AndOr(left, right, XE_VAROP_AND);
        break;
    case XE_OP_NOT:
        out = (LONG)(Var_AndOr(right, Xe_Variant((LONG)0), XE_VAROP_OR) == 0 ? 1 : 0);
        break;
    case XE_OP_EQ:
        out = (LONG)Var_Cmp(left, right, XE_VAROP_EQ);
        break;
    case XE_OP_GT:
        out = (LONG)Var_Cmp(left, right, XE_VAROP_GT);
        break;
    case XE_OP_GE:
        out = (LONG)Var_Cmp(left, right, XE_VAROP_GE);
        break;
    case XE_OP_LT:
        out = (LONG)Var_Cmp(left, right, XE_VAROP_LT);
        break;
    case XE_OP_LE:
        out = (LONG)Var_Cmp(left, right, XE_VAROP_LE);
        break;
    case XE_OP_NE:
        out = (LONG)(Var_Cmp(left, right, XE_VAROP_EQ) == 0 ? 1 : 0);
        break;
    case XE_OP_ADD:
        Var_Add(left, right, out);
        break;
    case XE_OP_SUB:
        Var_Sub(left, right, out);
        break;
    case XE_OP_MUL:
        Var_Mul(left, right, out);
        break;
    case XE_OP_DIV:
        Var_Div(left, right, out);
        break;
    case XE_OP_MOD:
        Var_Mod(left, right, out);
        break;
    default:
        out.Set(right);
        break;
    }
}

bool IsBlobOrArray(const Xe_Variant& v) {
    return v.vt == XE_VAR_BLOB || v.vt == XE_VAR_ARRAY;
}

// The walk over the ops of one evaluation, by op family: operands and names,
// operators and opening brackets (with the short circuit of and/or), postfix
// steps, and the reduction at closers and markers.
// The op that ends the right operand of a short-circuited and/or at i: a comma,
// the end, an or (or an and after an and) or a closer outside the brackets it
// opened, or the reduce marker of no operator it saw.
int SkipEnd(const Xe_ExprOpList& ops, int i, unsigned short code) {
    const int count = ops.GetCount();
    int open = 0, pending = 0, j = i + 1;
    for (; j < count; ++j) {
        unsigned short c = ops.GetItem(j)->m_nCode;
        if (c == XE_OP_GROUP || c == XE_OP_INDEX) {
            ++open;
            continue;
        }
        if (c == XE_OP_CLOSE || c == XE_OP_INDEXEND) {
            if (!open) break;
            --open;
            continue;
        }
        if (open) continue;
        if (c == XE_OP_COMMA || c == XE_OP_END || c == XE_OP_OR || (c == XE_OP_AND && code == XE_OP_AND))
            break;
        if ((c & 0xF000) == 0x3000) {
            ++pending;
            continue;
        }
        if (c == XE_OP_REDUCE) {
            if (!pending) break;
            --pending;
        }
    }
    return j;
}


} // namespace xe_code

namespace {

using namespace xe_code;

Xe_ExprObject* AsContext(Xe_Object* o) { return o ? dynamic_cast<Xe_ExprObject*>(o) : nullptr; }

// ---------------------------------------------------------------- name resolution
struct Resolver {
    Xe_ExprObject* context;
    int& state;
    const Xe_WString& text;

    LONG Name(Xe_ExprStackObj& e, const Xe_WString& name) {
        e.ClearValue();
        return Answered(e, name, Xe_ExprUtil::GetExprVarType(context, name, e.m_info));
    }

    // A variable of the interpreter's scopes.
    void ScopeVariable(Xe_ExprStackObj& e, const Xe_WString& name, Xe_Variable* v) {
        e.ClearValue();
        e.m_info.SetVarType(nullptr, name, v);
        if (state == XE_EXPR_SINGLENAME) state = XE_EXPR_SINGLEVAR;
    }

    // A name the scopes do not hold, answered by the first other context as the
    // scopes would have passed it on.
    LONG NameBeyond(Xe_ExprStackObj& e, const Xe_WString& name, Xe_ExprObject* beyond) {
        e.ClearValue();
        int kind = beyond ? beyond->GetVarType(name, e.m_info) : XE_EXPR_NOTFOUND;
        return Answered(e, name, kind);
    }

    // The entry takes the info the lookup filled, else what the kind answered means.
    LONG Answered(Xe_ExprStackObj& e, const Xe_WString& name, int kind) {
        Xe_ExprObjInfo& info = e.m_info;
        if (info.GetKind()) {
            if (state == XE_EXPR_SINGLENAME && info.GetKind() == XE_EXPR_KIND_VARIABLE)
                state = XE_EXPR_SINGLEVAR;
            return 0;
        }
        return ByKind(e, context, name, kind, false);
    }

    // A name answered by kind from c; member: resolved as a member of a container.
    LONG ByKind(Xe_ExprStackObj& e, Xe_ExprObject* c, const Xe_WString& name, int kind,
                bool member) {
        Xe_ExprObjInfo& info = e.m_info;
        switch (kind) {
        case XE_EXPR_KIND_VARIABLE:
            info.SetVarType(member ? c : nullptr, name, nullptr);
            if (!member && state == XE_EXPR_SINGLENAME) state = XE_EXPR_SINGLEVAR;
            return 0;
        case XE_EXPR_KIND_DATASET:
            if (member) info.SetComponent(c->GetChildDataset(name));
            else info.SetDataset(c->GetChildDataset(name));
            return 0;
        case XE_EXPR_KIND_COLUMN:
            info.SetColumn(c->GetDefaultDataset(), name, -1);
            return 0;
        case XE_EXPR_KIND_COMPONENT:
            info.SetComponent(c->GetComponent(name));
            return 0;
        case XE_EXPR_KIND_COMPOSIT:
            info.SetComposit(c->GetChildContext(name));
            return 0;
        case XE_EXPR_KIND_PROPERTY: {
            int index = 0;
            Xe_Object::Xe_PropGetter g = nullptr;
            Xe_Object::Xe_PropSetter s = nullptr;
            if (!c->GetPropertyInfo(name, index, g, s)) {
                index = 0;
                g = nullptr;
                s = nullptr;
            }
            info.SetObjProp(c, name, index, g, s);
            return 0;
        }
        default:
            info.SetAutoVar(member ? c : nullptr, name);
            return 0;
        }
    }

    // The script function of that name in the first script up the chain from c.
    void ScriptFunc(Xe_ExprStackObj& e, Xe_ExprObject* c, const Xe_WString& name) {
        if (g_exprScriptLink.getFunc) {
            for (Xe_ExprObject* o = c; o; o = o->GetParentCtx()) {
                Xe_Script* script = o->GetScript();
                if (!script) continue;
                if (Xe_ScriptFunc* f = g_exprScriptLink.getFunc(script, name)) {
                    e.m_info.SetScriptFunc(o, name, f);
                    return;
                }
            }
        }
        e.m_info.SetScriptFunc(nullptr, name, nullptr);
    }

    // rowContext: the context is the dataset-row context itself.
    LONG Call(Xe_ExprStackObj& e, const Xe_ExprOp& op, bool rowContext) {
        const Xe_WString& name = op.m_strText;
        if (e.m_info.GetKind())
            return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_PARSE, name);
        e.ClearValue();
        if (rowContext) {
            Xe_ExprCallSlot& slot = op.m_call;
            return CallAnswered(e, op,
                                static_cast<Xe_DatasetCtx*>(context)->GetMethodType(
                                    name, e.m_info, slot.rowMethod, slot.rowMethodKnown));
        }
        return CallAnswered(e, op, context ? context->GetMethodType(name, e.m_info) : 0);
    }

    // A call from one of the interpreter's scopes: their script's function of that
    // name (kept in the op's slot while the script's table is unchanged), else what
    // the first other context answers.
    LONG ScopeCall(Xe_ExprStackObj& e, const Xe_ExprOp& op) {
        const Xe_WString& name = op.m_strText;
        if (e.m_info.GetKind())
            return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_PARSE, name);
        e.ClearValue();
        Xe_Script* script = static_cast<Xe_ScriptContext*>(context)->Xe_ScriptContext::GetScript();
        if (script) {
            Xe_ExprCallSlot& slot = op.m_call;
            Xe_ScriptFunc* f;
            if (slot.serial == script->GetSerial() && slot.generation == script->GetFuncGeneration()) {
                f = slot.function;
            } else {
                f = script->GetFunc(name);
                slot.serial = script->GetSerial();
                slot.generation = script->GetFuncGeneration();
                slot.function = f;
            }
            if (f) {
                e.m_info.SetScriptFunc(context, name, f);
                return 0;
            }
        }
        // Every scope up to the first other context has the same script.
        Xe_ExprObject* beyond = context;
        while (beyond && beyond->IsPlainScope()) {
            Xe_ExprObject* up = beyond->GetParentCtx();
            if (up && up->IsPlainScope() &&
                static_cast<Xe_ScriptContext*>(up)->Xe_ScriptContext::GetScript() != script) {
                // Scopes of another script in between: ask the chain as it is.
                return CallAnswered(e, op, context->GetMethodType(name, e.m_info));
            }
            beyond = up;
        }
        return CallAnswered(e, op,
                            beyond ? beyond->GetMethodType(name, e.m_info) : XE_EXPR_NOTFOUND);
    }

    // The built-in the op's name calls; the table of built-ins changes only when a
    // host puts another in place, which its generation tells.
    static Xe_ExprIntFuncPtr Builtin(const Xe_ExprOp& op) {
        Xe_ExprCallSlot& slot = op.m_call;
        const unsigned int generation = Xe_ExprObject::GetIntFuncGeneration();
        if (slot.builtinGeneration != generation) {
            slot.builtin = Xe_ExprObject::GetIntFunc(op.m_strText);
            slot.builtinGeneration = generation;
        }
        return slot.builtin;
    }

    // The entry takes the info the lookup filled, else what the answer means.
    LONG CallAnswered(Xe_ExprStackObj& e, const Xe_ExprOp& op, int mt) {
        const Xe_WString& name = op.m_strText;
        if (e.m_info.GetKind()) return 0;
        switch (mt) {
        case XE_EXPR_KIND_METHOD: {
            Xe_Object::Xe_MethodFunc m = nullptr;
            if (!context->GetMethodInfo(name, m)) m = nullptr;
            e.m_info.SetObjMethod(context, name, m);
            return 0;
        }
        case XE_EXPR_KIND_SCRIPTFUNC:
            ScriptFunc(e, context, name);
            return 0;
        case XE_EXPR_KIND_EXTAPI:
            e.m_info.SetScriptFunc(nullptr, name, nullptr);
            return 0;
        default:
            break;
        }
        if (Xe_ExprIntFuncPtr f = Builtin(op)) {
            e.m_info.SetIntFunc(nullptr, name, f);
            return 0;
        }
        Xe_Object* self = context ? context->GetSelfContainer() : nullptr;
        if (!self) return 0;
        int index = 0;
        Xe_Object::Xe_PropGetter g = nullptr;
        Xe_Object::Xe_PropSetter s = nullptr;
        if (self->GetPropertyInfo(name, index, g, s)) {
            e.m_info.SetObjProp(self, name, index, g, s);
            return 0;
        }
        return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_FUNCTION, name);
    }

    LONG Ref(Xe_ExprStackObj& e) {
        if (e.m_info.GetKind()) return -1;
        e.ClearValue();
        e.m_info.SetRefMark();
        return 0;
    }

    // A built-in called with the entry's value as its first argument.
    bool ValueBuiltin(Xe_ExprStackObj& e, const Xe_WString& name, const Xe_Variant& first,
                      Xe_ExprObject* owner) {
        Xe_ExprIntFuncPtr f = Xe_ExprObject::GetIntFunc(name);
        if (!f) return false;
        Xe_Variant receiver(first);
        e.ClearValue();
        e.m_info.SetIntFunc(owner, name, f);
        e.m_args.Add(receiver);
        return true;
    }

    // Binds a member of an object: a method when called, else a property (an unknown
    // name binds with no accessors, so the read reports it).
    static void BindObjMember(Xe_ExprStackObj& e, Xe_Object* obj, const Xe_WString& name, bool paren) {
        if (paren) {
            Xe_Object::Xe_MethodFunc m = nullptr;
            if (!obj || !obj->GetMethodInfo(name, m)) m = nullptr;
            e.m_info.SetObjMethod(nullptr, name, m);
            return;
        }
        int index = 0;
        Xe_Object::Xe_PropGetter g = nullptr;
        Xe_Object::Xe_PropSetter s = nullptr;
        if (!obj || !obj->GetPropertyInfo(name, index, g, s)) {
            index = 0;
            g = nullptr;
            s = nullptr;
        }
        e.m_info.SetObjProp(nullptr, name, index, g, s);
    }

    LONG Member(Xe_ExprStackObj& e, const Xe_WString& name, bool paren) {
        Xe_Variant v;
        switch (e.m_info.GetKind()) {
        case XE_EXPR_KIND_SCRIPTFUNC:
        case XE_EXPR_KIND_INTFUNC:
        case XE_EXPR_KIND_REF:
        case XE_EXPR_KIND_VARIABLE:
        case XE_EXPR_KIND_VARINDEX:
        case XE_EXPR_KIND_AUTOVAR:
        case XE_EXPR_KIND_AGGREGATE:
        case XE_EXPR_KIND_PROPERTY:
        case XE_EXPR_KIND_METHOD:
        case XE_EXPR_KIND_OBJINDEX: {
            LONG rc = MakeValue(e, context, v);
            if (rc) return rc;
            break;
        }
        default:
            break;
        }
        switch (e.m_info.GetKind()) {
        case XE_EXPR_KIND_NONE:
        case XE_EXPR_KIND_VALUE: {
            Xe_Variant value;
            if (e.m_info.GetKind()) value.Set(e.m_info.GetValue());
            if (ValueBuiltin(e, name, value, nullptr)) return 0;
            if (!paren) return -1;
            return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_METHOD, text, u"");
        }
        case XE_EXPR_KIND_DATASET: {
            Xe_Object* obj = e.m_info.GetObjectW().GetObjectW();
            Xe_ExprDataset* ds = obj ? dynamic_cast<Xe_ExprDataset*>(obj) : nullptr;
            if (!paren && ds && ds->IsColumn(name))
                e.m_info.SetColumn(nullptr, name, ds->GetRowPosition());
            else
                BindObjMember(e, obj, name, paren);
            return 0;
        }
        case XE_EXPR_KIND_COLUMN: {
            if (!paren) {
                e.m_info.SetColumnProp(name);
                return 0;
            }
            LONG rc = Read(e, context, v, 0);
            if (rc) return rc;
            if (ValueBuiltin(e, name, v, nullptr)) return 0;
            return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_METHOD, u"COLUMN", name);
        }
        case XE_EXPR_KIND_COMPONENT: {
            Xe_Object* obj = e.m_info.GetObjectW().GetObjectW();
            BindObjMember(e, obj, name, paren);
            return 0;
        }
        case XE_EXPR_KIND_COMPOSIT:
            return paren ? CompositCall(e, name) : CompositName(e, name);
        default:
            e.ClearValue();
            return 0;
        }
    }

    LONG CompositName(Xe_ExprStackObj& e, const Xe_WString& name) {
        Xe_ExprObject* d = AsContext(e.m_info.GetObjectW().GetContext());
        if (!d) return -1;
        Xe_ExprObjInfo info;
        int kind = d->GetVarType(name, info);
        if (info.GetKind() && info.GetKind() == kind) {
            e.ClearValue();
            e.m_info.Set(info);
            return 0;
        }
        e.ClearValue();
        return ByKind(e, d, name, kind, true);
    }

    LONG CompositCall(Xe_ExprStackObj& e, const Xe_WString& name) {
        Xe_ExprObject* d = AsContext(e.m_info.GetObjectW().GetContext());
        if (!d) return -1;
        Xe_ExprObjInfo info;
        int mt = d->GetMethodType(name, info);
        if (info.GetKind() && info.GetKind() == mt) {
            e.ClearValue();
            e.m_info.Set(info);
            return 0;
        }
        if (mt == XE_EXPR_KIND_METHOD) {
            Xe_Object::Xe_MethodFunc m = nullptr;
            if (!d->GetMethodInfo(name, m)) m = nullptr;
            e.m_info.SetObjMethod(nullptr, name, m);
            return 0;
        }
        if (mt == XE_EXPR_KIND_SCRIPTFUNC) {
            e.ClearValue();
            ScriptFunc(e, d, name);
            return 0;
        }
        if (Xe_ExprIntFuncPtr f = Xe_ExprObject::GetIntFunc(name)) {
            e.ClearValue();
            e.m_info.SetIntFunc(d, name, f);
            return 0;
        }
        Xe_Object* self = d->GetSelfContainer();
        int index = 0;
        Xe_Object::Xe_PropGetter g = nullptr;
        Xe_Object::Xe_PropSetter s = nullptr;
        if (self && self->GetPropertyInfo(name, index, g, s)) {
            e.ClearValue();
            e.m_info.SetObjProp(self, name, index, g, s);
            return 0;
        }
        return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_METHOD, d->GetID(), name);
    }
};

// The op's slot made current for a bound context: a column's index found again
// once the dataset's columns changed. False: the name is none of the context's.
bool RowSlot(Xe_DatasetCtx* ctx, const Xe_ExprOp& op) {
    Xe_ExprRowSlot& slot = op.m_row;
    if (slot.kind == Xe_ExprRowSlot::COLUMN) {
        ULONGLONG columns;
        unsigned int constants;
        ctx->GetRowColumnStamp(columns, constants);
        if (columns != slot.columns || constants != slot.constants)
            slot.kind = Xe_ExprRowSlot::UNKNOWN;
    }
    if (slot.kind == Xe_ExprRowSlot::UNKNOWN) {
        int word = -1, column = -1;
        const int kind = ctx->FindRowName(op.m_strText, word, column);
        if (!kind) return false;
        slot.kind = (signed char)kind;
        slot.word = word;
        slot.column = column;
        ctx->GetRowColumnStamp(slot.columns, slot.constants);
    }
    return true;
}

// Binds operand ops into a stack entry: literals, names (through the
// interpreter's scopes, the dataset-row context or the context's own lookup),
// calls, the ref word and members. Shared by the walk of the stack code and the
// leaves of the value code, so both bind a name exactly alike.
class Binder {
public:
    Binder(const Xe_ExprOpList& ops, Xe_ExprObject* context, int& state, const Xe_WString& text,
           bool toEntry)
        : m_ops(ops), m_context(context), m_resolver{context, state, text}, m_toEntry(toEntry),
          m_count(ops.GetCount()) {}

    Resolver& GetResolver() { return m_resolver; }

    // The operand op at index at into e, the entry at stack level sp; the op's
    // index may be moved to the end (an op that ends the walk).
    LONG Operand(Xe_ExprStackObj& e, const Xe_ExprOp& op, int& i, int sp) {
        m_sp = sp;
        return Bind(e, op, i);
    }

    // A name of a function's frame: a local bound as a scope's variable is, else
    // what lies beyond the frame answers.
    LONG FrameName(Xe_ExprStackObj& e, const Xe_ExprOp& op, int at, int sp, Xe_Variable* v,
                   Xe_ExprObject* beyond) {
        m_sp = sp;
        if (!v) return m_resolver.NameBeyond(e, op.m_strText, beyond);
        return ScopeVariableAt(e, op, at, v);
    }
    LONG FrameCall(Xe_ExprStackObj& e, const Xe_ExprOp& op, int sp) {
        m_sp = sp;
        return m_resolver.ScopeCall(e, op);
    }

    // A name the context's own lookup answered with kind (and info, when it filled
    // it) made the entry Operand makes of it.
    LONG Answered(Xe_ExprStackObj& e, const Xe_ExprOp& op, int at, int sp, int kind,
                  const Xe_ExprObjInfo& info) {
        m_sp = sp;
        e.ClearValue();
        if (info.GetKind()) e.m_info.Set(info);
        LONG rc = m_resolver.Answered(e, op.m_strText, kind);
        if (!rc) KeepColumnIndex(e, at);
        return rc;
    }

    void KnowRowContext(int8_t known) { m_rowContext = known; }
    // The context is the dataset-row context itself (not a class built on it, which
    // may answer names its own way).
    bool IsRowContext() {
        if (m_rowContext < 0)
            m_rowContext = m_context && typeid(*m_context) == typeid(Xe_DatasetCtx) ? 1 : 0;
        return m_rowContext == 1;
    }

    unsigned short CodeAt(int i) const { return i < m_count ? m_ops.GetItem(i)->m_nCode : 0; }

protected:
    // ---- operands: literals, names, calls, the ref word, members
    LONG Bind(Xe_ExprStackObj& e, const Xe_ExprOp& op, int& i) {
        switch (op.m_nCode) {
        case XE_OP_CONST:
        case XE_OP_STRING:
        case XE_OP_INTEGER:
        case XE_OP_DECIMAL:
            OpValue(op, e.ResetValue());
            return 0;
        case XE_OP_NAME: {
            if (m_context && m_context->IsPlainScope()) return ScopeName(e, op, i);
            LONG rc = 0;
            if (IsRowContext() && RowName(e, op, i, rc)) return rc;
            rc = m_resolver.Name(e, op.m_strText);
            if (!rc) KeepColumnIndex(e, i);
            return rc;
        }
        case XE_OP_CALL:
            if (m_context && m_context->IsPlainScope()) return m_resolver.ScopeCall(e, op);
            return m_resolver.Call(e, op, IsRowContext());
        case XE_OP_REF:
            return m_resolver.Ref(e);
        case XE_OP_MEMBER:
        case XE_OP_MEMBERCALL:
            return m_resolver.Member(e, op.m_strText, op.m_nCode == XE_OP_MEMBERCALL);
        default:
            i = m_count;
            return 0;
        }
    }

    // A name looked up from one of the interpreter's scopes. A variable read at
    // once by the operator that follows is read here, into a value, as that operator
    // would read it.
    LONG ScopeName(Xe_ExprStackObj& e, const Xe_ExprOp& op, int at) {
        Xe_ExprObject* beyond = nullptr;
        Xe_Variable* v = xe_scope::Find(m_context, op.m_strText, &op.m_slot, beyond);
        if (!v) return m_resolver.NameBeyond(e, op.m_strText, beyond);
        return ScopeVariableAt(e, op, at, v);
    }
    LONG ScopeVariableAt(Xe_ExprStackObj& e, const Xe_ExprOp& op, int at, Xe_Variable* v) {
        const Xe_Variant& value = v->GetVar();
        const unsigned short next = CodeAt(at + 1);
        if ((next & 0xF000) == 0x3000 && next != XE_OP_INDEX && next != XE_OP_GROUP &&
            value.vt != XE_VAR_OBJECT && value.vt != XE_VAR_REFERENCE) {
            e.ResetValue().Set(value);
            return 0;
        }
        m_resolver.ScopeVariable(e, op.m_strText, v);
        return 0;
    }

    // A name of a bound dataset-row context kept in the op's slot: "curdata", a
    // word or a column, made into the entry the context's lookup makes; a word or
    // a cell that the operator after it reads at once is read here, as that
    // operator would read it. False: the context's own lookup answers.
    bool RowName(Xe_ExprStackObj& e, const Xe_ExprOp& op, int at, LONG& rc) {
        auto* ctx = static_cast<Xe_DatasetCtx*>(m_context);
        if (!ctx->IsBound() || !RowSlot(ctx, op)) return false;
        const Xe_ExprRowSlot& slot = op.m_row;
        const Xe_WString& name = op.m_strText;
        rc = 0;
        const unsigned short next = CodeAt(at + 1);
        const bool readNow =
            (next & 0xF000) == 0x3000 && next != XE_OP_INDEX && next != XE_OP_GROUP;
        Xe_ExprDataset& ds = ctx->GetDatasetObject();
        switch (slot.kind) {
        case Xe_ExprRowSlot::CURDATA:
            e.ClearValue();
            e.m_info.SetDataset(&ds);
            return true;
        case Xe_ExprRowSlot::WORD: {
            Xe_Object::Xe_PropGetter getter = Xe_DatasetCtx::GetSimplePropMap()[slot.word].getter;
            if (!readNow) {
                e.ClearValue();
                e.m_info.SetObjProp(ctx, name, 0, getter, nullptr);
                return true;
            }
            Xe_Variant& v = e.ResetValue();
            rc = (ctx->*getter)(&e.m_args, v);
            if (!rc) rc = ObjectValue(e);
            return true;
        }
        default:
            if (readNow && ds.HasDataset()) {
                XeReadColumnCell(&ds, ds.GetRowIdx(), slot.column, e.ResetValue());
                rc = ObjectValue(e);
                return true;
            }
            e.ClearValue();
            e.m_info.SetColumn(&ds, name, -1);
            e.m_info.GetObjColumn().index = slot.column;
            KeepColumnIndex(e, at);
            return true;
        }
    }

    // A value entry holding an object becomes that object's entry, as a read into a
    // value makes it.
    LONG ObjectValue(Xe_ExprStackObj& e) {
        const Xe_Variant& v = e.m_info.GetValue();
        if (v.vt == XE_VAR_REFERENCE) {
            Xe_Variant keep(v);
            e.TakeValue(keep);
            return 0;
        }
        if (v.vt != XE_VAR_OBJECT) return 0;
        Xe_ObjectHolder holder(*v.GetConstObject());
        return e.FromObject(m_context, &holder);
    }

    // The index the lookup of a column found serves the read only when that read is
    // the very next thing done: the next op is an operator that reads its left
    // operand at once, or the name is the whole expression read into a value.
    void KeepColumnIndex(Xe_ExprStackObj& e, int at) {
        if (e.m_info.GetKind() != XE_EXPR_KIND_COLUMN) return;
        Xe_ExprObjColumn& col = e.m_info.GetObjColumn();
        if (col.index < 0) return;
        const unsigned short next = CodeAt(at + 1);
        const bool readNow = ((next & 0xF000) == 0x3000 && next != XE_OP_INDEX) ||
                             (next == XE_OP_END && at + 2 == m_count && m_sp == 0 && !m_toEntry);
        if (!readNow) col.index = -1;
    }

    const Xe_ExprOpList& m_ops;
    Xe_ExprObject* m_context;
    Resolver m_resolver;
    const bool m_toEntry;
    const int m_count;
    int m_rowContext = -1;
    int m_sp = 0;
};

} // namespace
namespace xe_code {

LONG StepPostfix(Xe_ExprStackObj& e, Xe_ExprObject* context, unsigned short code) {
    Xe_Variant v;
    e.GetStaticValue(context, v);
    if (IsBlobOrArray(v)) return 0;
    const LONG before = v.ToInteger();
    // Steps wrap in 32 bits, as integer arithmetic does.
    Xe_Variant stepped((LONG)(code == XE_OP_POSTINC ? (uint32_t)before + 1u : (uint32_t)before - 1u));
    LONG rc = e.SetObjValue(context, stepped);
    if (rc) return rc;
    e.SetValueType(Xe_Variant(before));
    return 0;
}

LONG StepPrefix(Xe_ExprStackObj& top, Xe_ExprStackObj& below, Xe_ExprObject* context,
                unsigned short code) {
    Xe_Variant v;
    top.GetStaticValue(context, v);
    if (!IsBlobOrArray(v)) {
        const LONG n = v.ToInteger();
        Xe_Variant stepped((LONG)(code == XE_OP_PREINC ? (uint32_t)n + 1u : (uint32_t)n - 1u));
        LONG rc = top.SetObjValue(context, stepped);
        if (rc) return rc;
    }
    below.SetObject(top);
    return 0;
}

LONG StepIndex(Xe_ExprStackObj& top, Xe_ExprStackObj& below, Xe_ExprObject* context) {
    Xe_Variant v;
    top.GetStaticValue(context, v);
    int index = -1;
    Xe_WString key;
    if (v.vt == XE_VAR_INTEGER || v.vt == XE_VAR_DECIMAL) index = v.ToInteger();
    else if (v.vt != XE_VAR_NULL) key = v.ToString();
    LONG rc = 0;
    Xe_Variant scratch;
    switch (below.m_info.GetKind()) {
    case XE_EXPR_KIND_VALUE:
    case XE_EXPR_KIND_SCRIPTFUNC:
    case XE_EXPR_KIND_INTFUNC:
    case XE_EXPR_KIND_REF:
    case XE_EXPR_KIND_VARINDEX:
    case XE_EXPR_KIND_PROPERTY:
    case XE_EXPR_KIND_METHOD:
    case XE_EXPR_KIND_OBJINDEX:
        rc = MakeValue(below, context, scratch);
        break;
    default:
        break;
    }
    if (rc) return rc;
    switch (below.m_info.GetKind()) {
    case XE_EXPR_KIND_VARIABLE:
    case XE_EXPR_KIND_DATASET:
    case XE_EXPR_KIND_COMPONENT:
    case XE_EXPR_KIND_COMPOSIT:
        below.m_info.SetIndexed();
        below.m_nIndex = index;
        below.m_strKey = key;
        break;
    case XE_EXPR_KIND_COLUMN: {
        Xe_ExprObjColumn& col = below.m_info.GetObjColumn();
        if (index >= 0) col.row = index;
        else if (!key.IsEmpty() && col.column.IsEmpty()) col.column = key;
        break;
    }
    default: {
        Xe_Variant item;
        if (below.m_info.GetKind() == XE_EXPR_KIND_VALUE && index >= 0) {
            const Xe_Variant& base = below.m_info.GetValue();
            if (base.vt == XE_VAR_STRING) {
                if (index < base.GetConstStr()->GetLength()) {
                    WCHAR ch = base.GetConstStr()->GetAt(index);
                    item.Set(&ch, 1);
                }
            } else if (base.vt == XE_VAR_ARRAY) {
                if (const Xe_Variant* it = base.GetConstArray()->GetItem(index)) item.Set(*it);
            }
        }
        if (item.vt == XE_VAR_OBJECT) {
            Xe_ObjectHolder holder(*item.GetConstObject());
            rc = below.FromObject(context, &holder);
        } else {
            below.SetValueType(item);
        }
        break;
    }
    }
    return rc;
}

void FixArgument(const Xe_ExprStackObj& top, Xe_Variant& v) {
    // A reference into top's own arguments (the marker of a temporary) dies with
    // top: the value goes instead.
    if (v.vt == XE_VAR_REFERENCE && RefersInto(top.m_args, v)) {
        Xe_Variant held;
        held.Set(v);
        v.Clear();
        v.Set(held);
    }
}

LONG Finish(Xe_ExprStackObj& base, Xe_ExprObject* context, Xe_Variant& result) {
    const unsigned short kind = base.m_info.GetKind();
    if (kind == XE_EXPR_KIND_NONE) {
        result.Clear();
        return 0;
    }
    if (kind == XE_EXPR_KIND_VALUE) {
        result.Clear();
        result.Set(base.m_info.GetValue());
        return 0;
    }
    LONG rc = base.GetObjValue(context, result, 0);
    if (kind == XE_EXPR_KIND_REF && result.vt == XE_VAR_REFERENCE) {
        // The marker's arguments go back with the stack: the result keeps the value
        // they stand for, never an address into them.
        const Xe_Variant* target = result.GetConstReference();
        while (target && target->vt == XE_VAR_REFERENCE) target = target->GetConstReference();
        Xe_Variant keep;
        if (target) keep.Set(*target);
        result.Clear();
        result.Set(keep);
    }
    return CheckHost(base, context, rc, true);
}

LONG BindOp(const ExprInfo& x, Xe_ExprObject* context, Xe_ExprStackObj& e, int at, int sp) {
    Binder binder(*x.ops, context, *x.state, *x.text, x.toEntry);
    int i = at;
    return binder.Operand(e, *x.ops->GetItem(at), i, sp);
}

int ReadName(const ExprInfo& x, Xe_ExprObject* context, int8_t& rowCtx, EvalStack& stack,
             int at, int sp, int flavor, Xe_Variant& dst, LONG& rc, const Xe_Variant** lent) {
    const Xe_ExprOp& op = *x.ops->GetItem(at);
    const Xe_WString& name = op.m_strText;
    if (rowCtx < 0) rowCtx = typeid(*context) == typeid(Xe_DatasetCtx) ? 1 : 0;
    if (rowCtx) {
        auto* ctx = static_cast<Xe_DatasetCtx*>(context);
        if (!ctx->IsBound() || !RowSlot(ctx, op)) return 0;
        const Xe_ExprRowSlot& slot = op.m_row;
        if (slot.kind != Xe_ExprRowSlot::COLUMN) return 0;
        Xe_ExprDataset& ds = ctx->GetDatasetObject();
        if (!ds.HasDataset()) return 0;
        if (lent && !ds.IsOriginalRow()) {
            // The cell itself where reading it in place gives what its copy would.
            const Xe_Dataset* data = ds.GetDataset();
            const int row = ds.GetRowIdx();
            if (data->LendsCellAt(row)) {
                // A cell of a row stored by kind comes as a copy in dst, so that a row
                // expression never lays the rows it reads out as variants.
                const Xe_Variant* cell = data->PeekColumn(row, slot.column, dst);
                if (!cell) cell = &Xe_Variant::_XeNullVariant;
                if (cell == &dst) {
                    rc = 0;
                    return 1;
                }
                if (cell->vt != XE_VAR_OBJECT && cell->vt != XE_VAR_REFERENCE) {
                    *lent = cell;
                    rc = 0;
                    return 3;
                }
            }
        }
        XeReadColumnCell(&ds, ds.GetRowIdx(), slot.column, dst);
        // An object or a reference takes the entry's road (the cell read again).
        if (flavor != F_FINAL && (dst.vt == XE_VAR_OBJECT || dst.vt == XE_VAR_REFERENCE)) {
            dst.Clear();
            return 0;
        }
        rc = 0;
        return 1;
    }
    // The entry is taken only when the name is no plain column.
    Xe_ExprObjInfo info;
    const int kind = Xe_ExprUtil::GetExprVarType(context, name, info);
    if (info.GetKind() || kind != XE_EXPR_KIND_COLUMN) {
        Binder binder(*x.ops, context, *x.state, *x.text, x.toEntry);
        binder.KnowRowContext(0);
        rc = binder.Answered(stack.At(sp), op, at, sp, kind, info);
        return 2;
    }
    // The column entry's read: its dataset's cell of the current row.
    Xe_ExprDataset* ds = context->GetDefaultDataset();
    rc = 0;
    dst.Clear();
    if (!ds || !ds->HasDataset()) return 1;
    const int row = ds->GetRowIdx();
    const int column = ds->DsGetColIndex(name);
    if (column < 0) {
        Xe_ExprStackObj& e = stack.At(sp);
        e.ClearValue();
        e.m_info.SetColumn(ds, name, -1);
        rc = XE_EXPR_REPORT(context, XE_ERR_SCRIPT_COLUMN, e.GetObjID(), name);
        return 1;
    }
    XeReadColumnCell(ds, row, column, dst);
    if (flavor != F_FINAL && (dst.vt == XE_VAR_OBJECT || dst.vt == XE_VAR_REFERENCE)) {
        // made the entry's value, read as the operator reads an object
        stack.At(sp).ResetValue().Set(dst);
        dst.Clear();
        return 2;
    }
    return 1;
}

LONG BindFrameName(const ExprInfo& x, Xe_ExprObject* context, Xe_Variable* local,
                   Xe_ExprObject* beyond, Xe_ExprStackObj& e, int at, int sp) {
    Binder binder(*x.ops, context, *x.state, *x.text, x.toEntry);
    return binder.FrameName(e, *x.ops->GetItem(at), at, sp, local, beyond);
}

LONG BindFrameCall(const ExprInfo& x, Xe_ExprObject* context, Xe_ExprStackObj& e, int at, int sp) {
    Binder binder(*x.ops, context, *x.state, *x.text, x.toEntry);
    return binder.FrameCall(e, *x.ops->GetItem(at), sp);
}

} // namespace xe_code

// ---------------------------------------------------------------- Xe_Expr

struct Xe_ExprCode {
    std::unique_ptr<xe_code::Unit> value; // read into a value
    std::unique_ptr<xe_code::Unit> entry; // left an entry
};

int XeExprStackPoolFree() { return g_stackPool.FreeCount(); }

void Xe_Expr::DropCode() {
    delete m_pCode;
    m_pCode = nullptr;
}

LONG Xe_Expr::ExecExpr(Xe_ExprObject* context, Xe_Variant& result) {
    if (m_nState == XE_EXPR_CONSTANT) {
        xe_code::OpValue(*GetFirstOp(), result);
        return 0;
    }
    if (!context) {
        if (m_nState != XE_EXPR_TRACE) result.Clear();
        return 0;
    }
    if (m_nState == XE_EXPR_TRACE && !context->IsDebugTraceMode()) return 0;
    if (m_nState == XE_EXPR_SINGLENAME && typeid(*context) == typeid(Xe_DatasetCtx)) {
        // A column of the row: its cell, as the compiled read of the name gives it.
        auto* row = static_cast<Xe_DatasetCtx*>(context);
        const Xe_ExprOp& op = *GetFirstOp();
        if (row->IsBound() && RowSlot(row, op) && op.m_row.kind == Xe_ExprRowSlot::COLUMN) {
            Xe_ExprDataset& ds = row->GetDatasetObject();
            if (ds.HasDataset()) {
                result.Clear();
                XeReadColumnCell(&ds, ds.GetRowIdx(), op.m_row.column, result);
                return 0;
            }
        }
    }
    if (m_nState == XE_EXPR_SINGLEVAR) {
        const Xe_ExprOp* first = GetFirstOp();
        const Xe_WString& name = first->m_strText;
        Xe_Variable* variable = nullptr;
        result.Clear();
        LONG rc;
        if (context->IsPlainScope()) {
            Xe_ExprObject* beyond = nullptr;
            variable = xe_scope::Find(context, name, &first->m_slot, beyond);
            if (variable) rc = 0;
            else rc = beyond ? beyond->GetCtxVar(name, &variable, &result) : XE_EXPR_NOTFOUND;
        } else {
            rc = context->GetCtxVar(name, &variable, &result);
        }
        if (rc) {
            result.Clear();
            XE_EXPR_REPORT(context, XE_ERR_SCRIPT_VARIABLE, name);
            return XE_ERR_SCRIPT_VARIABLE;
        }
        if (variable) {
            result.Clear();
            result.Set(variable->GetVar());
        }
        return 0;
    }
    LONG rc = Run(context, nullptr, &result);
    if (rc && rc != XE_EXPR_CHECKHOST) result.Clear();
    return rc;
}

LONG Xe_Expr::ExecExprObj(Xe_ExprObject* context, Xe_ExprStackObj& out) {
    LONG rc = Run(context, &out, nullptr);
    if (rc == 0) out.m_info.SetStackOp(XE_OP_END);
    return rc;
}

LONG Xe_Expr::RunList(Xe_ExprObject* context, Xe_Variant& list) {
    Xe_VariantList values;
    Xe_WStrList items;
    if (!m_strExpr.IsEmpty()) items.Parse(m_strExpr, u",", 0, 0, 1, 0, 1, 1);
    if (t_listDepth >= MAX_LIST_DEPTH)
        return XE_EXPR_REPORT(context, XE_ERR_EXPR_SYNTAX, m_strExpr, u"[]");
    ++t_listDepth;
    LONG rc = 0;
    for (int i = 0, n = items.Count(); i < n && !rc; ++i) {
        Xe_Expr item(*items.GetItemNN(i));
        Xe_Variant v;
        rc = item.ExecExpr(context, v);
        if (!rc) values.Add(v);
    }
    --t_listDepth;
    if (rc) return rc;
    list.Clear();
    list.Set(values);
    return 0;
}

// Evaluates the expression; the final entry is copied to out, or read into result.
LONG Xe_Expr::Run(Xe_ExprObject* context, Xe_ExprStackObj* out, Xe_Variant* result) {
    if (m_nState == XE_EXPR_UNCOMPILED) {
        Xe_WString error;
        LONG rc = Parse(error, nullptr);
        if (rc < 0) {
            XE_EXPR_REPORT(context, XE_ERR_EXPR_SYNTAX, error, m_strExpr);
            return rc;
        }
    }
    switch (m_nState) {
    case XE_EXPR_EMPTY:
        if (result) result->Clear();
        return 0;
    case XE_EXPR_CONSTANT: {
        Xe_Variant v;
        xe_code::OpValue(*GetFirstOp(), v);
        if (result) result->Set(v);
        else out->SetValueType(v);
        return 0;
    }
    case XE_EXPR_TRACE:
        if (!context || !context->IsDebugTraceMode()) return 0;
        break;
    case XE_EXPR_SINGLEVAR:
        if (out) {
            out->ClearValue();
            out->m_info.SetVarType(nullptr, GetFirstOp()->m_strText, nullptr);
            return 0;
        }
        break;
    case XE_EXPR_LIST: {
        Xe_Variant list;
        LONG rc = RunList(context, list);
        if (rc) return rc;
        if (result) {
            result->Clear();
            result->Set(list);
        } else {
            out->SetValueType(list);
        }
        return 0;
    }
    default:
        if (m_nState < 0) return m_nState;
        break;
    }
    if (!m_pCode) m_pCode = new Xe_ExprCode;
    std::unique_ptr<xe_code::Unit>& unit = result ? m_pCode->value : m_pCode->entry;
    if (!unit)
        unit = xe_code::CompileExpr(m_opList, &m_nState, &m_strExpr,
                                    result ? xe_code::SINK_VALUE : xe_code::SINK_ENTRY);
    return xe_code::RunExpr(*unit, context, result, out);
}
