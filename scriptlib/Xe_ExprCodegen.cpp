// The code generator of expressions: the stack evaluator's steps taken at
// compile time over the op list, each emitting the instructions that do what the
// step would do with the levels' contents as far as the ops fix them.
#include <algorithm>
#include <cstring>

#include "scriptlib/Xe_ScriptCode.h"
#include "XeBaseLib/Xe_StrFunc.h"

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
    LOCAL,    // a name (op b) with local slots, reference a, not yet bound
    LOCIDX,   // the same indexed: the index (a number, a key or nothing) in R[n]
};

struct Content {
    CK k = CK::FRESH;
    int a = -1;
    int b = 0, n = 0;
    bool noCall = false;  // ENT: known not callable (a continuation for a group)
    bool refArgs = false; // CALLEE: arguments read by reference (the marker)
    bool runtimeRef = false; // CALLEE: by reference when the callee turns out the marker
    // VAL: made a value as an operand is when its operator arrives, so an object
    // in it stands for the object's entry.
    bool objEntry = false;
    // A left operand read where its operator is reduced, nothing having run in
    // between: a local (LOCAL) or a value still to be checked for an object (VAL).
    bool deferred = false;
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
    int base = 0;
    int scope = -1; // a function body's: the scope its names are read in
    // Where the continuation goes when done or failing (null: the run ends), and
    // the constants of the code it goes to.
    const Ins* exit = nullptr;
    const Xe_Variant* exitConsts = nullptr;
    const Ins* err = nullptr;
    const Xe_Variant* errConsts = nullptr;
};

Unit::Unit() = default;
Unit::~Unit() = default;

int Scope::Find(const Xe_WString& name) const {
    int lo = 0, hi = (int)byName.size() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = xe_stricmp2W(name, byName[mid].first);
        if (c == 0) return byName[mid].second;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return -1;
}

// ---------------------------------------------------------------- Emitter

Emitter::Emitter(Unit& unit) : m_unit(unit) {
    m_chunk = new Chunk;
    unit.chunks.emplace_back(m_chunk);
}

Emitter::~Emitter() = default;

int Emitter::NewLabel() {
    m_labels.push_back(-1);
    return (int)m_labels.size() - 1;
}

void Emitter::Bind(int label) {
    m_labels[label] = Here();
    if (m_boundAt == Here()) {
        ++m_boundCount;
    } else {
        m_boundAt = Here();
        m_boundCount = 1;
    }
}

Ins& Emitter::Emit(uint16_t op) {
    m_chunk->code.emplace_back();
    Ins& ins = m_chunk->code.back();
    ins.op = op;
    return ins;
}

int Emitter::AddConst(const Xe_Variant& v) {
    m_chunk->consts.push_back(v);
    return (int)m_chunk->consts.size() - 1;
}

int Emitter::ForkStub(std::unique_ptr<ForkState> state, int exitLabel, int errLabel) {
    const int label = NewLabel();
    m_stubs.push_back({label, exitLabel, errLabel, std::move(state)});
    return label;
}

const Ins* Emitter::Finalize() {
    std::vector<ForkState*> made;
    for (auto& s : m_stubs) {
        Bind(s.label);
        Ins& f = Emit(I_FORK);
        made.push_back(s.state.get());
        m_unit.forks.push_back(std::move(s.state));
        f.p = m_unit.forks.back().get();
    }
    for (auto& a : m_aliases) m_labels[a.first] = m_labels[a.second];
    Ins* base = m_chunk->code.data();
    for (auto& j : m_jumps) base[j.first].j = base + m_labels[j.second];
    for (auto& e : m_errs) base[e.first].err = base + m_labels[e.second];
    const Xe_Variant* consts = m_chunk->consts.data();
    for (size_t k = 0; k < m_stubs.size(); ++k) {
        ForkState* f = made[k];
        const Stub& s = m_stubs[k];
        f->exit = s.exitLabel >= 0 ? base + m_labels[s.exitLabel] : m_defaultExit;
        f->exitConsts = s.exitLabel >= 0 ? consts : m_defaultExitConsts;
        f->err = s.errLabel >= 0 ? base + m_labels[s.errLabel] : nullptr;
        f->errConsts = consts;
    }
    return base;
}

namespace {

int Prec(unsigned short code) { return code & 0xF; }

// One expression's steps. Continuations made here remember the labels the
// expression goes to when done and when failing.
class ExprGen {
public:
    ExprGen(Emitter& out, int expr, Sink sink, int base, int errLabel, int exitLabel,
            FrameNames* frame)
        : m_out(out), m_unit(out.GetUnit()), m_x(m_unit.exprs[expr]), m_expr(expr), m_sink(sink),
          m_base(base), m_err(errLabel), m_exit(exitLabel), m_frame(frame) {}

    // A fresh start: one level, the base.
    void Start() {
        // Levels are never more than the ops: references to them stay valid.
        m_levels.reserve(m_x.ops->GetCount() + 2);
        m_levels.assign(1, Level());
        m_levels[0].reg = m_base;
        m_regTop = m_base + 1;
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
        for (const Level& lv : m_levels) m_deferred += lv.c.deferred ? 1 : 0;
    }

    // Compiles the ops from index from on.
    void Run(int from) {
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
            if (stop) break;
        }
        FinishSink();
        // And/or roads never joined where the normal road reduces them continue on
        // their own.
        for (auto& pf : m_pendingForks)
            if (pf.state) m_out.Alias(pf.label, Stub(std::move(pf.state)));
    }

    int EntriesUsed() const { return m_maxEntry; }
    // The levels to keep a callee for: those the code reaches and those its
    // continuations may.
    int LevelsUsed() const { return m_maxEntry > m_levelReserve ? m_maxEntry : m_levelReserve; }
    // The registers to keep: those the code takes and those its continuations may.
    int RegistersUsed() const { return m_maxReg > m_reserve ? m_maxReg : m_reserve; }
    // Those the code compiled so far takes.
    int RegistersTaken() const { return m_maxReg; }

private:
    // ---- emission
    // Fills an emitted read of the local a level holds (Content c) into dst, as the
    // stack evaluator reads it for flavor.
    void LoadLocal(Ins& ins, int l, const Content& c, int dst, int flavor) {
        ins.a = l;
        ins.b = m_expr;
        ins.c = c.b;
        ins.d = dst;
        ins.x = flavor;
        ins.p = &Ref(c.a);
    }
    Ins& Emit(uint16_t op) {
        if (m_deferred && op != I_BIN && op != I_LOADK && op != I_MOVE && op != I_CLEARR) Flush();
        Ins& ins = m_out.Emit(op);
        m_out.FailTo(m_err);
        return ins;
    }
    // Left operands waiting for their operator are read now, in the order they were
    // pushed, before something runs that could change them.
    void Flush() {
        m_deferred = 0;
        for (int l = 0; l < (int)m_levels.size(); ++l) {
            Level& lv = m_levels[l];
            if (!lv.c.deferred) continue;
            lv.c.deferred = false;
            if (lv.c.k == CK::LOCAL) {
                Ins& ins = m_out.Emit(I_LDL);
                m_out.FailTo(m_err);
                LoadLocal(ins, l, lv.c, lv.reg, F_LEFT);
                UseEntry(l);
                lv.c = Content{CK::VAL};
                lv.c.objEntry = true;
            } else {
                Ins& ins = m_out.Emit(I_VALCHK);
                m_out.FailTo(m_err);
                ins.a = lv.reg;
                lv.c.objEntry = true;
            }
        }
    }
    int ConstOf(const Content& c) {
        Xe_Variant v;
        if (c.a >= 0) OpValue(*m_x.ops->GetItem(c.a), v);
        return m_out.AddConst(v);
    }
    int AllocReg() {
        const int r = m_regTop++;
        if (m_regTop > m_maxReg) m_maxReg = m_regTop;
        return r;
    }
    void UseEntry(int l) {
        if (l + 1 > m_maxEntry) m_maxEntry = l + 1;
    }
    const NameRef& Ref(int ref) const { return m_unit.names[ref]; }
    // A name no scope has a slot of: looked for in the scopes' lists, then beyond.
    int EmptyRef(const Xe_WString& name) {
        NameRef r;
        r.name = name;
        r.scope = m_frame->scope;
        return m_unit.AddName(r);
    }

    std::unique_ptr<ForkState> Snapshot(ForkState::Kind kind, int resume) {
        if (m_deferred) Flush();
        auto f = std::make_unique<ForkState>();
        f->kind = kind;
        f->resume = resume;
        f->levels = m_levels;
        f->regTop = m_regTop;
        f->expr = m_expr;
        f->sink = m_sink;
        f->base = m_base;
        f->scope = m_frame ? m_frame->scope : -1;
        return f;
    }
    // The continuation goes on after the expression and fails where it fails.
    // Its registers are taken when it is compiled, so the frame keeps as many as
    // any road through the ops can take.
    int Stub(std::unique_ptr<ForkState> state) {
        const int most = m_base + ExprRegisters(*m_x.ops);
        if (most > m_reserve) m_reserve = most;
        // A level per op at most, as for registers.
        if (ExprRegisters(*m_x.ops) > m_levelReserve) m_levelReserve = ExprRegisters(*m_x.ops);
        return m_out.ForkStub(std::move(state), m_exit, m_err);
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

    bool Definite(const Content& c) const { return c.k == CK::LOCAL && Ref(c.a).definite; }

    // The content of level l made an entry in E[l].
    void ToEntry(int l) {
        Level& lv = At(l);
        // A left operand whose operator never came (ops that end or close early) is
        // read as it waited to be, before its content decides what comes next.
        if (lv.c.deferred) Flush();
        UseEntry(l);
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
            EmitBind(l, lv.c);
            break;
        case CK::LOCAL: {
            Ins& ins = Emit(I_LDLE);
            ins.a = l;
            ins.b = m_expr;
            ins.c = lv.c.b;
            ins.p = &Ref(lv.c.a);
            break;
        }
        case CK::LOCIDX: {
            Ins& ins = Emit(I_LIDX);
            ins.a = l;
            ins.b = lv.c.n;
            ins.p = &Ref(lv.c.a);
            m_regTop = lv.reg + 1; // the index's register is done with
            break;
        }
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

    void EmitBind(int l, const Content& c) {
        UseEntry(l);
        Ins& ins = Emit(m_frame ? I_FBIND : I_BIND);
        ins.a = l;
        ins.b = m_expr;
        ins.c = c.a;
        if (m_frame) ins.p = &Ref(c.n);
    }

    // A call's collected arguments into its entry; the call stays to be read.
    void FillArgs(int l) {
        Level& lv = At(l);
        UseEntry(l);
        Ins& ins = Emit(I_INVOKE);
        ins.a = l;
        ins.b = lv.c.b;
        ins.c = lv.c.n;
        ins.x = F_KEEP;
        m_regTop = lv.reg + 1;
        lv.c = Content{CK::ENT};
    }

    // The content of level l read by flavor into its register; a left operand of
    // plain arithmetic waits for its operator when defer is set.
    void Read(int l, Flavor flavor, int byRef = 0, bool defer = false) {
        Level& lv = At(l);
        if (lv.c.deferred) Flush(); // as in ToEntry
        const int dst = lv.reg;
        if (defer && flavor == F_LEFT &&
            ((lv.c.k == CK::LOCAL && Definite(lv.c)) || (lv.c.k == CK::VAL && !lv.c.objEntry))) {
            lv.c.deferred = true;
            ++m_deferred;
            return;
        }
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
            UseEntry(l);
            Ins& ins = Emit(!m_frame && (flavor != F_ARG || !byRef) ? I_NAMEV : I_BINDV);
            ins.a = l;
            ins.b = m_expr;
            ins.c = lv.c.a;
            ins.d = dst;
            ins.x = flavor;
            ins.y = (uint8_t)byRef;
            ins.p = m_frame ? &Ref(lv.c.n) : nullptr;
            break;
        }
        case CK::LOCAL: {
            // A local read where the stack evaluator reads it, right after binding.
            if (flavor == F_RIGHT && Definite(lv.c)) return; // an operand in place
            UseEntry(l);
            Ins& ins = Emit(I_LDL);
            LoadLocal(ins, l, lv.c, dst, flavor);
            ins.y = (uint8_t)byRef;
            break;
        }
        case CK::LOCIDX: {
            UseEntry(l);
            Ins& ins = Emit(I_LIDXR);
            ins.a = l;
            ins.b = lv.c.n;
            ins.d = dst;
            ins.x = flavor;
            ins.y = (uint8_t)byRef;
            ins.p = &Ref(lv.c.a);
            m_regTop = lv.reg + 1; // the index's register is done with
            break;
        }
        case CK::CALLEE:
        case CK::CALLDONE: {
            UseEntry(l);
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
            UseEntry(l);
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
        if (c.k == CK::LOCAL) return (OPND_SLOT << OPND_KIND_SHIFT) | c.a;
        return Reg(reg);
    }

    // What a new content over the old one needs done first: a pending name is
    // still bound (its lookups happen as the stack evaluator makes them).
    void Overwrite(int l) {
        Level& lv = At(l);
        if (lv.c.k == CK::PNAME) EmitBind(l, lv.c);
        if (lv.c.k == CK::LOCAL && !Definite(lv.c)) ToEntry(l);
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
        case XE_OP_NAME: {
            Overwrite(l);
            const int ref = m_frame ? m_frame->lookup(*m_frame, op.m_strText) : -1;
            if (ref >= 0) {
                lv.c = Content{CK::LOCAL, ref};
                lv.c.b = i;
            } else {
                lv.c = Content{CK::PNAME, i};
                lv.c.n = m_frame ? EmptyRef(op.m_strText) : -1;
            }
            return true;
        }
        case XE_OP_CALL: {
            const bool fresh = lv.c.k == CK::FRESH;
            if (!fresh) ToEntry(l);
            UseEntry(l);
            const bool paren = i + 1 < m_x.ops->GetCount() && m_x.ops->GetItem(i + 1)->m_nCode == XE_OP_GROUP;
            Ins& ins = Emit(I_CALLBIND);
            ins.a = l;
            ins.b = m_expr;
            ins.c = i;
            ins.y = fresh ? 1 : 0;
            ins.d = m_frame ? 1 : 0;
            lv.c = Content{CK::ENT};
            if (!paren) return true;
            ins.x = 1;
            const int at = m_out.Here() - 1;
            m_out.JumpAt(at, Stub(Snapshot(ForkState::GROUP, i + 1)));
            lv.c = Content{CK::CALLEE};
            return true;
        }
        case XE_OP_REF: {
            const bool fresh = lv.c.k == CK::FRESH;
            if (!fresh) ToEntry(l);
            UseEntry(l);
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
            case CK::LOCAL:
                if (Definite(below.c)) break; // a variable: not callable
                [[fallthrough]];
            case CK::PNAME:
            case CK::LOCIDX:
            case CK::ENT:
                if (below.c.k == CK::ENT && below.c.noCall) break;
                {
                    ToEntry(l);
                    Ins& chk = Emit(I_CALLCHK);
                    chk.a = l;
                    const int at = m_out.Here() - 1;
                    m_out.JumpAt(at, Stub(Snapshot(ForkState::GROUP, i)));
                    PushArgs(l, false, true);
                    return;
                }
            }
            // Not callable: a group, over an entry made a value like any operator's.
            Read(l, F_LEFT);
            if (At(l).c.k == CK::CONST) {
                // The group's value ends in the register below, which holds nothing.
                Level lv;
                lv.stackOp = XE_OP_GROUP;
                lv.reg = At(l).reg;
                m_levels.push_back(lv);
                return;
            }
            PushLevel(XE_OP_GROUP);
            return;
        }
        if (code == XE_OP_INDEX) {
            // The entry below stays a reference; a name is bound before the index runs.
            Level& below = At(l);
            if (below.c.k == CK::PNAME || below.c.k == CK::LOCIDX ||
                (below.c.k == CK::LOCAL && !Definite(below.c)))
                ToEntry(l);
            PushLevel(XE_OP_INDEX);
            return;
        }
        Read(l, F_LEFT, 0, code != XE_OP_AND && code != XE_OP_OR);
        PushLevel(code);
        if (code != XE_OP_AND && code != XE_OP_OR) return;
        // A value that decides the result skips the right operand.
        Level& below = At(l);
        Level& top = Top();
        Ins& ins = Emit(I_ANDOR);
        ins.x = code == XE_OP_AND ? 0 : 1;
        ins.a = Operand(below.c, below.reg);
        ins.b = top.reg;
        top.skipLabel = m_out.NewLabel();
        m_out.JumpTo(top.skipLabel);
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
        callee.c.runtimeRef = runtimeRef;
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
        if (top.skipLabel >= 0) {
            // The decided left operand's road joins here when it skipped to this very
            // op and this step is the op's first (so both roads reduce alike on).
            const bool joins = i == top.skipEnd && (code != XE_OP_REDUCE || reduced == 0);
            Read(l, F_RIGHT);
            if (joins) {
                if (top.c.k == CK::CONST || top.c.k == CK::LOCAL) {
                    if (top.c.k == CK::LOCAL) {
                        LoadLocal(Emit(I_LDL), l, top.c, top.reg, F_RIGHT);
                        UseEntry(l);
                    } else {
                        Ins& ins = Emit(I_LOADK);
                        ins.a = top.reg;
                        ins.b = ConstOf(top.c);
                    }
                    top.c = Content{CK::VAL};
                }
                m_out.Bind(top.skipLabel);
                m_pendingForks[top.skipFork].state.reset();
            }
        } else {
            Read(l, F_RIGHT);
        }
        const bool check = below.c.deferred && below.c.k == CK::VAL;
        if (below.c.deferred) --m_deferred;
        Ins& ins = Emit(I_BIN);
        ins.x = (uint8_t)(tc & 0xFF);
        ins.d = tc;
        ins.a = below.reg;
        ins.b = Operand(below.c, below.reg);
        ins.c = Operand(top.c, top.reg);
        ins.y = top.c.k == CK::VAL ? 1 : 0; // the right operand's register is done with
        if (check) ins.z |= Z_CHKL;
        below.c = Content{CK::VAL};
        PopLevel();
    }

    void PrefixStep(unsigned short tc) {
        const int l = Sp();
        ToEntry(l);
        UseEntry(l - 1);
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
        Level& top = Top();
        Level& below = At(l - 1);
        if (Definite(below.c)) {
            // A local indexed: the index read as the step reads it, kept in the
            // register of its level for the read or the write that follows.
            if (top.c.k == CK::ENT || top.c.k == CK::PNAME || top.c.k == CK::CALLDONE ||
                top.c.k == CK::CALLEE || top.c.k == CK::REFMARK || top.c.k == CK::LOCIDX ||
                (top.c.k == CK::LOCAL && !Definite(top.c))) {
                ToEntry(l);
                Ins& ins = Emit(I_STATIC);
                ins.a = l;
                ins.d = top.reg;
                ins.x = 0;
            } else {
                if (top.c.k == CK::LOCAL) {
                    Read(l, F_RIGHT);
                    LoadLocal(Emit(I_LDL), l, top.c, top.reg, F_RIGHT);
                    UseEntry(l);
                } else {
                    Read(l, F_ARG);
                }
                Ins& ins = Emit(I_STATIC);
                ins.a = l;
                ins.d = top.reg;
                ins.x = 1;
            }
            const int ref = below.c.a;
            const int idx = top.reg;
            m_levels.pop_back();
            Level& lv = Top();
            lv.c = Content{CK::LOCIDX, ref};
            lv.c.n = idx;
            // the index's register stays taken until the read or write
            m_regTop = idx + 1;
            return;
        }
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
        case CK::LOCAL:
            if (Definite(top.c)) {
                below.c = top.c;
                break;
            }
            [[fallthrough]];
        default: {
            if (top.c.k == CK::VAL) {
                if (below.reg != top.reg) {
                    Ins& ins = Emit(I_MOVE);
                    ins.a = below.reg;
                    ins.b = top.reg;
                }
                below.c = top.c;
                break;
            }
            ToEntry(l);
            UseEntry(l - 1);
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
            const int byRef = callee.c.refArgs ? 1 : callee.c.runtimeRef ? 2 : 0;
            Read(l, F_ARG, byRef);
            ++callee.c.n;
        }
        if (code == XE_OP_COMMA) {
            if (append) top.reg = AllocReg();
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
            if (At(0).reg != m_base) {
                Ins& ins = Emit(I_MOVE);
                ins.a = m_base;
                ins.b = At(0).reg;
            }
            if (m_frame && m_maxEntry) Emit(I_CLEARES).a = m_maxEntry;
        } else {
            ToEntry(0);
        }
        if (m_exitPc) {
            Ins& j = m_out.Emit(I_XJMP);
            j.j = m_exitPc;
            j.p = m_exitConsts;
        } else if (m_exit < 0 && !m_frame) {
            m_out.Emit(I_END);
        }
    }

public:
    // A continuation's end goes back to the code after its expression.
    void ExitTo(const Ins* pc, const Xe_Variant* consts) {
        m_exitPc = pc;
        m_exitConsts = consts;
    }

private:
    Emitter& m_out;
    Unit& m_unit;
    const ExprInfo& m_x;
    int m_expr;
    Sink m_sink;
    int m_base;
    int m_err;
    int m_exit;
    FrameNames* m_frame;
    const Ins* m_exitPc = nullptr;
    const Xe_Variant* m_exitConsts = nullptr;
    std::vector<Level> m_levels;
    int m_regTop = 1;
    int m_maxReg = 1;
    int m_reserve = 0;
    int m_levelReserve = 0;
    int m_maxEntry = 0;
    int m_deferred = 0; // left operands waiting for their operator
    struct PendingFork {
        int label;
        std::unique_ptr<ForkState> state;
    };
    std::vector<PendingFork> m_pendingForks;
};

// The names of a continuation of a function body's expression: the unit's scopes.
struct ForkNames : FrameNames {
    static int Lookup(FrameNames& self, const Xe_WString& name) {
        Unit& u = *self.unit;
        NameRef ref;
        for (int s = self.scope; s >= 0; s = u.scopes[s].parent) {
            const int slot = u.scopes[s].Find(name);
            if (slot >= 0) ref.slots.push_back(slot);
        }
        if (ref.slots.empty()) return -1;
        ref.name = name;
        ref.scope = self.scope;
        return u.AddName(ref);
    }
};

} // namespace

ExprCode CompileExprInto(Emitter& out, int expr, Sink sink, int base, int errLabel,
                         FrameNames* frame, int from) {
    const int exit = out.NewLabel();
    ExprGen gen(out, expr, sink, base, errLabel, exit, frame);
    gen.Start();
    gen.Run(from);
    out.Bind(exit);
    Unit& unit = out.GetUnit();
    if (gen.LevelsUsed() > unit.levels) unit.levels = gen.LevelsUsed();
    ExprCode code;
    code.entries = gen.EntriesUsed();
    code.registers = gen.RegistersUsed();
    code.taken = gen.RegistersTaken();
    return code;
}

std::unique_ptr<Unit> CompileExpr(const Xe_ExprOpList& ops, int* state, const Xe_WString* text,
                                  Sink sink) {
    auto unit = std::make_unique<Unit>();
    ExprInfo x;
    x.ops = &ops;
    x.state = state;
    x.text = text;
    x.toEntry = sink == SINK_ENTRY;
    unit->exprs.push_back(x);
    Emitter out(*unit);
    ExprGen gen(out, 0, sink, 0, -1, -1, nullptr);
    gen.Start();
    gen.Run(0);
    out.Finalize();
    // Every register an operand chain or a call's arguments can take: at most one
    // per op, and the continuations compiled later stay within it; with none to
    // come, those the code takes.
    unit->registers = unit->forks.empty() ? std::max(gen.RegistersUsed(), 1) : ExprRegisters(ops);
    unit->levels = std::max(gen.LevelsUsed(), 1);
    unit->regsTaken = std::max(gen.RegistersTaken(), 1);
    return unit;
}

const Ins* CompileFork(Unit& unit, ForkState& fork, const Xe_Variant*& consts) {
    enum { MAX_FORKS = 4096 };
    if (unit.chunks.size() > MAX_FORKS) return nullptr;
    Emitter out(unit);
    out.SetDefaultExit(fork.exit, fork.exitConsts);
    ForkNames names;
    names.unit = &unit;
    names.scope = fork.scope;
    names.lookup = &ForkNames::Lookup;
    // Failures leave through a jump back into the code that made the branch.
    int errLabel = -1;
    if (fork.err) errLabel = out.NewLabel();
    ExprGen gen(out, fork.expr, fork.sink, fork.base, errLabel, -1,
                fork.scope >= 0 ? &names : nullptr);
    if (fork.exit) gen.ExitTo(fork.exit, fork.exitConsts);
    gen.Resume(fork);
    gen.Run(fork.resume);
    if (errLabel >= 0) {
        out.Bind(errLabel);
        Ins& j = out.Emit(I_XJMP);
        j.j = fork.err;
        j.p = fork.errConsts;
    }
    // Running frames keep a callee for as many levels as the unit said: a
    // continuation that would reach past them is not run.
    if (gen.EntriesUsed() > unit.Callees()) return nullptr;
    const Ins* start = out.Finalize();
    if (gen.RegistersTaken() > unit.regsTaken) unit.regsTaken = gen.RegistersTaken();
    consts = out.GetChunk().consts.data();
    return start;
}

} // namespace xe_code
