// The XML element object through IDispatch: its members, their refusals, the
// objects it makes for child elements, and what it reads once the document is gone.
#include <xeport/mfcdisp.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/XeAxDom.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "xe_variant_values.h"

namespace {

// Holds what one Invoke leaves behind and frees it at scope end. v has no initial value here, so a
// Result must go through Call, which runs VariantInit, before its destructor clears v.
struct Result {
    HRESULT hr;
    VARIANT v;
    EXCEPINFO excep{};
    ~Result() {
        VariantClear(&v);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrSource);
    }
};

// A property put has to name its single argument DISPID_PROPERTYPUT; a get names none. The
// argument stays the caller's, who clears it afterwards.
void Call(IDispatch* d, DISPID id, WORD flags, VARIANT* arg, Result& r) {
    VariantInit(&r.v);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p = {arg, flags == DISPATCH_PROPERTYPUT ? &named : nullptr, arg ? 1u : 0u,
                    flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    r.hr = d->Invoke(id, IID_NULL, 0, flags, &p, &r.v, &r.excep, nullptr);
}

std::u16string TextOf(IDispatch* d, DISPID id, VARIANT* arg = nullptr) {
    Result r;
    Call(d, id, DISPATCH_PROPERTYGET, arg, r);
    EXPECT_EQ(r.hr, S_OK);
    // The text is copied out before r frees the BSTR. A result of another type, or a null BSTR,
    // also reads as empty text.
    return V_VT(&r.v) == VT_BSTR && V_BSTR(&r.v) ? std::u16string(V_BSTR(&r.v)) : std::u16string();
}

LONG LongOf(IDispatch* d, DISPID id) {
    Result r;
    Call(d, id, DISPATCH_PROPERTYGET, nullptr, r);
    EXPECT_EQ(r.hr, S_OK);
    // No test expects -999, so a result of the wrong type fails the caller's comparison.
    return V_VT(&r.v) == VT_I4 ? V_I4(&r.v) : -999;
}

// A child element object (one reference), or null.
IDispatch* Child(IDispatch* d, LONG index) {
    // Result is not used here, because its destructor would release the very reference this
    // function hands to the caller.
    VARIANT i = XeVariantI4(index);
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS p = {&i, nullptr, 1, 0};
    EXPECT_EQ(d->Invoke(6, IID_NULL, 0, DISPATCH_PROPERTYGET, &p, &v, nullptr, nullptr), S_OK);
    // A missing child is a successful call with an empty result, not an error.
    if (V_VT(&v) == VT_EMPTY) return nullptr;
    EXPECT_EQ(V_VT(&v), VT_DISPATCH);
    return V_DISPATCH(&v);
}

std::unique_ptr<Xe_XmlDOM> Menu() {
    auto doc = std::make_unique<Xe_XmlDOM>();
    EXPECT_TRUE(doc->LoadXML(Xe_WString(u"<Menu id='m' text='File'><Item Text='Open' url='a.xml'/>"
                                        u"<Item Text='Close' Enable='false'/></Menu>")));
    return doc;
}

} // namespace

TEST(XeAxDom, AnElementAnswersItsTagAttributesAndChildren) {
    auto doc = Menu();
    const Xe_DOMElement* menu = doc->GetItem(u"Menu", 0);
    ASSERT_NE(menu, nullptr);
    IDispatch* d = CXeAxDom::Create(menu)->GetDispatch();
    EXPECT_EQ(TextOf(d, 1), u"Menu");
    // Both counts are 2 for this element: id and text, then the two Items. The first Item below,
    // with two attributes but no children, tells member 3 from member 2.
    EXPECT_EQ(LongOf(d, 2), 2);
    EXPECT_EQ(LongOf(d, 3), 2);
    // Valid indexes are 0 and 1; -1 and 2 lie just outside each end and must give empty text,
    // still with S_OK.
    struct {
        LONG index;
        const char16_t* value;
    } attributes[] = {{0, u"m"}, {1, u"File"}, {-1, u""}, {2, u""}};
    for (const auto& a : attributes) {
        VARIANT i = XeVariantI4(a.index);
        EXPECT_EQ(TextOf(d, 4, &i), a.value) << a.index;
    }
    // The document writes this attribute as "text", so finding it by "TEXT" shows that the lookup
    // ignores case.
    VARIANT name = XeVariantText(u"TEXT");
    EXPECT_EQ(TextOf(d, 5, &name), u"File");
    VariantClear(&name);
    name = XeVariantText(u"none");
    EXPECT_EQ(TextOf(d, 5, &name), u"");
    VariantClear(&name);

    // Each call makes a new object, also over the same child.
    IDispatch* a = Child(d, 0);
    IDispatch* b = Child(d, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(TextOf(a, 1), u"Item");
    EXPECT_EQ(TextOf(b, 1), u"Item");
    VARIANT url = XeVariantText(u"url");
    EXPECT_EQ(TextOf(a, 5, &url), u"a.xml");
    VariantClear(&url);
    // An element without children.
    EXPECT_EQ(LongOf(a, 3), 0);
    EXPECT_EQ(Child(a, 0), nullptr);
    EXPECT_EQ(Child(d, -1), nullptr);
    EXPECT_EQ(Child(d, 2), nullptr);
    a->Release();
    b->Release();
    d->Release();
}

TEST(XeAxDom, EveryPutIsRefusedAndTheElementStays) {
    auto doc = Menu();
    IDispatch* d = CXeAxDom::Create(doc->GetItem(u"Menu", 0))->GetDispatch();
    for (DISPID id : {1, 2, 3}) {
        VARIANT v = XeVariantText(u"Other");
        Result r;
        // The refusal comes in two parts: Invoke itself returns DISP_E_EXCEPTION, and the reason
        // is in the scode of the exception record.
        Call(d, id, DISPATCH_PROPERTYPUT, &v, r);
        VariantClear(&v);
        EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << id;
        EXPECT_EQ(r.excep.scode, CTL_E_SETNOTSUPPORTED) << id;
    }
    EXPECT_EQ(TextOf(d, 1), u"Menu");
    d->Release();
}

TEST(XeAxDom, AnObjectOverNoElementIsEmpty) {
    IDispatch* d = CXeAxDom::Create(nullptr)->GetDispatch();
    EXPECT_EQ(TextOf(d, 1), u"");
    EXPECT_EQ(LongOf(d, 2), 0);
    EXPECT_EQ(LongOf(d, 3), 0);
    // Index 0 is the lowest valid index, yet it is already out of range when there is no element.
    VARIANT i = XeVariantI4(0);
    EXPECT_EQ(TextOf(d, 4, &i), u"");
    EXPECT_EQ(Child(d, 0), nullptr);
    d->Release();
}

TEST(XeAxDom, AfterTheDocumentWentTheObjectReadsWhatItWasMadeOver) {
    auto doc = Menu();
    IDispatch* d = CXeAxDom::Create(doc->GetItem(u"Menu", 0))->GetDispatch();
    // This child is taken before the document goes and "again" after it, so both an object already
    // held and one made late are covered.
    IDispatch* item = Child(d, 1);
    doc.reset();
    EXPECT_EQ(TextOf(d, 1), u"Menu");
    VARIANT i = XeVariantI4(1);
    EXPECT_EQ(TextOf(d, 4, &i), u"File");
    EXPECT_EQ(LongOf(d, 3), 2);
    VARIANT enable = XeVariantText(u"Enable");
    EXPECT_EQ(TextOf(item, 5, &enable), u"false");
    VariantClear(&enable);
    IDispatch* again = Child(d, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TextOf(again, 1), u"Item");
    again->Release();
    item->Release();
    d->Release();
}

TEST(XeAxDom, TheCopyLeavesTheDocumentsParentLinksAlone) {
    auto doc = Menu();
    const Xe_DOMElement* menu = doc->GetItem(u"Menu", 0);
    const Xe_DOMElement* first = menu->GetChildItem(0);
    ASSERT_EQ(first->GetParent(), menu);
    IDispatch* d = CXeAxDom::Create(menu)->GetDispatch();
    // Checked once after the object is made and again after it is released, since either building
    // or destroying a copy could change the parent link of the document's own child.
    EXPECT_EQ(first->GetParent(), menu);
    d->Release();
    EXPECT_EQ(first->GetParent(), menu);
}

TEST(XeAxDom, EachObjectHoldsTheModule) {
    // The object count belongs to the whole process, so an object left unreleased by an earlier
    // test in the same run would already fail here.
    ASSERT_EQ(AfxDllCanUnloadNow(), S_OK);
    IDispatch* d = CXeAxDom::Create(nullptr)->GetDispatch();
    EXPECT_EQ(AfxDllCanUnloadNow(), S_FALSE);
    d->Release();
    EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);
}
