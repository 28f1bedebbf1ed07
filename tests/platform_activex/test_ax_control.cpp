// Controls created in a hosting window: the window and its style, events through
// the window, persisted data at and after creation, the saved stream, creation
// again for a new class, windowless drawing, defaults collected through a
// property bag, and every reference released at the end.
#include <xeport/mfcocc.h>
#include <xeport/objidl.h>

#include <memory>
#include <string>

#include "XePlatformLib/Xe_AxComponent.h"
#include "XePlatformLib/Xe_AxControl.h"
#include "ax_host_fixtures.h"

using namespace axhost;

namespace {

// A component with a window as the generic hosting module makes one, placed in
// a parent window of the test.
class WindowAxComponent : public Xe_AxComponent {
public:
    WindowAxComponent(HWND parent, const WCHAR* progId, int persist = 0) : m_hParent(parent) {
        m_bUsePersistData = persist;
        SetProgID(progId);
        LoadAxClass();
    }
    HWND GetParentWnd() override { return m_hParent; }
    // The hosting tables carry no Enable row; a derived component disables itself.
    LONG InitObject(Xe_Container* container, const Xe_WString& tagId) override {
        const LONG r = Xe_AxComponent::InitObject(container, tagId);
        if (m_bStartDisabled) m_bEnable = 0;
        return r;
    }
    HWND m_hParent;
    int m_bStartDisabled = 0;
};

class AxControlTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestControl();
        AfxEnableControlContainer();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    400, 300, nullptr, nullptr));
    }

    std::unique_ptr<WindowAxComponent>
    Make(const WCHAR* progId, std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> attrs = {},
         int persist = 0, const Xe_WString* persisted = nullptr, int design = 0) {
        auto c = std::make_unique<WindowAxComponent>(parent.m_hWnd, progId, persist);
        c->InitObject(&form, u"AxTest");
        if (persisted) c->SetPersistData(persisted);
        Xe_NamedStrList list;
        list.AddStr(Xe_WString(u"Left"), Xe_WString(u"10"), 0);
        list.AddStr(Xe_WString(u"Top"), Xe_WString(u"20"), 0);
        list.AddStr(Xe_WString(u"Width"), Xe_WString(u"100"), 0);
        list.AddStr(Xe_WString(u"Height"), Xe_WString(u"50"), 0);
        for (auto& [name, value] : attrs) list.AddStr(Xe_WString(name), Xe_WString(value), 0);
        c->CreateComponent(Xe_WString(u"ax1"), &list, nullptr, 1010, design);
        return c;
    }
    static std::u16string Text(Xe_Object& o, const WCHAR* name) {
        Xe_Variant v;
        o.GetProperty(Xe_WString(name), nullptr, v);
        const Xe_WString s = v.ToString();
        return s.IsEmpty() ? u"" : (const WCHAR*)s;
    }
    static LONG Raise(Xe_Object& o, LONG which) {
        Xe_VariantList args;
        args.Add(Xe_Variant(which));
        Xe_Variant out;
        o.CallMethod(Xe_WString(u"Raise"), &args, out);
        return out.ToInteger();
    }
    // The persisted text of a plain control in a window whose caption was set.
    Xe_WString SavedText(const WCHAR* caption) {
        auto c = Make(XEAXTEST_PROGID, {}, 1);
        c->SetProperty(Xe_WString(u"Caption"), nullptr, Xe_Variant(caption));
        const Xe_WString text = c->GetPersistData();
        c->OnDestroyComponent();
        return text;
    }

    HandlerForm form;
    CWnd parent;
};

TEST_F(AxControlTest, TheControlLivesInAChildWindowOfTheFormWithTheComponentsStyle) {
    auto c = Make(XEAXTEST_PROGID, {{u"Caption", u"hi"}});
    ASSERT_NE(nullptr, c->m_pAxWnd);
    ASSERT_NE(XE_AX_NOWINDOW, c->m_pAxWnd);
    EXPECT_TRUE(c->m_pAxWnd->IsKindOf(RUNTIME_CLASS(Xe_AxControl)));
    EXPECT_STREQ("Xe_AxControl", c->m_pAxWnd->GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(&c->m_classWrap, static_cast<Xe_AxControl*>(c->m_pAxWnd)->m_pClassWrap);
    const HWND hwnd = c->m_pAxWnd->GetSafeHwnd();
    ASSERT_NE(nullptr, hwnd);
    EXPECT_EQ(parent.m_hWnd, GetParent(hwnd));
    EXPECT_EQ(1010, GetDlgCtrlID(hwnd));
    const DWORD style = (DWORD)GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_EQ(WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE,
              style & (WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE | WS_DISABLED));
    RECT r;
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, parent.m_hWnd, (POINT*)&r, 2);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(70, r.bottom);
    ASSERT_NE(nullptr, c->m_pControl);
    EXPECT_EQ(u"hi", Text(*c, u"Caption"));
    EXPECT_TRUE(form.m_codes.empty());

    // Hidden and disabled components make their control window so.
    auto hidden = std::make_unique<WindowAxComponent>(parent.m_hWnd, XEAXTEST_PROGID);
    hidden->m_bStartDisabled = 1;
    hidden->InitObject(&form, u"AxTest");
    Xe_NamedStrList attrs;
    attrs.AddStr(Xe_WString(u"Visible"), Xe_WString(u"false"), 0);
    hidden->CreateComponent(Xe_WString(u"ax2"), &attrs, nullptr, 1011, 0);
    const DWORD hiddenStyle = (DWORD)GetWindowLongW(hidden->m_pAxWnd->GetSafeHwnd(), GWL_STYLE);
    EXPECT_EQ(0u, hiddenStyle & WS_VISIBLE);
    EXPECT_EQ((DWORD)WS_DISABLED, hiddenStyle & WS_DISABLED);
    c->OnDestroyComponent();
    hidden->OnDestroyComponent();
}

TEST_F(AxControlTest, EventsReachTheScriptThroughTheHostingWindow) {
    auto c = Make(XEAXTEST_PROGID);
    c->SetEventFunction(Xe_WString(u"Changed"), Xe_WString(u"OnChanged"));
    c->SetEventFunction(Xe_WString(u"Ask"), Xe_WString(u"OnAsk"));
    form.m_handler = [&](const std::u16string& event, Xe_VariantList* args, Xe_Variant& result) {
        if (event == u"Changed") *args->GetItem(1)->GetReference() = Xe_Variant((LONG)8);
        if (event == u"Ask") {
            *args->GetItem(0)->GetReference() = Xe_Variant((LONG)11);
            result = Xe_Variant((LONG)77);
        }
        return (LONG)0;
    };
    EXPECT_EQ(0, Raise(*c, AX_RAISE_CHANGED));
    EXPECT_EQ(u"8", Text(*c, u"LastCount"));
    EXPECT_EQ(0, Raise(*c, AX_RAISE_ASK));
    EXPECT_EQ(u"11", Text(*c, u"LastB"));
    // The window hands no result location on.
    static_assert(AX_NO_RESULT == -999);
    EXPECT_EQ(u"-999", Text(*c, u"LastResult"));
    EXPECT_EQ(2, form.m_nFired);
    // An identifier the events do not list answers 0 through the window.
    EXPECT_EQ(0, Raise(*c, AX_RAISE_UNKNOWN));
    EXPECT_EQ(2, form.m_nFired);

    // Every reference is gone at the end.
    IDispatch* control = c->m_pControl;
    control->AddRef();
    EXPECT_EQ(0, c->OnDestroyComponent());
    EXPECT_EQ(nullptr, c->m_pAxWnd);
    EXPECT_EQ(nullptr, c->m_pControl);
    EXPECT_EQ(0u, control->Release());
}

TEST_F(AxControlTest, AClassWhoseControlCannotBeCreatedGivesAComponentWithoutControl) {
    auto c = Make(XEAXTEST_BROKEN_PROGID);
    EXPECT_TRUE(form.m_codes.empty());
    ASSERT_NE(nullptr, c->m_pAxWnd);
    EXPECT_EQ(nullptr, c->m_pAxWnd->GetSafeHwnd());
    EXPECT_EQ(nullptr, c->m_pControl);
    Xe_Variant out;
    EXPECT_NE(0, c->GetProperty(Xe_WString(u"Caption"), nullptr, out));
    c->OnDestroyComponent();

    // An unresolvable class in a window is reported and gives no window.
    form.m_codes.clear();
    auto none = Make(u"XeTest.Nowhere.1");
    ASSERT_EQ(1u, form.m_codes.size());
    EXPECT_EQ(XE_AXERR_CREATE, form.m_codes[0]);
    EXPECT_EQ(nullptr, none->GetHandle());
    none->OnDestroyComponent();
}

TEST_F(AxControlTest, PersistedDataIsLoadedOnceAtOrAfterCreation) {
    const Xe_WString saved = SavedText(u"saved");
    ASSERT_FALSE(saved.IsEmpty());
    // Lines of at most 100 characters, each after a line break, one at the end.
    const std::u16string text((const WCHAR*)saved);
    EXPECT_EQ(u"\r\n", text.substr(0, 2));
    EXPECT_EQ(u"\r\n", text.substr(text.size() - 2));
    size_t longest = 0;
    for (size_t at = 2, next; at < text.size(); at = next + 2) {
        next = text.find(u"\r\n", at);
        longest = std::max(longest, next - at);
    }
    EXPECT_LE(longest, 100u);

    const struct {
        const WCHAR* progId;
        int design;
    } cases[] = {
        {XEAXTEST_PROGID, 0},        // taken at creation
        {XEAXTEST_LATE_PROGID, 0},   // refused at creation, loaded through the stream
        {XEAXTEST_MEMORY_PROGID, 0}, // refused at creation, loaded through memory
        {XEAXTEST_PROGID, 1},        // design mode: always loaded afterwards
    };
    for (const auto& k : cases) {
        auto c = Make(k.progId, {}, 1, &saved, k.design);
        ASSERT_NE(nullptr, c->m_pControl) << &k - cases;
        EXPECT_EQ(u"saved", Text(*c, u"Caption")) << &k - cases;
        EXPECT_EQ(u"1", Text(*c, u"LoadCount")) << &k - cases;
        EXPECT_EQ(1, c->m_bUsePersistData);
        c->OnDestroyComponent();
    }
}

TEST_F(AxControlTest, RecreatingForANewClassShowsTheNewWindowAndAppliesTheAttributes) {
    auto c = Make(XEAXTEST_BROKEN_PROGID, {{u"Visible", u"false"}, {u"Caption", u"again"}});
    EXPECT_EQ(nullptr, c->m_pControl);
    c->SetProgID(XEAXTEST_PROGID);
    EXPECT_EQ(0, c->RecreateAxControl());
    ASSERT_NE(nullptr, c->m_pAxWnd->GetSafeHwnd());
    EXPECT_TRUE(IsWindowVisible(c->m_pAxWnd->GetSafeHwnd()));
    EXPECT_EQ(u"again", Text(*c, u"Caption"));
    EXPECT_NE(nullptr, c->GetObjMethodMap());

    // Again for the same class: the old control goes, a new one comes.
    IDispatch* old = c->m_pControl;
    old->AddRef();
    EXPECT_EQ(0, c->RecreateAxControl());
    EXPECT_NE(old, c->m_pControl);
    EXPECT_EQ(0u, old->Release());

    // A class that cannot be resolved any more: a hosting window without control.
    c->SetProgID(u"XeTest.Nowhere.1");
    EXPECT_EQ(0, c->RecreateAxControl());
    EXPECT_EQ(nullptr, c->m_pControl);
    c->OnDestroyComponent();
}

TEST_F(AxControlTest, AWindowlessControlIsDrawnThroughItsContainer) {
    auto c = Make(XEAXTEST_WINDOWLESS_PROGID);
    ASSERT_NE(nullptr, c->m_pControl);
    EXPECT_EQ(nullptr, c->m_pAxWnd->GetSafeHwnd());
    EXPECT_EQ(u"2", Text(*c, u"Windowed"));
    const int before = (int)Text(*c, u"DrawCount")[0] - '0';
    const HDC dc = GetDC(parent.m_hWnd);
    EXPECT_EQ(0, c->OnDraw(dc, 0, 0));
    ReleaseDC(parent.m_hWnd, dc);
    EXPECT_EQ(std::u16string(1, char16_t('0' + before + 1)), Text(*c, u"DrawCount"));
    EXPECT_EQ(RGB(0, 255, 0), GetPixel(GetDC(parent.m_hWnd), 50, 40));
    c->OnDestroyComponent();
}

TEST_F(AxControlTest, DefaultsCanBeCollectedThroughAPropertyBag) {
    auto c = std::make_unique<WindowAxComponent>(parent.m_hWnd, XEAXTEST_PROGID);
    c->m_bBagDefaults = 1;
    c->InitObject(&form, u"AxTest");
    Xe_NamedStrList none;
    c->CreateComponent(Xe_WString(u"ax1"), &none, nullptr, 1010, 0);
    ASSERT_NE(nullptr, c->m_pControl);
    // Every plain property the control saves is a default; the others are not saved.
    Xe_AxPropInfo* caption = c->m_classWrap.FindProp((DISPID)DISPID_AX_CAPTION);
    ASSERT_NE(nullptr, caption);
    EXPECT_EQ(1u, caption->m_bBrowsable);
    c->OnDestroyComponent();

    Xe_AxPropInfoList props;
    Xe_AxPropInfo p;
    p.m_strName = u"Caption";
    p.m_valueType.m_nType = VT_BSTR;
    p.m_bBrowsable = 1;
    props.Add(p);
    Xe_PropertyBag bag(nullptr, &props);
    EXPECT_EQ(0u, props[0]->m_bBrowsable);
    IUnknown* unknown = nullptr;
    EXPECT_EQ(S_OK, bag.QueryInterface(IID_IUnknown, (void**)&unknown));
    EXPECT_EQ(E_NOINTERFACE, bag.QueryInterface(IID_IDispatch, (void**)&unknown));
    EXPECT_EQ(1u, bag.Release());
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"bagged");
    EXPECT_EQ(E_POINTER, bag.Write(nullptr, &v));
    EXPECT_EQ(E_POINTER, bag.Write(u"Caption", nullptr));
    EXPECT_EQ(S_OK, bag.Write(u"Other", &v));
    EXPECT_EQ(S_OK, bag.Write(u"caption", &v));
    EXPECT_EQ(Xe_WString(u"bagged"), props[0]->m_strDefault);
    EXPECT_EQ(1u, props[0]->m_bBrowsable);
    VARIANT untouched;
    VariantInit(&untouched);
    EXPECT_EQ(S_OK, bag.Read(u"Caption", &untouched, nullptr));
    EXPECT_EQ(VT_EMPTY, untouched.vt);
    VariantClear(&v);
}

} // namespace
