// The multi-line tab: its own switches without a window and what it saves of them, and
// the tab's page rules as they hold for it on forms of documents, with its own pages,
// the IDs its designer gives and the rows its images stretch over.
#include <gtest/gtest.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>
#include <string>

#include "components/XeMultiLineTab/XeMultiLineTabPage.h"
#include "bitmap_file.h"
#include "components/XeMultiLineTab/Xe_MultiLineTab.h"
#include "components/XeMultiLineTab/Xe_MultiLineTabWin32.h"
#include "components/XeTab/Xe_TabWin32.h"
#include "tab_fixtures.h"
#include "table_fixtures.h"

namespace {

using namespace tabtest;

std::string Read(Xe_Component& part, const char16_t* name) {
    Xe_Variant v;
    EXPECT_EQ(0, part.GetProperty(Xe_WString(name), nullptr, v)) << U8(name);
    return U8(v.ToString());
}

std::string SavedOf(Xe_Component& part, const char16_t* name) {
    Xe_NamedStrList attributes;
    part.ReqCache(attributes);
    const int at = attributes.FindId(name);
    return at < 0 ? "-" : U8(attributes.Str(at));
}

// A multi-line tab of a form with its defaults, past its initialisation.
struct MadeMultiLineTab {
    xecomtest::ReportForm form;
    Xe_MultiLineTab tab;
    MadeMultiLineTab() {
        tab.InitObject(&form, Xe_WString(u"XeMultiLineTab"));
        tab.OnDefaultProperty();
        tab.SetInit(0);
    }
    std::string Get(const char16_t* name) { return Read(tab, name); }
    LONG Set(const char16_t* name, const char16_t* value) {
        return tab.SetProperty(Xe_WString(name), nullptr, Xe_Variant(value));
    }
    std::string Saved(const char16_t* name) { return SavedOf(tab, name); }
};

TEST(MultiLineTabValues, DefaultsPutTheButtonsOnTopInWrappingLinesAndAreNotSaved) {
    MadeMultiLineTab t;
    EXPECT_EQ("DEFAULT", t.Get(u"TabButtonLocation"));
    EXPECT_EQ("1", t.Get(u"MultiLine"));
    EXPECT_EQ("1", t.Get(u"KeepHoriz"));
    EXPECT_EQ(XE_TAB_SIDE_TOP, t.tab.GetButtonSide());
    for (const char16_t* name : {u"TabButtonLocation", u"MultiLine", u"KeepHoriz", u"TabIndex",
                                 u"TabButtonBorder", u"FixedImage"})
        EXPECT_EQ("-", t.Saved(name)) << U8(name);
}

TEST(MultiLineTabValues, TheLocationNamesASideAndIsSavedAsWritten) {
    struct Case {
        const char16_t* text;
        int side;
        const char* saved;
    } cases[] = {
        {u"Default", XE_TAB_SIDE_TOP, "-"},  {u"Top", XE_TAB_SIDE_TOP, "Top"},
        {u"left", XE_TAB_SIDE_LEFT, "left"}, {u"Right", XE_TAB_SIDE_RIGHT, "Right"},
        {u"BOTTOM", XE_TAB_SIDE_BOTTOM, "BOTTOM"},
        // A name of no side puts the buttons on top, kept as the author wrote it.
        {u"middle", XE_TAB_SIDE_TOP, "middle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        MadeMultiLineTab t;
        EXPECT_EQ(0, t.Set(u"TabButtonLocation", c.text));
        EXPECT_EQ(c.side, t.tab.GetButtonSide());
        EXPECT_EQ(U8(c.text), t.Get(u"TabButtonLocation"));
        EXPECT_EQ(c.saved, t.Saved(u"TabButtonLocation"));
    }
}

TEST(MultiLineTabValues, SwitchesTakeOnlyTrueOrOneAndOnlyFalseIsSaved) {
    struct Case {
        const char16_t* text;
        const char* on;
    } cases[] = {{u"TRUE", "1"}, {u"true", "1"}, {u"1", "1"},
                 {u"yes", "0"},  {u"", "0"},     {u"FALSE", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        MadeMultiLineTab t;
        const bool on = std::string(c.on) == "1";
        for (const char16_t* name : {u"MultiLine", u"KeepHoriz"}) {
            EXPECT_EQ(0, t.Set(name, c.text));
            EXPECT_EQ(c.on, t.Get(name)) << U8(name);
            EXPECT_EQ(on ? "-" : "FALSE", t.Saved(name)) << U8(name);
        }
        // The defaults bring both back on.
        t.tab.OnDefaultProperty();
        EXPECT_EQ("1", t.Get(u"MultiLine"));
        EXPECT_EQ("1", t.Get(u"KeepHoriz"));
    }
}

TEST(MultiLineTabValues, APageSavesTheHeightItsImageStretchesOver) {
    XeMultiLineTabPage page;
    xecomtest::ReportForm form;
    page.InitObject(&form, Xe_WString(u"TabPage"));
    page.SetInit(0);
    EXPECT_EQ("-", SavedOf(page, u"ImageEdgeHeight"));
    EXPECT_EQ(0, page.SetProperty(u"ImageEdgeHeight", nullptr, Xe_Variant(u"-3")));
    EXPECT_EQ("-3", Read(page, u"ImageEdgeHeight"));
    EXPECT_EQ("-3", SavedOf(page, u"ImageEdgeHeight"));
    EXPECT_TRUE(page.HasNegativeEdge());
    page.OnDefaultProperty();
    EXPECT_EQ("0", Read(page, u"ImageEdgeHeight"));
    EXPECT_FALSE(page.HasNegativeEdge());
}

// ---- on forms of documents

std::u16string MultiXml(const std::u16string& pages, const std::u16string& attributes = u"") {
    return u"<XeMultiLineTab Id='t' Width='300' Height='200' " + attributes + u"><Contents>" +
           pages + u"</Contents></XeMultiLineTab>";
}

const char16_t kFour[] = u"<TabPage Id='A' Text='A'/><TabPage Id='B' Text='B'/>"
                         u"<TabPage Id='C' Text='C'/><TabPage Id='D' Text='D'/>";

class MultiLineTabForm : public TabForm {
protected:
    // Three pages with the strip at location, shown and painted.
    void PaintOn(const char16_t* location, const std::u16string& attributes) {
        ASSERT_EQ(0, form->Build(MultiXml(kThree, u"TabButtonLocation='" + std::u16string(location) + u"' " +
                                                      attributes)));
        ShowWindow(Window(), SW_SHOW);
        InvalidateRect(Window(), nullptr, TRUE);
        UpdateWindow(Window());
    }
};

TEST_F(MultiLineTabForm, ItsPagesAreMultiLinePagesAndItsDesignerNumbersItsOwnIds) {
    ASSERT_EQ(0, form->Build(MultiXml(u"<TabPage Id='MultiLineTab3'/><TabPage Id='multilinetab4'/>")));
    ASSERT_EQ(2, Count());
    EXPECT_NE(nullptr, dynamic_cast<XeMultiLineTabPage*>(Inside(u"t", u"MultiLineTab3")));
    EXPECT_EQ(0, tab()->SetCommand(u"0", nullptr));
    EXPECT_EQ("MultiLineTab3multilinetab4MultiLineTab5", Order());
    EXPECT_EQ("MultiLineTab5", ButtonText(2));
    EXPECT_NE(nullptr, dynamic_cast<XeMultiLineTabPage*>(Inside(u"t", u"MultiLineTab5")));
    EXPECT_EQ("-1", CallText(u"InsertTab", {Xe_Variant(u"MULTILINETAB5")}));
    EXPECT_EQ(3, Count());
}

TEST_F(MultiLineTabForm, MovingAPageKeepsTheSelectedOneSelected) {
    struct Case {
        const char16_t* pages;
        int selected, from, to;
        const char* order;
        int after;
    };
    const Case cases[] = {
        {kThree, 2, 2, 0, "CAB", 0},
        // A selection outside the moved range stays where it is.
        {kFour, 3, 1, 0, "BACD", 3},
        {kFour, 3, 0, 1, "BACD", 3},
        {kFour, 0, 3, 1, "ADBC", 0},
        // A place past either end is the nearest end.
        {kFour, 0, 1, 9, "ACDB", 0},
        {kFour, 3, 2, -5, "CABD", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to);
        ASSERT_EQ(0, form->Build(MultiXml(c.pages, u"TabIndex='" +
                                                       std::u16string(1, u'0' + c.selected) + u"'")));
        ASSERT_EQ(c.selected, Selected());
        EXPECT_EQ("1", CallText(u"MoveTab", {Xe_Variant((LONG)c.from), Xe_Variant((LONG)c.to)}));
        EXPECT_EQ(c.order, Order());
        EXPECT_EQ(c.after, Selected());
    }
}

TEST_F(MultiLineTabForm, AnIndexPastTheButtonsFailsAndADeletionPastThemSelectsTheLast) {
    ASSERT_EQ(0, form->Build(MultiXml(kThree, u"TabIndex='2'")));
    form->codes.clear();
    EXPECT_EQ((LONG)0x83b01043, Put(tab(), u"TabIndex", u"3"));
    EXPECT_EQ(1, form->Reported((int)0x83b01043));
    EXPECT_EQ(2, Selected());
    EXPECT_EQ("1", CallText(u"DeleteTab", {Xe_Variant((LONG)2)}));
    EXPECT_EQ("AB", Order());
    EXPECT_EQ(1, Selected());
    EXPECT_EQ("1", Prop(tab(), u"TabIndex"));
}

TEST_F(MultiLineTabForm, ANegativeEdgeHeightTakesTheEdgeOffItsButtons) {
    struct Case {
        const char16_t* page;
        int adjust;
    } cases[] = {
        {u"<TabPage Id='a'/>", 0},
        {u"<TabPage Id='a' ImageEdgeHeight='-3'/>", -GetSystemMetrics(SM_CXEDGE)},
        {u"<TabPage Id='a' ImageEdgeWidth='-3'/>", -GetSystemMetrics(SM_CXEDGE)},
        {u"<TabPage Id='a' ImageEdgeHeight='3'/>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.page));
        ASSERT_EQ(0, form->Build(MultiXml(c.page, u"FixedImage='FALSE'")));
        auto* multi = dynamic_cast<Xe_MultiLineTab*>(tab());
        ASSERT_NE(nullptr, multi);
        EXPECT_EQ(c.adjust, multi->GetSizeAdjust());
    }
}

// A negative edge given by script after the tab was made takes nothing off the buttons:
// the button is drawn again with the edge, at the size it had.
TEST_F(MultiLineTabForm, ANegativeEdgeSetLaterOnlyRedrawsTheButton) {
    for (const char16_t* edge : {u"ImageEdgeWidth", u"ImageEdgeHeight"}) {
        SCOPED_TRACE(U8(edge));
        ASSERT_EQ(0, form->Build(MultiXml(u"<TabPage Id='A' Text='first'/><TabPage Id='B' Text='second'/>",
                                          u"FixedImage='FALSE' TabButtonLocation='Left'")));
        auto* multi = dynamic_cast<Xe_MultiLineTab*>(tab());
        ASSERT_NE(nullptr, multi);
        ASSERT_EQ(0, multi->GetSizeAdjust());
        ShowWindow(Window(), SW_SHOW);
        UpdateWindow(Window());
        RECT before{};
        SendMessageW(Window(), TCM_GETITEMRECT, 1, (LPARAM)&before);
        ValidateRect(Window(), nullptr);
        EXPECT_EQ(0, Put(Inside(u"t", u"B"), edge, u"-3"));
        EXPECT_EQ(0, multi->GetSizeAdjust());
        RECT after{};
        SendMessageW(Window(), TCM_GETITEMRECT, 1, (LPARAM)&after);
        EXPECT_TRUE(EqualRect(&before, &after));
        RECT update{};
        EXPECT_TRUE(GetUpdateRect(Window(), &update, FALSE));
    }
}

// A page's expression puts its value on the button at once; a text set to the value the
// page holds leaves the button alone, another one replaces it.
TEST_F(MultiLineTabForm, APageExpressionNamesTheButtonAtOnceAndAnEqualTextLeavesIt) {
    ASSERT_EQ(0, form->Build(MultiXml(u"<TabPage Id='A' Text='a'/><TabPage Id='B' Text='b'/>")));
    Xe_Component* page = Inside(u"t", u"A");
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(0, Put(page, u"Expr", u"20+22"));
    EXPECT_EQ("42", ButtonText(0));
    EXPECT_EQ("42", Prop(page, u"Text"));

    WCHAR other[] = u"other";
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = other;
    SendMessageW(Window(), TCM_SETITEMW, 0, (LPARAM)&item);
    EXPECT_EQ(0, Put(page, u"Text", u"42"));
    EXPECT_EQ("other", ButtonText(0));
    EXPECT_EQ(0, Put(page, u"Text", u"changed"));
    EXPECT_EQ("changed", ButtonText(0));
}

// With PreLoad a page loads its form when it is made, shown or not; a page whose Url is
// "null" starts its load with nothing to fetch and holds nothing back.
TEST_F(MultiLineTabForm, PreLoadLoadsEveryPageWhenItIsMade) {
    Serve(u"tst", SubDocument(u"<XeShape Id='s' Width='5' Height='5'/>"));
    ASSERT_EQ(0, form->Build(MultiXml(u"<TabPage Id='a' Url='null'/><TabPage Id='b' Url='tst://host/app/b.xml'/>",
                                      u"PreLoad='TRUE' TabButtonLocation='Left'")));
    ASSERT_TRUE(Drain());
    EXPECT_NE(nullptr, OnPage(u"b", u"s"));
    EXPECT_FALSE(PageShown(u"b"));
    EXPECT_EQ("null", Prop(Inside(u"t", u"a"), u"Url"));
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
    EXPECT_EQ(1, tab()->CanStartScript());
}

TEST_F(MultiLineTabForm, ItsSwitchesReloadFromTheAttributesItSaves) {
    ASSERT_EQ(0, form->Build(MultiXml(kThree, u"MultiLine='FALSE' KeepHoriz='FALSE' "
                                              u"TabButtonLocation='Left'")));
    Xe_NamedStrList attributes;
    tab()->ReqCache(attributes);
    std::u16string saved;
    for (const char16_t* name : {u"MultiLine", u"KeepHoriz", u"TabButtonLocation"}) {
        const int at = attributes.FindId(name);
        ASSERT_LE(0, at) << U8(name);
        saved += std::u16string(name) + u"='" + std::u16string(attributes.Str(at)) + u"' ";
    }
    EXPECT_EQ(u"MultiLine='FALSE' KeepHoriz='FALSE' TabButtonLocation='Left' ", saved);
    ASSERT_EQ(0, form->Build(MultiXml(kThree, saved)));
    auto* again = dynamic_cast<Xe_MultiLineTab*>(tab());
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(0, again->GetMultiLine());
    EXPECT_EQ(0, again->GetKeepHoriz());
    EXPECT_EQ(XE_TAB_SIDE_LEFT, again->GetButtonSide());
    EXPECT_EQ(3, Count());
}

// The strip on each side, in wrapping rows or one: the page lies beside the buttons and
// clear of them, and the window shows the buttons and the page area, not the rest of
// the strip's band.
TEST_F(MultiLineTabForm, EachSidePutsThePageBesideItsButtonsAndClipsTheRestOfTheBand) {
    struct Case {
        const char16_t* location;
        const char16_t* multiLine;
        DWORD style; // the strip's bits
        int side;
    } cases[] = {
        {u"Top", u"TRUE", TCS_MULTILINE, XE_TAB_SIDE_TOP},
        {u"Default", u"FALSE", 0, XE_TAB_SIDE_TOP},
        {u"Left", u"TRUE", TCS_MULTILINE | TCS_VERTICAL | TCS_FIXEDWIDTH, XE_TAB_SIDE_LEFT},
        {u"Right", u"FALSE", TCS_VERTICAL | TCS_RIGHT | TCS_FIXEDWIDTH, XE_TAB_SIDE_RIGHT},
        {u"Bottom", u"TRUE", TCS_MULTILINE | TCS_BOTTOM, XE_TAB_SIDE_BOTTOM},
    };
    const DWORD bits = TCS_MULTILINE | TCS_VERTICAL | TCS_RIGHT | TCS_BOTTOM | TCS_FIXEDWIDTH;
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.location) + " " + U8(c.multiLine));
        ASSERT_EQ(0, form->Build(MultiXml(kThree, u"TabButtonLocation='" + std::u16string(c.location) +
                                                      u"' MultiLine='" + c.multiLine + u"'")));
        EXPECT_EQ(c.style, (DWORD)GetWindowLongW(Window(), GWL_STYLE) & bits);
        ShowWindow(Window(), SW_SHOW);
        UpdateWindow(Window());
        const RECT page = Inside(u"t", u"A")->GetRect();
        EXPECT_FALSE(IsRectEmpty(&page));
        RECT client{};
        GetClientRect(Window(), &client);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(RGN_ERROR, GetWindowRgn(Window(), region));
        EXPECT_TRUE(PtInRegion(region, (page.left + page.right) / 2, (page.top + page.bottom) / 2));
        RECT last{};
        for (int i = 0; i < Count(); ++i) {
            RECT r{};
            SendMessageW(Window(), TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
            RECT overlap{};
            EXPECT_FALSE(IntersectRect(&overlap, &r, &page))
                << "button " << i << " " << r.left << "," << r.top << "," << r.right << ","
                << r.bottom << " page " << page.left << "," << page.top << "," << page.right << ","
                << page.bottom;
            EXPECT_TRUE(PtInRegion(region, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
            last = r;
        }
        // The band of the strip past its last button is clipped away.
        POINT beyond{};
        switch (c.side) {
        case XE_TAB_SIDE_LEFT:
        case XE_TAB_SIDE_RIGHT: beyond = {(last.left + last.right) / 2, client.bottom - 2}; break;
        default: beyond = {client.right - 2, (last.top + last.bottom) / 2}; break;
        }
        EXPECT_FALSE(PtInRegion(region, beyond.x, beyond.y));
        DeleteObject(region);
    }
}

// The page frame hugs the page area on every side, the buttons' side included: a flat
// border's line runs one pixel outside the page, and nowhere across the strip.
TEST_F(MultiLineTabForm, ThePageFrameLiesAroundThePageBesideTheButtons) {
    for (const char16_t* location : {u"Top", u"Left", u"Right", u"Bottom"}) {
        SCOPED_TRACE(U8(location));
        ASSERT_NO_FATAL_FAILURE(PaintOn(location, u"Border='Flat' BorderColor='#ff0000'"));
        const RECT page = Inside(u"t", u"A")->GetRect();
        ASSERT_FALSE(IsRectEmpty(&page));
        HDC dc = GetDC(Window());
        const int mx = (page.left + page.right) / 2, my = (page.top + page.bottom) / 2;
        const POINT line[] = {{page.left - 1, my}, {page.right, my}, {mx, page.top - 1}, {mx, page.bottom}};
        for (const POINT& p : line)
            EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, p.x, p.y)) << p.x << "," << p.y;
        ReleaseDC(Window(), dc);
    }
}

// A flat button after the selected one draws its outer edge away from the page and its
// end toward the higher indices, whichever side the strip is on.
TEST_F(MultiLineTabForm, AButtonFrameTurnsWithItsStrip) {
    for (const char16_t* location : {u"Top", u"Left", u"Right", u"Bottom"}) {
        SCOPED_TRACE(U8(location));
        SetFocus(nullptr);
        ASSERT_NO_FATAL_FAILURE(PaintOn(location, u"TabButtonBorder='Flat' BorderColor='#ff0000'"));
        ASSERT_EQ(0, (int)SendMessageW(Window(), TCM_GETCURSEL, 0, 0));
        const int last = (int)SendMessageW(Window(), TCM_GETITEMCOUNT, 0, 0) - 1;
        ASSERT_GE(last, 1);
        RECT r{};
        SendMessageW(Window(), TCM_GETITEMRECT, (WPARAM)last, (LPARAM)&r);
        const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
        POINT outer{mx, r.top}, end{r.right - 1, my}, open{r.left, my};
        if (location[0] == u'L') outer = {r.left, my};
        if (location[0] == u'R') outer = {r.right - 1, my};
        if (location[0] == u'B') outer = {mx, r.bottom - 1};
        if (location[0] == u'L' || location[0] == u'R') {
            end = {mx, r.bottom - 1};
            open = {mx, r.top};
        }
        const COLORREF red = RGB(255, 0, 0);
        HDC dc = GetDC(Window());
        EXPECT_EQ(red, GetPixel(dc, outer.x, outer.y)) << "outer " << outer.x << "," << outer.y;
        EXPECT_EQ(red, GetPixel(dc, end.x, end.y)) << "end " << end.x << "," << end.y;
        // The end facing the selection is left open for the neighbour.
        EXPECT_NE(red, GetPixel(dc, open.x, open.y)) << "open " << open.x << "," << open.y;
        ReleaseDC(Window(), dc);
    }
}

// One button drawn on a bitmap the size of the window, outside its clipping region, on
// the rectangle the button takes in the strip.
struct DrawnButton {
    RECT own{};
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    DrawnButton(Xe_Component* part, int index, UINT state) {
        Xe_TabWin32* win = dynamic_cast<Xe_Tab*>(part)->GetTabWindow();
        HWND window = win->m_hWnd;
        SendMessageW(window, TCM_GETITEMRECT, (WPARAM)index, (LPARAM)&own);
        RECT client{};
        GetClientRect(window, &client);
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        DRAWITEMSTRUCT record{};
        record.CtlType = ODT_TAB;
        record.itemID = (UINT)index;
        record.itemAction = ODA_DRAWENTIRE;
        record.itemState = state;
        record.hwndItem = window;
        record.hDC = dc;
        // The font the window paints with.
        SelectObject(dc, (HGDIOBJ)SendMessageW(window, WM_GETFONT, 0, 0));
        record.rcItem = own;
        win->DrawItem(&record);
    }
    ~DrawnButton() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

// An unselected button's fill reaches toward the page by the border's reach, then over a
// flat frame line, short of a raised or sunken pair and of an edge kind's inner line.
TEST_F(MultiLineTabForm, AnUnselectedFillStopsAtThePageSideFrameOfItsBorderKind) {
    struct Case {
        const char16_t* border;
        int reach; // past the button's page-side edge
    } cases[] = {{u"Flat", 2}, {u"Raised", 0}, {u"Sunken", 0}, {u"SunkenEdge", 1},
                 {u"RaisedEdge", 1}, {u"Default", 2}};
    ASSERT_EQ(2, GetSystemMetrics(SM_CXEDGE));
    const COLORREF blue = RGB(0, 0, 255);
    for (const char16_t* location : {u"Left", u"Right", u"Bottom"})
        for (const Case& c : cases) {
            SCOPED_TRACE(U8(location) + " " + U8(c.border));
            ASSERT_NO_FATAL_FAILURE(
                PaintOn(location, u"BKColor='#0000ff' Border='" + std::u16string(c.border) + u"'"));
            const DrawnButton b(tab(), 2, 0);
            const RECT& r = b.own;
            const int mx = (r.left + r.right) / 2;
            // Near the strip's lower-index end, clear of the text.
            if (location[0] == u'L') {
                EXPECT_EQ(blue, b.At(r.right + c.reach - 1, r.top + 1));
                EXPECT_NE(blue, b.At(r.right + c.reach, r.top + 1));
            } else if (location[0] == u'R') {
                EXPECT_EQ(blue, b.At(r.left - c.reach, r.top + 1));
                EXPECT_NE(blue, b.At(r.left - c.reach - 1, r.top + 1));
            } else {
                EXPECT_EQ(blue, b.At(mx, r.top - c.reach));
                EXPECT_NE(blue, b.At(mx, r.top - c.reach - 1));
            }
        }
}

// The focus rectangle of a selected button stops short of the page by the border kind:
// one further for the edge kinds, two for flat; on the left as on top.
TEST_F(MultiLineTabForm, TheFocusRectangleReachesThePageByTheBorderKind) {
    struct Case {
        const char16_t* border;
        int line; // the dotted line's offset from the button's page-side edge
    } cases[] = {{u"Default", -2}, {u"Raised", -2}, {u"SunkenEdge", -1}, {u"RaisedEdge", -1},
                 {u"Flat", -1}};
    const COLORREF green = RGB(0, 255, 0);
    for (const char16_t* location : {u"Left", u"Top"})
        for (const Case& c : cases) {
            SCOPED_TRACE(U8(location) + " " + U8(c.border));
            ASSERT_EQ(0, form->Build(MultiXml(kThree, u"TabButtonLocation='" + std::u16string(location) +
                                                          u"' BKSelColor='#00ff00' Border='" + c.border + u"'")));
            ShowWindow(Window(), SW_SHOW);
            UpdateWindow(Window());
            SetFocus(Window());
            const DrawnButton b(tab(), 0, ODS_SELECTED);
            const RECT& r = b.own;
            const bool left = location[0] == u'L';
            // Along the line, clear of its ends.
            const int from = left ? r.top + 4 : r.left + 4, to = left ? r.bottom - 4 : r.right - 4;
            const int at = (left ? r.right : r.bottom) + c.line;
            int dotted = 0, inner = 0;
            for (int u = from; u < to; ++u) {
                dotted += (left ? b.At(at, u) : b.At(u, at)) != green;
                inner += (left ? b.At(at + 1, u) : b.At(u, at + 1)) != green;
            }
            EXPECT_GE(dotted, (to - from) / 3);
            EXPECT_EQ(0, inner);
        }
}

// A stretched image keeps its ImageEdgeHeight rows at both ends of the button and
// stretches the middle between them, over the button's whole height and not the image's:
// down a left strip, and along a top or bottom one, where on top the button reaches into
// the page frame and at the bottom it does not.
TEST_F(MultiLineTabForm, AStretchedImageKeepsItsEndRowsOverTheButton) {
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
    const std::string file =
        Bitmap24File(200, 30, [&](int, int y) { return y < 4 ? red : y >= 26 ? blue : green; });
    Xe_ImageItem item;
    item.m_strID = u"img";
    item.m_bytes.Set((const BYTE*)file.data(), (LONG)file.size());
    item.m_nKind = 0;
    form->m_images.Add(&item);
    struct Case {
        const char16_t* attributes;
        int reach; // how far the image runs below the button
    } cases[] = {
        // Four lines kept level make the button taller than the image; one row that is
        // not shared out keeps the measured height.
        {u"TabButtonLocation='Left' KeepHoriz='true'", 0},
        {u"TabButtonLocation='Top' MultiLine='false'", 2},
        {u"TabButtonLocation='Bottom' MultiLine='false'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.attributes));
        ASSERT_EQ(0, form->Build(MultiXml(u"<TabPage Id='A' ImageID='img' ImageEdgeHeight='4' "
                                          u"Text='a&#10;b&#10;c&#10;d'/>"
                                          u"<TabPage Id='B' ImageID='img' ImageEdgeHeight='4' "
                                          u"Text='a&#10;b&#10;c&#10;d'/>",
                                          std::u16string(c.attributes) + u" FixedImage='false'")));
        ShowWindow(Window(), SW_SHOW);
        const DrawnButton b(tab(), 1, 0);
        const RECT& r = b.own;
        ASSERT_GT(r.bottom - r.top, 30 + 4);
        const int y0 = r.top, y1 = r.bottom + c.reach; // the image's rows
        const int x = r.left + 2;                      // beside the centred text
        EXPECT_EQ(red, b.At(x, y0));
        EXPECT_EQ(red, b.At(x, y0 + 3));
        EXPECT_EQ(green, b.At(x, y0 + 4));
        EXPECT_EQ(green, b.At(x, y1 - 5));
        EXPECT_EQ(blue, b.At(x, y1 - 4));
        EXPECT_EQ(blue, b.At(x, y1 - 1));
        EXPECT_NE(blue, b.At(x, y1));
    }
}

// A button's frame lines end toward the page where the painter's rectangle for the
// component border puts them: a raised button after the selection on a left strip ends
// its dark shadow one short of the DEFAULT border's on a flat border, one longer on a
// raised or sunken one, and as DEFAULT for the edge kinds.
TEST_F(MultiLineTabForm, AFrameLineEndsTowardThePageByTheComponentBorder) {
    struct Case {
        const char16_t* border;
        int last; // the line's last pixel from the button's page-side edge
    } cases[] = {{u"Default", -2}, {u"None", -2}, {u"Flat", -3}, {u"Raised", -1}, {u"Sunken", -1},
                 {u"SunkenEdge", -2}, {u"RaisedEdge", -2}};
    const COLORREF dark = RGB(255, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.border));
        SetFocus(nullptr);
        ASSERT_NO_FATAL_FAILURE(PaintOn(u"Left", u"TabButtonBorder='Raised' DkShadowColor='#ff0000' Border='" +
                                                     std::u16string(c.border) + u"'"));
        ASSERT_EQ(0, Selected());
        RECT r{};
        SendMessageW(Window(), TCM_GETITEMRECT, 2, (LPARAM)&r);
        HDC dc = GetDC(Window());
        // The far end of the button along the strip, from the outer edge toward the page.
        const int y = r.bottom - 1;
        EXPECT_EQ(dark, GetPixel(dc, r.left + 1, y));
        EXPECT_EQ(dark, GetPixel(dc, r.right + c.last, y));
        EXPECT_NE(dark, GetPixel(dc, r.right + c.last + 1, y));
        ReleaseDC(Window(), dc);
    }
}

// Level text of four lines is drawn as four lines, not one: kept level down a left
// strip, and on the top and bottom strips.
TEST_F(MultiLineTabForm, ALevelTextKeepsItsLines) {
    for (const char16_t* location : {u"Left", u"Top", u"Bottom"}) {
        SCOPED_TRACE(U8(location));
        ASSERT_EQ(0, form->Build(MultiXml(u"<TabPage Id='A' Text='a'/>"
                                          u"<TabPage Id='B' Text='W&#10;W&#10;W&#10;W'/>",
                                          u"TabButtonLocation='" + std::u16string(location) +
                                              u"' KeepHoriz='true' BKColor='#ffffff' Color='#000000'")));
        ShowWindow(Window(), SW_SHOW);
        const DrawnButton b(tab(), 1, 0);
        const RECT& r = b.own;
        int first = r.bottom, last = r.top - 1;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 3; x < r.right - 3; ++x)
                if (b.At(x, y) == RGB(0, 0, 0)) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
        SIZE zero{};
        GetTextExtentPoint32W(b.dc, u"0", 1, &zero);
        ASSERT_LE(first, last);
        EXPECT_GT(last - first, 3 * zero.cy - zero.cy / 2) << first << ".." << last;
        // The block stands in the middle of the button, lowered by the edge.
        const int middle = (first + last + 1) / 2, centre = (r.top + r.bottom) / 2;
        EXPECT_LE(std::abs(middle - centre - GetSystemMetrics(SM_CYEDGE)), zero.cy / 2 + 2)
            << middle << " in " << r.top << ".." << r.bottom;
    }
}

// The selected button without an image is filled with BKSelColor inset by 2 at both
// ends along the strip: across it on a vertical strip, along it on a horizontal one.
TEST_F(MultiLineTabForm, TheSelectedButtonIsInsetAtBothEndsAlongTheStrip) {
    // Without BKSelColor the tab's own background fills it.
    for (const char16_t* colour : {u"BKSelColor", u"BKColor"})
        for (const char16_t* location : {u"Top", u"Left", u"Right", u"Bottom"}) {
            SCOPED_TRACE(U8(location) + " " + U8(colour));
            ASSERT_EQ(0, form->Build(MultiXml(kThree, u"TabButtonLocation='" + std::u16string(location) + u"' " +
                                                          colour + u"='#00ff00'")));
            ShowWindow(Window(), SW_SHOW);
            SetFocus(nullptr); // no focus rectangle over the ends
            InvalidateRect(Window(), nullptr, TRUE);
            UpdateWindow(Window());
            const int selected = (int)SendMessageW(Window(), TCM_GETCURSEL, 0, 0);
            ASSERT_GE(selected, 0);
            RECT r{};
            SendMessageW(Window(), TCM_GETITEMRECT, (WPARAM)selected, (LPARAM)&r);
            const bool vertical = location[0] == u'L' || location[0] == u'R';
            HDC dc = GetDC(Window());
            const int mx = (r.left + r.right) / 2;
            const COLORREF green = RGB(0, 255, 0);
            if (vertical) {
                EXPECT_EQ(green, GetPixel(dc, mx, r.top + 2));
                EXPECT_NE(green, GetPixel(dc, mx, r.top + 1));
                EXPECT_EQ(green, GetPixel(dc, mx, r.bottom - 3));
                EXPECT_NE(green, GetPixel(dc, mx, r.bottom - 2));
            } else {
                // A row clear of the text.
                const int y = r.top + 2;
                EXPECT_EQ(green, GetPixel(dc, r.left + 2, y));
                EXPECT_NE(green, GetPixel(dc, r.left + 1, y));
                EXPECT_EQ(green, GetPixel(dc, r.right - 3, y));
                EXPECT_NE(green, GetPixel(dc, r.right - 2, y));
            }
            ReleaseDC(Window(), dc);
        }
}

// With the focus, the selected imageless button shows a focus rectangle starting one
// pixel in from its outer edge, on the left as on top; without it, none.
TEST_F(MultiLineTabForm, TheFocusRectangleStandsOnePixelInsideTheOuterEdge) {
    for (const char16_t* location : {u"Left", u"Top"}) {
        SCOPED_TRACE(U8(location));
        ASSERT_EQ(0, form->Build(MultiXml(kThree, u"TabButtonLocation='" + std::u16string(location) +
                                                      u"' BKSelColor='#00ff00'")));
        ShowWindow(Window(), SW_SHOW);
        const int selected = (int)SendMessageW(Window(), TCM_GETCURSEL, 0, 0);
        ASSERT_GE(selected, 0);
        RECT r{};
        SendMessageW(Window(), TCM_GETITEMRECT, (WPARAM)selected, (LPARAM)&r);
        const bool left = location[0] == u'L';
        // The selected button stands one out of its place: its outer line is the
        // button's own first pixel.
        auto dotted = [&](HWND focus, int inward) {
            SetFocus(focus);
            InvalidateRect(Window(), nullptr, TRUE);
            UpdateWindow(Window());
            HDC dc = GetDC(Window());
            int off = 0;
            for (int u = (left ? r.top : r.left) + 3; u < (left ? r.bottom : r.right) - 3; ++u)
                off += (left ? GetPixel(dc, r.left + inward, u) : GetPixel(dc, u, r.top + inward)) != RGB(0, 255, 0);
            ReleaseDC(Window(), dc);
            return off;
        };
        // A dotted line along the edge, not just the ends of lines across it.
        const int length = left ? r.bottom - r.top : r.right - r.left;
        EXPECT_GE(dotted(Window(), 0), (length - 6) / 3);
        EXPECT_EQ(0, dotted(Window(), 1));
        EXPECT_EQ(0, dotted(nullptr, 0));
    }
}

TEST_F(MultiLineTabForm, MovingTheButtonsToAnotherSideMovesThePage) {
    ASSERT_EQ(0, form->Build(MultiXml(kThree)));
    const RECT before = Inside(u"t", u"A")->GetRect();
    ASSERT_EQ(0, Put(tab(), u"TabButtonLocation", u"Bottom"));
    EXPECT_NE(0u, (DWORD)GetWindowLongW(Window(), GWL_STYLE) & TCS_BOTTOM);
    const RECT after = Inside(u"t", u"A")->GetRect();
    RECT button{};
    SendMessageW(Window(), TCM_GETITEMRECT, 0, (LPARAM)&button);
    EXPECT_LT(after.top, before.top);
    EXPECT_LE(after.bottom, button.top);
    ASSERT_EQ(0, Put(tab(), u"TabButtonLocation", u"Left"));
    SendMessageW(Window(), TCM_GETITEMRECT, 0, (LPARAM)&button);
    EXPECT_GE(Inside(u"t", u"A")->GetRect().left, button.right);
    EXPECT_NE(0u, (DWORD)GetWindowLongW(Window(), GWL_STYLE) & TCS_VERTICAL);
}

TEST_F(MultiLineTabForm, OneRowOfFreeButtonsSharesTheWidthOut) {
    ASSERT_EQ(0, form->Build(u"<XeMultiLineTab Id='t' Width='311' Height='120' FixedImage='FALSE'>"
                             u"<Contents>" + std::u16string(kThree) + u"</Contents></XeMultiLineTab>"));
    RECT client{};
    GetClientRect(Window(), &client);
    ASSERT_EQ(311, client.right - client.left);
    ASSERT_EQ(2, GetSystemMetrics(SM_CXEDGE));
    ASSERT_EQ(1, (int)SendMessageW(Window(), TCM_GETROWCOUNT, 0, 0));
    for (int i = 0; i < 3; ++i) {
        RECT r{};
        SendMessageW(Window(), TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
        EXPECT_EQ((311 - 6 - 11) / 3, r.right - r.left) << "button " << i;
    }
}

TEST_F(MultiLineTabForm, TextIsMeasuredLineByLineWithTabsAsEightBlanks) {
    auto measure = [&](const std::u16string& text) {
        EXPECT_EQ(0, form->Build(MultiXml(u"<TabPage Id='a' Text='" + text + u"'/>")));
        auto* multi = dynamic_cast<Xe_MultiLineTab*>(tab());
        return multi ? std::make_pair(multi->GetMaxTextWidth(), multi->GetMaxTextHeight())
                     : std::make_pair(-1, -1);
    };
    const auto one = measure(u"abcd");
    const auto two = measure(u"ab&#13;&#10;abcd");
    const auto tabbed = measure(u"&#9;abcd");
    const auto blanks = measure(u"        abcd");
    ASSERT_GT(one.first, 5);
    EXPECT_EQ(one.first, two.first);
    EXPECT_EQ(2 * (one.second - 7), two.second - 7);
    EXPECT_EQ(blanks, tabbed);
}

// On a vertical strip a horizontal text runs across it: the button's length along the
// strip is the text's height; turned with the strip, it is the text's width.
TEST_F(MultiLineTabForm, AVerticalStripSizesItsButtonsByTheWayTheTextRuns) {
    for (const char16_t* keep : {u"TRUE", u"FALSE"}) {
        SCOPED_TRACE(U8(keep));
        ASSERT_EQ(0, form->Build(MultiXml(kThree, u"TabButtonLocation='Left' KeepHoriz='" +
                                                      std::u16string(keep) + u"'")));
        auto* multi = dynamic_cast<Xe_MultiLineTab*>(tab());
        ASSERT_NE(nullptr, multi);
        const int a = multi->GetSizeAdjust();
        const int w = multi->GetMaxTextWidth(), h = multi->GetMaxTextHeight();
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        RECT r{};
        SendMessageW(Window(), TCM_GETITEMRECT, 0, (LPARAM)&r);
        const bool horizontal = std::u16string(keep) == u"TRUE";
        EXPECT_EQ((horizontal ? h : w) + a, r.bottom - r.top);
        EXPECT_EQ(horizontal, ((DWORD)GetWindowLongW(Window(), GWL_STYLE) & TCS_FIXEDWIDTH) != 0);
    }
}

// Text turned with a vertical strip runs upward on the left and downward on the right;
// kept horizontal, or on a horizontal strip, it does not turn.
TEST_F(MultiLineTabForm, TextTurnsWithAVerticalStripUnlessKeptHorizontal) {
    struct Case {
        const char16_t* attributes;
        int angle;
    } cases[] = {
        {u"TabButtonLocation='Left' KeepHoriz='FALSE'", 900},
        {u"TabButtonLocation='Right' KeepHoriz='0'", 2700},
        {u"TabButtonLocation='Left'", 0},
        {u"TabButtonLocation='Bottom' KeepHoriz='FALSE'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.attributes));
        ASSERT_EQ(0, form->Build(MultiXml(kThree, std::u16string(c.attributes) + u" SelectFont='Serif,14,B'")));
        auto* window = dynamic_cast<Xe_MultiLineTabWin32*>(dynamic_cast<Xe_Tab*>(tab())->GetTabWindow());
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(c.angle, window->GetTextAngle());
        for (const bool selected : {false, true}) {
            const HFONT font = window->GetRotatedFont(selected);
            if (c.angle == 0) {
                EXPECT_EQ(nullptr, font);
                continue;
            }
            LOGFONTW lf{}, upright{};
            ASSERT_TRUE(GetObjectW(font, sizeof(lf), &lf));
            EXPECT_EQ(c.angle, lf.lfEscapement);
            EXPECT_EQ(c.angle, lf.lfOrientation);
            const HFONT from = selected ? dynamic_cast<Xe_Tab*>(tab())->GetSelectFontHandle()
                                        : (HFONT)SendMessageW(Window(), WM_GETFONT, 0, 0);
            ASSERT_TRUE(GetObjectW(from, sizeof(upright), &upright));
            EXPECT_EQ(upright.lfHeight, lf.lfHeight);
            EXPECT_EQ(upright.lfWeight, lf.lfWeight);
        }
    }
    // Let go of at run time, the turned fonts go; taken again, they come back.
    auto* window = dynamic_cast<Xe_MultiLineTabWin32*>(dynamic_cast<Xe_Tab*>(tab())->GetTabWindow());
    ASSERT_EQ(0, Put(tab(), u"TabButtonLocation", u"Left"));
    ASSERT_EQ(0, Put(tab(), u"KeepHoriz", u"FALSE"));
    EXPECT_EQ(900, window->GetTextAngle());
    EXPECT_NE(nullptr, window->GetRotatedFont(false));
    ASSERT_EQ(0, Put(tab(), u"KeepHoriz", u"TRUE"));
    EXPECT_EQ(0, window->GetTextAngle());
    EXPECT_EQ(nullptr, window->GetRotatedFont(false));
}

// The hover look repaints the button under the mouse with its frame's shadow, which
// falls on the side away from the strip's start.
TEST_F(MultiLineTabForm, AHoveredButtonIsRepaintedWithTheShadowOfItsSide) {
    struct Case {
        const char16_t* location;
        int dx, dy; // a point just past the button that is repainted with it
    } cases[] = {{u"Top", 1, 0}, {u"Left", 0, 1}, {u"Right", -1, 0}, {u"Bottom", 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.location));
        ASSERT_EQ(0, form->Build(MultiXml(kThree, u"MouseOverColor='#ff0000' TabButtonLocation='" +
                                                      std::u16string(c.location) + u"'")));
        ShowWindow(Window(), SW_SHOW);
        UpdateWindow(Window());
        RECT r{};
        SendMessageW(Window(), TCM_GETITEMRECT, 1, (LPARAM)&r);
        ValidateRect(Window(), nullptr);
        SendMessageW(Window(), WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        RECT update{};
        ASSERT_TRUE(GetUpdateRect(Window(), &update, FALSE));
        const POINT past{c.dx < 0 ? r.left - 1 : c.dx > 0 ? r.right : (r.left + r.right) / 2,
                         c.dy < 0 ? r.top - 1 : c.dy > 0 ? r.bottom : (r.top + r.bottom) / 2};
        const POINT before{c.dx < 0 ? r.right + 1 : c.dx > 0 ? r.left - 2 : (r.left + r.right) / 2,
                           c.dy < 0 ? r.bottom + 1 : c.dy > 0 ? r.top - 2 : (r.top + r.bottom) / 2};
        EXPECT_TRUE(PtInRect(&update, past));
        EXPECT_FALSE(PtInRect(&update, before));
    }
}

// The ink of a button's text: turned with a vertical strip it stands taller than wide,
// kept horizontal it lies wider than tall, and either way inside its button.
TEST_F(MultiLineTabForm, ATurnedTextIsDrawnAlongItsButton) {
    struct Case {
        const char16_t* attributes;
        bool upright; // taller than wide
    } cases[] = {
        {u"TabButtonLocation='Left' KeepHoriz='FALSE'", true},
        {u"TabButtonLocation='Right' KeepHoriz='FALSE'", true},
        {u"TabButtonLocation='Left'", false},
        {u"TabButtonLocation='Top'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.attributes));
        ASSERT_EQ(0, form->Build(MultiXml(u"<TabPage Id='a' Text='a'/><TabPage Id='b' Text='MMM'/>",
                                          std::u16string(c.attributes) + u" Color='#000000'")));
        ShowWindow(Window(), SW_SHOW);
        InvalidateRect(Window(), nullptr, TRUE);
        UpdateWindow(Window());
        RECT r{};
        SendMessageW(Window(), TCM_GETITEMRECT, 1, (LPARAM)&r);
        InflateRect(&r, -3, -3);
        HDC dc = GetDC(Window());
        RECT ink{r.right, r.bottom, r.left, r.top};
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF p = GetPixel(dc, x, y);
                if (GetRValue(p) + GetGValue(p) + GetBValue(p) >= 300) continue;
                ink = RECT{std::min(ink.left, (LONG)x), std::min(ink.top, (LONG)y),
                           std::max(ink.right, (LONG)x + 1), std::max(ink.bottom, (LONG)y + 1)};
            }
        ReleaseDC(Window(), dc);
        ASSERT_LT(ink.left, ink.right) << "no ink";
        const int wide = ink.right - ink.left, tall = ink.bottom - ink.top;
        EXPECT_EQ(c.upright, tall > wide) << wide << " x " << tall;
    }
}

// The whole tab as letters, a pixel each, against a picture kept beside the tests: the
// four sides, the text level and turned. Letters: F face, H highlight, S shadow, D dark
// shadow, b the tab's background, K the selected background, T text, P the page, '.'
// any other colour, ' ' outside the window's region.
std::vector<std::string> Letters(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const bool clipped = GetWindowRgn(window, region) != RGN_ERROR;
    const std::pair<COLORREF, char> legend[] = {
        {RGB(0xc0, 0xc0, 0xc0), 'F'}, {RGB(0xff, 0xff, 0xff), 'H'}, {RGB(0x80, 0x80, 0x80), 'S'},
        {RGB(0x40, 0x40, 0x40), 'D'}, {RGB(0, 0, 0xff), 'b'},       {RGB(0, 0xff, 0), 'K'},
        {RGB(0, 0, 0), 'T'},          {RGB(0xff, 0xff, 0), 'P'}};
    std::vector<std::string> rows;
    HDC dc = GetDC(window);
    for (int y = 0; y < client.bottom; ++y) {
        std::string row;
        for (int x = 0; x < client.right; ++x) {
            char c = '.';
            if (clipped && !PtInRegion(region, x, y)) {
                c = ' ';
            } else {
                const COLORREF p = GetPixel(dc, x, y);
                for (const auto& [colour, letter] : legend)
                    if (p == colour) c = letter;
            }
            row.push_back(c);
        }
        rows.push_back(row);
    }
    ReleaseDC(window, dc);
    DeleteObject(region);
    return rows;
}

std::vector<std::string> Kept(const std::string& name) {
    std::ifstream in(std::string(XE_FIXTURES) + "/multiline_tab/" + name + ".txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

TEST_F(MultiLineTabForm, EachSideAndTextDirectionPaintsItsPicture) {
    struct Case {
        const char16_t* location;
        const char16_t* keepHoriz;
        const char* picture;
    } cases[] = {
        // Level and turned are one on a horizontal strip.
        {u"Top", u"TRUE", "top"},          {u"Top", u"FALSE", "top"},
        {u"Bottom", u"TRUE", "bottom"},    {u"Bottom", u"FALSE", "bottom"},
        {u"Left", u"TRUE", "left_level"},  {u"Left", u"FALSE", "left_turned"},
        {u"Right", u"TRUE", "right_level"}, {u"Right", u"FALSE", "right_turned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.location) + " " + U8(c.keepHoriz));
        SetFocus(nullptr);
        ASSERT_EQ(0, form->Build(u"<XeMultiLineTab Id='t' Width='120' Height='90' TabButtonLocation='" +
                                 std::u16string(c.location) + u"' KeepHoriz='" + c.keepHoriz +
                                 u"' TabButtonBorder='Raised' Face3dColor='#c0c0c0' Hilight3dColor='#ffffff' "
                                 u"ShadowColor='#808080' DkShadowColor='#404040' BKColor='#0000ff' "
                                 u"BKSelColor='#00ff00' Color='#000000'><Contents>"
                                 u"<TabPage Id='A' Text='A' BkColor='#ffff00'/><TabPage Id='B' Text='BB'/>"
                                 u"<TabPage Id='C' Text='C'/></Contents></XeMultiLineTab>"));
        ShowWindow(Window(), SW_SHOW);
        InvalidateRect(Window(), nullptr, TRUE);
        UpdateWindow(Window());
        const std::vector<std::string> painted = Letters(Window());
        const std::vector<std::string> kept = Kept(c.picture);
        if (painted != kept) {
            // What was painted, to compare by eye.
            const std::string path = testing::TempDir() + "/" + c.picture + ".txt";
            std::ofstream out(path);
            for (const std::string& row : painted) out << row << "\n";
            ADD_FAILURE() << "painted otherwise than " << c.picture << ".txt; the painting is in " << path;
        }
    }
}

// The tab's selection rules hold on every side: a click selects under the script's veto,
// selecting the selected button again fires OnChanging only, Ctrl+Tab wraps from the last button, and
// deleting the selected last button selects the new last in the control.
using MultiLineTabInput = TabInputForm;

TEST_F(MultiLineTabInput, TheSelectionRulesHoldOnEverySide) {
    for (const char16_t* location : {u"Left", u"Right", u"Bottom", u"Top"}) {
        SCOPED_TRACE(U8(location));
        ASSERT_EQ(0, form->Build(MultiXml(kThree, u"TabButtonLocation='" + std::u16string(location) + u"' " +
                                                      kEvents),
                                 kHandlers));
        Shown();
        ASSERT_EQ(0, form->SetCtxVar(u"refuse", Xe_Variant((LONG)0), 0));
        form->events.clear();
        ClickButton(1);
        EXPECT_EQ(1, Selected());
        EXPECT_TRUE(PageShown(u"B"));
        EXPECT_EQ(1u, form->Named("OnChanged").size());

        form->events.clear();
        EXPECT_EQ(0, Put(tab(), u"TabIndex", u"1"));
        EXPECT_EQ(1u, form->Named("OnChanging").size());
        EXPECT_TRUE(form->Named("OnChanged").empty());

        ASSERT_EQ(0, form->SetCtxVar(u"refuse", Xe_Variant((LONG)1), 0));
        form->events.clear();
        ClickButton(2);
        EXPECT_EQ(1, Selected());
        EXPECT_TRUE(PageShown(u"B"));
        EXPECT_FALSE(PageShown(u"C"));
        EXPECT_EQ(1u, form->Named("OnChanging").size());
        EXPECT_TRUE(form->Named("OnChanged").empty());

        ASSERT_EQ(0, form->SetCtxVar(u"refuse", Xe_Variant((LONG)0), 0));
        ClickButton(2);
        ASSERT_EQ(2, Selected());
        ::SetFocus(Window());
        PumpEditHost();
        Key(VK_TAB, VK_CONTROL);
        EXPECT_EQ(0, Selected());
        EXPECT_TRUE(PageShown(u"A"));

        ClickButton(2);
        ASSERT_EQ(2, Selected());
        EXPECT_EQ("1", CallText(u"DeleteTab", {Xe_Variant((LONG)2)}));
        EXPECT_EQ(1, Selected());
        EXPECT_EQ("1", Prop(tab(), u"TabIndex"));
        EXPECT_TRUE(PageShown(u"B"));
    }
}

// A multi-line tab made for a designer.
class DesignMultiLineTab : public Xe_MultiLineTab {
public:
    int Buttons() const { return GetTabWindow() ? GetTabWindow()->GetItemCount() : -1; }
    void Loading(int on) { m_bLoadingPages = on; }
    // Made on the form in design mode, 200 by 100.
    LONG CreateForDesign(Xe_Container* on) {
        InitObject(on, u"XeMultiLineTab");
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Width", 200, 0);
        attributes.AddStr(u"Height", 100, 0);
        return Xe_Component::CreateComponent(u"dt", &attributes, nullptr, 1000, 1);
    }
};

TEST_F(MultiLineTabForm, ADesignersTabStartsWithOnePageAndDeletingItLetsScriptsStart) {
    ASSERT_EQ(0, form->Build(u""));
    DesignMultiLineTab tab;
    ASSERT_EQ(0, tab.CreateForDesign(form));
    EXPECT_EQ(1, tab.Buttons());
    EXPECT_NE(nullptr, dynamic_cast<XeMultiLineTabPage*>(tab.FindPage(u"tab1")));
    EXPECT_EQ(0, tab.SetCommand(u"1", nullptr));
    EXPECT_EQ(0, tab.Buttons());
    EXPECT_EQ(-1, tab.GetCurrentIndex());
    EXPECT_EQ(1, tab.CanStartScript());
    tab.DestroyComponent();
    PumpEditHost();
}

// While pages load, a button's new text only widens the measures, by its plain extent;
// afterwards a new text measures the pages again, with their margins.
TEST_F(MultiLineTabForm, AButtonTextSetWhilePagesLoadWidensTheMeasuresByItsPlainExtent) {
    ASSERT_EQ(0, form->Build(u""));
    DesignMultiLineTab tab;
    ASSERT_EQ(0, tab.CreateForDesign(form));
    auto* win = static_cast<Xe_MultiLineTabWin32*>(tab.GetTabWindow());
    ASSERT_NE(nullptr, win);
    const int width = tab.GetMaxTextWidth(), height = tab.GetMaxTextHeight();
    ASSERT_EQ((int)win->MeasureText(u"tab1").cx + 5, width);
    const Xe_WString longer(u"a button text longer than the page's");
    const SIZE plain = win->MeasureText(longer);
    tab.Loading(1);
    ASSERT_TRUE(win->SetItemText(0, longer));
    EXPECT_EQ((int)plain.cx, tab.GetMaxTextWidth());
    EXPECT_EQ(height, tab.GetMaxTextHeight()); // the plain height is below the measured one
    tab.Loading(0);
    ASSERT_TRUE(win->SetItemText(0, longer));
    EXPECT_EQ(width, tab.GetMaxTextWidth());
    tab.DestroyComponent();
    PumpEditHost();
}

TEST_F(MultiLineTabForm, OutsideDesignATabWithoutContentsHasNoButtons) {
    ASSERT_EQ(0, form->Build(u"<XeMultiLineTab Id='t' Width='300' Height='200'/>"));
    ASSERT_NE(nullptr, Window());
    EXPECT_EQ(0, Count());
    EXPECT_EQ("0", Prop(tab(), u"TabCount"));
    // Painted, it leaves nothing of itself to see or to click.
    ShowWindow(Window(), SW_SHOW);
    InvalidateRect(Window(), nullptr, TRUE);
    UpdateWindow(Window());
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(NULLREGION, GetWindowRgn(Window(), region));
    DeleteObject(region);
}

} // namespace
