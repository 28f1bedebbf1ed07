// The form's script methods by name: the table and its lookup, how a name is classified
// for the engine, the context properties, windows and dialogs, variables, coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XePlatformLib/Xe_ComponentsObject.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeFrameLib/Xe_Service.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "form_fixtures.h"
#include "recording_host.h"

#include "xeport/sysparams.h"
#include "xeport/user.h"

namespace {

// Answered by the methods below when the arguments are too few, too many or of the wrong kind. The
// literal does not fit a positive 32-bit LONG, so the cast makes it a negative number, the same
// type as the return values it is compared with.
constexpr LONG kScriptArgumentError = (LONG)0x83b01008;

// The two overloads keep text and integers apart, which matters because some methods treat V(u"1")
// and V(1) differently. V(0) picks the integer overload, since an exact match beats turning 0 into
// a null pointer.
Xe_Variant V(const char16_t* text) {
    return Xe_Variant(Xe_WString(text));
}

Xe_Variant V(int n) {
    return Xe_Variant((LONG)n);
}

// The list keeps the order of the braces, so a value's position here is its argument position in
// the script method.
Xe_VariantList Args(std::initializer_list<Xe_Variant> values) {
    Xe_VariantList list;
    for (const Xe_Variant& v : values) list.Add(v);
    return list;
}

// A component with a window of its own.
class WindowPart : public Xe_Component {
public:
    // Takes over the window: the destructor destroys it, so a test that hands one in must not
    // destroy it itself.
    explicit WindowPart(HWND hwnd) : m_hwnd(hwnd) {}
    ~WindowPart() override { ::DestroyWindow(m_hwnd); }
    HWND GetHandle() override { return m_hwnd; }
    HWND m_hwnd;
};

// A component whose Enter and Escape flags a test sets.
class Button : public Xe_Component {
public:
    // Writes the component's own flags directly. The form reads them only when it is asked to pick
    // a button by itself, with SetDefaultComponent(nullptr) or SetEscapeComponent(nullptr).
    Button(int isDefault, int isEscape) {
        m_bDefault = isDefault;
        m_bEscape = isEscape;
    }
};

// A form whose host operations are recorded instead of reaching a host; the script
// methods reach them by name, as a script's call does.
class MethodForm : public TestForm {
public:
    // By default the form is embedded; tests that need a form standing as a window of its own pass
    // 0.
    explicit MethodForm(const char16_t* id = u"f", int embedded = 1) : TestForm(id, embedded) {}
    ~MethodForm() override {
        if (hwnd) ::DestroyWindow(hwnd);
    }

    // Lets a test switch the reporting of argument errors on and off through logMode.
    int IsSystemLogMode() override { return logMode; }
    // Keeps each error as "source:code", with the code in lower-case hex and no prefix, for
    // example "KvScript:83b03016". The unsigned cast prints negative codes as at most eight
    // digits, which fit the buffer. The using line after it keeps the base class's other overloads
    // visible, which this override would otherwise hide.
    void FireOnError(const Xe_WString& source, Xe_Result& result) override {
        char hex[16];
        snprintf(hex, sizeof hex, "%x", (unsigned)result.GetLastCode());
        errors.push_back(Text(source) + ":" + hex);
    }
    using Xe_Container::FireOnError;

    // Records the sizes and position as they arrive after the script method has adjusted them, so
    // the tests see its conversions. The unnamed text parameter is not recorded.
    LONG Open(const Xe_WString& url, const Xe_WString& argument, int width, int height,
              const Xe_WString&, int left, int top, Xe_Variant&) override {
        ops.push_back("Open(" + Text(url) + "," + Text(argument) + "," + std::to_string(width) +
                      "," + std::to_string(height) + "," + std::to_string(left) + "," +
                      std::to_string(top) + ")");
        // A value other than 0 plays a host that refuses to open the window.
        return openAnswer;
    }
    LONG NewWindow(const Xe_WString& id, const Xe_WString& url, const Xe_WString&, int width,
                   int height, const Xe_WString&, int, int, Xe_Variant&) override {
        ops.push_back("NewWindow(" + Text(id) + "," + Text(url) + "," + std::to_string(width) +
                      "," + std::to_string(height) + ")");
        return 0;
    }
    // Runs in the middle of the script method, so it notes the states as they are while a dialog
    // is up; the caller puts them back before a test could look. Reading the dialog state needs a
    // window context that is itself a MethodForm, because the cast is not checked.
    void Dialog(const Xe_WString& url, const Xe_WString&, int width, int height,
                const Xe_WString&, int, int, Xe_Variant& answer) override {
        DWORD state = GetPlatformGlobal() ? GetPlatformGlobal()->m_nFocusState : 0;
        ops.push_back("Dialog(" + Text(url) + "," + std::to_string(width) + "," +
                      std::to_string(height) + ",focus " + std::to_string(state) + ",dialog " +
                      std::to_string(static_cast<MethodForm*>(GetWindowContext())->m_nDialogState) +
                      ")");
        // A fixed answer that must come back as the script method's result.
        answer = V(u"done");
    }
    void GoURL(const Xe_Variant& url, Xe_Variant&) override {
        ops.push_back("GoURL(" + Text(url.ToString()) + ")");
    }
    void Reload() override { ops.push_back("Reload"); }
    // The value is kept as text, and closeAnswer decides the outcome: 0 accepts the close, -1
    // refuses it and leaves the form registered.
    LONG Close(const Xe_Variant& value) override {
        ops.push_back("Close(" + Text(value.ToString()) + ")");
        return closeAnswer;
    }
    int Exit() override {
        ops.push_back("Exit");
        return 1;
    }
    // Only bit 0x10 of the focus state is noted, so the text shows 16 while the mark is set and 0
    // when it is not or when the form has no platform global.
    void Alert(const Xe_WString& message) override {
        DWORD state = GetPlatformGlobal() ? GetPlatformGlobal()->m_nFocusState : 0;
        ops.push_back("Alert(" + Text(message) + "," + std::to_string(state & 0x10) + ")");
    }
    int SetWaitCursor(int on) override {
        ops.push_back("SetWaitCursor(" + std::to_string(on) + ")");
        return 0;
    }
    // Notes whether the object came as an array or a single value, since the script method packs
    // two arguments into one array when it is given thirteen. The list view, column and image
    // texts are not recorded.
    void TrackPopupMenu(const Xe_WString& datasetId, const Xe_WString&, const Xe_WString&,
                        const Xe_WString&, const Xe_WString&, const Xe_WString&, int x, int y,
                        const Xe_WString& callback, const Xe_Variant& object, int row,
                        int cell) override {
        std::string target = object.vt == XE_VAR_ARRAY ? "array" : Text(object.ToString());
        ops.push_back("TrackPopupMenu(" + Text(datasetId) + "," + std::to_string(x) + "," +
                      std::to_string(y) + "," + Text(callback) + "," + target + "," +
                      std::to_string(row) + "," + std::to_string(cell) + ")");
        trackedObject = object;
    }
    void EnableMenuItem(const Xe_WString& id, int enabled) override {
        ops.push_back("EnableMenuItem(" + Text(id) + "," + std::to_string(enabled) + ")");
    }
    HWND GetHandle() override { return hwnd; }
    // The form's GetHandle script method answers hostHandle when one is set.
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override {
        // Only this one name is taken over, and only while hostHandle is not 0. Every other name
        // goes through the form's real lookup, so the tests still exercise the real table.
        if (hostHandle && name.CompareNoCase(u"GetHandle") == 0) {
            // The cast to the base class's member pointer is sound only because the method is then
            // called on a MethodForm.
            method = static_cast<Xe_MethodFunc>(&MethodForm::HostHandle);
            return 1;
        }
        return TestForm::GetMethodInfo(name, method);
    }
    LONG HostHandle(const Xe_VariantList*, Xe_Variant& answer) {
        answer = (LONG)hostHandle;
        return 0;
    }
    // Hands back whatever the test put in topWindow, whatever type is asked for; the type is
    // recorded so a test can check it.
    int GetPlatformInfo(const Xe_Variant& type, const Xe_Variant&, Xe_Variant& answer) override {
        ops.push_back("GetPlatformInfo(" + Text(type.ToString()) + ")");
        answer = topWindow;
        return 0;
    }

    // Calls a script method by name, as the engine does for a call it cannot bind.
    LONG Call(const char16_t* name, std::initializer_list<Xe_Variant> values) {
        // The list is a local that lives until the call returns. The answer goes into the result
        // member, which is not cleared first, so a test can put a value there and see whether the
        // method left it alone.
        Xe_VariantList list = Args(values);
        return CallMethod(Xe_WString(name), &list, result);
    }
    // Evaluates a script expression in the form.
    std::string Eval(const char16_t* expression) {
        // The return code of CallScript is dropped here; a failed expression shows up in errors
        // instead.
        Xe_Variant value;
        CallScript(Xe_WString(expression), value);
        return Text(value.ToString());
    }
    // Asks the form's context for the variable and gives its value as text, so numbers are
    // compared as "5" rather than 5.
    std::string Var(const char16_t* name) {
        Xe_Variant value;
        GetCtxVar(Xe_WString(name), nullptr, &value);
        return Text(value.ToString());
    }
    void Script(const char16_t* text) { SetScript(Xe_WString(text), Xe_WString(u"http://h/s.js")); }

    using Xe_Container::m_datasets;
    using Xe_Container::m_windowList;
    using Xe_Form::m_nDialogState;
    int logMode = 0;
    LONG openAnswer = 0;
    LONG closeAnswer = 0;
    HWND hwnd = nullptr;
    // 0 means no handle of its own, and GetHandle is then answered by the form's normal lookup.
    int hostHandle = 0;
    Xe_Variant topWindow;
    // Carries over from one Call to the next. Tests rely on this when they preset 7 and expect it
    // to survive a failed or empty answer.
    Xe_Variant result;
    Xe_Variant trackedObject;
    std::vector<std::string> ops;
    std::vector<std::string> errors;
};

// A window form with a sub-form in it.
struct TopAndSub {
    // Both members exist by the time the body links them. Members are destroyed in reverse order,
    // so the sub-form goes first while its parent is still there.
    TopAndSub() { top.RegisterChildContainer(&sub); }
    MethodForm top{u"top", 0};
    MethodForm sub{u"sub"};
};

// Gives null for a value that holds no object, so a wrong answer fails the comparison in the test
// instead of crashing it.
Xe_Object* Held(const Xe_Variant& value) {
    const Xe_ObjectHolder* holder = value.vt == XE_VAR_OBJECT ? value.GetConstObject() : nullptr;
    return holder ? holder->GetObjectW() : nullptr;
}

// ---- the table and its lookup

TEST(FormMethodTable, NinetyRowsInLookupOrderEachFoundWhateverTheCase) {
    MethodForm form;
    // The size is pinned on purpose: adding or removing a script method means changing the 90
    // here, in the loop and in the lookups at the end of this test.
    ASSERT_EQ(90, form.GetAPIMapCount());
    const _EXPR_APIFUNC_INFO* rows = form.GetAPIMap();
    for (int i = 0; i < 90; ++i) {
        SCOPED_TRACE(Text(Xe_WString(rows[i].name)));
        ASSERT_NE(nullptr, rows[i].method);
        // Strictly less, so two rows with equal names fail as well as rows in the wrong place.
        if (i > 0) EXPECT_LT(xe_stricmp2W(rows[i - 1].name, rows[i].name), 0);
        Xe_WString upper(rows[i].name), lower(rows[i].name);
        upper.MakeUpper();
        lower.MakeLower();
        // Compares addresses, not names: the lookup must return the very row of the table, for the
        // upper-case and the lower-case spelling.
        EXPECT_EQ(&rows[i], form.FindAPIInfo(upper));
        EXPECT_EQ(&rows[i], form.FindAPIInfo(lower));
    }
    EXPECT_EQ(nullptr, form.FindAPIInfo(Xe_WString(u"UnLoadMenu"))); // callable, but not by name
    EXPECT_EQ(nullptr, form.FindAPIInfo(Xe_WString(u"Alerts")));
    EXPECT_EQ(nullptr, form.FindAPIInfo(Xe_WString()));
    // The index lookup answers a negative number for a name that is not there, and does the same
    // for a null table even when it is told there are 90 rows.
    EXPECT_LT(FindObjAPIIdx(rows, 90, u"Zzz"), 0);
    EXPECT_LT(FindObjAPIIdx(nullptr, 90, u"Alert"), 0);
}

TEST(FormMethodTable, ContextPropertiesAreReadOnlyAndSomeTakeArguments) {
    MethodForm form;
    ASSERT_EQ(9, Xe_Container::GetCtxPropFuncMapCount());
    struct {
        const char16_t* name;
        // The value expected in the row's reserved field. Components and Windows, which later
        // tests call with an argument, carry -1, while Global and parent carry 0.
        int callable;
    } cases[] = {{u"allwindows", -1}, {u"Components", -1}, {u"DOMAIN", 0}, {u"Global", 0},
                 {u"Globals", -1},    {u"parent", 0},      {u"this", -1},  {u"Window", 0},
                 {u"Windows", -1}};
    for (auto& c : cases) {
        SCOPED_TRACE(Text(Xe_WString(c.name)));
        // The index goes straight into the row lookup without a check of its own; a name that is
        // not found would end in the null check below.
        const _EXPR_SIMPLEPROP_INFO* row = form.GetCtxPropFunc(form.FindCtxPropFuncIdx(Xe_WString(c.name)));
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.callable, row->reserved);
        EXPECT_NE(nullptr, row->getter);
        // A row without a setter is what makes the property read-only.
        EXPECT_EQ(nullptr, row->setter);
    }
    EXPECT_LT(form.FindCtxPropFuncIdx(Xe_WString(u"Frames")), 0);
    // Rows run from 0 to 8, so 9 is the first index past the end and gives null.
    EXPECT_EQ(nullptr, form.GetCtxPropFunc(9));
}

TEST(FormMethodDispatch, UnknownNamesAnswerNotFoundAndChangeNothing) {
    MethodForm form;
    // A value the method must not touch: if the dispatch cleared or overwrote the result, the 7
    // would be gone.
    form.result = V(7);
    // 1000 is the answer for a name the form does not know, different from the argument errors
    // that known methods give.
    EXPECT_EQ(1000, form.Call(u"NoSuchMethod", {V(1)}));
    EXPECT_EQ(7, form.result.ToInteger());
    Xe_ExprObjInfo info;
    EXPECT_EQ(1000, form.GetMethodType(Xe_WString(u"NoSuchMethod"), info));
    EXPECT_EQ(0, info.GetKind());
}

TEST(FormMethodDispatch, CloseAndTraceAreReachedInAnyCase) {
    MethodForm form;
    form.closeAnswer = -1; // the window stays, so the form stays registered
    for (const char16_t* call : {u"close()", u"Close()", u"CLOSE()"}) {
        SCOPED_TRACE(Text(Xe_WString(call)));
        form.ops.clear();
        // The script gets 0 from close even though the host refused.
        EXPECT_EQ("0", form.Eval(call));
        // With no argument given, the host still receives a value, which reads as "0".
        EXPECT_EQ(std::vector<std::string>{"Close(0)"}, form.ops);
    }
    Xe_ExprObjInfo info;
    ASSERT_EQ(XE_EXPR_KIND_METHOD, form.GetMethodType(Xe_WString(u"Trace"), info));
    // Both sides are brought to the same member pointer type, so this checks that Trace leads to
    // the container's own trace function and not just to some method.
    EXPECT_TRUE(info.GetObjMethod().method ==
                static_cast<Xe_Object::Xe_MethodFunc>(&Xe_Container::trace));
}

TEST(FormMethodDispatch, NamesAreClassifiedScriptFirstThenTableThenPropertiesThenParent) {
    TopAndSub forms;
    MethodForm& top = forms.top;
    MethodForm& sub = forms.sub;
    top.Script(u"function onlyTop() { return 1; }\n");
    // Declared as Alert but looked up as alert below, so the script's own functions are matched
    // without regard to case too.
    sub.Script(u"function Alert(m) { return 5; }\n");
    Xe_ExprObjInfo info;
    EXPECT_EQ(XE_EXPR_KIND_SCRIPTFUNC, sub.GetMethodType(Xe_WString(u"alert"), info));
    EXPECT_EQ(XE_EXPR_KIND_METHOD, top.GetMethodType(Xe_WString(u"alert"), info));
    EXPECT_EQ(XE_EXPR_KIND_PROPERTY, sub.GetMethodType(Xe_WString(u"Components"), info));
    // Classified by name alone, with no argument given, the property carries index -1.
    EXPECT_EQ(-1, info.GetObjProperty().index);
    // A name the sub-form does not know is the parent's to answer.
    EXPECT_EQ(XE_EXPR_KIND_SCRIPTFUNC, sub.GetMethodType(Xe_WString(u"onlyTop"), info));

    // The sub-form's own function hides the method for its scripts; the top form's
    // scripts still reach the host.
    EXPECT_EQ("5", sub.Eval(u"Alert(\"x\")"));
    // The host was not reached: the script function ran in place of the method.
    EXPECT_TRUE(sub.ops.empty());
    top.Eval(u"Alert(\"x\")");
    EXPECT_EQ(std::vector<std::string>{"Alert(x,0)"}, top.ops);
}

// A grid cell's row context under a form: what the form, or the form above it,
// answers for a built-in's name is seen at the next row once it changes, and the
// forms' stamp moves when the extension services do.
TEST(FormMethodDispatch, ARowContextUnderAFormSeesItsFunctionsChangeBetweenRows) {
    TopAndSub forms;
    Xe_Dataset ds;
    ds.AddColumn(u"c", XE_COL_STRING, 8, 1);
    for (const char16_t* text : {u"abc", u"xyz"}) {
        const int row = ds.AppendRow(0);
        Xe_Variant c{Xe_WString(text)};
        ds.UpdateColumn(row, ds.GetColIndex(u"c"), &c);
    }
    // The row context hangs below the sub-form, so a function name met in a cell expression can be
    // answered by the sub-form or by the form above it.
    Xe_DatasetCtx cell(&forms.sub, nullptr, &ds, nullptr, nullptr);
    // One expression object is used for every row below. Whatever it remembers about the name left
    // from an earlier row must be given up when the forms' functions change.
    Xe_Expr call(u"left(c, 2)");
    auto at = [&](int row) {
        cell.SetCurRow(row, 0, row);
        Xe_Variant value;
        call.ExecExpr(&cell, value);
        return Text(value.ToString());
    };
    // The built-in takes the first two characters: "abc" gives "ab", and "xyz" in the next row
    // gives "xy".
    EXPECT_EQ("ab", at(0));
    EXPECT_EQ("xy", at(1));
    // From the next row on, the form's function wins over the built-in of the same name, so
    // left(c, 2) gives "S" followed by 2.
    forms.sub.Script(u"function left(s, n) { return \"S\" + n; }\n");
    EXPECT_EQ("S2", at(0));
    // With the script cleared the name falls back to the built-in, so a binding must be dropped as
    // well as gained.
    forms.sub.GetScript()->Clear();
    EXPECT_EQ("xy", at(1));
    // Set on the top form and spelled with a capital: it is found through the sub-form's parent
    // and in any case.
    forms.top.Script(u"function Left(s, n) { return \"T\" + n; }\n");
    EXPECT_EQ("T2", at(0));
    forms.top.GetScript()->Clear();
    EXPECT_EQ("xy", at(1));

    const ULONGLONG before = forms.sub.GetMethodStamp();
    // The stamp is never expected to be 0 here, even before the services change.
    ASSERT_NE(0u, before);
    Xe_SvcWrapperList services;
    ASSERT_NE(nullptr, services.AppendNew());
    const ULONGLONG gained = forms.sub.GetMethodStamp();
    EXPECT_GT(gained, before);
    services.RemoveAll();
    // Removing the service moves the stamp forward again rather than back to its former value, so
    // a stamp remembered from before the service was added cannot match by chance.
    EXPECT_GT(forms.sub.GetMethodStamp(), gained);
}

TEST(FormMethodDispatch, ArgumentErrorsAreSilentOutsideSystemLogMode) {
    struct {
        const char16_t* name;
        std::vector<Xe_Variant> args;
        LONG code;
        // The reported name can differ from the name called: Find reports itself as FindComponent.
        const char* reported; // first message argument in system-log mode
    } cases[] = {
        {u"Open", {V(u"a.xml")}, kScriptArgumentError, "Open"},
        {u"Confirm", {}, kScriptArgumentError, "Confirm"},
        {u"Reload", {V(1)}, kScriptArgumentError, "Reload"},
        {u"Find", {}, kScriptArgumentError, "FindComponent"},
        {u"LoadMenu", {V(u"a"), V(u"b")}, kScriptArgumentError, "LoadMenu"},
        {u"TrackPopupMenu", {V(1), V(2), V(3), V(4), V(5), V(6), V(7), V(8), V(9)}, kScriptArgumentError,
         "TrackPopupMenu"},
        {u"AddVariable", {}, kScriptArgumentError, "f"}, // the variable methods name the form
        {u"ClientToScreenX", {V(u"btn"), V(10)}, kScriptArgumentError, "ClientToScreenX"},
        {u"AddFrame", {V(u"a")}, (LONG)0x83b03031, ""}, // no message arguments
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Text(Xe_WString(c.name)));
        for (int logMode : {0, 1}) {
            // A new form for each pass, so codes reported in one mode cannot be counted in the
            // other.
            MethodForm form;
            form.logMode = logMode;
            form.result = V(7);
            Xe_VariantList list;
            for (const Xe_Variant& v : c.args) list.Add(v);
            // The code handed back is the same in both modes; only the reporting depends on the
            // log mode.
            EXPECT_EQ(c.code, form.CallMethod(Xe_WString(c.name), &list, form.result));
            EXPECT_EQ(7, form.result.ToInteger());
            // The arguments are checked before anything is done, so the host sees no call.
            EXPECT_TRUE(form.ops.empty());
            if (logMode) {
                // One report, not one per wrong argument.
                EXPECT_EQ(1, form.Reported((int)c.code));
                EXPECT_EQ(c.reported, form.ArgOf((int)c.code));
            } else {
                EXPECT_TRUE(form.codes.empty());
            }
        }
    }
}

// ---- context properties

TEST(FormContextProperties, ComponentsByIndexTextOrNothing) {
    MethodForm form;
    // Indexes count the datasets first and then the components: d1 and d2 are 0 and 1, a, b and c
    // are 2, 3 and 4.
    form.AddDataset(Xe_WString(u"d1"), nullptr, nullptr);
    form.AddDataset(Xe_WString(u"d2"), nullptr, nullptr);
    Xe_Component* first = new WrittenComponent;
    form.Hold(first, u"a");
    form.Hold(new WrittenComponent, u"b");
    form.Hold(new WrittenComponent, u"c");

    Xe_Variant value;
    Xe_VariantList zero = Args({V(0)}), two = Args({V(2)}), five = Args({V(5)}),
                   minus = Args({V(-1)}), text = Args({V(u"x")});
    ASSERT_EQ(0, form.get_Components(&zero, value));
    EXPECT_EQ(static_cast<Xe_Object*>(form.m_datasets.GetItem(0)), Held(value));
    ASSERT_EQ(0, form.get_Components(&two, value));
    // Index 2 less the two datasets is component 0, the first one held.
    EXPECT_EQ(static_cast<Xe_Object*>(first), Held(value));
    value = V(7);
    // 5 is the first index past the end and -1 lies before the start. Both fail with -1 and leave
    // the value as it was.
    EXPECT_EQ(-1, form.get_Components(&five, value));
    EXPECT_EQ(-1, form.get_Components(&minus, value));
    EXPECT_EQ(7, value.ToInteger());
    // Text does not pick a single item; it gives a collection object, and so does a call without
    // an argument list.
    ASSERT_EQ(0, form.get_Components(&text, value));
    auto* filtered = dynamic_cast<Xe_ComponentsObject*>(Held(value));
    ASSERT_NE(nullptr, filtered);
    ASSERT_EQ(0, form.get_Components(nullptr, value));
    auto* all = dynamic_cast<Xe_ComponentsObject*>(Held(value));
    ASSERT_NE(nullptr, all);
    // Two datasets and three components.
    EXPECT_EQ(5, all->GetItemCount());

    // Through the engine: the property takes its argument list.
    EXPECT_EQ("b", form.Eval(u"Components(3).id"));
    EXPECT_TRUE(form.errors.empty());
    // The same index that made the getter answer -1 becomes an error event when a script uses it.
    form.Eval(u"Components(5)");
    EXPECT_EQ(std::vector<std::string>{"KvScript:83b03016"}, form.errors);
}

TEST(FormContextProperties, WindowsThroughTheEngine) {
    MethodForm form{u"top", 0};
    MethodForm popup{u"popup", 0};
    form.m_windowList.Add(&popup);
    Xe_Variant value;
    ASSERT_EQ(0, form.CallScript(Xe_WString(u"Windows(0)"), value));
    EXPECT_EQ(static_cast<Xe_Object*>(&popup), Held(value));
    // Asked by the name "main", the collection answers an object other than the popup it holds at
    // index 0.
    ASSERT_EQ(0, form.CallScript(Xe_WString(u"Windows(\"main\")"), value));
    ASSERT_NE(nullptr, Held(value));
    EXPECT_NE(static_cast<Xe_Object*>(&popup), Held(value));
    // Without parentheses the property gives the collection itself, and its Count is the one popup
    // added above.
    EXPECT_EQ("1", form.Eval(u"Windows.Count"));
    // The popup is a local of this test and is destroyed before the form, so its pointer is taken
    // out of the list first. The qualified call runs the Clear of Xe_PtrList, whatever the list's
    // own type declares.
    form.m_windowList.Xe_PtrList::Clear();
}

TEST(FormContextProperties, ParentThisAndGlobal) {
    // Declared before the forms, so it outlives them.
    Xe_PlatformGlobal global;
    TopAndSub forms;
    MethodForm& top = forms.top;
    MethodForm& sub = forms.sub;
    Xe_Variant value = V(7);
    // A form without a parent answers -1 and leaves the value alone, unlike the missing platform
    // global below, which answers 0.
    EXPECT_EQ(-1, top.get_Parent(nullptr, value));
    EXPECT_EQ(7, value.ToInteger());
    ASSERT_EQ(0, sub.get_Parent(nullptr, value));
    EXPECT_EQ(static_cast<Xe_Object*>(&top), Held(value));
    ASSERT_EQ(0, sub.get_This(nullptr, value));
    EXPECT_EQ(static_cast<Xe_Object*>(&sub), Held(value));

    value = V(7);
    EXPECT_EQ(0, top.get_Global(nullptr, value));
    EXPECT_EQ(7, value.ToInteger()); // no platform global: nothing to refer to
    top.SetPlatformGlobal(&global);
    EXPECT_EQ(0, top.get_Global(nullptr, value));
    EXPECT_EQ(static_cast<Xe_Object*>(&global), Held(value));
    EXPECT_EQ(0, top.get_Domain(nullptr, value));
    // The domain is a member of the platform global, so it can be reached only while a global is
    // set.
    EXPECT_EQ(static_cast<Xe_Object*>(&global.m_domain), Held(value));
    top.SetPlatformGlobal(nullptr);
}

// ---- children, variables and functions, default buttons

TEST(FormChildren, ComponentsComeFirstThenDatasetsThenDataObjects) {
    MethodForm form;
    Xe_Component* part = new WrittenComponent;
    form.Hold(part, u"same");
    form.AddDataset(Xe_WString(u"same"), nullptr, nullptr);
    form.AddDataset(Xe_WString(u"ds"), nullptr, nullptr);
    form.AddDataObject(Xe_WString(u"obj"), nullptr, nullptr);
    // A value the lookup does not use, so that the writes of 1, 2, 3 and 0 below can be told apart
    // from no write at all.
    int kind = -1;
    // The component and the first dataset share this name; the component wins, which hides the
    // dataset from lookups by name.
    EXPECT_EQ(static_cast<Xe_ExprObject*>(part), form.GetChild(Xe_WString(u"SAME"), &kind));
    EXPECT_EQ(1, kind);
    EXPECT_EQ(static_cast<Xe_ExprObject*>(form.m_datasets.GetItem(1)),
              form.GetChild(Xe_WString(u"ds"), &kind));
    EXPECT_EQ(2, kind);
    EXPECT_NE(nullptr, form.GetChild(Xe_WString(u"obj"), &kind));
    EXPECT_EQ(3, kind);
    EXPECT_EQ(nullptr, form.GetChild(Xe_WString(u"none"), &kind));
    // The kind is written for a miss as well, so a caller never reads the kind of an earlier find.
    EXPECT_EQ(0, kind);
    // The kind is optional; a null pointer is accepted.
    EXPECT_EQ(nullptr, form.GetChild(Xe_WString(u"none"), nullptr));

    // The script method: the object, or a cleared result.
    ASSERT_EQ(0, form.Call(u"GetChild", {V(u"same")}));
    EXPECT_EQ(static_cast<Xe_Object*>(part), Held(form.result));
    ASSERT_EQ(0, form.Call(u"GetChild", {V(u"none")}));
    EXPECT_EQ(XE_VAR_NULL, form.result.vt);
}

TEST(FormChildren, VariablesAndFunctionsUpTheChainOnlyWhenAsked) {
    TopAndSub forms;
    MethodForm& top = forms.top;
    MethodForm& sub = forms.sub;
    top.Script(u"var upVar = 1;\nfunction upFunc() { }\n");
    sub.Script(u"var own = 1;\nfunction ownFunc() { }\n");
    // The last argument asks for the search to go on in the parent forms; with 0 only the form's
    // own script is looked at.
    EXPECT_EQ(1, sub.IsExistVar(Xe_WString(u"own"), 0));
    EXPECT_EQ(0, sub.IsExistVar(Xe_WString(u"upVar"), 0));
    EXPECT_EQ(1, sub.IsExistVar(Xe_WString(u"upVar"), 1));
    EXPECT_EQ(0, sub.IsExistVar(Xe_WString(u"nowhere"), 1));
    EXPECT_EQ(1, sub.IsExistFunc(Xe_WString(u"ownFunc"), 0));
    EXPECT_EQ(0, sub.IsExistFunc(Xe_WString(u"upFunc"), 0));
    EXPECT_EQ(1, sub.IsExistFunc(Xe_WString(u"upFunc"), 1));
    // The search goes upwards only: the top form does not see a function of its sub-form, even
    // when asked to search the chain.
    EXPECT_EQ(0, top.IsExistFunc(Xe_WString(u"ownFunc"), 1));
}

TEST(FormChildren, DefaultAndEscapeButtons) {
    MethodForm form;
    Xe_ComponentWrapper* a = form.Hold(new Button(1, 0), u"a");
    Xe_ComponentWrapper* b = form.Hold(new Button(0, 1), u"b");
    Xe_ComponentWrapper* c = form.Hold(new Button(1, 1), u"c");
    // Null asks the form to choose by the components' own flags. Both a and c are marked as
    // default, and the later one is taken.
    form.SetDefaultComponent(nullptr);
    EXPECT_EQ(c, form.m_pDefaultComponent); // the last that says so
    form.SetEscapeComponent(nullptr);
    EXPECT_EQ(c, form.m_pEscapeComponent);
    // A component that is named outright replaces the choice made from the flags.
    form.SetDefaultComponent(a);
    EXPECT_EQ(a, form.m_pDefaultComponent);
    form.SetEscapeComponent(b);
    EXPECT_EQ(b, form.m_pEscapeComponent);
    Button loose(1, 1);
    Xe_ComponentWrapper stranger;
    stranger.SetComponent(&loose);
    // The form does not hold this wrapper, so the default ends up empty, even though the button in
    // it is marked as default and one was set before.
    form.SetDefaultComponent(&stranger);
    EXPECT_EQ(nullptr, form.m_pDefaultComponent);
}

// ---- windows and dialogs

TEST(FormWindows, OpenChecksItsUrlAndSizesButNewWindowPassesThem) {
    MethodForm form;
    // Without the log mode the refused call would leave no reported name to check.
    form.logMode = 1;
    // Blanks alone count as no URL.
    EXPECT_EQ(kScriptArgumentError, form.Call(u"Open", {V(u"   "), V(u"arg")}));
    EXPECT_EQ("Open", form.ArgOf((int)kScriptArgumentError));
    EXPECT_TRUE(form.ops.empty());

    // The blanks around the URL are cut off, and two negative sizes both become -1, as does the
    // position that was not given.
    EXPECT_EQ(0, form.Call(u"Open", {V(u" a.xml "), V(u"arg"), V(-5), V(-5)}));
    // One size is positive here, so -5 and 10 go through unchanged, unlike the pair of negative
    // sizes above.
    EXPECT_EQ(0, form.Call(u"Open", {V(u"a.xml"), V(u""), V(-5), V(10), V(u""), V(3), V(4)}));
    // An empty URL is no error here: NewWindow passes it on.
    EXPECT_EQ(0, form.Call(u"NewWindow", {V(u"w"), V(u"")}));
    EXPECT_EQ((std::vector<std::string>{"Open(a.xml,arg,-1,-1,-1,-1)", "Open(a.xml,,-5,10,3,4)",
                                        "NewWindow(w,,-1,-1)"}),
              form.ops);
    EXPECT_TRUE(form.errors.empty());

    // A refusal is the form's error event, not a failed call.
    form.openAnswer = 0x1234;
    EXPECT_EQ(0, form.Call(u"Open", {V(u"b.xml"), V(u"")}));
    EXPECT_EQ(std::vector<std::string>{"KvScript:1234"}, form.errors);
}

TEST(FormWindows, ADialogMarksTheApplicationAndItsWindowWhileItRuns) {
    Xe_PlatformGlobal global;
    TopAndSub forms;
    MethodForm& top = forms.top;
    MethodForm& sub = forms.sub;
    sub.SetPlatformGlobal(&global);
    // Values other than the ones a running dialog sets, so the checks at the end show that the old
    // state is put back and not just cleared.
    global.m_nFocusState = 0x4;
    top.m_nDialogState = 0x1;
    // The sub-form asks; the dialog runs with the window context's state bits set.
    ASSERT_EQ(0, sub.Call(u"Dialog", {V(u"d.xml"), V(u""), V(-1), V(-3)}));
    EXPECT_EQ("done", Text(sub.result.ToString()));
    // While the dialog runs, the focus state is replaced (4 becomes 2, not 6), but the dialog
    // state gains a bit (1 becomes 3). The height -3 arrives as -1.
    EXPECT_EQ(std::vector<std::string>{"Dialog(d.xml,-1,-1,focus 2,dialog 3)"}, sub.ops);
    EXPECT_EQ(0x4u, global.m_nFocusState);
    EXPECT_EQ(0x1, top.m_nDialogState);

    // Without a platform global nothing is shown.
    MethodForm alone;
    // The call still answers 0; only the empty record shows that no dialog was shown.
    ASSERT_EQ(0, alone.Call(u"Dialog", {V(u"d.xml"), V(u"")}));
    EXPECT_TRUE(alone.ops.empty());
    sub.SetPlatformGlobal(nullptr);
}

TEST(FormWindows, GoAndReloadAskTheEngineToCheckTheForm) {
    MethodForm form;
    // 9998 is not a failure but a signal to the engine: the host may have replaced the form, so it
    // must be checked before the script goes on.
    EXPECT_EQ(9998, form.Call(u"Go", {V(u"next.xml")}));
    EXPECT_EQ(9998, form.Call(u"Reload", {}));
    EXPECT_EQ((std::vector<std::string>{"GoURL(next.xml)", "Reload"}), form.ops);
    // This host only records the calls, so the form is still there.
    EXPECT_TRUE(Xe_Object::IsValid(&form));
}

TEST(FormWindows, CloseRefusedLetsTheScriptGoOnAcceptedStopsIt) {
    // The variable after shows whether the script went on past close: it becomes r + 1, which is 1
    // when close answers 0, and stays 0 if the script stops there.
    const char16_t* script = u"var after = 0;\n"
                             u"function f() { var r = close(7); after = r + 1; return r; }\n";
    {
        MethodForm form;
        form.Script(script);
        form.closeAnswer = -1;
        Xe_Variant value;
        form.GetScriptFuncValue(Xe_WString(u"f"), nullptr, value);
        EXPECT_EQ("0", Text(value.ToString()));
        EXPECT_EQ("1", form.Var(u"after"));
        EXPECT_TRUE(Xe_Object::IsValid(&form));
    }
    MethodForm form;
    form.Script(script);
    Xe_Variant value;
    // closeAnswer is 0 here, so the host accepts the close.
    form.GetScriptFuncValue(Xe_WString(u"f"), nullptr, value);
    EXPECT_EQ(std::vector<std::string>{"Close(7)"}, form.ops);
    EXPECT_EQ("0", form.Var(u"after"));
    // The form has left the register of valid objects, although the C++ object lives until the end
    // of the test and its variables can still be read.
    EXPECT_FALSE(Xe_Object::IsValid(&form));
}

TEST(FormWindows, ASecondExitSkipsBothQuestions) {
    Xe_PlatformGlobal global;
    RecordingHost host;
    MethodForm form{u"f", 0};
    form.SetPlatformGlobal(&global);
    form.SetEventHandler(&host);
    // -1 stands for an application that is not ending yet; the first exit has to go through all
    // its steps from here.
    global.m_nExitPhase = -1;
    global.m_bExitDone = 0;
    // 9999 stops the script, as opposed to the 0 answered when the host refuses.
    EXPECT_EQ(9999, form.Call(u"Exit", {}));
    EXPECT_EQ(std::vector<std::string>{"Exit"}, form.ops);
    EXPECT_EQ(3, global.m_nExitPhase);
    EXPECT_EQ((std::vector<std::string>{"OnBeforeExitApplication()", "OnExitApplication()"}),
              host.calls);

    // Asked again while the forms are still being ended: no questions, straight on.
    host.calls.clear();
    form.ops.clear();
    // Put back by hand to the state between the two steps. OnBeforeExitApplication is left out
    // this time, while OnExitApplication is still raised.
    global.m_nExitPhase = 1;
    global.m_bExitDone = 0;
    EXPECT_EQ(9999, form.Call(u"Exit", {}));
    EXPECT_EQ(std::vector<std::string>{"Exit"}, form.ops);
    EXPECT_EQ(std::vector<std::string>{"OnExitApplication()"}, host.calls);

    // Once the application is ending, the exit is not asked for again.
    host.calls.clear();
    form.ops.clear();
    // The phase and the done flag stay as the exit before left them, so the form does not call
    // Exit again but still answers 9999.
    EXPECT_EQ(9999, form.Call(u"Exit", {}));
    EXPECT_TRUE(form.ops.empty());

    // A host that says no ends it there.
    host.calls.clear();
    // Makes the recording host refuse the exit. The call then answers 0, so the script may go on,
    // and the phase stays at -1, so a later exit starts afresh.
    host.clearExitFlag = 1;
    global.m_nExitPhase = -1;
    global.m_bExitDone = 0;
    EXPECT_EQ(0, form.Call(u"Exit", {}));
    EXPECT_TRUE(form.ops.empty());
    EXPECT_EQ(-1, global.m_nExitPhase);
    form.SetPlatformGlobal(nullptr);
}

TEST(FormWindows, TrackPopupMenuWithThirteenArgumentsPassesAnArray) {
    MethodForm form;
    // Ten arguments: the row and the cell that were not given arrive as 0.
    EXPECT_EQ(0, form.Call(u"TrackPopupMenu", {V(u"ds"), V(u"lv"), V(u"id"), V(u"tx"), V(u"st"),
                                               V(u"im"), V(10), V(20), V(u"cb"), V(u"obj")}));
    EXPECT_EQ(0, form.Call(u"TrackPopupMenu",
                           {V(u"ds"), V(u"lv"), V(u"id"), V(u"tx"), V(u"st"), V(u"im"), V(10),
                            V(20), V(u"cb"), V(u"obj"), V(3), V(4), V(u"extra")}));
    EXPECT_EQ((std::vector<std::string>{"TrackPopupMenu(ds,10,20,cb,obj,0,0)",
                                        "TrackPopupMenu(ds,10,20,cb,array,3,4)"}),
              form.ops);
    const Xe_VariantList* pair = form.trackedObject.GetConstArray();
    ASSERT_NE(nullptr, pair);
    // The tenth and the thirteenth argument, in that order.
    ASSERT_EQ(2, pair->Count());
    EXPECT_EQ("obj", Text(pair->GetItemNN(0)->ToString()));
    EXPECT_EQ("extra", Text(pair->GetItemNN(1)->ToString()));
}

TEST(FormWindows, SmallConversionsOfTheWindowMethods) {
    Xe_PlatformGlobal global;
    MethodForm form;
    form.SetPlatformGlobal(&global);
    form.result = V(7);
    // Handle 0 belongs to no form: the call succeeds and leaves the result alone. A missing
    // argument is an error, with a code other than the usual argument error.
    EXPECT_EQ(0, form.Call(u"GetFormFromHandle", {V(0)}));
    EXPECT_EQ(7, form.result.ToInteger());
    EXPECT_EQ((LONG)0x83b03031, form.Call(u"GetFormFromHandle", {}));

    // Only "false", in any case, and "0" switch the item off. Other text switches it on, including
    // "no" and the empty string.
    for (const char16_t* flag : {u"FALSE", u"false", u"0", u"no", u""})
        form.Call(u"EnableMenuItem", {V(u"m"), V(flag)});
    EXPECT_EQ((std::vector<std::string>{"EnableMenuItem(m,0)", "EnableMenuItem(m,0)",
                                        "EnableMenuItem(m,0)", "EnableMenuItem(m,1)",
                                        "EnableMenuItem(m,1)"}),
              form.ops);

    // Alert marks the application's focus state while it runs, and says "(null)" for nothing.
    form.ops.clear();
    form.Call(u"Alert", {});
    EXPECT_EQ(std::vector<std::string>{"Alert((null),16)"}, form.ops);
    // The mark is taken away once the alert returns.
    EXPECT_EQ(0u, global.m_nFocusState & 0x10);
    form.SetPlatformGlobal(nullptr);
}

TEST(FormWindows, FormsAreFoundByTheirHostWindowHandle) {
    Xe_PlatformGlobal global;
    MethodForm asking{u"asking", 0}, first{u"first", 0}, second{u"second", 0};
    asking.SetPlatformGlobal(&global);
    // With a host handle set, the form answers its GetHandle script method with this number, and
    // that is what the search compares.
    first.hostHandle = 0x100;
    second.hostHandle = 0x200;
    global.m_hostForms.Add(&first);
    global.m_hostForms.Add(&second);

    ASSERT_EQ(0, asking.Call(u"GetFormFromHandle", {V(0x200)}));
    EXPECT_EQ(static_cast<Xe_Object*>(&second), Held(asking.result));
    asking.result = V(7);
    // A handle that no form has is not an error; the result just stays as it was.
    ASSERT_EQ(0, asking.Call(u"GetFormFromHandle", {V(0x300)}));
    EXPECT_EQ(7, asking.result.ToInteger());

    // The host names the top window by its handle as text.
    asking.topWindow = V(u"256");
    ASSERT_EQ(0, asking.Call(u"GetTopWindow", {}));
    EXPECT_EQ(static_cast<Xe_Object*>(&first), Held(asking.result));
    EXPECT_EQ(std::vector<std::string>{"GetPlatformInfo(TopWindow)"}, asking.ops);
    asking.topWindow = V(u"999");
    ASSERT_EQ(0, asking.Call(u"GetTopWindow", {}));
    // When no form has the handle, the host's own answer is passed on as it came.
    EXPECT_EQ("999", Text(asking.result.ToString()));

    // The forms are locals of this test, so the list is emptied before they are destroyed.
    global.m_hostForms.Xe_PtrList::Clear();
    asking.SetPlatformGlobal(nullptr);
}

TEST(FormWindows, CallScriptReportsAFailedExpression) {
    MethodForm form;
    form.Script(u"function two() { return 2; }\n");
    ASSERT_EQ(0, form.Call(u"CallScript", {V(u"two() + 1")}));
    EXPECT_EQ(3, form.result.ToInteger());
    EXPECT_TRUE(form.errors.empty());
    // The expression is incomplete. The call itself still answers 0, and the failure goes to the
    // form's error event.
    ASSERT_EQ(0, form.Call(u"CallScript", {V(u"nothing_here(")}));
    EXPECT_EQ(std::vector<std::string>{"KvScript:83b03016"}, form.errors);
}

TEST(FormWindows, CreateAndDestroyByScript) {
    MethodForm form;
    ASSERT_EQ(0, form.Call(u"Create", {V(u"Dataset"), V(u"made")}));
    int kind = 0;
    EXPECT_NE(nullptr, form.GetChild(Xe_WString(u"made"), &kind));
    // The new object is filed with the datasets, not with the components.
    EXPECT_EQ(2, kind);
    // A type nobody registered is the creation's own failure, handed back as it is.
    LONG code = form.Call(u"Create", {V(u"NoSuchType"), V(u"x")});
    EXPECT_NE(0, code);
    EXPECT_NE(kScriptArgumentError, code);
    // The failed creation leaves nothing behind under the name.
    EXPECT_EQ(nullptr, form.GetChild(Xe_WString(u"x"), &kind));
}

TEST(FormWindows, FindAndTheFocusOrderAnswerComponents) {
    MethodForm form;
    Xe_Component* part = new WrittenComponent;
    form.Hold(part, u"btn");
    ASSERT_EQ(0, form.Call(u"Find", {V(u"BTN")}));
    EXPECT_EQ(static_cast<Xe_Object*>(part), Held(form.result));
    // As with GetChild, a name that is not found is a cleared result and not an error.
    ASSERT_EQ(0, form.Call(u"Find", {V(u"gone")}));
    EXPECT_EQ(XE_VAR_NULL, form.result.vt);
}

// ---- variables

class FormVariableMethods : public ::testing::Test {
protected:
    void SetUp() override { form.SetPlatformGlobal(&global); }
    // Takes the global away from the form before either of them is destroyed.
    void TearDown() override { form.SetPlatformGlobal(nullptr); }
    // Declared before the form, so it is created first and destroyed last.
    Xe_PlatformGlobal global;
    MethodForm form;
};

TEST_F(FormVariableMethods, AddVariableFirstOrExisting) {
    // The first variable of a list sits at position 0 and is added all the same.
    EXPECT_EQ(0, form.Call(u"AddVariable", {V(u"a"), V(2)}));
    EXPECT_EQ(1, form.result.ToInteger());
    EXPECT_EQ("2", form.Var(u"a"));
    // The variable exists already, so both the return value and the result are -1, yet the new
    // value is written: 2 becomes 1.
    EXPECT_EQ(-1, form.Call(u"AddVariable", {V(u"a"), V(1)}));
    EXPECT_EQ(-1, form.result.ToInteger());
    EXPECT_EQ("1", form.Var(u"a"));

    // Other scopes answer from their own list.
    EXPECT_EQ(0, form.Call(u"AddVariable", {V(u"g"), V(3), V(u" global ")}));
    EXPECT_EQ(1, form.result.ToInteger());
    EXPECT_EQ("3", Text(global.GetGlobalVarList()->Var(u"g").ToString()));
    EXPECT_EQ(-1, form.Call(u"AddVariable", {V(u"g"), V(4), V(u"Global")}));
    EXPECT_EQ("4", Text(global.GetGlobalVarList()->Var(u"g").ToString()));
    // Without an URL group there is no application-global list to add to.
    EXPECT_EQ(-1, form.Call(u"AddVariable", {V(u"u"), V(1), V(u"AGlob")}));
    // The result tells this apart from an existing variable: 0 when there is no list, -1 when the
    // name was taken. The return value is -1 in both cases.
    EXPECT_EQ(0, form.result.ToInteger());
}

TEST_F(FormVariableMethods, SetVariableSearchesFromItsScopeInwards) {
    form.Script(u"var x = 1;\n");
    global.GetGlobalVarList()->AddVariable(Xe_WString(u"onlyGlobal"), Xe_Variant((LONG)1));
    EXPECT_EQ(0, form.Call(u"SetVariable", {V(u"x"), V(5)}));
    EXPECT_EQ(1, form.result.ToInteger());
    EXPECT_EQ("5", form.Var(u"x"));
    // With the scope "Local" the search does not get as far as the global list: the result is 0
    // and the global keeps its 1.
    EXPECT_EQ(0, form.Call(u"SetVariable", {V(u"onlyGlobal"), V(5), V(u"Local")}));
    EXPECT_EQ(0, form.result.ToInteger());
    EXPECT_EQ("1", Text(global.GetGlobalVarList()->Var(u"onlyGlobal").ToString()));
    // An unknown word does not narrow the search, so the global is found and set.
    EXPECT_EQ(0, form.Call(u"SetVariable", {V(u"onlyGlobal"), V(6), V(u"bogus")}));
    EXPECT_EQ(1, form.result.ToInteger());
    EXPECT_EQ("6", Text(global.GetGlobalVarList()->Var(u"onlyGlobal").ToString()));
}

TEST_F(FormVariableMethods, UnknownScopeWordsReadAsShareButCannotDelete) {
    global.GetGlobalVarList()->AddVariable(Xe_WString(u"g"), Xe_Variant((LONG)9));
    ASSERT_EQ(0, form.Call(u"GetVariable", {V(u"g"), V(u"bogus")}));
    EXPECT_EQ(9, form.result.ToInteger());
    // A variable that is not there gives a cleared result, with no error.
    ASSERT_EQ(0, form.Call(u"GetVariable", {V(u"none")}));
    EXPECT_EQ(XE_VAR_NULL, form.result.vt);
    // Asking whether a variable exists and deleting one both insist on a known scope word, while
    // reading accepts the same word above.
    EXPECT_EQ(kScriptArgumentError, form.Call(u"DeleteVariable", {V(u"g"), V(u"bogus")}));
    EXPECT_EQ(kScriptArgumentError, form.Call(u"IsExistVariable", {V(u"g"), V(u"bogus")}));

    ASSERT_EQ(0, form.Call(u"IsExistVariable", {V(u"g"), V(u"Global"), V(u"ignored")}));
    EXPECT_EQ(1, form.result.ToInteger());
    form.Call(u"DeleteVariable", {V(u"g"), V(u"Global")});
    EXPECT_EQ(1, form.result.ToInteger());
    ASSERT_EQ(0, form.Call(u"IsExistVariable", {V(u"g"), V(u"Global")}));
    EXPECT_EQ(0, form.result.ToInteger());
    // Deleting what is already gone is no error; only the result, 0 instead of 1, tells the
    // difference.
    EXPECT_EQ(0, form.Call(u"DeleteVariable", {V(u"g"), V(u"Global")}));
    EXPECT_EQ(0, form.result.ToInteger());
    ASSERT_EQ(0, form.Call(u"IsExistVariable", {V(u"g"), V(u"AGlob")})); // no such list
    EXPECT_EQ(0, form.result.ToInteger());
}

// ---- wait cursor, coordinates and monitors

TEST(FormCursorAndCoordinates, OnlyTheIntegerOneSwitchesTheWaitCursorOn) {
    MethodForm form;
    // Text is not converted: "1" counts as off, the same as no argument at all.
    form.Call(u"SetWaitCursor", {V(u"1")});
    form.Call(u"SetWaitCursor", {V(1)});
    form.Call(u"SetWaitCursor", {});
    EXPECT_EQ((std::vector<std::string>{"SetWaitCursor(0)", "SetWaitCursor(1)", "SetWaitCursor(0)"}),
              form.ops);
}

LPCWSTR PlainClass() {
    // The initialiser of a static runs once per process. Two tests need the class, and registering
    // the same name a second time would fail.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeMethodsTest";
        return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return u"XeMethodsTest";
}

TEST(FormCursorAndCoordinates, ComponentCoordinatesNeedTheComponentObject) {
    MethodForm form;
    // A popup without border or caption, so its client area starts exactly at the window's corner,
    // 100 and 50. The sums below depend on that.
    HWND hwnd = CreateWindowExW(0, PlainClass(), u"p", WS_POPUP, 100, 50, 80, 40, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hwnd);
    // The part now owns the window and destroys it.
    form.Hold(new WindowPart(hwnd), u"btn");
    EXPECT_EQ(kScriptArgumentError, form.Call(u"ClientToScreenX", {V(u"btn"), V(10)}));
    ASSERT_EQ(0, form.Call(u"Find", {V(u"btn")}));
    // Kept apart because the next call writes its answer into form.result.
    Xe_Variant object = form.result;
    ASSERT_EQ(0, form.Call(u"ClientToScreenX", {object, V(10)}));
    // The window's left edge, 100, plus 10; for Y below it is 50 plus 10.
    EXPECT_EQ(110, form.result.ToInteger());
    ASSERT_EQ(0, form.Call(u"ClientToScreenY", {object, V(10)}));
    EXPECT_EQ(60, form.result.ToInteger());
    ASSERT_EQ(0, form.Call(u"ScreenToClientX", {object, V(110)}));
    // The way back: 110 less the left edge 100. For Y below, 50 less the top edge 50 gives 0.
    EXPECT_EQ(10, form.result.ToInteger());
    ASSERT_EQ(0, form.Call(u"ScreenToClientY", {object, V(50)}));
    EXPECT_EQ(0, form.result.ToInteger());
}

TEST(FormCursorAndCoordinates, MonitorsInWholeStepsFromThePrimary) {
    const xeport::DisplayMonitor screens[] = {
        {RECT{0, 0, 800, 600}, RECT{0, 0, 800, 600}},       // primary
        {RECT{800, 0, 1600, 600}, RECT{800, 0, 1600, 600}}, // right
        {RECT{1600, 0, 2400, 600}, RECT{1600, 0, 2400, 600}},
        {RECT{-800, 0, 0, 600}, RECT{-800, 0, 0, 600}},     // left
        {RECT{0, -600, 800, 0}, RECT{0, -600, 800, 0}},     // above
    };
    // Replaces the real screens, so the answers do not depend on the machine the test runs on.
    ASSERT_TRUE(xeport::SetDisplayMonitors(screens, 5));
    // Screens are 800 wide, so x = 1700 lies two steps to the right and -700 one step to the left.
    // The screen above answers -256 and not -1, which keeps a step up apart from a step to the
    // left.
    struct {
        int x, y;
        int answer;
    } cases[] = {{100, 100, 0}, {900, 100, 1}, {1700, 100, 2}, {-700, 100, -1}, {100, -500, -256}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        MethodForm form;
        // The form's destructor destroys this window at the end of each pass.
        form.hwnd = CreateWindowExW(0, PlainClass(), u"f", WS_POPUP, c.x, c.y, 50, 50, nullptr,
                                    nullptr, nullptr, nullptr);
        ASSERT_EQ(0, form.Call(u"GetCurrentMonitor", {}));
        EXPECT_EQ(c.answer, form.result.ToInteger());
    }
    // Takes the made-up screens away again, so that tests run later in the same process do not see
    // them.
    ASSERT_TRUE(xeport::SetDisplayMonitors(nullptr, 0));
}

} // namespace
