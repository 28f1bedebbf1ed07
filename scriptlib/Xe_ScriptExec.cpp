// The script interpreter: runs a function's statement records in a chain of name
// contexts. Control flow travels up the nested lists as result codes.
#include <cstdlib>
#include <vector>

#include <xeport/threadid.h>

#include "Xe_MessageList.h"
#include "Xe_Script.h"
#include "Xe_ScriptScope.h"
#include "Xe_StrFunc.h"
#include "Xe_VarOperators.h"

namespace {

enum : LONG {
    RC_CONTINUE = XE_SOP_CONTINUE,
    RC_BREAK = XE_SOP_BREAK,
    RC_RETURN = XE_SOP_RETURN,
    RC_STOP = XE_EXPR_HOSTGONE,
    RC_CHECKHOST = XE_EXPR_CHECKHOST,
};

// What one thread's running scripts share: the call depth, and the code that ends
// every running call (depth or step limit) until the outermost one returns.
struct RunState {
    int depth = 0;
    LONG abort = 0;
    long long steps = 0;
    long long stepLimit = 0;
    const char* stackBase = nullptr; // the outermost call's frame
    size_t stackBudget = 0;
};
thread_local RunState t_run __attribute__((tls_model("initial-exec")));

// Nested blocks and calls may use this much native stack below the outermost
// call; deeper nesting ends the script as too deep a call would.
bool StackLeft(RunState& rs) {
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    return !rs.stackBase || here > rs.stackBase || (size_t)(rs.stackBase - here) < rs.stackBudget;
}

// Counts one step against the limit: false once the script must end.
bool Step(RunState& rs, Xe_ExprObject* context, const Xe_WString& name) {
    if (rs.stepLimit && ++rs.steps > rs.stepLimit && !rs.abort)
        rs.abort = XE_EXPR_REPORT(context, XE_ERR_SCRIPT_STEPLIMIT, name);
    return !rs.abort;
}

bool IsControl(LONG rc) {
    return rc == RC_CONTINUE || rc == RC_BREAK || rc == RC_RETURN || rc == RC_STOP;
}

LONG StepInteger(const Xe_Variant& v, bool up) {
    // Wraps in 32 bits, as the evaluator's step operators do.
    uint32_t n = (uint32_t)v.ToInteger();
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

Xe_WString FrameText(const Xe_WString& name, const char* tag, int line) {
    Xe_WString text(name);
    text += tag;
    text += line + 1;
    return text;
}

// The name context of one running script function call. Calls on a thread take
// them last-out-first-in, so a recursion finds one per depth ready; a context
// handed back keeps its parameter variables (values emptied) and nothing else,
// and the next call of a function with the same parameters assigns them in place
// instead of building the list again. Keeping the same variables at the same
// addresses lets the name slots of the body find them without a search.
struct CallFrame {
    Xe_ScriptContext ctx{nullptr, nullptr};
    std::vector<Xe_Variable*> params; // in the order of the parameter list
    unsigned int generation = 0;      // of ctx's list when params was taken
    bool bound = false;

    CallFrame() { ctx.MarkPlainScope(); }
};

class CallFramePool {
public:
    ~CallFramePool() {
        for (CallFrame* f : m_free) delete f;
    }
    CallFrame* Take() {
        if (m_free.empty()) return new CallFrame;
        CallFrame* f = m_free.back();
        m_free.pop_back();
        return f;
    }
    // What the call left is dropped here, before the next call could see it.
    void Give(CallFrame* f) {
        f->ctx.SetFrameParams(Xe_ScriptContext::FrameParams());
        Xe_VariableList& vars = f->ctx.GetVariables();
        // Someone still holds the context: it ends as a call's own context ends.
        if (f->ctx.GetRefCount() != 1 || m_free.size() >= kKeep) {
            delete f;
            return;
        }
        if (!f->bound || vars.Count() != (int)f->params.size() ||
            vars.GetGeneration() != f->generation) {
            vars.Clear();
            f->params.clear();
            f->bound = false;
        } else {
            for (Xe_Variable* v : f->params) v->GetVar().Clear();
        }
        m_free.push_back(f);
    }

private:
    static constexpr size_t kKeep = 64;
    std::vector<CallFrame*> m_free;
};
// Made on a thread's first call and given back when the thread ends (calls from
// then on keep nothing); the pointer sits in the static TLS block, reached
// without a call.
thread_local CallFramePool* t_frames __attribute__((tls_model("initial-exec"))) = nullptr;
thread_local bool t_framesGone __attribute__((tls_model("initial-exec"))) = false;
struct CallFramePoolEnd {
    ~CallFramePoolEnd() {
        t_framesGone = true;
        delete t_frames;
        t_frames = nullptr;
    }
};

CallFramePool* Frames() {
    if (CallFramePool* p = t_frames) return p;
    if (t_framesGone) return nullptr;
    static thread_local CallFramePoolEnd end;
    (void)end;
    t_frames = new CallFramePool;
    return t_frames;
}

// The call's arguments as the parameters' variables: a reference argument makes
// the parameter refer to its target, any other is copied.
void BindArgument(Xe_Variant& own, const Xe_Variant* arg) {
    own.Clear();
    if (!arg) return;
    if (arg->vt == XE_VAR_REFERENCE && arg->GetConstReference()) own.SetReference(arg->GetConstReference());
    else own = *arg;
}

} // namespace

struct Xe_ScriptFunc::Runner {
    Xe_ScriptFunc& f;
    Xe_Variant& result;
    Xe_ScriptDebugLink* link;
    RunState& rs;

    // 9998 from an evaluation: the host must still be alive, else stop.
    LONG AfterEval(LONG rc) {
        if (rc == RC_CHECKHOST) {
            Xe_ExprObject* host = f.m_pScript ? f.m_pScript->GetParentCtx() : nullptr;
            if (!host || !Xe_Object::IsValid(host)) return RC_STOP;
        }
        return rc;
    }

    // A nested list in a fresh context of its own.
    LONG Nested(const Xe_ScriptOpList& list, Xe_ExprObject* parent, const char* tag, int line) {
        if (!StackLeft(rs)) {
            rs.abort = XE_EXPR_REPORT(parent, XE_ERR_SCRIPT_CALLDEPTH, f.m_strName);
            return rs.abort;
        }
        // A list that cannot add a name to its scope runs in its parent's, which
        // answers every name as an empty scope of its own would pass it on.
        if (!link && !list.MayDeclare()) return f.ExecBody(list, parent, result);
        Xe_ScriptContext ctx(parent, f.m_pScript);
        ctx.MarkPlainScope();
        if (link) link->PushCallFrame(200, f.m_pScript, &f, &ctx, line, FrameText(f.m_strName, tag, line));
        LONG rc = f.ExecBody(list, &ctx, result);
        if (link) link->PopCallFrame(200, f.m_pScript, &f, &ctx);
        return rc;
    }

    // Header statements (for init and step): no debugger stops of their own.
    LONG Header(const Xe_ScriptOpList& list, Xe_ExprObject* ctx) {
        LONG last = 0;
        for (int i = 0, n = list.Count(); i < n; ++i) {
            const Xe_ScriptOp* op = list.GetItem(i);
            if (!op) continue;
            if (!op->GetOpCode()) break;
            bool end = false;
            LONG rc = AfterEval(Exec(*op, ctx, end));
            if (rc == RC_STOP || rs.abort) return rs.abort ? rs.abort : rc;
            if (end) return rc;
            last = rc;
        }
        return last;
    }

    // Looks a variable up for a step or compound assignment; 0, or the code that
    // ends the list (reported in system-log mode).
    LONG Lookup(Xe_ExprObject* ctx, const Xe_WString& name, Xe_ExprNameSlot* slot,
                Xe_Variable*& var, Xe_Variant& value) {
        var = nullptr;
        if (ctx->IsPlainScope()) {
            Xe_ExprObject* beyond = nullptr;
            var = xe_scope::Find(ctx, name, slot, beyond);
            if (var || (beyond && beyond->GetCtxVar(name, &var, &value) == 0)) return 0;
            var = nullptr;
        } else if (ctx->GetCtxVar(name, &var, &value) == 0) {
            return 0;
        }
        return XE_EXPR_REPORT(ctx, XE_ERR_SCRIPT_VARIABLE, name);
    }

    // SetCtxVar of the context, through the scopes' slot when it is one of them.
    static void SetVar(Xe_ExprObject* ctx, const Xe_WString& name, Xe_ExprNameSlot* slot,
                       const Xe_Variant& v, int create) {
        if (ctx->IsPlainScope()) xe_scope::Set(ctx, name, slot, v, create);
        else ctx->SetCtxVar(name, v, create);
    }

    // current + right into current, in place where both are texts: a text held
    // only by its variable grows in its own buffer (doubling), so building a text
    // piece by piece takes time in proportion to its length.
    static bool AppendInPlace(Xe_Variant& current, const Xe_Variant& right) {
        if (current.vt != XE_VAR_STRING || right.vt != XE_VAR_STRING) return false;
        *current.GetStr() += *right.GetConstStr();
        return true;
    }

    LONG Store(Xe_ExprObject* ctx, const Xe_WString& name, Xe_Variable* var, const Xe_Variant& v) {
        if (var) {
            var->GetVar().Set(v);
            return 0;
        }
        ctx->SetCtxVar(name, v, 0);
        return 0;
    }

    LONG CompoundByName(Xe_ExprObject* ctx, const Xe_WString& name, Xe_ExprNameSlot* slot,
                        int opIndex, const Xe_Variant& right, bool& end) {
        Xe_Variable* var = nullptr;
        Xe_Variant current;
        LONG rc = Lookup(ctx, name, slot, var, current);
        if (rc) {
            end = true;
            return rc;
        }
        if (var && opIndex == 0 && AppendInPlace(var->GetVar(), right)) return 0;
        Xe_Variant out;
        ApplyOp(opIndex, var ? var->GetVar() : current, right, out);
        return Store(ctx, name, var, out);
    }

    LONG Exec(const Xe_ScriptOp& op, Xe_ExprObject* ctx, bool& end) {
        const unsigned short code = op.GetOpCode();
        switch (code) {
        case XE_SOP_VAR: {
            Xe_ScriptOpVar* rec = op.GetVar();
            Xe_Variant v;
            LONG rc = rec->m_expr.ExecExpr(ctx, v);
            if (rc == RC_STOP) return rc;
            ctx->AddCtxVar(rec->m_strName, v);
            return rc;
        }
        case XE_SOP_ARRAY: {
            Xe_ScriptOpVar* rec = op.GetVar();
            Xe_Variant v;
            LONG rc = rec->m_expr.ExecExpr(ctx, v);
            if (rc == RC_STOP) return rc;
            LONG n = v.ToInteger();
            Xe_Variant value;
            if (n > Xe_ScriptSettings::Get().GetArrayLimit()) {
                rc = XE_EXPR_REPORT(ctx, XE_ERR_SCRIPT_ARGUMENT, rec->m_strName, u"array");
            } else if (n > 0) {
                Xe_VariantList list;
                for (LONG i = 0; i < n; ++i) list.Add(Xe_Variant());
                value.Set(list);
            }
            ctx->AddCtxVar(rec->m_strName, value);
            return rc;
        }
        case XE_SOP_VARINC:
        case XE_SOP_VARDEC: {
            Xe_ScriptOpVar* rec = op.GetVar();
            Xe_Variable* var = nullptr;
            Xe_Variant current;
            LONG rc = Lookup(ctx, rec->m_strName, &rec->m_slot, var, current);
            if (rc) {
                end = true;
                return rc;
            }
            Xe_Variant next(StepInteger(var ? var->GetVar() : current, code == XE_SOP_VARINC));
            return Store(ctx, rec->m_strName, var, next);
        }
        case XE_SOP_VARSET: {
            Xe_ScriptOpVar* rec = op.GetVar();
            Xe_Variant v;
            LONG rc = rec->m_expr.ExecExpr(ctx, v);
            if (rc == RC_STOP) return rc;
            SetVar(ctx, rec->m_strName, &rec->m_slot, v, 1);
            return rc;
        }
        case XE_SOP_VARADD:
        case XE_SOP_VARSUB:
        case XE_SOP_VARMUL:
        case XE_SOP_VARDIV:
        case XE_SOP_VARMOD: {
            Xe_ScriptOpVar* rec = op.GetVar();
            Xe_Variant right;
            LONG rc = rec->m_expr.ExecExpr(ctx, right);
            if (rc == RC_STOP) return rc;
            LONG r2 = CompoundByName(ctx, rec->m_strName, &rec->m_slot, (code - XE_SOP_VARADD) >> 4,
                                     right, end);
            return end ? r2 : rc;
        }
        case XE_SOP_SIMPLE: {
            Xe_Variant v;
            return op.GetSet()->m_expr.ExecExpr(ctx, v);
        }
        case XE_SOP_SET:
        case XE_SOP_SETADD:
        case XE_SOP_SETSUB:
        case XE_SOP_SETMUL:
        case XE_SOP_SETDIV:
        case XE_SOP_SETMOD:
            return Assign(*op.GetSet(), code, ctx, end);
        case XE_SOP_BLOCK:
            return Nested(*op.GetBlock(), ctx, ":Block:simple:", op.GetLine());
        case XE_SOP_FOR:
            return For(*op.GetFor(), op.GetLine(), ctx);
        case XE_SOP_WHILE:
            return While(*op.GetWhile(), op.GetLine(), ctx);
        case XE_SOP_CONTINUE:
            return RC_CONTINUE;
        case XE_SOP_BREAK:
            return RC_BREAK;
        case XE_SOP_IF:
            return If(*op.GetIf(), ctx);
        case XE_SOP_SWITCH:
            return Switch(*op.GetSwitch(), op.GetLine(), ctx);
        case XE_SOP_RETURN: {
            LONG rc = AfterEval(op.GetSet()->m_expr.ExecExpr(ctx, result));
            return rc == RC_STOP ? rc : RC_RETURN;
        }
        default:
            return 0;
        }
    }

    LONG Assign(Xe_ScriptOpSet& rec, unsigned short code, Xe_ExprObject* ctx, bool& end) {
        Xe_Variant value;
        LONG rc = rec.m_expr.ExecExpr(ctx, value);
        if (rc == RC_STOP) return rc;
        if (rec.m_target.GetState() == XE_EXPR_SINGLEVAR) {
            const Xe_ExprOp* first = rec.m_target.GetFirstOp();
            const Xe_WString& name = first->m_strText;
            if (code == XE_SOP_SET) {
                SetVar(ctx, name, &first->m_slot, value, 1);
                return rc;
            }
            LONG r2 = CompoundByName(ctx, name, &first->m_slot, (code - XE_SOP_SETADD) >> 4, value, end);
            return end ? r2 : rc;
        }
        Xe_ExprStackObj target;
        LONG r = rec.m_target.ExecExprObj(ctx, target);
        if (r) return r;
        if (code != XE_SOP_SET) {
            Xe_Variant current, out;
            r = target.GetObjValue(ctx, current, 0);
            if (r) return r;
            ApplyOp((code - XE_SOP_SETADD) >> 4, current, value, out);
            value = out;
        }
        r = target.SetObjValue(ctx, value);
        if (r == -1 && target.m_info.GetKind() == XE_EXPR_KIND_VARIABLE) {
            ctx->SetCtxVar(target.m_info.GetObjVar().name, value, 0);
            r = 0;
        }
        return rc ? rc : r;
    }

    // The integer value of a condition; rc gets the evaluation's code.
    bool Condition(Xe_Expr& cond, Xe_ExprObject* ctx, LONG& rc) {
        Xe_Variant v;
        rc = AfterEval(cond.ExecExpr(ctx, v));
        return rc != RC_STOP && !rs.abort && v.ToInteger() != 0;
    }

    LONG For(Xe_ScriptOpFor& rec, int line, Xe_ExprObject* ctx) {
        LONG rc = Header(rec.m_init, ctx);
        if (rc == RC_STOP || rs.abort) return rs.abort ? rs.abort : rc;
        Xe_ScriptContext loop(ctx, f.m_pScript);
        loop.MarkPlainScope();
        LONG last = 0;
        for (bool first = true;; first = false) {
            if (!Step(rs, ctx, f.m_strName)) return rs.abort;
            if (link && !first && f.CheckDebugBreak(line, u"for-cmp")) return rs.abort;
            LONG crc = 0;
            bool go = Condition(rec.m_cond, ctx, crc);
            if (crc == RC_STOP || rs.abort) return rs.abort ? rs.abort : crc;
            if (!go) break;
            if (link) link->PushCallFrame(200, f.m_pScript, &f, &loop, line, FrameText(f.m_strName, ":Block:for:", line));
            rc = f.ExecBody(rec.m_body, &loop, result);
            if (link) link->PopCallFrame(200, f.m_pScript, &f, &loop);
            if (rc == RC_BREAK) return 0;
            if (rc == RC_RETURN || rc == RC_STOP || rs.abort) return rs.abort ? rs.abort : rc;
            last = rc == RC_CONTINUE ? 0 : rc;
            rc = Header(rec.m_step, ctx);
            if (rc == RC_STOP || rs.abort) return rs.abort ? rs.abort : rc;
        }
        return last;
    }

    LONG While(Xe_ScriptOpWhile& rec, int line, Xe_ExprObject* ctx) {
        Xe_ScriptContext loop(ctx, f.m_pScript);
        loop.MarkPlainScope();
        LONG last = 0;
        for (;;) {
            if (!Step(rs, ctx, f.m_strName)) return rs.abort;
            if (link && f.CheckDebugBreak(line, u"while")) return rs.abort;
            LONG crc = 0;
            bool go = Condition(rec.m_cond, ctx, crc);
            if (crc == RC_STOP || rs.abort) return rs.abort ? rs.abort : crc;
            if (!go) break;
            if (link) link->PushCallFrame(200, f.m_pScript, &f, &loop, line, FrameText(f.m_strName, ":Block:while:", line));
            LONG rc = f.ExecBody(rec.m_body, &loop, result);
            if (link) link->PopCallFrame(200, f.m_pScript, &f, &loop);
            if (rc == RC_BREAK) return 0;
            if (rc == RC_RETURN || rc == RC_STOP || rs.abort) return rs.abort ? rs.abort : rc;
            last = rc == RC_CONTINUE ? 0 : rc;
        }
        return last;
    }

    LONG If(Xe_ScriptOpIf& rec, Xe_ExprObject* ctx) {
        LONG rc = 0;
        for (int i = 0, n = rec.Count(); i < n; ++i) {
            Xe_ScriptOpItem* item = const_cast<Xe_ScriptOpItem*>(rec.GetItem(i));
            if (!item) continue;
            if (item->m_nKind == Xe_ScriptOpItem::KIND_COND) {
                if (link && f.CheckDebugBreak(item->m_nLine, u"if")) return rs.abort;
                bool go = Condition(item->m_expr, ctx, rc);
                if (rc == RC_STOP || rs.abort) return rs.abort ? rs.abort : rc;
                if (!go) continue;
                return Nested(item->m_body, ctx, ":Block:if:", item->m_nLine);
            }
            return Nested(item->m_body, ctx, ":Block:else:", item->m_nLine);
        }
        return rc;
    }

    LONG Switch(Xe_ScriptOpSwitch& rec, int line, Xe_ExprObject* ctx) {
        Xe_Variant value;
        LONG rc = AfterEval(rec.m_expr.ExecExpr(ctx, value));
        if (rc == RC_STOP || rs.abort) return rs.abort ? rs.abort : rc;
        bool matched = false;
        for (int i = 0, n = rec.Count(); i < n; ++i) {
            Xe_ScriptOpItem* item = const_cast<Xe_ScriptOpItem*>(rec.GetItem(i));
            if (!item) continue;
            if (!matched) {
                if (item->m_nKind == Xe_ScriptOpItem::KIND_ELSE) {
                    matched = true;
                } else {
                    if (link && f.CheckDebugBreak(item->m_nLine, u"case")) return rs.abort;
                    Xe_Variant label;
                    rc = AfterEval(item->m_expr.ExecExpr(ctx, label));
                    if (rc == RC_STOP || rs.abort) return rs.abort ? rs.abort : rc;
                    matched = Var_Cmp(value, label, XE_VAROP_EQ) != 0;
                }
                if (!matched) continue;
            }
            rc = Nested(item->m_body, ctx, ":Block:case:", line);
            if (rc == RC_BREAK) return 0;
            if (IsControl(rc) || rs.abort) return rs.abort ? rs.abort : rc;
        }
        return rc;
    }
};

LONG Xe_ScriptFunc::ExecBody(const Xe_ScriptOpList& list, Xe_ExprObject* context, Xe_Variant& result) {
    result.Clear();
    RunState& rs = t_run;
    Runner run{*this, result, XeGetScriptDebugLink(), rs};
    LONG last = 0;
    for (int i = 0, n = list.Count(); i < n; ++i) {
        const Xe_ScriptOp* op = list.GetItem(i);
        if (!op) continue;
        const unsigned short code = op->GetOpCode();
        if (!code) return last;
        if (!Step(rs, context, m_strName)) return rs.abort;
        // Blocks and ifs stop at their branches, a while at each condition.
        if (run.link && code != XE_SOP_BLOCK && code != XE_SOP_IF && code != XE_SOP_WHILE) {
            const char* word = Xe_ScriptOp::NameOf(code);
            Xe_WString w(word ? word : "");
            if (CheckDebugBreak(op->GetLine(), w)) return rs.abort;
        }
        bool end = false;
        LONG rc = run.AfterEval(run.Exec(*op, context, end));
        if (rs.abort) return rs.abort;
        if (IsControl(rc) || end) return rc;
        last = rc;
    }
    return last;
}

namespace {

// Same parameters as the frame's last call: the variables in place; else the list
// built anew, and kept for the next call when every name made its own variable.
template <class Args>
void BindParams(CallFrame& frame, const Xe_ScriptOpList& params, const Args& args) {
    Xe_VariableList& vars = frame.ctx.GetVariables();
    const int given = args.Count();
    if (frame.bound) {
        size_t k = 0;
        bool same = true;
        for (int i = 0, n = params.Count(); i < n && same; ++i) {
            const Xe_ScriptOp* p = params.GetItem(i);
            const Xe_ScriptOpVar* rec = p ? p->GetVar() : nullptr;
            if (!rec || rec->m_strName.IsEmpty()) continue;
            same = k < frame.params.size() && frame.params[k]->GetId() == rec->m_strName;
            ++k;
        }
        if (same && k == frame.params.size()) {
            k = 0;
            for (int i = 0, n = params.Count(); i < n; ++i) {
                const Xe_ScriptOp* p = params.GetItem(i);
                const Xe_ScriptOpVar* rec = p ? p->GetVar() : nullptr;
                if (!rec || rec->m_strName.IsEmpty()) continue;
                BindArgument(frame.params[k++]->GetVar(), i < given ? args.Get(i) : nullptr);
            }
            return;
        }
        vars.Clear();
        frame.params.clear();
        frame.bound = false;
    }
    for (int i = 0, n = params.Count(); i < n; ++i) {
        const Xe_ScriptOp* p = params.GetItem(i);
        const Xe_ScriptOpVar* rec = p ? p->GetVar() : nullptr;
        if (!rec || rec->m_strName.IsEmpty()) continue;
        const Xe_Variant* arg = i < given ? args.Get(i) : nullptr;
        if (arg && arg->vt == XE_VAR_REFERENCE && arg->GetConstReference())
            vars.AddRefVariable(rec->m_strName, arg->GetConstReference());
        else
            frame.ctx.AddCtxVar(rec->m_strName, arg ? *arg : Xe_Variant());
    }
    // Each parameter's variable, unless two share a name (the later one wins there).
    for (int i = 0, n = params.Count(); i < n; ++i) {
        const Xe_ScriptOp* p = params.GetItem(i);
        const Xe_ScriptOpVar* rec = p ? p->GetVar() : nullptr;
        if (!rec || rec->m_strName.IsEmpty()) continue;
        Xe_Variable* v = vars.GetSafeItem(vars.FindId(rec->m_strName));
        if (!v) return;
        frame.params.push_back(v);
    }
    if ((int)frame.params.size() != vars.Count()) {
        frame.params.clear();
        return;
    }
    frame.bound = true;
    frame.generation = vars.GetGeneration();
}

} // namespace

// The arguments of a call: a list, or values the caller holds.
struct Xe_ScriptFunc::Args {
    const Xe_VariantList* list = nullptr;
    const Xe_Variant* const* values = nullptr;
    int count = 0;
    int Count() const { return list ? list->Count() : count; }
    const Xe_Variant* Get(int i) const { return list ? list->GetItem(i) : values[i]; }
};

LONG Xe_ScriptFunc::ExecFunc(const Xe_VariantList* args, Xe_Variant& result) {
    Args a;
    a.list = args;
    if (!args) a.count = 0;
    return Exec(a, result);
}

LONG Xe_ScriptFunc::ExecFuncValues(const Xe_Variant* const* args, int count, Xe_Variant& result) {
    Args a;
    a.values = args;
    a.count = args ? count : 0;
    return Exec(a, result);
}

LONG Xe_ScriptFunc::Exec(const Args& args, Xe_Variant& result) {
    result.Clear();
    RunState& rs = t_run;
    if (rs.depth == 0) {
        rs.abort = 0;
        rs.steps = 0;
        rs.stepLimit = Xe_ScriptSettings::Get().GetStepLimit();
        rs.stackBase = static_cast<const char*>(__builtin_frame_address(0));
        // Never more than the thread has, less a reserve for what the evaluator and
        // the host's callbacks need at the deepest point.
        rs.stackBudget = (size_t)Xe_ScriptSettings::Get().GetStackBudget();
        const size_t left = XeThreadStackLeft();
        const size_t reserve = 512 * 1024;
        if (left && left < rs.stackBudget + reserve) rs.stackBudget = left > 2 * reserve ? left - reserve : left / 2;
    } else if (rs.abort) {
        return rs.abort;
    }
    if (rs.depth >= Xe_ScriptSettings::Get().GetCallDepth() || !StackLeft(rs)) {
        // Ends every running call instead of running the native stack out.
        rs.abort = XE_EXPR_REPORT(m_pScript, XE_ERR_SCRIPT_CALLDEPTH, m_strName);
        return rs.abort;
    }
    // Kept alive while they run, even if the script is given a new definition.
    const Xe_ScriptOpList params(m_params);
    const Xe_ScriptOpList body(m_body);
    CallFramePool* pool = Frames();
    struct Hold {
        CallFramePool* pool;
        CallFrame* frame;
        ~Hold() {
            if (pool) pool->Give(frame);
            else delete frame;
        }
    } hold{pool, pool ? pool->Take() : new CallFrame};
    CallFrame& frame = *hold.frame;
    Xe_ScriptContext& ctx = frame.ctx;
    ctx.SetParentCtx(m_pScript);
    ctx.SetScript(m_pScript);
    BindParams(frame, params, args);
    // Lookups of a parameter from the call's own scope hold for every call of this
    // function while the scope keeps its parameters only.
    Xe_ScriptContext::FrameParams fp;
    if (frame.bound) {
        fp.function = this;
        fp.vars = frame.params.data();
        fp.count = (int)frame.params.size();
        fp.generation = frame.generation;
    }
    ctx.SetFrameParams(fp);
    Xe_ScriptDebugLink* link = XeGetScriptDebugLink();
    if (link) {
        Xe_WString text(u"Function:");
        text += m_strName;
        text += u":";
        text += m_nFirstLine + 1;
        link->PushCallFrame(100, m_pScript, this, &ctx, m_nFirstLine, text);
    }
    ++rs.depth;
    LONG rc = ExecBody(body, &ctx, result);
    --rs.depth;
    if (result.vt == XE_VAR_REFERENCE) {
        // The function's variables die with its context: hand out the value.
        const Xe_Variant* target = result.GetConstReference();
        while (target && target->vt == XE_VAR_REFERENCE) target = target->GetConstReference();
        Xe_Variant keep;
        if (target) keep.Set(*target);
        result.Clear();
        result.Set(keep);
    }
    if (link) {
        link->PopCallFrame(100, m_pScript, this, &ctx);
        if (link->GetDebugMode() == 400 && link->GetStepFunc() == this) link->SetDebugBreakMode(300);
    }
    if (rs.abort) {
        rc = rs.abort;
        if (rs.depth == 0) rs.abort = 0;
        return rc;
    }
    if (rc == RC_CONTINUE || rc == RC_BREAK || rc == RC_RETURN) rc = 0;
    return rc;
}

LONG Xe_ScriptFunc::CheckDebugBreak(int line, const WCHAR*) {
    Xe_ScriptDebugLink* link = XeGetScriptDebugLink();
    if (!link) return 0;
    const int mode = link->GetDebugMode();
    if (mode == 0) return 0;
    link->SetCurLineNo(line);
    bool stop = false;
    if (mode == 200) stop = true;
    else if (mode == 300) stop = link->GetStepFunc() == this;
    else if (mode == 500)
        stop = !xe_stricmp2W(link->GetTargetSrc(), m_strSource) && link->GetTargetLine() == line + 1;
    if (!stop && line >= 0 && link->IsBreakLine(m_strSource, line + 1)) stop = true;
    if (!stop) return 0;
    link->SetDebugMode(900);
    if (link->SendDebugBreak(m_strSource, line) != 900) return 0;
    // The debugger ends the run: every running call returns, the host exits.
    RunState& rs = t_run;
    if (!rs.abort) rs.abort = RC_STOP;
    return rs.abort;
}
