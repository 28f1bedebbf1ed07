// The machine that runs compiled code: registers of plain values, a function's
// slots, the pooled entries of the evaluation stack, and one loop over the
// instructions in which calls of script functions push and pop frames without
// nesting native calls.
#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "XeScriptLib/Xe_DatasetCtx.h"
#include "scriptlib/Xe_ExprPrivate.h"
#include "XeClassLib/Xe_MessageList.h"
#include "scriptlib/Xe_ScriptCode.h"
#include "XeClassLib/Xe_VarOperators.h"

namespace xe_code {

namespace {

// The 32-bit value of an INTEGER variant (its value area starts with it).
inline LONG IntOf(const Xe_Variant& v) {
    LONG n;
    std::memcpy(&n, v.GetConstStr(), sizeof n);
    return n;
}

// A variant moved as its bytes (the value kinds hold no pointer to themselves);
// from is left empty.
inline void MoveInto(Xe_Variant& to, Xe_Variant& from) {
    if (&to == &from) return;
    to.Clear();
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof to);
    from.Init();
}

// A copy into a register (never written through a reference it held).
inline void CopyInto(Xe_Variant& to, const Xe_Variant& from) {
    if (to.vt == XE_VAR_REFERENCE) to.Init();
    to.Set(from);
}

inline bool HoldsResource(const Xe_Variant& v) {
    return v.vt == XE_VAR_STRING || v.vt == XE_VAR_BLOB || v.vt == XE_VAR_ARRAY ||
           v.vt == XE_VAR_OBJECT;
}

inline const Xe_Variant* Follow(const Xe_Variant* v) {
    while (v && v->vt == XE_VAR_REFERENCE) v = v->GetConstReference();
    return v;
}

// A variable's value read by copy, as a bound variable is read: an object no
// longer valid is reported and read as empty.
void ReadVariable(const Xe_Variable& var, Xe_Variant& dst, Frame* f) {
    CopyInto(dst, var.GetVar());
    if (dst.vt == XE_VAR_OBJECT && !dst.GetConstObject()->IsValid()) {
        XE_EXPR_REPORT(Ctx(f), XE_ERR_SCRIPT_OBJECT, u"InvalidObject");
        dst.Clear();
    }
}

// An entry read into a register as the stack evaluator reads it at a step.
LONG ReadEntry(Xe_ExprStackObj& e, Xe_ExprObject* context, int flavor, bool byRef,
               Xe_Variant& dst) {
    switch (flavor) {
    case F_LEFT: {
        Xe_Variant scratch;
        LONG rc = MakeValue(e, context, scratch);
        if (rc) return rc;
        if (e.m_info.GetKind() == XE_EXPR_KIND_VALUE) {
            MoveInto(dst, e.m_info.GetValue());
            return 0;
        }
        // An object value made the entry the object's: read back as an operand.
        const Xe_Variant* v = nullptr;
        rc = ReadOperand(e, context, scratch, v);
        if (rc) return rc;
        if (v == &scratch) MoveInto(dst, scratch);
        else CopyInto(dst, *v);
        return 0;
    }
    case F_RIGHT: {
        Xe_Variant scratch;
        const Xe_Variant* v = nullptr;
        LONG rc = ReadOperand(e, context, scratch, v);
        if (rc) return rc;
        if (v == &scratch) {
            MoveInto(dst, scratch);
        } else {
            dst.Clear();
            dst.Set(*v);
        }
        return 0;
    }
    case F_ARG: {
        Xe_Variant v;
        LONG rc = Read(e, context, v, byRef ? 1 : 0);
        if (rc) return rc;
        FixArgument(e, v);
        dst.Clear();
        if (v.vt == XE_VAR_REFERENCE) dst.SetReference(v.GetConstReference());
        else MoveInto(dst, v);
        return 0;
    }
    default: {
        Xe_Variant v;
        LONG rc = Finish(e, context, v);
        MoveInto(dst, v);
        return rc;
    }
    }
}

// An object operand becomes the object's entry, which refuses one no longer valid,
// and is read back as the entry would be.
LONG ValueCheck(Xe_Variant& v, Xe_ExprObject* context) {
    if (v.vt != XE_VAR_OBJECT) return 0;
    Xe_ExprStackObj e;
    Xe_ObjectHolder holder(*v.GetConstObject());
    LONG rc = e.FromObject(context, &holder);
    if (rc) return rc;
    Xe_Variant scratch;
    const Xe_Variant* out = nullptr;
    rc = ReadOperand(e, context, scratch, out);
    if (rc) return rc;
    Xe_Variant copy(*out);
    MoveInto(v, copy);
    return 0;
}

// An index as the step takes it: an INTEGER (a number), a STRING (a key) or null.
void NormalizeIndex(Xe_Variant& v) {
    if (v.vt == XE_VAR_OBJECT) {
        const WCHAR* dp = v.GetConstObject()->GetDefaultProp();
        if (dp) {
            Xe_Variant prop;
            if (v.GetConstObject()->GetProperty(Xe_WString(dp), nullptr, prop) != 0) prop.Clear();
            v.Clear();
            v.Set(prop);
        }
    }
    if (v.vt == XE_VAR_INTEGER) return;
    if (v.vt == XE_VAR_DECIMAL) {
        const LONG n = v.ToInteger();
        v.Clear();
        v.Set(n);
        return;
    }
    if (v.vt == XE_VAR_NULL) return;
    Xe_WString key = v.ToString();
    v.Clear();
    v.Set(key);
}

// The indexed entry of a local, as the step makes it.
void IndexedEntry(Xe_ExprStackObj& e, const NameRef& ref, Xe_Variable* v, const Xe_Variant& index) {
    e.ClearValue();
    e.m_info.SetVarType(nullptr, ref.name, v);
    e.m_info.SetIndexed();
    e.m_nIndex = index.vt == XE_VAR_INTEGER ? IntOf(index) : -1;
    if (index.vt == XE_VAR_STRING) e.m_strKey = *index.GetConstStr();
}

// Steps wrap in 32 bits, as integer arithmetic does.
LONG StepInteger(const Xe_Variant& v, bool up) {
    const uint32_t n = (uint32_t)v.ToInteger();
    return (LONG)(up ? n + 1u : n - 1u);
}

void ApplyOp(int index, const Xe_Variant& left, const Xe_Variant& right, Xe_Variant& out) {
    switch (index) {
    case 0: Var_Add(left, right, out); break;
    case 1: Var_Sub(left, right, out); break;
    case 2: Var_Mul(left, right, out); break;
    case 3: Var_Div(left, right, out); break;
    default: Var_Mod(left, right, out); break;
    }
}

// A call of a built-in bound once for the run: its level's callee holds the call
// op, tagged in the low bit (an op is never at an odd address).
inline bool IsBuiltinCall(const Xe_ScriptFunc* fn) { return (reinterpret_cast<uintptr_t>(fn) & 1) != 0; }
inline Xe_ScriptFunc* BuiltinCall(const Xe_ExprOp* op) {
    return reinterpret_cast<Xe_ScriptFunc*>(reinterpret_cast<uintptr_t>(op) | 1);
}
inline const Xe_ExprOp* BuiltinOp(const Xe_ScriptFunc* fn) {
    return reinterpret_cast<const Xe_ExprOp*>(reinterpret_cast<uintptr_t>(fn) & ~(uintptr_t)1);
}

// The sum of the stamps of the contexts from parent up, each also kept in chain;
// 0 when one of them gives none or there are more than chain holds.
ULONGLONG ParentStamps(Xe_ExprObject* parent, const void** chain, int& depth) {
    ULONGLONG sum = 0;
    depth = 0;
    for (Xe_ExprObject* o = parent; o; o = o->GetParentCtx()) {
        const ULONGLONG stamp = depth < Xe_ExprParentSlot::MAX_DEPTH ? o->GetMethodStamp() : 0;
        if (!stamp) return 0;
        chain[depth++] = o;
        sum += stamp;
    }
    return sum;
}

// Whether the row context's parents have no method of the call's name, as the
// binding asks them first: asked once, then known while the same contexts stand
// above the row with the same stamps.
bool ParentsHaveNoMethod(Xe_ExprObject* parent, const Xe_ExprOp& op) {
    Xe_ExprCallSlot& slot = op.m_call;
    const void* chain[Xe_ExprParentSlot::MAX_DEPTH];
    int depth = 0;
    const ULONGLONG stamp = ParentStamps(parent, chain, depth);
    if (!stamp) return false;
    if (Xe_ExprParentSlot* kept = slot.parents.get())
        if (kept->stamp == stamp && kept->depth == depth &&
            std::equal(chain, chain + depth, kept->chain))
            return true;
    // The stamps are taken before asking: an answer that changes meanwhile moves
    // them on, and the next row asks again.
    Xe_ExprObjInfo info;
    if (parent->GetMethodType(op.m_strText, info) != XE_EXPR_NOTFOUND || info.GetKind()) {
        // Forgotten, not freed: the record lives as long as the op.
        if (slot.parents) slot.parents->stamp = 0;
        return false;
    }
    if (!slot.parents) slot.parents = std::make_unique<Xe_ExprParentSlot>();
    Xe_ExprParentSlot& kept = *slot.parents;
    std::copy(chain, chain + depth, kept.chain);
    kept.depth = depth;
    kept.stamp = stamp;
    return true;
}

// The call op at of the dataset-row context that can only mean the built-in the
// op keeps: the context is the row context itself, its script has no function of
// the name, its parents (if any) no method of it and its dataset no method of it
// (as the binding found it on an earlier row). Null: the call binds as any other.
const Xe_ExprOp* RowBuiltin(Frame* f, Xe_ExprObject* ctx, const ExprInfo& x, int at) {
    if (!ctx) return nullptr;
    if (f->rowCtx < 0) f->rowCtx = typeid(*ctx) == typeid(Xe_DatasetCtx) ? 1 : 0;
    if (!f->rowCtx) return nullptr;
    auto* row = static_cast<Xe_DatasetCtx*>(ctx);
    const Xe_ExprOp& op = *x.ops->GetItem(at);
    Xe_ExprCallSlot& slot = op.m_call;
    if (!slot.builtin || slot.builtinGeneration != Xe_ExprObject::GetIntFuncGeneration()) return nullptr;
    if (row->IsBound() && (!slot.rowMethodKnown || slot.rowMethod)) return nullptr;
    if (Xe_Script* script = row->Xe_ScriptContext::GetScript()) {
        if (slot.serial != script->GetSerial() || slot.generation != script->GetFuncGeneration()) {
            slot.function = script->GetFunc(op.m_strText);
            slot.serial = script->GetSerial();
            slot.generation = script->GetFuncGeneration();
        }
        if (slot.function) return nullptr;
    }
    if (Xe_ExprObject* parent = row->GetParentCtx())
        if (!ParentsHaveNoMethod(parent, op)) return nullptr;
    return &op;
}

// The argument lists of built-in calls, one per nesting of such calls on the
// thread, kept with their items between calls so that a call per row allocates
// nothing.
class ArgLists {
public:
    enum { DEPTH = 16 };
    Xe_VariantList* Take() { return m_depth < DEPTH ? &m_lists[m_depth++] : nullptr; }
    void Give() { --m_depth; }

private:
    Xe_VariantList m_lists[DEPTH];
    int m_depth = 0;
};
thread_local ArgLists t_argLists;

// Calls a built-in with count values moved from args (none a reference) and
// reads its result by flavor into dst, as its entry would be read; 1 when the
// result is an object, left in held for the entry's road.
LONG CallBuiltin(const Xe_ExprOp& op, Xe_ExprObject* ctx, Xe_Variant* args, int count, int flavor,
                 Xe_Variant& dst, Xe_Variant& held, bool& object) {
    object = false;
    Xe_VariantList* list = t_argLists.Take();
    Xe_VariantList spare;
    if (!list) list = &spare;
    if (list->Count() > count) list->Delete(count, list->Count() - count);
    for (int k = 0; k < count; ++k) {
        Xe_Variant* item = list->GetSafeItem(k, 1);
        if (item) MoveInto(*item, args[k]);
        else list->Set(k, args[k], 1);
        args[k].Clear();
    }
    Xe_Variant value;
    LONG rc = (ctx->*(op.m_call.builtin))(list, value);
    if (value.vt == XE_VAR_REFERENCE) {
        // What the entry's read gives: an argument that refers into the call's own
        // arguments passes the value instead.
        if (flavor == F_ARG && RefersInto(*list, value)) {
            Xe_Variant v;
            v.Set(value);
            value.Clear();
            value.Set(v);
        }
    } else {
        for (int k = 0; k < count; ++k) {
            Xe_Variant* item = list->GetItem(k);
            if (item && HoldsResource(*item)) item->Clear();
        }
    }
    if (list != &spare) t_argLists.Give();
    if (rc) {
        if (flavor == F_FINAL) MoveInto(dst, value);
        return rc;
    }
    if (value.vt == XE_VAR_OBJECT && flavor != F_FINAL) {
        MoveInto(held, value);
        object = true;
        return 0;
    }
    if (value.vt == XE_VAR_REFERENCE) {
        dst.Clear();
        if (flavor == F_ARG) dst.SetReference(value.GetConstReference());
        else MoveInto(dst, value);
        return 0;
    }
    MoveInto(dst, value);
    return 0;
}

} // namespace

LONG Execute(Frame* entry, const Ins* pc, const Xe_Variant* K) {
    RunState& rs = Run();
    Frame* f = entry;
    Unit* u = f->unit;
    Xe_Variant* R = f->R;
    LONG rc = 0;
    // A row's cell lent to the operator that follows its read, for its register.
    const Xe_Variant* lent = nullptr;
    int lentReg = -1;

#define XE_V(o)                                                                                    \
    (OpndKind(o) == OPND_REG     ? static_cast<const Xe_Variant&>(R[OpndIndex(o)])                \
     : OpndKind(o) == OPND_CONST ? K[OpndIndex(o)]                                                 \
                                 : SlotValue(f, OpndIndex(o)))
    // A local read in place: the first slot of its reference (present for sure
    // while no scope has made a variable by name).
    auto SlotValue = [](Frame* fr, int ref) -> const Xe_Variant& {
        return fr->S[fr->unit->firstSlots[ref]].GetVar();
    };
    // An operator's operand read in place, null for a local to be read as a bound
    // variable is (something made by name, or an object or a reference in it).
    auto PlainOpnd = [&](int32_t o) -> const Xe_Variant* {
        const int i = OpndIndex(o);
        switch (OpndKind(o)) {
        case OPND_REG: return &R[i];
        case OPND_CONST: return &K[i];
        default: {
            if (f->dyn) return nullptr;
            const Xe_Variant& v = f->S[u->firstSlots[i]].GetVar();
            return v.vt != XE_VAR_OBJECT && v.vt != XE_VAR_REFERENCE ? &v : nullptr;
        }
        }
    };
    // An entry read by reference: always (y 1), or (y 2) where the level below
    // holds a ref() mark and no script function's call.
    auto ByRef = [&](const Ins& in) {
        return in.y == 1 ||
               (in.y == 2 && !f->C[in.a - 1] && f->E.At(in.a - 1).m_info.GetKind() == XE_EXPR_KIND_REF);
    };
#define XE_CTX() Ctx(f)

    for (;;) {
        const Ins& ins = *pc;
        switch (ins.op) {
        case I_END:
            return f->rc;
        case I_JMP:
            // Every loop goes back through a jump: a stop asked from outside ends the
            // run here however long it would have gone on.
            if (StopAsked(rs) && u->function) {
                rc = Stopped(rs, f->script, u->name);
                goto leave;
            }
            pc = ins.j;
            continue;
        case I_XJMP:
            if (StopAsked(rs) && u->function) {
                rc = Stopped(rs, f->script, u->name);
                goto leave;
            }
            // Into a continuation, which may have come after this frame began.
            ReadyRegistersFor(f);
            K = static_cast<const Xe_Variant*>(ins.p);
            pc = ins.j;
            continue;
        case I_FORK: {
            ForkState* fs = static_cast<ForkState*>(const_cast<void*>(ins.p));
            const Xe_Variant* consts = nullptr;
            const Ins* next = CompileFork(*u, *fs, consts);
            if (!next) {
                rc = -1;
                goto fail;
            }
            Ins& self = const_cast<Ins&>(ins);
            self.p = consts;
            self.j = next;
            self.op = I_XJMP;
            ReadyRegistersFor(f);
            K = consts;
            pc = next;
            continue;
        }
        case I_LOADK:
            R[ins.a].Clear();
            R[ins.a].Set(K[ins.b]);
            break;
        case I_MOVE:
            MoveInto(R[ins.a], R[ins.b]);
            break;
        case I_CLEARR:
            R[ins.a].Clear();
            break;
        case I_CLEARE:
            f->E.At(ins.a).Clear();
            break;
        case I_CLEARES:
            f->E.ClearReached(ins.a);
            break;
        case I_CLEARRS:
            for (int i = ins.a; i < ins.b; ++i)
                if (R[i].vt != XE_VAR_NULL) R[i].Clear();
            break;
        case I_RC0:
            f->rc = 0;
            break;
        case I_BIND: {
            rc = BindOp(u->exprs[ins.b], XE_CTX(), f->E.At(ins.a), ins.c, ins.a);
            if (rc) goto fail;
            break;
        }
        case I_FBIND: {
            const NameRef& ref = *static_cast<const NameRef*>(ins.p);
            Xe_ExprObject* ctx = XE_CTX();
            rc = BindFrameName(u->exprs[ins.b], ctx, Local(f, ref), f->script, f->E.At(ins.a), ins.c, ins.a);
            if (rc) goto fail;
            break;
        }
        case I_BINDV: {
            Xe_ExprStackObj& e = f->E.At(ins.a);
            Xe_ExprObject* ctx = XE_CTX();
            if (ins.p) {
                const NameRef& ref = *static_cast<const NameRef*>(ins.p);
                rc = BindFrameName(u->exprs[ins.b], ctx, Local(f, ref), f->script, e, ins.c, ins.a);
            } else {
                rc = BindOp(u->exprs[ins.b], ctx, e, ins.c, ins.a);
            }
            if (!rc) {
                bool byRef = ByRef(ins);
                rc = ReadEntry(e, ctx, ins.x, byRef, R[ins.d]);
            }
            if (rc) {
                if (!(ins.x == F_FINAL && rc == XE_EXPR_CHECKHOST)) goto fail;
                f->rc = rc;
            }
            break;
        }
        case I_NAMEV: {
            Xe_ExprObject* ctx = XE_CTX();
            const ExprInfo& x = u->exprs[ins.b];
            int how = 0;
            if (ctx && !ctx->IsPlainScope()) {
                // An operand of the operator that follows at once may be the row's
                // cell itself: the operator reads it in place of its register, which
                // it overwrites (the left one) or empties (the right one) after.
                const Ins& next = pc[1];
                const bool lend = (ins.x == F_LEFT || ins.x == F_RIGHT) && next.op == I_BIN &&
                                  ((next.b == Reg(ins.d) && next.a == ins.d) ||
                                   (next.c == Reg(ins.d) && next.y && next.b != next.c)) &&
                                  OpndKind(next.b) != OPND_SLOT && OpndKind(next.c) != OPND_SLOT;
                how = ReadName(x, ctx, f->rowCtx, f->E, ins.c, ins.a, ins.x, R[ins.d], rc,
                               lend ? &lent : nullptr);
                if (how == 3) {
                    lentReg = ins.d;
                    break;
                }
            }
            if (!how) rc = BindOp(x, ctx, f->E.At(ins.a), ins.c, ins.a);
            if (how != 1 && !rc) rc = ReadEntry(f->E.At(ins.a), ctx, ins.x, false, R[ins.d]);
            if (rc) {
                if (!(ins.x == F_FINAL && rc == XE_EXPR_CHECKHOST)) goto fail;
                f->rc = rc;
            }
            break;
        }
        case I_EREAD: {
            bool byRef = ByRef(ins);
            rc = ReadEntry(f->E.At(ins.a), XE_CTX(), ins.x, byRef, R[ins.d]);
            if (rc) {
                if (!(ins.x == F_FINAL && rc == XE_EXPR_CHECKHOST)) goto fail;
                f->rc = rc;
            }
            break;
        }
        case I_TOENT: {
            Xe_ExprStackObj& e = f->E.At(ins.a);
            if (ins.x == 0) {
                e.Clear();
            } else if (ins.x == 1) {
                e.TakeValue(R[ins.b]);
            } else if (ins.x == 2) {
                e.SetValueType(K[ins.b]);
            } else if (R[ins.b].vt == XE_VAR_OBJECT) {
                // The object's entry, as the value was made when read (its holder
                // was checked then).
                Xe_ObjectHolder holder(*R[ins.b].GetConstObject());
                R[ins.b].Clear();
                e.ClearValue();
                if (holder.GetContext() && holder.GetContext() == holder.GetObjectW())
                    e.m_info.SetComposit(holder.GetObjectW());
                else
                    e.m_info.SetHolder(XE_EXPR_KIND_COMPONENT, holder);
            } else {
                e.TakeValue(R[ins.b]);
            }
            break;
        }
        case I_VALCHK:
            if (R[ins.a].vt != XE_VAR_OBJECT) break;
            rc = ValueCheck(R[ins.a], XE_CTX());
            if (rc) goto fail;
            break;
        case I_BIN: {
            // Locals in place while nothing has been made by name and they hold
            // neither an object nor a reference; else read as bound variables are.
            const Xe_Variant* lp = PlainOpnd(ins.b);
            const Xe_Variant* rp = PlainOpnd(ins.c);
            if (lent) {
                if (OpndKind(ins.b) == OPND_REG && OpndIndex(ins.b) == lentReg) lp = lent;
                else rp = lent;
                lent = nullptr;
            }
            if (!lp || !rp) {
                Xe_Variant l, r;
                for (int side = 0; side < 2; ++side) {
                    const int32_t o = side ? ins.c : ins.b;
                    Xe_Variant& v = side ? r : l;
                    if (OpndKind(o) == OPND_SLOT) {
                        if (Xe_Variable* var = FindLocal(f, u->names[OpndIndex(o)])) ReadVariable(*var, v, f);
                    } else {
                        v.Set(XE_V(o));
                    }
                }
                if (ins.d == XE_OP_ADD && TextTooLong(rs, l, r)) {
                    rc = XE_EXPR_REPORT(XE_CTX(), XE_ERR_SCRIPT_TEXTLIMIT, u->name);
                    goto fail;
                }
                Xe_Variant out;
                Apply((unsigned short)ins.d, l, r, out);
                MoveInto(R[ins.a], out);
            } else {
                if ((ins.z & Z_CHKL) && lp->vt == XE_VAR_OBJECT) {
                    rc = ValueCheck(R[OpndIndex(ins.b)], XE_CTX());
                    if (rc) goto fail;
                }
                const Xe_Variant& l = *lp;
                const Xe_Variant& r = *rp;
                if (l.vt == XE_VAR_INTEGER && r.vt == XE_VAR_INTEGER &&
                    ApplyIntegers((unsigned short)ins.d, IntOf(l), IntOf(r), R[ins.a])) {
                } else if (ApplyNumbers((unsigned short)ins.d, l, r, R[ins.a])) {
                } else if (ins.d == XE_OP_ADD && TextTooLong(rs, l, r)) {
                    rc = XE_EXPR_REPORT(XE_CTX(), XE_ERR_SCRIPT_TEXTLIMIT, u->name);
                    goto fail;
                } else {
                    Xe_Variant v;
                    Apply((unsigned short)ins.d, l, r, v);
                    MoveInto(R[ins.a], v);
                }
            }
            if (ins.y && OpndKind(ins.c) == OPND_REG && OpndIndex(ins.c) != ins.a &&
                (HoldsResource(R[OpndIndex(ins.c)]) || R[OpndIndex(ins.c)].vt == XE_VAR_REFERENCE))
                R[OpndIndex(ins.c)].Clear();
            if (ins.z & Z_COND) {
                // The condition's value decides here unless a stop waits (the full
                // test that follows sees it).
                if (rs.abort) break;
                Xe_Variant& v = R[ins.a];
                const bool go = v.vt == XE_VAR_INTEGER ? IntOf(v) != 0 : v.ToInteger() != 0;
                v.Clear();
                if (ins.z & Z_LAST0) f->last = 0;
                if (!go) {
                    pc = ins.j;
                    continue;
                }
                pc += 2;
                continue;
            }
            break;
        }
        case I_ANDOR: {
            const LONG truth = XE_V(ins.a).ToInteger();
            if (ins.x == 0 ? truth == 0 : truth != 0) {
                R[ins.b].Clear();
                R[ins.b].Set((LONG)(ins.x == 0 ? 0 : 1));
                pc = ins.j;
                continue;
            }
            break;
        }
        case I_CALLBIND: {
            const ExprInfo& x = u->exprs[ins.b];
            if (ins.y && !ins.d) {
                if (const Xe_ExprOp* op = RowBuiltin(f, XE_CTX(), x, ins.c)) {
                    f->E.At(ins.a).Clear();
                    f->C[ins.a] = BuiltinCall(op);
                    break;
                }
            }
            if (ins.d && ins.y && f->script) {
                // A script function of the frame's script, kept by the op while the
                // script's table is unchanged: called without an entry.
                const Xe_ExprOp& op = *x.ops->GetItem(ins.c);
                Xe_ExprCallSlot& slot = op.m_call;
                Xe_Script* script = f->script;
                Xe_ScriptFunc* fn;
                if (slot.serial == script->GetSerial() && slot.generation == script->GetFuncGeneration()) {
                    fn = slot.function;
                } else {
                    fn = script->GetFunc(op.m_strText);
                    slot.serial = script->GetSerial();
                    slot.generation = script->GetFuncGeneration();
                    slot.function = fn;
                }
                if (fn) {
                    f->C[ins.a] = fn;
                    break;
                }
            }
            f->C[ins.a] = nullptr;
            Xe_ExprStackObj& e = f->E.At(ins.a);
            if (ins.y) e.Clear();
            rc = ins.d ? BindFrameCall(x, XE_CTX(), e, ins.c, ins.a) : BindOp(x, XE_CTX(), e, ins.c, ins.a);
            if (rc) goto fail;
            if (ins.x && !IsCallable(e)) {
                pc = ins.j;
                continue;
            }
            break;
        }
        case I_CALLCHK:
            f->C[ins.a] = nullptr;
            if (!IsCallable(f->E.At(ins.a))) {
                pc = ins.j;
                continue;
            }
            break;
        case I_REFBIND: {
            f->C[ins.a] = nullptr;
            Xe_ExprStackObj& e = f->E.At(ins.a);
            if (ins.y) e.Clear();
            if (e.m_info.GetKind()) {
                rc = -1;
                goto fail;
            }
            e.ClearValue();
            e.m_info.SetRefMark();
            break;
        }
        case I_MEMBER:
            rc = BindOp(u->exprs[ins.b], XE_CTX(), f->E.At(ins.a), ins.c, ins.a);
            if (rc) goto fail;
            break;
        case I_POSTFIX:
            rc = StepPostfix(f->E.At(ins.a), XE_CTX(), (unsigned short)(0x4000 | ins.x));
            if (rc) goto fail;
            break;
        case I_PREFIX:
            rc = StepPrefix(f->E.At(ins.a), f->E.At(ins.b), XE_CTX(), (unsigned short)ins.d);
            if (rc) goto fail;
            f->E.At(ins.a).Clear();
            break;
        case I_INDEX:
            rc = StepIndex(f->E.At(ins.a), f->E.At(ins.b), XE_CTX());
            if (rc) goto fail;
            f->E.At(ins.a).Clear();
            break;
        case I_GROUPE: {
            Xe_ExprStackObj& top = f->E.At(ins.a);
            f->E.At(ins.b).SetObject(top);
            top.Clear();
            break;
        }
        case I_STATIC: {
            Xe_Variant& dst = R[ins.d];
            if (ins.x == 0) {
                Xe_Variant v;
                f->E.At(ins.a).GetStaticValue(XE_CTX(), v);
                MoveInto(dst, v);
                f->E.At(ins.a).Clear();
            }
            NormalizeIndex(dst);
            break;
        }
        case I_INVOKE: {
            Xe_ScriptFunc* fn = f->C[ins.a];
            Xe_ExprStackObj* e = nullptr;
            if (fn && IsBuiltinCall(fn)) {
                const Xe_ExprOp* op = BuiltinOp(fn);
                f->C[ins.a] = nullptr;
                fn = nullptr;
                bool direct = ins.x != F_KEEP;
                for (int k = 0; direct && k < ins.c; ++k)
                    if (R[ins.b + k].vt == XE_VAR_REFERENCE) direct = false;
                e = &f->E.At(ins.a);
                if (direct) {
                    Xe_Variant held;
                    bool object = false;
                    rc = CallBuiltin(*op, XE_CTX(), &R[ins.b], ins.c, ins.x, R[ins.d], held, object);
                    if (!rc && object) {
                        // An object read as its entry reads one.
                        e->TakeValue(held);
                        rc = ReadEntry(*e, XE_CTX(), ins.x, ByRef(ins), R[ins.d]);
                    }
                    if (rc) {
                        if (!(ins.x == F_FINAL && rc == XE_EXPR_CHECKHOST)) goto fail;
                        f->rc = rc;
                    }
                    break;
                }
                // The call's entry after all: as the binding would have made it.
                e->m_info.SetIntFunc(nullptr, op->m_strText, op->m_call.builtin);
            } else if (!fn) {
                e = &f->E.At(ins.a);
                if (ins.x != F_KEEP && e->m_info.GetKind() == XE_EXPR_KIND_SCRIPTFUNC &&
                    e->m_info.GetScriptFunc().function && g_exprScriptLink.execFunc &&
                    (e->GetContext() || XE_CTX()))
                    fn = e->m_info.GetScriptFunc().function;
            } else if (ins.x == F_KEEP) {
                // The call's entry after all: as the binding would have made it.
                e = &f->E.At(ins.a);
                e->Clear();
                e->m_info.SetScriptFunc(XE_CTX(), fn->GetName(), fn);
                f->C[ins.a] = nullptr;
                fn = nullptr;
            }
            if (fn) {
                Frame* callee = nullptr;
                rc = EnterCall(fn, &R[ins.b], ins.c, true, callee);
                for (int k = 0; k < ins.c; ++k)
                    if (R[ins.b + k].vt != XE_VAR_NULL) R[ins.b + k].Clear();
                if (rc) goto fail;
                callee->caller = f;
                callee->retIns = &ins;
                callee->retK = K;
                f = callee;
                u = f->unit;
                R = f->R;
                {
                    const Chunk& code = *u->chunks.front();
                    pc = code.code.data();
                    K = code.consts.data();
                }
                continue;
            }
            for (int k = 0; k < ins.c; ++k) {
                Xe_Variant& arg = R[ins.b + k];
                if (arg.vt == XE_VAR_REFERENCE) e->m_args.AddRefVar(arg);
                else e->m_args.Add(arg);
                arg.Clear();
            }
            if (ins.x == F_KEEP) break;
            bool byRef = ByRef(ins);
            rc = ReadEntry(*e, XE_CTX(), ins.x, byRef, R[ins.d]);
            if (rc) {
                if (!(ins.x == F_FINAL && rc == XE_EXPR_CHECKHOST)) goto fail;
                f->rc = rc;
            }
            break;
        }

        // ---- names of a function's frame
        case I_LDL: {
            const NameRef& ref = *static_cast<const NameRef*>(ins.p);
            Xe_Variable* v = Local(f, ref);
            Xe_Variant& dst = R[ins.d];
            if (v) {
                const Xe_Variant& own = v->GetVar();
                switch (ins.x) {
                case F_LEFT: {
                    const Xe_Variant* t = Follow(&own);
                    if (!t || t->vt != XE_VAR_OBJECT) {
                        if (t) CopyInto(dst, *t);
                        else dst.Clear();
                        break;
                    }
                    Xe_ExprStackObj& e = f->E.At(ins.a);
                    e.ClearValue();
                    e.m_info.SetVarType(nullptr, ref.name, v);
                    rc = ReadEntry(e, XE_CTX(), F_LEFT, false, dst);
                    if (rc) goto fail;
                    break;
                }
                case F_ARG: {
                    const bool byRef = ByRef(ins);
                    if (byRef) {
                        dst.Clear();
                        dst.SetReference(&v->GetVar());
                    } else {
                        ReadVariable(*v, dst, f);
                    }
                    break;
                }
                default:
                    if (own.vt == XE_VAR_INTEGER && dst.vt != XE_VAR_REFERENCE) dst.Set(IntOf(own));
                    else ReadVariable(*v, dst, f);
                    break;
                }
                break;
            }
            Xe_ExprStackObj& e = f->E.At(ins.a);
            Xe_ExprObject* ctx = XE_CTX();
            rc = BindFrameName(u->exprs[ins.b], ctx, nullptr, f->script, e, ins.c, ins.a);
            if (!rc) {
                const bool byRef = ins.x == F_ARG && ByRef(ins);
                rc = ReadEntry(e, ctx, ins.x, byRef, dst);
            }
            if (rc) {
                if (!(ins.x == F_FINAL && rc == XE_EXPR_CHECKHOST)) goto fail;
                f->rc = rc;
            }
            break;
        }
        case I_LDLE: {
            const NameRef& ref = *static_cast<const NameRef*>(ins.p);
            Xe_ExprStackObj& e = f->E.At(ins.a);
            if (Xe_Variable* v = Local(f, ref)) {
                e.ClearValue();
                e.m_info.SetVarType(nullptr, ref.name, v);
                int* state = u->exprs[ins.b].state;
                if (*state == XE_EXPR_SINGLENAME) *state = XE_EXPR_SINGLEVAR;
                break;
            }
            rc = BindFrameName(u->exprs[ins.b], XE_CTX(), nullptr, f->script, e, ins.c, ins.a);
            if (rc) goto fail;
            break;
        }
        case I_LIDX: {
            const NameRef& ref = *static_cast<const NameRef*>(ins.p);
            Xe_ExprStackObj& e = f->E.At(ins.a);
            Xe_Variable* v = Local(f, ref);
            IndexedEntry(e, ref, v, R[ins.b]);
            R[ins.b].Clear();
            break;
        }
        case I_LIDXR: {
            const NameRef& ref = *static_cast<const NameRef*>(ins.p);
            Xe_Variable* v = Local(f, ref);
            Xe_Variant& index = R[ins.b];
            Xe_Variant& dst = R[ins.d];
            if (v && !f->dyn && index.vt == XE_VAR_INTEGER && ins.x != F_ARG) {
                const Xe_Variant* arr = Follow(&v->GetVar());
                const LONG i = IntOf(index);
                if (arr && arr->vt == XE_VAR_ARRAY && i >= 0) {
                    // An array's item read as the indexed variable reads it.
                    const Xe_Variant* item = arr->GetConstArray()->GetItem(i);
                    if (!item) {
                        dst.Clear();
                        break;
                    }
                    if (item->vt != XE_VAR_OBJECT || ins.x != F_LEFT) {
                        if (ins.d != ins.b) index.Clear();
                        CopyInto(dst, *item);
                        break;
                    }
                }
            }
            Xe_ExprStackObj& e = f->E.At(ins.a);
            IndexedEntry(e, ref, v, index);
            if (ins.d != ins.b) index.Clear();
            const bool byRef = ins.x == F_ARG && ByRef(ins);
            rc = ReadEntry(e, XE_CTX(), ins.x, byRef, dst);
            if (rc) {
                if (!(ins.x == F_FINAL && rc == XE_EXPR_CHECKHOST)) goto fail;
                f->rc = rc;
            }
            break;
        }
        case I_SINGLE: {
            const NameRef& ref = *static_cast<const NameRef*>(ins.p);
            int* state = u->exprs[ins.b].state;
            Xe_Variant& dst = R[ins.d];
            Xe_Variable* v = Local(f, ref);
            if (*state == XE_EXPR_SINGLEVAR) {
                // A name known to be a single variable: looked up as a variable.
                if (v) {
                    CopyInto(dst, v->GetVar());
                    f->rc = 0;
                    break;
                }
                Xe_Variable* got = nullptr;
                dst.Clear();
                LONG r = f->script ? f->script->GetCtxVar(ref.name, &got, &dst) : XE_EXPR_NOTFOUND;
                if (r) {
                    dst.Clear();
                    XE_EXPR_REPORT(XE_CTX(), XE_ERR_SCRIPT_VARIABLE, ref.name);
                    f->rc = XE_ERR_SCRIPT_VARIABLE;
                    break;
                }
                if (got) CopyInto(dst, got->GetVar());
                f->rc = 0;
                break;
            }
            if (v) {
                if (*state == XE_EXPR_SINGLENAME) *state = XE_EXPR_SINGLEVAR;
                ReadVariable(*v, dst, f);
                f->rc = 0;
                break;
            }
            Xe_ExprStackObj& e = f->E.At(0);
            Xe_ExprObject* ctx = XE_CTX();
            e.Clear();
            LONG r = BindFrameName(u->exprs[ins.b], ctx, nullptr, f->script, e, 0, 0);
            if (!r) r = ReadEntry(e, ctx, F_FINAL, false, dst);
            e.Clear();
            if (r && r != XE_EXPR_CHECKHOST) dst.Clear();
            f->rc = r;
            break;
        }

        // ---- statements
        case I_STMT: {
            f->rc = 0;
            if (rs.abort) {
                rc = rs.abort;
                goto leave;
            }
            if (rs.stepLimit && ++rs.steps > rs.stepLimit) {
                rs.abort = XE_EXPR_REPORT(f->script, XE_ERR_SCRIPT_STEPLIMIT, f->unit->name);
                rc = rs.abort;
                goto leave;
            }
            if ((ins.x & 1) && DebugLink() && f->func->CheckDebugBreak(ins.a, nullptr)) {
                rc = rs.abort;
                goto leave;
            }
            break;
        }
        case I_DBGCHK:
            if (DebugLink() && f->func->CheckDebugBreak(ins.a, nullptr)) {
                rc = rs.abort;
                goto leave;
            }
            break;
        case I_STMTEND:
        case I_HDREND: {
            LONG r = AfterEval(f, f->rc);
            if (rs.abort) {
                rc = rs.abort;
                goto leave;
            }
            if (r == XE_EXPR_HOSTGONE) {
                rc = r;
                goto leave;
            }
            if (ins.op == I_STMTEND) f->last = r;
            f->rc = 0;
            break;
        }
        case I_IFSTOP:
            if (f->rc == XE_EXPR_HOSTGONE) {
                pc = ins.j;
                continue;
            }
            break;
        case I_LAST:
            f->last = ins.a;
            break;
        case I_RCLAST:
            f->rc = f->last;
            break;
        case I_DECL: {
            if (f->rc == XE_EXPR_HOSTGONE) break;
            Xe_Variant& value = R[ins.b];
            if (ins.x) {
                // an array of n empty values, or null
                const LONG n = value.ToInteger();
                value.Clear();
                if (n > Xe_ScriptSettings::Get().GetArrayLimit()) {
                    // (the name by its slot: the list of slot names grows while
                    // later scopes compile)
                    f->rc = XE_EXPR_REPORT(XE_CTX(), XE_ERR_SCRIPT_ARGUMENT, u->slotNames[ins.a], u"array");
                } else if (n > 0) {
                    Xe_VariantList list;
                    for (LONG i = 0; i < n; ++i) list.Add(Xe_Variant());
                    value.Set(list);
                }
            }
            const int slot = ins.a;
            if (f->P[slot]) {
                f->S[slot].GetVar().Set(value);
                value.Clear();
            } else {
                MoveInto(f->S[slot].GetVar(), value);
                f->P[slot] = 1;
            }
            break;
        }
        case I_APPCHK: {
            Xe_Variable* v = Local(f, *static_cast<const NameRef*>(ins.p));
            if (!v || v->GetVar().vt != XE_VAR_STRING) {
                pc = ins.j;
                continue;
            }
            R[ins.a].Set(v->GetVar());
            break;
        }
        case I_APPEND: {
            const NameRef& ref = *static_cast<const NameRef*>(ins.p);
            Xe_Variant& left = R[ins.a];
            Xe_Variant& right = R[ins.b];
            Xe_Variable* v = Local(f, ref);
            if (TextTooLong(rs, left, right)) {
                left.Clear();
                right.Clear();
                rc = XE_EXPR_REPORT(XE_CTX(), XE_ERR_SCRIPT_TEXTLIMIT, ref.name);
                goto fail;
            }
            if (v && v->GetVar().vt == XE_VAR_STRING && right.vt == XE_VAR_STRING &&
                (const WCHAR*)*v->GetVar().GetConstStr() == (const WCHAR*)*left.GetConstStr()) {
                left.Clear();
                *v->GetVar().GetStr() += *right.GetConstStr();
                right.Clear();
                break;
            }
            // s changed on the way, or rest is no text: the sum stored as a set stores it
            Xe_Variant sum;
            Var_Add(left, right, sum);
            left.Clear();
            right.Clear();
            MoveInto(right, sum);
        }
            [[fallthrough]];
        case I_SETVAR: {
            if (f->rc == XE_EXPR_HOSTGONE) break;
            const NameRef& ref = *static_cast<const NameRef*>(ins.p);
            Xe_Variant& value = R[ins.b];
            if (Xe_Variable* v = Local(f, ref)) {
                Xe_Variant& own = v->GetVar();
                if (own.vt == XE_VAR_REFERENCE) own.Set(value);
                else MoveInto(own, value);
            } else if (!(f->script && f->script->SetCtxVar(ref.name, value, 0) == 0)) {
                // nobody has it: made in the scope the statement runs in
                Declare(f, f->curScope, ref.name, value);
            }
            value.Clear();
            break;
        }
        case I_STEPVAR:
        case I_OPVAR: {
            if (ins.op == I_OPVAR && f->rc == XE_EXPR_HOSTGONE) break;
            const NameRef& ref = *static_cast<const NameRef*>(ins.p);
            Xe_Variable* var = Local(f, ref);
            Xe_Variant current;
            if (!var && !(f->script && f->script->GetCtxVar(ref.name, &var, &current) == 0)) {
                // not found: the list ends with the report's code
                const LONG r = XE_EXPR_REPORT(XE_CTX(), XE_ERR_SCRIPT_VARIABLE, ref.name);
                f->rc = r;
                if (!ins.y) f->last = r;
                if (ins.op == I_OPVAR) R[ins.b].Clear();
                pc = ins.j;
                continue;
            }
            Xe_Variant next;
            if (ins.op == I_STEPVAR) {
                if (var && var->GetVar().vt == XE_VAR_INTEGER) {
                    // an integer steps in place, wrapping in 32 bits
                    const uint32_t n = (uint32_t)IntOf(var->GetVar());
                    var->GetVar().Set((LONG)(ins.x == 1 ? n + 1u : n - 1u));
                    f->rc = 0;
                    break;
                }
                next.Set(StepInteger(var ? var->GetVar() : current, ins.x == 1));
                f->rc = 0;
            } else {
                Xe_Variant& right = R[ins.b];
                if (ins.x == 0 && TextTooLong(rs, var ? var->GetVar() : current, right)) {
                    right.Clear();
                    rc = XE_EXPR_REPORT(XE_CTX(), XE_ERR_SCRIPT_TEXTLIMIT, ref.name);
                    goto fail;
                }
                // current + right in place where both are texts: a text held only by
                // its variable grows in its own buffer.
                if (var && ins.x == 0 && var->GetVar().vt == XE_VAR_STRING && right.vt == XE_VAR_STRING) {
                    *var->GetVar().GetStr() += *right.GetConstStr();
                    right.Clear();
                    break;
                }
                if (var && ins.x <= 2 && var->GetVar().vt == XE_VAR_INTEGER && right.vt == XE_VAR_INTEGER) {
                    // +=, -= and *= of two integers wrap in 32 bits, as the operators do
                    static const unsigned short kOps[] = {XE_OP_ADD, XE_OP_SUB, XE_OP_MUL};
                    ApplyIntegers(kOps[ins.x], IntOf(var->GetVar()), IntOf(right), var->GetVar());
                    right.Init();
                    break;
                }
                if (var && ins.x <= 3) {
                    // and with a DECIMAL (or /) in doubles
                    static const unsigned short kOps[] = {XE_OP_ADD, XE_OP_SUB, XE_OP_MUL, XE_OP_DIV};
                    if (ApplyNumbers(kOps[ins.x], var->GetVar(), right, var->GetVar())) {
                        right.Init();
                        break;
                    }
                }
                ApplyOp(ins.x, var ? var->GetVar() : current, right, next);
                right.Clear();
            }
            if (var) {
                if (var->GetVar().vt == XE_VAR_INTEGER && next.vt == XE_VAR_INTEGER) var->GetVar().Set(IntOf(next));
                else var->GetVar().Set(next);
            } else {
                XE_CTX()->SetCtxVar(ref.name, next, 0);
            }
            break;
        }
        case I_SETENT: {
            Xe_ExprStackObj& target = f->E.At(0);
            Xe_Variant& value = R[ins.b];
            Xe_ExprObject* ctx = XE_CTX();
            LONG r = 0;
            if (ins.x) {
                Xe_Variant current, out;
                r = target.GetObjValue(ctx, current, 0);
                if (!r) {
                    ApplyOp(ins.x - 1, current, value, out);
                    value.Clear();
                    value.Set(out);
                }
            }
            if (!r) {
                r = target.SetObjValue(ctx, value);
                if (r == -1 && target.m_info.GetKind() == XE_EXPR_KIND_VARIABLE) {
                    ctx->SetCtxVar(target.m_info.GetObjVar().name, value, 0);
                    r = 0;
                }
                if (!f->rc) f->rc = r;
            } else {
                f->rc = r;
            }
            value.Clear();
            for (int i = 0; i < ins.a; ++i) f->E.At(i).Clear();
            break;
        }
        case I_TARGET:
            if (*u->exprs[ins.b].state == XE_EXPR_SINGLEVAR) {
                pc = ins.j;
                continue;
            }
            break;
        case I_COND:
        case I_SWCHK: {
            LONG r = f->rc == XE_EXPR_CHECKHOST ? AfterEval(f, f->rc) : f->rc;
            if (r == XE_EXPR_HOSTGONE || rs.abort) {
                rc = rs.abort ? rs.abort : r;
                goto leave;
            }
            if (ins.op == I_SWCHK || ins.x) f->last = r;
            f->rc = 0;
            if (ins.op == I_COND) {
                const Xe_Variant& v = R[ins.a];
                const bool go = v.vt == XE_VAR_INTEGER ? IntOf(v) != 0 : v.ToInteger() != 0;
                R[ins.a].Clear();
                if (!go) {
                    pc = ins.j;
                    continue;
                }
            }
            break;
        }
        case I_CASE: {
            // two integers are equal as the comparison operator finds them
            const Xe_Variant& l = R[ins.a];
            const Xe_Variant& r = R[ins.b];
            const bool match = l.vt == XE_VAR_INTEGER && r.vt == XE_VAR_INTEGER
                                   ? IntOf(l) == IntOf(r)
                                   : Var_Cmp(l, r, XE_VAROP_EQ) != 0;
            R[ins.b].Clear();
            if (match) {
                pc = ins.j;
                continue;
            }
            break;
        }
        case I_TRACE: {
            Xe_ExprObject* ctx = XE_CTX();
            if (!ctx || !ctx->IsDebugTraceMode()) {
                f->rc = 0;
                pc = ins.j;
                continue;
            }
            break;
        }
        case I_ENTER:
            if (!ins.c) {
                f->curScope = ins.a;
                if (DebugLink())
                    PushScopeFrame(f, ins.a, *static_cast<const Xe_WString*>(ins.p), ins.b);
            }
            break;
        case I_PASSIN:
            f->curScope = ins.a;
            if (DebugLink()) PushScopeFrame(f, ins.a, *static_cast<const Xe_WString*>(ins.p), ins.b);
            break;
        case I_PASSOUT:
            if (f->extra) PopScopeFrame(f, ins.a);
            f->curScope = ins.c;
            break;
        case I_LEAVE:
            // a scope of no slots leaves nothing behind unless a debugger's frame
            // or a list of names made by name is open for it
            if (u->scopes[ins.a].count || f->extra) LeaveScope(f, ins.a);
            else f->curScope = u->scopes[ins.a].parent >= 0 ? u->scopes[ins.a].parent : 0;
            break;
        case I_SCOPE:
            f->curScope = ins.a;
            break;
        case I_SYNERR: {
            Unit::SyntaxError& se = *static_cast<Unit::SyntaxError*>(const_cast<void*>(ins.p));
            if (!se.reported) {
                se.reported = true;
                XE_EXPR_REPORT(XE_CTX(), XE_ERR_EXPR_SYNTAX, se.error, se.text);
            }
            R[ins.a].Clear();
            f->rc = XE_EXPR_SYNTAXERROR;
            break;
        }
        case I_LIST: {
            Xe_Expr& e = *static_cast<Xe_Expr*>(const_cast<void*>(ins.p));
            Xe_Variant list;
            LONG r = Xe_ExprAccess::RunList(e, XE_CTX(), list);
            R[ins.d].Clear();
            if (!r) MoveInto(R[ins.d], list);
            if (ins.y) {
                // a target's list: a failure is the statement's code
                if (r) {
                    f->rc = r;
                    pc = ins.j;
                    continue;
                }
                break;
            }
            f->rc = r;
            break;
        }
        case I_RET: {
            rc = AfterEval(f, f->rc);
            MoveInto(f->value, R[ins.a]);
            if (rc != XE_EXPR_HOSTGONE) rc = 0;
            goto leave;
        }
        case I_EXIT:
            rc = ins.x == 1 ? 0 : ins.x == 2 ? f->rc : f->last;
            goto leave;
        default:
            rc = -1;
            goto fail;
        }
        if (ins.z & (Z_END | Z_HDREND)) {
            // The statement ends with its last instruction: its result handled.
            if (f->rc || rs.abort) {
                const LONG r = AfterEval(f, f->rc);
                if (rs.abort) {
                    rc = rs.abort;
                    goto leave;
                }
                if (r == XE_EXPR_HOSTGONE) {
                    rc = r;
                    goto leave;
                }
                if (ins.z & Z_END) f->last = r;
                f->rc = 0;
            } else if (ins.z & Z_END) {
                f->last = 0;
            }
        }
        ++pc;
        continue;

    fail:
        // A failing instruction: on to where its expression fails, else the run
        // (or the call) ends with the code.
        f->rc = rc;
        if (ins.err) {
            pc = ins.err;
            continue;
        }
        if (!u->function) return rc;
        goto leave;

    leave: {
        // The call ends: the value goes to the caller in this run, or out.
        rc = LeaveCall(f, rc);
        Frame* caller = f->caller;
        if (!caller) {
            if (f->result) {
                f->result->Clear();
                MoveInto(*f->result, f->value);
            }
            FreeFrame(f);
            return rc;
        }
        const Ins& inv = *f->retIns;
        Xe_Variant value;
        MoveInto(value, f->value);
        K = f->retK;
        FreeFrame(f);
        f = caller;
        u = f->unit;
        R = f->R;
        if (rc && !(inv.x == F_FINAL && rc == XE_EXPR_CHECKHOST)) {
            f->rc = rc;
            if (inv.err) {
                pc = inv.err;
                continue;
            }
            if (!u->function) return rc;
            goto leave;
        }
        if (inv.x == F_FINAL) f->rc = rc;
        MoveInto(R[inv.d], value);
        // made what the read of its entry by flavor makes it
        rc = inv.x == F_LEFT && R[inv.d].vt == XE_VAR_OBJECT ? ValueCheck(R[inv.d], XE_CTX()) : 0;
        if (rc) {
            f->rc = rc;
            if (inv.err) {
                pc = inv.err;
                continue;
            }
            if (!u->function) return rc;
            goto leave;
        }
        pc = &inv + 1;
        continue;
    }
    }
#undef XE_V
#undef XE_CTX
}

LONG RunExpr(Unit& unit, Xe_ExprObject* context, Xe_Variant* result, Xe_ExprStackObj* out) {
    // Registers and callees as zero bytes (empty variants, no callees), on the
    // native stack for the common sizes; only those holding a value are cleared.
    enum { INLINE_REGS = 24 };
    const int n = unit.registers;
    // A callee per entry level, which nested brackets can take past the registers.
    const int callees = unit.Callees();
    alignas(Xe_Variant) unsigned char inlineRegs[INLINE_REGS * sizeof(Xe_Variant)];
    Xe_ScriptFunc* inlineCallees[INLINE_REGS];
    std::unique_ptr<Xe_Variant[]> heapRegs;
    std::unique_ptr<Xe_ScriptFunc*[]> heapCallees;
    Frame f;
    f.unit = &unit;
    f.context = context;
    f.regsReady = n;
    if (n > INLINE_REGS) {
        heapRegs.reset(new Xe_Variant[n]);
        f.R = heapRegs.get();
    } else {
        f.R = reinterpret_cast<Xe_Variant*>(inlineRegs);
        for (int i = 0; i < n; ++i) f.R[i].Init();
    }
    if (callees > INLINE_REGS) {
        heapCallees.reset(new Xe_ScriptFunc*[callees]);
        f.C = heapCallees.get();
    } else {
        f.C = inlineCallees;
    }
    std::memset(f.C, 0, sizeof(Xe_ScriptFunc*) * (size_t)callees);
    struct Registers {
        Xe_Variant* r;
        const Unit& unit;
        bool own;
        ~Registers() {
            if (own) return;
            for (int i = 0, n = unit.regsTaken; i < n; ++i)
                if (r[i].vt != XE_VAR_NULL) r[i].Clear();
        }
    } registers{f.R, unit, n > INLINE_REGS};
    const Chunk& first = *unit.chunks.front();
    const LONG rc = Execute(&f, first.code.data(), first.consts.data());
    if (rc && rc != XE_EXPR_CHECKHOST) {
        if (result) result->Clear();
        return rc;
    }
    if (result) {
        result->Clear();
        MoveInto(*result, f.R[0]);
    }
    if (out) {
        out->Set(f.E.At(0));
        out->m_info.SetStackOp(XE_OP_END);
    }
    return rc;
}

} // namespace xe_code
