// Automation of command targets: dispatch maps reached by identifier and by name,
// argument conversion and by-reference arguments, refusals and dispatch
// exceptions, reference counting, type information through the cache, and class
// factories holding their module.
#include <xeport/mfcdisp.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// {5D7A4C31-8E2B-4F60-9A1D-3C0B7E6F2A10}
const GUID kLib = {0x5D7A4C31, 0x8E2B, 0x4F60, {0x9A, 0x1D, 0x3C, 0x0B, 0x7E, 0x6F, 0x2A, 0x10}};
const GUID kIface = {0x5D7A4C31, 0x8E2B, 0x4F60, {0x9A, 0x1D, 0x3C, 0x0B, 0x7E, 0x6F, 0x2A, 0x11}};
// Must equal the numbers spelled out in IMPLEMENT_OLECREATE_EX for Made below, since the factory
// is looked up by this value.
const GUID kClass = {0x5D7A4C31, 0x8E2B, 0x4F60, {0x9A, 0x1D, 0x3C, 0x0B, 0x7E, 0x6F, 0x2A, 0x12}};

// Live Sample and Made objects together. Constructors and destructors keep it, so a leaked or
// doubly released reference shows as a count other than the expected one.
int g_alive = 0;

// Has a map of its own with one member, to show that a derived class's map falls back on its
// base's.
class Base : public CCmdTarget {
public:
    LONG BaseOnly() { return 77; }
    DECLARE_DISPATCH_MAP()
};

BEGIN_DISPATCH_MAP(Base, CCmdTarget)
DISP_FUNCTION_ID(Base, "BaseOnly", 900, BaseOnly, VT_I4, VTS_NONE)
END_DISPATCH_MAP()

class Sample : public Base {
public:
    // Automation has to be enabled before GetIDispatch is asked for the object's interface.
    Sample() {
        EnableAutomation();
        ++g_alive;
    }
    ~Sample() override { --g_alive; }

    // Leaves a trace of the converted arguments and returns a new string. With 7, "x" and FALSE it
    // records "7F" and returns "x-". The caller owns the returned BSTR, which travels in the
    // result VARIANT.
    BSTR Join(LONG n, LPCOLESTR text, BOOL flag) {
        calls.push_back(std::to_string(n) + (flag ? "T" : "F"));
        std::u16string s = text;
        s += flag ? u"+" : u"-";
        return SysAllocString(s.c_str());
    }
    LONG GetCount() { return count; }
    void SetCount(LONG v) { count = v; }
    BSTR GetName() { return SysAllocString(u"sample"); }
    std::u16string GetItem(LONG i) { return i >= 0 && i < 3 ? std::u16string(1, (char16_t)(u'a' + i)) : u""; }
    // Records the index and, by an "x", that the text was not empty: index 1 with "v" gives
    // "item1x".
    void SetItem(LONG i, LPCOLESTR v) { calls.push_back("item" + std::to_string(i) + (v[0] ? "x" : "")); }
    // Changes each argument through its pointer. The old string and the old VARIANT content belong
    // to the caller's storage, so they are freed before being overwritten; otherwise they would
    // leak.
    void Refs(BOOL* flag, LONG* value, BSTR* text, VARIANT* any) {
        *flag = !*flag;
        *value += 1;
        SysFreeString(*text);
        *text = SysAllocString(u"out");
        VariantClear(any);
        V_VT(any) = VT_I4;
        V_I4(any) = 42;
    }
    // An omitted optional VARIANT arrives as VT_ERROR holding DISP_E_PARAMNOTFOUND. Adding 1000
    // for a real argument makes the two cases distinct: 5 alone gives 5, 5 with 0 gives 1005.
    LONG Optional(LONG a, const VARIANT& b) {
        return V_VT(&b) == VT_ERROR && V_ERROR(&b) == DISP_E_PARAMNOTFOUND ? a : a + 1000;
    }
    void Fail() { XeThrowOleDispatchScode(E_ACCESSDENIED, u"no way"); }
    // TRUE adds a reference, which the result VARIANT then owns and gives back when it is cleared.
    LPDISPATCH Self() { return GetIDispatch(TRUE); }
    void OnLevelChanged() { ++levelChanges; }
    LONG First() { return 1; }
    LONG Second() { return 2; }

    // Names the dispatch interface: QueryInterface answers to this identifier, and the type
    // information handed out carries it.
    BOOL GetDispatchIID(IID* iid) override {
        *iid = kIface;
        return TRUE;
    }
    // Builds the library anew on each call and counts the calls, so a test can tell whether the
    // cache spared a second load. It describes Join alone; the other members can be found only
    // through the dispatch map.
    HRESULT GetTypeLib(LCID, ITypeLib** out) override {
        ++libLoads;
        xeport::TypeLibBuilder b(u"SampleLib", kLib, 1, 0);
        b.AddDispInterface(u"ISample", kIface)
            .AddMethod(1, u"BSTR", u"Join", {{u"long", u"n"}, {u"BSTR", u"text"}, {u"VARIANT_BOOL", u"flag"}});
        return b.Create(out);
    }
    CTypeLibCache* GetTypeLibCache() override { return &cache; }

    LONG count = 0;
    // A LONG in the class but VT_I2 in the map, so a get answers with VT_I2.
    LONG level = 5;
    std::u16string label = u"lbl";
    int levelChanges = 0;
    int libLoads = 0;
    std::vector<std::string> calls;
    CTypeLibCache cache;
    DECLARE_DISPATCH_MAP()
};

// Binds names and identifiers to members, with the type each has for callers. SetNotSupported and
// GetNotSupported stand in for the missing half of a property and raise a dispatch exception.
// Naming Base as the parent keeps member 900 reachable.
BEGIN_DISPATCH_MAP(Sample, Base)
DISP_FUNCTION_ID(Sample, "Join", 1, Join, VT_BSTR, VTS_I4 VTS_BSTR VTS_BOOL)
DISP_PROPERTY_EX_ID(Sample, "Count", 2, GetCount, SetCount, VT_I4)
DISP_PROPERTY_EX_ID(Sample, "Name", 3, GetName, SetNotSupported, VT_BSTR)
DISP_PROPERTY_PARAM_ID(Sample, "Item", 4, GetItem, SetItem, VT_BSTR, VTS_I4)
DISP_FUNCTION_ID(Sample, "Refs", 5, Refs, VT_EMPTY, VTS_PBOOL VTS_PI4 VTS_PBSTR VTS_PVARIANT)
DISP_FUNCTION_ID(Sample, "Optional", 6, Optional, VT_I4, VTS_I4 VTS_VARIANT)
DISP_FUNCTION_ID(Sample, "Fail", 7, Fail, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(Sample, "Self", 8, Self, VT_DISPATCH, VTS_NONE)
DISP_PROPERTY_NOTIFY_ID(Sample, "Level", 9, level, OnLevelChanged, VT_I2)
DISP_PROPERTY_ID(Sample, "Label", 10, label, VT_BSTR)
DISP_PROPERTY_EX_ID(Sample, "WriteOnly", 11, GetNotSupported, SetCount, VT_I4)
DISP_FUNCTION_ID(Sample, "Hidden", 62, GetCount, VT_I4, VTS_NONE)
END_DISPATCH_MAP()

// Members without identifiers of their own take their position in the map.
class ByPosition : public CCmdTarget {
public:
    ByPosition() { EnableAutomation(); }
    LONG First() { return 1; }
    LONG Second() { return 2; }
    DECLARE_DISPATCH_MAP()
};

// With no identifiers given, First becomes 1 and Second 2, so reordering these entries changes
// what callers reach.
BEGIN_DISPATCH_MAP(ByPosition, CCmdTarget)
DISP_FUNCTION(ByPosition, "First", First, VT_I4, VTS_NONE)
DISP_FUNCTION(ByPosition, "Second", Second, VT_I4, VTS_NONE)
END_DISPATCH_MAP()

struct Args {
    std::vector<VARIANT> v; // last argument first, as Invoke takes them
    // A member rather than a local, because DISPPARAMS keeps its address: the Args object must
    // outlive the call made with it.
    DISPID named = DISPID_PROPERTYPUT;
    ~Args() {
        for (VARIANT& x : v) VariantClear(&x);
    }
    // Inserting at the front lets a test write arguments in reading order. I4(1).Str(u"v") ends as
    // v[0] = "v" and v[1] = 1, the reversed order Invoke expects.
    Args& I4(LONG n) {
        VARIANT x;
        VariantInit(&x);
        V_VT(&x) = VT_I4;
        V_I4(&x) = n;
        v.insert(v.begin(), x);
        return *this;
    }
    Args& Str(const char16_t* s) {
        VARIANT x;
        VariantInit(&x);
        V_VT(&x) = VT_BSTR;
        V_BSTR(&x) = SysAllocString(s);
        v.insert(v.begin(), x);
        return *this;
    }
    Args& Raw(const VARIANT& x) {
        v.insert(v.begin(), x);
        return *this;
    }
    // Points into the vector and copies nothing, so it has to be taken after the last argument is
    // added. For a put, the one named argument marks v[0] as the new value.
    DISPPARAMS Params(bool put = false) {
        return DISPPARAMS{v.empty() ? nullptr : v.data(), put ? &named : nullptr, (UINT)v.size(),
                          put ? 1u : 0u};
    }
};

// Owns what a call hands back and frees it at the end of its scope. The result has no value until
// Invoke below initialises it, so a Call must pass through there before it is destroyed.
struct Call {
    HRESULT hr;
    VARIANT result;
    EXCEPINFO excep{};
    // No argument index used here reaches 99, so a reported index of 0 can be told from an
    // untouched field.
    UINT argErr = 99;
    ~Call() {
        VariantClear(&result);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrHelpFile);
    }
};

void Invoke(IDispatch* d, DISPID id, WORD flags, Args& a, Call& c) {
    VariantInit(&c.result);
    DISPPARAMS p = a.Params(flags & DISPATCH_PROPERTYPUT);
    c.hr = d->Invoke(id, IID_NULL, 0, flags, &p, &c.result, &c.excep, &c.argErr);
}

// Gives a visible marker for any other type and for a null BSTR, so a failed comparison prints
// something readable.
std::u16string Text(const VARIANT& v) {
    return V_VT(&v) == VT_BSTR && V_BSTR(&v) ? std::u16string(V_BSTR(&v)) : u"<none>";
}

struct DispatchMap : testing::Test {
    void SetUp() override {
        sample = new Sample;
        // FALSE adds no reference: d stands for the one the object was created with, and releasing
        // it deletes the sample.
        d = sample->GetIDispatch(FALSE);
    }
    void TearDown() override {
        // A test that releases d itself sets sample to null first, which prevents a second release
        // here.
        if (sample) d->Release();
        EXPECT_EQ(g_alive, 0);
    }
    Sample* sample = nullptr;
    IDispatch* d = nullptr;
};

} // namespace

TEST_F(DispatchMap, MethodsConvertTheirArgumentsAndResults) {
    Args a;
    a.Str(u"7").Str(u"x").I4(0); // n from text, flag from a number
    Call c;
    Invoke(d, 1, DISPATCH_METHOD, a, c);
    ASSERT_EQ(c.hr, S_OK);
    EXPECT_EQ(Text(c.result), u"x-");
    EXPECT_EQ(sample->calls, std::vector<std::string>{"7F"});
    Args b;
    // The numbers 1, 2 and -1 become n = 1, the text "2" and a true flag, hence "2+".
    b.I4(1).I4(2).I4(-1);
    Call c2;
    // Callers that can't tell a method from a property pass both flags, and the method is still
    // found.
    Invoke(d, 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, b, c2);
    EXPECT_EQ(Text(c2.result), u"2+");
}

TEST_F(DispatchMap, PropertiesGetAndPut) {
    Args put;
    put.Str(u"12");
    Call c;
    Invoke(d, 2, DISPATCH_PROPERTYPUT, put, c);
    ASSERT_EQ(c.hr, S_OK);
    EXPECT_EQ(sample->count, 12);
    Args none;
    Call g;
    Invoke(d, 2, DISPATCH_PROPERTYGET, none, g);
    EXPECT_EQ(V_VT(&g.result), VT_I4);
    EXPECT_EQ(V_I4(&g.result), 12);

    // A parameterised property: the index, then the value.
    Args ip;
    // The value comes last in reading order, so it lands in v[0], where a put's named argument
    // expects it.
    ip.I4(1).Str(u"v");
    Call i;
    Invoke(d, 4, DISPATCH_PROPERTYPUT, ip, i);
    EXPECT_EQ(i.hr, S_OK);
    EXPECT_EQ(sample->calls, std::vector<std::string>{"item1x"});
    Args ig;
    ig.I4(2);
    Call ic;
    Invoke(d, 4, DISPATCH_PROPERTYGET, ig, ic);
    EXPECT_EQ(Text(ic.result), u"c");

    // Member variables, one with a notification after each put.
    Args lp;
    lp.I4(9);
    Call l;
    Invoke(d, 9, DISPATCH_PROPERTYPUT, lp, l);
    // The put stores the value and then calls OnLevelChanged once; the get further down doesn't
    // notify.
    EXPECT_EQ(sample->level, 9);
    EXPECT_EQ(sample->levelChanges, 1);
    Call lg;
    Args no;
    Invoke(d, 9, DISPATCH_PROPERTYGET, no, lg);
    EXPECT_EQ(V_VT(&lg.result), VT_I2);
    EXPECT_EQ(V_I2(&lg.result), 9);
    Call tg;
    Invoke(d, 10, DISPATCH_PROPERTYGET, no, tg);
    EXPECT_EQ(Text(tg.result), u"lbl");
    Args tp;
    tp.Str(u"new");
    Call t;
    Invoke(d, 10, DISPATCH_PROPERTYPUT, tp, t);
    EXPECT_EQ(sample->label, u"new");
}

TEST_F(DispatchMap, ByReferenceArgumentsGoBackToTheCaller) {
    VARIANT_BOOL flag = VARIANT_FALSE;
    LONG value = 41;
    BSTR text = SysAllocString(u"in");
    VARIANT any, inner;
    VariantInit(&any);
    VariantInit(&inner);
    V_VT(&inner) = VT_BSTR;
    V_BSTR(&inner) = SysAllocString(u"old");
    V_VT(&any) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&any) = &inner;
    VARIANT a[4];
    for (VARIANT& x : a) VariantInit(&x);
    // Arguments are stored last first, so a[3] is the flag, Refs' first parameter, and a[0] its
    // last.
    V_VT(&a[3]) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&a[3]) = &flag;
    V_VT(&a[2]) = VT_I4 | VT_BYREF;
    V_I4REF(&a[2]) = &value;
    V_VT(&a[1]) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&a[1]) = &text;
    a[0] = any;
    DISPPARAMS p = {a, nullptr, 4, 0};
    // The result, exception and argument index pointers may all be null.
    EXPECT_EQ(d->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(std::u16string(text), u"out");
    // Refs cleared "old" and left a plain number, so inner holds nothing that needs freeing. The
    // text does: it now points to a string allocated by Refs.
    EXPECT_EQ(V_VT(&inner), VT_I4);
    EXPECT_EQ(V_I4(&inner), 42);
    SysFreeString(text);

    // A by-reference value inside a VARIANT reference is converted in place.
    VARIANT b[4], vb, vl, vs, vv;
    for (VARIANT* x : {&vb, &vl, &vs, &vv}) VariantInit(x);
    V_VT(&vb) = VT_I4; // no BOOL: becomes one
    V_I4(&vb) = 0;
    V_VT(&vl) = VT_I2;
    V_I2(&vl) = 1;
    V_VT(&vs) = VT_BSTR;
    V_BSTR(&vs) = SysAllocString(u"s");
    // Listed in the reversed order of the arguments, so b[3] refers to vb, the flag.
    VARIANT* inner2[] = {&vv, &vs, &vl, &vb};
    for (int i = 0; i < 4; ++i) {
        VariantInit(&b[i]);
        V_VT(&b[i]) = VT_VARIANT | VT_BYREF;
        V_VARIANTREF(&b[i]) = inner2[i];
    }
    DISPPARAMS q = {b, nullptr, 4, 0};
    EXPECT_EQ(d->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &q, nullptr, nullptr, nullptr), S_OK);
    // The I4 0 was first turned into a false BOOL and then inverted by Refs; likewise the I2 1
    // became an I4 and was raised to 2. Both the new types and the new values stay in the caller's
    // variables.
    EXPECT_EQ(V_VT(&vb), VT_BOOL);
    EXPECT_EQ(V_BOOL(&vb), VARIANT_TRUE);
    EXPECT_EQ(V_VT(&vl), VT_I4);
    EXPECT_EQ(V_I4(&vl), 2);
    EXPECT_EQ(std::u16string(V_BSTR(&vs)), u"out");
    EXPECT_EQ(V_I4(&vv), 42);
    VariantClear(&vs);
}

TEST_F(DispatchMap, RefusalsAndTheirCodes) {
    // Each row is one refused call: its arguments in reading order and the code expected. Join
    // needs three arguments and Count's getter takes none, which gives the "too few" and "too
    // many" rows.
    struct Case {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<LONG> args;
        HRESULT hr;
    } cases[] = {
        {"unknown member", 1234, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        {"too many", 2, DISPATCH_PROPERTYGET, {1}, DISP_E_BADPARAMCOUNT},
        {"too few", 1, DISPATCH_METHOD, {1}, DISP_E_PARAMNOTOPTIONAL},
        {"put on a method", 1, DISPATCH_PROPERTYPUT, {1, 2, 3}, DISP_E_MEMBERNOTFOUND},
        {"put without value", 2, DISPATCH_PROPERTYPUT, {}, DISP_E_PARAMNOTOPTIONAL},
        {"no way to call", 2, 0, {}, DISP_E_MEMBERNOTFOUND},
    };
    for (const Case& k : cases) {
        Args a;
        for (LONG n : k.args) a.I4(n);
        Call c;
        Invoke(d, k.id, k.flags, a, c);
        EXPECT_EQ(c.hr, k.hr) << k.what;
    }
    // A text that is no number: the argument's index (from the last) is reported.
    Args bad;
    // "maybe" can't become a BOOL. As the last argument it sits at position 0 of the reversed
    // array, and that is the index reported.
    bad.I4(1).Str(u"x").Str(u"maybe");
    Call c;
    Invoke(d, 1, DISPATCH_METHOD, bad, c);
    EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(c.argErr, 0u);
    // Named arguments other than a put's value.
    Args n;
    n.I4(1);
    VARIANT one;
    VariantInit(&one);
    V_VT(&one) = VT_I4;
    // Identifier 3 isn't DISPID_PROPERTYPUT and the call is a get, so the named argument is
    // refused.
    DISPID named = 3;
    DISPPARAMS p = {&one, &named, 1, 1};
    EXPECT_EQ(d->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYGET, &p, nullptr, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    // The interface identifier is reserved and must be IID_NULL; the refusal comes even with no
    // parameters supplied.
    EXPECT_EQ(d->Invoke(2, IID_IDispatch, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchMap, ReadOnlyAndWriteOnlyPropertiesAnswerDispatchExceptions) {
    Args put;
    put.Str(u"other");
    Call c;
    Invoke(d, 3, DISPATCH_PROPERTYPUT, put, c);
    EXPECT_EQ(c.hr, DISP_E_EXCEPTION);
    // EXCEPINFO carries its error in either wCode or scode. The scode is filled here, so wCode has
    // to be zero.
    EXPECT_EQ(c.excep.wCode, 0);
    EXPECT_EQ(c.excep.scode, CTL_E_SETNOTSUPPORTED);
    Args none;
    Call g;
    Invoke(d, 11, DISPATCH_PROPERTYGET, none, g);
    EXPECT_EQ(g.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(g.excep.scode, CTL_E_GETNOTSUPPORTED);
    EXPECT_EQ(V_VT(&g.result), VT_EMPTY);
    Call f;
    Invoke(d, 7, DISPATCH_METHOD, none, f);
    EXPECT_EQ(f.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(f.excep.scode, E_ACCESSDENIED);
    EXPECT_EQ(std::u16string(f.excep.bstrDescription), u"no way");
    // Without an EXCEPINFO the call still fails the same way.
    EXPECT_EQ(d->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              DISP_E_EXCEPTION);
}

TEST_F(DispatchMap, AMissingTrailingVariantArrivesAsNotFound) {
    Args one;
    one.I4(5);
    Call c;
    Invoke(d, 6, DISPATCH_METHOD, one, c);
    EXPECT_EQ(V_I4(&c.result), 5);
    Args two;
    // A supplied 0 is still an argument: it arrives as VT_I4 and not as "not found", so the answer
    // is 1005.
    two.I4(5).I4(0);
    Call c2;
    Invoke(d, 6, DISPATCH_METHOD, two, c2);
    EXPECT_EQ(V_I4(&c2.result), 1005);
}

TEST_F(DispatchMap, NamesFindMembersWithoutRegardToCaseAlsoOutsideTheLibrary) {
    // "join" and "COUNT" differ from the map in case only. "Hidden" is absent from the type
    // library, and "baseonly" comes from the parent's map.
    struct Case {
        const char16_t* name;
        DISPID id;
    } cases[] = {{u"join", 1}, {u"COUNT", 2}, {u"Hidden", 62}, {u"baseonly", 900}};
    for (const Case& k : cases) {
        LPOLESTR names[] = {(LPOLESTR)k.name};
        DISPID id = 0;
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, k.id);
    }
    LPOLESTR missing[] = {(LPOLESTR)u"Nope"};
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, missing, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // Parameter names come from the type information.
    LPOLESTR withParams[] = {(LPOLESTR)u"Join", (LPOLESTR)u"text", (LPOLESTR)u"zzz"};
    DISPID ids[3] = {};
    // One unknown name fails the whole call, but the array is still filled: Join is member 1,
    // "text" is parameter 1 counting from 0, and "zzz" gets DISPID_UNKNOWN.
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, withParams, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    // The member outside the library and the base's member answer by identifier.
    Args none;
    Call h;
    // Hidden is declared as a function, yet a property get reaches it too; it returns the count,
    // still 0.
    Invoke(d, 62, DISPATCH_PROPERTYGET, none, h);
    EXPECT_EQ(V_I4(&h.result), 0);
    Call b;
    Invoke(d, 900, DISPATCH_METHOD, none, b);
    EXPECT_EQ(V_I4(&b.result), 77);
}

TEST_F(DispatchMap, TypeInformationIsLoadedOnceThroughTheCache) {
    UINT n = 0;
    EXPECT_EQ(d->GetTypeInfoCount(&n), S_OK);
    EXPECT_EQ(n, 1u);
    for (int i = 0; i < 3; ++i) {
        ITypeInfo* info = nullptr;
        ASSERT_EQ(d->GetTypeInfo(0, 0, &info), S_OK);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        EXPECT_TRUE(IsEqualGUID(attr->guid, kIface));
        info->ReleaseTypeAttr(attr);
        info->Release();
    }
    // Three requests, one load: after the first, the type information came from the sample's
    // cache.
    EXPECT_EQ(sample->libLoads, 1);
    ITypeInfo* none = nullptr;
    EXPECT_EQ(d->GetTypeInfo(1, 0, &none), DISP_E_BADINDEX);
}

TEST_F(DispatchMap, TheLastReleaseDeletesAndInterfacesShareOneIdentity) {
    IUnknown* unk = nullptr;
    ASSERT_EQ(d->QueryInterface(IID_IUnknown, (void**)&unk), S_OK);
    IDispatch* byIid = nullptr;
    ASSERT_EQ(d->QueryInterface(kIface, (void**)&byIid), S_OK);
    // COM requires one IUnknown pointer per object for identity checks; here the dispatch
    // interface shares that same address.
    EXPECT_EQ((void*)unk, (void*)byIid);
    EXPECT_EQ(CCmdTarget::FromIDispatch(byIid), sample);
    IUnknown* other = nullptr;
    EXPECT_EQ(d->QueryInterface(IID_IClassFactory, (void**)&other), E_NOINTERFACE);
    // A result that is the object itself holds its own reference.
    Args none;
    {
        // The inner scope matters: Call's destructor releases the reference held by the result,
        // which would otherwise keep the object alive at the final count.
        Call s;
        Invoke(d, 8, DISPATCH_METHOD, none, s);
        EXPECT_EQ(V_DISPATCH(&s.result), d);
    }
    unk->Release();
    byIid->Release();
    EXPECT_EQ(g_alive, 1);
    d->Release();
    // Tells TearDown that the last reference is already gone.
    sample = nullptr;
    EXPECT_EQ(g_alive, 0);
}

TEST(DispatchMapPositions, MembersWithoutIdentifiersAreNumberedByPosition) {
    ByPosition* p = new ByPosition;
    IDispatch* d = p->GetIDispatch(FALSE);
    // Each member returns its own position, so the identifier doubles as the expected result. Null
    // parameters are accepted for members without arguments.
    for (LONG id = 1; id <= 2; ++id) {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, nullptr, &r, nullptr, nullptr), S_OK);
        EXPECT_EQ(V_I4(&r), id);
    }
    LPOLESTR names[] = {(LPOLESTR)u"second"};
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 2);
    d->Release();
}

namespace {

// A class made by its factory rather than by new in the test. DECLARE_DYNCREATE lets it be
// constructed from its runtime class, and DECLARE_OLECREATE_EX declares the factory belonging to
// it.
class Made : public CCmdTarget {
    DECLARE_DYNCREATE(Made)
public:
    Made() {
        EnableAutomation();
        ++g_alive;
    }
    ~Made() override { --g_alive; }
    DECLARE_OLECREATE_EX(Made)
};

IMPLEMENT_DYNCREATE(Made, CCmdTarget)
IMPLEMENT_OLECREATE_EX(Made, "XeTest.Made", 0x5D7A4C31, 0x8E2B, 0x4F60, 0x9A, 0x1D, 0x3C, 0x0B, 0x7E, 0x6F,
                       0x2A, 0x12)

int g_registered = 0;
// The body the factory declaration leaves to the class. Adding and subtracting one shows that
// registering and unregistering both get here and cancel out.
BOOL Made::MadeFactory::UpdateRegistry(BOOL bRegister) {
    g_registered += bRegister ? 1 : -1;
    return TRUE;
}

} // namespace

TEST(ClassFactories, ObjectsHoldTheirModuleAndFactoriesAnswerByClass) {
    EXPECT_TRUE(IsEqualCLSID(Made::factory.GetClassID(), kClass));
    EXPECT_EQ(std::u16string(Made::factory.GetProgID()), u"XeTest.Made");
    IClassFactory* f = nullptr;
    ASSERT_EQ(AfxDllGetClassObject(kClass, IID_IClassFactory, (void**)&f), S_OK);
    // Holding a factory pointer alone doesn't keep the module loaded; a live object or LockServer
    // does.
    EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);
    IDispatch* d = nullptr;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IDispatch, (void**)&d), S_OK);
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(AfxDllCanUnloadNow(), S_FALSE);
    // Any non-null outer object will do, since the factory refuses aggregation whatever the outer
    // object is.
    IUnknown* outer = (IUnknown*)d;
    void* none = nullptr;
    EXPECT_EQ(f->CreateInstance(outer, IID_IUnknown, &none), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(f->CreateInstance(nullptr, IID_IClassFactory, &none), E_NOINTERFACE);
    // The refused interface must not leave a half-made object behind: only the one held by d is
    // alive.
    EXPECT_EQ(g_alive, 1);
    d->Release();
    EXPECT_EQ(g_alive, 0);
    EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);
    f->LockServer(TRUE);
    EXPECT_EQ(AfxDllCanUnloadNow(), S_FALSE);
    f->LockServer(FALSE);
    f->Release();
    EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);
    const GUID unknown = {1, 2, 3, {4}};
    EXPECT_EQ(AfxDllGetClassObject(unknown, IID_IClassFactory, (void**)&f), CLASS_E_CLASSNOTAVAILABLE);

    EXPECT_TRUE(AfxOleUpdateRegistryAll(TRUE));
    EXPECT_EQ(g_registered, 1);
    EXPECT_TRUE(AfxOleUpdateRegistryAll(FALSE));
    EXPECT_EQ(g_registered, 0);

    // Registered for the process, the class is made by CoCreateInstance.
    ASSERT_TRUE(Made::factory.Register());
    // Register makes the class known to CoCreateInstance within this process. After Revoke the
    // same request has to fail, so the registration doesn't outlive the test.
    ASSERT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, (void**)&d), S_OK);
    d->Release();
    Made::factory.Revoke();
    EXPECT_NE(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, (void**)&d), S_OK);
}
