// Scripts: the parsed script of a form, of the application or of a service
// (Xe_Script), its functions (Xe_ScriptFunc, Xe_ScriptFuncList), the name contexts
// the functions run in (Xe_ScriptContext), the include-loading callback
// (Xe_ScriptLoadHandler), the engine's settings and the seam to a debugger.
//
// A script and everything it made are used by one thread at a time; nothing here
// takes a lock except the pools.
#pragma once

#include <atomic>
#include <memory>

#include "XeScriptLib/Xe_Expr.h"
#include "XeScriptLib/Xe_ScriptStmt.h"
#include "XeScriptLib/Xe_ScriptText.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_MsgCodes.h"

class Xe_Script;
class Xe_ScriptContext;
class Xe_ScriptFunc;
namespace xe_code {
struct Unit;
}

// The script function calls (or blocks) nested deeper than the settings allow;
// the running script ends with this code.
#define XE_ERR_SCRIPT_CALLDEPTH (XE_MSG_SCRIPT_TOO_DEEP)
// The running script made more statements than the settings allow.
#define XE_ERR_SCRIPT_STEPLIMIT (XE_MSG_SCRIPT_TOO_MANY_STEPS)
// Wrong arguments (here: an array size above the settings' limit).
#define XE_ERR_SCRIPT_ARGUMENT (XE_MSG_BAD_ARGUMENT)
// The running script was asked to stop from outside (its window closed, the program
// asked to end); it ends with this code.
#define XE_ERR_SCRIPT_STOPPED (XE_MSG_SCRIPT_STOPPED)
// A text the script would make is longer than the settings allow; that operation
// fails with this code and makes nothing.
#define XE_ERR_SCRIPT_TEXTLIMIT (XE_MSG_SCRIPT_TEXT_LIMIT)

// The script library's process-wide settings, set by API.
class XE_SCRIPT_API Xe_ScriptSettings {
public:
    static constexpr int kDefaultCallDepth = 1000;
    static constexpr int kDefaultArrayLimit = 1 << 20;
    static constexpr long long kDefaultStackBudget = 6LL << 20;
    static constexpr long long kDefaultTextLimit = 1LL << 26;

    static Xe_ScriptSettings& Get();

    // The most script function calls one thread may have running inside one
    // another. Past it the call fails and the outermost running call ends with
    // XE_ERR_SCRIPT_CALLDEPTH.
    int GetCallDepth() const { return m_nCallDepth.load(std::memory_order_relaxed); }
    // Gives the previous limit; below 1 is refused (-1, nothing changes).
    int SetCallDepth(int depth) {
        if (depth < 1) return -1;
        return m_nCallDepth.exchange(depth, std::memory_order_relaxed);
    }

    // The most items an array declaration may make; a larger size fails.
    int GetArrayLimit() const { return m_nArrayLimit.load(std::memory_order_relaxed); }
    int SetArrayLimit(int items) {
        if (items < 0) return -1;
        return m_nArrayLimit.exchange(items, std::memory_order_relaxed);
    }

    // The most statements one outermost call may run, 0 for no limit (the
    // default). Past it the script ends with XE_ERR_SCRIPT_STEPLIMIT.
    long long GetStepLimit() const { return m_nStepLimit.load(std::memory_order_relaxed); }
    long long SetStepLimit(long long steps) {
        if (steps < 0) return -1;
        return m_nStepLimit.exchange(steps, std::memory_order_relaxed);
    }

    // The most native stack bytes nested calls and blocks may take below the
    // outermost call; past it the script ends as past the call depth.
    long long GetStackBudget() const { return m_nStackBudget.load(std::memory_order_relaxed); }
    long long SetStackBudget(long long bytes) {
        if (bytes < 64 * 1024) return -1;
        return m_nStackBudget.exchange(bytes, std::memory_order_relaxed);
    }

    // The most characters a text the script makes may have (sums, pads, blanks,
    // replacements); a longer one is not made and its operation fails with
    // XE_ERR_SCRIPT_TEXTLIMIT.
    long long GetTextLimit() const { return m_nTextLimit.load(std::memory_order_relaxed); }
    long long SetTextLimit(long long characters) {
        if (characters < 1) return -1;
        return m_nTextLimit.exchange(characters, std::memory_order_relaxed);
    }

private:
    std::atomic<long long> m_nTextLimit{kDefaultTextLimit};
    std::atomic<int> m_nCallDepth{kDefaultCallDepth};
    std::atomic<long long> m_nStackBudget{kDefaultStackBudget};
    std::atomic<int> m_nArrayLimit{kDefaultArrayLimit};
    std::atomic<long long> m_nStepLimit{0};
};

// The debugger's side of the interpreter and the parser. Without a link (the
// default) every hook is one pointer test. Modes: 0 off, 100 run, 200 stop at the
// next line, 300 stop in the stepping function, 400 run until it returns, 500 run
// to a line, 900 stopped.
class XE_SCRIPT_API Xe_ScriptDebugLink {
public:
    virtual ~Xe_ScriptDebugLink() {}
    virtual void AddScriptSrc(const Xe_WString& name, const WCHAR* text) = 0;
    virtual void DeleteScriptSrc(const Xe_WString& name) = 0;
    // kind 100 a function, 200 a block; line 0-based.
    virtual void PushCallFrame(int kind, Xe_Script* script, Xe_ScriptFunc* function,
                               Xe_ScriptContext* context, int line, const Xe_WString& text) = 0;
    // The frame pushed with the same kind, script, function and context.
    virtual void PopCallFrame(int kind, Xe_Script* script, Xe_ScriptFunc* function,
                              Xe_ScriptContext* context) = 0;
    virtual int GetDebugMode() = 0;
    virtual void SetDebugMode(int mode) = 0;
    // The mode with the function of the current call frame as the stepping one.
    virtual void SetDebugBreakMode(int mode) = 0;
    virtual Xe_ScriptFunc* GetStepFunc() = 0;
    virtual Xe_WString GetTargetSrc() = 0;
    virtual int GetTargetLine() = 0; // counted from 1
    virtual void SetCurLineNo(int line) = 0;
    virtual int IsBreakLine(const Xe_WString& source, int line) = 0; // line from 1
    // Waits for the debugger's command and gives it; 900 ends every running script
    // (the link asks its host to exit).
    virtual int SendDebugBreak(const Xe_WString& source, int line) = 0;
};
// Asks the script running on a thread to stop at its next backward jump or call: its
// outermost call and everything it runs end with XE_ERR_SCRIPT_STOPPED. Safe from any
// thread (not from a signal handler); a thread running no script is not touched, nor is
// the next script it runs. 1 when a script was running there, else 0.
XE_SCRIPT_API int XeScriptStopThread(DWORD threadId);

// The link of the process, or null.
XE_SCRIPT_API Xe_ScriptDebugLink* XeGetScriptDebugLink();
XE_SCRIPT_API void XeSetScriptDebugLink(Xe_ScriptDebugLink* link);

class XE_SCRIPT_API Xe_ScriptFuncHandler : public Xe_ItemHandler<Xe_ScriptFunc> {
public:
    Xe_ScriptFuncHandler();
    void _AssignItem(void* target, const void* source) override;
    // Names by xe_stricmpW; a key may be a bare name (the first field).
    int _CompareItem(const void* a, const void* b) override;
};

class XE_SCRIPT_API Xe_ScriptFunc {
public:
    explicit Xe_ScriptFunc(Xe_Script* script = nullptr) : m_pScript(script), m_nFirstLine(0) {}
    Xe_ScriptFunc(Xe_Script* script, const Xe_WString& name)
        : m_strName(name), m_pScript(script), m_nFirstLine(0) {}
    Xe_ScriptFunc(const Xe_ScriptFunc& other) : Xe_ScriptFunc() { Set(other); }
    Xe_ScriptFunc& operator=(const Xe_ScriptFunc& other) { return Set(other); }
    ~Xe_ScriptFunc() { Clear(); }

    void Clear();
    // Script, name and both statement lists (shared); not the source or first line.
    Xe_ScriptFunc& Set(const Xe_ScriptFunc& other);

    // ---- parsing (lines 0-based; errors listed when a list is given)
    void SetInfo(const Xe_WString& source, const Xe_WString& proto, const Xe_WString& body,
                 int firstLine, int bodyLine, Xe_WStrList* errors);
    LONG SetProto(const Xe_WString& proto, int line, Xe_WStrList* errors);
    LONG SetBody(const Xe_WString& body, int line, Xe_WStrList* errors);
    LONG ParseProto(const Xe_WString& proto, int line, Xe_WStrList* errors);
    LONG ParseBody(Xe_ScriptOpList& list, const WCHAR* text, int n, int line, Xe_WStrList* errors);
    LONG ParseLine(Xe_ScriptOp& op, const Xe_WString& text, int line, Xe_WStrList* errors);
    LONG ParseVar(Xe_ScriptOp& op, const Xe_WString& text, int line, Xe_WStrList* errors);
    LONG ParseFor(Xe_ScriptOp& op, const Xe_WString& header, int line, const WCHAR* body, int n,
                  int bodyLine, Xe_WStrList* errors);
    LONG ParseWhile(Xe_ScriptOp& op, const Xe_WString& cond, int line, const WCHAR* body, int n,
                    int bodyLine, Xe_WStrList* errors);
    LONG ParseSwitch(Xe_ScriptOp& op, const Xe_WString& value, int line, const WCHAR* body, int n,
                     int bodyLine, Xe_WStrList* errors);

    // ---- running
    // 0 after a return, break or continue; 9999 when the host is gone; else the
    // result of the last statement of the body's outer list.
    LONG ExecFunc(const Xe_VariantList* args, Xe_Variant& result);
    // The same with the arguments as count values (a reference binds by reference).
    LONG ExecFuncValues(const Xe_Variant* const* args, int count, Xe_Variant& result);
    // 0, or 9999 when the debugger ended the run at this stop.
    LONG CheckDebugBreak(int line, const WCHAR* word);
    // Compiles the statements now (they are otherwise compiled at the first call,
    // and again whenever the parameter or body list has changed).
    void Compile();
    // The compiled code of the statements as they stand (private to the library).
    std::shared_ptr<xe_code::Unit> Code();
    xe_code::Unit* RunnableCode();

    const Xe_WString& GetName() const { return m_strName; }
    const Xe_ScriptOpList& GetParams() const { return m_params; }
    const Xe_ScriptOpList& GetBody() const { return m_body; }
    Xe_Script* GetScript() const { return m_pScript; }
    void SetScript(Xe_Script* script) { m_pScript = script; }
    const Xe_WString& GetSource() const { return m_strSource; }
    int GetFirstLine() const { return m_nFirstLine; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size);
    static Xe_ScriptFuncHandler _XeScriptFuncHandler;

    // The name comes first: table lookups take a bare name as the key.
    Xe_WString m_strName;
    Xe_ScriptOpList m_params;
    Xe_ScriptOpList m_body;
    Xe_Script* m_pScript; // not owned
    Xe_WString m_strSource;
    int m_nFirstLine;

private:
    LONG RunCall(Xe_Variant* args, int count, Xe_Variant& result);
    // Drops the compiled code, which a running call on this thread keeps until the
    // outermost call ends.
    void RetireCode();
    // Shared with copies of the function, as the statement lists are.
    std::shared_ptr<xe_code::Unit> m_pUnit;
    // Parses the statement at the token: the offset past it, or a negative result
    // with stop set when the list must end.
    LONG ParseStatement(Xe_ScriptOpList& list, const WCHAR* text, int n, int& pos, int line,
                        Xe_WStrList* errors, bool& stop, LONG& last);
    LONG ParseIf(Xe_ScriptOpList& list, const WCHAR* text, int n, int pos, int line,
                 Xe_WStrList* errors, int& end);
};

// A script's functions, sorted by name without regard to case.
class XE_SCRIPT_API Xe_ScriptFuncList : public Xe_ObjList {
public:
    Xe_ScriptFuncList() : Xe_ObjList(&Xe_ScriptFunc::_XeScriptFuncHandler, 1) {}
    Xe_ScriptFuncList(const Xe_ScriptFuncList& other) : Xe_ObjList(other) {}
    Xe_ScriptFuncList& operator=(const Xe_ScriptFuncList& other) {
        AssignList(other);
        return *this;
    }

    // The index of the function of that name; a copy is added only when none.
    int Add(const Xe_ScriptFunc& function);
    int FindId(const WCHAR* name) const;
    Xe_ScriptFunc* GetFunc(const WCHAR* name) const;
    Xe_ScriptFunc* GetItem(int index) const {
        return static_cast<Xe_ScriptFunc*>(Xe_ObjList::GetItem(index));
    }
    Xe_ScriptFunc* GetSafeItem(int index) {
        return static_cast<Xe_ScriptFunc*>(Xe_ObjList::GetSafeItem(index, 0));
    }
    // The function, or a shared empty one out of range.
    const Xe_ScriptFunc& operator[](int index) const;
};

// A name scope: own variables, a parent asked for everything else, and the script
// whose functions it can call.
class XE_SCRIPT_API Xe_ScriptContext : public Xe_ExprObject {
public:
    // A context made with a script may stand where one without stood: answers
    // kept for that address no longer hold.
    Xe_ScriptContext(Xe_ExprObject* parent, Xe_Script* script)
        : Xe_ExprObject(parent), m_pScript(script) {
        if (script) NewMethodEpoch();
    }
    ~Xe_ScriptContext() override {}

    void SetParentCtx(Xe_ExprObject* parent) { m_pParent = parent; }
    void SetScript(Xe_Script* script) {
        if (script == m_pScript) return;
        m_pScript = script;
        NewMethodEpoch();
    }
    // A scope used by one running statement only, its parent and script fixed (see
    // Xe_ExprObject::IsPlainScope): what lookups find in it may be kept.
    void MarkPlainScope() { m_bPlainScope = true; }
    Xe_VariableList& GetVariables() { return m_vars; }
    const Xe_VariableList& GetVariables() const { return m_vars; }
    // The context's own variables as a debugger lists them (sorted by name); a
    // function's scopes answer from their frame's slots.
    virtual int GetOwnVarCount() { return m_vars.Count(); }
    virtual const Xe_Variable* GetOwnVar(int index) { return m_vars.GetItem(index); }

    LONG AddCtxVar(const Xe_WString& name, const Xe_Variant& value) override;
    LONG GetCtxVar(const Xe_WString& name, Xe_Variable** variable, Xe_Variant* value) override;
    LONG SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) override;
    Xe_Object* GetComponent(const Xe_WString& name) override;
    int GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) override;
    int GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) override;
    // The method epoch: the answers are the script's functions, then the parent's.
    ULONGLONG GetMethodStamp() override;
    Xe_ExprDataset* GetDefaultDataset() override;
    Xe_ExprDataset* GetChildDataset(const Xe_WString& name) override;
    void AddVariableListChain(Xe_VariableListChain& chain) override;
    LONG GetScriptFuncValue(const Xe_WString& name, const Xe_VariantList* args,
                            Xe_Variant& result) override;
    int IsSystemLogMode() override;
    int IsDebugTraceMode() override;
    void OnSystemError(const Xe_Result& result) override;
    void OnRunTimeError(const Xe_Result& result) override;
    void OnDebugTrace(const Xe_WString& text) override;
    Xe_ExprObject* GetChildContext(const Xe_WString& name) override;
    Xe_Script* GetScript() override { return m_pScript; }

protected:
    Xe_Script* m_pScript; // not owned
    Xe_VariableList m_vars;
};

// The include-loading callback of hosts: fetch each named text and Parse it into
// the script (now or when it arrives); 0 or an error code.
class XE_SCRIPT_API Xe_ScriptLoadHandler {
public:
    virtual ~Xe_ScriptLoadHandler() {}
    virtual LONG LoadExternalScript(Xe_Script* script, Xe_WStrList& includes) = 0;
};

class XE_SCRIPT_API Xe_Script : public Xe_ScriptContext {
public:
    explicit Xe_Script(Xe_ExprObject* host = nullptr);
    // Shares the functions and the globals of the other script.
    Xe_Script(const Xe_Script& other);
    Xe_Script& operator=(const Xe_Script& other);
    ~Xe_Script() override;

    void SetExternalContext(Xe_ExprObject* host) { SetParentCtx(host); }
    void Clear();

    // 0 when the top level was read to its end (then the load handler's answer when
    // there are includes), -1 after a top-level error. Errors inside functions are
    // listed only.
    LONG Parse(const Xe_WString& name, const WCHAR* text, Xe_ScriptLoadHandler* handler,
               Xe_WStrList* errors);
    LONG ParseScript(const Xe_WString& name, Xe_WStrList& includes, const WCHAR* text,
                     Xe_WStrList* errors);
    int AddVariable(const Xe_WString& declaration);
    int AddInclude(Xe_WStrList& includes, const Xe_WString& pragma);

    Xe_ScriptFunc* GetFunc(const WCHAR* name) const { return m_funcs.GetFunc(name); }
    // Changes whenever the function table changes (a function added, replaced or
    // given a new definition, the table cleared or taken from another script).
    unsigned int GetFuncGeneration() const { return m_nFuncGeneration; }
    const Xe_ScriptFuncList& GetFuncList() const { return m_funcs; }
    LONG ExecFunc(const WCHAR* name, const Xe_VariantList* args, Xe_Variant& result);
    LONG ExecFunc(const WCHAR* name, int count, const Xe_Variant* args, Xe_Variant& result);
    LONG ExecExpr(Xe_Expr& expr, Xe_Variant& result) { return expr.ExecExpr(this, result); }

    // ---- globals
    int FindVar(const WCHAR* name) const { return m_vars.FindId(name); }
    Xe_Variable* GetVariable(const WCHAR* name);
    LONG GetVarValue(const WCHAR* name, Xe_Variant& value) const;
    LONG SetVarValue(const WCHAR* name, const Xe_Variant& value);
    LONG AddVarValue(const WCHAR* name, const Xe_Variant& value);
    int AddVariables(const Xe_VariableList& list, int overwrite);

    LONG SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) override;
    int GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) override;
    Xe_Script* GetScript() override { return this; }

    unsigned int m_nCodePage;
    Xe_WString m_strText;

private:
    // Adds or replaces a function definition; reports a replacement.
    void DefineFunc(const Xe_WString& name, const Xe_WString& source, const Xe_WString& proto,
                    const Xe_WString& body, int firstLine, int bodyLine, Xe_WStrList* errors,
                    int closeLine);

    Xe_ScriptFuncList m_funcs;
    unsigned int m_nFuncGeneration = 0;
};
