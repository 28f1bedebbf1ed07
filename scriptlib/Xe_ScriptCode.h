// Private to the script library: the compiled form that expressions and script
// functions run in, and the steps on evaluation stack entries it shares with the
// name resolution.
//
// An expression's op list is compiled by running the stack evaluator's steps over
// the ops at compile time: every entry of the stack becomes a level whose content
// (nothing, a literal, a value in a register, a bound name, a call collecting its
// arguments, an entry) is known where the ops fix it, so each step becomes one or
// two instructions with the decision already taken. Where the ops leave the
// decision to the values (a bracket after something that may or may not be
// callable, the right operand of and/or skipped to an op that the normal road
// reaches in another state) the code branches to a continuation compiled from that
// state the first time the branch is taken. Registers hold plain values;
// entries (references, bound members, calls of host objects) live in the pooled
// evaluation stack, one per level, and go through the same entry operations the
// names' resolution uses, so the generic road and the fast one answer alike.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "XeScriptLib/Xe_Expr.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeScriptLib/Xe_Script.h"

class Xe_DatasetCtx;

namespace xe_code {

// ---------------------------------------------------------------- the pooled stack

struct StackBlock;

// The entries of one run, taken from the process-wide pool of blocks of 32 as
// they are first reached and given back, cleared, when the run ends.
class EvalStack {
public:
    enum { BLOCK_ENTRIES = 32, BLOCK_SHIFT = 5 };
    EvalStack() = default;
    ~EvalStack() {
        if (m_nBlocks) Release();
    }
    EvalStack(const EvalStack&) = delete;
    EvalStack& operator=(const EvalStack&) = delete;

    Xe_ExprStackObj& At(int i) { return i < m_nReady ? m_first[i] : Slow(i); }
    // Clears those of the first n entries that were reached (none is taken).
    void ClearReached(int n) {
        if (n > m_nReady) n = m_nReady;
        for (int i = 0; i < n; ++i) {
            Xe_ExprStackObj& e = m_first[i];
            if (e.m_info.GetKind() || e.m_args.Count() || !e.m_strKey.IsEmpty()) e.Clear();
        }
    }
    // Clears the entries reached and gives the blocks back.
    void Release();

private:
    enum { INLINE = 4 };
    Xe_ExprStackObj& Slow(int i);
    Xe_ExprStackObj* m_first = nullptr; // the first block's entries
    int m_nReady = 0;                   // entries of the first block reached
    StackBlock* m_blocks[INLINE] = {};
    std::vector<StackBlock*> m_more;
    int m_nBlocks = 0;
    int m_nUsed = 0;
};

// ---------------------------------------------------------------- entry steps

// The kinds an opening bracket after them collects arguments for.
bool IsCallable(const Xe_ExprStackObj& e);
// The value of a literal op.
void OpValue(const Xe_ExprOp& op, Xe_Variant& v);
// The stop rule of methods answering 9998 (final: the expression's last read).
LONG CheckHost(const Xe_ExprStackObj& e, Xe_ExprObject* context, LONG rc, bool final);
// Whether a reference ends at (or passes through) an item of the list.
bool RefersInto(const Xe_VariantList& list, const Xe_Variant& ref);
// GetObjValue under the stop rule.
LONG Read(Xe_ExprStackObj& e, Xe_ExprObject* context, Xe_Variant& v, int byReference);
// The entry becomes a plain value; an object value makes it an object entry.
LONG MakeValue(Xe_ExprStackObj& e, Xe_ExprObject* context, Xe_Variant& scratch);
// The value of an entry for an operator: a value entry is used in place.
LONG ReadOperand(Xe_ExprStackObj& e, Xe_ExprObject* context, Xe_Variant& scratch,
                 const Xe_Variant*& out);
// The operators applied when a pending one is reduced.
void Apply(unsigned short op, const Xe_Variant& left, const Xe_Variant& right, Xe_Variant& out);
// Apply on two integers where the value operators give the same; false for the
// operators left to them.
__attribute__((always_inline)) inline bool ApplyIntegers(unsigned short op, LONG x, LONG y,
                                                    Xe_Variant& out) {
    LONG v;
    switch (op) {
    case XE_OP_ADD: v = (LONG)((uint32_t)x + (uint32_t)y); break;
    case XE_OP_SUB: v = (LONG)((uint32_t)x - (uint32_t)y); break;
    case XE_OP_MUL: v = (LONG)((uint32_t)x * (uint32_t)y); break;
    case XE_OP_MOD:
        if (y == 0) {
            out.Clear();
            return true;
        }
        v = y == -1 ? 0 : x % y;
        break;
    case XE_OP_EQ: v = x == y; break;
    case XE_OP_NE: v = x != y; break;
    case XE_OP_GT: v = x > y; break;
    case XE_OP_GE: v = x >= y; break;
    case XE_OP_LT: v = x < y; break;
    case XE_OP_LE: v = x <= y; break;
    case XE_OP_AND: v = x && y; break;
    case XE_OP_OR: v = x || y; break;
    default: return false;
    }
    out.Set(v);
    return true;
}
// Apply on two numbers, each an INTEGER or a DECIMAL, where the value operators
// give the same: +, - and * with a DECIMAL in doubles, / of any two in doubles (by
// next to nothing: null), two DECIMALs compared as the variants compare them and
// an INTEGER with a DECIMAL as Var_Cmp compares numbers of two types; false for
// what is left to them (two INTEGERs but for /).
__attribute__((always_inline)) inline bool ApplyNumbers(unsigned short op, const Xe_Variant& l,
                                                   const Xe_Variant& r, Xe_Variant& out) {
    const bool ld = l.vt == XE_VAR_DECIMAL, rd = r.vt == XE_VAR_DECIMAL;
    if (!(ld || l.vt == XE_VAR_INTEGER) || !(rd || r.vt == XE_VAR_INTEGER)) return false;
    auto number = [](const Xe_Variant& v, bool decimal) {
        if (decimal) {
            double x;
            std::memcpy(&x, v.GetConstStr(), sizeof x);
            return x;
        }
        LONG n;
        std::memcpy(&n, v.GetConstStr(), sizeof n);
        return (double)n;
    };
    const double x = number(l, ld), y = number(r, rd);
    switch (op) {
    case XE_OP_ADD:
    case XE_OP_SUB:
    case XE_OP_MUL:
        if (!ld && !rd) return false;
        out.Set(op == XE_OP_ADD ? x + y : op == XE_OP_SUB ? x - y : x * y);
        return true;
    case XE_OP_DIV:
        if (std::fabs(y) < 1e-15) out.Clear();
        else out.Set(x / y);
        return true;
    case XE_OP_EQ:
    case XE_OP_NE:
    case XE_OP_GT:
    case XE_OP_GE:
    case XE_OP_LT:
    case XE_OP_LE: {
        int c;
        if (ld && rd) {
            c = Xe_Variant::CompareDecimals(x, y);
        } else if (ld || rd) {
            // An integer against a decimal: both as doubles, equal within 1e-12, as
            // Var_Cmp orders numbers of two types.
            const double d = x - y;
            c = std::fabs(d) < 1e-12 ? 0 : d < 0 ? -1 : 1;
        } else {
            return false;
        }
        const bool v = op == XE_OP_EQ   ? c == 0
                       : op == XE_OP_NE ? c != 0
                       : op == XE_OP_GT ? c > 0
                       : op == XE_OP_GE ? c >= 0
                       : op == XE_OP_LT ? c < 0
                                        : c <= 0;
        out.Set((LONG)v);
        return true;
    }
    default: return false;
    }
}
bool IsBlobOrArray(const Xe_Variant& v);
// The op that ends the right operand of a short-circuited and/or at i.
int SkipEnd(const Xe_ExprOpList& ops, int i, unsigned short code);

// The steps of the stack evaluator on two entries (top above below).
LONG StepPostfix(Xe_ExprStackObj& e, Xe_ExprObject* context, unsigned short code);
LONG StepPrefix(Xe_ExprStackObj& top, Xe_ExprStackObj& below, Xe_ExprObject* context,
                unsigned short code);
LONG StepIndex(Xe_ExprStackObj& top, Xe_ExprStackObj& below, Xe_ExprObject* context);
// The argument a value becomes: what Argument would append (a reference into the
// top entry's own arguments passes the value instead).
void FixArgument(const Xe_ExprStackObj& top, Xe_Variant& v);
// The final entry of an evaluation read into result.
LONG Finish(Xe_ExprStackObj& base, Xe_ExprObject* context, Xe_Variant& result);

// What binding an op needs of its expression: the ops (what follows a name decides
// how it binds), the compile state (a single name becomes a single variable), the
// text (reports) and whether the evaluation gives an entry.
struct ExprInfo {
    const Xe_ExprOpList* ops = nullptr;
    int* state = nullptr;
    const Xe_WString* text = nullptr;
    bool toEntry = false;
};

// Binds one operand op (literal, name, call name, ref word, member) into the entry
// at stack level sp, as the stack evaluator binds it.
LONG BindOp(const ExprInfo& x, Xe_ExprObject* context, Xe_ExprStackObj& e, int at, int sp);
// A name op read at once (flavor F_LEFT, F_RIGHT or F_FINAL) in a context of no
// scopes: 1 a column's cell read into dst (rc set), 2 bound into the entry at sp
// as BindOp binds it (rc set; the entry to be read), 0 nothing done. rowCtx:
// whether context is the dataset-row context, once known (-1: not yet). With
// lent, a plain cell of the row context may be lent instead of copied: 3 and the
// cell in *lent (valid until the dataset changes; dst untouched).
int ReadName(const ExprInfo& x, Xe_ExprObject* context, int8_t& rowCtx, EvalStack& stack,
             int at, int sp, int flavor, Xe_Variant& dst, LONG& rc,
             const Xe_Variant** lent = nullptr);
// A name op of a function body, as the interpreter's scopes bind it: its local
// variable (a value read at once by the operator after it, else the variable),
// or when the frame has none, what the script and the host answer.
LONG BindFrameName(const ExprInfo& x, Xe_ExprObject* context, Xe_Variable* local,
                   Xe_ExprObject* beyond, Xe_ExprStackObj& e, int at, int sp);
// A call op of a function body: the frame's script's function, else the chain.
LONG BindFrameCall(const ExprInfo& x, Xe_ExprObject* context, Xe_ExprStackObj& e, int at, int sp);

}

// What the compiled code needs of an Xe_Expr beyond its public face.
struct Xe_ExprAccess {
    static int* State(Xe_Expr& e) { return &e.m_nState; }
    static Xe_WString* Text(Xe_Expr& e) { return &e.m_strExpr; }
    static LONG RunList(Xe_Expr& e, Xe_ExprObject* context, Xe_Variant& list) {
        return e.RunList(context, list);
    }
};

namespace xe_code {

// ---------------------------------------------------------------- instructions

enum Opcode : uint16_t {
    I_END,      // the unit's code is done
    I_JMP,      // j
    I_XJMP,     // j in another chunk, whose constants are p
    I_FORK,     // p: a continuation compiled on first use
    I_LOADK,    // R[a] = K[b]
    I_MOVE,     // R[a] takes R[b]
    I_CLEARR,   // R[a] emptied
    I_CLEARE,   // E[a] cleared
    I_BIND,     // E[a] binds op c of expression b
    I_BINDV,    // the same, then E[a] read by flavor x into R[d]
    I_NAMEV,    // name op c of expression b read by flavor x into R[d] (a column's cell
                // straight from the row), else bound into E[a] and read
    I_EREAD,    // E[a] read by flavor x into R[d]; an argument by reference when y is 1,
                // or 2 and the callee below is the ref marker
    I_TOENT,    // E[a] becomes: x 0 nothing, 1 R[b], 2 K[b], 3 R[b] made a value (an
                // object stands for its entry)
    I_VALCHK,   // R[a] holding an object: made the object's entry and read back
    I_BIN,      // R[a] = operator x (low byte) of V(b) and V(c)
    I_ANDOR,    // V(a) decides operator x: R[b] = 0 or 1 and on to j
    I_CALLBIND, // E[a] binds call op c of expression b; not callable: on to j
    I_CALLCHK,  // E[a] not callable: on to j
    I_REFBIND,  // E[a] becomes the ref marker
    I_MEMBER,   // E[a] takes member op c of expression b
    I_POSTFIX,  // E[a] stepped (x: the op code's low byte)
    I_PREFIX,   // E[b] takes E[a] stepped
    I_INDEX,    // E[b] indexed by E[a]
    I_GROUPE,   // E[b] takes E[a]; E[a] cleared
    I_INVOKE,   // E[a] called with R[b .. b + c); read by flavor x into R[d] (x 0: kept)
    I_STATIC,   // E[a] read as an index is (GetStaticValue) into R[d]
    I_CLEARES,  // E[0 .. a) cleared
    I_CLEARRS,  // R[a .. b) emptied
    I_RC0,      // rc = 0
    I_IFSTOP,   // rc 9999: on to j
    I_TRACE,    // outside trace mode: rc 0 and on to j

    // ---- the names of a function's frame (p: the name)
    I_LDL,      // the local p read by flavor x into R[d]; not one: bound into E[a] and read
    I_LDLE,     // E[a] bound to the local p, or to what the name is beyond the frame
    I_FBIND,    // E[a] binds name op c of expression b beyond the frame (a local first)
    I_SINGLE,   // the single name p of expression b into R[d] (a single variable once known)
    I_LIDX,     // E[a] the local p indexed by R[b]
    I_LIDXR,    // the item of the local p at R[b] read by flavor x into R[d]

    // ---- statements (f: the frame; rc: the statement's result)
    I_STMT,     // a step; x 1: the debugger's stop before line a (word p)
    I_STMTEND,  // the result handled: 9998 tests the host, 9999 and aborts end the call
    I_HDREND,   // the same for a header statement of a for: the result is not kept
    I_LAST,     // last = a
    I_RCLAST,   // rc = last
    I_DECL,     // the local slot a declared with R[b] (not when rc is 9999); x 1: an array
    I_SETVAR,   // the name p assigned R[b], made in the scope when nobody has it
    I_APPCHK,   // the frame's variable p a text: shared into R[a]; else to j
    I_APPEND,   // R[a] + R[b] into the variable p (its own buffer grown when it still holds R[a])
    I_STEPVAR,  // the name p stepped (x 1 up); not found: the list ends at j
    I_OPVAR,    // the name p combined with R[b] by operator x; not found: the list ends at j
    I_SETENT,   // E[0] assigned R[b] (x: 0 set, else the operator of setop)
    I_TARGET,   // the target of expression b is a single variable: on to j
    I_COND,     // rc of a condition handled; x 1: kept as last; R[a] false: on to j
    I_CASE,     // R[a] equal to R[b]: on to j
    I_SWCHK,    // rc of a switch value or label handled and kept as last
    I_ENTER,    // the scope a entered (debugger: frame kind 200 with text c, line b)
    I_LEAVE,    // the scope a left: its variables gone
    I_SCOPE,    // the current scope a (the loop's body or its header)
    I_PASSIN,   // a loop's pass in its scope a: current, the debugger's frame (line b)
    I_PASSOUT,  // the pass ended: the debugger's frame of scope a popped, scope c current
    I_DBGCHK,   // the debugger's stop before line a (word p)
    I_RET,      // return R[a]: the call ends with 0 (9999 when rc says the host is gone)
    I_EXIT,     // the body ended: the call ends with last (x 1: with 0, x 2: with rc)
    I_SYNERR,   // an expression that does not compile: reported the first time; fails
    I_LIST,     // the bracketed list of expression b into R[d] (y 1: a target's, failing
                // to j and otherwise leaving rc)
    I_COUNT
};

// How a level is read (the stack evaluator's reads at its steps).
enum Flavor : uint8_t {
    F_KEEP = 0,  // not read: the entry stays
    F_LEFT = 1,  // made a value, as an operator's left operand when it is pushed
    F_RIGHT = 2, // read in place, as an operator's right operand when it is reduced
    F_ARG = 3,   // read as an argument (by reference for the ref word)
    F_FINAL = 4, // the expression's last read
};

// Operands of values: a register, a constant of the chunk or a slot.
enum : int32_t { OPND_KIND_SHIFT = 30, OPND_REG = 0, OPND_CONST = 1, OPND_SLOT = 2 };
inline int32_t Reg(int i) { return i; }
inline int32_t Const(int i) { return (OPND_CONST << OPND_KIND_SHIFT) | i; }
inline int OpndKind(int32_t o) { return (int)((uint32_t)o >> OPND_KIND_SHIFT); }
inline int OpndIndex(int32_t o) { return o & ((1 << OPND_KIND_SHIFT) - 1); }

// What an instruction does after its own work (z).
enum : uint8_t {
    Z_END = 1,    // the statement ends here (its result handled)
    Z_HDREND = 2, // a for header's statement ends here
    Z_COND = 4,   // BIN: a condition: false on to j, true past the next instruction
    Z_LAST0 = 8,  // with Z_COND: last = 0 (an if's condition)
    Z_CHKL = 16,  // BIN: the left operand made a value first (an object checked)
};

struct Ins {
    uint16_t op = I_END;
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t z = 0;
    int32_t a = 0, b = 0, c = 0, d = 0;
    const Ins* j = nullptr;   // jump target
    const Ins* err = nullptr; // where a failure goes; null: the run ends with it
    const void* p = nullptr;
};

struct Unit;

// One compiled stretch of code with its constants; a chunk never changes once made.
struct Chunk {
    std::vector<Ins> code;
    std::vector<Xe_Variant> consts;
};

// A continuation compiled on first use: where it resumes and what the levels hold
// there (private to the code generator).
struct ForkState;

// A name of a function body that has local slots: the slots it may stand for,
// from the scope it is written in outward; the first present one is it.
struct NameRef {
    Xe_WString name;
    int scope = 0;
    std::vector<int> slots;
    bool definite = false; // slots[0] is present wherever the name is read
};

// Items in blocks that never move (code holds their addresses; more are added as
// continuations compile), reached by index in a few steps: block b holds 2^(b+1)
// items, so a unit of one expression takes two.
template <class T>
class Blocks {
public:
    T& operator[](size_t i) { return At(i); }
    const T& operator[](size_t i) const { return const_cast<Blocks*>(this)->At(i); }
    void push_back(T item) {
        const unsigned k = (unsigned)m_size + 2;
        if ((k & (k - 1)) == 0) m_blocks.push_back(std::make_unique<T[]>(k)); // a new block starts
        At(m_size++) = std::move(item);
    }
    T& back() { return At(m_size - 1); }
    size_t size() const { return m_size; }

private:
    T& At(size_t i) {
        const unsigned k = (unsigned)i + 2;
        const int b = 30 - __builtin_clz(k);
        return m_blocks[b][k - (2u << b)];
    }
    std::vector<std::unique_ptr<T[]>> m_blocks;
    size_t m_size = 0;
};

// A scope of a function's frame: the body, a block, a branch, a case or a loop.
struct Scope {
    int parent = -1;
    int first = 0, count = 0; // its slots
    // Its slots by name, sorted without regard to case (binary search).
    std::vector<std::pair<Xe_WString, int>> byName;
    int Find(const Xe_WString& name) const;
};

struct Frame;

// The compiled form of one expression or one function.
struct Unit {
    std::vector<std::unique_ptr<Chunk>> chunks;
    Blocks<ExprInfo> exprs;
    std::vector<std::unique_ptr<ForkState>> forks;
    Blocks<NameRef> names;
    std::vector<int> firstSlots; // per name: its first slot (-1: none)
    int AddName(NameRef r) {
        firstSlots.push_back(r.slots.empty() ? -1 : r.slots[0]);
        names.push_back(std::move(r));
        return (int)names.size() - 1;
    }
    int registers = 0; // the registers one run needs
    // The entry levels one run reaches, each with its callee; with those its
    // continuations may reach.
    int levels = 0;
    int Callees() const { return registers > levels ? registers : levels; }
    // Those its code compiled so far writes (at most registers): the only ones a
    // run's end has to clear.
    int regsTaken = 0;

    // ---- a function's
    bool function = false;
    std::vector<Scope> scopes;
    std::vector<Xe_WString> slotNames; // grows as scopes compile: code holds indexes
    std::vector<int> paramSlots; // per parameter statement: its slot, -1 none
    Xe_ScriptOpList params, body; // kept while the code lives
    const void* paramsItems = nullptr;
    int paramsCount = 0;
    const void* bodyItems = nullptr;
    int bodyCount = 0;
    Xe_WString name, source;
    int firstLine = 0;
    size_t frameBytes = 0; // a call's frame with its registers and slots
    // Compile-time texts of expressions that do not compile, reported at their
    // first run (one per expression of the unit).
    struct SyntaxError {
        Xe_WString error, text;
        bool reported = false;
    };
    std::deque<SyntaxError> syntaxErrors;
    std::deque<Xe_WString> texts; // words and frame texts kept for the debugger

    Unit();
    ~Unit();
    int Slots() const { return (int)slotNames.size(); }
};

// A script function's code, compiled from its statements (and again when they
// change).
std::shared_ptr<Unit> CompileFunction(const Xe_ScriptFunc& function);

// The code of an expression: an Xe_Expr's compiled form for one way of reading it.
enum Sink : uint8_t {
    SINK_VALUE, // the final read into the first register
    SINK_ENTRY, // the final entry in E[0]
};

// ---------------------------------------------------------------- emitting code

// Instructions appended to a chunk, with labels resolved when the chunk is done,
// and the continuations it branches to.
class Emitter {
public:
    Emitter(Unit& unit);
    ~Emitter();
    Unit& GetUnit() { return m_unit; }
    Chunk& GetChunk() { return *m_chunk; }

    int NewLabel();
    void Bind(int label);
    int Here() const { return (int)m_chunk->code.size(); }
    // How many labels were bound where the next instruction goes.
    int LabelsHere() const { return m_boundAt == Here() ? m_boundCount : 0; }
    Ins* Last() { return m_chunk->code.empty() ? nullptr : &m_chunk->code.back(); }
    Ins& Emit(uint16_t op);
    // The last instruction jumps to label (j), or fails to label (err).
    void JumpTo(int label) { m_jumps.push_back({Here() - 1, label}); }
    void JumpAt(int ins, int label) { m_jumps.push_back({ins, label}); }
    void FailTo(int label) {
        if (label >= 0) m_errs.push_back({Here() - 1, label});
    }
    int AddConst(const Xe_Variant& v);
    // A label at an out-of-line branch to a continuation compiled when first taken,
    // which goes on at exitLabel and fails to errLabel (-1: as set by default).
    int ForkStub(std::unique_ptr<ForkState> state, int exitLabel, int errLabel);
    void SetDefaultExit(const Ins* exit, const Xe_Variant* consts) {
        m_defaultExit = exit;
        m_defaultExitConsts = consts;
    }
    // A label that stands for another one (bound or not yet).
    void Alias(int label, int target) { m_aliases.push_back({label, target}); }
    // Resolves the labels; the chunk's first instruction.
    const Ins* Finalize();
    // The instruction at a label once finalized.
    const Ins* At(int label) const { return m_chunk->code.data() + m_labels[label]; }

private:
    Unit& m_unit;
    Chunk* m_chunk;
    std::vector<int> m_labels;
    std::vector<std::pair<int, int>> m_jumps; // instruction, label
    std::vector<std::pair<int, int>> m_errs;  // instruction, label
    std::vector<std::pair<int, int>> m_aliases;
    struct Stub {
        int label, exitLabel, errLabel;
        std::unique_ptr<ForkState> state;
    };
    std::vector<Stub> m_stubs;
    int m_boundAt = -1, m_boundCount = 0;
    const Ins* m_defaultExit = nullptr;
    const Xe_Variant* m_defaultExitConsts = nullptr;
};

// What compiling an expression of a function body needs of the function: the
// locals a name may stand for from the current scope, whether the first of them is
// present for sure, and where the expression's value and failures go.
struct FrameNames {
    Unit* unit = nullptr;
    int scope = 0;
    // The name's reference (an index of unit->names), -1 when no scope has a slot
    // of that name.
    int (*lookup)(FrameNames& self, const Xe_WString& name) = nullptr;
    void* owner = nullptr;
};

// Compiles one expression into the emitter's chunk: the final value into R[base]
// (SINK_VALUE) or the final entry into E[0]; failures go to errLabel (-1: the run
// ends). frame: the names of a function body (null: every name goes to the
// context); from: the first op compiled (a tail standing as an expression of
// its own). The entries and registers the code takes.
struct ExprCode {
    int entries = 0;
    int registers = 0; // with those its continuations may take
    int taken = 0;     // those its code takes
};
ExprCode CompileExprInto(Emitter& out, int expr, Sink sink, int base, int errLabel,
                         FrameNames* frame, int from = 0);
// The registers above base an expression of that many ops may take.
inline int ExprRegisters(const Xe_ExprOpList& ops) { return ops.GetCount() + 2; }
std::unique_ptr<Unit> CompileExpr(const Xe_ExprOpList& ops, int* state, const Xe_WString* text,
                                  Sink sink);
// Compiles a continuation the first time its branch is taken; the code to go on
// with, or null past the unit's budget.
const Ins* CompileFork(Unit& unit, ForkState& fork, const Xe_Variant*& consts);

// ---------------------------------------------------------------- running

// What one thread's running scripts share: the call depth, and the code that ends
// every running call (depth or step limit, the debugger's stop) until the
// outermost one returns.
struct StopCell;
struct RunState {
    int depth = 0;
    LONG abort = 0;
    long long steps = 0;
    long long stepLimit = 0;
    int callDepth = 0; // the settings' limit, read when the outermost call starts
    const char* stackBase = nullptr; // the outermost call's native frame
    size_t stackBudget = 0;
    // Where another thread asks this thread's run to stop (null when none was free),
    // and the number of this run there (odd while it runs).
    StopCell* stop = nullptr;
    uint32_t run = 0;
    long long textLimit = 0; // the settings' limit, read when the outermost call starts
};
RunState& Run();
// True when another thread asked the run to stop: it then ends as past a limit, with
// XE_ERR_SCRIPT_STOPPED. Looked at on every backward jump and call.
bool StopAsked(const RunState& rs);
// Ends every running call with XE_ERR_SCRIPT_STOPPED (reported once); the code.
LONG Stopped(RunState& rs, Xe_Script* script, const Xe_WString& where);
// A text sum of the two values would be longer than the run's text limit.
bool TextTooLong(const RunState& rs, const Xe_Variant& left, const Xe_Variant& right);

// The debugger attached to the engine (XeSetScriptDebugLink), read where calls and
// statements run without a call out of the library.
extern Xe_ScriptDebugLink* g_debugLink;
inline Xe_ScriptDebugLink* DebugLink() { return g_debugLink; }

class FrameCtx;

// What a frame rarely needs, made when first needed: the lists of variables its
// scopes made by name, and the debugger's contexts and frames of its scopes.
struct FrameExtra {
    std::vector<std::unique_ptr<Xe_VariableList>> lists; // per scope
    std::vector<FrameCtx*> views;                        // per scope
    std::vector<int> dbgPushed; // scopes whose debugger frames are pushed
};

// One running unit: a function's call (its registers, slots and scopes) or one
// evaluation of an expression against a context.
struct Frame {
    Unit* unit = nullptr;
    Xe_ScriptFunc* func = nullptr;
    Xe_Script* script = nullptr;
    Xe_ExprObject* context = nullptr; // an expression's evaluation context
    FrameCtx* ctx = nullptr;          // a function's context, made when asked for
    // The caller in the same run: where the value goes and how it is read.
    Frame* caller = nullptr;
    const Ins* retIns = nullptr;
    const Xe_Variant* retK = nullptr;
    Xe_Variant* result = nullptr; // an outside caller's result
    Xe_Variant* R = nullptr;
    Xe_ScriptFunc** C = nullptr; // per level: the script function a call bound, or null
    Xe_Variable* S = nullptr;
    uint8_t* P = nullptr;
    EvalStack E;
    FrameExtra* extra = nullptr;
    int curScope = 0;
    int regsReady = 0; // the registers made empty variants (from the first)
    int dyn = 0; // variables in the scopes' lists (made by name, not by the code)
    bool funcPushed = false;
    int8_t rowCtx = -1; // the context is the dataset-row context (-1: not yet known)
    LONG rc = 0, last = 0;
    size_t arenaMark = 0;
    Xe_Variant value; // the function's result

    FrameExtra& Extra() {
        if (!extra) extra = new FrameExtra;
        return *extra;
    }
    Xe_VariableList* List(int scope) const {
        return extra && (size_t)scope < extra->lists.size() ? extra->lists[scope].get() : nullptr;
    }
    ~Frame() { delete extra; }
};

// The name context of a frame's scope as hosts and built-ins see it: the current
// scope's (or a fixed one's) variables, from the slot table, then the script.
class FrameCtx : public Xe_ScriptContext {
public:
    FrameCtx() : Xe_ScriptContext(nullptr, nullptr) {}
    void Attach(Frame* frame, int scope);
    void Detach();
    int ScopeNow() const;

    LONG AddCtxVar(const Xe_WString& name, const Xe_Variant& value) override;
    LONG GetCtxVar(const Xe_WString& name, Xe_Variable** variable, Xe_Variant* value) override;
    LONG SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) override;
    int GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) override;
    void AddVariableListChain(Xe_VariableListChain& chain) override;
    int GetOwnVarCount() override;
    const Xe_Variable* GetOwnVar(int index) override;
    void DestroyObject() override;

    Frame* m_frame = nullptr;
    int m_scope = -1; // -1: the frame's current scope
    bool m_orphan = false;

private:
    std::vector<const Xe_Variable*> OwnVars();
    std::vector<std::unique_ptr<Xe_VariableList>> m_chainViews;
};

// The context a frame's code is evaluated in (a function's made when first asked).
Xe_ExprObject* Ctx(Frame* f);
// The variable a name of the frame stands for: the first present slot of its
// scopes, or one of the scopes' lists; null when the frame has none.
Xe_Variable* FindLocal(Frame* f, const NameRef& ref);
// The same where the name's first slot is present for sure while no scope made a
// variable by name.
inline Xe_Variable* Local(Frame* f, const NameRef& ref) {
    if (ref.definite && !f->dyn) return &f->S[ref.slots[0]];
    return FindLocal(f, ref);
}
Xe_Variable* FindByName(Frame* f, int scope, const Xe_WString& name);
// AddCtxVar of a scope: its slot of that name, else its list.
void Declare(Frame* f, int scope, const Xe_WString& name, const Xe_Variant& value);

// The slot's variable handed out by name: its id set first.
inline Xe_Variable* NamedSlot(Frame* f, int slot) {
    Xe_Variable* v = &f->S[slot];
    if (v->GetId().IsEmpty()) v->m_strId = f->unit->slotNames[slot];
    return v;
}

// A call of a script function from running code: the frame made and its
// parameters bound from count values (a reference binds by reference; values are
// taken from args when move is set). 0 and the frame, or the code that ends the
// call (depth, an abort).
LONG EnterCall(Xe_ScriptFunc* fn, Xe_Variant* args, int count, bool move, Frame*& frame);
// The call's end: the result deref'd into value, the frame's rc made the call's.
LONG LeaveCall(Frame* f, LONG rc);
void FreeFrame(Frame* f);
// The registers a continuation compiled since the frame began may write, made
// empty variants before its code runs.
void ReadyRegisters(Frame* f);
inline void ReadyRegistersFor(Frame* f) {
    if (f->regsReady < f->unit->regsTaken) ReadyRegisters(f);
}
// The debugger's frames of a scope (kind 200), and a scope left: its variables gone.
void PushScopeFrame(Frame* f, int scope, const Xe_WString& tag, int line);
void PopScopeFrame(Frame* f, int scope);
void LeaveScope(Frame* f, int scope);

// Runs frame f from pc until it ends; its code.
LONG Execute(Frame* f, const Ins* pc, const Xe_Variant* K);

// Runs a unit compiled for a sink against a context: the value of SINK_VALUE into
// result, the entry of SINK_ENTRY into out.
LONG RunExpr(Unit& unit, Xe_ExprObject* context, Xe_Variant* result, Xe_ExprStackObj* out);

// The host test after 9998: 9999 when the script's host is gone.
LONG AfterEval(Frame* f, LONG rc);

} // namespace xe_code
