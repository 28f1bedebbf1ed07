// Test doubles of the script engine, shared by the engine's tests and by later
// ones: a context over a map of variables, a form (a container holding components,
// datasets and child forms), a component publishing member tables, a recording
// dataset object, and a stand-in table of built-ins.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "XeScriptLib/Xe_Expr.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variable.h"

namespace xetest {

// Folds the ASCII letters only and turns null into an empty string. The maps and column lists
// below are searched by this form, so a key that a test inserts directly must already be in lower
// case.
inline std::u16string Lower(const WCHAR* s) {
    std::u16string out;
    for (; s && *s; ++s) out.push_back(*s >= 'A' && *s <= 'Z' ? (WCHAR)(*s - 'A' + 'a') : *s);
    return out;
}
// Keeps the low byte of each code unit, so only ASCII text comes through unchanged: U+0141 would
// come out as "A" (0x41).
inline std::string Narrow(const Xe_WString& s) {
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) out.push_back((char)s[i]);
    return out;
}

// A recording dataset object: columns by id, rows of values, optional subtotal
// levels, and a log of the cell writes.
class TestDataset : public Xe_ExprDataset {
public:
    explicit TestDataset(const WCHAR* id, Xe_ExprObject* parent = nullptr)
        : Xe_ExprDataset(parent), m_id(id) {}

    std::vector<std::u16string> columns;
    // Each row must be as wide as columns: cell access checks the index against columns.size() and
    // then indexes the row directly. AddColumn and AddRow keep this so; a test that fills rows
    // itself has to do the same.
    std::vector<std::vector<Xe_Variant>> rows;
    std::vector<int> levels;  // per view row; empty: all detail rows
    std::vector<int> starts;  // stored start of each row's range; empty: the row itself
    struct Write {
        int row, column;
        Xe_Variant value;
    };
    std::vector<Write> writes;
    // Mutable because the const DsGetColumn counts here. Calls outside the range count too, while
    // DsGetSum reads the cells directly and adds nothing.
    mutable int reads = 0;

    // Existing rows are widened with default values. A repeated id gets a new index, but lookups
    // by name keep finding the first column.
    int AddColumn(const WCHAR* id) {
        columns.push_back(Lower(id));
        for (auto& r : rows) r.resize(columns.size());
        return (int)columns.size() - 1;
    }
    int AddRow(std::vector<Xe_Variant> values) {
        // Fits the values to the columns: with three columns, two values get a default third one,
        // and a fourth value would be dropped.
        values.resize(columns.size());
        rows.push_back(std::move(values));
        return (int)rows.size() - 1;
    }

    Xe_WString GetID() const override { return m_id; }
    int HasDataset() const override { return 1; }
    int DsGetRowCount() const override { return (int)rows.size(); }
    int DsGetColIndex(const Xe_WString& column) const override {
        std::u16string key = Lower(column);
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == key) return (int)i;
        return -1;
    }
    void DsGetColumn(int row, int column, Xe_Variant& value, int) const override {
        ++reads;
        // Cleared before the range check, so a cell outside the table reads as an empty value and
        // not as what the caller had in the variable.
        value.Clear();
        if (row >= 0 && row < (int)rows.size() && column >= 0 && column < (int)columns.size())
            value.Set(rows[row][column]);
    }
    int DsGetRowLevel(int row) const override {
        return row >= 0 && row < (int)levels.size() ? levels[row] : 0;
    }
    // With starts {0, 2}, row 1 gives 2, while row 5, beyond the list, gives 5.
    int DsGetRowIndex(int row) const override {
        return row >= 0 && row < (int)starts.size() ? starts[row] : row;
    }
    // Counts detail rows from start up to but not including end, which may lie past the last row.
    // With levels {0, 0, 1} the range 0 to 3 gives 2, as the subtotal row is left out.
    int DsGetCount(int start, int end) const override {
        int n = 0;
        for (int r = start; r < end && r < (int)rows.size(); ++r)
            if (DsGetRowLevel(r) == 0) ++n;
        return n;
    }
    void DsGetSum(const Xe_WString& column, int start, int end, Xe_Variant& result,
                  int) const override {
        // An unknown column gives index -1, and the sum is then 0, not an empty value. Subtotal
        // rows are skipped so that amounts are not added twice: 10, 20 and a subtotal of 30 make
        // 30.
        int c = DsGetColIndex(column);
        LONG sum = 0;
        for (int r = start; r < end && r < (int)rows.size(); ++r)
            if (DsGetRowLevel(r) == 0 && c >= 0) sum += rows[r][c].ToInteger();
        result = sum;
    }
    int SetColumn(int row, int column, const Xe_Variant* value, const Xe_Component*,
                  int) override {
        // Logged before the range check, so a refused write is recorded as well. A null value
        // pointer is logged and stored as a default variant.
        writes.push_back({row, column, value ? *value : Xe_Variant()});
        if (row < 0 || row >= (int)rows.size() || column < 0 || column >= (int)columns.size())
            return 0;
        rows[row][column] = value ? *value : Xe_Variant();
        return 1;
    }

private:
    Xe_WString m_id;
};

// A context over a map of variables (names without regard to case). It answers
// script functions registered by name, counts lookups, and records the reports
// it receives. Built-ins of the stand-in table are members of this class, so they
// run only on such contexts.
class TestContext : public Xe_ExprObject {
public:
    explicit TestContext(Xe_ExprObject* parent = nullptr, const WCHAR* id = u"ctx")
        : Xe_ExprObject(parent), m_id(id) {}

    // ---- set up by the tests
    int logMode = 1;
    int traceMode = 0;
    // When false, a caller that passes only the variable pointer gets code 0 with neither output
    // filled.
    bool handOutVariables = true; // false: GetCtxVar gives copies only
    // GetCtxVar hands out addresses of the entries. A std::map keeps them valid while others are
    // added, and Set on an existing name assigns in place, so they last until the entry is erased.
    std::map<std::u16string, Xe_Variable> vars;
    std::map<std::u16string, std::function<LONG(const Xe_VariantList*, Xe_Variant&)>> functions;
    // The pointers are not owned; the datasets must outlive their use through this context.
    std::map<std::u16string, Xe_ExprDataset*> datasets;
    Xe_ExprDataset* defaultDataset = nullptr;

    bool hasClose = false; // publishes the method Close, which answers 9998

    // ---- observed
    int closeCalls = 0;
    int getVarTypeCalls = 0;
    int getCtxVarCalls = 0;
    std::map<std::u16string, int> functionCalls;
    std::vector<LONG> reports;
    std::vector<std::string> reportArgs; // the arguments of each report, joined by ","

    // Replaces the whole variable in this context alone, without asking the parent. The key is
    // folded, but the variable keeps the name as written.
    void Set(const WCHAR* name, const Xe_Variant& value) {
        vars[Lower(name)] = Xe_Variable(Xe_WString(name), value);
    }
    // A missing name and a variable holding an empty value look alike here; Has tells them apart.
    Xe_Variant Get(const WCHAR* name) {
        auto it = vars.find(Lower(name));
        return it == vars.end() ? Xe_Variant() : it->second.GetVar();
    }
    bool Has(const WCHAR* name) { return vars.count(Lower(name)) != 0; }

    Xe_WString GetID() const override { return m_id; }
    // The order decides which meaning a name gets: variable, dataset, column of the default
    // dataset, then what a derived class owns, and the base class last. A variable "amount"
    // therefore hides a column "amount".
    int GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) override {
        ++getVarTypeCalls;
        std::u16string key = Lower(name);
        if (vars.count(key)) return XE_EXPR_KIND_VARIABLE;
        if (datasets.count(key)) return XE_EXPR_KIND_DATASET;
        if (defaultDataset && defaultDataset->IsColumn(name)) return XE_EXPR_KIND_COLUMN;
        int kind = OwnVarType(key);
        if (kind) return kind;
        return Xe_ExprObject::GetVarType(name, info);
    }
    int GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) override {
        // Registered functions come first, so a function named "close" hides the method even when
        // hasClose is set.
        if (functions.count(Lower(name))) return XE_EXPR_KIND_SCRIPTFUNC;
        if (hasClose && Lower(name) == u"close") return XE_EXPR_KIND_METHOD;
        return Xe_ExprObject::GetMethodType(name, info);
    }
    LONG GetScriptFuncValue(const Xe_WString& name, const Xe_VariantList* args,
                            Xe_Variant& result) override {
        auto it = functions.find(Lower(name));
        if (it == functions.end()) return Xe_ExprObject::GetScriptFuncValue(name, args, result);
        // Counted before the call, so a function that fails or calls itself is counted on every
        // entry.
        ++functionCalls[it->first];
        return it->second(args, result);
    }
    LONG GetCtxVar(const Xe_WString& name, Xe_Variable** variable, Xe_Variant* value) override {
        ++getCtxVarCalls;
        auto it = vars.find(Lower(name));
        if (it == vars.end()) {
            // A miss goes on to the parent, which counts its own lookup and applies its own
            // handOutVariables. The top of the chain answers XE_EXPR_NOTFOUND.
            Xe_ExprObject* p = GetParentCtx();
            return p ? p->GetCtxVar(name, variable, value) : XE_EXPR_NOTFOUND;
        }
        // At most one output is filled, and the other is left as it was, so the caller should
        // clear the variable pointer beforehand to see which one it got.
        if (variable && handOutVariables) *variable = &it->second;
        else if (value) value->Set(it->second.GetVar());
        return 0;
    }
    LONG SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) override {
        auto it = vars.find(Lower(name));
        if (it != vars.end()) {
            it->second.GetVar().Set(value);
            return 0;
        }
        Xe_ExprObject* p = GetParentCtx();
        // The parent is asked with create 0, so no outer context creates the variable. Setting x
        // to 5 with create 1 changes an outer x if there is one; otherwise x appears in the
        // context where the call began.
        LONG rc = p ? p->SetCtxVar(name, value, 0) : XE_EXPR_NOTFOUND;
        // Only "not found" leads to creation; another error from the parent is passed back
        // unchanged.
        if (rc == XE_EXPR_NOTFOUND && create) {
            Set(name, value);
            return 0;
        }
        return rc;
    }
    Xe_ExprDataset* GetChildDataset(const Xe_WString& name) override {
        auto it = datasets.find(Lower(name));
        return it != datasets.end() ? it->second : Xe_ExprObject::GetChildDataset(name);
    }
    // Components and child contexts are looked for up the chain, as name lookups are.
    Xe_Object* GetComponent(const Xe_WString& name) override {
        Xe_ExprObject* p = GetParentCtx();
        return p ? p->GetComponent(name) : nullptr;
    }
    Xe_ExprObject* GetChildContext(const Xe_WString& name) override {
        Xe_ExprObject* p = GetParentCtx();
        return p ? p->GetChildContext(name) : nullptr;
    }
    Xe_ExprDataset* GetDefaultDataset() override {
        return defaultDataset ? defaultDataset : Xe_ExprObject::GetDefaultDataset();
    }
    int IsSystemLogMode() override { return logMode; }
    int IsDebugTraceMode() override { return traceMode; }
    void OnRunTimeError(const Xe_Result& result) override {
        // Takes the code and the arguments of the last entry in the result. Both lists grow
        // together, so reports[i] belongs to reportArgs[i].
        reports.push_back(result.GetLastCode());
        reportArgs.push_back(Narrow(result.GetMessageStr(result.Count() - 1, 0)));
    }

    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override {
        if (!hasClose || Lower(name) != u"close") return 0;
        // The cast to the base class's member pointer type is valid only if the method is then
        // called on an object that really is a TestContext.
        method = static_cast<Xe_MethodFunc>(&TestContext::method_Close);
        return 1;
    }
    LONG method_Close(const Xe_VariantList*, Xe_Variant& result) {
        ++closeCalls;
        result = (LONG)7;
        return XE_EXPR_CHECKHOST;
    }

    // ---- the stand-in built-ins
    // Left(text, n): the first n code units.
    LONG bi_Left(const Xe_VariantList* args, Xe_Variant& result) {
        // With too few arguments the built-in still answers 0 and leaves the result untouched.
        // Left("hello", 2) gives "he".
        if (!args || args->Count() < 2) return 0;
        result = args->GetItemNN(0)->ToString().Left(args->GetItemNN(1)->ToInteger());
        return 0;
    }
    // length(text): the number of code units.
    LONG bi_length(const Xe_VariantList* args, Xe_Variant& result) {
        if (!args || args->Count() < 1) return 0;
        result = (LONG)args->GetItemNN(0)->ToString().GetLength();
        return 0;
    }
    // abs(n)
    LONG bi_abs(const Xe_VariantList* args, Xe_Variant& result) {
        if (!args || args->Count() < 1) return 0;
        LONG n = args->GetItemNN(0)->ToInteger();
        result = n < 0 ? -n : n;
        return 0;
    }
    // count(): counts its calls in the variable "calls".
    LONG bi_bump(const Xe_VariantList*, Xe_Variant& result) {
        // Get and Set use this context's own map, so the count belongs to the context that runs
        // the built-in. The answer is 1 each time; only the variable shows how often it ran.
        Xe_Variant n = Get(u"calls");
        Set(u"calls", Xe_Variant((LONG)(n.ToInteger() + 1)));
        result = (LONG)1;
        return 0;
    }

    // Installs the stand-in table of built-ins; Uninstall brings the library's back.
    static void InstallBuiltins() {
        // Static, so the table's address stays valid after this function returns. The count passed
        // below must match the rows. The setting is not tied to one context, so it holds for later
        // expressions until UninstallBuiltins.
        static _EXPR_INTFUNC_INFO table[] = {
            {u"Left", static_cast<Xe_ExprIntFuncPtr>(&TestContext::bi_Left), 2, 1, u"Left(str,n)"},
            {u"length", static_cast<Xe_ExprIntFuncPtr>(&TestContext::bi_length), 1, 1,
             u"length(str)"},
            {u"abs", static_cast<Xe_ExprIntFuncPtr>(&TestContext::bi_abs), 1, 1, u"abs(n)"},
            {u"bump", static_cast<Xe_ExprIntFuncPtr>(&TestContext::bi_bump), 0, 1, u"bump()"},
        };
        Xe_ExprObject::SetIntFuncMap(table, 4);
    }
    static void UninstallBuiltins() { Xe_ExprObject::SetIntFuncMap(nullptr, 0); }

protected:
    // Lets a derived class name what it owns. The key arrives already folded, and 0 passes the
    // question on to the base class.
    virtual int OwnVarType(const std::u16string&) { return 0; }

private:
    Xe_WString m_id;
};

// A component publishing property and method tables: Text (read-write), Value
// (the default property), Items (takes arguments), a by-name property Caption,
// and the methods SetText, Close (answers 9998) and Echo (served by name).
class TestComponent : public Xe_ExprObject {
public:
    explicit TestComponent(const WCHAR* id, Xe_ExprObject* parent)
        : Xe_ExprObject(parent), m_id(id) {}

    Xe_Variant text{u""};
    Xe_Variant value{(LONG)0};
    Xe_Variant caption{u"cap"};
    int closeCalls = 0;
    // Only reads through get_Text count; a test looking at text directly does not change it.
    int textReads = 0;

    LONG get_Text(const Xe_VariantList*, Xe_Variant& result) {
        ++textReads;
        result = text;
        return 0;
    }
    LONG set_Text(const Xe_VariantList*, const Xe_Variant& v) {
        text = v;
        return 0;
    }
    LONG get_Value(const Xe_VariantList*, Xe_Variant& result) {
        result = value;
        return 0;
    }
    LONG set_Value(const Xe_VariantList*, const Xe_Variant& v) {
        value = v;
        return 0;
    }
    // The arguments are added up, so Items(2, 3) gives 5; without arguments the result is 0.
    LONG get_Items(const Xe_VariantList* args, Xe_Variant& result) {
        LONG sum = 0;
        for (int i = 0; args && i < args->Count(); ++i) sum += args->GetItemNN(i)->ToInteger();
        result = sum;
        return 0;
    }
    LONG method_SetText(const Xe_VariantList* args, Xe_Variant& result) {
        // Without an argument the text stays as it is, yet the answer is still 1.
        if (args && args->Count()) text = *args->GetItemNN(0);
        result = (LONG)1;
        return 0;
    }
    LONG method_Close(const Xe_VariantList*, Xe_Variant& result) {
        ++closeCalls;
        result = (LONG)7;
        return XE_EXPR_CHECKHOST;
    }

    // The rows are sorted in place, once, so the order written here is not the order at run time;
    // find a row by name, not by position. The count of 4 here and in GetPropertyInfo must follow
    // any change to the rows.
    static _EXPR_OBJPROP_INFO* PropMap() {
        static _EXPR_OBJPROP_INFO rows[] = {
            {u"Value", static_cast<Xe_PropGetter>(&TestComponent::get_Value),
             static_cast<Xe_PropSetter>(&TestComponent::set_Value), -1, 0, 0, 0, u"", u"0", 0,
             u"Value Property", 0},
            {u"Text", static_cast<Xe_PropGetter>(&TestComponent::get_Text),
             static_cast<Xe_PropSetter>(&TestComponent::set_Text), -1, 0, 0, 1, u"", u"", 0,
             u"Text Property", 0},
            {u"Items", static_cast<Xe_PropGetter>(&TestComponent::get_Items), nullptr, -1, 1, 0,
             0, u"", u"", 0, u"Items Property", 0},
            {u"Caption", nullptr, nullptr, -1, 0, 0, 1, u"", u"", 0, u"by name", 0},
        };
        static Xe_ExprMapOnce once;
        return once.Sorted(rows, 4, SortObjPropMap);
    }
    // Sorted once like the properties, with its count of 3 repeated in GetMethodInfo. Echo has no
    // function pointer and is answered by CallMethod.
    static _EXPR_OBJMETHOD_INFO* MethodMap() {
        static _EXPR_OBJMETHOD_INFO rows[] = {
            {u"SetText", static_cast<Xe_MethodFunc>(&TestComponent::method_SetText), -1, 1, 0,
             u"SetText(str)"},
            {u"Close", static_cast<Xe_MethodFunc>(&TestComponent::method_Close), -1, 0, 0,
             u"Close()"},
            {u"Echo", nullptr, -1, 1, 1, u"Echo(v)"},
        };
        static Xe_ExprMapOnce once;
        return once.Sorted(rows, 3, SortObjMethodMap);
    }

    Xe_WString GetID() const override { return m_id; }
    const WCHAR* GetDefaultProp() const override { return u"Value"; }
    int GetPropertyInfo(const Xe_WString& name, int& index, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override {
        // Success does not promise usable pointers: Caption is found with both null, and Items has
        // no setter. Callers must then go by name through GetProperty and SetProperty. On a miss
        // the outputs are untouched.
        int i = FindObjPropFuncIdx(PropMap(), 4, name);
        if (i < 0) return 0;
        index = PropMap()[i].index;
        getter = PropMap()[i].getter;
        setter = PropMap()[i].setter;
        return 1;
    }
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override {
        int i = FindObjMethodFuncIdx(MethodMap(), 3, name);
        if (i < 0) return 0;
        method = MethodMap()[i].method;
        return 1;
    }
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override {
        // A comparison result of 0 means equal. Caption can be read only on this path, since its
        // table row has no getter.
        if (!xe_stricmp2W(name, u"Caption")) {
            result = caption;
            return 0;
        }
        if (!xe_stricmp2W(name, u"Value")) return get_Value(args, result);
        if (!xe_stricmp2W(name, u"Text")) return get_Text(args, result);
        if (!xe_stricmp2W(name, u"Items")) return get_Items(args, result);
        return XE_EXPR_NOMEMBER;
    }
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& v) override {
        if (!xe_stricmp2W(name, u"Caption")) {
            caption = v;
            return 0;
        }
        if (!xe_stricmp2W(name, u"Value")) return set_Value(args, v);
        if (!xe_stricmp2W(name, u"Text")) return set_Text(args, v);
        // Items ends here too: writing to it gives the same code as an unknown name.
        return XE_EXPR_NOMEMBER;
    }
    // Items by index (ten times the index) and by key (the key and "!").
    int GetItemCount() const override { return 3; }
    LONG GetItem(int index, Xe_Variant& result) override {
        // Three items exist: index 2 gives 20 and index 3 is refused with -1.
        if (index >= 3) return -1;
        result = (LONG)(index * 10);
        return 0;
    }
    LONG GetItem(const Xe_WString& key, Xe_Variant& result) override {
        // No key is refused; "a" gives "a!".
        result = key + Xe_WString(u"!");
        return 0;
    }
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override {
        if (!xe_stricmp2W(name, u"Echo")) {
            result = args && args->Count() ? *args->GetItemNN(0) : Xe_Variant();
            return 0;
        }
        // SetText and Close also end here, because they are reached through the pointers
        // GetMethodInfo gives out.
        return XE_EXPR_NOMEMBER;
    }

private:
    Xe_WString m_id;
};

// A form: a container context that owns components and child forms by name.
class TestForm : public TestContext {
public:
    explicit TestForm(const WCHAR* id, Xe_ExprObject* parent = nullptr)
        : TestContext(parent, id) {
        SetAsContainer();
    }

    TestComponent* AddComponent(const WCHAR* id) {
        // The form owns the component and the caller gets a plain pointer. It stays valid as more
        // are added, because the vector moves the unique_ptrs and not the objects. With equal ids,
        // lookups find the first.
        m_components.push_back(std::make_unique<TestComponent>(id, this));
        return m_components.back().get();
    }
    TestForm* AddChild(const WCHAR* id) {
        m_children.push_back(std::make_unique<TestForm>(id, this));
        return m_children.back().get();
    }

    // The form's own components come first and then the parent chain, so an inner component hides
    // an outer one with the same id.
    Xe_Object* GetComponent(const Xe_WString& name) override {
        for (auto& c : m_components)
            if (!xe_stricmp2W(c->GetID(), name)) return c.get();
        return TestContext::GetComponent(name);
    }
    Xe_ExprObject* GetChildContext(const Xe_WString& name) override {
        for (auto& c : m_children)
            if (!xe_stricmp2W(c->GetID(), name)) return c.get();
        return TestContext::GetChildContext(name);
    }
    // Compares addresses only and never follows the pointer. Unlike GetComponent it does not climb
    // to the parent, nor does it look inside child forms: just this form and its direct members
    // are valid.
    int IsValidComponent(Xe_Object* component) const override {
        if (component == this) return 1;
        for (auto& c : m_components)
            if (c.get() == component) return 1;
        for (auto& c : m_children)
            if (c.get() == component) return 1;
        return 0;
    }

protected:
    int OwnVarType(const std::u16string& key) override {
        // Components are checked before child forms, so a component wins over a child form with
        // the same id. Ids keep their spelling and are folded here to match the key.
        for (auto& c : m_components)
            if (Lower(c->GetID()) == key) return XE_EXPR_KIND_COMPONENT;
        for (auto& c : m_children)
            if (Lower(c->GetID()) == key) return XE_EXPR_KIND_COMPOSIT;
        return 0;
    }

private:
    // Members are destroyed in reverse order, child forms before components, and both before the
    // base part of the form that they have as their parent.
    std::vector<std::unique_ptr<TestComponent>> m_components;
    std::vector<std::unique_ptr<TestForm>> m_children;
};

// Evaluates text in a context: the code, and the value through out.
inline LONG Eval(Xe_ExprObject* context, const WCHAR* text, Xe_Variant& out) {
    // Each call builds its own expression from the text, so nothing is carried over from one
    // evaluation to the next except what the context keeps.
    Xe_Expr e(text);
    return e.ExecExpr(context, out);
}

} // namespace xetest
