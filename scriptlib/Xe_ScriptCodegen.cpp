// The code generator of script functions: a function's statement records become
// one stretch of code with its jumps resolved, the parameters and the names a
// scope may make become slots of the call's frame, and every statement keeps its
// line for the debugger.
//
// The interpreter's name contexts are kept as scopes of the frame: a block, a
// taken branch, a case body and a loop each have one, with the slots of the names
// that their own statements declare, assign or step. A slot is present from the
// statement that makes it to the end of its scope; a name reads the first present
// slot of its scopes from the innermost out, and only then what lies beyond the
// frame. Names a scope makes otherwise (through a built-in or a host) go to a list
// of the scope's own.
#include <algorithm>
#include <functional>

#include "scriptlib/Xe_ScriptCode.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace xe_code {

namespace {

bool IsSingleName(const Xe_ExprOpList& ops) {
    return ops.GetCount() == 2 && ops.GetItem(0)->m_nCode == XE_OP_NAME &&
           ops.GetItem(1)->m_nCode == XE_OP_END;
}

// The bare names an expression may make as the current scope's variables (steps
// of names nobody has make them).
void StepNames(const Xe_ExprOpList& ops, std::vector<Xe_WString>& out) {
    const int n = ops.GetCount();
    for (int i = 0; i < n; ++i) {
        const Xe_ExprOp* op = ops.GetItem(i);
        if (op->m_nCode != XE_OP_NAME) continue;
        const unsigned short before = i > 0 ? ops.GetItem(i - 1)->m_nCode : 0;
        const unsigned short after = i + 1 < n ? ops.GetItem(i + 1)->m_nCode : 0;
        if (before == XE_OP_PREINC || before == XE_OP_PREDEC || after == XE_OP_POSTINC ||
            after == XE_OP_POSTDEC)
            out.push_back(op->m_strText);
    }
}

class FuncGen {
public:
    FuncGen(Unit& unit) : m_u(unit), m_out(unit) {
        m_names.unit = &unit;
        m_names.lookup = &FuncGen::LookupName;
        m_names.owner = this;
    }

    void Compile(const Xe_ScriptFunc& fn) {
        m_u.function = true;
        m_u.params = fn.GetParams();
        m_u.body = fn.GetBody();
        m_u.paramsItems = m_u.params.Identity();
        m_u.paramsCount = m_u.params.Count();
        m_u.bodyItems = m_u.body.Identity();
        m_u.bodyCount = m_u.body.Count();
        m_u.name = fn.GetName();
        m_u.source = fn.GetSource();
        m_u.firstLine = fn.GetFirstLine();

        // The function's scope: the parameters first, in order.
        NewScope(-1);
        for (int i = 0, n = m_u.params.Count(); i < n; ++i) {
            const Xe_ScriptOp* p = m_u.params.GetItem(i);
            const Xe_ScriptOpVar* rec = p ? p->GetVar() : nullptr;
            if (!rec || rec->m_strName.IsEmpty()) {
                m_u.paramSlots.push_back(-1);
                continue;
            }
            const int slot = SlotIn(0, rec->m_strName);
            m_u.paramSlots.push_back(slot);
            m_definite[slot] = true;
        }
        ScanList(m_u.body, 0);
        SealScope(0);
        const int end = m_out.NewLabel();
        List(m_u.body, end);
        m_out.Bind(end);
        m_out.Emit(I_EXIT).x = 0;
        EmitCold();
        m_out.Finalize();
        m_u.registers = m_maxReg;
        m_u.regsTaken = m_maxTaken;
        m_u.frameBytes = ((sizeof(Frame) + 15) & ~(size_t)15) + sizeof(Xe_Variable) * m_u.Slots() +
                         sizeof(Xe_ScriptFunc*) * m_u.Callees() + (((size_t)m_u.Slots() + 15) & ~(size_t)15) +
                         sizeof(Xe_Variant) * m_u.registers;
    }

private:
    // ---- scopes and slots
    int NewScope(int parent) {
        Scope s;
        s.parent = parent;
        s.first = m_u.Slots();
        m_u.scopes.push_back(s);
        return (int)m_u.scopes.size() - 1;
    }
    // The slot of a name in a scope, made when it has none (scopes fill their slots
    // while they are the newest).
    int SlotIn(int scope, const Xe_WString& name) {
        Scope& s = m_u.scopes[scope];
        for (auto& e : s.byName)
            if (!xe_stricmp2W(e.first, name)) return e.second;
        const int slot = m_u.Slots();
        m_u.slotNames.push_back(name);
        m_definite.push_back(false);
        s.byName.push_back({name, slot});
        ++s.count;
        return slot;
    }
    // A slot for a name a statement of the scope makes only when nobody has it (an
    // assignment or a step by name): none where the nearest enclosing scope holding
    // the name has it for sure on entering this one, as it keeps it until this one ends.
    void MaySlotIn(int scope, const Xe_WString& name) {
        for (int s = m_u.scopes[scope].parent; s >= 0; s = m_u.scopes[s].parent) {
            const int slot = m_u.scopes[s].Find(name);
            if (slot < 0) continue;
            if (m_definite[slot]) return;
            break;
        }
        SlotIn(scope, name);
    }
    void SealScope(int scope) {
        Scope& s = m_u.scopes[scope];
        std::sort(s.byName.begin(), s.byName.end(), [](const auto& a, const auto& b) {
            return xe_stricmp2W(a.first, b.first) < 0;
        });
    }

    // The names the statements of a list make in the scope the list runs in: its
    // declarations, assignments by name and steps of bare names; a for's header
    // runs there too.
    void ScanList(const Xe_ScriptOpList& list, int scope) {
        for (int i = 0, n = list.Count(); i < n; ++i) {
            const Xe_ScriptOp* op = list.GetItem(i);
            if (!op) continue;
            if (!op->GetOpCode()) break;
            ScanStatement(*op, scope);
        }
    }
    void ScanExpr(Xe_Expr& e, int scope) {
        Prepare(e);
        std::vector<Xe_WString> names;
        StepNames(e.GetOpList(), names);
        for (auto& n : names) MaySlotIn(scope, n);
    }
    void ScanStatement(const Xe_ScriptOp& op, int scope) {
        switch (Xe_ScriptOp::KindOf(op.GetOpCode())) {
        case Xe_ScriptOp::REC_VAR: {
            Xe_ScriptOpVar* rec = op.GetVar();
            const unsigned short code = op.GetOpCode();
            if (code == XE_SOP_VAR || code == XE_SOP_ARRAY) SlotIn(scope, rec->m_strName);
            else if (code == XE_SOP_VARSET) MaySlotIn(scope, rec->m_strName);
            ScanExpr(rec->m_expr, scope);
            break;
        }
        case Xe_ScriptOp::REC_SET: {
            Xe_ScriptOpSet* rec = op.GetSet();
            ScanExpr(rec->m_expr, scope);
            ScanExpr(rec->m_target, scope);
            if (op.GetOpCode() == XE_SOP_SET && IsSingleName(rec->m_target.GetOpList()))
                MaySlotIn(scope, rec->m_target.GetOpList().GetItem(0)->m_strText);
            break;
        }
        case Xe_ScriptOp::REC_FOR: {
            Xe_ScriptOpFor* rec = op.GetFor();
            ScanList(rec->m_init, scope);
            ScanExpr(rec->m_cond, scope);
            ScanList(rec->m_step, scope);
            break;
        }
        case Xe_ScriptOp::REC_WHILE:
            ScanExpr(op.GetWhile()->m_cond, scope);
            break;
        case Xe_ScriptOp::REC_IF: {
            Xe_ScriptOpIf* rec = op.GetIf();
            for (int i = 0, n = rec->Count(); i < n; ++i)
                if (const Xe_ScriptOpItem* item = rec->GetItem(i))
                    if (item->m_nKind == Xe_ScriptOpItem::KIND_COND)
                        ScanExpr(const_cast<Xe_ScriptOpItem*>(item)->m_expr, scope);
            break;
        }
        case Xe_ScriptOp::REC_SWITCH: {
            Xe_ScriptOpSwitch* rec = op.GetSwitch();
            ScanExpr(rec->m_expr, scope);
            for (int i = 0, n = rec->Count(); i < n; ++i)
                if (const Xe_ScriptOpItem* item = rec->GetItem(i))
                    if (item->m_nKind == Xe_ScriptOpItem::KIND_COND)
                        ScanExpr(const_cast<Xe_ScriptOpItem*>(item)->m_expr, scope);
            break;
        }
        default:
            break;
        }
    }

    // The expression compiled (as its first evaluation would compile it); its
    // state tells what code it needs.
    static void Prepare(Xe_Expr& e) {
        if (e.GetState() != XE_EXPR_UNCOMPILED) return;
        if (e.GetText().IsEmpty()) return;
        Xe_WString error;
        e.Parse(error, nullptr);
    }

    static int LookupName(FrameNames& self, const Xe_WString& name) {
        FuncGen& g = *static_cast<FuncGen*>(self.owner);
        NameRef ref;
        for (int s = self.scope; s >= 0; s = g.m_u.scopes[s].parent) {
            const Scope& sc = g.m_u.scopes[s];
            for (auto& e : sc.byName)
                if (!xe_stricmp2W(e.first, name)) {
                    ref.slots.push_back(e.second);
                    break;
                }
        }
        if (ref.slots.empty()) return -1;
        ref.name = name;
        ref.scope = self.scope;
        ref.definite = g.m_definite[ref.slots[0]];
        return g.m_u.AddName(ref);
    }
    const NameRef* NameOf(const Xe_WString& name) {
        m_names.scope = m_scope;
        const int ref = LookupName(m_names, name);
        if (ref >= 0) return &m_u.names[ref];
        // No scope has it: a reference of no slots, answered beyond the frame.
        NameRef r;
        r.name = name;
        r.scope = m_scope;
        return &m_u.names[m_u.AddName(r)];
    }

    // ---- expressions
    int ExprIndex(Xe_Expr& e) {
        ExprInfo x;
        x.ops = &e.GetOpList();
        x.state = Xe_ExprAccess::State(e);
        x.text = Xe_ExprAccess::Text(e);
        m_u.exprs.push_back(x);
        return (int)m_u.exprs.size() - 1;
    }
    int ExprEntryIndex(Xe_Expr& e) {
        const int i = ExprIndex(e);
        m_u.exprs[i].toEntry = true;
        return i;
    }
    // top registers kept for the code; of them taken (all by default) written by it.
    void UseRegs(int top, int taken = -1) {
        if (top > m_maxReg) m_maxReg = top;
        if (taken < 0) taken = top;
        if (taken > m_maxTaken) m_maxTaken = taken;
    }

    // Out-of-line code a failing expression goes to: its entries and registers
    // cleared, the value empty, then on at resume.
    struct Cold {
        int label;
        int entries;
        int regFrom, regTo;
        int resume;
    };
    std::vector<Cold> m_cold;
    std::vector<std::function<void()>> m_late; // out-of-line code emitted at the end
    void EmitCold() {
        for (size_t k = 0; k < m_late.size(); ++k) m_late[k]();
        for (const Cold& c : m_cold) {
            m_out.Bind(c.label);
            if (c.entries) m_out.Emit(I_CLEARES).a = c.entries;
            Ins& r = m_out.Emit(I_CLEARRS);
            r.a = c.regFrom;
            r.b = c.regTo;
            m_out.Emit(I_JMP);
            m_out.JumpTo(c.resume);
        }
    }

    // The value of an expression into R[dst] as ExecExpr gives it: rc 0 (or 9998
    // from the final read) and the value, or a failure's code and an empty value;
    // the code after it goes on in both cases.
    void Value(Xe_Expr& e, int dst) {
        Prepare(e);
        const int state = e.GetState();
        UseRegs(dst + 1);
        switch (state) {
        case XE_EXPR_UNCOMPILED: // an empty text
        case XE_EXPR_EMPTY:
            m_out.Emit(I_CLEARR).a = dst;
            return;
        case XE_EXPR_CONSTANT: {
            Xe_Variant v;
            OpValue(*e.GetFirstOp(), v);
            Ins& ins = m_out.Emit(I_LOADK);
            ins.a = dst;
            ins.b = m_out.AddConst(v);
            return;
        }
        case XE_EXPR_LIST: {
            Ins& ins = m_out.Emit(I_LIST);
            ins.b = ExprIndex(e);
            ins.d = dst;
            ins.p = &e;
            return;
        }
        case XE_EXPR_SINGLENAME:
        case XE_EXPR_SINGLEVAR: {
            Ins& ins = m_out.Emit(I_SINGLE);
            ins.b = ExprIndex(e);
            ins.d = dst;
            ins.a = 0;
            ins.p = NameOf(e.GetFirstOp()->m_strText);
            return;
        }
        default:
            break;
        }
        if (state < 0) {
            SyntaxError(e, dst);
            return;
        }
        int skip = -1;
        if (state == XE_EXPR_TRACE) {
            // Outside trace mode nothing is evaluated and the value stays empty.
            m_out.Emit(I_CLEARR).a = dst;
            skip = m_out.NewLabel();
            m_out.Emit(I_TRACE);
            m_out.JumpTo(skip);
        }
        Cold cold;
        cold.label = m_out.NewLabel();
        cold.resume = m_out.NewLabel();
        m_names.scope = m_scope;
        const ExprCode code = CompileExprInto(m_out, ExprIndex(e), SINK_VALUE, dst, cold.label, &m_names);
        cold.entries = code.entries;
        cold.regFrom = dst;
        cold.regTo = code.registers > dst + 1 ? code.registers : dst + 1;
        UseRegs(cold.regTo, code.taken);
        m_out.Bind(cold.resume);
        if (skip >= 0) m_out.Bind(skip);
        m_cold.push_back(cold);
    }

    // An expression that does not compile: its syntax error into R[dst], reported at
    // the first run only, as a failed compile is.
    void SyntaxError(Xe_Expr& e, int dst) {
        Unit::SyntaxError se;
        se.text = e.GetText();
        Xe_Expr copy(e.GetText());
        copy.Parse(se.error, nullptr);
        m_u.syntaxErrors.push_back(se);
        Ins& ins = m_out.Emit(I_SYNERR);
        ins.a = dst;
        ins.p = &m_u.syntaxErrors.back();
    }

    // The target of an assignment left as an entry in E[0]; a failure jumps to
    // failLabel with its code in rc.
    void Target(Xe_Expr& e, int failLabel) {
        Prepare(e);
        m_targetEntries = 1;
        const int state = e.GetState();
        if (state < 0) {
            SyntaxError(e, m_base);
            m_out.Emit(I_JMP);
            m_out.JumpTo(failLabel);
            return;
        }
        if (state == XE_EXPR_UNCOMPILED || state == XE_EXPR_EMPTY || state == XE_EXPR_CONSTANT ||
            state == XE_EXPR_LIST) {
            // No entry comes of these: an empty one, or one holding their value.
            if (state == XE_EXPR_CONSTANT) {
                Xe_Variant v;
                OpValue(*e.GetFirstOp(), v);
                Ins& t = m_out.Emit(I_TOENT);
                t.a = 0;
                t.x = 2;
                t.b = m_out.AddConst(v);
            } else if (state == XE_EXPR_LIST) {
                // the value's rc stays unless the list fails
                Ins& ins = m_out.Emit(I_LIST);
                ins.b = ExprIndex(e);
                ins.d = m_base;
                ins.p = &e;
                ins.y = 1;
                m_out.JumpTo(failLabel);
                Ins& t = m_out.Emit(I_TOENT);
                t.a = 0;
                t.x = 1;
                t.b = m_base;
            } else {
                m_out.Emit(I_TOENT).a = 0;
            }
            return;
        }
        int skip = -1;
        if (state == XE_EXPR_TRACE) {
            // Outside trace mode the target is the fresh entry.
            m_out.Emit(I_TOENT).a = 0;
            skip = m_out.NewLabel();
            m_out.Emit(I_TRACE);
            m_out.JumpTo(skip);
        }
        Cold cold;
        cold.label = m_out.NewLabel();
        cold.resume = failLabel;
        m_names.scope = m_scope;
        const ExprCode code = CompileExprInto(m_out, ExprEntryIndex(e), SINK_ENTRY, m_base,
                                              cold.label, &m_names);
        cold.entries = code.entries > 0 ? code.entries : 1;
        cold.regFrom = m_base;
        cold.regTo = code.registers > m_base + 1 ? code.registers : m_base + 1;
        UseRegs(cold.regTo, code.taken);
        m_cold.push_back(cold);
        m_targetEntries = code.entries > 0 ? code.entries : 1;
        if (skip >= 0) m_out.Bind(skip);
    }

    // ---- statements
    // A statement list: each statement counted and offered to the debugger, run,
    // and its result handled; "end" jumps (a missing variable) go to end.
    void List(const Xe_ScriptOpList& list, int end) {
        // Every statement's end sets last; a list with none leaves 0.
        const Xe_ScriptOp* first = nullptr;
        for (int i = 0, n = list.Count(); i < n && !first; ++i) first = list.GetItem(i);
        if (!first || !first->GetOpCode()) m_out.Emit(I_LAST).a = 0;
        for (int i = 0, n = list.Count(); i < n; ++i) {
            const Xe_ScriptOp* op = list.GetItem(i);
            if (!op) continue;
            const unsigned short code = op->GetOpCode();
            if (!code) break;
            Ins& st = m_out.Emit(I_STMT);
            st.a = op->GetLine();
            // Blocks and ifs stop at their branches, a while at each condition.
            st.x = code != XE_SOP_BLOCK && code != XE_SOP_IF && code != XE_SOP_WHILE ? 1 : 0;
            Statement(*op, end);
        }
    }

    void StmtEnd() { m_out.Emit(I_STMTEND); }

    // Header statements of a for: no steps or stops of their own; the results are
    // only looked at for a stop.
    void Header(const Xe_ScriptOpList& list) {
        const int end = m_out.NewLabel();
        m_header = true;
        for (int i = 0, n = list.Count(); i < n; ++i) {
            const Xe_ScriptOp* op = list.GetItem(i);
            if (!op) continue;
            if (!op->GetOpCode()) break;
            Statement(*op, end);
        }
        m_header = false;
        m_out.Bind(end);
    }
    void End() {
        Ins* last = m_out.Last();
        if (last && !m_out.LabelsHere() &&
            (last->op == I_SETVAR || last->op == I_DECL || last->op == I_STEPVAR || last->op == I_OPVAR ||
             last->op == I_SETENT || last->op == I_CLEARR)) {
            last->z |= m_header ? Z_HDREND : Z_END;
            return;
        }
        m_out.Emit(m_header ? I_HDREND : I_STMTEND);
    }

    void Statement(const Xe_ScriptOp& op, int end) {
        const unsigned short code = op.GetOpCode();
        switch (code) {
        case XE_SOP_VAR:
        case XE_SOP_ARRAY: {
            Xe_ScriptOpVar* rec = op.GetVar();
            Value(rec->m_expr, m_base);
            const int slot = SlotOf(rec->m_strName);
            Ins& d = m_out.Emit(I_DECL);
            d.a = slot;
            d.b = m_base;
            d.x = code == XE_SOP_ARRAY ? 1 : 0;
            m_definite[slot] = true;
            End();
            return;
        }
        case XE_SOP_VARINC:
        case XE_SOP_VARDEC: {
            Xe_ScriptOpVar* rec = op.GetVar();
            Ins& s = m_out.Emit(I_STEPVAR);
            s.x = code == XE_SOP_VARINC ? 1 : 0;
            s.y = m_header ? 1 : 0;
            s.p = NameOf(rec->m_strName);
            m_out.JumpTo(end);
            End();
            return;
        }
        case XE_SOP_VARSET: {
            Xe_ScriptOpVar* rec = op.GetVar();
            if (Append(*rec)) {
                End();
                return;
            }
            Value(rec->m_expr, m_base);
            Ins& s = m_out.Emit(I_SETVAR);
            s.b = m_base;
            s.p = NameOf(rec->m_strName);
            End();
            return;
        }
        case XE_SOP_VARADD:
        case XE_SOP_VARSUB:
        case XE_SOP_VARMUL:
        case XE_SOP_VARDIV:
        case XE_SOP_VARMOD: {
            Xe_ScriptOpVar* rec = op.GetVar();
            Value(rec->m_expr, m_base);
            Ins& s = m_out.Emit(I_OPVAR);
            s.b = m_base;
            s.x = (uint8_t)((code - XE_SOP_VARADD) >> 4);
            s.y = m_header ? 1 : 0;
            s.p = NameOf(rec->m_strName);
            m_out.JumpTo(end);
            End();
            return;
        }
        case XE_SOP_SIMPLE:
            Value(op.GetSet()->m_expr, m_base);
            m_out.Emit(I_CLEARR).a = m_base;
            End();
            return;
        case XE_SOP_SET:
        case XE_SOP_SETADD:
        case XE_SOP_SETSUB:
        case XE_SOP_SETMUL:
        case XE_SOP_SETDIV:
        case XE_SOP_SETMOD:
            Assign(*op.GetSet(), code, end);
            return;
        case XE_SOP_BLOCK: {
            const int s = Enter(*op.GetBlock(), ":Block:simple:", op.GetLine());
            const int inner = m_out.NewLabel();
            List(*op.GetBlock(), inner);
            m_out.Bind(inner);
            Leave(s);
            m_out.Emit(I_RCLAST);
            End();
            return;
        }
        case XE_SOP_FOR:
            For(*op.GetFor(), op.GetLine());
            return;
        case XE_SOP_WHILE:
            While(*op.GetWhile(), op.GetLine());
            return;
        case XE_SOP_CONTINUE:
        case XE_SOP_BREAK:
            Jump(code);
            return;
        case XE_SOP_IF:
            If(*op.GetIf());
            return;
        case XE_SOP_SWITCH:
            Switch(*op.GetSwitch(), op.GetLine());
            return;
        case XE_SOP_RETURN: {
            Value(op.GetSet()->m_expr, m_base);
            LeaveAll();
            m_out.Emit(I_RET).a = m_base;
            return;
        }
        default:
            End();
            return;
        }
    }

    // «s = s + rest» with s a variable of the frame and rest without calls, steps
    // or members, all of whose operators bind tighter than +: while s holds a text,
    // rest is computed on its own (as the right operand of that + is) and a text
    // goes on at the end of s's own buffer, so a text built piece by piece takes
    // time in proportion to its length. The outcome is the whole expression's: s
    // is read first, a failure stores an empty value, anything but two texts is
    // added as the operator adds; any other s takes the expression as it stands.
    bool Append(Xe_ScriptOpVar& rec) {
        Xe_Expr& e = rec.m_expr;
        Prepare(e);
        if (e.GetState() != XE_EXPR_GENERAL) return false;
        const Xe_ExprOpList& ops = e.GetOpList();
        const int n = ops.GetCount();
        if (n < 4 || ops.GetItem(0)->m_nCode != XE_OP_NAME || ops.GetItem(1)->m_nCode != XE_OP_ADD ||
            xe_stricmp2W(ops.GetItem(0)->m_strText, rec.m_strName) != 0)
            return false;
        int open = 0;
        for (int i = 2; i < n - 1; ++i) {
            const unsigned short c = ops.GetItem(i)->m_nCode;
            switch (c) {
            case XE_OP_CALL:
            case XE_OP_REF:
            case XE_OP_MEMBER:
            case XE_OP_MEMBERCALL:
            case XE_OP_PREINC:
            case XE_OP_PREDEC:
            case XE_OP_POSTINC:
            case XE_OP_POSTDEC:
            case XE_OP_COMMA:
                return false;
            case XE_OP_GROUP:
            case XE_OP_INDEX:
                ++open;
                continue;
            case XE_OP_CLOSE:
            case XE_OP_INDEXEND:
                --open;
                continue;
            default:
                if (!open && (c & 0xF000) == 0x3000 && (c & 0xF) <= (XE_OP_ADD & 0xF)) return false;
                continue;
            }
        }
        const NameRef* ref = NameOf(rec.m_strName);
        if (ref->slots.empty()) return false;
        const int general = m_out.NewLabel(), store = m_out.NewLabel(), done = m_out.NewLabel();
        UseRegs(m_base + 2);
        Ins& chk = m_out.Emit(I_APPCHK);
        chk.a = m_base;
        chk.p = ref;
        m_out.JumpTo(general);
        Cold cold;
        cold.label = m_out.NewLabel();
        cold.resume = store;
        m_names.scope = m_scope;
        const ExprCode code =
            CompileExprInto(m_out, ExprIndex(e), SINK_VALUE, m_base + 1, cold.label, &m_names, 2);
        cold.entries = code.entries;
        cold.regFrom = m_base;
        cold.regTo = code.registers > m_base + 2 ? code.registers : m_base + 2;
        UseRegs(cold.regTo, code.taken);
        m_cold.push_back(cold);
        Ins& ap = m_out.Emit(I_APPEND);
        ap.a = m_base;
        ap.b = m_base + 1;
        ap.p = ref;
        m_out.Emit(I_JMP);
        m_out.JumpTo(done);
        m_out.Bind(general);
        Value(e, m_base);
        m_out.Bind(store);
        Ins& s = m_out.Emit(I_SETVAR);
        s.b = m_base;
        s.p = ref;
        m_out.Bind(done);
        return true;
    }

    int SlotOf(const Xe_WString& name) {
        for (auto& e : m_u.scopes[m_scope].byName)
            if (!xe_stricmp2W(e.first, name)) return e.second;
        return SlotIn(m_scope, name);
    }

    void Assign(Xe_ScriptOpSet& rec, unsigned short code, int end) {
        Value(rec.m_expr, m_base);
        const int done = m_out.NewLabel();
        const int fail = m_out.NewLabel();
        // A stop ends the statement before the target is looked at.
        m_out.Emit(I_IFSTOP);
        m_out.JumpTo(done);
        Prepare(rec.m_target);
        const bool single = IsSingleName(rec.m_target.GetOpList());
        int byName = -1;
        if (single) {
            // Once known as a single variable, the target is assigned by its name.
            byName = m_out.NewLabel();
            Ins& t = m_out.Emit(I_TARGET);
            t.b = ExprIndex(rec.m_target);
            m_out.JumpTo(byName);
        }
        // The value moves out of the way of the target's registers.
        const int keep = m_base + 1;
        {
            Ins& mv = m_out.Emit(I_MOVE);
            mv.a = keep;
            mv.b = m_base;
        }
        const int saveBase = m_base;
        m_base = keep + 1;
        UseRegs(m_base + 1);
        Target(rec.m_target, fail);
        m_base = saveBase;
        Ins& set = m_out.Emit(I_SETENT);
        set.b = keep;
        set.x = code == XE_SOP_SET ? 0 : (uint8_t)(1 + ((code - XE_SOP_SETADD) >> 4));
        set.a = m_targetEntries > 0 ? m_targetEntries : 1;
        m_out.Emit(I_JMP);
        m_out.JumpTo(done);
        if (single) {
            m_out.Bind(byName);
            const Xe_WString& name = rec.m_target.GetOpList().GetItem(0)->m_strText;
            if (code == XE_SOP_SET) {
                Ins& s = m_out.Emit(I_SETVAR);
                s.b = m_base;
                s.p = NameOf(name);
            } else {
                Ins& s = m_out.Emit(I_OPVAR);
                s.b = m_base;
                s.x = (uint8_t)((code - XE_SOP_SETADD) >> 4);
                s.y = m_header ? 1 : 0;
                s.p = NameOf(name);
                m_out.JumpTo(end);
            }
            m_out.Emit(I_JMP);
            m_out.JumpTo(done);
        }
        // A failing target: its code is the statement's.
        m_out.Bind(fail);
        m_out.Emit(I_CLEARR).a = keep;
        m_out.Bind(done);
        m_base = saveBase;
        End();
    }

    // A condition's value (in R[m_base]) handled as the interpreter takes it; false
    // goes to label.
    void Condition(Xe_Expr& e, int label, bool keepLast) {
        Value(e, m_base);
        // A condition computed by its last operator branches there; the full test
        // follows for a failure (resumed here) or an abort.
        Ins* last = m_out.Last();
        // (Roads joining after it meet the full test, which stays.)
        if (last && last->op == I_BIN && e.GetState() == XE_EXPR_GENERAL && last->a == m_base) {
            last->z |= Z_COND | (keepLast ? Z_LAST0 : 0);
            m_out.JumpTo(label);
        }
        Ins& c = m_out.Emit(I_COND);
        c.a = m_base;
        c.x = keepLast ? 1 : 0;
        m_out.JumpTo(label);
    }

    // A nested list's scope: entered (the debugger's frame of kind 200 pushed with
    // the text and line given), its names scanned and sealed.
    int Enter(const Xe_ScriptOpList& list, const char* tag, int line) {
        const int s = NewScope(m_scope);
        ScanList(list, s);
        SealScope(s);
        Ins& e = m_out.Emit(I_ENTER);
        e.a = s;
        e.b = line;
        e.p = Tag(tag);
        m_scopeStack.push_back(s);
        m_scope = s;
        m_savedDefinite.push_back(m_definite);
        return s;
    }
    void Leave(int s) {
        m_out.Emit(I_LEAVE).a = s;
        m_scopeStack.pop_back();
        m_scope = m_u.scopes[s].parent;
        std::vector<bool> saved = m_savedDefinite.back();
        m_savedDefinite.pop_back();
        // Slots made since (by deeper scopes) are no longer present.
        saved.resize(m_definite.size(), false);
        m_definite = saved;
    }
    // Leaving every scope down to (not including) depth for a jump out of them.
    void LeaveTo(size_t depth) {
        for (size_t k = m_scopeStack.size(); k > depth; --k) m_out.Emit(I_LEAVE).a = m_scopeStack[k - 1];
    }
    void LeaveAll() { LeaveTo(0); }

    const Xe_WString* Tag(const char* tag) {
        Xe_WString text(m_u.name);
        text += tag;
        m_u.texts.push_back(text);
        return &m_u.texts.back();
    }

    // Loops and switches that break and continue go to.
    struct JumpTarget {
        bool loop;
        int breakLabel, continueLabel;
        size_t depth; // scopes open outside the construct's own
        int bodyScope; // the loop's scope, -1 for a switch
    };
    std::vector<JumpTarget> m_targets;

    void Jump(unsigned short code) {
        const bool isBreak = code == XE_SOP_BREAK;
        // The innermost construct that takes it: a break any, a continue a loop.
        for (size_t k = m_targets.size(); k-- > 0;) {
            const JumpTarget& t = m_targets[k];
            if (!isBreak && !t.loop) continue;
            LeaveTo(t.depth);
            m_out.Emit(I_JMP);
            m_out.JumpTo(isBreak ? t.breakLabel : t.continueLabel);
            return;
        }
        // Outside every loop: the call ends with 0.
        LeaveAll();
        m_out.Emit(I_EXIT).x = 1;
    }

    void For(Xe_ScriptOpFor& rec, int line) {
        Header(rec.m_init);
        for (int i = 0, n = rec.m_init.Count(); i < n; ++i)
            if (const Xe_ScriptOp* op = rec.m_init.GetItem(i))
                if (op->GetOpCode() == XE_SOP_VAR || op->GetOpCode() == XE_SOP_ARRAY)
                    m_definite[SlotOf(op->GetVar()->m_strName)] = true;
        const int loop = LoopScope(rec.m_body);
        Ins& z = m_out.Emit(I_LAST);
        z.a = 0;
        const int first = m_out.NewLabel(), again = m_out.NewLabel(), exit = m_out.NewLabel();
        const int brk = m_out.NewLabel(), cont = m_out.NewLabel();
        const int cond = m_out.NewLabel();
        // the first pass: a step only
        m_out.Bind(first);
        m_out.Emit(I_STMT).a = line;
        m_out.Emit(I_JMP);
        m_out.JumpTo(cond);
        // each further pass: a step, then the debugger's stop before the condition
        m_out.Bind(again);
        Ins& step = m_out.Emit(I_STMT);
        step.a = line;
        step.x = 1;
        m_out.Bind(cond);
        Condition(rec.m_cond, exit, false);
        Body(rec.m_body, loop, ":Block:for:", line, brk, cont);
        // a pass ended: the body's result is the loop's so far
        m_out.Bind(cont);
        Header(rec.m_step);
        m_out.Emit(I_JMP);
        m_out.JumpTo(again);
        m_out.Bind(brk);
        m_out.Emit(I_LAST).a = 0;
        m_out.Bind(exit);
        EndLoop(loop);
        m_out.Emit(I_RCLAST);
        End();
    }

    void While(Xe_ScriptOpWhile& rec, int line) {
        const int loop = LoopScope(rec.m_body);
        Ins& z = m_out.Emit(I_LAST);
        z.a = 0;
        const int again = m_out.NewLabel(), exit = m_out.NewLabel(), brk = m_out.NewLabel();
        m_out.Bind(again);
        Ins& st = m_out.Emit(I_STMT);
        st.a = line;
        st.x = 3; // a step and the debugger's stop
        Condition(rec.m_cond, exit, false);
        Body(rec.m_body, loop, ":Block:while:", line, brk, again);
        m_out.Emit(I_JMP);
        m_out.JumpTo(again);
        m_out.Bind(brk);
        m_out.Emit(I_LAST).a = 0;
        m_out.Bind(exit);
        EndLoop(loop);
        m_out.Emit(I_RCLAST);
        End();
    }

    // One scope for all the passes of a loop: made before the first condition,
    // current while the body runs, gone when the loop ends.
    int LoopScope(const Xe_ScriptOpList& body) {
        const int s = NewScope(m_scope);
        ScanList(body, s);
        SealScope(s);
        Ins& e = m_out.Emit(I_ENTER);
        e.a = s;
        e.c = 1; // no frame of its own: each pass has one
        m_loopParents.push_back(m_scope);
        return s;
    }
    void EndLoop(int s) {
        m_out.Emit(I_LEAVE).a = s;
        m_loopParents.pop_back();
        m_definite.resize(m_u.Slots(), false);
    }

    // A loop body's pass in the loop's scope: its result kept as the loop's (0 after
    // a continue), breaks to brk, continues to cont.
    void Body(const Xe_ScriptOpList& body, int s, const char* tag, int line, int brk, int cont) {
        Ins& in = m_out.Emit(I_PASSIN);
        in.a = s;
        in.b = line;
        in.p = Tag(tag);
        const int parent = m_scope;
        m_scopeStack.push_back(s);
        m_scope = s;
        const std::vector<bool> saved = m_definite;
        const int cleanBreak = m_out.NewLabel(), cleanCont = m_out.NewLabel();
        m_targets.push_back({true, cleanBreak, cleanCont, m_scopeStack.size(), s});
        const int end = m_out.NewLabel();
        List(body, end);
        m_out.Bind(end);
        m_targets.pop_back();
        m_scopeStack.pop_back();
        m_scope = parent;
        m_definite = saved;
        m_definite.resize(m_u.Slots(), false);
        // the pass ends: its frame popped, the header's scope current again
        Ins& po = m_out.Emit(I_PASSOUT);
        po.a = s;
        po.c = parent;
        // a continue ends the pass with 0; a break leaves the loop (out of line)
        m_late.push_back([this, s, parent, cleanCont, cleanBreak, cont, brk] {
            m_out.Bind(cleanCont);
            m_out.Emit(I_LAST).a = 0;
            Ins& pc = m_out.Emit(I_PASSOUT);
            pc.a = s;
            pc.c = parent;
            m_out.Emit(I_JMP);
            m_out.JumpTo(cont);
            m_out.Bind(cleanBreak);
            Ins& pb = m_out.Emit(I_PASSOUT);
            pb.a = s;
            pb.c = parent;
            m_out.Emit(I_JMP);
            m_out.JumpTo(brk);
        });
    }

    void If(Xe_ScriptOpIf& rec) {
        const int done = m_out.NewLabel();
        m_out.Emit(I_LAST).a = 0; // no branch: the last condition's result (0 without)
        for (int i = 0, n = rec.Count(); i < n; ++i) {
            Xe_ScriptOpItem* item = const_cast<Xe_ScriptOpItem*>(rec.GetItem(i));
            if (!item) continue;
            if (item->m_nKind == Xe_ScriptOpItem::KIND_COND) {
                Ins& dbg = m_out.Emit(I_DBGCHK);
                dbg.a = item->m_nLine;
                const int next = m_out.NewLabel();
                Condition(item->m_expr, next, true);
                Branch(item->m_body, ":Block:if:", item->m_nLine);
                m_out.Emit(I_JMP);
                m_out.JumpTo(done);
                m_out.Bind(next);
                continue;
            }
            Branch(item->m_body, ":Block:else:", item->m_nLine);
            break;
        }
        m_out.Bind(done);
        m_out.Emit(I_RCLAST);
        End();
    }

    void Branch(const Xe_ScriptOpList& body, const char* tag, int line) {
        const int s = Enter(body, tag, line);
        const int end = m_out.NewLabel();
        List(body, end);
        m_out.Bind(end);
        Leave(s);
    }

    void Switch(Xe_ScriptOpSwitch& rec, int line) {
        // The switch value keeps a register of its own past the labels' and bodies'
        // expressions.
        const int value = m_base;
        const int saveBase = m_base;
        Value(rec.m_expr, value);
        m_out.Emit(I_SWCHK);
        m_base = value + 1;
        UseRegs(m_base + 1);
        const int done = m_out.NewLabel(), brk = m_out.NewLabel();
        m_targets.push_back({false, brk, -1, m_scopeStack.size(), -1});
        int pendingBody = -1; // the body the previous one falls through into
        for (int i = 0, n = rec.Count(); i < n; ++i) {
            Xe_ScriptOpItem* item = const_cast<Xe_ScriptOpItem*>(rec.GetItem(i));
            if (!item) continue;
            const int body = m_out.NewLabel();
            if (pendingBody >= 0) {
                // the previous body falls through past this label's test
                m_out.Emit(I_JMP);
                m_out.JumpTo(body);
                m_out.Bind(pendingBody);
            }
            const int next = m_out.NewLabel();
            if (item->m_nKind != Xe_ScriptOpItem::KIND_ELSE) {
                Ins& dbg = m_out.Emit(I_DBGCHK);
                dbg.a = item->m_nLine;
                Value(item->m_expr, m_base);
                m_out.Emit(I_SWCHK);
                Ins& c = m_out.Emit(I_CASE);
                c.a = value;
                c.b = m_base;
                m_out.JumpTo(body);
                m_out.Emit(I_JMP);
                m_out.JumpTo(next);
            }
            m_out.Bind(body);
            const int s = Enter(item->m_body, ":Block:case:", line);
            const int end = m_out.NewLabel();
            List(item->m_body, end);
            m_out.Bind(end);
            Leave(s);
            pendingBody = next;
        }
        if (pendingBody >= 0) m_out.Bind(pendingBody);
        m_out.Emit(I_JMP);
        m_out.JumpTo(done);
        m_out.Bind(brk);
        m_out.Emit(I_LAST).a = 0;
        m_out.Bind(done);
        m_targets.pop_back();
        m_out.Emit(I_CLEARR).a = value;
        m_base = saveBase;
        m_out.Emit(I_RCLAST);
        End();
    }

    Unit& m_u;
    Emitter m_out;
    FrameNames m_names;
    int m_scope = 0;
    std::vector<int> m_scopeStack;
    std::vector<int> m_loopParents;
    std::vector<bool> m_definite; // per slot: present for sure at this point
    std::vector<std::vector<bool>> m_savedDefinite;
    int m_base = 0;   // the first register of the statement's expressions
    int m_maxReg = 1;
    int m_maxTaken = 1;
    int m_targetEntries = 0;
    bool m_header = false;
};

} // namespace

std::shared_ptr<Unit> CompileFunction(const Xe_ScriptFunc& function) {
    auto unit = std::make_shared<Unit>();
    FuncGen gen(*unit);
    gen.Compile(function);
    return unit;
}

} // namespace xe_code
