// The hosting component: member tables merged from the control's type
// information, saving of changed values, the persisted stream's text form, and a
// control created without window receiving its events through the sink.
#include <xeport/oleobject.h>
#include <xeport/typeinfo.h>

#include <string>

#include "XePlatformLib/Xe_AxComponent.h"
#include "XeClassLib/Xe_Compress.h"
#include "ax_host_fixtures.h"

using namespace axhost;

namespace {

// A component as the generic hosting module makes one.
class TestAxComponent : public Xe_AxComponent {
public:
    // Both flags go in before LoadAxClass, which builds the member tables: with persist set the
    // property table comes out one row longer, so setting it afterwards would miss the merge.
    explicit TestAxComponent(const WCHAR* progId = XEAXTEST_PROGID, int noWindow = 1,
                             int persist = 0) {
        m_bNoWindow = noWindow;
        m_bUsePersistData = persist;
        SetProgID(progId);
        LoadAxClass();
    }
    // Runs when SetContents has a document that parsed. Text that fails to parse does not get
    // here, so the contents test uses the counter to tell the two outcomes apart.
    LONG OnLoadContents(const Xe_XmlDOM& contents) override {
        ++m_nContentLoads;
        m_nContentItems = contents.Count();
        return 0;
    }
    int m_nContentLoads = 0, m_nContentItems = 0;

    // Returns a pointer into the component's own table, not a copy, which is how the saving tests
    // change defaultText. At most 32 characters of a row's name take part, so a cut name is found
    // by its first 32. The match is case-sensitive, and a missing name gives null, so callers
    // assert before they dereference.
    _EXPR_OBJPROP_INFO* Row(const WCHAR* name) {
        for (int i = 0; i < GetObjPropMapCount(); ++i) {
            _EXPR_OBJPROP_INFO& r = GetObjPropertyMap()[i];
            if (std::u16string(r.name, std::char_traits<char16_t>::length(r.name) < 32
                                           ? std::char_traits<char16_t>::length(r.name)
                                           : 32) == name)
                return &r;
        }
        return nullptr;
    }
};

class AxComponentTest : public testing::Test {
protected:
    // Registration has to come before the test body, because the constructor of TestAxComponent
    // already looks the class up by its ProgID.
    void SetUp() override { RegisterTestControl(); }

    // Created in a form from the attributes of its element.
    void Create(TestAxComponent& c,
                std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> attrs = {}) {
        // InitObject ties the component to the form first, so codes reported during
        // CreateComponent land in form.m_codes.
        c.InitObject(&form, u"AxTest");
        Xe_NamedStrList list;
        for (auto& [name, value] : attrs) list.AddStr(Xe_WString(name), Xe_WString(value), 0);
        c.CreateComponent(Xe_WString(u"ax1"), &list, nullptr, 10, 0);
    }
    // Reads through GetProperty, so the value takes the same route a script would use. The return
    // code is not checked: a failed read shows up only as text that differs from what the test
    // expects.
    static std::u16string Text(Xe_Object& o, const WCHAR* name) {
        Xe_Variant v;
        o.GetProperty(Xe_WString(name), nullptr, v);
        const Xe_WString s = v.ToString();
        return s.IsEmpty() ? u"" : (const WCHAR*)s;
    }

    HandlerForm form;
};

TEST_F(AxComponentTest, MemberTablesMergeSubObjectRowsWithTheControlsMembers) {
    TestAxComponent c;
    // Set by the constructor's LoadAxClass alone. No control has been created at this point, so
    // the tables come from type information and not from a live object.
    ASSERT_EQ(1, c.m_bClassInfoMade);
    // Sub-object rows win over control properties of their name.
    for (const WCHAR* name : {u"Visible", u"Left"}) {
        ASSERT_NE(nullptr, c.Row(name));
        // Id -1 together with a getter marks a row the component answers itself. Rows of the
        // control are the reverse: they carry the control's dispatch id and a null getter, as the
        // loop over kinds checks.
        EXPECT_EQ(-1, c.Row(name)->id);
        EXPECT_NE(nullptr, c.Row(name)->getter);
    }
    // A 40-character name is published under its first 32 characters.
    const _EXPR_OBJPROP_INFO* cut = c.Row(u"AVeryLongPropertyNameOfFortyChar");
    ASSERT_NE(nullptr, cut);
    EXPECT_EQ(DISPID_AX_LONGNAME, cut->id);
    struct Kind {
        const WCHAR* name;
        int kind, index;
    } kinds[] = {
        {u"Caption", 1, 0}, {u"Count", 0, 0},     {u"Active", 2, 0}, {u"Align", 15, 0},
        {u"Ratio", 18, 0},  {u"BackColor", 7, 0}, {u"Font", 6, 0},   {u"Picture", 3, 0},
        {u"Child", 19, -1}, {u"Secret", 25, 0},   {u"Item", 4, 1},   {u"WriteOnly", 4, 0},
    };
    // Kind and index are checked together because kind alone is not enough: Item and WriteOnly are
    // both kind 4 and differ only in index, 1 against 0.
    for (const Kind& k : kinds) {
        const _EXPR_OBJPROP_INFO* r = c.Row(k.name);
        // The pointer difference prints the position in the table, so a failure in the loop names
        // its case.
        ASSERT_NE(nullptr, r) << &k - kinds;
        EXPECT_EQ(k.kind, r->valueKind) << &k - kinds;
        EXPECT_EQ(k.index, r->index) << &k - kinds;
        EXPECT_EQ(nullptr, r->getter);
    }
    // Asserted before the comparison, since a null choices pointer could not be made into a
    // string. The enumeration's names are expected in one string, joined by commas without blanks.
    ASSERT_NE(nullptr, c.Row(u"Align")->choices);
    EXPECT_EQ(std::u16string(u"axLeft,axRight"), c.Row(u"Align")->choices);
    EXPECT_EQ(nullptr, c.Row(u"_PersistData"));
    // The control's method is called as Raise elsewhere in these tests, so finding it as "raise"
    // shows that the method lookup ignores case, unlike Row above.
    EXPECT_NE(nullptr, c.FindObjMethodInfo(Xe_WString(u"raise")));
    EXPECT_NE(nullptr, c.FindObjMethodInfo(Xe_WString(u"MoveWindow")));
    EXPECT_EQ(3, c.GetObjEventMapCount());

    // The same class with persistence on. Comparing with the first table plus one shows that the
    // flag adds the _PersistData row and changes nothing else in the count.
    TestAxComponent persisted(XEAXTEST_PROGID, 1, 1);
    EXPECT_EQ(c.GetObjPropMapCount() + 1, persisted.GetObjPropMapCount());
    ASSERT_NE(nullptr, persisted.Row(u"_PersistData"));
    EXPECT_EQ(XE_AX_PERSISTDATA_ID, persisted.Row(u"_PersistData")->id);
    EXPECT_EQ(20, persisted.Row(u"_PersistData")->valueKind);

    // Without class the sub-object tables stand alone.
    TestAxComponent none(u"XeTest.Nowhere.1");
    // These are the sizes of the component's own tables. A row added to or removed from them must
    // be followed here.
    EXPECT_EQ(9, none.GetObjPropMapCount());
    EXPECT_EQ(2, none.GetObjMethodMapCount());
}

TEST_F(AxComponentTest, AControlWithoutWindowTakesItsAttributesAndFiresEvents) {
    TestAxComponent c;
    // Attributes arrive as text and are converted on the way into the control: "5" is put to Count
    // and reads back as "5".
    Create(c, {{u"Caption", u"hello"}, {u"Count", u"5"}});
    // XE_AX_NOWINDOW is a marker value kept in the window pointer. It is not a window object, so
    // code must compare m_pAxWnd with it before using the pointer.
    EXPECT_EQ(XE_AX_NOWINDOW, c.m_pAxWnd);
    ASSERT_NE(nullptr, c.m_pControl);
    EXPECT_EQ(c.m_pControl, c.GetInnerObject());
    EXPECT_EQ(u"hello", Text(c, u"Caption"));
    EXPECT_EQ(u"5", Text(c, u"Count"));
    EXPECT_TRUE(form.m_codes.empty());

    // Links the control's event to a script function. The handler below is still told the event's
    // own name, Changed, and not OnChanged.
    c.SetEventFunction(Xe_WString(u"Changed"), Xe_WString(u"OnChanged"));
    // The handler writes 8 through the reference held by argument item 1. The control sees that
    // write after the event returns and keeps it, which is why LastCount reads "8" further down.
    form.m_handler = [&](const std::u16string& event, Xe_VariantList* args, Xe_Variant&) -> LONG {
        EXPECT_EQ(u"Changed", event);
        *args->GetItem(1)->GetReference() = Xe_Variant((LONG)8);
        return 0;
    };
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)AX_RAISE_CHANGED));
    Xe_Variant out;
    EXPECT_EQ(0, c.CallMethod(Xe_WString(u"Raise"), &args, out));
    EXPECT_EQ(1, form.m_nFired);
    EXPECT_EQ(u"8", Text(c, u"LastCount"));
    // Without window the persisted stream is not saved.
    EXPECT_EQ(Xe_WString(), c.GetPersistData());

    // Destruction drops the control pointer and also disconnects the sink. A sink count above 0
    // would mean that the control or its connection point still holds it.
    EXPECT_EQ(0, c.OnDestroyComponent());
    EXPECT_EQ(nullptr, c.m_pControl);
    EXPECT_EQ(0u, c.m_classWrap.m_sink.m_nRef);
    // Every reference on the control is gone, so its module may unload.
    CoFreeUnusedLibraries();
    EXPECT_EQ(0, xeport::LoadedComModuleCount());
}

TEST_F(AxComponentTest, BooleansAreSavedAgainstTheirDefaultText) {
    // A boolean is compared by meaning and not by spelling: "true", "1" and "TRUE" all count as
    // set, so a set value is left out for each of them. With default "-1" and value 0 the two
    // differ, and "false" is written. A null default matches neither value, so both are written.
    struct Case {
        const WCHAR* def;
        LONG value;
        const WCHAR* saved; // null: not written
    } cases[] = {
        {u"0", 1, u"true"},    {u"true", 1, nullptr}, {u"1", 1, nullptr},
        {u"TRUE", 1, nullptr}, {u"-1", 0, u"false"},  {u"false", 0, nullptr},
        {u"0", 0, nullptr},    {nullptr, 1, u"true"}, {nullptr, 0, u"false"},
    };
    for (const Case& k : cases) {
        TestAxComponent c;
        Create(c);
        // Automation's true is -1, so the 1 in the table becomes -1 before it is put to the
        // control.
        Xe_Variant v((LONG)(k.value ? -1 : 0));
        ASSERT_EQ(0, c.SetProperty(Xe_WString(u"Active"), nullptr, v));
        // The default is replaced after the value is set and before OnReqCache, the call that
        // compares the two. Each case has its own component, so its value starts fresh.
        c.Row(u"Active")->defaultText = k.def;
        Xe_NamedStrList saved;
        c.OnReqCache(saved);
        // FindId gives a negative number for a name that is not in the list, so "not saved" is
        // tested as below 0.
        const int at = saved.FindId(u"Active");
        if (!k.saved) {
            EXPECT_LT(at, 0) << &k - cases;
        } else {
            ASSERT_GE(at, 0) << &k - cases;
            EXPECT_EQ(Xe_WString(k.saved), saved.GetItem(at)->Str()) << &k - cases;
        }
        c.OnDestroyComponent();
    }
}

TEST_F(AxComponentTest, OtherValuesAreSavedWhenTheyDifferFromTheirDefault) {
    TestAxComponent c;
    // Caption holds "same" and its default becomes "SAME". No entry is expected, so the comparison
    // for text ignores case as well. Count is 3 against "0" and must be written as "3".
    Create(c, {{u"Caption", u"same"}});
    c.Row(u"Caption")->defaultText = u"SAME";
    c.Row(u"Count")->defaultText = u"0";
    ASSERT_EQ(0, c.SetProperty(Xe_WString(u"Count"), nullptr, Xe_Variant((LONG)3)));
    Xe_NamedStrList saved;
    // An entry placed in the list beforehand. OnReqCache adds to the list it is given, so "kept"
    // has to be found afterwards; a call that cleared the list first would lose it.
    saved.AddStr(Xe_WString(u"Ratio"), Xe_WString(u"kept"), 0);
    c.OnReqCache(saved);
    EXPECT_LT(saved.FindId(u"Caption"), 0);
    ASSERT_GE(saved.FindId(u"Count"), 0);
    EXPECT_EQ(Xe_WString(u"3"), saved.GetItem(saved.FindId(u"Count"))->Str());
    EXPECT_EQ(Xe_WString(u"kept"), saved.GetItem(saved.FindId(u"Ratio"))->Str());
    // Hidden, write-only and object rows are never saved.
    for (const WCHAR* name : {u"Secret", u"WriteOnly", u"Item", u"Child"})
        EXPECT_LT(saved.FindId(name), 0);
    c.OnDestroyComponent();
}

TEST_F(AxComponentTest, PersistedTextReadsTheSameWhateverItsLineBreaks) {
    // Builds the persisted form by hand: 300 bytes that repeat a to g, compressed by the codec and
    // then written as Base64.
    Xe_Buffer raw;
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += char('a' + i % 7);
    raw.Set((const BYTE*)bytes.data(), (LONG)bytes.size());
    Xe_Buffer framed;
    Xe_Compress codec;
    ASSERT_EQ(0, codec.Encode(raw, framed, 1, -1));
    const Xe_AString b64 = framed.EncodeBase64();
    std::u16string plain(b64.GetLength(), u' ');
    // Base64 uses ASCII characters only, so widening byte by byte changes nothing.
    for (int i = 0; i < b64.GetLength(); ++i) plain[i] = (char16_t)(unsigned char)b64[i];
    // The same text with white space put in at uneven places. A break follows characters 5, 18, 31
    // and so on, and blanks with a tab follow 3, 20, 37 and so on. Character 5 is the second of
    // its group of four, so the decoder has to skip white space inside a group and not just
    // between lines.
    std::u16string broken = u"\r\n";
    for (size_t i = 0; i < plain.size(); ++i) {
        broken += plain[i];
        if (i % 13 == 5) broken += u"\r\n";
        if (i % 17 == 3) broken += u" \t ";
    }
    broken += u"\r\n";

    TestAxComponent c(XEAXTEST_PROGID, 1, 1);
    Xe_WString a(plain.c_str()), b(broken.c_str());
    ASSERT_EQ(0, c.SetPersistData(&a));
    // Held in its own object, because the next SetPersistData replaces what the component's buffer
    // contains.
    const Xe_Buffer first = c.GetPersistBuffer();
    ASSERT_EQ(0, c.SetPersistData(&b));
    EXPECT_EQ((LONG)bytes.size(), c.GetPersistBuffer().GetLength());
    EXPECT_EQ(0, std::memcmp((const void*)first, (const void*)c.GetPersistBuffer(), bytes.size()));
    // The component keeps the decoded and decompressed bytes, so its buffer equals the original
    // input and not the framed form.
    EXPECT_EQ(0, std::memcmp(bytes.data(), (const void*)c.GetPersistBuffer(), bytes.size()));
    EXPECT_EQ(0, c.SetPersistData(nullptr));

    TestAxComponent off;
    // The text is the one accepted above, so the -2 comes from the persistence flag being off and
    // not from the data.
    EXPECT_EQ(-2, off.SetPersistData(&a));
}

TEST_F(AxComponentTest, DefaultPropertiesMoveToTheOriginAndShow) {
    TestAxComponent c;
    Create(c);
    // Starts 50 wide and 60 high, away from the origin and hidden, so that each value checked
    // after OnDefaultProperty has really been changed by it.
    c.SetRect(RECT{10, 20, 60, 80});
    c.SetVisible(0);
    EXPECT_EQ(0, c.OnDefaultProperty());
    EXPECT_EQ(0, c.GetLeft());
    EXPECT_EQ(u"0", Text(c, u"Top"));
    EXPECT_EQ(u"0", Text(c, u"Width"));
    EXPECT_NE(0, c.GetVisible());
    c.OnDestroyComponent();
}

TEST_F(AxComponentTest, ControlMembersOfAComponentWithoutControl) {
    TestAxComponent c(u"XeTest.Nowhere.1");
    // The constructor loaded the class with the no-window flag on. Turning it off before
    // CreateComponent sends creation down the windowed path, where the class cannot be found.
    c.m_bNoWindow = 0;
    c.InitObject(&form, u"AxTest");
    Xe_NamedStrList none;
    c.CreateComponent(Xe_WString(u"ax1"), &none, nullptr, 10, 0);
    // An unresolvable class in a window: reported, no window.
    ASSERT_EQ(1u, form.m_codes.size());
    EXPECT_EQ(XE_AXERR_CREATE, form.m_codes[0]);

    TestAxComponent d;
    Create(d);
    // Gives back the reference held by the component and then clears the pointer, so that
    // OnDestroyComponent does not release it a second time. The member rows stay, which lets the
    // three calls below get past the lookup and meet the missing control.
    d.m_pControl->Release();
    d.m_pControl = nullptr;
    Xe_Variant out;
    // A method call without a control answers -1, while reading and writing a property answer -2.
    // Callers can tell the two apart by these codes.
    EXPECT_EQ(-1, d.OnCallMethod(d.FindObjMethodInfo(Xe_WString(u"Raise")), nullptr, out));
    EXPECT_EQ(-2, d.OnGetProperty(d.Row(u"Caption"), nullptr, out));
    EXPECT_EQ(-2, d.OnSetProperty(d.Row(u"Caption"), nullptr, Xe_Variant(u"x")));
    d.OnDestroyComponent();
}

TEST_F(AxComponentTest, ContentsAreParsedHandedOnAndWrittenBack) {
    TestAxComponent c;
    Create(c);
    // With no contents set, GetContents returns 0 and leaves the caller's string alone, so a
    // caller must not take 0 as proof that the string was filled.
    Xe_WString text(u"unchanged");
    EXPECT_EQ(0, c.GetContents(text));
    EXPECT_EQ(Xe_WString(u"unchanged"), text);

    EXPECT_EQ(0, c.SetContents(Xe_WString(u"<Rows><Row a='1'/></Rows>")));
    EXPECT_EQ(1, c.m_nContentLoads);
    EXPECT_EQ(1, c.m_nContentItems);
    EXPECT_EQ(0, c.GetContents(text));
    EXPECT_GE(text.Find(u"<Row a"), 0);
    // The input had no line breaks, so the text is written out anew from the parsed document and
    // is not the input string handed back.
    EXPECT_GE(text.Find(u"\r\n"), 0);
    EXPECT_EQ(&c.m_contents, c.GetContents());

    // Text that does not parse leaves the document empty and is reported once.
    EXPECT_EQ(0, c.SetContents(Xe_WString(u"<Rows><Row/></Other>")));
    EXPECT_EQ(0, c.m_contents.Count());
    // One failed parse reports two codes, first the XML load error and then the contents error.
    // SetContents itself still returns 0, so the form's codes are the only sign of the failure.
    ASSERT_EQ(2u, form.m_codes.size());
    EXPECT_EQ(XE_AXERR_XML_LOAD, form.m_codes[0]);
    EXPECT_EQ(XE_AXERR_CONTENTS, form.m_codes[1]);
    EXPECT_EQ(1, c.m_nContentLoads);
    c.OnDestroyComponent();
}

// A member of the control read straight through its IDispatch, as a 32-bit value.
LONG RawLong(IDispatch* control, DISPID id) {
    // Goes past the component's own tables, so the test sees what the control really holds.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT v, n;
    VariantInit(&v);
    VariantInit(&n);
    EXPECT_EQ(S_OK,
              control->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr));
    // The members read here differ in type, so each is converted to a 32-bit integer. The
    // converted value owns nothing; only the original needs VariantClear.
    EXPECT_EQ(S_OK, VariantChangeType(&n, &v, 0, VT_I4));
    VariantClear(&v);
    return n.lVal;
}

TEST_F(AxComponentTest, ColoursAmbientValuesAndEnableReachTheControlsStandardMembers) {
    TestAxComponent c;
    Create(c);
    IDispatch* control = c.m_pControl;
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(0, c.set_Color(nullptr, Xe_Variant((LONG)0x0000FF)));
    EXPECT_EQ(0x0000FF, RawLong(control, -513));
    EXPECT_EQ(0, c.set_BkColor(nullptr, Xe_Variant((LONG)0x00FF00)));
    EXPECT_EQ(0x00FF00, RawLong(control, -501));

    struct Case {
        const WCHAR* name;
        DISPID id; // 0: nothing put
    } cases[] = {{u"bkcolor", -701}, {u"COLOR", -704}, {u"Caption", 0}};
    LONG value = 0x101010;
    for (const Case& k : cases) {
        // Every case puts a new value: 0x111111 for bkcolor, 0x121212 for COLOR and 0x131313 for
        // Caption. An old value can then not pass for a new one, and the names match whatever
        // their case.
        value += 0x010101;
        EXPECT_EQ(0, c.OnAmbientPropertyChange(Xe_WString(k.name), 0, nullptr, Xe_Variant(value)));
        if (k.id) EXPECT_EQ(value, RawLong(control, k.id)) << &k - cases;
    }
    // Still the value of the second case. Had Caption been taken for a colour, 0x131313 would be
    // here.
    EXPECT_EQ(0x121212, RawLong(control, -704));

    EXPECT_EQ(0, c.OnSetEnable(0));
    EXPECT_EQ(0, RawLong(control, -514));
    EXPECT_EQ(0, c.OnSetEnable(1));
    // Compared with "not 0" because an Automation boolean converts to -1 and not to 1.
    EXPECT_NE(0, RawLong(control, -514));
    c.OnDestroyComponent();
}

TEST_F(AxComponentTest, VerbsAreListedAndRunByNumber) {
    TestAxComponent c;
    Create(c);
    Xe_CodeStrList verbs;
    ASSERT_EQ(0, c.GetCommandList(verbs));
    ASSERT_EQ(3, verbs.Count());
    EXPECT_EQ(Xe_WString(u"&Edit"), verbs.StrByCode(AX_VERB_EDIT));
    EXPECT_EQ(Xe_WString(u"Reset"), verbs.StrByCode(AX_VERB_RESET));
    // SetCommand answers -2 here although the verb runs, and also when nothing runs. LastVerb,
    // read from the control, is therefore the only evidence of what happened.
    EXPECT_EQ(-2, c.SetCommand(Xe_WString(u"3"), nullptr));
    EXPECT_EQ(u"3", Text(c, u"LastVerb"));
    // A number the control does not list runs nothing.
    EXPECT_EQ(-2, c.SetCommand(Xe_WString(u"4"), nullptr));
    EXPECT_EQ(u"3", Text(c, u"LastVerb"));
    EXPECT_EQ(-2, c.SetCommand(Xe_WString(u"5"), nullptr));
    EXPECT_EQ(u"5", Text(c, u"LastVerb"));
    // Property pages need a hosting window.
    EXPECT_EQ(-2, c.EditPersistData(nullptr));
    c.OnDestroyComponent();
    EXPECT_EQ(-2, c.GetCommandList(verbs));
    // The list still held three verbs from the first call, so a failing GetCommandList empties it
    // and leaves no stale entries.
    EXPECT_EQ(0, verbs.Count());
}

// The frame service a host would give: records what it was asked to show.
struct FrameCall {
    std::u16string caption;
    ULONG objects = 0, pages = 0;
    CLSID first{};
    int calls = 0;
} g_frame;

// Fails with E_POINTER when the first object is null. The test passes such an object on purpose,
// to see that the service's own result comes back through OleCreatePropertyFrame.
HRESULT RecordFrame(HWND, LPCOLESTR caption, ULONG objects, LPUNKNOWN* unknowns, ULONG pages,
                    const CLSID* ids, LCID) {
    ++g_frame.calls;
    g_frame.caption = caption ? caption : u"";
    g_frame.objects = objects;
    g_frame.pages = pages;
    if (pages) g_frame.first = ids[0];
    return unknowns && unknowns[0] ? S_OK : E_POINTER;
}

TEST(AxPropertyFrame, GoesToTheHostsServiceOrIsNotAvailable) {
    IUnknown* none[1] = {nullptr};
    CLSID page = CLSID_XeAxTestPage;
    // Expects that no service is installed yet, so a test that installs one has to remove it
    // again, as this one does near its end.
    EXPECT_EQ(E_NOTIMPL,
              OleCreatePropertyFrame(nullptr, 0, 0, u"x", 1, none, 1, &page, 0, 0, nullptr));
    EXPECT_EQ(nullptr, xeport::SetPropertyFrameService(&RecordFrame));
    EXPECT_EQ(E_POINTER,
              OleCreatePropertyFrame(nullptr, 0, 0, u"ax1", 1, none, 1, &page, 0, 0, nullptr));
    // One call and not two: the attempt made before the service was set did not reach it.
    EXPECT_EQ(1, g_frame.calls);
    EXPECT_EQ(u"ax1", g_frame.caption);
    EXPECT_EQ(1u, g_frame.pages);
    EXPECT_TRUE(IsEqualCLSID(CLSID_XeAxTestPage, g_frame.first));
    // Setting a service returns the previous one. Passing null here also takes RecordFrame out, so
    // later tests find the state this one started with.
    EXPECT_EQ(&RecordFrame, xeport::SetPropertyFrameService(nullptr));
    EXPECT_EQ(E_INVALIDARG, OleRun(nullptr));
}

} // namespace
