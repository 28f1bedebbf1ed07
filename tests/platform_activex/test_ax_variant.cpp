// Conversions between script values and COM variants.
#include "ax_test_objects.h"
#include "ax_test_util.h"

#include "XePlatformLib/Xe_AxDispatch.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

using namespace axtest;

namespace {

// Owns one VARIANT and clears it at the end of the scope. Copying is deleted because two holders
// of the same string or array would both free it.
struct Com {
    VARIANT v;
    Com() { VariantInit(&v); }
    ~Com() { VariantClear(&v); }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
};

// A record with a type code and nothing else. The code is a VARTYPE, possibly with VT_BYREF, or
// one of the XE_AXTYPE values.
Xe_AxParamInfo Param(unsigned short type) {
    Xe_AxParamInfo p;
    p.m_nType = type;
    return p;
}

Xe_AxParamInfo TintParam() {
    Xe_AxParamInfo p = Param(XE_AXTYPE_ENUM);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    // tnRed and tnCrimson share the value 1, so turning 1 back into a name shows which of them is
    // preferred. One VARIANT serves all three names; holding only an integer, it needs no
    // clearing.
    for (auto [name, value] : {std::pair{u"tnRed", 1}, {u"tnBlue", 2}, {u"tnCrimson", 1}}) {
        v.lVal = value;
        p.AddEnum(name, &v);
    }
    return p;
}

std::u16string Text(const Xe_Variant& v) { return Str(v.ToString()); }

} // namespace

// Covers the plain form, which has no parameter record: the type of the script value alone decides
// the COM type.
TEST(AxVariant, PlainScriptValuesToCom) {
    Com i, d, s, date, cy, nul;
    XeVariantToComVariant(nullptr, Xe_Variant((LONG)7), i.v);
    EXPECT_EQ(VT_I4, i.v.vt);
    EXPECT_EQ(7, i.v.lVal);
    XeVariantToComVariant(nullptr, Xe_Variant(2.5), d.v);
    EXPECT_EQ(VT_R8, d.v.vt);
    XeVariantToComVariant(nullptr, Xe_Variant(u"text"), s.v);
    ASSERT_EQ(VT_BSTR, s.v.vt);
    EXPECT_EQ(u"text", std::u16string(s.v.bstrVal));
    // Script dates count days from another origin: 693959 is COM's day 0, 30 December 1899. The
    // test of the opposite direction expects the same number back.
    XeVariantToComVariant(nullptr, Xe_Variant(Xe_DateTime(693959.0)), date.v);
    EXPECT_EQ(VT_DATE, date.v.vt);
    EXPECT_EQ(0.0, date.v.date);
    Xe_Currency c;
    // The amount is already in ten-thousandths, as in COM's CY, so 123456789 stands for 12345.6789
    // and passes through unscaled.
    c.SetAmount(123456789);
    XeVariantToComVariant(nullptr, Xe_Variant(c), cy.v);
    EXPECT_EQ(VT_CY, cy.v.vt);
    EXPECT_EQ(123456789, cy.v.cyVal.int64);
    // A null script value becomes VT_EMPTY, not VT_NULL.
    XeVariantToComVariant(nullptr, Xe_Variant(), nul.v);
    EXPECT_EQ(VT_EMPTY, nul.v.vt);

    // Empty arrays and blobs leave the result alone; filled ones become arrays.
    Com emptyArray, emptyBlob, array, blob;
    XeVariantToComVariant(nullptr, Xe_Variant(Xe_VariantList()), emptyArray.v);
    EXPECT_EQ(VT_EMPTY, emptyArray.v.vt);
    Xe_Variant b;
    b.SetBinary(nullptr, 0);
    XeVariantToComVariant(nullptr, b, emptyBlob.v);
    EXPECT_EQ(VT_EMPTY, emptyBlob.v.vt);
    Xe_VariantList items;
    items.Add(Xe_Variant((LONG)1));
    items.Add(Xe_Variant(u"two"));
    XeVariantToComVariant(nullptr, Xe_Variant(items), array.v);
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, array.v.vt);
    // Each element is a VARIANT with a type of its own, so a mixed list keeps the integer and the
    // text apart.
    EXPECT_EQ(VT_BSTR, static_cast<VARIANT*>(array.v.parray->pvData)[1].vt);
    const unsigned char bytes[] = {1, 2, 3};
    b.SetBinary(bytes, 3);
    XeVariantToComVariant(nullptr, b, blob.v);
    ASSERT_EQ(VT_ARRAY | VT_UI1, blob.v.vt);
    EXPECT_EQ(3, static_cast<BYTE*>(blob.v.parray->pvData)[2]);

    // Only COM-carrying objects reach COM.
    Com obj;
    Xe_ExprObject plain;
    Xe_Variant o;
    // A script object with no COM object behind it has nothing to hand over, so the result keeps
    // the VT_EMPTY it started with.
    o.SetObject(nullptr, nullptr, &plain);
    XeVariantToComVariant(nullptr, o, obj.v);
    EXPECT_EQ(VT_EMPTY, obj.v.vt);
    o.Clear();
}

TEST(AxVariant, PlainComValuesToScript) {
    struct Case {
        VARTYPE vt;
        LONG value;
        LONG expected;
    } cases[] = {{VT_I2, -5, -5}, {VT_BOOL, VARIANT_TRUE, -1}, {VT_BOOL, 0, 0},
                 {VT_UI1, 200, 200}, {VT_UI4, -1, -1}, {VT_ERROR, 5, 5}};
    for (const Case& c : cases) {
        // The value goes into the union member that belongs to the type, since the types differ in
        // width.
        Com v;
        v.v.vt = c.vt;
        if (c.vt == VT_I2 || c.vt == VT_BOOL)
            v.v.iVal = (SHORT)c.value;
        else if (c.vt == VT_UI1)
            v.v.bVal = (BYTE)c.value;
        else
            v.v.lVal = c.value;
        Xe_Variant r;
        ComVariantToXeVariant(nullptr, nullptr, v.v, r);
        EXPECT_EQ(XE_VAR_INTEGER, r.vt) << c.vt;
        // VARIANT_TRUE arrives as -1, not 1. An unsigned 0xffffffff also reads as -1, because
        // script integers are signed 32-bit numbers.
        EXPECT_EQ(c.expected, r.ToInteger()) << c.vt;
    }
    Com date;
    date.v.vt = VT_DATE;
    date.v.date = 0.0;
    Xe_Variant d;
    ComVariantToXeVariant(nullptr, nullptr, date.v, d);
    ASSERT_EQ(XE_VAR_DATE, d.vt);
    EXPECT_EQ(693959.0, d.GetConstDateTime()->ToDouble());

    // A zero-element array gives an empty ARRAY; 16-bit integer arrays stay out.
    Com zero, shorts, empty, i8;
    zero.v.vt = VT_ARRAY | VT_I4;
    // A vector of length 0 is a valid array, which sets this case apart from a variant holding no
    // array.
    zero.v.parray = SafeArrayCreateVector(VT_I4, 0, 0);
    Xe_Variant z;
    ComVariantToXeVariant(nullptr, nullptr, zero.v, z);
    ASSERT_EQ(XE_VAR_ARRAY, z.vt);
    EXPECT_EQ(0, z.GetConstArray()->Count());
    shorts.v.vt = VT_ARRAY | VT_I2;
    shorts.v.parray = SafeArrayCreateVector(VT_I2, 0, 2);
    Xe_Variant s;
    ComVariantToXeVariant(nullptr, nullptr, shorts.v, s);
    EXPECT_EQ(XE_VAR_NULL, s.vt);
    i8.v.vt = VT_I8;
    i8.v.llVal = 5;
    // 64-bit integers are not taken over either, even when the number, here 5, would fit.
    ComVariantToXeVariant(nullptr, nullptr, i8.v, s);
    EXPECT_EQ(XE_VAR_NULL, s.vt);

    // Arrays of strings and of bytes.
    Com names, bytes;
    names.v.vt = VT_ARRAY | VT_BSTR;
    // The lower bound is 3, so COM calls the elements 3 and 4 while the script array calls them 0
    // and 1. A conversion that started at 0 would miss them.
    names.v.parray = SafeArrayCreateVector(VT_BSTR, 3, 2);
    // The array owns the string from here on, and clearing the variant frees both. Writing through
    // pvData counts from 0 whatever the lower bound is.
    static_cast<BSTR*>(names.v.parray->pvData)[1] = SysAllocString(u"b");
    Xe_Variant n;
    ComVariantToXeVariant(nullptr, nullptr, names.v, n);
    ASSERT_EQ(XE_VAR_ARRAY, n.vt);
    ASSERT_EQ(2, n.GetConstArray()->Count());
    EXPECT_EQ(u"b", Text(*n.GetConstArray()->GetItem(1)));
    bytes.v.vt = VT_ARRAY | VT_UI1;
    bytes.v.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
    static_cast<BYTE*>(bytes.v.parray->pvData)[3] = 9;
    Xe_Variant blob;
    ComVariantToXeVariant(nullptr, nullptr, bytes.v, blob);
    // Byte arrays become a BLOB instead of an ARRAY with one element per byte.
    ASSERT_EQ(XE_VAR_BLOB, blob.vt);
    ASSERT_EQ(4, blob.GetConstBinary()->GetLength());
    EXPECT_EQ(9, ((const BYTE*)*blob.GetConstBinary())[3]);
}

TEST(AxVariant, TypedScriptValuesToCom) {
    const Xe_AxParamInfo tint = TintParam();
    Xe_AxEnumInfoList classEnums;
    // clsNine is missing from the record's own names, so it can be resolved only through the class
    // list.
    classEnums.Add(Xe_AxEnumInfo(Xe_WString(u"clsNine"), 9));

    // One row per conversion with a parameter record, where the record and not the script value
    // decides the COM type. A true bool comes out as VT_I2 with -1, 0x1ff loses its upper bits and
    // becomes 0xff, and "#010203" turns into 0x030201, as COM keeps red in the lowest byte.
    struct Case {
        const char* what;
        const Xe_AxParamInfo param;
        const Xe_AxEnumInfoList* enums;
        Xe_Variant value;
        bool hasValue;
        VARTYPE vt;
        LONG number;
    } cases[] = {
        {"bool true is a 16-bit -1", Param(VT_BOOL), nullptr, Xe_Variant((LONG)5), true, VT_I2, -1},
        {"enum name from the record", tint, nullptr, Xe_Variant(u"tnBlue"), true, VT_I4, 2},
        {"enum name from the class list", tint, &classEnums, Xe_Variant(u"clsNine"), true, VT_I4, 9},
        {"enum digits", tint, nullptr, Xe_Variant(u"17"), true, VT_I4, 17},
        {"enum integer", tint, nullptr, Xe_Variant((LONG)-4), true, VT_I4, -4},
        {"enum without value", tint, nullptr, Xe_Variant(), false, VT_I4, 0},
        {"I4 maps names of the list", Param(VT_I4), &classEnums, Xe_Variant(u"clsNine"), true, VT_I4, 9},
        {"I2 without value", Param(VT_I2), nullptr, Xe_Variant(), false, VT_I2, 0},
        {"UI1 truncates", Param(VT_UI1), nullptr, Xe_Variant((LONG)0x1ff), true, VT_UI1, 0xff},
        {"colour text", Param(XE_AXTYPE_COLOR), nullptr, Xe_Variant(u"#010203"), true, VT_UI4, 0x030201},
    };
    for (const Case& c : cases) {
        Com r, store;
        // A null value pointer means that the argument was not given, which differs from a given
        // value that is null. The last variant is the store, which backs results passed by
        // reference.
        XeVariantToComVariant(nullptr, &c.param, c.enums, c.hasValue ? &c.value : nullptr, r.v,
                              store.v);
        EXPECT_EQ(c.vt, r.v.vt) << c.what;
        // Reads the member that fits the type. VT_UI4 is read through lVal too, which has the same
        // 32 bits.
        LONG got = c.vt == VT_I2 ? r.v.iVal : c.vt == VT_UI1 ? r.v.bVal : r.v.lVal;
        EXPECT_EQ(c.number, got) << c.what;
    }

    // The plain form maps no names.
    Com plain;
    XeVariantToComVariant(&classEnums, Xe_Variant(u"clsNine"), plain.v);
    EXPECT_EQ(VT_BSTR, plain.v.vt);

    // Without value: a bool is left alone, a dispatch parameter gets null.
    Com boolNone, boolStore, dispNone, dispStore;
    const Xe_AxParamInfo b = Param(VT_BOOL), d = Param(VT_DISPATCH);
    XeVariantToComVariant(nullptr, &b, nullptr, nullptr, boolNone.v, boolStore.v);
    EXPECT_EQ(VT_EMPTY, boolNone.v.vt);
    XeVariantToComVariant(nullptr, &d, nullptr, nullptr, dispNone.v, dispStore.v);
    // The type is still set, so the callee sees a null object pointer and not an empty variant.
    EXPECT_EQ(VT_DISPATCH, dispNone.v.vt);
    EXPECT_EQ(nullptr, dispNone.v.pdispVal);
}

TEST(AxVariant, ByReferenceParametersUseTheStore) {
    // Without value a by-reference BSTR is a plain empty string, the store untouched.
    const Xe_AxParamInfo bstrRef = Param(VT_BYREF | VT_BSTR);
    Com r, store;
    XeVariantToComVariant(nullptr, &bstrRef, nullptr, nullptr, r.v, store.v);
    ASSERT_EQ(VT_BSTR, r.v.vt);
    EXPECT_EQ(0u, SysStringLen(r.v.bstrVal));
    EXPECT_EQ(VT_EMPTY, store.v.vt);

    Xe_Variant text(u"abc");
    Com r2, store2;
    XeVariantToComVariant(nullptr, &bstrRef, nullptr, &text, r2.v, store2.v);
    ASSERT_EQ(VT_BYREF | VT_BSTR, r2.v.vt);
    // The result points into store2, so the store has to outlive each use of the result.
    EXPECT_EQ(&store2.v.bstrVal, r2.v.pbstrVal);
    EXPECT_EQ(u"abc", std::u16string(*r2.v.pbstrVal));

    const Xe_AxParamInfo enumRef = Param(XE_AXTYPE_ENUMREF);
    Xe_AxEnumInfoList list;
    list.Add(Xe_AxEnumInfo(Xe_WString(u"four"), 4));
    Xe_Variant four(u"four");
    Com r3, store3;
    // The name is first looked up in the class list, then the number 4 is put in the store as a
    // 32-bit integer the callee may overwrite.
    XeVariantToComVariant(nullptr, &enumRef, &list, &four, r3.v, store3.v);
    ASSERT_EQ(VT_BYREF | VT_I4, r3.v.vt);
    EXPECT_EQ(4, *r3.v.plVal);

    // A by-reference dispatch parameter always points at an interface pointer.
    const Xe_AxParamInfo dispRef = Param(VT_BYREF | VT_DISPATCH);
    // A number is no object, yet the callee gets a valid address with a null pointer in it, which
    // it can fill.
    Xe_Variant number((LONG)5);
    Com r4, store4;
    XeVariantToComVariant(nullptr, &dispRef, nullptr, &number, r4.v, store4.v);
    ASSERT_EQ(VT_BYREF | VT_DISPATCH, r4.v.vt);
    EXPECT_EQ(VT_DISPATCH, store4.v.vt);
    EXPECT_EQ(nullptr, *r4.v.ppdispVal);

    // SetRefComVariant: the listed types by their own reference, others by VARIANT.
    VARIANT src, target;
    // Neither variant needs clearing: src holds plain numbers, and target only points at src.
    VariantInit(&src);
    VariantInit(&target);
    src.vt = VT_I2;
    src.iVal = 3;
    // VT_I2 has no reference form of its own here, so the target refers to the whole VARIANT.
    // VT_R8 below is pointed at directly.
    SetRefComVariant(src, target);
    EXPECT_EQ(VT_BYREF | VT_VARIANT, target.vt);
    EXPECT_EQ(&src, target.pvarVal);
    src.vt = VT_R8;
    SetRefComVariant(src, target);
    EXPECT_EQ(VT_BYREF | VT_R8, target.vt);
    EXPECT_EQ(&src.dblVal, target.pdblVal);
}

TEST(AxVariant, WritingThroughReferencesBalancesStringsAndObjects) {
    // The number of live strings is taken before the first allocation and compared after the last
    // free. If the write did not free "old", one string would be left over.
    const int64_t bstrs = xeport::LiveBstrCount();
    BSTR s = SysAllocString(u"old");
    // Reused for each target below. A by-reference variant does not own what it points to, so it
    // is never cleared.
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_BSTR;
    ref.pbstrVal = &s;
    Xe_Variant text(u"new");
    XeVariantToRefComVariant(nullptr, &text, ref);
    EXPECT_EQ(u"new", std::u16string(s));
    SysFreeString(s);
    EXPECT_EQ(bstrs, xeport::LiveBstrCount());

    LONG n = 0;
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &n;
    Xe_AxEnumInfoList list;
    list.Add(Xe_AxEnumInfo(Xe_WString(u"six"), 6));
    Xe_Variant six(u"six");
    XeVariantToRefComVariant(&list, &six, ref);
    EXPECT_EQ(6, n);
    // Without a value the target is set to 0; it does not keep the 6 written before.
    XeVariantToRefComVariant(&list, nullptr, ref);
    EXPECT_EQ(0, n);

    VARIANT_BOOL flag = 0;
    ref.vt = VT_BYREF | VT_BOOL;
    ref.pboolVal = &flag;
    Xe_Variant yes((LONG)3);
    XeVariantToRefComVariant(nullptr, &yes, ref);
    // 3 is stored as VARIANT_TRUE, which is -1: each bit is set and the 3 is not copied.
    EXPECT_EQ(VARIANT_TRUE, flag);

    // An object written over another: the new one gains a reference, the old one
    // loses the one the pointer held.
    {
        IDispatch* before = AxCreateLateObject(0, nullptr, 0);
        IDispatch* after = AxCreateLateObject(0, nullptr, 0);
        Xe_AxDispatchWrap* w = Xe_AxDispatchWrap::Create(nullptr, after);
        // The wrapper now holds the object, so the reference from its creation can go. The same
        // handover follows when obj takes the wrapper.
        after->Release();
        Xe_Variant obj;
        obj.SetObject(nullptr, nullptr, w);
        w->Release();
        IDispatch* slot = before; // the callee's reference
        ref.vt = VT_BYREF | VT_DISPATCH;
        ref.ppdispVal = &slot;
        // Two objects live at this point, before and after. The write has to release the one in
        // the slot and add a reference to the new one, which leaves one.
        const int live = AxLiveObjects();
        XeVariantToRefComVariant(nullptr, &obj, ref);
        EXPECT_EQ(after, slot);
        EXPECT_EQ(live - 1, AxLiveObjects()); // "before" went
        // Drops the wrapper and its reference. If the write had not added one for the slot, after
        // would be destroyed here and the slot would dangle.
        obj.Clear();
        EXPECT_EQ(live - 1, AxLiveObjects()); // "after" lives on in the slot
        slot->Release();
    }
    // The count spans the whole process, so an object left over by an earlier test would show up
    // here too.
    EXPECT_EQ(0, AxLiveObjects());
}

TEST(AxVariant, TypedComValuesToScript) {
    const Xe_AxParamInfo tint = TintParam();
    struct Case {
        LONG value;
        const char16_t* expected; // null: left as it was
    } cases[] = {{1, u"tnCrimson"}, {2, u"tnBlue"}, {17, u"17"}, {-1, nullptr}};
    // 1 gives tnCrimson, the first of its two names in name order, and 17 has no name and becomes
    // digits. -1 is special: the result is not written at all.
    for (const Case& c : cases) {
        Com v;
        v.v.vt = VT_I4;
        v.v.lVal = c.value;
        // The starting text makes "not written" visible, as opposed to being set to null or to an
        // empty text.
        Xe_Variant r(u"before");
        ComVariantToXeVariant(nullptr, &tint, nullptr, v.v, r);
        EXPECT_EQ(c.expected ? c.expected : u"before", Text(r)) << c.value;
    }
    const Xe_AxParamInfo colour = Param(XE_AXTYPE_COLOR);
    Com red;
    red.v.vt = VT_UI4;
    red.v.ulVal = 0x0000ff;
    Xe_Variant r;
    ComVariantToXeVariant(nullptr, &colour, nullptr, red.v, r);
    EXPECT_EQ(XE_VAR_STRING, r.vt);
    // The expected text comes from the colour function itself, so this checks that the two agree,
    // not how a colour is written.
    EXPECT_EQ(Str(GetRGBColorValue(0x0000ff)), Text(r));
    // Without a record nothing happens.
    Xe_Variant untouched((LONG)1);
    ComVariantToXeVariant(nullptr, nullptr, nullptr, red.v, untouched);
    EXPECT_EQ(1, untouched.ToInteger());
}

TEST(AxVariant, FontsTravelAsFontObjects) {
    Xe_FontInfo font;
    int changed = 0;
    // The text is a name, a size and then style words; SetStr also reports through changed whether
    // it altered the font.
    font.SetStr(Xe_WString(u"Arial,12,Bold,StrikeOut"), changed);
    FONTDESC fd{};
    ASSERT_EQ(0, XeFontInfoToFontDesc(font, &fd));
    EXPECT_EQ(u"Arial", std::u16string(fd.lpstrName));
    // The size is a CY, scaled by 10000, so 12 points are 120000. A weight of 700 is COM's bold.
    EXPECT_EQ(120000, fd.cySize.int64);
    EXPECT_EQ(700, fd.sWeight);
    EXPECT_TRUE(fd.fStrikethrough);
    EXPECT_FALSE(fd.fItalic);
    // The name in the descriptor is allocated for the caller, who has to free it.
    SysFreeString(fd.lpstrName);
    EXPECT_EQ(-1, XeFontInfoToFontDesc(font, nullptr));

    const Xe_AxParamInfo param = Param(XE_AXTYPE_FONT);
    Xe_Variant text(u"Arial,12,Bold");
    Com r, store;
    // Goes from text to a COM font object and back again, which shows that name, size and weight
    // survive both conversions.
    XeVariantToComVariant(nullptr, &param, nullptr, &text, r.v, store.v);
    ASSERT_EQ(VT_DISPATCH, r.v.vt);
    ASSERT_TRUE(r.v.pdispVal);
    Xe_Variant back;
    ComVariantToXeVariant(nullptr, &param, nullptr, r.v, back);
    ASSERT_EQ(XE_VAR_OBJECT, back.vt);
    Xe_WString shown;
    // The first call gives the script object in the variant, the second the object it holds, which
    // can write itself as text.
    back.GetObjectW()->GetObjectW()->ConvToString(shown);
    EXPECT_EQ(u"Arial,12,Bold", Str(shown));
    Xe_FontInfo read;
    EXPECT_EQ(0, XeFontObjectToFontInfo(back, &read));
    EXPECT_EQ(1, read.m_bBold);
    EXPECT_EQ(12, read.m_nSize);
    // A value that is not an object is refused with -1.
    EXPECT_EQ(-1, XeFontObjectToFontInfo(Xe_Variant((LONG)1), &read));

    // A text that changes nothing makes no font.
    Xe_Variant same(u"Default");
    Com none, noneStore;
    XeVariantToComVariant(nullptr, &param, nullptr, &same, none.v, noneStore.v);
    EXPECT_EQ(VT_EMPTY, none.v.vt);
}
