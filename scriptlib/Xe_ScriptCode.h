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
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Xe_Expr.h"
#include "Xe_Script.h"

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
bool ApplyIntegers(unsigned short op, LONG x, LONG y, Xe_Variant& out);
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

struct Ins {
    uint16_t op = I_END;
    uint8_t x = 0;
    uint8_t y = 0;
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

// The compiled form of one expression (or, later, one function).
struct Unit {
    std::vector<std::unique_ptr<Chunk>> chunks;
    std::deque<ExprInfo> exprs;
    std::vector<std::unique_ptr<ForkState>> forks;
    int registers = 0; // the registers one run needs
    ~Unit();
};

// The code of an expression: an Xe_Expr's compiled form for one way of reading it.
enum Sink : uint8_t {
    SINK_VALUE, // the final read into R[0]
    SINK_ENTRY, // the final entry in E[0]
};
std::unique_ptr<Unit> CompileExpr(const Xe_ExprOpList& ops, int* state, const Xe_WString* text,
                                  Sink sink);
// Compiles a continuation the first time its branch is taken; the code to go on
// with, or null past the unit's budget.
const Ins* CompileFork(Unit& unit, ForkState& fork, const Xe_Variant*& consts);

// Runs a unit compiled for a sink against a context: R[0] holds the value of
// SINK_VALUE, E[0] the entry of SINK_ENTRY.
class EvalStack;
LONG RunExpr(Unit& unit, Xe_ExprObject* context, Xe_Variant* result, Xe_ExprStackObj* out);

} // namespace xe_code
