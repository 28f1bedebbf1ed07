// Xe_Expr: one expression, compiled on its first evaluation into a flat list of
// operations in source order, and evaluated many times against a context.
//
// Operators keep their place in the list; reduce markers say when a pending
// operator is applied. The evaluator runs the list on a stack of Xe_ExprStackObj
// entries taken from a process-wide pool of blocks of 32; an expression that needs
// more entries at once chains further blocks.
#pragma once

#include <memory>

#include "XeScriptLib/Xe_ExprObject.h"

// Operation codes; the low 4 bits of an operator are its precedence.
enum : unsigned short {
    XE_OP_CONST = 0x1010,
    XE_OP_STRING = 0x1020,
    XE_OP_INTEGER = 0x1030,
    XE_OP_DECIMAL = 0x1031,
    XE_OP_NAME = 0x1040,
    XE_OP_CALL = 0x1110,
    XE_OP_REF = 0x1120,
    XE_OP_MEMBER = 0x1339,
    XE_OP_MEMBERCALL = 0x1349,
    XE_OP_GROUP = 0x3010,
    XE_OP_INDEX = 0x3020,
    XE_OP_ARGS = 0x3030,
    XE_OP_OR = 0x3111,
    XE_OP_AND = 0x3122,
    XE_OP_EQ = 0x3214,
    XE_OP_GT = 0x3224,
    XE_OP_GE = 0x3234,
    XE_OP_LT = 0x3244,
    XE_OP_LE = 0x3254,
    XE_OP_NE = 0x3264,
    XE_OP_ADD = 0x3316,
    XE_OP_SUB = 0x3326,
    XE_OP_MUL = 0x3347,
    XE_OP_DIV = 0x3357,
    XE_OP_MOD = 0x3367,
    XE_OP_NOT = 0x3138,
    XE_OP_PREINC = 0x3418,
    XE_OP_PREDEC = 0x3428,
    XE_OP_POSTINC = 0x4011,
    XE_OP_POSTDEC = 0x4012,
    XE_OP_REDUCE = 0x7000,
    XE_OP_CLOSE = 0x7100,
    XE_OP_INDEXEND = 0x7200,
    XE_OP_COMMA = 0x7300,
    XE_OP_END = 0x7999,
};

// Compile states.
enum : int {
    XE_EXPR_UNCOMPILED = 999,
    XE_EXPR_GENERAL = 0,
    XE_EXPR_LIST = 100,
    XE_EXPR_EMPTY = 200,
    XE_EXPR_SINGLENAME = 300,
    XE_EXPR_SINGLEVAR = 310,
    XE_EXPR_CONSTANT = 400,
    XE_EXPR_TRACE = 500,
    XE_EXPR_SYNTAXERROR = -1,
};

class Xe_Variable;
class Xe_VariableList;

// What the last lookup of a name found in the interpreter's own scopes (see
// Xe_ExprObject::IsPlainScope): the variable, the scope the lookup started from and
// the name lists it climbed with their generations. Kept by the op or statement
// that names the variable, and used again only while the lookup would find the
// same: the same starting scope and none of the lists changed.
struct Xe_ExprNameSlot {
    enum { MAX_DEPTH = 4 };
    ULONGLONG serial = 0; // the starting scope; 0: nothing kept
    int depth = 0;        // the variable's scope, counted from the starting one
    const Xe_VariableList* lists[MAX_DEPTH] = {};
    unsigned int generations[MAX_DEPTH] = {};
    Xe_Variable* variable = nullptr;
};

// The parents of a dataset-row context, as they stood when none of them had a
// method of a call's name: each level's context and the sum of their stamps
// (Xe_ExprObject::GetMethodStamp), which grows as soon as one of them moves on.
struct Xe_ExprParentSlot {
    enum { MAX_DEPTH = 4 };
    const void* chain[MAX_DEPTH] = {};
    int depth = 0;
    ULONGLONG stamp = 0;
};

// The script function a call named the last time, in the script of the
// interpreter's scopes: kept while that script's function table is unchanged.
struct Xe_ExprCallSlot {
    ULONGLONG serial = 0; // the script; 0: nothing kept
    unsigned int generation = 0;
    Xe_ScriptFunc* function = nullptr;
    // The built-in of that name (null: none), kept while the table of built-ins has
    // the generation it had (Xe_ExprObject::GetIntFuncGeneration); 0: nothing kept.
    unsigned int builtinGeneration = 0;
    Xe_ExprIntFuncPtr builtin = nullptr;
    // The dataset-row context's dataset method of that name (null: none), once known.
    bool rowMethodKnown = false;
    Xe_Object::Xe_MethodFunc rowMethod = nullptr;
    // The row context's parents that answered no method of that name (null: none
    // kept); made the first time a row context with a parent calls the built-in.
    std::unique_ptr<Xe_ExprParentSlot> parents;
};

// What the dataset-row context answered for a name: "curdata" and the context's
// words hold for good; a column holds while the dataset's columns keep the stamp
// they had (Xe_Dataset::GetColumnStamp).
struct Xe_ExprRowSlot {
    enum : signed char { UNKNOWN = 0, CURDATA = 1, WORD = 2, COLUMN = 3 };
    signed char kind = UNKNOWN;
    int word = -1;
    int column = -1;
    unsigned int constants = 0;
    ULONGLONG columns = 0;
};

class XE_SCRIPT_API Xe_ExprOp {
public:
    Xe_ExprOp() : m_nCode(0), m_nMarker(0) { m_number.d = 0; }
    Xe_ExprOp(const Xe_ExprOp& other) : Xe_ExprOp() { *this = other; }
    // Code, marker count and text; the number only for integer and decimal literals.
    // What lookups kept is not copied.
    Xe_ExprOp& operator=(const Xe_ExprOp& other);

    unsigned short m_nCode;
    short m_nMarker; // 1 for a reduce marker
    Xe_WString m_strText;
    union {
        LONG n;
        double d;
    } m_number;
    // What the lookup of a name or call found last (names and calls only).
    mutable Xe_ExprNameSlot m_slot;
    mutable Xe_ExprCallSlot m_call;
    mutable Xe_ExprRowSlot m_row;
};

// Ops stored in blocks of a power-of-two size; blocks stay allocated across Start.
class XE_SCRIPT_API Xe_ExprOpList {
public:
    // 0 or less, or above 4096: 256; otherwise the largest power of two not above.
    explicit Xe_ExprOpList(int blockSize = 256);
    Xe_ExprOpList(const Xe_ExprOpList& other);
    Xe_ExprOpList& operator=(const Xe_ExprOpList& other);
    ~Xe_ExprOpList() { Clear(); }

    int GetCount() const { return m_nCount; }
    int GetBlockSize() const { return m_nBlockSize; }
    // Null beyond the allocated blocks; a negative index means the last op.
    Xe_ExprOp* GetItem(int index) const {
        if (index < 0) index = m_nCount - 1;
        if (index < 0) return nullptr;
        int block = index >> m_nShift;
        if (block >= m_nBlocks) return nullptr;
        return &m_ppBlocks[block][index & (m_nBlockSize - 1)];
    }
    // Allocates blocks as needed.
    Xe_ExprOp* GetSafeItem(int index);
    Xe_ExprOp& operator[](int index) { return *GetSafeItem(index); }
    // The next op, counted.
    Xe_ExprOp* Append();
    // A copy of op appended (null only counts a slot); the index.
    int Add(const Xe_ExprOp* op);
    // Copies of the other list's ops appended.
    void Append(const Xe_ExprOpList& other);
    // Count 0; blocks and their ops kept for reuse.
    void Start() { m_nCount = 0; }
    void Clear();

private:
    int m_nBlockSize;
    Xe_ExprOp** m_ppBlocks;
    int m_nShift;
    int m_nBlocks;
    int m_nCount;
};

class Xe_ExprStackObj;
// The form an expression runs in once compiled (private to the library).
struct Xe_ExprCode;

class XE_SCRIPT_API Xe_Expr {
public:
    Xe_Expr();
    Xe_Expr(const WCHAR* text);
    // Text and ops; not compiled.
    Xe_Expr(const Xe_Expr& other);
    ~Xe_Expr();

    void SetExpr(const Xe_WString& text);
    void SetExpr(const WCHAR* text);
    Xe_Expr& operator=(const Xe_WString& text) {
        SetExpr(text);
        return *this;
    }
    Xe_Expr& operator=(const Xe_Expr& other);
    void Clear();

    // Stores the text; empty: 200 and the state left; else trimmed, compiled, and
    // the answer stored as the state and returned.
    LONG Parse(const Xe_WString& text, Xe_WString& error);
    // A non-empty text replaces the stored one; compiles the stored text. For a
    // bracketed list the stored text becomes the text between the brackets.
    LONG Parse(Xe_WString& error, const WCHAR* text = nullptr);

    int GetState() const { return m_nState; }
    const Xe_WString& GetText() const { return m_strExpr; }
    const Xe_ExprOpList& GetOpList() const { return m_opList; }
    // The first op, or a shared empty op.
    const Xe_ExprOp* GetFirstOp() const;

    // Evaluates to a value: 0, or an error code.
    LONG ExecExpr(Xe_ExprObject* context, Xe_Variant& result);
    // Evaluates to a stack entry (a reference or a value) whose stack op is the end.
    LONG ExecExprObj(Xe_ExprObject* context, Xe_ExprStackObj& out);

protected:
    LONG ParseExpr(const WCHAR* text, int length, Xe_WString& error);

private:
    // The library's compiled code reads the ops and keeps the state of the
    // expressions of function bodies.
    friend struct Xe_ExprAccess;
    // The walk over the ops; the final entry goes to out, or is read into result.
    LONG Run(Xe_ExprObject* context, Xe_ExprStackObj* out, Xe_Variant* result);
    LONG RunList(Xe_ExprObject* context, Xe_Variant& list);
    // Drops the compiled form; the next run builds it from the ops again.
    void DropCode();

    Xe_ExprOpList m_opList;
    int m_nState;
    Xe_WString m_strExpr;
    Xe_ExprCode* m_pCode = nullptr;
};

// One entry of the evaluation stack.
class XE_SCRIPT_API Xe_ExprStackObj {
public:
    Xe_ExprStackObj() : m_nIndex(-1), m_nOpStart(-1), m_nObjStat(0) {}
    Xe_ExprStackObj(const Xe_ExprStackObj& other) : Xe_ExprStackObj() { Set(other); }
    // Also the stack op code.
    Xe_ExprStackObj& operator=(const Xe_ExprStackObj& other);

    // Stack op 0, index -1, key and arguments emptied, info cleared.
    void Clear() {
        m_info.Clear();
        m_info.SetStackOp(0);
        m_nIndex = -1;
        if (!m_strKey.IsEmpty()) m_strKey.Empty();
        if (m_args.Count()) m_args.Clear();
    }
    // The same, but the stack op stays and the object status becomes 0.
    void ClearValue() {
        m_info.Clear();
        m_nIndex = -1;
        if (!m_strKey.IsEmpty()) m_strKey.Empty();
        if (m_args.Count()) m_args.Clear();
        m_nObjStat = 0;
    }
    // ClearValue, then kind 1 holding a copy of value.
    void SetValueType(const Xe_Variant& value);
    // ClearValue, then kind 1 holding an empty value, which the caller fills.
    Xe_Variant& ResetValue();
    // ClearValue, then kind 1 taking over from's value; from is left empty.
    void TakeValue(Xe_Variant& from);
    // Info, index, key and arguments of the other entry.
    void SetObject(const Xe_ExprStackObj& other);
    // Also the stack op code and the object status.
    void Set(const Xe_ExprStackObj& other);
    void SetOpStartIdx(int index) { m_nOpStart = (short)index; }
    void SetObjStat(int status) { m_nObjStat = (short)status; }
    int GetObjStat() const { return m_nObjStat; }

    // Reads what the entry denotes; by reference gives a reference to the stored
    // value where one exists (variables, array items).
    LONG GetObjValue(Xe_ExprObject* context, Xe_Variant& value, int byReference);
    // Writes a value to what the entry denotes.
    LONG SetObjValue(Xe_ExprObject* context, Xe_Variant& value);
    // The plain value: an object stands for its default property. Always 0.
    LONG GetStaticValue(Xe_ExprObject* context, Xe_Variant& value);
    // The entry denotes the object a value holds.
    LONG FromObject(Xe_ExprObject* context, const Xe_ObjectHolder* holder);

    Xe_ExprObject* GetContext() const;
    Xe_Object* GetComponent() const;
    Xe_WString GetObjID() const;

    Xe_ExprObjInfo m_info;
    int m_nIndex;      // index in square brackets, -1 none
    Xe_WString m_strKey; // key in square brackets, empty none
    Xe_VariantList m_args;
    short m_nOpStart;
    short m_nObjStat;

private:
    LONG ReadIndexed(Xe_ExprObject* x, Xe_Variant& value, int byReference);
    LONG WriteIndexed(Xe_ExprObject* x, Xe_Variant& value);
    LONG ReadColumn(Xe_ExprObject* x, Xe_Variant& value, bool aggregate);
    Xe_WString Label() const;
};

// The seam through which names reach script functions: the script object fills
// it in (null members: no script function is ever found by pointer, and calls go
// by name through the context's GetScriptFuncValue).
struct Xe_ExprScriptLink {
    Xe_ScriptFunc* (*getFunc)(Xe_Script* script, const Xe_WString& name);
    LONG (*execFunc)(Xe_ScriptFunc* function, const Xe_VariantList* args, Xe_Variant& result);
};
XE_SCRIPT_API void XeSetExprScriptLink(const Xe_ExprScriptLink* link);

// Evaluation stacks in use or pooled, for tests and diagnostics.
XE_SCRIPT_API int XeExprStackPoolFree();
