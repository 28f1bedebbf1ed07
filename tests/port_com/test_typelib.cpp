// Type libraries: the builder's checks, the description text, the standard
// library's aliases and interfaces, and registration.
#include "com_test_util.h"

#include <xeport/registry.h>

#include <cstdlib>
#include <fstream>

using namespace comtest;

namespace {

// These must match the ids ending in 01, 02 and 03 in kText, because the tests look up the parsed
// types by them.
const GUID kLib = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01}};
const GUID kItf = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x02}};
const GUID kCls = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x03}};

// Shared by the description and registration tests. The checks below use the order of the types
// (Align is 0, ISample is 3) and of the members, so a new entry in the middle shifts their
// indexes. The registration test also searches for the version with a space on each side.
const char kText[] = R"(# A library as a control module would describe itself.
typelib 1
library SampleLib {11111111-2222-3333-4444-555555555501} 1.10 doc "Sample \"library\""
enum Align {11111111-2222-3333-4444-555555555504}
    const alLeft = 0
    const alRight = 0x10
    const alName = "text"
end
alias Colour OLE_COLOR
dispinterface _DSample {11111111-2222-3333-4444-555555555502} doc "main"
    property 1 BSTR Caption doc "The caption"
    property 2 long Count readonly
    property 3 Colour BackColor
    propget 4 IPictureDisp* Picture()
    propputref 4 void Picture([in] IPictureDisp* p)
    method 5 void Move([in] long x, [in, optional] VARIANT y, [in, out] Align* a)
    method 6 long Add([in] long a, [in, defaultvalue(-4)] long b, [in, defaultvalue("x")] BSTR c)
    method 7 SAFEARRAY(BSTR) Names([in] unsigned long n, [in] SAFEARRAY(VARIANT)* inout) flags 0x40
end
interface ISample {11111111-2222-3333-4444-555555555505} : IDispatch flags 0x1040
    method 0x60020000 HRESULT Value([out, retval] double* v)
end
coclass Sample {11111111-2222-3333-4444-555555555503}
    implements _DSample default
    implements ISample
    implements _DSample source
end
)";

// Measures the text up to its first zero byte. The line pointer may be left out when only the
// result matters.
HRESULT FromText(const char* text, ITypeLib** out, int* line = nullptr) {
    return xeport::TypeLibFromText(text, std::strlen(text), out, line);
}

// Steps through the functions until GetFuncDesc fails past the last index, and then returns null.
// The kind is needed as well as the id, because accessors of one property share an id: in kText, 4
// is both a propget and a propputref.
const FUNCDESC* FuncById(ITypeInfo* ti, MEMBERID id, INVOKEKIND kind = INVOKE_FUNC) {
    for (UINT i = 0;; ++i) {
        FUNCDESC* fd = nullptr;
        if (FAILED(ti->GetFuncDesc(i, &fd)))
            return nullptr;
        if (fd->memid == id && fd->invkind == kind)
            return fd;
    }
}

TEST(ComTypeLib, DescriptionTextGivesTheRecords) {
    Ref<ITypeLib> lib;
    ASSERT_EQ(S_OK, FromText(kText, lib.Out()));
    TLIBATTR* la = nullptr;
    ASSERT_EQ(S_OK, lib->GetLibAttr(&la));
    EXPECT_TRUE(IsEqualGUID(kLib, la->guid));
    EXPECT_EQ(1, la->wMajorVerNum);
    // The version is two whole numbers and not a decimal fraction, so 1.10 has minor version 10.
    EXPECT_EQ(10, la->wMinorVerNum);
    EXPECT_EQ(SYS_WIN64, la->syskind);
    lib->ReleaseTLibAttr(la);
    Bstr name, doc;
    // Index -1 stands for the library itself. The escaped quotes in the text come back as plain
    // ones.
    ASSERT_EQ(S_OK, lib->GetDocumentation(-1, &name.b, &doc.b, nullptr, nullptr));
    EXPECT_EQ(u"SampleLib", name.str());
    EXPECT_EQ(u"Sample \"library\"", doc.str());
    // The enum, the alias, the dispinterface, the interface and the coclass.
    ASSERT_EQ(5u, lib->GetTypeInfoCount());

    // The enumeration, with a text constant among the numbers.
    Ref<ITypeInfo> en;
    ASSERT_EQ(S_OK, lib->GetTypeInfo(0, en.Out()));
    VARDESC* vd = nullptr;
    ASSERT_EQ(S_OK, en->GetVarDesc(1, &vd));
    // alRight is written as 0x10 in the text, so this also checks that hexadecimal is read.
    EXPECT_EQ(0x10, vd->lpvarValue->lVal);
    ASSERT_EQ(S_OK, en->GetVarDesc(2, &vd));
    EXPECT_EQ(VT_BSTR, vd->lpvarValue->vt);
    EXPECT_EQ(u"text", Text(vd->lpvarValue->bstrVal));

    Ref<ITypeInfo> ti;
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(kItf, ti.Out()));
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(S_OK, ti->GetTypeAttr(&ta));
    EXPECT_EQ(TKIND_DISPATCH, ta->typekind);
    // Only the three property lines become variables; propget, propputref and method lines become
    // functions.
    EXPECT_EQ(3, ta->cVars);
    EXPECT_EQ(1, ta->cImplTypes); // IDispatch
    ti->ReleaseTypeAttr(ta);

    // Variables: read-only flag; an alias of the standard OLE_COLOR.
    ASSERT_EQ(S_OK, ti->GetVarDesc(1, &vd));
    // Variables are numbered in the order of the text, so index 1 is Count, the one marked
    // readonly.
    EXPECT_EQ(VARFLAG_FREADONLY, vd->wVarFlags);
    EXPECT_EQ(VAR_DISPATCH, vd->varkind);
    ASSERT_EQ(S_OK, ti->GetVarDesc(2, &vd));
    // BackColor keeps a reference to the alias and is not reduced to its base type. The steps
    // below follow it from Colour to OLE_COLOR and then to VT_UI4.
    ASSERT_EQ(VT_USERDEFINED, vd->elemdescVar.tdesc.vt);
    Ref<ITypeInfo> colour;
    ASSERT_EQ(S_OK, ti->GetRefTypeInfo(vd->elemdescVar.tdesc.hreftype, colour.Out()));
    ASSERT_EQ(S_OK, colour->GetTypeAttr(&ta));
    EXPECT_EQ(TKIND_ALIAS, ta->typekind);
    ASSERT_EQ(VT_USERDEFINED, ta->tdescAlias.vt);
    Ref<ITypeInfo> oleColor;
    ASSERT_EQ(S_OK, colour->GetRefTypeInfo(ta->tdescAlias.hreftype, oleColor.Out()));
    // Given back to the type info it came from, before ta is used again for the next one.
    colour->ReleaseTypeAttr(ta);
    ASSERT_EQ(S_OK, oleColor->GetTypeAttr(&ta));
    EXPECT_EQ(TKIND_ALIAS, ta->typekind);
    EXPECT_EQ(VT_UI4, ta->tdescAlias.vt);
    oleColor->ReleaseTypeAttr(ta);
    Bstr oleName;
    ASSERT_EQ(S_OK, oleColor->GetDocumentation(MEMBERID_NIL, &oleName.b, nullptr, nullptr, nullptr));
    EXPECT_EQ(u"OLE_COLOR", oleName.str());
    Ref<ITypeLib> stdole;
    UINT index = 0;
    // The reference leads out of this library: OLE_COLOR is not copied in but still belongs to
    // stdole.
    ASSERT_EQ(S_OK, oleColor->GetContainingTypeLib(stdole.Out(), &index));
    Bstr stdName;
    ASSERT_EQ(S_OK, stdole->GetDocumentation(-1, &stdName.b, nullptr, nullptr, nullptr));
    EXPECT_EQ(u"stdole", stdName.str());

    // Functions: a pointer to a pointer-free interface, by-reference enum,
    // defaults, arrays, flags.
    const FUNCDESC* pic = FuncById(ti.get(), 4, INVOKE_PROPERTYGET);
    // Checked before use, since FuncById returns null for a missing member.
    ASSERT_TRUE(pic);
    EXPECT_EQ(VT_PTR, pic->elemdescFunc.tdesc.vt);
    EXPECT_EQ(VT_USERDEFINED, pic->elemdescFunc.tdesc.lptdesc->vt);
    EXPECT_TRUE(FuncById(ti.get(), 4, INVOKE_PROPERTYPUTREF));
    // Only the by-reference form was declared, and it must not also show up as a plain put.
    EXPECT_FALSE(FuncById(ti.get(), 4, INVOKE_PROPERTYPUT));
    const FUNCDESC* move = FuncById(ti.get(), 5);
    ASSERT_TRUE(move);
    EXPECT_EQ(PARAMFLAG_FIN | PARAMFLAG_FOPT, move->lprgelemdescParam[1].paramdesc.wParamFlags);
    EXPECT_EQ(VT_PTR, move->lprgelemdescParam[2].tdesc.vt);
    // An Align* is a pointer to a user-defined type; the enumeration is not flattened to a number
    // here.
    EXPECT_EQ(VT_USERDEFINED, move->lprgelemdescParam[2].tdesc.lptdesc->vt);
    const FUNCDESC* add = FuncById(ti.get(), 6);
    ASSERT_TRUE(add);
    const PARAMDESC& pb = add->lprgelemdescParam[1].paramdesc;
    EXPECT_TRUE(pb.wParamFlags & PARAMFLAG_FHASDEFAULT);
    // The extra record holds the default value, so it must be there before it is read through.
    ASSERT_NE(nullptr, pb.pparamdescex);
    EXPECT_EQ(-4, pb.pparamdescex->varDefaultValue.lVal);
    EXPECT_EQ(u"x", Text(add->lprgelemdescParam[2].paramdesc.pparamdescex->varDefaultValue.bstrVal));
    // b and c carry a default but no optional attribute, and both count as optional.
    EXPECT_EQ(2, add->cParamsOpt);
    const FUNCDESC* names = FuncById(ti.get(), 7);
    ASSERT_TRUE(names);
    EXPECT_EQ(0x40, names->wFuncFlags);
    EXPECT_EQ(VT_SAFEARRAY, names->elemdescFunc.tdesc.vt);
    EXPECT_EQ(VT_BSTR, names->elemdescFunc.tdesc.lptdesc->vt);
    EXPECT_EQ(VT_UI4, names->lprgelemdescParam[0].tdesc.vt);
    // The star comes after SAFEARRAY(VARIANT) in the text, so the pointer is the outer type and
    // the array the inner one.
    EXPECT_EQ(VT_PTR, names->lprgelemdescParam[1].tdesc.vt);
    EXPECT_EQ(VT_SAFEARRAY, names->lprgelemdescParam[1].tdesc.lptdesc->vt);

    // Documentation and names by member; identifiers without regard to case.
    Bstr capName, capDoc;
    ASSERT_EQ(S_OK, ti->GetDocumentation(1, &capName.b, &capDoc.b, nullptr, nullptr));
    EXPECT_EQ(u"Caption", capName.str());
    EXPECT_EQ(u"The caption", capDoc.str());
    EXPECT_EQ(TYPE_E_ELEMENTNOTFOUND, ti->GetDocumentation(99, &capName.b, nullptr, nullptr, nullptr));
    LPOLESTR lookup[3] = {const_cast<LPOLESTR>(u"add"), const_cast<LPOLESTR>(u"C"),
                          const_cast<LPOLESTR>(u"nope")};
    MEMBERID ids[3];
    // One unknown name makes the whole call fail, but the ids that were found are still filled in:
    // 6 for Add and 2 for its third parameter, c. The unknown one gets MEMBERID_NIL.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, ti->GetIDsOfNames(lookup, 3, ids));
    EXPECT_EQ(6, ids[0]);
    EXPECT_EQ(2, ids[1]);
    EXPECT_EQ(MEMBERID_NIL, ids[2]);

    // The interface derives from IDispatch; the class lists its interfaces.
    Ref<ITypeInfo> itf, cls;
    ASSERT_EQ(S_OK, lib->GetTypeInfo(3, itf.Out()));
    ASSERT_EQ(S_OK, itf->GetTypeAttr(&ta));
    EXPECT_EQ(TKIND_INTERFACE, ta->typekind);
    EXPECT_EQ(0x1040, ta->wTypeFlags);
    // IUnknown has three methods and IDispatch adds four, so Value is the eighth entry: 8 * 8 = 64
    // bytes with 64-bit pointers.
    EXPECT_EQ(7 * sizeof(void*) + sizeof(void*), ta->cbSizeVft);
    itf->ReleaseTypeAttr(ta);
    const FUNCDESC* value = FuncById(itf.get(), 0x60020000);
    ASSERT_TRUE(value);
    EXPECT_EQ(FUNC_PUREVIRTUAL, value->funckind);
    // Seven inherited entries come first, so Value sits at byte 7 * 8 = 56.
    EXPECT_EQ(SHORT(7 * sizeof(void*)), value->oVft);
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(kCls, cls.Out()));
    INT flags[3];
    for (UINT i = 0; i < 3; ++i)
        ASSERT_EQ(S_OK, cls->GetImplTypeFlags(i, &flags[i]));
    // The flags follow the order of the implements lines. _DSample is listed twice, once as the
    // default interface and once as a source of events.
    EXPECT_EQ(IMPLTYPEFLAG_FDEFAULT, flags[0]);
    EXPECT_EQ(0, flags[1]);
    EXPECT_EQ(IMPLTYPEFLAG_FSOURCE, flags[2]);
    EXPECT_EQ(TYPE_E_ELEMENTNOTFOUND, cls->GetImplTypeFlags(3, &flags[0]));

    // Names in the library.
    OLECHAR probe[] = u"MOVE";
    BOOL found = FALSE;
    ASSERT_EQ(S_OK, lib->IsName(probe, 0, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(std::u16string(u"Move"), probe);
    ITypeInfo* hits[4] = {};
    MEMBERID hitIds[4];
    // Goes in as the room in the arrays and comes back as the number of matches.
    USHORT n = 4;
    OLECHAR sample[] = u"sample";
    ASSERT_EQ(S_OK, lib->FindName(sample, 0, hits, hitIds, &n));
    // Only the coclass matches: ISample and SampleLib contain the word, but the whole name has to
    // agree.
    ASSERT_EQ(1, n);
    EXPECT_EQ(MEMBERID_NIL, hitIds[0]);
    // FindName hands out a reference with each match, and this raw pointer has no Ref to drop it.
    hits[0]->Release();
}

TEST(ComTypeLib, DescriptionErrorsNameTheLine) {
    struct Case {
        const char* text;
        HRESULT hr;
        int line;
    } cases[] = {
        {"", TYPE_E_UNSUPFORMAT, 0},
        {"typelib 2\n", TYPE_E_UNSUPFORMAT, 1},
        {"typelib 1\n", TYPE_E_UNSUPFORMAT, 1},
        {"typelib 1\nlibrary L {bad} 1.0\n", TYPE_E_UNSUPFORMAT, 2},
        {"typelib 1\nlibrary L {11111111-2222-3333-4444-555555555501} 1\n", TYPE_E_UNSUPFORMAT, 2},
        {"typelib 1\nlibrary L {11111111-2222-3333-4444-555555555501} 1.0\nenum E\n", TYPE_E_UNSUPFORMAT, 3},
        {"typelib 1\nlibrary L {11111111-2222-3333-4444-555555555501} 1.0\nenum E\nconst A 1\nend\n",
         TYPE_E_UNSUPFORMAT, 4},
        {"typelib 1\nlibrary L {11111111-2222-3333-4444-555555555501} 1.0\n"
         "dispinterface D {11111111-2222-3333-4444-555555555502}\nmethod 1 void M([in long x)\nend\n",
         TYPE_E_UNSUPFORMAT, 4},
        {"typelib 1\nlibrary L {11111111-2222-3333-4444-555555555501} 1.0\n"
         "dispinterface D {11111111-2222-3333-4444-555555555502}\nproperty 1 BSTR \"x\nend\n",
         TYPE_E_UNSUPFORMAT, 4},
        {"typelib 1\nlibrary L {11111111-2222-3333-4444-555555555501} 1.0\n"
         "interface I {11111111-2222-3333-4444-555555555502}\nproperty 1 BSTR P\nend\n",
         TYPE_E_UNSUPFORMAT, 4},
        // Well-formed, but wrong in the library as a whole.
        {"typelib 1\nlibrary L {11111111-2222-3333-4444-555555555501} 1.0\n"
         "dispinterface D {11111111-2222-3333-4444-555555555502}\nproperty 1 Missing P\nend\n",
         TYPE_E_UNDEFINEDTYPE, 0},
        {"typelib 1\nlibrary L {11111111-2222-3333-4444-555555555501} 1.0\nenum E\nend\nalias e long\n",
         TYPE_E_NAMECONFLICT, 0},
        {"typelib 1\nlibrary L {11111111-2222-3333-4444-555555555501} 1.0\n"
         "dispinterface D {11111111-2222-3333-4444-555555555502}\nmethod 1 void A()\nmethod 1 void B()\nend\n",
         TYPE_E_DUPLICATEID, 0},
        {"typelib 1\nlibrary L {11111111-2222-3333-4444-555555555501} 1.0\n"
         "coclass C {11111111-2222-3333-4444-555555555503}\nimplements E\nend\nenum E\nend\n",
         TYPE_E_WRONGTYPEKIND, 0},
    };
    for (const Case& c : cases) {
        Ref<ITypeLib> lib;
        // Starts at a value no case expects, so a line of 0 proves that the parser set it.
        int line = -1;
        EXPECT_EQ(c.hr, FromText(c.text, lib.Out(), &line)) << c.text;
        EXPECT_EQ(c.line, line) << c.text;
        // A failed parse must not hand out a library, not even a partly built one.
        EXPECT_FALSE(lib);
    }
    // Counts the libraries still alive, so one leaked on an error path fails here.
    EXPECT_EQ(0, xeport::LiveTypeLibCount());
}

TEST(ComTypeLib, BuilderChecksMembersAndReleasesOnFailure) {
    {
        xeport::TypeLibBuilder b(u"L", kLib, 1, 0);
        // A constant does not belong in a dispinterface. The call itself reports nothing; the
        // error comes out of Create.
        b.AddDispInterface(u"D", kItf).AddConst(u"notHere", 1);
        Ref<ITypeLib> lib;
        EXPECT_EQ(E_INVALIDARG, b.Create(lib.Out()));
    }
    {
        xeport::TypeLibBuilder b(u"L", kLib, 1, 0);
        // The type text is not read as valid because of its open bracket, and this too is reported
        // by Create.
        b.AddDispInterface(u"D", kItf).AddMethod(1, u"long[", u"M");
        Ref<ITypeLib> lib;
        EXPECT_EQ(E_INVALIDARG, b.Create(lib.Out()));
    }
    {
        // One builder may create several independent libraries.
        xeport::TypeLibBuilder b(u"L", kLib, 1, 0);
        VARIANT def;
        VariantInit(&def);
        def.vt = VT_BSTR;
        def.bstrVal = SysAllocString(u"default");
        b.AddDispInterface(u"D", kItf).AddMethod(1, u"void", u"M", {{u"BSTR", u"s", PARAMFLAG_FIN, &def}});
        // Cleared before Create runs, so the builder has to keep its own copy of the default text.
        VariantClear(&def);
        Ref<ITypeLib> a, c;
        ASSERT_EQ(S_OK, b.Create(a.Out()));
        ASSERT_EQ(S_OK, b.Create(c.Out()));
        EXPECT_NE(a.get(), c.get());
        // Both libraries are alive here. They go at the end of this block, so the check after it
        // expects 0.
        EXPECT_EQ(2, xeport::LiveTypeLibCount());
    }
    EXPECT_EQ(0, xeport::LiveTypeLibCount());
}

// Writes the text to a file in the user's data folder and returns the path in UTF-16.
// XDG_DATA_HOME must be set, because a null result cannot be made into a string.
std::u16string TempFile(const char* name, const char* text) {
    std::string path = std::string(std::getenv("XDG_DATA_HOME")) + "/" + name;
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // path is used.
    std::ofstream(path) << text;
    return U16(path);
}

TEST(ComTypeLib, RegistrationFindsTheHighestMinorVersion) {
    std::u16string v110 = TempFile("sample110.xtl", kText);
    std::string older(kText);
    // The spaces limit the match to the version on the library line, and the 6 characters replaced
    // include them.
    older.replace(older.find(" 1.10 "), 6, " 1.2 ");
    std::u16string v12 = TempFile("sample12.xtl", older.c_str());

    Ref<ITypeLib> a, b;
    ASSERT_EQ(S_OK, LoadTypeLib(v110.c_str(), a.Out()));
    ASSERT_EQ(S_OK, LoadTypeLibEx(v12.c_str(), REGKIND_NONE, b.Out()));
    // Both files have been loaded by now, which shows that neither of those loads registered its
    // library.
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, LoadRegTypeLib(kLib, 1, 0, 0, b.Out()));
    // b was the output of the call that failed, so the older library is loaded into it again.
    ASSERT_EQ(S_OK, LoadTypeLib(v12.c_str(), b.Out()));
    ASSERT_EQ(S_OK, RegisterTypeLibForUser(a.get(), v110.data(), nullptr));
    // The older version is registered last on purpose: it must not win the lookups below, but the
    // interface keys do name it.
    ASSERT_EQ(S_OK, RegisterTypeLib(b.get(), v12.c_str(), nullptr));

    // Version keys are hexadecimal as Windows names them; 1.10 wins over 1.2.
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT,
                                           u"TypeLib\\{11111111-2222-3333-4444-555555555501}\\1.a\\0\\win64",
                                           0, KEY_READ, &key));
    RegCloseKey(key);
    // Copies the path into a string and frees the BSTR, so the checks below have nothing to
    // release.
    auto query = [](WORD major, WORD minor, LCID lcid, std::u16string* out) {
        BSTR p = nullptr;
        HRESULT hr = QueryPathOfRegTypeLib(kLib, major, minor, lcid, &p);
        *out = Text(p);
        SysFreeString(p);
        return hr;
    };
    std::u16string path;
    // Asks for 1.0 and gets 1.10, the highest minor version of that major one. The language 1033
    // is served by the entry for language 0.
    ASSERT_EQ(S_OK, query(1, 0, 1033, &path));
    EXPECT_EQ(v110, path);
    // 1.2 is registered exactly, yet the higher 1.10 is still the answer.
    ASSERT_EQ(S_OK, query(1, 2, 0, &path));
    EXPECT_EQ(v110, path);
    // A minor version above the highest one registered is not met, and another major version never
    // stands in.
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, query(1, 11, 0, &path));
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, query(2, 0, 0, &path));
    Ref<ITypeLib> reg;
    ASSERT_EQ(S_OK, LoadRegTypeLib(kLib, 1, 0, 0, reg.Out()));
    TLIBATTR* la = nullptr;
    reg->GetLibAttr(&la);
    EXPECT_EQ(10, la->wMinorVerNum);

    // Dispatch and dual interfaces are registered with their library.
    std::u16string itf = u"Interface\\{11111111-2222-3333-4444-555555555502}";
    WCHAR buf[64];
    // The size goes in as bytes of room and comes back as bytes used, so it is set again before
    // the next query.
    DWORD cb = sizeof buf;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT, itf.c_str(), 0, KEY_READ, &key));
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, nullptr, nullptr, nullptr, (LPBYTE)buf, &cb));
    EXPECT_EQ(std::u16string(u"_DSample"), buf);
    RegCloseKey(key);
    // The id of ISample, whose flags in the text mark it as dual.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT,
                                           u"Interface\\{11111111-2222-3333-4444-555555555505}\\TypeLib",
                                           0, KEY_READ, &key));
    cb = sizeof buf;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, u"Version", nullptr, nullptr, (LPBYTE)buf, &cb));
    EXPECT_EQ(std::u16string(u"1.2"), buf); // the version last registered, in decimal
    RegCloseKey(key);

    // Unregistering 1.10 leaves 1.2; unregistering that removes the library.
    ASSERT_EQ(S_OK, UnRegisterTypeLibForUser(kLib, 1, 10, 0, SYS_WIN64));
    // The second attempt finds nothing left to remove and must say so.
    EXPECT_EQ(TYPE_E_REGISTRYACCESS, UnRegisterTypeLibForUser(kLib, 1, 10, 0, SYS_WIN64));
    // With 1.10 gone, the same question is answered by 1.2, so removing one version left the
    // other's entry alone.
    ASSERT_EQ(S_OK, query(1, 0, 0, &path));
    EXPECT_EQ(v12, path);
    ASSERT_EQ(S_OK, UnRegisterTypeLib(kLib, 1, 2, 0, SYS_WIN64));
    // Removing the last version takes the library's key away, and the interface key goes with it.
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT,
                                           u"TypeLib\\{11111111-2222-3333-4444-555555555501}", 0,
                                           KEY_READ, &key));
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT, itf.c_str(), 0, KEY_READ, &key));

    Ref<ITypeLib> none;
    // A file that cannot be opened gives another error than one that opens but holds no library,
    // as the junk file below shows.
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, LoadTypeLib(u"/no/such/file.xtl", none.Out()));
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, LoadTypeLib(u"/no/such/module.dll", none.Out()));
    std::u16string junk = TempFile("junk.xtl", "not a library");
    EXPECT_EQ(TYPE_E_UNSUPFORMAT, LoadTypeLib(junk.c_str(), none.Out()));
}

} // namespace
