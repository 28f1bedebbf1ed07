// Compiled statements of a script function: one Xe_ScriptOp per statement, with a
// code, its source line and a record whose class follows from the code. Records
// come from named pools of their own (a block's statement list from the heap).
// Expressions keep their text and are compiled at their first run.
#pragma once

#include "XeScriptLib/Xe_Expr.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeScriptLib/Xe_ScriptDefs.h"
#include "XeBaseLib/Xe_WString.h"

enum : unsigned short {
    XE_SOP_NONE = 0,
    XE_SOP_VAR = 0x1010,
    XE_SOP_ARRAY = 0x1020,
    XE_SOP_VARINC = 0x3001,
    XE_SOP_VARDEC = 0x3002,
    XE_SOP_VARSET = 0x3010,
    XE_SOP_VARADD = 0x3020,
    XE_SOP_VARSUB = 0x3030,
    XE_SOP_VARMUL = 0x3040,
    XE_SOP_VARDIV = 0x3050,
    XE_SOP_VARMOD = 0x3060,
    XE_SOP_SIMPLE = 0x4000,
    XE_SOP_SET = 0x4010,
    XE_SOP_SETADD = 0x4020,
    XE_SOP_SETSUB = 0x4030,
    XE_SOP_SETMUL = 0x4040,
    XE_SOP_SETDIV = 0x4050,
    XE_SOP_SETMOD = 0x4060,
    XE_SOP_BLOCK = 0x5000,
    XE_SOP_FOR = 0x6010,
    XE_SOP_WHILE = 0x6020,
    XE_SOP_CONTINUE = 0x6030,
    XE_SOP_BREAK = 0x6040,
    XE_SOP_IF = 0x6050,
    XE_SOP_SWITCH = 0x6060,
    XE_SOP_RETURN = 0x7000,
};

class Xe_ScriptOp;
class Xe_ScriptOpItem;

class XE_SCRIPT_API Xe_ScriptOpHandler : public Xe_ItemHandler<Xe_ScriptOp> {
public:
    Xe_ScriptOpHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

class XE_SCRIPT_API Xe_ScriptOpItemHandler : public Xe_ItemHandler<Xe_ScriptOpItem> {
public:
    Xe_ScriptOpItemHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

// Statements in source order; copies share the item array until one writes.
class XE_SCRIPT_API Xe_ScriptOpList : public Xe_ObjList {
public:
    Xe_ScriptOpList();
    Xe_ScriptOpList(const Xe_ScriptOpList& other) : Xe_ObjList(other) {}
    Xe_ScriptOpList& operator=(const Xe_ScriptOpList& other) {
        AssignList(other);
        return *this;
    }

    const Xe_ScriptOp* GetItem(int index) const;
    Xe_ScriptOp* GetSafeItem(int index);
    // The statement, or a shared empty one out of range.
    const Xe_ScriptOp& operator[](int index) const;
    int Add(const Xe_ScriptOp& op);
    // Index of the first "var" or "array" statement of that name in any case; -1.
    int FindVarOp(const WCHAR* name) const;
    // The item array the list holds: it changes whenever the list is written
    // (copies share it until one side writes).
    const void* Identity() const { return m_pItems; }
};

struct XE_SCRIPT_API Xe_ScriptOpVar {
    Xe_WString m_strName;
    Xe_Expr m_expr; // initial value, array size or assigned value

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size);
};

struct XE_SCRIPT_API Xe_ScriptOpSet {
    Xe_Expr m_expr;   // the value
    Xe_Expr m_target; // "set" and "setop" only

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size);
};

struct XE_SCRIPT_API Xe_ScriptOpFor {
    Xe_ScriptOpList m_init;
    Xe_Expr m_cond;
    Xe_ScriptOpList m_step;
    Xe_ScriptOpList m_body;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size);
};

struct XE_SCRIPT_API Xe_ScriptOpWhile {
    Xe_Expr m_cond;
    Xe_ScriptOpList m_body;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size);
};

// One branch of an if or one label of a switch.
class XE_SCRIPT_API Xe_ScriptOpItem {
public:
    enum : unsigned int { KIND_COND = 0, KIND_ELSE = 1 };

    Xe_ScriptOpItem() : m_nKind(KIND_COND), m_nLine(-1) {}
    Xe_ScriptOpItem(const Xe_ScriptOpItem& other) : Xe_ScriptOpItem() { Set(other); }
    Xe_ScriptOpItem& operator=(const Xe_ScriptOpItem& other) { return Set(other); }
    Xe_ScriptOpItem& Set(const Xe_ScriptOpItem& other);

    unsigned int m_nKind;
    Xe_Expr m_expr; // condition or case value
    int m_nLine;    // 0-based source line; -1 when new
    Xe_ScriptOpList m_body;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size);
    static Xe_ScriptOpItemHandler _XeScriptOpItemHandler;
};

// The branches of an if in source order.
class XE_SCRIPT_API Xe_ScriptOpIf : public Xe_ObjList {
public:
    Xe_ScriptOpIf();
    virtual ~Xe_ScriptOpIf() {}

    // Shares other's branches; the branch count (only the count for null).
    int Assign(const Xe_ScriptOpIf* other);
    const Xe_ScriptOpItem* GetItem(int index) const;
    Xe_ScriptOpItem* GetSafeItem(int index);
    const Xe_ScriptOpItem& operator[](int index) const;
    int Add(const Xe_ScriptOpItem& item);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size);
};

// The labels of a switch in source order, then the switch value.
class XE_SCRIPT_API Xe_ScriptOpSwitch : public Xe_ObjList {
public:
    Xe_ScriptOpSwitch();
    virtual ~Xe_ScriptOpSwitch() {}

    // Takes other's value text and shares its labels; the label count.
    int Assign(const Xe_ScriptOpSwitch* other);
    const Xe_ScriptOpItem* GetItem(int index) const;
    Xe_ScriptOpItem* GetSafeItem(int index);
    const Xe_ScriptOpItem& operator[](int index) const;
    int Add(const Xe_ScriptOpItem& item);

    Xe_Expr m_expr;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size);
};

class XE_SCRIPT_API Xe_ScriptOp {
public:
    // The record class a code stands for.
    enum RecordKind { REC_NONE, REC_VAR, REC_SET, REC_FOR, REC_WHILE, REC_IF, REC_SWITCH, REC_BLOCK };
    static RecordKind KindOf(unsigned short code);
    // The debugger's word for a code; null for a block or no statement.
    static const char* NameOf(unsigned short code);

    Xe_ScriptOp() : m_nOpCode(0), m_nLine(-1), m_pInfo(nullptr) {}
    Xe_ScriptOp(const Xe_ScriptOp& other) : Xe_ScriptOp() { Set(other); }
    Xe_ScriptOp& operator=(const Xe_ScriptOp& other) { return Set(other); }
    ~Xe_ScriptOp() { ClearInfo(); }

    // Frees the record and makes an empty one of the code's class.
    void SetOpCode(unsigned short code);
    // Changes the code alone when the record class stays; otherwise as SetOpCode.
    void ChangeOpCode(unsigned short code);
    void ClearInfo();
    Xe_ScriptOp& Set(const Xe_ScriptOp& other);

    unsigned short GetOpCode() const { return m_nOpCode; }
    int GetLine() const { return m_nLine; }
    void SetLine(int line) { m_nLine = line; }

    // The record, typed; null when the code names another class or no record.
    Xe_ScriptOpVar* GetVar() const { return Rec<Xe_ScriptOpVar>(REC_VAR); }
    Xe_ScriptOpSet* GetSet() const { return Rec<Xe_ScriptOpSet>(REC_SET); }
    Xe_ScriptOpFor* GetFor() const { return Rec<Xe_ScriptOpFor>(REC_FOR); }
    Xe_ScriptOpWhile* GetWhile() const { return Rec<Xe_ScriptOpWhile>(REC_WHILE); }
    Xe_ScriptOpIf* GetIf() const { return Rec<Xe_ScriptOpIf>(REC_IF); }
    Xe_ScriptOpSwitch* GetSwitch() const { return Rec<Xe_ScriptOpSwitch>(REC_SWITCH); }
    Xe_ScriptOpList* GetBlock() const { return Rec<Xe_ScriptOpList>(REC_BLOCK); }
    void* GetInfo() const { return m_pInfo; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size);
    static Xe_ScriptOpHandler _XeScriptOpHandler;

private:
    template <class T> T* Rec(RecordKind kind) const {
        return KindOf(m_nOpCode) == kind ? static_cast<T*>(m_pInfo) : nullptr;
    }

    unsigned short m_nOpCode;
    int m_nLine; // 0-based source line; -1 none
    void* m_pInfo;
};
