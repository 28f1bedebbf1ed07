// The frame's child-window requests (NewWindow, NewWindowEx) on the view, from
// the application and from every window that shows a form; the global
// information that reaches the view; the dock bars' context menu and the
// measuring of menu entries in the menu bar's font.
#include <xeport/menu.h>
#include <xeport/mfcsubclass.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "XeHostFrame/XeHostWindows.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeClassLib/Xe_Variable.h"
#include "form_events.h"
#include "shortcut_view_fixture.h"

namespace {

struct ChildRequests : ShortcutViewTest {
    void SetUp() override {
        ShortcutViewTest::SetUp();
        MakeView();
        frame.SetActiveView(view, FALSE);
    }
    // The child window around the form window a request answered.
    static Xe_ChildDialog* ChildOfForm(int formWindow) {
        if (formWindow == -1 || formWindow == 0) return nullptr;
        HWND parent = ::GetParent((HWND)(INT_PTR)formWindow);
        return parent ? dynamic_cast<Xe_ChildDialog*>(CWnd::FromHandlePermanent(parent)) : nullptr;
    }
    static Xe_ChildDialog* ChildOf(const XeICon* entry) {
        return entry->m_hWnd ? dynamic_cast<Xe_ChildDialog*>(CWnd::FromHandlePermanent(entry->m_hWnd)) : nullptr;
    }
    int NewWindow(const char16_t* id, const char16_t* style, const char16_t* argument = u"") {
        return frame.NewWindow(id, u"", argument, style, 0, 0, 0, 0);
    }
    int NewWindowEx(const char16_t* id, const char16_t* style, const char16_t* argument = u"") {
        return frame.NewWindowEx(id, u"", u"", u"", argument, style, 0, 0, 0, 0);
    }
    XeForm* SingleInstance(const char16_t* id) {
        XeForm* f = AddForm(id, 2, RECT{10, 10, 210, 160});
        f->m_bSingleInstance = 1;
        return f;
    }
    static std::u16string Str(const Xe_WString& s) {
        const WCHAR* text = s;
        return text ? text : u"";
    }
    static std::string TraceLog() {
        std::ifstream in(std::filesystem::path(std::u16string(Xe_GetUserApp())).string() +
                         "Pellmora/Kestrova330U/TraceLog_Kestrova.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// A single-instance window asked for again: no second window, the one there is
// comes forward in the asked state, leaves its item and becomes the active one.
struct SingleInstanceCase {
    const char* name;
    bool minimisedToItem;
    const char16_t* style;
    int state; // 1 maximised, 2 normal
};

struct SingleInstanceAgain : ChildRequests, testing::WithParamInterface<SingleInstanceCase> {
    void SetUp() override { ChildRequests::SetUp(); }
    void TearDown() override { ChildRequests::TearDown(); }
};

TEST_P(SingleInstanceAgain, BringsTheWindowThereIsBack) {
    const SingleInstanceCase& c = GetParam();
    SingleInstance(u"orders");
    AddForm(u"other");
    XeICon* shortcut = AddShortcut(u"Orders", 0, 0, u"orders");
    view->OpenItem(shortcut);
    Xe_ChildDialog* child = ChildOf(shortcut);
    ASSERT_NE(child, nullptr);
    Xe_ChildDialog* other = ChildOfForm(NewWindow(u"other", u"normal"));
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(view->GetActiveChild(), other);
    if (c.minimisedToItem) {
        child->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
        ASSERT_EQ(shortcut->m_nState, 2);
        ASSERT_GE(view->FindItemByData(shortcut), 0);
        ASSERT_FALSE(child->IsWindowVisible());
    }
    const int windows = view->m_children.Count();

    EXPECT_EQ(NewWindow(u"orders", c.style), -1);
    EXPECT_EQ(view->m_children.Count(), windows);
    EXPECT_EQ(shortcut->m_nState, 0);
    EXPECT_EQ(view->FindItemByData(shortcut), -1);
    EXPECT_TRUE(child->IsWindowVisible());
    EXPECT_EQ(child->GetWindowState(), c.state);
    EXPECT_EQ(view->GetActiveChild(), child);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleInstanceAgain,
    testing::Values(SingleInstanceCase{"MinimisedAskedMaximised", true, u"Max", 1},
                    SingleInstanceCase{"MinimisedAskedNormal", true, u"normal", 2},
                    SingleInstanceCase{"ShownAskedMaximised", false, u"Max", 1}),
    [](const testing::TestParamInfo<SingleInstanceCase>& info) { return std::string(info.param.name); });

} // namespace

TEST_F(ChildRequests, ASingleInstanceWithoutAWindowOpensOneAndOnlyOne) {
    SingleInstance(u"orders");
    // Its shortcut has no window: a window opens on an entry of its own.
    XeICon* shortcut = AddShortcut(u"Orders", 0, 0, u"orders");
    const int form = NewWindowEx(u"orders", u"");
    Xe_ChildDialog* child = ChildOfForm(form);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(::IsWindow((HWND)(INT_PTR)form));
    EXPECT_EQ(shortcut->m_hWnd, nullptr);
    XeICon* entry = frame.m_shortcuts.FindByWindow(child->m_hWnd);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_nInstance, 2);
    EXPECT_EQ(Str(entry->m_strForm), u"orders");
    EXPECT_EQ(child->GetShortcut(), entry);
    EXPECT_EQ(view->GetActiveChild(), child);

    // Without a shortcut of its own the first entry naming it is the window's.
    SingleInstance(u"alone");
    Xe_ChildDialog* alone = ChildOfForm(NewWindowEx(u"alone", u""));
    ASSERT_NE(alone, nullptr);
    const int windows = view->m_children.Count();
    EXPECT_EQ(NewWindowEx(u"alone", u""), -1);
    EXPECT_EQ(NewWindow(u"alone", u"instance=Single"), -1);
    EXPECT_EQ(view->m_children.Count(), windows);
    EXPECT_EQ(view->GetActiveChild(), alone);
}

TEST_F(ChildRequests, TheOpenStyleTextShapesTheWindow) {
    struct Case {
        const char16_t* style;
        int described; // the description's own open style
        int title, openStyle;
    };
    // An "openstyle" the frame does not know gives the frame's default, not the
    // description's.
    frame.m_nFormOpenStyle = 2;
    const Case cases[] = {
        {u"title=false", 2, 0, 2},
        {u"Fixed", 2, 1, 3},
        {u"FIXED", 2, 1, 3},
        {u"openstyle=sideways", 3, 1, 2},
        {u"title=false status=true", 3, 0, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style, c.style + std::char_traits<char16_t>::length(c.style)));
        const std::u16string id = u"form" + std::u16string(1, (char16_t)(u'a' + n++));
        AddForm(id.c_str(), c.described, RECT{20, 20, 220, 170});
        Xe_ChildDialog* child = ChildOfForm(NewWindow(id.c_str(), c.style));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->m_form.m_bTitle, c.title);
        EXPECT_EQ(child->m_form.m_nOpenStyle, c.openStyle);
        EXPECT_EQ((child->GetStyle() & WS_CAPTION) == WS_CAPTION, c.title == 1);
        // A fixed frame cannot be maximised from its system menu.
        EXPECT_EQ(GetMenuState(GetSystemMenu(child->m_hWnd, FALSE), SC_MAXIMIZE, MF_BYCOMMAND) == (UINT)-1,
                  c.openStyle == 3);
        EXPECT_EQ(child->m_form.m_bAutoSize, 1);
    }
}

TEST_F(ChildRequests, TheArgumentBecomesTheWindowsVariables) {
    struct Expected {
        const char16_t* id;
        const char16_t* text;
        bool number;
    };
    struct Case {
        bool ex;
        const char16_t* argument;
        std::vector<Expected> vars;
    };
    // The plain request reads a variable list (quotes and numbers); the extended
    // one splits at blanks and keeps text, a bare name getting an empty value.
    const Case cases[] = {
        {false, u"a=\"x y\" n=5", {{u"a", u"x y", false}, {u"n", u"5", true}}},
        {true, u"a=\"x y\" n=5 b", {{u"a", u"x y", false}, {u"n", u"5", false}, {u"b", u"", false}}},
        {true, u"a=1 b=", {{u"a", u"1", false}, {u"b", u"", false}}},
    };
    AddForm(u"f");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ex ? "NewWindowEx" : "NewWindow");
        Xe_ChildDialog* child = ChildOfForm(c.ex ? NewWindowEx(u"f", u"", c.argument) : NewWindow(u"f", u"", c.argument));
        ASSERT_NE(child, nullptr);
        ASSERT_NE(child->GetShortcut(), nullptr);
        const Xe_VariableList& vars = child->GetShortcut()->m_vars;
        ASSERT_EQ(vars.Count(), (int)c.vars.size());
        for (size_t i = 0; i < c.vars.size(); ++i) {
            const Xe_Variable* v = vars.GetItem((int)i);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(Str(v->GetId()), c.vars[i].id);
            EXPECT_EQ(Str(v->GetVar().ToString()), c.vars[i].text);
            EXPECT_EQ(std::u16string(v->GetVar().GetTypeString()) != u"STRING", c.vars[i].number) << i;
        }
    }
}

TEST_F(ChildRequests, RequestsOpenNothingWithoutMultiWindowModeOrAView) {
    AddForm(u"f");
    frame.m_bMDI = 0;
    EXPECT_EQ(NewWindow(u"f", u""), -1);
    EXPECT_EQ(NewWindowEx(u"f", u""), -1);
    const std::string log = TraceLog();
    EXPECT_NE(log.find("]NewWindow() Api is not supported to MDI."), std::string::npos) << log;
    EXPECT_NE(log.find("]NewWindowEx() Api is not supported to MDI."), std::string::npos) << log;
    frame.m_bMDI = 1;
    // The extended request goes to the frame's active view.
    frame.SetActiveView(nullptr, FALSE);
    EXPECT_EQ(NewWindowEx(u"f", u""), -1);
    EXPECT_EQ(view->m_children.Count(), 0);

}

// Whoever hears a form ask for a window passes the request to the frame and hands
// the form its answer.
TEST_F(ChildRequests, EveryWindowWithAFormPassesTheRequestsOn) {
    AddForm(u"f");
    Xe_ChildDialog* opener = ChildOfForm(NewWindow(u"f", u""));
    ASSERT_NE(opener, nullptr);
    Xe_PlatformDialog dialog;
    dialog.m_pFrame = &frame;
    Xe_PlatformDialog startUp;
    startUp.m_pFrame = &frame;
    startUp.m_bStartMode = 1;
    XeKestrovaXBar bar;
    bar.m_pFrame = &frame;
    struct Raiser {
        const char* name;
        std::function<void(FormEvent&, DISPID)> fire;
        DISPID plain, ex;
        bool plainOpens;
    };
    const Raiser raisers[] = {
        {"application",
         [&](FormEvent& e, DISPID id) {
             DISPPARAMS params{e.args.data(), nullptr, (UINT)e.args.size(), 0};
             EXPECT_TRUE(frame.OnAppControlEvent(AFX_EVENT(AFX_EVENT::event, id, &params)));
         },
         12, 13, true},
        {"child", [&](FormEvent& e, DISPID id) { e.Fire(*opener, id); }, 5, 28, true},
        {"dialog", [&](FormEvent& e, DISPID id) { e.Fire(dialog, id); }, 5, 28, true},
        {"start-up dialog", [&](FormEvent& e, DISPID id) { e.Fire(startUp, id); }, 5, 28, false},
        {"bar", [&](FormEvent& e, DISPID id) { e.Fire(bar, id); }, 5, 28, true},
    };
    for (const Raiser& r : raisers) {
        SCOPED_TRACE(r.name);
        for (const bool ex : {false, true}) {
            SCOPED_TRACE(ex ? "NewWindowEx" : "NewWindow");
            VARIANT_BOOL handled = VARIANT_FALSE;
            LONG result = 12345;
            FormEvent e;
            e.None().Text(u"f");
            if (ex) e.Text(u"").Text(u"");
            e.Text(u"").Text(u"k=v").Text(u"normal").Int(5).Int(6).Int(200).Int(100);
            e.Ref(VT_BOOL, &handled).Ref(VT_I4, &result);
            const int before = view->m_children.Count();
            r.fire(e, ex ? r.ex : r.plain);
            EXPECT_EQ(handled, VARIANT_TRUE);
            if (ex || r.plainOpens) {
                Xe_ChildDialog* child = ChildOfForm(result);
                ASSERT_NE(child, nullptr);
                EXPECT_EQ(view->m_children.Count(), before + 1);
                EXPECT_EQ(child->GetShortcut()->m_vars.Count(), 1);
            } else {
                EXPECT_EQ(result, 12345);
                EXPECT_EQ(view->m_children.Count(), before);
            }
        }
    }
}

// ---- what the application's global information changes in the view

TEST_F(ChildRequests, TheApplicationsFontReachesShortcutsWithoutAFontOfTheirOwn) {
    frame.OnChangedGlobalInfo(u"FONT", u"Arial,12");
    const HFONT first = view->m_hItemFont;
    ASSERT_NE(first, nullptr);
    LOGFONTW lf{};
    GetObjectW(first, sizeof lf, &lf);
    // The same font in other letters: nothing is made anew.
    frame.OnChangedGlobalInfo(u"font", u"ARIAL,12");
    EXPECT_EQ(view->m_hItemFont, first);
    frame.OnChangedGlobalInfo(u"FONT", u"Arial,20,B");
    ASSERT_NE(view->m_hItemFont, nullptr);
    LOGFONTW bigger{};
    GetObjectW(view->m_hItemFont, sizeof bigger, &bigger);
    EXPECT_LT(bigger.lfHeight, lf.lfHeight);
    // Shortcuts with a font of their own keep it.
    frame.m_strShortcutFont = u"Arial,9";
    const HFONT kept = view->m_hItemFont;
    frame.OnChangedGlobalInfo(u"FONT", u"Arial,30");
    EXPECT_EQ(view->m_hItemFont, kept);
    EXPECT_EQ(Str(frame.m_strFont), u"Arial,30");
}

TEST_F(ChildRequests, ViewDisplaySwitchesBetweenIconsAndReportInMultiWindowModeOnly) {
    auto report = [&] { return (view->GetStyle() & LVS_REPORT) != 0; };
    ASSERT_FALSE(report());
    frame.OnChangedGlobalInfo(u"VIEWDISPLAY", u"Report");
    EXPECT_TRUE(report());
    EXPECT_EQ(view->m_nDisplayMode, 1);
    frame.OnChangedGlobalInfo(u"viewdisplay", u"icon");
    EXPECT_FALSE(report());
    EXPECT_EQ(view->m_nDisplayMode, 0);
    // Any word but "Icon" means the report.
    frame.OnChangedGlobalInfo(u"VIEWDISPLAY", u"list");
    EXPECT_TRUE(report());
    frame.m_bMDI = 0;
    frame.OnChangedGlobalInfo(u"VIEWDISPLAY", u"Icon");
    EXPECT_TRUE(report());
}

// ---- the dock bars' context menu and the menu entries' size

namespace {

// A bar of the frame that notes the popups opened for it and closes them at once.
struct MenuOwner : CControlBar {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITMENUPOPUP) opened.push_back((HMENU)wParam);
        if (message == WM_ENTERIDLE) EndMenu();
        return CControlBar::WindowProc(message, wParam, lParam);
    }
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    std::vector<HMENU> opened;
};

// The commands the frame receives.
struct CommandWatch : CSubclassWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
        return Default();
    }
    std::vector<UINT> commands;
};

} // namespace

TEST_F(ChildRequests, TheDockBarMenuShowsItsFirstPopupInMultiWindowModeOnly) {
    frame.CreateDockBars();
    const HMENU bars = frame.m_dockBarPopup.GetHandle();
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(frame.m_dockContextMenu.GetSubMenuHandle(0), bars);
    frame.m_dockBarPopup.GetMenu()->m_pOwner = nullptr;
    frame.m_dockBarPopup.AppendItem(MF_CHECKED, 512, u"Tools");
    MenuOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_CHILD, 0, 0, 50, 50, frame.m_hWnd, nullptr));
    CommandWatch watch;
    ASSERT_TRUE(watch.HookWindow(&frame));
    const RECT bar{100, 100, 300, 140};
    // The bar chosen comes to the bar that owns the menu, and from it to the frame,
    // whose view shows or hides that bar.
    owner.PostMessage(WM_KEYDOWN, VK_DOWN, 0);
    owner.PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    frame.ShowDockBarMenu(&owner, 120, 110, &bar);
    EXPECT_EQ(owner.opened, std::vector<HMENU>{bars});
    EXPECT_EQ(frame.m_dockBarPopup.GetMenu()->m_pOwner, &frame.m_menuBar);
    MSG command{};
    ASSERT_TRUE(PeekMessageW(&command, owner.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(command.wParam), 512);
    EXPECT_TRUE(watch.commands.empty());
    DispatchMessageW(&command);
    EXPECT_EQ(watch.commands, std::vector<UINT>{512});
    // Let go without a choice: no command.
    owner.opened.clear();
    frame.ShowDockBarMenu(&owner, 120, 110, &bar);
    EXPECT_EQ(owner.opened.size(), 1u);
    EXPECT_FALSE(PeekMessageW(&command, owner.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    owner.opened.clear();
    frame.m_bMDI = 0;
    frame.ShowDockBarMenu(&owner, 120, 110, &bar);
    EXPECT_TRUE(owner.opened.empty());
    watch.HookWindow((HWND) nullptr);
    owner.DestroyWindow();
}

TEST_F(ChildRequests, MenuEntriesAreMeasuredInTheMenuBarsFont) {
    CMenuEx menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendODMenu(u"&Orders of the day", MF_STRING, 7, 0));
    CMenuExData* data = menu.GetItemData(0);
    ASSERT_NE(data, nullptr);
    frame.m_menuBar.m_pMenu = &menu;
    CWnd* mainBefore = AfxGetThread()->m_pMainWnd;
    AfxGetThread()->m_pMainWnd = &frame;
    auto measure = [&](int height) {
        frame.m_menuBar.m_logFont = LOGFONTW{};
        frame.m_menuBar.m_logFont.lfHeight = height;
        MEASUREITEMSTRUCT m{ODT_MENU, 0, 7, 0, 0, (ULONG_PTR)data};
        EXPECT_EQ(frame.SendMessage(WM_MEASUREITEM, 0, (LPARAM)&m), TRUE);
        EXPECT_EQ(menu.m_menuFont.lfHeight, height);
        return m;
    };
    const MEASUREITEMSTRUCT small = measure(-12), large = measure(-40);
    EXPECT_GT(large.itemWidth, small.itemWidth);
    EXPECT_GE(large.itemHeight, 40u);
    // Other items are not the bar's business.
    MEASUREITEMSTRUCT other{ODT_LISTBOX, 5, 0, 0, 17, 0};
    frame.SendMessage(WM_MEASUREITEM, 5, (LPARAM)&other);
    EXPECT_EQ(other.itemHeight, 17u);
    frame.m_menuBar.m_pMenu = nullptr;
    AfxGetThread()->m_pMainWnd = mainBefore;
}

// ---- the form events of a window opened on request, which need its entry

TEST_F(ChildRequests, AWindowOpenedOnRequestAnswersItsFormsActivateVisibleAndIcon) {
    AddForm(u"f", 2, RECT{10, 10, 210, 160});
    Xe_ChildDialog* a = ChildOfForm(NewWindow(u"f", u""));
    Xe_ChildDialog* b = ChildOfForm(NewWindow(u"f", u""));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    XeICon* entry = a->GetShortcut();
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(view->GetActiveChild(), b);

    FormEvent().Fire(*a, 29); // Activate
    EXPECT_EQ(view->GetActiveChild(), a);

    // Visible hides and shows the window itself...
    FormEvent().Int(0).Fire(*a, 32);
    EXPECT_FALSE(a->IsWindowVisible());
    FormEvent().Int(1).Fire(*a, 32);
    EXPECT_TRUE(a->IsWindowVisible());
    // ...or, minimised to its item, the item.
    a->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    ASSERT_EQ(entry->m_nState, 2);
    ASSERT_GE(view->FindItemByData(entry), 0);
    const POINT slot = ItemPosition(entry);
    FormEvent().Int(0).Fire(*a, 32);
    EXPECT_EQ(view->FindItemByData(entry), -1);
    EXPECT_FALSE(a->IsWindowVisible());
    FormEvent().Int(1).Fire(*a, 32);
    ASSERT_GE(view->FindItemByData(entry), 0);
    EXPECT_EQ(ItemPosition(entry).x, slot.x);
    EXPECT_EQ(ItemPosition(entry).y, slot.y);
    EXPECT_FALSE(a->IsWindowVisible());

    // Icon names the entry's image and brings the window forward.
    FormEvent().Text(u"Icon").Text(u"IDB_ORDERS").Fire(*b, 40);
    EXPECT_EQ(Str(b->GetShortcut()->m_strImageID), u"IDB_ORDERS");
    EXPECT_EQ(view->GetActiveChild(), b);
}

TEST_F(ChildRequests, TheFramesCaptionNamesTheActiveChildOnceWhateverItsStateChanges) {
    frame.m_strTitle = u"Orders desk";
    frame.SetWindowText(u"Orders desk");
    AddForm(u"f", 2, RECT{10, 10, 210, 160});
    Xe_ChildDialog* child = ChildOfForm(NewWindow(u"f", u""));
    ASSERT_NE(child, nullptr);
    FormEvent().Text(u"Alpha").Fire(*child, 39); // SetTitle
    auto caption = [&] {
        WCHAR text[512] = {};
        frame.GetWindowText(text, 512);
        return std::u16string(text);
    };
    EXPECT_EQ(caption(), u"Orders desk - Alpha");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        child->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
        EXPECT_EQ(caption(), u"Orders desk - [Alpha]");
        child->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
        EXPECT_EQ(caption(), u"Orders desk - Alpha");
        EXPECT_EQ(frame.m_strTitle, u"Orders desk");
    }
}

TEST_F(ChildRequests, AChildGoneWithoutTellingTheViewIsNoLongerTheFramesActiveChild) {
    AddForm(u"f");
    Xe_ChildDialog* child = ChildOfForm(NewWindow(u"f", u""));
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(frame.GetActiveChild(), child);
    child->DestroyWindow(); // the window object deletes itself
    // As if the view had not heard: the pointer it keeps is compared, never followed.
    view->m_pActiveChild = child;
    EXPECT_EQ(frame.GetActiveChild(), nullptr);
    EXPECT_TRUE(frame.GetPlatformInfo(u"TopWindow", u"").IsEmpty());
    view->m_pActiveChild = nullptr;
}
