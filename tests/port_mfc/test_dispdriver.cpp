// Dispatch drivers: typed arguments in the order the member takes them, results
// of each type, property puts, references given and taken, and failures thrown as
// dispatch exceptions.
#include <xeport/mfcdriver.h>
#include <xeport/oleauto.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An object whose members answer by identifier and remember what they got.
class Probe : public IDispatch {
public:
    // The count starts at one for whoever holds the Probe itself. Release just counts down and
    // deletes nothing, so a Probe can live on the stack and its count can still be read after a
    // driver lets go.
    LONG refs = 1;
    std::vector<VARIANT> got; // the last call's arguments, first first
    WORD flags = 0;
    UINT named = 0;
    DISPID namedId = 0;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return (ULONG)++refs; }
    ULONG Release() override { return (ULONG)--refs; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD f, DISPPARAMS* p, VARIANT* result, EXCEPINFO* ex,
                   UINT*) override {
        // The copies of the previous call go first, so got describes one call at a time. Clearing
        // a by-reference variant frees nothing of what it points to.
        for (VARIANT& v : got) VariantClear(&v);
        got.clear();
        flags = f;
        named = p->cNamedArgs;
        namedId = p->cNamedArgs ? p->rgdispidNamedArgs[0] : 0;
        // rgvarg holds the arguments last first, so walking it from the end restores the declared
        // order: four arguments are pushed from indexes 3, 2, 1, 0. With cArgs zero the body does
        // not run.
        for (UINT i = p->cArgs; i-- > 0;) {
            VARIANT copy;
            VariantInit(&copy);
            // A by-reference argument is kept as the caller's own pointer, good no longer than the
            // caller's variable. A value is copied in depth, since its string or object may be
            // released once the call returns.
            if (p->rgvarg[i].vt & VT_BYREF)
                copy = p->rgvarg[i];
            else
                VariantCopy(&copy, &p->rgvarg[i]);
            got.push_back(copy);
        }
        switch (id) {
        case 1: // a text made of its two arguments
            if (result) {
                result->vt = VT_BSTR;
                result->bstrVal = SysAllocString(u"made");
            }
            return S_OK;
        case 2: // changes its by-reference argument, answers a number as text
            // Index 0 is the last declared argument, the VTS_PVARIANT in the test below. What the
            // caller's variant held is cleared before it is overwritten, or a string in it would
            // leak.
            if (p->cArgs && p->rgvarg[0].vt == (VT_VARIANT | VT_BYREF)) {
                VariantClear(p->rgvarg[0].pvarVal);
                p->rgvarg[0].pvarVal->vt = VT_I4;
                p->rgvarg[0].pvarVal->lVal = 77;
            }
            if (result) {
                result->vt = VT_BSTR;
                result->bstrVal = SysAllocString(u"12");
            }
            return S_OK;
        case 3: // hands out an object
            if (result) {
                result->vt = VT_DISPATCH;
                result->pdispVal = this;
                // The caller gets a counted reference and has to release it.
                AddRef();
            }
            return S_OK;
        case 4: // raises an exception
            // wCode and scode are alternatives, so wCode is zero where scode carries the error. A
            // caller must pass an EXCEPINFO to this member and afterwards owns both strings.
            ex->wCode = 0;
            ex->scode = XE_HR(0x800A017F);
            ex->bstrSource = SysAllocString(u"Probe");
            ex->bstrDescription = SysAllocString(u"Set not supported.");
            return DISP_E_EXCEPTION;
        case 5:
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = VARIANT_TRUE;
            }
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
    ~Probe() {
        for (VARIANT& v : got) VariantClear(&v);
    }
};

TEST(DispatchDriver, ArgumentsGoInTheOrderTheMemberTakesThem) {
    Probe probe;
    // FALSE attaches the object without handing over a reference, so the driver does not release
    // the Probe when it goes.
    COleDispatchDriver d(&probe, FALSE);
    std::u16string text;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 5;
    // The VTS_ literals join into one string, so no commas stand between them. The variable
    // arguments must match it in number and type, which the compiler does not check; the variant
    // goes by address.
    d.InvokeHelper(1, DISPATCH_METHOD, VT_BSTR, &text, VTS_BSTR VTS_I4 VTS_BOOL VTS_VARIANT,
                   u"path", (LONG)-3, TRUE, &value);
    EXPECT_EQ(text, u"made");
    ASSERT_EQ(probe.got.size(), 4u);
    EXPECT_EQ(probe.got[0].vt, VT_BSTR);
    EXPECT_EQ(std::u16string(probe.got[0].bstrVal), u"path");
    EXPECT_EQ(probe.got[1].vt, VT_I4);
    EXPECT_EQ(probe.got[1].lVal, -3);
    // TRUE is 1 as a BOOL while VARIANT_TRUE is -1, so the driver has to convert the value.
    EXPECT_EQ(probe.got[2].boolVal, VARIANT_TRUE);
    EXPECT_EQ(probe.got[3].vt, VT_I4);
    EXPECT_EQ(probe.got[3].lVal, 5);
    EXPECT_EQ(probe.flags, DISPATCH_METHOD);
    EXPECT_EQ(probe.named, 0u);
}

TEST(DispatchDriver, ResultsOfEachTypeAndArgumentsByReference) {
    Probe probe;
    COleDispatchDriver d(&probe, FALSE);
    // A by-reference variant comes back changed; a text result converts to LONG.
    VARIANT out;
    VariantInit(&out);
    LONG number = 0;
    d.InvokeHelper(2, DISPATCH_METHOD, VT_I4, &number, VTS_BSTR VTS_PVARIANT, u"e", &out);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 77);
    // An object result carries one reference, the caller's.
    LPDISPATCH obj = nullptr;
    d.InvokeHelper(3, DISPATCH_PROPERTYGET, VT_DISPATCH, &obj, VTS_I4, (LONG)0);
    EXPECT_EQ(obj, &probe);
    EXPECT_EQ(probe.refs, 2);
    COleDispatchDriver child(obj); // takes that reference and releases it
    BOOL yes = FALSE;
    child.GetProperty(5, VT_BOOL, &yes);
    EXPECT_TRUE(yes);
    child.ReleaseDispatch();
    EXPECT_EQ(probe.refs, 1);
    // A property put names its value.
    d.SetProperty(1, VT_I4, (LONG)4);
    EXPECT_EQ(probe.flags, DISPATCH_PROPERTYPUT);
    ASSERT_EQ(probe.named, 1u);
    EXPECT_EQ(probe.namedId, DISPID_PROPERTYPUT);
    ASSERT_EQ(probe.got.size(), 1u);
    EXPECT_EQ(probe.got[0].lVal, 4);
}

TEST(DispatchDriver, FailuresAreThrownAsDispatchExceptions) {
    Probe probe;
    COleDispatchDriver d(&probe, FALSE);
    try {
        d.InvokeHelper(4, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, u"x");
        ADD_FAILURE() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_strDescription, u"Set not supported.");
        EXPECT_EQ(e.m_strSource, u"Probe");
        EXPECT_EQ(e.m_scError, XE_HR(0x800A017F));
        WCHAR text[64];
        EXPECT_TRUE(e.GetErrorMessage(text, 64));
        EXPECT_EQ(std::u16string(text), u"Set not supported.");
    }
    // Invoke notes the flags and names before it picks the member, so they can be read although
    // the call ended in an exception.
    EXPECT_EQ(probe.flags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(probe.named, 1u);
    EXPECT_EQ(probe.namedId, DISPID_PROPERTYPUT);
    try {
        // Probe has no member 8, so its default case fails without filling the EXCEPINFO, and the
        // returned code itself becomes m_scError.
        d.InvokeHelper(8, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
        ADD_FAILURE() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_scError, DISP_E_MEMBERNOTFOUND);
    }
    // A result that does not convert, and a driver without an object.
    LPDISPATCH none = nullptr;
    EXPECT_THROW(d.InvokeHelper(1, DISPATCH_METHOD, VT_DISPATCH, &none, VTS_NONE),
                 COleDispatchException);
    COleDispatchDriver empty;
    EXPECT_THROW(empty.InvokeHelper(1, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE),
                 COleDispatchException);
    EXPECT_FALSE(empty.CreateDispatch(CLSID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}));
}

TEST(DispatchDriver, CopiesShareTheObjectAndDetachingHandsTheReferenceOn) {
    Probe probe;
    {
        // The count goes to 2 here for a to take over; copying into b makes it 3 and assigning to
        // c makes it 4.
        probe.AddRef();
        COleDispatchDriver a(&probe); // owns that reference
        COleDispatchDriver b(a);      // a reference of its own
        EXPECT_EQ(probe.refs, 3);
        COleDispatchDriver c;
        c = b;
        EXPECT_EQ(probe.refs, 4);
        // Detaching leaves the count at 4 and hands c's reference to the caller, whose Release
        // brings it to 3. Attaching null then makes b give up its own, leaving 2.
        LPDISPATCH taken = c.DetachDispatch();
        EXPECT_EQ(taken, &probe);
        EXPECT_EQ(c.m_lpDispatch, nullptr);
        taken->Release();
        EXPECT_EQ(probe.refs, 3);
        b.AttachDispatch(nullptr);
        EXPECT_EQ(probe.refs, 2);
    }
    // At the end of the block a alone still held a reference, and its destructor takes the count
    // from 2 to 1.
    EXPECT_EQ(probe.refs, 1);
}

} // namespace
