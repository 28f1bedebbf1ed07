// The code generator of expressions: the stack evaluator's steps taken at
// compile time over the op list, each emitting the instructions that do what the
// step would do with the levels' contents as far as the ops fix them.
#include <cstring>

#include "Xe_ScriptCode.h"

namespace xe_code {

namespace {

// What a level holds at a point of the code.
enum class CK : uint8_t {
    FRESH,    // nothing (an entry of kind 0)
    CONST,    // a literal: a = its op, -1 the empty value
    VAL,      // a plain value in the level's register
    ENT,      // an entry in E[level]
    PNAME,    // a name op (a) not yet bound
    CALLEE,   // a call bound in E[level], found callable; arguments from b, n of them
    CALLDONE, // the same with its arguments complete
    REFMARK,  // the ref marker in E[level]
};

struct Content {
    CK k = CK::FRESH;
    int a = -1;
    int b = 0, n = 0;
    bool noCall = false; // ENT: known not callable (a continuation for a group)
    // VAL: made a value as an operand is when its operator arrives, so an object
    // in it stands for the object's entry.
    bool objEntry = false;
    bool refArgs = false; // CALLEE: arguments read by reference when the callee is the marker
};

struct Level {
    unsigned short stackOp = 0;
    Content c;
    int reg = 0;
    // and/or: the label of the road of a decided left operand, the op it skips to
    // and the state it skips with (an index of the generator's pending forks).
    int skipLabel = -1;
    int skipEnd = -1;
    int skipFork = -1;
};

} // namespace

struct ForkState {
    enum Kind { GROUP, SKIP } kind = GROUP;
    int resume = 0;
    std::vector<Level> levels;
    int regTop = 0;
    int expr = 0;
    Sink sink = SINK_VALUE;
};

Unit::~Unit() = default;

namespace {

int Prec(unsigned short code) { return code & 0xF; }

class ExprGen {
public:
    ExprGen(Unit& unit, int expr, Sink sink) : m_unit(unit), m_x(unit.exprs[expr]), m_expr(expr), m_sink(sink) {
        m_chunk = new Chunk;
        unit.chunks.emplace_back(m_chunk);
    }

    // A fresh start: one level, the base.
    void Start() {
        // Levels are never more than the ops: references to them stay valid.
        m_levels.reserve(m_x.ops->GetCount() + 2);
        m_levels.assign(1, Level());
        m_levels[0].reg = 0;
        m_regTop = 1;
    }
    void Resume(const ForkState& f) {
        m_levels.reserve(m_x.ops->GetCount() + 2);
        m_levels = f.levels;
        m_regTop = f.regTop;
        // The and/or tests before the branch have taken their road: their frames
        // reduce here as any other.
        for (Level& lv : m_levels) {
            lv.skipLabel = -1;
            lv.skipEnd = -1;
            lv.skipFork = -1;
        }
        if (f.kind == ForkState::GROUP) m_levels.back().c.noCall = true;
    }

    // Compiles the ops from index from on; the chunk's first instruction.
    const Ins* Run(int from) {
        const Xe_ExprOpList& ops = *m_x.ops;
        const int count = ops.GetCount();
        for (int i = from; i < count; ++i) {
            const Xe_ExprOp& op = *ops.GetItem(i);
            bool stop = false;
            switch (op.m_nCode & 0xF000) {
            case 0x1000:
                stop = !Operand(op, i);
                break;
            case 0x3000:
                Push(op, i);
                break;
            case 0x4000:
                stop = !Postfix(op);
                break;
            case 0x7000:
                Reduce(op, i);
                break;
            default:
                stop = true;
                break;
            }
            if (stop || m_dead) break;
        }
        if (!m_dead) FinishSink();
        return Finalize();
    }

private:
    // ---- emission
    int NewLabel() {
        m_labels.push_back(-1);
        return (int)m_labels.size() - 1;
    }
    void Bind(int label) { m_labels[label] = (int)m_chunk->code.size(); }
    Ins& Emit(uint16_t op) {
        m_chunk->code.emplace_back();
        Ins& ins = m_chunk->code.back();
        ins.op = op;
        return ins;
    }
    void JumpTo(int label) { m_jumps.push_back({(int)m_chunk->code.size() - 1, label}); }
    int AddConst(const Xe_Variant& v) {
        m_chunk->consts.push_back(v);
        return (int)m_chunk->consts.size() - 1;
    }
    int ConstOf(const Content& c) {
        Xe_Variant v;
        if (c.a >= 0) OpValue(*m_x.ops->GetItem(c.a), v);
        return AddConst(v);
    }
    int AllocReg() {
        const int r = m_regTop++;
        if (m_regTop > m_maxReg) m_maxReg = m_regTop;
        return r;
    }

    // A branch to a continuation compiled when first taken, from the state saved.
    int ForkStub(std::unique_ptr<ForkState> state) {
        state->expr = m_expr;
        state->sink = m_sink;
        const int label = NewLabel();
        m_stubs.push_back({label, std::move(state)});
        return label;
    }
    std::unique_ptr<ForkState> Snapshot(ForkState::Kind kind, int resume) {
        auto f = std::make_unique<ForkState>();
        f->kind = kind;
        f->resume = resume;
        f->levels = m_levels;
        f->regTop = m_regTop;
        return f;
    }

    const Ins* Finalize() {
        // And/or roads never joined where the normal road reduces them continue on
        // their own.
        for (auto& pf : m_pendingForks)
            if (pf.state) {
                const int stub = ForkStub(std::move(pf.state));
                m_aliases.push_back({pf.label, stub});
            }
        for (auto& s : m_stubs) {
            Bind(s.label);
            Ins& f = Emit(I_FORK);
            m_unit.forks.push_back(std::move(s.state));
            f.p = m_unit.forks.back().get();
        }
        for (auto& a : m_aliases) m_labels[a.first] = m_labels[a.second];
        Ins* base = m_chunk->code.data();
        for (auto& j : m_jumps) base[j.first].j = base + m_labels[j.second];
        if (m_maxReg > m_unit.registers) m_unit.registers = m_maxReg;
        return base;
    }

    // ---- levels
    int Sp() const { return (int)m_levels.size() - 1; }
    Level& Top() { return m_levels.back(); }
    Level& At(int l) { return m_levels[l]; }

    void PushLevel(unsigned short stackOp) {
        Level lv;
        lv.stackOp = stackOp;
        lv.reg = AllocReg();
        m_levels.push_back(lv);
    }
    // After a step: the level below holds no call's arguments, so everything above
    // its register is free.
    void PopLevel() {
        m_levels.pop_back();
        m_regTop = m_levels.back().reg + 1;
    }

    // The content of level l made an entry in E[l].
    void ToEntry(int l) {
        Level& lv = At(l);
        switch (lv.c.k) {
        case CK::FRESH: {
            Ins& ins = Emit(I_TOENT);
            ins.a = l;
            ins.x = 0;
            break;
        }
        case CK::CONST: {
            Ins& ins = Emit(I_TOENT);
            ins.a = l;
            ins.x = 2;
            ins.b = ConstOf(lv.c);
            break;
        }
        case CK::VAL: {
            Ins& ins = Emit(I_TOENT);
            ins.a = l;
            ins.x = lv.c.objEntry ? 3 : 1;
            ins.b = lv.reg;
            break;
        }
        case CK::PNAME:
            EmitBind(l, lv.c.a);
            break;
        case CK::CALLEE: // an argument frame left open: the arguments so far
        case CK::CALLDONE:
            FillArgs(l);
            break;
        case CK::ENT:
        case CK::REFMARK:
            break;
        }
        lv.c = Content{CK::ENT};
    }

    void EmitBind(int l, int at) {
        Ins& ins = Emit(I_BIND);
        ins.a = l;
        ins.b = m_expr;
        ins.c = at;
    }

    // A call's collected arguments into its entry; the call stays to be read.
    void FillArgs(int l) {
        Level& lv = At(l);
        Ins& ins = Emit(I_INVOKE);
        ins.a = l;
        ins.b = lv.c.b;
        ins.c = lv.c.n;
        ins.x = F_KEEP;
        m_regTop = lv.reg + 1;
        lv.c = Content{CK::ENT};
    }

    // The content of level l read by flavor into R[dst] (dst: the level's register
    // unless given).
    void Read(int l, Flavor flavor, int byRef = 0) {
        Level& lv = At(l);
        const int dst = lv.reg;
        switch (lv.c.k) {
        case CK::FRESH:
            if (flavor == F_LEFT || flavor == F_RIGHT) {
                lv.c = Content{CK::CONST};
                return;
            }
            Emit(I_CLEARR).a = dst;
            break;
        case CK::CONST:
            if (flavor == F_LEFT || flavor == F_RIGHT) return;
            {
                Ins& ins = Emit(I_LOADK);
                ins.a = dst;
                ins.b = ConstOf(lv.c);
            }
            break;
        case CK::VAL:
            if (flavor == F_LEFT && !lv.c.objEntry) Emit(I_VALCHK).a = dst;
            break;
        case CK::PNAME: {
            Ins& ins = Emit(I_BINDV);
            ins.a = l;
            ins.b = m_expr;
            ins.c = lv.c.a;
            ins.d = dst;
            ins.x = flavor;
            ins.y = (uint8_t)byRef;
            break;
        }
        case CK::CALLEE:
        case CK::CALLDONE: {
            Ins& ins = Emit(I_INVOKE);
            ins.a = l;
            ins.b = lv.c.b;
            ins.c = lv.c.n;
            ins.d = dst;
            ins.x = flavor;
            ins.y = (uint8_t)byRef;
            m_regTop = lv.reg + 1;
            break;
        }
        case CK::ENT:
        case CK::REFMARK: {
            Ins& ins = Emit(I_EREAD);
            ins.a = l;
            ins.d = dst;
            ins.x = flavor;
            ins.y = (uint8_t)byRef;
            break;
        }
        }
        const bool objEntry = flavor == F_LEFT || (lv.c.k == CK::VAL && lv.c.objEntry);
        lv.c = Content{CK::VAL};
        lv.c.objEntry = objEntry;
    }

    int Operand(const Content& c, int reg) {
        if (c.k == CK::CONST) return Const(ConstOf(c));
        return Reg(reg);
    }

    // What a new content over the old one needs done first: a pending name is
    // still bound (its lookups happen as the stack evaluator makes them).
    void Overwrite(int l) {
        Level& lv = At(l);
        if (lv.c.k == CK::PNAME) EmitBind(l, lv.c.a);
        if (lv.c.k == CK::CALLDONE || lv.c.k == CK::CALLEE) m_regTop = lv.reg + 1;
    }

    // ---- operands
    bool Operand(const Xe_ExprOp& op, int i) {
        const int l = Sp();
        Level& lv = Top();
        switch (op.m_nCode) {
        case XE_OP_CONST:
        case XE_OP_STRING:
        case XE_OP_INTEGER:
        case XE_OP_DECIMAL:
            Overwrite(l);
            lv.c = Content{CK::CONST, i};
            return true;
        case XE_OP_NAME:
            Overwrite(l);
            lv.c = Content{CK::PNAME, i};
            return true;
        case XE_OP_CALL: {
            const bool fresh = lv.c.k == CK::FRESH;
            if (!fresh) ToEntry(l);
            const bool paren = i + 1 < m_x.ops->GetCount() && m_x.ops->GetItem(i + 1)->m_nCode == XE_OP_GROUP;
            Ins* ins = &Emit(I_CALLBIND);
            ins->a = l;
            ins->b = m_expr;
            ins->c = i;
            ins->y = fresh ? 1 : 0;
            if (!paren) {
                ins->x = 0;
                lv.c = Content{CK::ENT};
                return true;
            }
            ins->x = 1;
            const int insIndex = (int)m_chunk->code.size() - 1;
            lv.c = Content{CK::ENT};
            const int stub = ForkStub(Snapshot(ForkState::GROUP, i + 1));
            m_jumps.push_back({insIndex, stub});
            lv.c = Content{CK::CALLEE};
            return true;
        }
        case XE_OP_REF: {
            const bool fresh = lv.c.k == CK::FRESH;
            if (!fresh) ToEntry(l);
            Ins& ins = Emit(I_REFBIND);
            ins.a = l;
            ins.y = fresh ? 1 : 0;
            lv.c = Content{CK::REFMARK};
            return true;
        }
        case XE_OP_MEMBER:
        case XE_OP_MEMBERCALL: {
            ToEntry(l);
            Ins& ins = Emit(I_MEMBER);
            ins.a = l;
            ins.b = m_expr;
            ins.c = i;
            lv.c = Content{CK::ENT};
            return true;
        }
        default:
            return false;
        }
    }

    // ---- operators and opening brackets
    void Push(const Xe_ExprOp& op, int i) {
        const unsigned short code = op.m_nCode;
        const int l = Sp();
        if (code == XE_OP_GROUP) {
            Level& below = At(l);
            switch (below.c.k) {
            case CK::FRESH:
            case CK::CONST:
            case CK::VAL:
                break;
            case CK::CALLEE:
                // bound and found callable by the call's own instruction
                PushArgs(l, false, false);
                return;
            case CK::REFMARK:
                PushArgs(l, true, false);
                return;
            case CK::CALLDONE:
                // more arguments for the same call
                FillArgs(l);
                PushArgs(l, false, true);
                return;
            case CK::PNAME:
            case CK::ENT:
                if (below.c.k == CK::ENT && below.c.noCall) break;
                {
                    ToEntry(l);
                    Ins& chk = Emit(I_CALLCHK);
                    chk.a = l;
                    const int insIndex = (int)m_chunk->code.size() - 1;
                    const int stub = ForkStub(Snapshot(ForkState::GROUP, i));
                    m_jumps.push_back({insIndex, stub});
                    PushArgs(l, false, true);
                    return;
                }
            }
            // Not callable: a group, over an entry made a value like any operator's.
            Read(l, F_LEFT);
            PushLevel(XE_OP_GROUP);
            return;
        }
        if (code == XE_OP_INDEX) {
            // The entry below stays a reference; a name is bound before the index runs.
            Level& below = At(l);
            if (below.c.k == CK::PNAME) ToEntry(l);
            PushLevel(XE_OP_INDEX);
            return;
        }
        Read(l, F_LEFT);
        PushLevel(code);
        if (code != XE_OP_AND && code != XE_OP_OR) return;
        // A value that decides the result skips the right operand.
        Level& below = At(l);
        Level& top = Top();
        Ins& ins = Emit(I_ANDOR);
        ins.x = code == XE_OP_AND ? 0 : 1;
        ins.a = Operand(below.c, below.reg);
        ins.b = top.reg;
        top.skipLabel = NewLabel();
        JumpTo(top.skipLabel);
        top.skipEnd = SkipEnd(*m_x.ops, i, code);
        // The state the skip leaves: the right operand a value (0 or 1) in the
        // register of its level.
        auto state = Snapshot(ForkState::SKIP, top.skipEnd);
        state->levels.back().c = Content{CK::VAL};
        top.skipFork = (int)m_pendingForks.size();
        m_pendingForks.push_back({top.skipLabel, std::move(state)});
    }

    // An argument frame over the callee at level l.
    void PushArgs(int l, bool refArgs, bool runtimeRef) {
        PushLevel(XE_OP_ARGS);
        Level& callee = At(l);
        callee.c.k = CK::CALLEE;
        callee.c.b = Top().reg;
        callee.c.n = 0;
        callee.c.refArgs = refArgs;
        callee.c.a = runtimeRef ? 1 : 0;
    }

    // ---- postfix steps
    bool Postfix(const Xe_ExprOp& op) {
        const unsigned short code = op.m_nCode;
        if (code != XE_OP_POSTINC && code != XE_OP_POSTDEC) return false;
        const int l = Sp();
        ToEntry(l);
        Ins& ins = Emit(I_POSTFIX);
        ins.a = l;
        ins.x = (uint8_t)(code & 0xFF);
        At(l).c = Content{CK::ENT};
        return true;
    }

    // ---- closers and markers
    void Reduce(const Xe_ExprOp& op, int i) {
        const unsigned short code = op.m_nCode;
        int n = code == XE_OP_REDUCE ? (Sp() < op.m_nMarker ? Sp() : op.m_nMarker) : Sp();
        const unsigned short after =
            i + 1 < m_x.ops->GetCount() ? m_x.ops->GetItem(i + 1)->m_nCode : 0;
        int reduced = 0;
        for (; n > 0; --n, ++reduced) {
            Level& top = Top();
            const unsigned short tc = top.stackOp;
            if (code == XE_OP_REDUCE && Prec(after) > Prec(tc)) break;
            if (tc == XE_OP_INDEX && code == XE_OP_INDEXEND) {
                IndexStep();
                return;
            }
            if (tc == XE_OP_ARGS && (code == XE_OP_COMMA || code == XE_OP_CLOSE)) {
                ArgumentStep(code);
                return;
            }
            if (tc == XE_OP_GROUP) {
                if (code == XE_OP_CLOSE) GroupClose();
                return;
            }
            if (tc == XE_OP_INDEX) return;
            if (tc == XE_OP_PREINC || tc == XE_OP_PREDEC) PrefixStep(tc);
            else BinaryStep(tc, i, reduced, code);
        }
    }

    void BinaryStep(unsigned short tc, int i, int reduced, unsigned short code) {
        const int l = Sp();
        Level& top = Top();
        Level& below = At(l - 1);
        if (tc == XE_OP_ARGS) {
            // An argument frame left open: the callee below is read as an operand
            // (called with the arguments so far), then the argument as the right one.
            if (below.c.k == CK::CALLEE) {
                below.c.k = CK::CALLDONE;
                FillArgs(l - 1);
            }
            Read(l - 1, F_RIGHT);
        }
        int right;
        if (top.skipLabel >= 0) {
            // The decided left operand's road joins here when it skipped to this very
            // op and this step is the op's first (so both roads reduce alike on).
            const bool joins = i == top.skipEnd && (code != XE_OP_REDUCE || reduced == 0);
            Read(l, F_RIGHT);
            if (joins) {
                if (top.c.k == CK::CONST) {
                    Ins& ins = Emit(I_LOADK);
                    ins.a = top.reg;
                    ins.b = ConstOf(top.c);
                    top.c = Content{CK::VAL};
                }
                Bind(top.skipLabel);
                m_pendingForks[top.skipFork].state.reset();
            }
            right = Operand(top.c, top.reg);
        } else {
            Read(l, F_RIGHT);
            right = Operand(top.c, top.reg);
        }
        Ins& ins = Emit(I_BIN);
        ins.x = (uint8_t)(tc & 0xFF);
        ins.d = tc;
        ins.a = below.reg;
        ins.b = Operand(below.c, below.reg);
        ins.c = right;
        ins.y = top.c.k == CK::VAL ? 1 : 0; // the right operand's register is done with
        below.c = Content{CK::VAL};
        PopLevel();
    }

    void PrefixStep(unsigned short tc) {
        const int l = Sp();
        ToEntry(l);
        Ins& ins = Emit(I_PREFIX);
        ins.a = l;
        ins.b = l - 1;
        ins.x = (uint8_t)(tc & 0xFF);
        ins.d = tc;
        At(l - 1).c = Content{CK::ENT};
        PopLevel();
    }

    void IndexStep() {
        const int l = Sp();
        ToEntry(l);
        ToEntry(l - 1);
        Ins& ins = Emit(I_INDEX);
        ins.a = l;
        ins.b = l - 1;
        At(l - 1).c = Content{CK::ENT};
        PopLevel();
    }

    void GroupClose() {
        const int l = Sp();
        Level& top = Top();
        Level& below = At(l - 1);
        Overwrite(l - 1);
        switch (top.c.k) {
        case CK::FRESH:
        case CK::CONST:
            below.c = top.c;
            break;
        case CK::VAL: {
            Ins& ins = Emit(I_MOVE);
            ins.a = below.reg;
            ins.b = top.reg;
            below.c = top.c;
            break;
        }
        default: {
            ToEntry(l);
            Ins& ins = Emit(I_GROUPE);
            ins.a = l;
            ins.b = l - 1;
            below.c = Content{CK::ENT};
            break;
        }
        }
        PopLevel();
    }

    void ArgumentStep(unsigned short code) {
        const int l = Sp();
        Level& top = Top();
        Level& callee = At(l - 1);
        const bool append = !(top.c.k == CK::FRESH && code == XE_OP_CLOSE);
        if (append) {
            // by reference: statically for the marker, else as the callee's kind says
            const int byRef = callee.c.refArgs ? 1 : callee.c.a ? 2 : 0;
            Read(l, F_ARG, byRef);
            ++callee.c.n;
        }
        if (code == XE_OP_COMMA) {
            if (append) {
                top.reg = AllocReg();
            }
            top.c = Content{};
            return;
        }
        // The closing bracket: the arguments stay in their registers for the call.
        const int keep = append ? top.reg + 1 : top.reg;
        m_levels.pop_back();
        m_regTop = keep;
        callee.c.k = CK::CALLDONE;
    }

    // ---- the end
    void FinishSink() {
        if (m_sink == SINK_VALUE) {
            Read(0, F_FINAL);
            if (At(0).reg != 0) {
                Ins& ins = Emit(I_MOVE);
                ins.a = 0;
                ins.b = At(0).reg;
            }
        } else {
            ToEntry(0);
        }
        Emit(I_END);
    }

    Unit& m_unit;
    const ExprInfo& m_x;
    int m_expr;
    Sink m_sink;
    Chunk* m_chunk;
    std::vector<Level> m_levels;
    int m_regTop = 1;
    int m_maxReg = 1;
    bool m_dead = false;
    std::vector<int> m_labels;
    std::vector<std::pair<int, int>> m_jumps; // instruction, label
    struct Stub {
        int label;
        std::unique_ptr<ForkState> state;
    };
    std::vector<Stub> m_stubs;
    struct PendingFork {
        int label;
        std::unique_ptr<ForkState> state;
    };
    std::vector<PendingFork> m_pendingForks;
    std::vector<std::pair<int, int>> m_aliases; // label, label it stands for
};

} // namespace

std::unique_ptr<Unit> CompileExpr(const Xe_ExprOpList& ops, int* state, const Xe_WString* text,
                                  Sink sink) {
    auto unit = std::make_unique<Unit>();
    ExprInfo x;
    x.ops = &ops;
    x.state = state;
    x.text = text;
    x.toEntry = sink == SINK_ENTRY;
    unit->exprs.push_back(x);
    ExprGen gen(*unit, 0, sink);
    gen.Start();
    gen.Run(0);
    // Every register an operand chain or a call's arguments can take: at most one
    // per op, and the continuations compiled later stay within it.
    const int bound = ops.GetCount() + 2;
    if (unit->registers < bound) unit->registers = bound;
    return unit;
}

const Ins* CompileFork(Unit& unit, ForkState& fork, const Xe_Variant*& consts) {
    enum { MAX_FORKS = 4096 };
    if (unit.chunks.size() > MAX_FORKS) return nullptr;
    ExprGen gen(unit, fork.expr, fork.sink);
    gen.Resume(fork);
    const Ins* start = gen.Run(fork.resume);
    consts = unit.chunks.back()->consts.data();
    return start;
}

} // namespace xe_code
