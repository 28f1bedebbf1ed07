// The list box's window on forms of documents: clicks and keys as a user makes them,
// the events and the write-back they lead to, the drawing of the items, the
// horizontal extent, the wheel at the ends, the recorded actions, and scripts that
// end the list from its own events.
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include "listbox_fixtures.h"
#include "theme_folder.h"

namespace {

using namespace listtest;

class ListBoxWindow : public ListBoxOnForm {
protected:
    int Extent() { return (int)SendMessageW(Hwnd(), LB_GETHORIZONTALEXTENT, 0, 0); }
    // What the list should measure a text as: its font, three pixels of room.
    int Width(const std::u16string& text) {
        HDC dc = GetDC(Hwnd());
        HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(Hwnd(), WM_GETFONT, 0, 0));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
        SelectObject(dc, old);
        ReleaseDC(Hwnd(), dc);
        return (int)size.cx + 3;
    }
};

TEST_F(ListBoxWindow, AClickSelectsWritesBackAndFiresAfterTheList) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list", std::u16string(kHandlers) +
                                                            u" BindDataset='picked' Column='pick'"),
                             kScript));
    // The bound row's empty value came after the loading: nothing is selected.
    EXPECT_EQ("-1", Prop(u"list", u"Index"));
    form->events.clear();
    int selectedAtClick = -2;
    form->onEvent = [&](XE_SENDMSG& message) {
        if (U8(message.strEventName) == "OnClick")
            selectedAtClick = (int)SendMessageW(Hwnd(), LB_GETCURSEL, 0, 0);
    };
    ClickItem(2);
    form->onEvent = nullptr;
    EXPECT_EQ("C", Prop(u"list", u"Value"));
    EXPECT_EQ("C", form->Cell(u"picked", u"pick"));
    EXPECT_EQ("1", Call(u"GetSelCount", {}));
    // The change with code, text, old and new index; the click once the list took it.
    EXPECT_EQ(std::vector<std::string>({"OnChanged(C,Cherry,-1,2)"}), Events("OnChanged"));
    EXPECT_EQ(1u, Events("OnClick").size());
    EXPECT_EQ(2, selectedAtClick);
    // A click on the selected item changes nothing.
    form->events.clear();
    ClickItem(2);
    EXPECT_TRUE(Events("OnChanged").empty());
    // A double click gives the item with the index it had.
    form->events.clear();
    POINT p{20, 3 * ItemHeight() + 2};
    ClientToScreen(Hwnd(), &p);
    xeport::InputMouseMove(p.x, p.y);
    for (int i = 0; i < 2; ++i) {
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
    }
    Pump();
    EXPECT_EQ(std::vector<std::string>({"OnDblClick(D,Date,3,3)"}), Events("OnDblClick"));
    // No selection after SetCurSel(-1).
    Lb()->GetListWindow()->SetCurSel(-1);
    EXPECT_EQ("0", Call(u"GetSelCount", {}));
}

TEST_F(ListBoxWindow, MultipleSelectionKeepsTheOthersThroughTheWriteBack) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list", std::u16string(kHandlers) +
                                                            u" MultiSelect='true' "
                                                            u"BindDataset='picked' Column='pick'"),
                             kScript));
    ClickItem(0);
    ClickItem(1);
    ClickItem(3);
    EXPECT_EQ(std::vector<int>({0, 1, 3}), Selected());
    EXPECT_EQ("D", Prop(u"list", u"Value"));
    EXPECT_EQ("D", form->Cell(u"picked", u"pick"));
    EXPECT_EQ("3", Call(u"GetSelCount", {}));
    EXPECT_EQ((std::vector<std::string>{"OnChanged(A,Apple,-1,0)", "OnChanged(B,Banana,0,1)",
                                        "OnChanged(D,Date,1,3)"}),
              Events("OnChanged"));
}

TEST_F(ListBoxWindow, ARefusedEditPutsThePreviousSelectionBack) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list", std::u16string(kHandlers) +
                                                            u" BindDataset='norow' Column='pick'"),
                             kScript));
    // Loading's value was refused already: the window is off until a value is taken.
    EnableWindow(Hwnd(), TRUE);
    ClickItem(2);
    EXPECT_EQ(Lb()->GetIndex(), (int)SendMessageW(Hwnd(), LB_GETCURSEL, 0, 0));
    EXPECT_NE(2, Lb()->GetIndex());
    EXPECT_TRUE(Events("OnChanged").empty());
}

TEST_F(ListBoxWindow, TheHorizontalRangeFollowsTheWidestItem) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list")));
    const int narrow = Extent();
    EXPECT_EQ(Width(u"Banana"), narrow);
    const std::u16string wide(60, u'W');
    SendMessageW(Hwnd(), LB_ADDSTRING, 0, (LPARAM)wide.c_str());
    EXPECT_EQ(Width(wide), Extent());
    EXPECT_GT(Extent(), 150);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(GetScrollInfo(Hwnd(), SB_HORZ, &info));
    EXPECT_GT(info.nMax, (int)info.nPage);
    // A tab counts as eight spaces.
    SendMessageW(Hwnd(), LB_ADDSTRING, 0, (LPARAM)u"x\ty");
    EXPECT_EQ(Width(wide), Extent());
    SendMessageW(Hwnd(), LB_DELETESTRING, 5, 0);
    EXPECT_EQ(std::max(narrow, Width(u"x        y")), Extent());
    SendMessageW(Hwnd(), LB_DELETESTRING, 5, 0);
    EXPECT_EQ(narrow, Extent());
    SendMessageW(Hwnd(), LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(0, Extent());
    // A new font measures the texts added after it.
    HFONT before = (HFONT)SendMessageW(Hwnd(), WM_GETFONT, 0, 0);
    ASSERT_EQ(0, Put(u"list", u"FontSize", u"20"));
    ASSERT_NE(before, (HFONT)SendMessageW(Hwnd(), WM_GETFONT, 0, 0));
    SendMessageW(Hwnd(), LB_ADDSTRING, 0, (LPARAM)u"Banana");
    EXPECT_EQ(Width(u"Banana"), Extent());
    EXPECT_GT(Extent(), narrow);
    SendMessageW(Hwnd(), LB_RESETCONTENT, 0, 0);
    // A failed delete leaves the range.
    SendMessageW(Hwnd(), LB_ADDSTRING, 0, (LPARAM)wide.c_str());
    SendMessageW(Hwnd(), LB_DELETESTRING, 7, 0);
    EXPECT_EQ(Width(wide), Extent());
    // A range set from outside is what the next item is weighed against.
    SendMessageW(Hwnd(), LB_SETHORIZONTALEXTENT, 1000, 0);
    SendMessageW(Hwnd(), LB_ADDSTRING, 0, (LPARAM)u"Fig");
    EXPECT_EQ(1000, Extent());
    SendMessageW(Hwnd(), LB_SETHORIZONTALEXTENT, 2, 0);
    SendMessageW(Hwnd(), LB_ADDSTRING, 0, (LPARAM)u"Fig");
    EXPECT_EQ(Width(u"Fig"), Extent());
}

TEST_F(ListBoxWindow, ItemsAreDrawnInTheListsColoursWithTabsAsSpaces) {
    ASSERT_EQ(0, form->Build(Datasets() + Element(u"XeListBox", u"list", 10, 10, 150, 160,
                                                  u"InnerDataset='codes' CodeColumn='code' "
                                                  u"DataColumn='name' BkColor='#00ff00'")));
    SendMessageW(Hwnd(), LB_ADDSTRING, 0, (LPARAM)u"a\tb");
    const std::vector<std::string> texts = TextsDrawn(Repainted(Hwnd()));
    ASSERT_EQ(6u, texts.size());
    EXPECT_NE(std::string::npos, texts[5].find("\"a        b\"")) << texts[5];
    EXPECT_NE(std::string::npos, texts[1].find("\"Banana\"")) << texts[1];
    // Below the items the list's background; the selected item in the highlight.
    RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const int h = ItemHeight();
    RECT client;
    GetClientRect(Hwnd(), &client);
    ASSERT_GT(client.bottom - 2, 6 * h);
    EXPECT_EQ(0x00FF00u, PixelOf(Hwnd(), 100, client.bottom - 2));
    EXPECT_EQ(0x00FF00u, PixelOf(Hwnd(), 100, h + h / 2));
    EXPECT_NE(0x00FF00u, PixelOf(Hwnd(), 100, h / 2));
}

TEST_F(ListBoxWindow, TheColourQueryAnswersOneBrushPerBackground) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list", u"BkColor='#00ff00' Color='#0000ff'")));
    HDC dc = GetDC(Hwnd());
    const LRESULT brush = SendMessageW(Hwnd(), OCM_CTLCOLORLISTBOX, (WPARAM)dc, (LPARAM)Hwnd());
    EXPECT_NE(0, brush);
    EXPECT_EQ(RGB(0, 255, 0), GetBkColor(dc));
    EXPECT_EQ(RGB(0, 0, 255), GetTextColor(dc));
    EXPECT_EQ(brush, SendMessageW(Hwnd(), OCM_CTLCOLORLISTBOX, (WPARAM)dc, (LPARAM)Hwnd()));
    // Disabled, the list answers its disabled colours.
    ASSERT_EQ(0, Put(u"list", u"DisableBkColor", u"#ff0000"));
    ASSERT_EQ(0, Put(u"list", u"Enable", u"FALSE"));
    SendMessageW(Hwnd(), OCM_CTLCOLORLISTBOX, (WPARAM)dc, (LPARAM)Hwnd());
    EXPECT_EQ(RGB(255, 0, 0), GetBkColor(dc));
    ReleaseDC(Hwnd(), dc);
}

TEST_F(ListBoxWindow, PointsOverTheItemsNameThem) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list", u"MultiSelect='true'")));
    const int h = ItemHeight();
    auto screen = [&](int y) {
        POINT p{20, y};
        ClientToScreen(Hwnd(), &p);
        return p;
    };
    // The drop events' last argument: the item under the point, -1 below the items.
    for (const auto& [y, row] :
         std::vector<std::pair<int, int>>{{h / 2, 0}, {3 * h + 1, 3}, {5 * h + 4, -1}}) {
        SCOPED_TRACE(y);
        Xe_VariantList args;
        Lb()->GetExtraDropArgument(args, screen(y));
        ASSERT_EQ(1, args.Count());
        EXPECT_EQ(row, (int)args.GetItem(0)->ToInteger());
    }
    // The cursor over a selected item, then over one that is not.
    const POINT over = screen(h / 2), off = screen(2 * h + 2);
    xeport::InputMouseMove(over.x, over.y);
    Pump();
    EXPECT_EQ("1", Call(u"IsAboveSel", {}));
    xeport::InputMouseMove(off.x, off.y);
    Pump();
    EXPECT_EQ("0", Call(u"IsAboveSel", {}));
}

TEST_F(ListBoxWindow, FocusComingAndGoingFiresItsEvents) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list", kHandlers) + List(u"other", kHandlers, 120),
                             kScript));
    form->events.clear();
    Focus(u"list");
    Focus(u"other");
    EXPECT_EQ((std::vector<std::string>{"OnFocus()", "OnFocus()"}), Events("OnFocus"));
    EXPECT_EQ(1u, Events("OnKillFocus").size());
}

TEST_F(ListBoxWindow, TheWheelAtTheEndScrollsTheForm) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list")));
    // Five items fit: the list is at its end both ways; the wheel goes to the form.
    MSG m;
    while (PeekMessageW(&m, form->Hwnd(), WM_MOUSEWHEEL, WM_MOUSEWHEEL, PM_REMOVE)) {
    }
    for (int delta : {-120, 120}) {
        SCOPED_TRACE(delta);
        EXPECT_EQ(0, SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(SHORT)delta), 0));
        ASSERT_TRUE(PeekMessageW(&m, form->Hwnd(), WM_MOUSEWHEEL, WM_MOUSEWHEEL, PM_REMOVE));
        EXPECT_EQ((SHORT)delta, (SHORT)HIWORD(m.wParam));
    }
    // A list that can scroll down keeps the wheel turned down.
    for (int i = 0; i < 20; ++i) SendMessageW(Hwnd(), LB_ADDSTRING, 0, (LPARAM)u"more");
    SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(SHORT)-120), 0);
    EXPECT_FALSE(PeekMessageW(&m, form->Hwnd(), WM_MOUSEWHEEL, WM_MOUSEWHEEL, PM_REMOVE));
    EXPECT_GT(SendMessageW(Hwnd(), LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListBoxWindow, KeysReachTheScriptAndF10DoesNothing) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list", kHandlers), kScript));
    Focus(u"list");
    form->events.clear();
    Key(VK_DOWN);
    EXPECT_EQ(1u, Events("OnKeyDown").size());
    EXPECT_EQ("B", Prop(u"list", u"Value"));
    form->events.clear();
    EXPECT_EQ(0, SendMessageW(Hwnd(), WM_SYSKEYDOWN, VK_F10, 0));
    EXPECT_EQ("B", Prop(u"list", u"Value"));
    EXPECT_TRUE(Events("OnChanged").empty());
    // The list asks for the arrows.
    EXPECT_NE(0, SendMessageW(Hwnd(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
}

TEST_F(ListBoxWindow, TheRecorderGetsTheUsersActions) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list")));
    global->recording = 1;
    const int y = ItemHeight() + 2;
    SendMessageW(Hwnd(), WM_KEYDOWN, VK_DOWN, 0x20000000);
    SendMessageW(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, y));
    SendMessageW(Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(20, y));
    SendMessageW(Hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, y));
    SendMessageW(Hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(21, y));
    SendMessageW(Hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(21, y));
    SendMessageW(Hwnd(), WM_CAPTURECHANGED, 0, 0);
    const std::string at = std::to_string(y);
    EXPECT_EQ(
        (std::vector<std::string>{"KeyDown[40,536870912,2]", "MouseDown[1,20," + at + ",0]",
                                  "MouseUp[1,20," + at + ",0]", "CaptureChanged[]",
                                  "MouseDblClk[1,20," + at + ",0]", "MouseDown[2,21," + at + ",0]",
                                  "MouseUp[2,21," + at + ",0]", "CaptureChanged[]"}),
        global->recorded);
}

TEST_F(ListBoxWindow, AScriptEndingTheListFromItsEventsIsSafe) {
    for (const char* event : {"OnChanged", "OnClick", "OnKeyDown"}) {
        SCOPED_TRACE(event);
        NewForm();
        ASSERT_EQ(0, form->Build(Datasets() + List(u"list", kHandlers), kScript));
        HWND hwnd = Hwnd();
        bool ended = false;
        form->onEvent = [&](XE_SENDMSG& message) {
            if (ended || U8(message.strEventName) != event) return;
            ended = true;
            form->Part(u"list")->DestroyComponent();
        };
        if (std::string(event) == "OnKeyDown") {
            Focus(u"list");
            Key(VK_DOWN);
        } else {
            ClickItem(2);
        }
        EXPECT_TRUE(ended);
        EXPECT_FALSE(IsWindow(hwnd));
        form->onEvent = nullptr;
    }
}

// With the system theme on, the list's scroll bars are hit in their strips only.
class ThemedListBox : public ListBoxOnForm {
protected:
    void SetUp() override {
        theme = std::make_unique<ThemeFolder>(true);
        ListBoxOnForm::SetUp();
    }
    void TearDown() override {
        ListBoxOnForm::TearDown();
        theme.reset();
    }
    std::unique_ptr<ThemeFolder> theme;
};

TEST_F(ThemedListBox, TheScrollBarsAreHitInTheirStrips) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list")));
    const std::string path = theme->Path() + "/UxTheme.so";
    const HMODULE library = GetModuleHandleW(std::u16string(path.begin(), path.end()).c_str());
    ASSERT_NE(nullptr, library) << "the library's theme wrapper did not load the theme";
    EXPECT_EQ(1, FakeThemeCount(library, "active", 1));
    for (int i = 0; i < 20; ++i) SendMessageW(Hwnd(), LB_ADDSTRING, 0, (LPARAM)u"more");
    const std::u16string wide(60, u'W');
    SendMessageW(Hwnd(), LB_ADDSTRING, 0, (LPARAM)wide.c_str());
    auto hit = [&](int x, int y) {
        return (LRESULT)SendMessageW(Hwnd(), WM_NCHITTEST, 0, MAKELPARAM(x, y));
    };
    RECT r;
    GetWindowRect(Hwnd(), &r);
    EXPECT_EQ(HTVSCROLL, hit(r.right - 4, r.top + 20));
    EXPECT_EQ(HTHSCROLL, hit(r.left + 20, r.bottom - 4));
    EXPECT_EQ(HTCLIENT, hit(r.left + 20, r.top + 20));
}

} // namespace
