// ActiveX type information: records read from description texts, enumeration
// names and values, usage texts and finding a registered interface.
#include "ax_test_util.h"

#include "XePlatformLib/Xe_AxTypeInfo.h"

#include <xeport/registry.h>

using namespace axtest;

namespace {

// The tests depend on the order and the oddities of this text: two names share the value 1, Both
// and Other declare their setters in opposite orders, Colour is an alias of an alias type, and
// Picture carries the hidden flag. Adding or moving an entry shifts the type info positions in
// SetUp and the get and put indexes checked below.
const char kLibText[] = R"(typelib 1
library AxInfoLib {7A000000-0000-4000-8000-000000000001} 1.10
enum Tints {7A000000-0000-4000-8000-000000000002}
    const tnRed = 1
    const tnCrimson = 1
    const tnBlue = 2
    const tnGreen = 4
end
alias Colour OLE_COLOR
dispinterface _DAxInfo {7A000000-0000-4000-8000-000000000003}
    property 1 BSTR Caption
    property 2 Tints Tint
    propget 3 IFontDisp* Font()
    propput 4 void Both([in] long v)
    propputref 4 void Both([in] IDispatch* v)
    propputref 5 void Other([in] IDispatch* v)
    propput 5 void Other([in] long v)
    propget 6 long ReadOnly()
    method 7 void Move([in] long x, [in] long y)
    method 8 void Nothing()
    method 9 void Kinds([in] Tints* e, [in] IFontDisp* f, [in] IPictureDisp** p, [in] OLE_COLOR c, [in] Colour c2)
    propget 10 long Items([in] long index, [in, optional] VARIANT more)
    propget 11 IPictureDisp* Picture() flags 0x40
end
dispinterface _DAxInfoEvents {7A000000-0000-4000-8000-000000000004}
    method 1 void KeyDown([in] long key)
    method 2 void Click()
end
)";

// Must stay equal to the GUID of _DAxInfo in the text above, since it is used both for comparing
// and for the registry lookup.
const WCHAR kItfText[] = u"{7A000000-0000-4000-8000-000000000003}";

class AxTypeInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One is taken off the size to leave out the literal's terminating zero.
        ASSERT_EQ(S_OK, xeport::TypeLibFromText(kLibText, sizeof kLibText - 1, lib.Out()));
        // Positions follow the order of the text: Tints is 0, Colour 1, _DAxInfo 2 and
        // _DAxInfoEvents 3.
        ASSERT_EQ(S_OK, lib->GetTypeInfo(2, main.Out()));
        ASSERT_EQ(S_OK, lib->GetTypeInfo(3, events.Out()));
    }
    Ref<ITypeLib> lib;
    Ref<ITypeInfo> main, events;
};

// The same four names as in the library text, built by hand so that the list tests need no type
// library. tnRed is added before tnCrimson although it sorts after it, which tells adding order
// from name order.
Xe_AxEnumInfoList Tints() {
    Xe_AxEnumInfoList l;
    l.Add(Xe_AxEnumInfo(Xe_WString(u"tnRed"), 1));
    l.Add(Xe_AxEnumInfo(Xe_WString(u"tnCrimson"), 1));
    l.Add(Xe_AxEnumInfo(Xe_WString(u"tnBlue"), 2));
    l.Add(Xe_AxEnumInfo(Xe_WString(u"tnGreen"), 4));
    return l;
}

} // namespace

TEST(AxEnumInfo, NamesAddUpOnlyWhenACommaSplitsThem) {
    const Xe_AxEnumInfoList l = Tints();
    struct Case {
        const WCHAR* text;
        bool found;
        LONG value;
    } cases[] = {
        {u"tnBlue", true, 2},         {u"TNBLUE", true, 2},
        {u"tnBlue,tnGreen", true, 6}, {u"tnBlue, tnGreen", true, 6},
        {u"tnBlue+tnGreen", false, 0}, {u"tnBlue tnGreen", false, 0},
        {u"", false, 0},              {u"tnBlue,nothing", false, 2},
        {u"'tnBlue',tnRed", true, 3},
    };
    int k = 0;
    for (const Case& c : cases) {
        ++k;
        // 99 is no expected value, so the cases that expect 0 also prove that a failed lookup
        // resets the output.
        LONG v = 99;
        // The values of the parts are added: "tnBlue, tnGreen" gives 2 + 4 = 6, and
        // "'tnBlue',tnRed" gives 2 + 1 = 3 with the quotes ignored. One unknown part makes the
        // answer negative.
        const int i = l.EnumValueFromStr(c.text, v);
        EXPECT_EQ(c.found, i >= 0) << k;
        // "tnBlue,nothing" is checked only for not being found; the value left behind by a partly
        // matched text is not compared.
        if (c.found || !c.value) EXPECT_EQ(c.value, v) << k;
    }
    LONG v = 0;
    // With two names the answer is the list index of the second one, not a count or the sum.
    EXPECT_EQ(l.Find(u"tnGreen"), l.EnumValueFromStr(u"tnBlue,tnGreen", v));
}

TEST(AxEnumInfo, ValueGivesTheFirstNameInNameOrderElseDigits) {
    const Xe_AxEnumInfoList l = Tints();
    // Both tnRed and tnCrimson have the value 1; the one that sorts first wins, not the one added
    // first.
    EXPECT_EQ(u"tnCrimson", Str(l.EnumStrFromValue(1)));
    EXPECT_EQ(u"tnBlue", Str(l.EnumStrFromValue(2)));
    EXPECT_EQ(u"17", Str(l.EnumStrFromValue(17)));
    EXPECT_EQ(u"-3", Str(l.EnumStrFromValue(-3)));
    // A name already present is assigned over, not added twice.
    Xe_AxEnumInfoList m = Tints();
    // Names match without regard to case, so this replaces the 2 of tnBlue by 9 and the count
    // stays at four.
    m.Add(Xe_AxEnumInfo(Xe_WString(u"TNBLUE"), 9));
    EXPECT_EQ(4, m.Count());
    EXPECT_EQ(9, m[m.Find(u"tnBlue")]->m_nValue);
}

TEST_F(AxTypeInfoTest, PropertiesGetTheirIndexesAndKinds) {
    Xe_AxTypeInfo t;
    ASSERT_EQ(0, t.SetInfo(main.get()));
    EXPECT_EQ(u"_DAxInfo", Str(t.m_strName));
    GUID iid;
    ASSERT_EQ(S_OK, IIDFromString(kItfText, &iid));
    EXPECT_TRUE(IsEqualGUID(iid, t.m_guid));

    // The lookup ignores case: the library spells it "Caption".
    const Xe_AxPropInfo* caption = t.GetProperty(u"caption");
    ASSERT_TRUE(caption);
    EXPECT_EQ(1, caption->m_nDispID);
    // A plain property line is readable and writable, so one entry fills both the get and the put
    // side with the same index.
    EXPECT_EQ(0, caption->m_nGetIndex);
    EXPECT_EQ(0, caption->m_nPutIndex);
    // The kinds are COM's INVOKEKIND values: 2 is get, 4 is put and 8 is put by reference.
    EXPECT_EQ(2u, caption->m_nGetKind);
    EXPECT_EQ(4u, caption->m_nPutKind);
    EXPECT_EQ(VT_BSTR, caption->m_valueType.m_nType);

    // A number looks up by dispatch id, not by position: id 2 is Tint, whose index is 1.
    const Xe_AxPropInfo* tint = t.GetProperty(2);
    ASSERT_TRUE(tint);
    EXPECT_EQ(1, tint->m_nGetIndex);
    EXPECT_EQ(XE_AXTYPE_ENUM, tint->m_valueType.m_nType);
    EXPECT_EQ(4, tint->m_valueType.m_enum.Count());

    const Xe_AxPropInfo* ro = t.GetProperty(u"ReadOnly");
    ASSERT_TRUE(ro);
    EXPECT_EQ(2u, ro->m_nGetKind);
    EXPECT_EQ(0u, ro->m_nPutKind);
    // Index 0 is a real position, the one Caption has, so a missing setter is marked with -1 and
    // the kind 0.
    EXPECT_EQ(-1, ro->m_nPutIndex);

    // Put and putref keep the putref kind in either order.
    for (const WCHAR* name : {u"Both", u"Other"}) {
        const Xe_AxPropInfo* p = t.GetProperty(name);
        ASSERT_TRUE(p);
        EXPECT_EQ(8u, p->m_nPutKind);
        EXPECT_EQ(0u, p->m_nGetKind);
    }

    const Xe_AxPropInfo* items = t.GetProperty(u"Items");
    ASSERT_TRUE(items);
    ASSERT_EQ(2, items->m_params.Count());
    EXPECT_EQ(u"index", Str(items->m_params[0]->m_strName));
    EXPECT_EQ(PARAMFLAG_FIN | PARAMFLAG_FOPT, items->m_params[1]->m_nFlags);

    const Xe_AxPropInfo* font = t.GetProperty(u"Font");
    ASSERT_TRUE(font);
    EXPECT_EQ(XE_AXTYPE_FONT, font->m_valueType.m_nType);
    EXPECT_EQ(1u, font->m_bBrowsable);
    const Xe_AxPropInfo* pic = t.GetProperty(u"Picture");
    ASSERT_TRUE(pic);
    EXPECT_EQ(XE_AXTYPE_PICTURE, pic->m_valueType.m_nType);
    // A picture property is marked for download by path without any call to SetDownloadProps.
    EXPECT_EQ((DWORD)XE_AXDOWNLOAD_PATH, pic->m_nDownload);
    EXPECT_EQ(0u, pic->m_bBrowsable); // hidden
}

TEST_F(AxTypeInfoTest, ParameterTypesResolveAliases) {
    Xe_AxTypeInfo t;
    ASSERT_EQ(0, t.SetInfo(main.get()));
    Xe_AxMethodInfo* kinds = t.GetMethod(u"Kinds");
    ASSERT_TRUE(kinds);
    ASSERT_EQ(5, kinds->m_params.Count());
    // 0x4000 is VT_BYREF. "Tints*" is the enumeration code 0x8000 with that bit added, and
    // "IPictureDisp**" is likewise 0x8004 with it. "IFontDisp*" has no such bit, because one star
    // on an interface is the object itself.
    EXPECT_EQ(0xc000, kinds->m_params[0]->m_nType);
    EXPECT_EQ(4, kinds->m_params[0]->m_enum.Count());
    EXPECT_EQ(0x8002, kinds->m_params[1]->m_nType);
    EXPECT_EQ(0xc004, kinds->m_params[2]->m_nType);
    EXPECT_EQ(0x8001, kinds->m_params[3]->m_nType);
    // Colour leads through OLE_COLOR to the same code as naming OLE_COLOR directly.
    EXPECT_EQ(0x8001, kinds->m_params[4]->m_nType);
    EXPECT_EQ(VT_VOID, kinds->m_retType.m_nType);
    // The enumeration text exists only for the enumeration type itself.
    const Xe_AxPropInfo* tint = t.GetProperty(u"Tint");
    Xe_AxParamInfo v(tint->m_valueType);
    // The names are joined in name order, whatever order the library declares them in.
    EXPECT_EQ(u"tnBlue,tnCrimson,tnGreen,tnRed", Str(v.GetEnumString()));
    EXPECT_EQ(u"", Str(kinds->m_params[0]->GetEnumString()));
    // IUnknown and IDispatch members are not methods of the object.
    EXPECT_FALSE(t.GetMethod(u"QueryInterface"));
    EXPECT_FALSE(t.GetMethod(u"Invoke"));
}

TEST_F(AxTypeInfoTest, UsageTexts) {
    Xe_AxTypeInfo t, e;
    ASSERT_EQ(0, t.SetInfo(main.get()));
    ASSERT_EQ(0, e.SetInfo(events.get()));
    // With 0 the text holds just the parameters; with 1, used here for events, "obj" is put in
    // front, and no comma is left over when the event has no parameters.
    EXPECT_EQ(u"Move(x,y)", Str(t.GetMethod(u"Move")->GetMethodString(0)));
    EXPECT_EQ(u"Nothing()", Str(t.GetMethod(u"Nothing")->GetMethodString(0)));
    EXPECT_EQ(u"KeyDown(obj,key)", Str(e.GetMethod(u"KeyDown")->GetMethodString(1)));
    EXPECT_EQ(u"Click(obj)", Str(e.GetMethod(u"Click")->GetMethodString(1)));
}

TEST_F(AxTypeInfoTest, SetCopiesIdentityOnlyAndMergingSharesRecords) {
    Xe_AxTypeInfo t;
    ASSERT_EQ(0, t.SetInfo(main.get()));
    Xe_AxTypeInfo copy;
    copy.Set(t);
    EXPECT_EQ(u"_DAxInfo", Str(copy.m_strName));
    EXPECT_EQ(main.get(), copy.m_pTypeInfo);
    EXPECT_TRUE(IsEqualGUID(t.m_guid, copy.m_guid));
    EXPECT_EQ(0, copy.m_props.Count());
    EXPECT_EQ(0, copy.m_methods.Count());

    // Merging into a description without records takes over those of the source.
    EXPECT_EQ(0, copy.LoadObjInfo(t));
    EXPECT_EQ(t.m_props.Count(), copy.m_props.Count());
    // The pointers are equal, so both descriptions refer to one record and a change made through
    // either shows in both.
    EXPECT_EQ(t.GetProperty(u"Caption"), copy.GetProperty(u"Caption"));

    Xe_WStrList names;
    // An entry is a property name with an optional kind after a colon. The kind ignores case, a
    // name alone means path, and a name without a property is passed over without an error.
    names.Add(u"Caption:url");
    names.Add(u"Tint");
    names.Add(u"Missing:URL");
    EXPECT_EQ(0, t.SetDownloadProps(names));
    EXPECT_EQ((DWORD)XE_AXDOWNLOAD_URL, t.GetProperty(u"Caption")->m_nDownload);
    EXPECT_EQ((DWORD)XE_AXDOWNLOAD_PATH, t.GetProperty(u"Tint")->m_nDownload);

    t.Clear();
    EXPECT_EQ(nullptr, t.m_pTypeInfo);
    EXPECT_EQ(0, t.m_props.Count());
}

TEST_F(AxTypeInfoTest, RegisteredInterfaceLoadsItsDecimalMinorVersion) {
    Xe_AxTypeInfo t;
    // 3 is the answer for an interface the registry does not know, so this has to run before the
    // library is registered.
    EXPECT_EQ(3, t.GetTypeInfoFromGUID(kItfText));

    const std::u16string path = TempFile("axinfo.xtl", kLibText);
    Ref<ITypeLib> fileLib;
    ASSERT_EQ(S_OK, LoadTypeLib(path.c_str(), fileLib.Out()));
    // Registering writes the Interface entry through which the next lookup gets from the GUID to
    // the library file.
    ASSERT_EQ(S_OK, RegisterTypeLib(fileLib.get(), path.c_str(), nullptr));
    // Version "1.10" is minor 10; read as hexadecimal it would ask for 16 and fail.
    ASSERT_EQ(0, t.GetTypeInfoFromGUID(kItfText));
    EXPECT_EQ(u"_DAxInfo", Str(t.m_strName));
    ASSERT_TRUE(t.m_pTypeInfo);
    // The lookup sets name and type info only; LoadInfo has to follow before properties can be
    // found.
    EXPECT_EQ(0, t.m_props.Count());
    EXPECT_EQ(0, t.LoadInfo(t.m_pTypeInfo));
    EXPECT_TRUE(t.GetProperty(u"Caption"));

    // A library entry without a version is missing a part.
    HKEY key = nullptr;
    std::u16string sub = u"Interface\\" + std::u16string(kItfText) + u"\\TypeLib";
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT, sub.c_str(), 0, KEY_ALL_ACCESS, &key));
    // The interface is still registered, but its TypeLib key no longer tells which version to
    // load, hence -1 below instead of 3.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(key, u"Version"));
    RegCloseKey(key);
    // A fresh object, so that nothing loaded earlier into t can hide the failure.
    Xe_AxTypeInfo u;
    EXPECT_EQ(-1, u.GetTypeInfoFromGUID(kItfText));
}
