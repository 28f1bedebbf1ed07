// The test control in its own module: registered in the temporary registry
// store, created by ProgID, read through its type information, driven through
// IDispatch, firing events to a sink and saving and reloading its state.
#include "com_test_util.h"
#include "xetestctl.h"

#include <vector>

using namespace comtest;

namespace {

// The event sink a host would advise: vetoes a change whose reason is "veto".
class Sink final : public TestDispatch {
public:
    // Names the event interface in the base's extra identifier, the same interface the control's
    // connection point reports in the event test.
    Sink() { extraIid = DIID_DXeTestCtlEvents; }
    // Records each method call and answers the veto through the by-reference BOOL. The return
    // value only says whether the call was understood, so a veto still returns S_OK.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        // The flags are a bit mask, so the method bit is tested instead of comparing the whole
        // value.
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        // Recorded before the arguments are checked, so a call with wrong arguments still shows up
        // in the list.
        calls.push_back(id);
        if (id == DISPID_XTE_BEFORECHANGE) {
            // Arguments arrive last first: the BOOL by reference, then the reason.
            if (p->cArgs != 2 || p->rgvarg[1].vt != VT_BSTR || p->rgvarg[0].vt != (VT_BYREF | VT_BOOL))
                return DISP_E_TYPEMISMATCH;
            reasons.push_back(Text(p->rgvarg[1].bstrVal));
            // The BOOL is written only for a veto; otherwise the caller's initial value stands.
            if (reasons.back() == u"veto")
                *p->rgvarg[0].pboolVal = VARIANT_TRUE;
            return S_OK;
        }
        return id == DISPID_XTE_CHANGED ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    // Identifiers in order of arrival. Only the before-change event adds a reason, so the two
    // lists differ in length: a veto followed by an accepted change gives three calls and two
    // reasons.
    std::vector<DISPID> calls;
    std::vector<std::u16string> reasons;
};

class ControlTest : public testing::Test {
protected:
    // Builds by hand the registry state that creation by ProgID needs, then registers the type
    // library from the module itself. The keys must exist before Create is called.
    void SetUp() override {
        // A baseline taken before any work, because strings from elsewhere in the process may
        // already be alive.
        bstrsAtStart_ = xeport::LiveBstrCount();
        // The class as the per-user registration writes it; the server named as
        // Windows would name it (".dll", other case) to be found as XeTestCtl.so.
        server_ = U16(BinDir()) + u"/XETESTCTL.dll";
        const std::u16string cls = u"Software\\Classes\\CLSID\\" + GuidText(CLSID_XeTestCtl);
        SetUserText(cls, nullptr, u"XeTest Control");
        SetUserText(cls + u"\\ProgID", nullptr, XETESTCTL_PROGID);
        SetUserText(cls + u"\\InprocServer32", nullptr, server_);
        SetUserText(cls + u"\\InprocServer32", u"ThreadingModel", u"Apartment");
        SetUserText(cls + u"\\TypeLib", nullptr, GuidText(LIBID_XeTestCtlLib));
        SetUserText(cls + u"\\Version", nullptr, u"1.0");
        SetUserText(u"Software\\Classes\\" XETESTCTL_PROGID, nullptr, u"XeTest Control");
        SetUserText(u"Software\\Classes\\" XETESTCTL_PROGID u"\\CLSID", nullptr, GuidText(CLSID_XeTestCtl));

        Ref<ITypeLib> lib;
        ASSERT_EQ(S_OK, LoadTypeLib(server_.c_str(), lib.Out()));
        // Writes the entries that LoadRegTypeLib and the Interface lookup read later. The local
        // reference ends with this function, so it does not count against the library check in
        // TearDown.
        ASSERT_EQ(S_OK, RegisterTypeLibForUser(lib.get(), server_.data(), nullptr));
    }

    // The order matters: references go first, then the module can unload, and only then do the
    // counts of modules, libraries and strings mean anything. The registry keys are deleted last.
    void TearDown() override {
        // The fixture member outlives the test body, unlike the tests' local references, so it has
        // to be released here before anything is counted.
        control_.Reset();
        EXPECT_EQ(0, TestDispatch::live()) << "a test object kept a reference";
        // With every object gone the module may unload, and its library with it.
        CoFreeUnusedLibraries();
        EXPECT_EQ(0, xeport::LoadedComModuleCount());
        EXPECT_EQ(0, xeport::LiveTypeLibCount());
        EXPECT_EQ(bstrsAtStart_, xeport::LiveBstrCount());
        DeleteUserKey(u"Software\\Classes\\CLSID\\" + GuidText(CLSID_XeTestCtl));
        DeleteUserKey(u"Software\\Classes\\" XETESTCTL_PROGID);
    }

    // Every call makes a separate object, which the persistence test relies on to load state into
    // fresh controls. A failed assertion leaves only this helper, not the calling test, and the
    // output reference then stays unset.
    void Create(Ref<IDispatch>* out) {
        CLSID clsid;
        ASSERT_EQ(S_OK, CLSIDFromProgID(XETESTCTL_PROGID, &clsid));
        ASSERT_TRUE(IsEqualCLSID(clsid, CLSID_XeTestCtl));
        ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, out->OutVoid()));
    }

    // Looks up a single name. A failure is recorded but does not stop the test, which continues
    // with whatever identifier the call left, or 0.
    DISPID Id(IDispatch* d, const char16_t* name) {
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        EXPECT_EQ(S_OK, d->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) << "no member " << (int)id;
        return id;
    }

    // Automation requires the new value of a property to be passed as an argument named
    // DISPID_PROPERTYPUT, hence one argument that is also the one named argument. The kind chooses
    // between assigning by value and by reference.
    HRESULT Put(IDispatch* d, DISPID id, VARIANT* value, WORD kind = DISPATCH_PROPERTYPUT) {
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS dp = {value, &named, 1, 1};
        return d->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, kind, &dp, nullptr, nullptr, nullptr);
    }

    // The result is written over without being freed, so callers clear a variant that owns a
    // string or an object before using it again.
    HRESULT Get(IDispatch* d, DISPID id, VARIANT* result) {
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        return d->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET, &none, result,
                         nullptr, nullptr);
    }

    // The caller lists arguments in reverse, as DISPPARAMS expects: for Move(x, y, text) that is
    // {text, y, x}. The vector holds shallow copies, so strings still belong to the caller's
    // variants and nothing is freed here.
    HRESULT Call(IDispatch* d, DISPID id, std::vector<VARIANT> argsLastFirst, VARIANT* result,
                 UINT* argErr = nullptr) {
        DISPPARAMS dp = {argsLastFirst.data(), nullptr, UINT(argsLastFirst.size()), 0};
        return d->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &dp, result, nullptr,
                         argErr);
    }

    std::u16string server_;
    Ref<IDispatch> control_;
    int64_t bstrsAtStart_ = 0;
};

VARIANT I4(LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

// The Automation convention for an omitted argument in a positional list: an error variant
// carrying this code. It keeps the place occupied, so the arguments around it do not shift.
VARIANT Missing() {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_ERROR;
    x.scode = DISP_E_PARAMNOTFOUND;
    return x;
}

TEST_F(ControlTest, ProgIdResolvesBothWaysThroughTheStore) {
    LPOLESTR progId = nullptr;
    ASSERT_EQ(S_OK, ProgIDFromCLSID(CLSID_XeTestCtl, &progId));
    EXPECT_EQ(std::u16string(XETESTCTL_PROGID), progId);
    CoTaskMemFree(progId);
    Create(&control_);
    // Creating one object loads exactly one module, even though the registered name differs from
    // the real file in case and extension.
    EXPECT_EQ(1, xeport::LoadedComModuleCount());
}

TEST_F(ControlTest, TypeInformationDescribesEnumPropertiesAndMethod) {
    Create(&control_);
    UINT count = 0;
    ASSERT_EQ(S_OK, control_->GetTypeInfoCount(&count));
    ASSERT_EQ(1u, count);
    Ref<ITypeInfo> ti;
    ASSERT_EQ(S_OK, control_->GetTypeInfo(0, 0, ti.Out()));
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(S_OK, ti->GetTypeAttr(&ta));
    EXPECT_EQ(TKIND_DISPATCH, ta->typekind);
    EXPECT_TRUE(IsEqualIID(DIID_DXeTestCtl, ta->guid));
    ti->ReleaseTypeAttr(ta);

    // Functions by identifier and kind.
    struct Found {
        const FUNCDESC* get = nullptr;
        const FUNCDESC* put = nullptr;
        const FUNCDESC* putref = nullptr;
        const FUNCDESC* func = nullptr;
    };
    // Walks the indices until GetFuncDesc fails, which marks the end of the list. One member
    // identifier can occur several times, once per kind of access, so each match is sorted by its
    // kind; a kind that is absent stays null.
    auto find = [&](MEMBERID id) {
        Found f;
        for (UINT i = 0;; ++i) {
            FUNCDESC* fd = nullptr;
            if (FAILED(ti->GetFuncDesc(i, &fd)))
                break;
            if (fd->memid == id) {
                (fd->invkind == INVOKE_PROPERTYGET     ? f.get
                 : fd->invkind == INVOKE_PROPERTYPUT   ? f.put
                 : fd->invkind == INVOKE_PROPERTYPUTREF ? f.putref
                                                        : f.func) = fd;
            }
        }
        return f;
    };

    // An enumeration: Mode's value type refers to XeTestMode and its constants.
    Found mode = find(DISPID_XT_MODE);
    ASSERT_TRUE(mode.get && mode.put);
    // A user-defined type is given only as a reference handle. The handle has meaning only for the
    // type information it came from, so ti has to resolve it.
    ASSERT_EQ(VT_USERDEFINED, mode.get->elemdescFunc.tdesc.vt);
    Ref<ITypeInfo> en;
    ASSERT_EQ(S_OK, ti->GetRefTypeInfo(mode.get->elemdescFunc.tdesc.hreftype, en.Out()));
    ASSERT_EQ(S_OK, en->GetTypeAttr(&ta));
    EXPECT_EQ(TKIND_ENUM, ta->typekind);
    // Fatal on a mismatch, because the loop below reads exactly four constants.
    ASSERT_EQ(4, ta->cVars);
    en->ReleaseTypeAttr(ta);
    const char16_t* names[] = {u"tmNone", u"tmFirst", u"tmSecond", u"tmBoth"};
    for (UINT i = 0; i < 4; ++i) {
        VARDESC* vd = nullptr;
        ASSERT_EQ(S_OK, en->GetVarDesc(i, &vd));
        EXPECT_EQ(VAR_CONST, vd->varkind);
        EXPECT_EQ(VT_I4, vd->lpvarValue->vt);
        // The constants run from 0 to 3 in declaration order, so the index doubles as the expected
        // value: tmSecond is at index 2 and has the value 2.
        EXPECT_EQ(LONG(i), vd->lpvarValue->lVal);
        Bstr name;
        UINT got = 0;
        ASSERT_EQ(S_OK, en->GetNames(vd->memid, &name.b, 1, &got));
        EXPECT_EQ(names[i], name.str());
        en->ReleaseVarDesc(vd);
    }

    // A property with put and putref, of a font interface type (pointer to the
    // standard IFontDisp, a dispatch interface).
    Found font = find(DISPID_XT_FONT);
    ASSERT_TRUE(font.get && font.put && font.putref);
    EXPECT_EQ(VT_PTR, font.get->elemdescFunc.tdesc.vt);
    // One more step than for the enumeration: the property type is a pointer, what it points to is
    // the user-defined type, and only that carries the handle. The reference points into the
    // function description and copies nothing.
    const TYPEDESC& pointee = *font.get->elemdescFunc.tdesc.lptdesc;
    ASSERT_EQ(VT_USERDEFINED, pointee.vt);
    Ref<ITypeInfo> fontType;
    ASSERT_EQ(S_OK, ti->GetRefTypeInfo(pointee.hreftype, fontType.Out()));
    Bstr fontName;
    // MEMBERID_NIL asks for the name of the type itself instead of one of its members.
    ASSERT_EQ(S_OK, fontType->GetDocumentation(MEMBERID_NIL, &fontName.b, nullptr, nullptr, nullptr));
    EXPECT_EQ(u"IFontDisp", fontName.str());
    EXPECT_EQ(1, font.putref->cParams);

    // A method with an optional and a by-reference parameter.
    Found move = find(DISPID_XT_MOVE);
    ASSERT_TRUE(move.func);
    const FUNCDESC* fd = move.func;
    EXPECT_EQ(FUNC_DISPATCH, fd->funckind);
    EXPECT_EQ(VT_BOOL, fd->elemdescFunc.tdesc.vt);
    // The parameters are x, y and text. The BOOL result is described by elemdescFunc and is not
    // counted here.
    ASSERT_EQ(3, fd->cParams);
    EXPECT_EQ(VT_I4, fd->lprgelemdescParam[0].tdesc.vt);
    EXPECT_EQ(VT_VARIANT, fd->lprgelemdescParam[1].tdesc.vt);
    EXPECT_TRUE(fd->lprgelemdescParam[1].paramdesc.wParamFlags & PARAMFLAG_FOPT);
    EXPECT_EQ(VT_PTR, fd->lprgelemdescParam[2].tdesc.vt);
    EXPECT_EQ(VT_BSTR, fd->lprgelemdescParam[2].tdesc.lptdesc->vt);
    EXPECT_EQ(PARAMFLAG_FIN | PARAMFLAG_FOUT, fd->lprgelemdescParam[2].paramdesc.wParamFlags);
    BSTR moveNames[4] = {};
    UINT got = 0;
    ASSERT_EQ(S_OK, ti->GetNames(DISPID_XT_MOVE, moveNames, 4, &got));
    // The method's own name comes first and its three parameters follow, so text is at index 3.
    ASSERT_EQ(4u, got);
    EXPECT_EQ(u"Move", Text(moveNames[0]));
    EXPECT_EQ(u"text", Text(moveNames[3]));
    // The array starts as nulls and freeing a null BSTR does nothing, so the loop needs no check.
    for (BSTR b : moveNames)
        SysFreeString(b);

    // The class, found through the registered library: default and source interfaces.
    Ref<ITypeLib> lib;
    ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_XeTestCtlLib, 1, 0, 0, lib.Out()));
    Ref<ITypeInfo> coclass;
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(CLSID_XeTestCtl, coclass.Out()));
    ASSERT_EQ(S_OK, coclass->GetTypeAttr(&ta));
    EXPECT_EQ(TKIND_COCLASS, ta->typekind);
    // Index 0 is the interface the control implements and index 1 the one it calls on its sinks;
    // the calls below use index 1.
    ASSERT_EQ(2, ta->cImplTypes);
    coclass->ReleaseTypeAttr(ta);
    INT flags = 0;
    HREFTYPE href = 0;
    ASSERT_EQ(S_OK, coclass->GetImplTypeFlags(1, &flags));
    EXPECT_EQ(IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE, flags);
    ASSERT_EQ(S_OK, coclass->GetRefTypeOfImplType(1, &href));
    Ref<ITypeInfo> events;
    ASSERT_EQ(S_OK, coclass->GetRefTypeInfo(href, events.Out()));
    ASSERT_EQ(S_OK, events->GetTypeAttr(&ta));
    EXPECT_TRUE(IsEqualIID(DIID_DXeTestCtlEvents, ta->guid));
    EXPECT_EQ(2, ta->cFuncs);
    events->ReleaseTypeAttr(ta);
    FUNCDESC* before = nullptr;
    ASSERT_EQ(S_OK, events->GetFuncDesc(0, &before));
    // The veto parameter is declared as a pointer to BOOL, which the sink receives as a
    // by-reference BOOL. It is parameter 1 here but argument 0 there, since arguments arrive in
    // reverse.
    EXPECT_EQ(VT_PTR, before->lprgelemdescParam[1].tdesc.vt);
    EXPECT_EQ(VT_BOOL, before->lprgelemdescParam[1].tdesc.lptdesc->vt);

    // The registration that finds an interface's library by its identifier.
    std::u16string itf = u"Interface\\" + GuidText(DIID_DXeTestCtl);
    HKEY key = nullptr;
    // HKEY_CLASSES_ROOT includes the current user's classes, so the per-user registration from
    // SetUp is visible here.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT, (itf + u"\\TypeLib").c_str(), 0,
                                           KEY_READ, &key));
    WCHAR buf[64];
    // The size is in bytes, not characters, for both the buffer and the returned length.
    DWORD cb = sizeof buf;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, u"Version", nullptr, nullptr, (LPBYTE)buf, &cb));
    EXPECT_EQ(std::u16string(u"1.0"), buf);
    RegCloseKey(key);
}

TEST_F(ControlTest, InvokeConvertsArgumentsInReverseOrderAndWritesBack) {
    Create(&control_);
    IDispatch* d = control_.get();
    // The declared name is "Move"; asking in capitals shows that the lookup ignores case.
    const DISPID move = Id(d, u"MOVE");
    ASSERT_EQ(DISPID_XT_MOVE, move);

    // Move(5, <omitted>, text): y defaults to x; text comes back extended.
    BSTR text = SysAllocString(u"start");
    VARIANT byref;
    VariantInit(&byref);
    byref.vt = VT_BYREF | VT_BSTR;
    // The variant points at the local variable, so the method can replace the string in place.
    // Every later call extends the same text, and the variable has to be read again after each
    // one.
    byref.pbstrVal = &text;
    Var result;
    ASSERT_EQ(S_OK, Call(d, move, {byref, Missing(), I4(5)}, &result.v));
    EXPECT_EQ(VT_BOOL, result.v.vt);
    EXPECT_EQ(VARIANT_TRUE, result.v.boolVal);
    EXPECT_EQ(u"start@5,5", Text(text));

    // A text where a long is declared is converted; y given as a text too.
    Var x(u"7"), y(u"9");
    VariantClear(&result.v);
    // The last element is the first parameter: x is "7" and y is "9", which appends "@7,9".
    ASSERT_EQ(S_OK, Call(d, move, {byref, y.v, x.v}, &result.v));
    EXPECT_EQ(u"start@5,5@7,9", Text(text));

    // Named arguments: text by its parameter identifier, y omitted entirely.
    LPOLESTR names[2] = {const_cast<LPOLESTR>(u"Move"), const_cast<LPOLESTR>(u"Text")};
    DISPID ids[2];
    ASSERT_EQ(S_OK, d->GetIDsOfNames(IID_NULL, names, 2, 0, ids));
    // A parameter's identifier is its position in the declaration, counted from 0: x is 0, y is 1
    // and text is 2.
    EXPECT_EQ(2, ids[1]);
    VARIANT named[2] = {byref, I4(1)};
    // Named arguments come first in the array, so the single identifier belongs to element 0, the
    // text. The remaining element is positional and becomes x = 1; y is absent and takes the value
    // of x, which appends "@1,1".
    DISPPARAMS dp = {named, &ids[1], 2, 1};
    ASSERT_EQ(S_OK, d->Invoke(move, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr));
    EXPECT_EQ(u"start@5,5@7,9@1,1", Text(text));

    // Faults are reported with the index of the argument at fault.
    UINT argErr = 99;
    Var bad(u"abc");
    EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(d, move, {byref, Missing(), bad.v}, nullptr, &argErr));
    // The index counts in the reversed array: x is declared first but sits at position 2.
    EXPECT_EQ(2u, argErr);
    Var notByRef(u"plain");
    // The text parameter must be written back, so a plain string is refused although its type is
    // otherwise right.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(d, move, {notByRef.v, Missing(), I4(1)}, nullptr, &argErr));
    EXPECT_EQ(0u, argErr);
    // No arguments at all are too few, and the four in the next call exceed the three declared.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(d, move, {}, nullptr));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(d, move, {byref, I4(1), I4(2), I4(3)}, nullptr));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(d, 999, {}, nullptr));
    // The calls may have replaced the string, so the variable's current value is the one to free,
    // once.
    SysFreeString(text);

    // A default value fills an omitted trailing parameter.
    const DISPID sum = Id(d, u"Sum");
    VariantClear(&result.v);
    ASSERT_EQ(S_OK, Call(d, sum, {I4(1)}, &result.v));
    // The omitted second parameter counts as 10, so 1 gives 11; with both given, 1 + 2 is 3.
    EXPECT_EQ(11, result.v.lVal);
    ASSERT_EQ(S_OK, Call(d, sum, {I4(2), I4(1)}, &result.v));
    EXPECT_EQ(3, result.v.lVal);
}

TEST_F(ControlTest, PropertiesTakePutAndPutRef) {
    Create(&control_);
    IDispatch* d = control_.get();

    // A property held as a variable, and an enumeration given as text.
    Var caption(u"Hello");
    ASSERT_EQ(S_OK, Put(d, DISPID_XT_CAPTION, &caption.v));
    Var got;
    ASSERT_EQ(S_OK, Get(d, DISPID_XT_CAPTION, &got.v));
    EXPECT_EQ(u"Hello", Text(got.v.bstrVal));
    Var two(u"2");
    ASSERT_EQ(S_OK, Put(d, DISPID_XT_MODE, &two.v));
    VariantClear(&got.v);
    ASSERT_EQ(S_OK, Get(d, DISPID_XT_MODE, &got.v));
    // The text was converted on the way in, so the property reads back as a number.
    EXPECT_EQ(VT_I4, got.v.vt);
    EXPECT_EQ(2, got.v.lVal);
    Var seven(7);
    EXPECT_EQ(E_INVALIDARG, Put(d, DISPID_XT_MODE, &seven.v)); // the member's own failure
    Var ro(u"x");
    // FontName has no put function, so the assignment finds no matching member even though the
    // identifier exists for reading.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Put(d, DISPID_XT_FONTNAME, &ro.v));

    // Put copies the font's value; putref keeps the object itself.
    auto* arial = new ValueObject(u"Arial");
    VARIANT f;
    VariantInit(&f);
    f.vt = VT_DISPATCH;
    f.pdispVal = arial;
    ASSERT_EQ(S_OK, Put(d, DISPID_XT_FONT, &f, DISPATCH_PROPERTYPUT));
    VariantClear(&got.v);
    ASSERT_EQ(S_OK, Get(d, DISPID_XT_FONTNAME, &got.v));
    EXPECT_EQ(u"Arial", Text(got.v.bstrVal));
    VariantClear(&got.v);
    ASSERT_EQ(S_OK, Get(d, DISPID_XT_FONT, &got.v));
    EXPECT_EQ(VT_DISPATCH, got.v.vt);
    // After a put by value the control has the font's name but no object, so Font returns an
    // object variant with a null pointer, and the count stays at 1.
    EXPECT_EQ(nullptr, got.v.pdispVal);
    EXPECT_EQ(1u, arial->refs.load());

    ASSERT_EQ(S_OK, Put(d, DISPID_XT_FONT, &f, DISPATCH_PROPERTYPUTREF));
    VariantClear(&got.v);
    ASSERT_EQ(S_OK, Get(d, DISPID_XT_FONT, &got.v));
    EXPECT_EQ(static_cast<IDispatch*>(arial), got.v.pdispVal);
    // The variant holds a reference of its own; without this clear the count below would be 3.
    VariantClear(&got.v);
    EXPECT_EQ(2u, arial->refs.load()); // ours and the control's
    // Gives up the test's reference. The control's goes when TearDown releases it, and the check
    // for live test objects there depends on both.
    arial->Release();
}

TEST_F(ControlTest, EventReachesSinkWhoseByRefBoolVetoes) {
    Create(&control_);
    Ref<IConnectionPointContainer> cpc;
    ASSERT_EQ(S_OK, control_->QueryInterface(IID_IConnectionPointContainer, cpc.OutVoid()));
    Ref<IConnectionPoint> cp;
    // Only the event interface has a connection point, so any other identifier, here a property
    // bag's, is refused.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, cpc->FindConnectionPoint(IID_IPropertyBag, cp.Out()));
    ASSERT_EQ(S_OK, cpc->FindConnectionPoint(DIID_DXeTestCtlEvents, cp.Out()));
    IID iid;
    ASSERT_EQ(S_OK, cp->GetConnectionInterface(&iid));
    EXPECT_TRUE(IsEqualIID(DIID_DXeTestCtlEvents, iid));

    auto* sink = new Sink;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, cp->Advise(sink, &cookie));
    EXPECT_NE(0u, cookie);
    Ref<IEnumConnections> en;
    ASSERT_EQ(S_OK, cp->EnumConnections(en.Out()));
    CONNECTDATA cd[2];
    ULONG fetched = 0;
    // Two entries are requested and one exists, so the call delivers it and returns S_FALSE, which
    // still counts as success.
    EXPECT_EQ(S_FALSE, en->Next(2, cd, &fetched));
    ASSERT_EQ(1u, fetched);
    EXPECT_EQ(cookie, cd[0].dwCookie);
    // The enumerator hands out a counted reference; kept, it would spoil the sink's count at the
    // end.
    cd[0].pUnk->Release();
    en.Reset();

    const DISPID fire = Id(control_.get(), u"Fire");
    Var veto(u"veto"), ok(u"ok"), result, caption;
    ASSERT_EQ(S_OK, Call(control_.get(), fire, {veto.v}, &result.v));
    // Fire returns whether the change was vetoed. The caption still has its initial text, so the
    // veto stopped the change and was not merely reported.
    EXPECT_EQ(VARIANT_TRUE, result.v.boolVal);
    ASSERT_EQ(S_OK, Get(control_.get(), DISPID_XT_CAPTION, &caption.v));
    EXPECT_EQ(u"Untitled", Text(caption.v.bstrVal));

    ASSERT_EQ(S_OK, Call(control_.get(), fire, {ok.v}, &result.v));
    EXPECT_EQ(VARIANT_FALSE, result.v.boolVal);
    VariantClear(&caption.v);
    ASSERT_EQ(S_OK, Get(control_.get(), DISPID_XT_CAPTION, &caption.v));
    EXPECT_EQ(u"ok", Text(caption.v.bstrVal));
    // The vetoed Fire raises only the before event, while the accepted one raises before and then
    // changed: three calls in all.
    EXPECT_EQ((std::vector<DISPID>{DISPID_XTE_BEFORECHANGE, DISPID_XTE_BEFORECHANGE,
                                   DISPID_XTE_CHANGED}),
              sink->calls);
    EXPECT_EQ((std::vector<std::u16string>{u"veto", u"ok"}), sink->reasons);

    ASSERT_EQ(S_OK, cp->Unadvise(cookie));
    // A cookie is good for one disconnect; using it again finds no connection.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, cp->Unadvise(cookie));
    ASSERT_EQ(S_OK, Call(control_.get(), fire, {veto.v}, &result.v));
    EXPECT_EQ(VARIANT_FALSE, result.v.boolVal); // nobody vetoes any more
    EXPECT_EQ(3u, sink->calls.size());
    // Only the test's own reference is left, so disconnecting made the control release the sink.
    EXPECT_EQ(1u, sink->refs.load());
    sink->Release();
}

// Stores one set of values and reads it back through three persistence interfaces, each time into
// a new control, so nothing can pass by being left over from the original.
TEST_F(ControlTest, StateSurvivesStreamMemoryAndPropertyBag) {
    Create(&control_);
    IDispatch* d = control_.get();
    Var caption(u"Saved"), mode(3), value(42);
    ASSERT_EQ(S_OK, Put(d, DISPID_XT_CAPTION, &caption.v));
    ASSERT_EQ(S_OK, Put(d, DISPID_XT_MODE, &mode.v));
    ASSERT_EQ(S_OK, Put(d, DISPID_XT_VALUE, &value.v));

    Ref<IPersistStreamInit> psi;
    ASSERT_EQ(S_OK, control_->QueryInterface(IID_IPersistStreamInit, psi.OutVoid()));
    CLSID cls;
    ASSERT_EQ(S_OK, psi->GetClassID(&cls));
    EXPECT_TRUE(IsEqualCLSID(CLSID_XeTestCtl, cls));
    // The three puts above changed the state, so it counts as unsaved.
    EXPECT_EQ(S_OK, psi->IsDirty());
    Ref<IStream> stream;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()));
    // TRUE asks the control to clear its dirty flag after saving, which the next check confirms.
    ASSERT_EQ(S_OK, psi->Save(stream.get(), TRUE));
    EXPECT_EQ(S_FALSE, psi->IsDirty());

    // Shared by all three routes. An assertion that fails inside returns from the lambda only, and
    // the test itself continues.
    auto check = [&](IDispatch* other) {
        Var c, m, v;
        ASSERT_EQ(S_OK, Get(other, DISPID_XT_CAPTION, &c.v));
        ASSERT_EQ(S_OK, Get(other, DISPID_XT_MODE, &m.v));
        ASSERT_EQ(S_OK, Get(other, DISPID_XT_VALUE, &v.v));
        EXPECT_EQ(u"Saved", Text(c.v.bstrVal));
        EXPECT_EQ(3, m.v.lVal);
        EXPECT_EQ(42, v.v.lVal);
    };

    // Through IPersistStreamInit, from the start of the same stream.
    Ref<IDispatch> second;
    Create(&second);
    Ref<IPersistStreamInit> psi2;
    ASSERT_EQ(S_OK, second->QueryInterface(IID_IPersistStreamInit, psi2.OutVoid()));
    ASSERT_EQ(S_OK, psi2->InitNew());
    LARGE_INTEGER zero{};
    // Saving left the position at the end of the data, so the stream must be rewound before
    // loading.
    ASSERT_EQ(S_OK, stream->Seek(zero, STREAM_SEEK_SET, nullptr));
    ASSERT_EQ(S_OK, psi2->Load(stream.get()));
    check(second.get());

    // Through IPersistMemory, from the bytes of the stream's block.
    HGLOBAL mem = nullptr;
    // The stream keeps ownership of the block, since it was created to free it on release. The
    // bytes are therefore copied below and the handle is not freed here.
    ASSERT_EQ(S_OK, GetHGlobalFromStream(stream.get(), &mem));
    STATSTG st{};
    // The stream's size is the length of what was written; the memory block itself may be larger.
    ASSERT_EQ(S_OK, stream->Stat(&st, STATFLAG_NONAME));
    // The block is locked twice in this expression, once for each end of the range, so two unlocks
    // follow.
    std::vector<BYTE> bytes((BYTE*)GlobalLock(mem), (BYTE*)GlobalLock(mem) + st.cbSize.QuadPart);
    GlobalUnlock(mem);
    GlobalUnlock(mem);
    Ref<IDispatch> third;
    Create(&third);
    Ref<IPersistMemory> pm;
    ASSERT_EQ(S_OK, third->QueryInterface(IID_IPersistMemory, pm.OutVoid()));
    ASSERT_EQ(S_OK, pm->Load(bytes.data(), ULONG(bytes.size())));
    check(third.get());
    ULONG size = 0;
    ASSERT_EQ(S_OK, pm->GetSizeMax(&size));
    // The maximum size is exact for this state, which lets the saved copy be compared byte for
    // byte, and one byte less is refused below.
    EXPECT_EQ(bytes.size(), size);
    std::vector<BYTE> again(size);
    ASSERT_EQ(S_OK, pm->Save(again.data(), FALSE, size));
    EXPECT_EQ(bytes, again);
    EXPECT_EQ(E_INVALIDARG, pm->Save(again.data(), FALSE, size - 1));

    // A damaged record changes nothing.
    Ref<IPersistStreamInit> psi3;
    ASSERT_EQ(S_OK, third->QueryInterface(IID_IPersistStreamInit, psi3.OutVoid()));
    // Returns the control to its defaults first. Had the damaged load applied any caption, "Saved"
    // would show in place of "Untitled".
    ASSERT_EQ(S_OK, psi3->InitNew());
    // The record is cut by its last byte, so reading runs out before the end.
    EXPECT_EQ(STG_E_READFAULT, pm->Load(bytes.data(), ULONG(bytes.size() - 1)));
    Var c;
    ASSERT_EQ(S_OK, Get(third.get(), DISPID_XT_CAPTION, &c.v));
    EXPECT_EQ(u"Untitled", Text(c.v.bstrVal));

    // Through IPersistPropertyBag with a bag in memory.
    Ref<IPropertyBag> bag;
    ASSERT_EQ(S_OK, xeport::CreateMemoryPropertyBag(bag.Out()));
    Ref<IPersistPropertyBag> ppb;
    ASSERT_EQ(S_OK, control_->QueryInterface(IID_IPersistPropertyBag, ppb.OutVoid()));
    // The first TRUE clears the dirty flag and the second asks for all properties, including those
    // still at their defaults.
    ASSERT_EQ(S_OK, ppb->Save(bag.get(), TRUE, TRUE));
    Var fromBag;
    ASSERT_EQ(S_OK, bag->Read(u"caption", &fromBag.v, nullptr));
    EXPECT_EQ(u"Saved", Text(fromBag.v.bstrVal));
    Ref<IDispatch> fourth;
    Create(&fourth);
    Ref<IPersistPropertyBag> ppb4;
    ASSERT_EQ(S_OK, fourth->QueryInterface(IID_IPersistPropertyBag, ppb4.OutVoid()));
    // The null argument is the error log, which the caller may leave out.
    ASSERT_EQ(S_OK, ppb4->Load(bag.get(), nullptr));
    check(fourth.get());
}

} // namespace
