// The machine that runs compiled code: registers of plain values, the pooled
// entries of the evaluation stack, and one loop over the instructions.
#include <cstring>

#include "Xe_ExprPrivate.h"
#include "Xe_ScriptCode.h"
#include "Xe_VarOperators.h"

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

inline bool HoldsResource(const Xe_Variant& v) {
    return v.vt == XE_VAR_STRING || v.vt == XE_VAR_BLOB || v.vt == XE_VAR_ARRAY ||
           v.vt == XE_VAR_OBJECT;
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
        else dst.Set(*v);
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

} // namespace

LONG RunExpr(Unit& unit, Xe_ExprObject* context, Xe_Variant* result, Xe_ExprStackObj* out) {
    enum { INLINE_REGS = 24 };
    Xe_Variant inlineRegs[INLINE_REGS];
    std::unique_ptr<Xe_Variant[]> heapRegs;
    Xe_Variant* R = inlineRegs;
    if (unit.registers > INLINE_REGS) {
        heapRegs.reset(new Xe_Variant[unit.registers]);
        R = heapRegs.get();
    }
    EvalStack E;
    const Chunk& first = *unit.chunks.front();
    const Ins* pc = first.code.data();
    const Xe_Variant* K = first.consts.data();
    LONG rc = 0;

#define XE_V(o)                                                                                    \
    (OpndKind(o) == OPND_CONST ? K[OpndIndex(o)] : static_cast<const Xe_Variant&>(R[OpndIndex(o)]))

    for (;;) {
        const Ins& ins = *pc;
        switch (ins.op) {
        case I_END:
            goto done;
        case I_JMP:
            pc = ins.j;
            continue;
        case I_XJMP:
            K = static_cast<const Xe_Variant*>(ins.p);
            pc = ins.j;
            continue;
        case I_FORK: {
            ForkState* f = static_cast<ForkState*>(const_cast<void*>(ins.p));
            const Xe_Variant* consts = nullptr;
            const Ins* next = CompileFork(unit, *f, consts);
            if (!next) {
                rc = -1;
                goto done;
            }
            Ins& self = const_cast<Ins&>(ins);
            self.p = consts;
            self.j = next;
            self.op = I_XJMP;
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
            E.At(ins.a).Clear();
            break;
        case I_BIND: {
            rc = BindOp(unit.exprs[ins.b], context, E.At(ins.a), ins.c, ins.a);
            if (rc) goto fail;
            break;
        }
        case I_BINDV: {
            Xe_ExprStackObj& e = E.At(ins.a);
            rc = BindOp(unit.exprs[ins.b], context, e, ins.c, ins.a);
            if (!rc) {
                bool byRef = ins.y == 1 || (ins.y == 2 && E.At(ins.a - 1).m_info.GetKind() == XE_EXPR_KIND_REF);
                rc = ReadEntry(e, context, ins.x, byRef, R[ins.d]);
            }
            if (rc && !(ins.x == F_FINAL && rc == XE_EXPR_CHECKHOST)) goto fail;
            break;
        }
        case I_EREAD: {
            bool byRef = ins.y == 1 || (ins.y == 2 && E.At(ins.a - 1).m_info.GetKind() == XE_EXPR_KIND_REF);
            rc = ReadEntry(E.At(ins.a), context, ins.x, byRef, R[ins.d]);
            if (rc && !(ins.x == F_FINAL && rc == XE_EXPR_CHECKHOST)) goto fail;
            break;
        }
        case I_TOENT: {
            Xe_ExprStackObj& e = E.At(ins.a);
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
            rc = ValueCheck(R[ins.a], context);
            if (rc) goto fail;
            break;
        case I_BIN: {
            const Xe_Variant& l = XE_V(ins.b);
            const Xe_Variant& r = XE_V(ins.c);
            if (l.vt == XE_VAR_INTEGER && r.vt == XE_VAR_INTEGER &&
                ApplyIntegers((unsigned short)ins.d, IntOf(l), IntOf(r), R[ins.a])) {
            } else {
                Xe_Variant v;
                Apply((unsigned short)ins.d, l, r, v);
                MoveInto(R[ins.a], v);
            }
            if (ins.y && OpndKind(ins.c) == OPND_REG && OpndIndex(ins.c) != ins.a &&
                (HoldsResource(R[OpndIndex(ins.c)]) || R[OpndIndex(ins.c)].vt == XE_VAR_REFERENCE))
                R[OpndIndex(ins.c)].Clear();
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
            Xe_ExprStackObj& e = E.At(ins.a);
            if (ins.y) e.Clear();
            rc = BindOp(unit.exprs[ins.b], context, e, ins.c, ins.a);
            if (rc) goto fail;
            if (ins.x && !IsCallable(e)) {
                pc = ins.j;
                continue;
            }
            break;
        }
        case I_CALLCHK:
            if (!IsCallable(E.At(ins.a))) {
                pc = ins.j;
                continue;
            }
            break;
        case I_REFBIND: {
            Xe_ExprStackObj& e = E.At(ins.a);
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
            rc = BindOp(unit.exprs[ins.b], context, E.At(ins.a), ins.c, ins.a);
            if (rc) goto fail;
            break;
        case I_POSTFIX:
            rc = StepPostfix(E.At(ins.a), context, (unsigned short)(0x4000 | ins.x));
            if (rc) goto fail;
            break;
        case I_PREFIX:
            rc = StepPrefix(E.At(ins.a), E.At(ins.b), context, (unsigned short)ins.d);
            if (rc) goto fail;
            E.At(ins.a).Clear();
            break;
        case I_INDEX:
            rc = StepIndex(E.At(ins.a), E.At(ins.b), context);
            if (rc) goto fail;
            E.At(ins.a).Clear();
            break;
        case I_GROUPE: {
            Xe_ExprStackObj& top = E.At(ins.a);
            E.At(ins.b).SetObject(top);
            top.Clear();
            break;
        }
        case I_INVOKE: {
            Xe_ExprStackObj& e = E.At(ins.a);
            for (int k = 0; k < ins.c; ++k) {
                Xe_Variant& arg = R[ins.b + k];
                if (arg.vt == XE_VAR_REFERENCE) e.m_args.AddRefVar(arg);
                else e.m_args.Add(arg);
                arg.Clear();
            }
            if (ins.x == F_KEEP) break;
            bool byRef = ins.y == 1 || (ins.y == 2 && E.At(ins.a - 1).m_info.GetKind() == XE_EXPR_KIND_REF);
            rc = ReadEntry(e, context, ins.x, byRef, R[ins.d]);
            if (rc && !(ins.x == F_FINAL && rc == XE_EXPR_CHECKHOST)) goto fail;
            break;
        }
        default:
            rc = -1;
            goto fail;
        }
        ++pc;
    }
#undef XE_V

fail:
    if (result) result->Clear();
    return rc;
done:
    if (result) {
        result->Clear();
        MoveInto(*result, R[0]);
    }
    if (out) {
        out->Set(E.At(0));
        out->m_info.SetStackOp(XE_OP_END);
    }
    return rc;
}

} // namespace xe_code
