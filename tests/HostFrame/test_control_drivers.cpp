// The wrappers of the single-form module's controls and objects: each member makes
// one call with its dispatch identifier, kind and argument types, and reads its
// result by the type it promises; a failing call throws COleDispatchException.
#include <xeport/mfcocc.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeHostFrame/XeControlDrivers.h"

namespace {

// An automation object that records the calls it gets and answers each with a
// value of the kind asked for; identifier 999 is no member.
class Recorder : public IDispatch {
public:
    // One received call, copied out of the DISPPARAMS because the caller's argument array need not
    // outlive Invoke.
    struct Call {
        DISPID id = 0;
        WORD flags = 0;
        std::vector<VARTYPE> args; // in the caller's order
        UINT named = 0;
    };
    // Only the two identities the wrappers need are answered, each success with a counted
    // reference. Every other interface is refused with *out cleared, as COM requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counting destroys nothing at zero: the recorder lives on the test's stack, and the count
    // is there to be compared before and after a call.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // No name can be looked up, so a wrapper passes only if it calls by its fixed identifier.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        // Refused before anything is recorded, so a call to 999 leaves the list as it was.
        if (id == 999) return DISP_E_MEMBERNOTFOUND;
        Call c;
        c.id = id;
        c.flags = flags;
        c.named = params->cNamedArgs;
        // DISPPARAMS holds the arguments last first, so the walk runs from the highest index down.
        // CallEvent(u"s.xml", u"OnSize", arg) arrives as I4, BSTR, BSTR and is recorded as BSTR,
        // BSTR, I4. The test comes before the decrement, so with no arguments the unsigned index
        // never reaches the body.
        for (UINT i = params->cArgs; i-- > 0;) {
            VARIANT& a = params->rgvarg[i];
            c.args.push_back(V_VT(&a));
            // A result by reference is the member's to write.
            if (V_VT(&a) == (VT_BYREF | VT_VARIANT)) {
                // Whatever the caller's variant held is freed before the new type is written over
                // it.
                VariantClear(V_VARIANTREF(&a));
                V_VT(V_VARIANTREF(&a)) = VT_I4;
                V_I4(V_VARIANTREF(&a)) = 5;
            }
        }
        calls.push_back(c);
        // A caller that wants no value passes no result. The call is already recorded by now, so
        // it still counts.
        if (!result) return S_OK;
        VariantInit(result);
        // The kind of answer does not depend on the identifier: the test sets it before the call,
        // and each value is fixed so that the wrapper's return can be compared with it.
        switch (answer) {
        case VT_BSTR:
            V_VT(result) = VT_BSTR;
            // The string belongs to the caller from here on, and the wrapper has to free it after
            // taking its text.
            V_BSTR(result) = SysAllocString(u"text");
            break;
        case VT_I4:
            V_VT(result) = VT_I4;
            V_I4(result) = 42;
            break;
        case VT_BOOL:
            V_VT(result) = VT_BOOL;
            V_BOOL(result) = VARIANT_TRUE;
            break;
        case VT_DISPATCH:
            V_VT(result) = VT_DISPATCH;
            V_DISPATCH(result) = this;
            // The reference travels with the result. A wrapper or test that fails to release it
            // leaves the count one too high, which Check reports.
            AddRef();
            break;
        case VT_UNKNOWN:
            V_VT(result) = VT_UNKNOWN;
            V_UNKNOWN(result) = static_cast<IUnknown*>(this);
            AddRef();
            break;
        case VT_VARIANT:
            // A variant cannot hold a plain VT_VARIANT. Here it stands for a member that promises
            // any value, so an integer of its own, 7 and not 42, is given.
            V_VT(result) = VT_I4;
            V_I4(result) = 7;
            break;
        default:
            break;
        }
        return S_OK;
    }

    // The test's own reference, so balanced use by the wrappers never brings the count to zero.
    ULONG refs = 1;
    VARTYPE answer = VT_EMPTY;
    std::vector<Call> calls;
};

constexpr WORD kMethod = DISPATCH_METHOD;
constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;

// One row of a member table: what the wrapper has to send (identifier, kind, argument types in the
// caller's order), what the recorder is to answer, and the call itself.
struct Case {
    const char* name;
    DISPID id;
    WORD flags;
    std::vector<VARTYPE> args;
    VARTYPE answer;
    // Makes the call and checks what it gave.
    std::function<void(Recorder&)> run;
};

// Runs one row on a recorder shared by all rows, so the list and the answer are set anew first.
// The reference count is taken just before the call, since its level depends on what the test
// still holds.
void Check(Recorder& r, const Case& c) {
    SCOPED_TRACE(c.name);
    r.calls.clear();
    r.answer = c.answer;
    const ULONG before = r.refs;
    c.run(r);
    // The lines below read calls[0], so a wrong number has to stop here. The assertion leaves only
    // this function, and the caller's loop goes on with the next row.
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].id, c.id);
    // Only the expected bit has to be set. A getter that sends method and property get together, 1
    // | 2 = 3, still passes as a get, since 3 & 2 is 2.
    EXPECT_EQ(r.calls[0].flags & c.flags, c.flags);
    EXPECT_EQ(r.calls[0].args, c.args);
    // A property put names its new value with DISPID_PROPERTYPUT, so it has one named argument.
    // Methods and gets have none, even when they take arguments.
    EXPECT_EQ(r.calls[0].named, c.flags == kPut ? 1u : 0u);
    EXPECT_EQ(r.refs, before) << "every reference handed out is given back";
}

// A wrapper window whose control is the recorder.
template <class W> struct Hosted {
    // Storing a raw pointer counts nothing, so the reference the site is to hold is added by hand.
    // No control is created: the wrapper finds the recorder through its site.
    explicit Hosted(Recorder& r) : site(nullptr) {
        r.AddRef();
        site.m_pObject = static_cast<IDispatch*>(&r);
        wnd.m_pCtrlSite = &site;
    }
    // The wrapper is destroyed before the site, as it is declared after it. Unlinking them first
    // keeps the window's destructor from handling a site that is a member here and not its own to
    // delete.
    ~Hosted() { wnd.m_pCtrlSite = nullptr; }
    COleControlSite site;
    W wnd;
};

} // namespace

TEST(ControlDrivers, TheApplicationControlsMembers) {
    Recorder r;
    Hosted<CKestrovaP> h(r);
    CKestrovaP& p = h.wnd;
    // An integer variant owns no memory, so it can be built once, shared by the rows and left
    // without VariantClear.
    const VARIANT arg = [] {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_I4;
        V_I4(&v) = 3;
        return v;
    }();
    // For members that return a bare interface pointer: the caller owns its reference and must
    // release it, or the count checked after the row stays one too high.
    auto released = [](LPUNKNOWN u) {
        EXPECT_NE(u, nullptr);
        if (u) u->Release();
    };
    const Case cases[] = {
        {"GetConnectionGroupInfo",
         1,
         kMethod,
         {VT_BSTR},
         VT_DISPATCH,
         [&](Recorder&) { released(p.GetConnectionGroupInfo(u"s.xml")); }},
        {"CreateBitmap",
         2,
         kMethod,
         {VT_BSTR, VT_BSTR},
         VT_DISPATCH,
         [&](Recorder& rec) {
             // The driver takes over the reference in the answer and releases it when the lambda
             // ends, before Check compares the counts.
             CXePictureDriver pic = p.CreateBitmap(u"s.xml", u"img");
             EXPECT_EQ(pic.m_lpDispatch, static_cast<IDispatch*>(&rec));
         }},
        {"DestroyBitmap",
         3,
         kMethod,
         {VT_BSTR, VT_DISPATCH},
         VT_BOOL,
         [&](Recorder& rec) { EXPECT_TRUE(p.DestroyBitmap(u"s.xml", &rec)); }},
        {"GetMenu",
         4,
         kMethod,
         {VT_BSTR},
         VT_DISPATCH,
         [&](Recorder&) { released(p.GetMenu(u"s.xml")); }},
        {"CallScript",
         5,
         kMethod,
         {VT_BSTR, VT_BSTR},
         VT_BOOL,
         [&](Recorder&) { EXPECT_TRUE(p.CallScript(u"s.xml", u"f()")); }},
        {"AddChildForm",
         6,
         kMethod,
         {VT_BSTR, VT_I4},
         VT_EMPTY,
         [&](Recorder&) { p.AddChildForm(u"s.xml", 4); }},
        {"InitSession",
         8,
         kMethod,
         {VT_BSTR, VT_I4},
         VT_EMPTY,
         [&](Recorder&) { p.InitSession(u"s.xml", 1); }},
        {"Exit", 9, kMethod, {VT_BSTR}, VT_BOOL, [&](Recorder&) { EXPECT_TRUE(p.Exit(u"s.xml")); }},
        {"IsLoadedPlatformGlobal",
         11,
         kMethod,
         {VT_BSTR, VT_BSTR},
         VT_BOOL,
         [&](Recorder&) { EXPECT_TRUE(p.IsLoadedPlatformGlobal(u"k", u"s.xml")); }},
        {"GetStartXML",
         12,
         kMethod,
         {VT_BSTR},
         VT_BSTR,
         [&](Recorder&) { EXPECT_EQ(p.GetStartXML(u"k"), u"text"); }},
        {"BeforeExit",
         15,
         kMethod,
         {VT_BSTR},
         VT_BOOL,
         [&](Recorder&) { EXPECT_TRUE(p.BeforeExit(u"s.xml")); }},
        {"CallEvent",
         16,
         kMethod,
         {VT_BSTR, VT_BSTR, VT_I4},
         VT_EMPTY,
         [&](Recorder&) { p.CallEvent(u"s.xml", u"OnSize", arg); }},
        {"GetPlatformOleControl",
         18,
         kMethod,
         {},
         VT_UNKNOWN,
         [&](Recorder&) { released(p.GetPlatformOleControl()); }},
    };
    for (const Case& c : cases) Check(r, c);
}

TEST(ControlDrivers, TheFormControlsMembers) {
    Recorder r;
    Hosted<CKestrovaX> h(r);
    CKestrovaX& x = h.wnd;
    // Builds the row of a property setter: one argument of the given type and no answer. The call
    // is captured by copy, because the parameter is gone by the time the row runs.
    auto put = [&](const char* name, DISPID id, VARTYPE type, std::function<void()> call) {
        return Case{name, id, kPut, {type}, VT_EMPTY, [call](Recorder&) { call(); }};
    };
    // The same for methods, which may take several arguments and give an answer. Checks of the
    // returned value belong in the call itself.
    auto method = [&](const char* name, DISPID id, std::vector<VARTYPE> args, VARTYPE answer,
                      std::function<void()> call) {
        return Case{name, id, kMethod, args, answer, [call](Recorder&) { call(); }};
    };
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_I4;
    V_I4(&arg) = 1;
    // GetStartXML and SetStartXML share identifier 2 and differ only in kind, so the flags check
    // is what tells them apart.
    const Case cases[] = {
        put("SetKey", 1, VT_BSTR, [&] { x.SetKey(u"k"); }),
        {"GetStartXML",
         2,
         kGet,
         {},
         VT_BSTR,
         [&](Recorder&) { EXPECT_EQ(x.GetStartXML(), u"text"); }},
        put("SetStartXML", 2, VT_BSTR, [&] { x.SetStartXML(u"s"); }),
        put("SetInitURL", 3, VT_BSTR, [&] { x.SetInitURL(u"u"); }),
        put("SetScriptPath", 4, VT_BSTR, [&] { x.SetScriptPath(u"p"); }),
        put("SetComponentPath", 6, VT_BSTR, [&] { x.SetComponentPath(u"c"); }),
        put("SetRealMode", 10, VT_BOOL, [&] { x.SetRealMode(TRUE); }),
        {"GetRetValue",
         12,
         kGet,
         {},
         VT_VARIANT,
         [&](Recorder&) {
             // The variant comes back with the type the object gave it, and the caller clears it.
             VARIANT v = x.GetRetValue();
             EXPECT_EQ(V_VT(&v), VT_I4);
             EXPECT_EQ(V_I4(&v), 7);
             VariantClear(&v);
         }},
        put("SetSessionURL", 13, VT_BSTR, [&] { x.SetSessionURL(u"s"); }),
        put("SetAutoSize", 14, VT_BOOL, [&] { x.SetAutoSize(TRUE); }),
        put("SetSessionWindow", 15, VT_BOOL, [&] { x.SetSessionWindow(FALSE); }),
        put("SetEnableScroll", 16, VT_BOOL, [&] { x.SetEnableScroll(TRUE); }),
        put("SetID", 17, VT_BSTR, [&] { x.SetID(u"id"); }),
        put("SetSiteKey", 18, VT_BSTR, [&] { x.SetSiteKey(u"sk"); }),
        put("SetInitBKText", 21, VT_BSTR, [&] { x.SetInitBKText(u""); }),
        put("SetSDI", 24, VT_BOOL, [&] { x.SetSDI(TRUE); }),
        put("SetIPlatformGlobal", 25, VT_UNKNOWN,
            [&] { x.SetIPlatformGlobal(static_cast<IUnknown*>(&r)); }),
        put("SetExeValue", 62, VT_BSTR, [&] { x.SetExeValue(u"ev"); }),
        method("DoRun", 31, {}, VT_EMPTY, [&] { x.DoRun(); }),
        method("GetSelectedURL", 34, {}, VT_BSTR, [&] { EXPECT_EQ(x.GetSelectedURL(), u"text"); }),
        method("GetSelectedSource", 35, {}, VT_BSTR,
               [&] { EXPECT_EQ(x.GetSelectedSource(), u"text"); }),
        method("Reload", 37, {}, VT_EMPTY, [&] { x.Reload(); }),
        method("SetVariable", 38, {VT_BSTR}, VT_I4, [&] { EXPECT_EQ(x.SetVariable(u"a=1"), 42); }),
        method("GetFormNo", 39, {}, VT_I4, [&] { EXPECT_EQ(x.GetFormNo(), 42); }),
        method("AddChildForm", 41, {VT_I4}, VT_EMPTY, [&] { x.AddChildForm(2); }),
        method("CallScript", 44, {VT_BSTR}, VT_BOOL, [&] { EXPECT_TRUE(x.CallScript(u"f()")); }),
        method("IsDestroyWindow", 45, {}, VT_BOOL, [&] { EXPECT_TRUE(x.IsDestroyWindow()); }),
        method("ResetPosition", 47, {}, VT_EMPTY, [&] { x.ResetPosition(); }),
        method("GetIconPath", 51, {}, VT_BSTR, [&] { EXPECT_EQ(x.GetIconPath(), u"text"); }),
        method("SetActivate", 52, {VT_BOOL}, VT_EMPTY, [&] { x.SetActivate(TRUE); }),
        method("SetMDIStatus", 57, {VT_BSTR}, VT_EMPTY, [&] { x.SetMDIStatus(u"busy"); }),
        method("CallEvent", 58, {VT_BSTR, VT_I4, VT_BYREF | VT_VARIANT}, VT_EMPTY,
               [&] {
                   // It starts empty, so the integer 5 found afterwards can only have come through
                   // the by-reference argument.
                   VARIANT out;
                   VariantInit(&out);
                   x.CallEvent(u"OnCopyData", arg, &out);
                   EXPECT_EQ(V_VT(&out), VT_I4);
                   EXPECT_EQ(V_I4(&out), 5);
                   // The argument list must keep its third, by-reference entry even now. The
                   // recorder writes through it without asking, so the wrapper has to supply a
                   // variant of its own.
                   x.CallEvent(u"OnCopyData", arg, nullptr); // a second call, no result wanted
               }),
        method("GetDescription", 59, {}, VT_BSTR, [&] { EXPECT_EQ(x.GetDescription(), u"text"); }),
        method("SetFormOpenType", 61, {VT_BSTR}, VT_EMPTY, [&] { x.SetFormOpenType(u"Max"); }),
    };
    for (const Case& c : cases) {
        // The name is turned into a string so that its text is compared and not its address.
        if (std::string(c.name) == "CallEvent") {
            // Two calls: checked by hand.
            r.calls.clear();
            // The answer is not set here; it is still VT_EMPTY from the row before, which is what
            // CallEvent expects.
            c.run(r);
            ASSERT_EQ(r.calls.size(), 2u);
            EXPECT_EQ(r.calls[1].id, 58);
            EXPECT_EQ(r.calls[1].args, c.args);
            continue;
        }
        Check(r, c);
    }
}

TEST(ControlDrivers, ElementObjectsAndPictures) {
    Recorder r;
    // The driver is told to release its object when it goes, so it gets a reference of its own and
    // the test's remains.
    r.AddRef();
    CXeAxDomDriver e(&r, TRUE);
    // GetNamedAttribute and GetElement are property gets that take an argument, which must arrive
    // unnamed. The child driver of GetElement gives its reference back inside the row.
    const Case cases[] = {
        {"GetTagName",
         1,
         kGet,
         {},
         VT_BSTR,
         [&](Recorder&) { EXPECT_EQ(e.GetTagName(), u"text"); }},
        {"GetElementCount",
         3,
         kGet,
         {},
         VT_I4,
         [&](Recorder&) { EXPECT_EQ(e.GetElementCount(), 42); }},
        {"GetNamedAttribute",
         5,
         kGet,
         {VT_BSTR},
         VT_BSTR,
         [&](Recorder&) { EXPECT_EQ(e.GetNamedAttribute(u"Id"), u"text"); }},
        {"GetElement",
         6,
         kGet,
         {VT_I4},
         VT_DISPATCH,
         [&](Recorder&) { CXeAxDomDriver child(e.GetElement(0), TRUE); }},
    };
    for (const Case& c : cases) Check(r, c);
    r.AddRef();
    CXePictureDriver pic(&r, TRUE);
    // The handle crosses the interface as a 32-bit integer, so the answer 42 has to come back as
    // the handle value 42.
    Check(r, {"GetHandle", 0, kGet, {}, VT_I4, [&](Recorder&) { EXPECT_EQ(pic.GetHandle(), (HBITMAP)42); }});
}

TEST(ControlDrivers, AFailingCallThrows) {
    // No control was ever created behind this window. Both a method and a property put have to
    // throw instead of passing silently.
    CKestrovaX none;
    EXPECT_THROW(none.DoRun(), COleDispatchException);
    EXPECT_THROW(none.SetKey(u"k"), COleDispatchException);
    CKestrovaP noApp;
    EXPECT_THROW(noApp.GetStartXML(u"k"), COleDispatchException);
    CXeAxDomDriver empty;
    EXPECT_THROW(empty.GetTagName(), COleDispatchException);
    // A member the object does not have.
    Recorder r;
    r.AddRef();
    // Calls an identifier that no wrapper uses, through the same InvokeHelper. The inherited
    // constructor takes over the reference added above.
    struct Missing : CXeAxDomDriver {
        using CXeAxDomDriver::CXeAxDomDriver;
        void Call() { InvokeHelper(999, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE); }
    } missing(&r, TRUE);
    // Caught by hand because the error code is to be read as well; reaching the line after the
    // call is itself a failure.
    try {
        missing.Call();
        ADD_FAILURE() << "no exception";
    } catch (const COleDispatchException& ex) {
        // The object's own HRESULT has to come through unchanged, so a caller can tell a missing
        // member from other failures.
        EXPECT_EQ(ex.m_scError, DISP_E_MEMBERNOTFOUND);
    }
}
