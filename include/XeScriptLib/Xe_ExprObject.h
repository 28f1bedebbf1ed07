// Xe_ExprObject: the base of everything a script or an expression can name or
// stand in, and Xe_ExprObjInfo, the answer record of a name lookup.
//
// The evaluator knows nothing of the classes built on Xe_ExprObject: it reaches
// them through the virtual operations below and through their member tables
// (Xe_ExprMember.h). Every lookup an object cannot answer itself, and every
// report, climbs the parent chain until some object answers.
#pragma once

#include <new>

#include "XeClassLib/Xe_ExtApiRow.h"
#include "XeClassLib/Xe_Object.h"
#include "XeScriptLib/Xe_ScriptDefs.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_ExprObject;
class Xe_ExprDataset;
class Xe_Result;
class Xe_Script;
class Xe_ScriptFunc;
class Xe_Variable;
class Xe_VariableListChain;
struct _EXPR_INTFUNC_INFO;

// Built-ins are members of Xe_ExprObject called on the context they were found in;
// extension functions (Xe_ExprExtApiPtr) are plain functions given that context.
typedef LONG (Xe_ExprObject::*Xe_ExprIntFuncPtr)(const Xe_VariantList* args, Xe_Variant& result);

// Kinds of Xe_ExprObjInfo.
enum : unsigned short {
    XE_EXPR_KIND_NONE = 0,
    XE_EXPR_KIND_VALUE = 1,
    XE_EXPR_KIND_SCRIPTFUNC = 3,
    XE_EXPR_KIND_INTFUNC = 5,
    XE_EXPR_KIND_REF = 6,
    XE_EXPR_KIND_VARIABLE = 16,
    XE_EXPR_KIND_VARINDEX = 18,
    XE_EXPR_KIND_AUTOVAR = 25,
    XE_EXPR_KIND_DATASET = 32,
    XE_EXPR_KIND_COLUMN = 33,
    XE_EXPR_KIND_AGGREGATE = 34,
    XE_EXPR_KIND_COMPONENT = 48,
    XE_EXPR_KIND_COMPOSIT = 49,
    XE_EXPR_KIND_PROPERTY = 65,
    XE_EXPR_KIND_METHOD = 67,
    XE_EXPR_KIND_EXTAPI = 80,
    XE_EXPR_KIND_OBJINDEX = 112,
};

// Payloads. Kinds 3, 5, 16, 18, 25 and 80 share one shape: owner, name, pointer.
struct Xe_ExprObjVar {
    Xe_ExprObject* owner = nullptr; // null: the evaluation context
    Xe_WString name;
    Xe_Variable* variable = nullptr; // null: ask the context by name
};
struct Xe_ExprScriptFunc {
    Xe_ExprObject* owner = nullptr; // the script holding the function
    Xe_WString name;
    Xe_ScriptFunc* function = nullptr; // null: call by name
};
struct Xe_ExprIntFunc {
    Xe_ExprObject* owner = nullptr;
    Xe_WString name;
    Xe_ExprIntFuncPtr function = nullptr; // null: look it up by name when called
};
struct Xe_ExprExtAPI {
    Xe_ExprObject* owner = nullptr;
    Xe_WString name;
    Xe_ExprExtApiPtr function = nullptr; // null: the context's CallMethod by name
};
struct Xe_ExprObjColumn {
    Xe_ObjectHolder holder; // the dataset object
    Xe_WString column;
    int row = -1; // -1: the dataset's current row
    Xe_WString aggregate;
    // The column's index as found by the lookup that bound the name, kept only when
    // the read follows with nothing run in between; -1: look the name up. Copies and
    // changes of the record drop it.
    int index = -1;
};
struct Xe_ExprObjProperty {
    Xe_ObjectHolder holder;
    Xe_WString name;
    Xe_Object::Xe_PropGetter getter = nullptr;
    Xe_Object::Xe_PropSetter setter = nullptr;
    int index = 0; // nonzero: the property takes arguments in parentheses
};
struct Xe_ExprObjMethod {
    Xe_ObjectHolder holder;
    Xe_WString name;
    Xe_Object::Xe_MethodFunc method = nullptr; // null: call by name
};

class XE_SCRIPT_API Xe_ExprObjInfo {
public:
    Xe_ExprObjInfo() : m_nStackOp(0), m_nKind(0) {}
    Xe_ExprObjInfo(const Xe_ExprObjInfo& other) : Xe_ExprObjInfo() { Set(other); }
    Xe_ExprObjInfo& operator=(const Xe_ExprObjInfo& other) {
        Set(other);
        return *this;
    }
    ~Xe_ExprObjInfo() { Clear(); }

    // Releases the payload of the current kind; kind 0. The stack op code stays.
    void Clear() {
        if (m_nKind == XE_EXPR_KIND_NONE) return;
        if (m_nKind == XE_EXPR_KIND_VALUE) {
            u.value.~Xe_Variant();
            m_nKind = XE_EXPR_KIND_NONE;
            return;
        }
        ClearPayload();
    }
    // Clear, then the kind and payload of the other record (not its stack op code).
    void Set(const Xe_ExprObjInfo& other);

    unsigned short GetStackOp() const { return m_nStackOp; }
    void SetStackOp(unsigned short op) { m_nStackOp = op; }
    unsigned short GetKind() const { return m_nKind; }

    // ---- makers
    void SetValue(const Xe_Variant& value);
    // Kind 1 holding an empty value, which the caller fills.
    Xe_Variant& SetEmptyValue();
    void SetDataset(Xe_Object* obj);
    void SetComponent(Xe_Object* obj);
    void SetComposit(Xe_Object* obj);
    // With an object: holder (container of obj, obj). With null: a record of kind
    // 32, 48 or 49 becomes the new kind keeping its holder; others stay as they are.
    void SetColumn(Xe_Object* obj, const Xe_WString& column, int row);
    void SetColumnProp(Xe_Object* obj, const Xe_WString& column, int row,
                       const Xe_WString& aggregate);
    // A column record becomes an aggregate with that word.
    void SetColumnProp(const Xe_WString& aggregate);
    void SetObjProp(Xe_Object* obj, const Xe_WString& name, int index,
                    Xe_Object::Xe_PropGetter getter, Xe_Object::Xe_PropSetter setter);
    void SetObjMethod(Xe_Object* obj, const Xe_WString& name, Xe_Object::Xe_MethodFunc method);
    void SetVarType(Xe_ExprObject* owner, const Xe_WString& name, Xe_Variable* variable);
    void SetAutoVar(Xe_ExprObject* owner, const Xe_WString& name);
    void SetIntFunc(Xe_ExprObject* owner, const Xe_WString& name, Xe_ExprIntFuncPtr function);
    void SetScriptFunc(Xe_ExprObject* owner, const Xe_WString& name, Xe_ScriptFunc* function);
    void SetExtAPI(Xe_ExprObject* owner, const Xe_WString& name, Xe_ExprExtApiPtr function);
    // The reference marker of "ref".
    void SetRefMark();
    // Kind 18 or 112 from a variable or object record, keeping the payload.
    void SetIndexed();
    // A record of a holder kind (32, 48, 49, 112) holding a copy of holder.
    void SetHolder(unsigned short kind, const Xe_ObjectHolder& holder);

    // ---- payload seen as one record, without checking the kind
    Xe_Variant& GetValue() { return u.value; }
    const Xe_Variant& GetValue() const { return u.value; }
    Xe_ObjectHolder& GetObjectW() { return u.holder; }
    const Xe_ObjectHolder& GetObjectW() const { return u.holder; }
    Xe_ExprObjVar& GetObjVar() { return u.var; }
    const Xe_ExprObjVar& GetObjVar() const { return u.var; }
    Xe_ExprScriptFunc& GetScriptFunc() { return u.script; }
    const Xe_ExprScriptFunc& GetScriptFunc() const { return u.script; }
    Xe_ExprIntFunc& GetIntFunc() { return u.intfunc; }
    const Xe_ExprIntFunc& GetIntFunc() const { return u.intfunc; }
    Xe_ExprExtAPI& GetExtAPI() { return u.extapi; }
    const Xe_ExprExtAPI& GetExtAPI() const { return u.extapi; }
    Xe_ExprObjProperty& GetObjProperty() { return u.prop; }
    const Xe_ExprObjProperty& GetObjProperty() const { return u.prop; }
    Xe_ExprObjMethod& GetObjMethod() { return u.method; }
    const Xe_ExprObjMethod& GetObjMethod() const { return u.method; }
    Xe_ExprObjColumn& GetObjColumn() { return u.column; }
    const Xe_ExprObjColumn& GetObjColumn() const { return u.column; }

    // The holder of kinds 32, 33, 34, 48, 49, 65, 67 and 112; null for the others.
    const Xe_ObjectHolder* GetHolder() const;

private:
    // Which payload record a kind uses.
    enum Shape { SHAPE_NONE, SHAPE_VALUE, SHAPE_HOLDER, SHAPE_VAR, SHAPE_SCRIPT, SHAPE_INT,
                 SHAPE_EXT, SHAPE_COLUMN, SHAPE_PROP, SHAPE_METHOD };
    static Shape ShapeOf(unsigned short kind);
    void ClearPayload();
    // Clear, then construct the payload of kind.
    void Make(unsigned short kind);
    // Takes the holder out of a record of kind 32, 48 or 49; false for other kinds.
    bool TakeHolder(Xe_ObjectHolder& out);

    unsigned short m_nStackOp;
    unsigned short m_nKind;
    union Payload {
        Payload() {}
        ~Payload() {}
        Xe_Variant value;
        Xe_ObjectHolder holder;
        Xe_ExprObjVar var;
        Xe_ExprScriptFunc script;
        Xe_ExprIntFunc intfunc;
        Xe_ExprExtAPI extapi;
        Xe_ExprObjColumn column;
        Xe_ExprObjProperty prop;
        Xe_ExprObjMethod method;
    } u;
};

class XE_SCRIPT_API Xe_ExprObject : public Xe_Object {
public:
    explicit Xe_ExprObject(Xe_ExprObject* parent = nullptr) : Xe_Object(parent) {}
    ~Xe_ExprObject() override {}

    // The parent link seen as a context.
    Xe_ExprObject* GetParentCtx() const { return static_cast<Xe_ExprObject*>(m_pParent); }
    // A name scope used by one running statement only (exactly an
    // Xe_ScriptContext), so the engine may keep what its lookups found there
    // (checked against the scopes' name lists).
    bool IsPlainScope() const { return m_bPlainScope; }

    // ---- the operations of Xe_Object, with the defaults of a script object
    void DestroyObject() override {}
    Xe_WString GetID() const override { return Xe_WString(); }
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString& name, int& index, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override;
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override;
    LONG AddCtxVar(const Xe_WString& name, const Xe_Variant& value) override;
    LONG GetCtxVar(const Xe_WString& name, Xe_Variable** variable, Xe_Variant* value) override;
    LONG SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) override;
    int IsValidComponent(Xe_Object* component) const override;
    Xe_Object* GetComponent(const Xe_WString& name) override;
    const WCHAR* GetDefaultProp() const override;
    int GetItemCount() const override;
    LONG GetItem(int index, Xe_Variant& result) override;
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override;
    int ConvToString(Xe_WString& text) const override;
    int ConvToStream(Xe_Buffer& stream) const override;

    // ---- added here; each climbs to the parent unless a class answers it
    virtual int GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info);
    virtual int GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info);
    virtual Xe_ExprDataset* GetDefaultDataset();
    virtual Xe_ExprDataset* GetChildDataset(const Xe_WString& name);
    virtual void AddVariableListChain(Xe_VariableListChain& chain);
    virtual LONG GetScriptFuncValue(const Xe_WString& name, const Xe_VariantList* args,
                                    Xe_Variant& result);
    virtual int IsSystemLogMode();
    virtual int IsDebugTraceMode();
    virtual void OnSystemError(const Xe_Result& result);
    virtual void OnRunTimeError(const Xe_Result& result);
    virtual void OnDebugTrace(const Xe_WString& text);
    virtual Xe_ExprObject* GetChildContext(const Xe_WString& name);
    virtual Xe_Script* GetScript();
    // A stamp of what GetMethodType answers: while it is the same and not 0, the
    // object answers every name as it did when it had it, provided its parent
    // answers as it did too; so a caller asking per row may keep an answer. 0 (the
    // default): no such promise. The stamps that are given only grow. A class that
    // answers GetMethodType otherwise than its base gives its own stamp (0 unless
    // it keeps the promise).
    virtual ULONGLONG GetMethodStamp();
    // Moves on whenever an answer of a context that gives stamps from it may
    // change: a function table, a context's script, a context made with one.
    static ULONGLONG GetMethodEpoch();
    static void NewMethodEpoch();

    // ---- the engine's built-in functions
    static const _EXPR_INTFUNC_INFO* GetIntFuncMap();
    static int GetIntFuncCount();
    // The member of a built-in by name (without regard to case), or null.
    static Xe_ExprIntFuncPtr GetIntFunc(const WCHAR* name);
    // Puts another table of built-ins in place of the library's own (sorted here,
    // once); null brings the library's table back. Set before evaluating, never
    // while an expression runs.
    static void SetIntFuncMap(_EXPR_INTFUNC_INFO* table, int count);
    // Changes with every SetIntFuncMap (never 0): a built-in found by name holds
    // while it is unchanged.
    static unsigned int GetIntFuncGeneration();

    // ---- the built-ins themselves: the evaluated arguments in call order (null when
    // the call has none) and the evaluator's fresh result; 0 or a result code.
#define XE_EXPR_BUILTIN(name) LONG name(const Xe_VariantList* args, Xe_Variant& result)
    // conversion, type, choice and evaluation
    XE_EXPR_BUILTIN(_toString); XE_EXPR_BUILTIN(_type); XE_EXPR_BUILTIN(_DumpDataStatus);
    XE_EXPR_BUILTIN(_iif); XE_EXPR_BUILTIN(_decode); XE_EXPR_BUILTIN(_greatest);
    XE_EXPR_BUILTIN(_least); XE_EXPR_BUILTIN(_eval);
    // characters, case, quoting and URLs
    XE_EXPR_BUILTIN(_IsAlnum); XE_EXPR_BUILTIN(_IsAlpha); XE_EXPR_BUILTIN(_IsDigit);
    XE_EXPR_BUILTIN(_IsLower); XE_EXPR_BUILTIN(_IsSpace); XE_EXPR_BUILTIN(_IsUpper);
    XE_EXPR_BUILTIN(_toUpper); XE_EXPR_BUILTIN(_toLower); XE_EXPR_BUILTIN(_Quote);
    XE_EXPR_BUILTIN(_UnQuote); XE_EXPR_BUILTIN(_urlEncode); XE_EXPR_BUILTIN(_urlDecode);
    // substrings, padding, searching, lengths, tokens
    XE_EXPR_BUILTIN(_space); XE_EXPR_BUILTIN(_chr); XE_EXPR_BUILTIN(_asc);
    XE_EXPR_BUILTIN(_CharAt); XE_EXPR_BUILTIN(_left); XE_EXPR_BUILTIN(_right);
    XE_EXPR_BUILTIN(_mid); XE_EXPR_BUILTIN(_ltrim); XE_EXPR_BUILTIN(_rtrim);
    XE_EXPR_BUILTIN(_trim); XE_EXPR_BUILTIN(_replace); XE_EXPR_BUILTIN(_lpad);
    XE_EXPR_BUILTIN(_rpad); XE_EXPR_BUILTIN(_pos); XE_EXPR_BUILTIN(_length);
    XE_EXPR_BUILTIN(_NToken); XE_EXPR_BUILTIN(_array);
    // numbers
    XE_EXPR_BUILTIN(_abs); XE_EXPR_BUILTIN(_acos); XE_EXPR_BUILTIN(_asin);
    XE_EXPR_BUILTIN(_atan); XE_EXPR_BUILTIN(_atan2); XE_EXPR_BUILTIN(_cos);
    XE_EXPR_BUILTIN(_sin); XE_EXPR_BUILTIN(_tan); XE_EXPR_BUILTIN(_exp);
    XE_EXPR_BUILTIN(_log); XE_EXPR_BUILTIN(_sqrt); XE_EXPR_BUILTIN(_pow);
    XE_EXPR_BUILTIN(_ceil); XE_EXPR_BUILTIN(_floor); XE_EXPR_BUILTIN(_IsINF);
    XE_EXPR_BUILTIN(_random); XE_EXPR_BUILTIN(_round); XE_EXPR_BUILTIN(_truncate);
    XE_EXPR_BUILTIN(_toInteger); XE_EXPR_BUILTIN(_toNumber); XE_EXPR_BUILTIN(_stripNum);
    XE_EXPR_BUILTIN(_NumFormat); XE_EXPR_BUILTIN(_ExponentFormat);
    XE_EXPR_BUILTIN(_currency); XE_EXPR_BUILTIN(_toCurrency); XE_EXPR_BUILTIN(_toDate);
    // dates and the lunar calendar
    XE_EXPR_BUILTIN(_getDay); XE_EXPR_BUILTIN(_addDate); XE_EXPR_BUILTIN(_addMonth);
    XE_EXPR_BUILTIN(_WorkDate); XE_EXPR_BUILTIN(_solar2lunar); XE_EXPR_BUILTIN(_solar2lunarEx);
    XE_EXPR_BUILTIN(_lunar2solar); XE_EXPR_BUILTIN(_lunar2solarEx);
    // objects, code pages, width, splitting, date-times, clocks, locale formats
    XE_EXPR_BUILTIN(_isValid); XE_EXPR_BUILTIN(_object); XE_EXPR_BUILTIN(_binToText);
    XE_EXPR_BUILTIN(_TextToBin); XE_EXPR_BUILTIN(_lengthb); XE_EXPR_BUILTIN(_midb);
    XE_EXPR_BUILTIN(_Half2Full); XE_EXPR_BUILTIN(_Full2Half); XE_EXPR_BUILTIN(_split);
    XE_EXPR_BUILTIN(_split2); XE_EXPR_BUILTIN(_datetime); XE_EXPR_BUILTIN(_today);
    XE_EXPR_BUILTIN(_getDate); XE_EXPR_BUILTIN(_time); XE_EXPR_BUILTIN(_timem);
    XE_EXPR_BUILTIN(_NumFormatLoc);
#undef XE_EXPR_BUILTIN

protected:
    bool m_bPlainScope = false;
};

// 1 when the per-user setting "DisableWarning" (a REG_DWORD under the runtime's
// Settings key) is present and not 0; read afresh on every call.
XE_SCRIPT_API int XeIsWarningDisabled();

// Reports a run-time error to the context only in its system-log mode; gives the
// code in every case. argc texts follow (null texts count as empty).
XE_SCRIPT_API LONG XeExprReport(Xe_ExprObject* context, LONG code, const char* file, int line,
                                int argc, const WCHAR* first, const WCHAR* second);
inline LONG XeExprReportAt(const char* file, int line, Xe_ExprObject* context, LONG code) {
    return XeExprReport(context, code, file, line, 0, nullptr, nullptr);
}
inline LONG XeExprReportAt(const char* file, int line, Xe_ExprObject* context, LONG code,
                           const WCHAR* first) {
    return XeExprReport(context, code, file, line, 1, first, nullptr);
}
inline LONG XeExprReportAt(const char* file, int line, Xe_ExprObject* context, LONG code,
                           const WCHAR* first, const WCHAR* second) {
    return XeExprReport(context, code, file, line, 2, first, second);
}
#define XE_EXPR_REPORT(ctx, code, ...) XeExprReportAt(__FILE__, __LINE__, (ctx), (code), ##__VA_ARGS__)
