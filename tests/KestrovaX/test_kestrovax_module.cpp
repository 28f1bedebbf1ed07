// The module KestrovaX330U as hosts meet it: registered for the user, its classes
// made by identifier and ProgID with their identities, its type library, its
// start and end in a process.
#include <xeport/comreg.h>
#include <xeport/mfcctl.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>
#include <xeport/ocidl.h>
#include <xeport/oleobject.h>
#include <xeport/process.h>
#include <xeport/registry.h>
#include <xeport/utf.h>

#include <signal.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XePlatformLib/Xe_Registry.h"
#include "xe_class_registry.h"
#include "xe_peer.h"

namespace {

// The loader, the registration and the expected registry rows all use this exact text. kFolder
// further down is cut from it, so this definition has to stay ahead of that one: objects of one
// source file are initialized in the order they are written.
const std::u16string kModule = xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so"));

// The callers take 0 as success. With true the registration is taken away again.
DWORD RegSvr(bool unregister) {
    return XeRunRegSvr(kModule, unregister);
}

// A failed creation is recorded but does not stop the test, so null can come back. The iid has to
// be the one of I, because the result passes through a void** that checks nothing. The caller owns
// the reference and releases it.
template <class I> I* Make(REFCLSID clsid, REFIID iid) {
    I* out = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, (void**)&out), S_OK);
    return out;
}

// Takes the string over: it is copied and then freed, so the caller must not touch s afterwards.
// Null gives an empty text, and CoTaskMemFree accepts null.
std::u16string TaskString(LPOLESTR s) {
    std::u16string out = s ? s : u"";
    CoTaskMemFree(s);
    return out;
}

// Registers the module anew for each test. If that fails, the ASSERT keeps the test's body from
// running, but TearDown still runs and unregisters.
struct Registered : testing::Test {
    void SetUp() override { ASSERT_EQ(RegSvr(false), 0u); }
    void TearDown() override { EXPECT_EQ(RegSvr(true), 0u); }
};

} // namespace

// Does without the Registered fixture because it checks both halves itself: what registering
// writes, and that unregistering takes it away again.
TEST(KestrovaXRegistration, BothControlsTheElementObjectThePageTheCategoriesAndTheLibraryAreStored) {
    ASSERT_EQ(RegSvr(false), 0u);
    const std::u16string x = u"CLSID\\" + XeGuidText(CLSID_KestrovaX), p = u"CLSID\\" + XeGuidText(CLSID_KestrovaP),
                         dom = u"CLSID\\" + XeGuidText(CLSID_XeAxDom), page = u"CLSID\\" + XeGuidText(CLSID_KestrovaXPropPage);
    // A null value name stands for the key's default value. MiscStatus\1 holds its flags as
    // decimal text: 131473 is 0x20191 and 132241 is 0x20491, the numbers that GetMiscStatus has to
    // answer in the identity test below, so the two tables change together.
    struct Row {
        std::u16string key;
        LPCWSTR value;
        std::u16string data;
    } rows[] = {
        {x, nullptr, u"KestrovaX 3.3U Control"},
        {x + u"\\ProgID", nullptr, u"" KESTROVAX_PROGID},
        {x + u"\\InprocServer32", nullptr, kModule},
        {x + u"\\InprocServer32", u"ThreadingModel", u"Apartment"},
        {x + u"\\ToolboxBitmap32", nullptr, kModule + u", 1"},
        {x + u"\\MiscStatus\\1", nullptr, u"131473"},
        {x + u"\\TypeLib", nullptr, XeGuidText(LIBID_KESTROVAXLib)},
        {x + u"\\Version", nullptr, u"1.0"},
        {u"" KESTROVAX_PROGID u"\\CLSID", nullptr, XeGuidText(CLSID_KestrovaX)},
        {p, nullptr, u"KestrovaP 3.3U control"},
        {p + u"\\ProgID", nullptr, u"" KESTROVAP_PROGID},
        {p + u"\\ToolboxBitmap32", nullptr, kModule + u", 202"},
        {p + u"\\MiscStatus\\1", nullptr, u"132241"},
        {dom, nullptr, u"XeAxDom 3.3 Control"},
        {dom + u"\\ProgID", nullptr, u"" XEAXDOM_PROGID},
        {dom + u"\\MiscStatus\\1", nullptr, u"0"},
        {page, nullptr, u"KestrovaX 3.3U Property Page"},
        {page + u"\\InprocServer32", nullptr, kModule},
    };
    // An absent value becomes "(missing)", so a lost row fails with a readable difference, the
    // trace names its key, and the remaining rows are still checked.
    for (const Row& r : rows) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(r.key));
        EXPECT_EQ(XeClassValue(r.key, r.value).value_or(u"(missing)"), r.data);
    }
    for (const std::u16string* cls : {&x, &p})
        for (const CATID* cat : {&CATID_SafeForScripting, &CATID_SafeForInitializing})
            EXPECT_TRUE(XeClassKeyExists(*cls + u"\\Implemented Categories\\" + XeGuidText(*cat)));
    // The element object must not have the categories key at all, which is stricter than lacking
    // the two categories checked above.
    EXPECT_FALSE(XeClassKeyExists(dom + u"\\Implemented Categories"));
    EXPECT_TRUE(XeClassKeyExists(u"TypeLib\\" + XeGuidText(LIBID_KESTROVAXLib) + u"\\1.0"));

    ASSERT_EQ(RegSvr(true), 0u);
    // A registry key cannot exist without its parent, so the absence of these four covers every
    // subkey listed in the rows.
    for (const std::u16string* key : {&x, &p, &dom, &page}) EXPECT_FALSE(XeClassKeyExists(*key));
    // Asks for the library's key itself, not its version 1.0 as before, so an empty shell left
    // behind would fail too.
    EXPECT_FALSE(XeClassKeyExists(u"TypeLib\\" + XeGuidText(LIBID_KESTROVAXLib)));
    EXPECT_FALSE(XeClassKeyExists(u"" KESTROVAX_PROGID));
}

// Asks live objects instead of the registry. Each control has to give the same class, flags, event
// interface and type library entry that a host would otherwise look up.
TEST_F(Registered, TheControlsAnswerWithTheirIdentity) {
    struct Case {
        const CLSID* clsid;
        const char16_t* userType;
        DWORD misc;
        const IID* source;
        // The type library's text for the class, which differs from the user type: "KestrovaX330U
        // Control" here against "KestrovaX 3.3U Control" there.
        const char16_t* coclassDoc;
    } cases[] = {{&CLSID_KestrovaX, u"KestrovaX 3.3U Control", 0x20191, &DIID__DKestrovaXEvents, u"KestrovaX330U Control"},
                 {&CLSID_KestrovaP, u"KestrovaP 3.3U control", 0x20491, &DIID__DKestrovaPEvents, u"KestrovaP330U Control"}};
    for (const Case& c : cases) {
        IOleObject* ole = Make<IOleObject>(*c.clsid, IID_IOleObject);
        ASSERT_NE(ole, nullptr);
        LPOLESTR type = nullptr;
        EXPECT_EQ(ole->GetUserType(USERCLASSTYPE_FULL, &type), S_OK);
        EXPECT_EQ(TaskString(type), c.userType);
        DWORD misc = 0;
        ole->GetMiscStatus(DVASPECT_CONTENT, &misc);
        EXPECT_EQ(misc, c.misc);
        CLSID user{};
        ole->GetUserClassID(&user);
        EXPECT_TRUE(IsEqualCLSID(user, *c.clsid));
        // A successful QueryInterface adds a reference of its own, so info is released separately
        // from ole at the end of the turn.
        IProvideClassInfo2* info = nullptr;
        ASSERT_EQ(ole->QueryInterface(IID_IProvideClassInfo2, (void**)&info), S_OK);
        GUID source{};
        EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
        EXPECT_TRUE(IsEqualGUID(source, *c.source));
        ITypeInfo* coclass = nullptr;
        ASSERT_EQ(info->GetClassInfo(&coclass), S_OK);
        BSTR doc = nullptr;
        // MEMBERID_NIL asks for the text of the class itself and not of one of its members. The
        // null arguments are the parts not wanted.
        coclass->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr);
        EXPECT_EQ(std::u16string(doc ? doc : u""), c.coclassDoc);
        // Freed without a check, since SysFreeString accepts null.
        SysFreeString(doc);
        coclass->Release();
        info->Release();
        ole->Release();
    }

    // The form control's one page, which names itself "General".
    ISpecifyPropertyPages* pages = Make<ISpecifyPropertyPages>(CLSID_KestrovaX, IID_ISpecifyPropertyPages);
    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    // Has to be an ASSERT: the next line reads element 0, which exists only if the count is right.
    ASSERT_EQ(list.cElems, 1u);
    EXPECT_TRUE(IsEqualCLSID(list.pElems[0], CLSID_KestrovaXPropPage));
    // GetPages allocates the array and leaves it to the caller to free.
    CoTaskMemFree(list.pElems);
    pages->Release();
    IPropertyPage* page = Make<IPropertyPage>(CLSID_KestrovaXPropPage, IID_IPropertyPage);
    ASSERT_NE(page, nullptr);
    PROPPAGEINFO info{};
    EXPECT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(TaskString(info.pszTitle), u"General");
    // Only the shape is checked, wider than tall, so the page's exact size may change without
    // breaking the test.
    EXPECT_GT(info.size.cx, info.size.cy);
    page->Release();
}

// An object created this way has no element behind it. Its properties still have to succeed and
// answer with empty values, and not with an error.
TEST_F(Registered, AnElementObjectMadeByItsProgIdIsOverNoElement) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"" XEAXDOM_PROGID, &clsid), S_OK);
    IDispatch* d = Make<IDispatch>(clsid, IID_IDispatch);
    ASSERT_NE(d, nullptr);
    // Reads one property with at most one argument: a null arg gives an argument count of 0,
    // otherwise 1. The returned VARIANT belongs to the caller, who clears it if it holds a string.
    auto get = [&](DISPID id, VARIANT* arg) {
        VARIANT v;
        VariantInit(&v);
        DISPPARAMS p = {arg, nullptr, arg ? 1u : 0u, 0};
        EXPECT_EQ(d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &p, &v, nullptr, nullptr), S_OK);
        return v;
    };
    VARIANT tag = get(1, nullptr);
    EXPECT_EQ(V_VT(&tag), VT_BSTR);
    // SysStringLen answers 0 for a null BSTR too, so both a null and an allocated empty string
    // pass.
    EXPECT_EQ(SysStringLen(V_BSTR(&tag)), 0u);
    VariantClear(&tag);
    for (DISPID count : {2, 3}) {
        VARIANT n = get(count, nullptr);
        EXPECT_EQ(V_VT(&n), VT_I4);
        EXPECT_EQ(V_I4(&n), 0);
    }
    VARIANT zero;
    VariantInit(&zero);
    V_VT(&zero) = VT_I4;
    VARIANT child = get(6, &zero);
    // Two ways of saying "no object" are accepted: an empty VARIANT, or one of dispatch type whose
    // pointer is null.
    EXPECT_TRUE(V_VT(&child) == VT_EMPTY || (V_VT(&child) == VT_DISPATCH && !V_DISPATCH(&child)));
    // The names come from the library too.
    LPOLESTR names[] = {(LPOLESTR)u"NamedAttribute"};
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 5);
    ITypeInfo* info = nullptr;
    // The type information has to describe the dispatch interface itself, which the comparison of
    // its GUID shows. The attributes go back to the same info before that is released.
    ASSERT_EQ(d->GetTypeInfo(0, KESTROVAXLib_Locale, &info), S_OK);
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    EXPECT_TRUE(IsEqualGUID(attr->guid, DIID_IXeAxDom));
    info->ReleaseTypeAttr(attr);
    info->Release();
    d->Release();
}

TEST_F(Registered, TheLibraryNamesEveryMemberByItsIdentifier) {
    ITypeLib* lib = nullptr;
    // Finds the library through the registry, so it works only while the fixture's registration is
    // in place.
    ASSERT_EQ(LoadRegTypeLib(LIBID_KESTROVAXLib, 1, 0, KESTROVAXLib_Locale, &lib), S_OK);
    TLIBATTR* la = nullptr;
    lib->GetLibAttr(&la);
    EXPECT_EQ(la->lcid, 0x409u);
    // Masks out the one flag of interest, so other library flags may be set without failing the
    // test.
    EXPECT_EQ(la->wLibFlags & LIBFLAG_FCONTROL, LIBFLAG_FCONTROL);
    lib->ReleaseTLibAttr(la);
    BSTR name = nullptr, doc = nullptr, help = nullptr;
    // Index -1 asks for the library's own texts and not those of one of its types. The strings
    // returned are the caller's to free.
    lib->GetDocumentation(-1, &name, &doc, nullptr, &help);
    EXPECT_EQ(std::u16string(name), u"KESTROVAXLib");
    EXPECT_EQ(std::u16string(doc), u"KestrovaX330U ActiveX Control module");
    EXPECT_EQ(std::u16string(help), u"KestrovaX330U.hlp");
    SysFreeString(name);
    SysFreeString(doc);
    SysFreeString(help);
    // A selection from each interface. The negative identifiers are the standard ones of OLE
    // controls, such as -552 for AboutBox and -525 for ReadyState. The others count within their
    // own interface, so AddFrameEx is 46 in one event interface and 31 in the other.
    struct Case {
        const IID* iface;
        const char16_t* member;
        DISPID id;
    } cases[] = {
        {&DIID__DKestrovaX, u"Key", 1},          {&DIID__DKestrovaX, u"QuickTabsTextFont", 30},
        {&DIID__DKestrovaX, u"DoRun", 31},       {&DIID__DKestrovaX, u"SetFormOpenType", 61},
        {&DIID__DKestrovaX, u"AboutBox", -552},  {&DIID__DKestrovaX, u"ReadyState", -525},
        {&DIID__DKestrovaX, u"Hwnd", -515},      {&DIID__DKestrovaXEvents, u"FormSize", 1},
        {&DIID__DKestrovaXEvents, u"ReadyStateChange", -609},
        {&DIID__DKestrovaXEvents, u"MouseMove", -606}, {&DIID__DKestrovaXEvents, u"AddFrameEx", 46},
        {&DIID__DKestrovaP, u"GetConnectionGroupInfo", 1}, {&DIID__DKestrovaP, u"GetPlatformOleControl", 18},
        {&DIID__DKestrovaPEvents, u"LoadStarted", 1}, {&DIID__DKestrovaPEvents, u"AddFrameEx", 31},
        {&DIID_IXeAxDom, u"Element", 6},
    };
    for (const Case& c : cases) {
        ITypeInfo* info = nullptr;
        ASSERT_EQ(lib->GetTypeInfoOfGuid(*c.iface, &info), S_OK);
        LPOLESTR names[] = {(LPOLESTR)c.member};
        MEMBERID id = 0;
        // The member's name is added to the message because all rows share these lines, and a
        // failure would otherwise not tell which row it was.
        EXPECT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK) << xeport::Utf16ToUtf8(c.member);
        EXPECT_EQ(id, c.id) << xeport::Utf16ToUtf8(c.member);
        info->Release();
    }
    // ExeValue (62) answers through the dispatch map only: the library has no row.
    ITypeInfo* x = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(DIID__DKestrovaX, &x), S_OK);
    LPOLESTR exe[] = {(LPOLESTR)u"ExeValue"};
    MEMBERID id = 0;
    // A host that looks names up in the library must not find this one. If a row is ever added to
    // the library, this check has to change with it.
    EXPECT_NE(x->GetIDsOfNames(exe, 1, &id), S_OK);
    x->Release();
    lib->Release();
}

namespace {

// A parameter's or result's type as the library writes it.
std::u16string TypeText(const TYPEDESC& t) {
    // The texts have to match the spelling in the expected signatures below, as the two are
    // compared letter for letter.
    switch (t.vt) {
    case VT_PTR:
        // Calls itself for the type pointed to, so a pointer to VT_BOOL gives "VARIANT_BOOL*" and
        // a pointer to VT_DISPATCH gives "IDispatch**".
        return TypeText(*t.lptdesc) + u"*";
    case VT_DISPATCH:
        return u"IDispatch*";
    case VT_UNKNOWN:
        return u"IUnknown*";
    case VT_I2:
        return u"short";
    case VT_I4:
        return u"long";
    case VT_BOOL:
        return u"VARIANT_BOOL";
    case VT_BSTR:
        return u"BSTR";
    case VT_VARIANT:
        return u"VARIANT";
    case VT_VOID:
        return u"void";
    default:
        // A type without a case keeps its number, so VT_UI4 gives "?19". The comparison then fails
        // and shows what the library holds.
        return u"?" + xeport::Utf8ToUtf16(std::to_string(t.vt));
    }
}

// "result name(type name, ...)" of the member with the identifier.
std::u16string Signature(ITypeInfo* info, MEMBERID id) {
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    std::u16string text;
    // Stops at the first function with the identifier, because text is no longer empty then. If
    // none has it, the answer stays empty and cannot match an expected signature.
    for (UINT i = 0; i < attr->cFuncs && text.empty(); ++i) {
        FUNCDESC* f = nullptr;
        if (info->GetFuncDesc(i, &f) != S_OK) continue;
        if (f->memid == id) {
            // Room for the member's name and 15 parameter names. That is exactly what the longest
            // signature below needs, the 15 parameters of AddFrameEx, so a longer event calls for
            // a larger array.
            BSTR names[16] = {};
            UINT count = 0;
            info->GetNames(id, names, 16, &count);
            text = TypeText(f->elemdescFunc.tdesc) + u" " + (count ? names[0] : u"") + u"(";
            for (SHORT p = 0; p < f->cParams; ++p) {
                if (p) text += u", ";
                text += TypeText(f->lprgelemdescParam[p].tdesc);
                // Names start with the member's own at index 0, so parameter p has its name at p +
                // 1. A parameter for which no name came back is written as its type alone.
                if ((UINT)p + 1 < count) text += std::u16string(u" ") + names[p + 1];
                if (f->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FOUT) text += u" out";
            }
            text += u")";
            // Only the names actually delivered are freed, and only after the text has copied
            // them.
            for (UINT n = 0; n < count; ++n) SysFreeString(names[n]);
        }
        // Reached for functions that did not match as well, so every description obtained is given
        // back.
        info->ReleaseFuncDesc(f);
    }
    info->ReleaseTypeAttr(attr);
    return text;
}

} // namespace

// The two controls' event interfaces as hosts read them: every event, and the
// signature of those whose parameters, results or names stand out.
TEST_F(Registered, EveryEventCarriesTheParametersItIsFiredWith) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_KESTROVAXLib, 1, 0, KESTROVAXLib_Locale, &lib), S_OK);
    // The totals catch an event that was added or dropped, which the selected signatures further
    // down would not notice.
    const struct {
        const IID* iface;
        WORD events;
    } counts[] = {{&DIID__DKestrovaXEvents, 48}, {&DIID__DKestrovaPEvents, 31}};
    for (const auto& c : counts) {
        ITypeInfo* info = nullptr;
        ASSERT_EQ(lib->GetTypeInfoOfGuid(*c.iface, &info), S_OK);
        TYPEATTR* attr = nullptr;
        info->GetTypeAttr(&attr);
        EXPECT_EQ(attr->cFuncs, c.events);
        info->ReleaseTypeAttr(attr);
        info->Release();
    }
    // Parameter names are part of the expected text, so Arguement and IDispath must stay spelled
    // as they are. ReservedEvent differs between the controls: it returns long in the first and
    // void in the second. Neighbouring literals join into one text, so the line breaks inside a
    // signature have no meaning.
    const struct {
        const IID* iface;
        MEMBERID id;
        const char16_t* signature;
    } cases[] = {
        {&DIID__DKestrovaXEvents, 5,
         u"void NewWindow(IDispatch* pDisp, BSTR bstrID, BSTR bstrUrl, BSTR Arguement, BSTR "
         u"OpenStyle, "
         u"long left, long top, long width, long height, VARIANT_BOOL* pHandledFlag out, long* "
         u"plResult out)"},
        {&DIID__DKestrovaXEvents, 7,
         u"void Dialog(IDispatch* pDisp, BSTR bstrUrl, BSTR Arguement, BSTR OpenStyle, long left, "
         u"long top, "
         u"long width, long height, VARIANT* pbstrResult out, VARIANT_BOOL* pHandledFlag out)"},
        {&DIID__DKestrovaXEvents, 16, u"void Initialize(long* phHostwnd out)"},
        {&DIID__DKestrovaXEvents, 27,
         u"void RButtonUp(IDispatch* IDispath, long Flag, long x, long y)"},
        {&DIID__DKestrovaXEvents, 29, u"void Activate()"},
        {&DIID__DKestrovaXEvents, 41,
         u"long ReservedEvent(BSTR bstrEvent, VARIANT varArgs, VARIANT* pvarRet out)"},
        {&DIID__DKestrovaXEvents, 42,
         u"void LButtonDown(IDispatch* pDisp, long Flag, long x, long y)"},
        {&DIID__DKestrovaXEvents, -609, u"void ReadyStateChange()"},
        {&DIID__DKestrovaPEvents, 7,
         u"void LoadMenu(IDispatch* IXeDom, BSTR bstrStartXML, BSTR bstrUrl, BSTR bstrFont)"},
        {&DIID__DKestrovaPEvents, 20, u"void GetPosition(BSTR ID, long* pValue out)"},
        {&DIID__DKestrovaPEvents, 28,
         u"void ReservedEvent(BSTR bstrEvent, VARIANT varArgs, VARIANT* pvarRet out)"},
        {&DIID__DKestrovaPEvents, 31,
         u"void AddFrameEx(IDispatch* pDisp, BSTR bstrID, BSTR bstrStartXML, BSTR bstrSessionUrl, "
         u"BSTR bstrInitUrl, long nLeft, long nTop, long nWidth, long nHeight, BSTR strAlign, long "
         u"nIndex, "
         u"long nSubIndex, BSTR strStyle, VARIANT_BOOL* pHandledFlag out, long* plResult out)"},
    };
    for (const auto& c : cases) {
        ITypeInfo* info = nullptr;
        ASSERT_EQ(lib->GetTypeInfoOfGuid(*c.iface, &info), S_OK);
        // Both sides are turned into UTF-8 so that a failure prints readable text.
        EXPECT_EQ(xeport::Utf16ToUtf8(Signature(info, c.id)), xeport::Utf16ToUtf8(c.signature));
        info->Release();
    }
    lib->Release();
}

// Uses ExecPath, one of the values the set-up writes, as the sign that the set-up has run.
TEST_F(Registered, TheFirstControlWindowSetsTheModuleUp) {
    const std::u16string key = KESTROVA_SETTINGS_KEY;
    // Opens the key anew on each call, so it sees the registry as it is at that moment. A missing
    // key, a missing value and an empty value all count as not set up.
    auto execPath = [&] {
        CRegistry k;
        Xe_WString v;
        return k.OpenKey(CRegistry::currentUser, key.c_str()) && k.GetValue(u"ExecPath", v) && !v.IsEmpty();
    };
    // Has to hold although the fixture has already registered the module: registering alone must
    // not set it up.
    EXPECT_FALSE(execPath());
    // MFC needs its control containment switched on before CreateControl can host a control in a
    // CWnd.
    AfxEnableControlContainer();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CWnd control;
    ASSERT_TRUE(control.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 50}, &host, 1));
    EXPECT_TRUE(execPath());
    // A second window does not set it up again.
    CRegistry k;
    ASSERT_TRUE(k.OpenKey(CRegistry::currentUser, key.c_str()));
    // Takes the sign away again. A second set-up would find the value missing and write it once
    // more, so its continued absence shows that none ran.
    k.DeleteValue(u"ExecPath");
    CWnd second;
    ASSERT_TRUE(second.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, &host, 2));
    EXPECT_FALSE(execPath());
    // The controls go before the window that hosts them. After that, CoFreeUnusedLibraries lets
    // COM unload modules that are no longer in use.
    control.DestroyWindow();
    second.DestroyWindow();
    host.DestroyWindow();
    CoFreeUnusedLibraries();
}

namespace {

// A failed load is recorded and null is returned, so the test goes on. Each successful load is
// paired with a FreeLibrary by the caller.
HMODULE LoadModule() {
    HMODULE m = LoadLibraryW(kModule.c_str());
    EXPECT_NE(m, nullptr);
    return m;
}

// The buffer starts zeroed, so an unset variable reads as empty text. It holds 4095 characters and
// the terminator, ample for the short paths set by the tests.
std::u16string Path() {
    WCHAR buffer[4096] = {};
    GetEnvironmentVariableW(u"PATH", buffer, 4096);
    return buffer;
}

// With a null new action, sigaction only reports the current handler and changes nothing. The
// pointer serves for comparison and is never called.
void* SegvHandler() {
    struct sigaction now {};
    sigaction(SIGSEGV, nullptr, &now);
    return (void*)now.sa_sigaction;
}

// The folder without its closing slash: "/x/bin/m.so" would give "/x/bin". The path tests add the
// slash themselves where they want one.
const std::u16string kFolder = kModule.substr(0, kModule.rfind(u'/'));

} // namespace

// The start runs when the module is loaded: these cases need a process in which it
// was not loaded yet (ctest runs each in a process of its own).
#define XE_NEEDS_FIRST_LOAD()                                                                      \
    if (GetModuleHandleW(kModule.c_str())) GTEST_SKIP() << "the module was loaded before"

TEST(KestrovaXStart, TheModulesFolderLeadsAPathWithoutItAndTheCrashHookComesAndGoes) {
    XE_NEEDS_FIRST_LOAD();
    SetEnvironmentVariableW(u"PATH", u"/usr/bin:/bin");
    // Must be read before the load, since loading the module is what replaces the handler.
    void* before = SegvHandler();
    HMODULE m = LoadModule();
    EXPECT_EQ(Path(), kFolder + u":/usr/bin:/bin");
    EXPECT_NE(SegvHandler(), before);
    // This was the process's first load, so one FreeLibrary gives up the last reference, and the
    // module's end puts the former handler back.
    FreeLibrary(m);
    EXPECT_EQ(SegvHandler(), before);
}

TEST(KestrovaXStart, APathHoldingTheFolderIsLeftAsItIs) {
    XE_NEEDS_FIRST_LOAD();
    // The folder stands in the middle and carries a closing slash, so it has to be recognised at
    // any position and in either spelling.
    const std::u16string path = u"/usr/bin:" + kFolder + u"/:/bin";
    SetEnvironmentVariableW(u"PATH", path.c_str());
    HMODULE m = LoadModule();
    EXPECT_EQ(Path(), path);
    FreeLibrary(m);
    // Null removes the variable altogether. The module was unloaded just before, so the next load
    // runs its start again, this time without a PATH, and the folder has to stand alone with no
    // ":" after it.
    SetEnvironmentVariableW(u"PATH", nullptr);
    m = LoadModule();
    EXPECT_EQ(Path(), kFolder);
    FreeLibrary(m);
}
