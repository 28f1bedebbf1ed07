// Component placement, borders and drawing: windows in a scrolled form, borders as
// window styles, showing and enabling, repainting transparent neighbours, tool tips,
// right-to-left styles and the designer's picture.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <xeport/userpaint.h>
#include <xeport/userinput.h>
#include <xeport/wingdi.h>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "component_fixtures.h"
#include "dib_surface.h"

namespace {

// kArgument is both returned by Put and reported when the designer refuses a size. kNegative is
// only reported, as a warning, while Put still returns 0.
enum : int {
    // The cast is needed because the value is above INT_MAX, and an enumerator of fixed type int
    // may not be initialised by a narrowing conversion.
    kArgument = (int)0x83b01008,
    kNegative = 0x13b0400b,
};

// Paints counted per window; each paint validates.
std::map<HWND, int>& Paints() {
    // Looking up a window that has never painted inserts a zero, so tests can compare
    // Paints()[hwnd] with 0 without checking for the key first.
    static std::map<HWND, int> paints;
    return paints;
}

// Only WM_PAINT is counted. It is sent both for queued painting and for a forced update, so the
// count says how often a window was painted but not by which route.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        ++Paints()[hwnd];
        PAINTSTRUCT ps;
        // The BeginPaint and EndPaint pair empties the update region. Without it the window would
        // stay invalid, WM_PAINT would come again, and HasUpdate would remain true after Settle.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Classes named as the controls the base tells apart, all counting their paints.
LPCWSTR CountingClass(LPCWSTR name) {
    // Registration lasts for the whole process, so the map is static and outlives the single test.
    // The key is a copy of the name, and a name already in the map is not registered again.
    static std::map<std::u16string, ATOM> done;
    if (!done.count(name)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = name;
        done[name] = RegisterClassW(&wc);
    }
    return name;
}

// Gives the window's outer rectangle, borders included, in the client coordinates of its parent,
// which is the system that Left and Top are compared in.
RECT InParent(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    // A RECT is two POINTs in a row, hence the count of 2: both corners are mapped from the screen
    // to the parent.
    MapWindowPoints(nullptr, GetParent(hwnd), (LPPOINT)&r, 2);
    return r;
}

bool HasUpdate(HWND hwnd) {
    RECT r;
    // The result is zero when the update region is empty. FALSE keeps the query from erasing the
    // background, so asking does not disturb what is being tested.
    return GetUpdateRect(hwnd, &r, FALSE) != 0;
}

// A form that keeps its tool-tip calls and can read right to left.
class TipForm : public RecordingForm {
public:
    using Xe_Container::m_nLCID;
    void AddToolTip(CWnd* tool, const WCHAR* text, UINT) override { Log(u"add", tool, text); }
    void DeleteToolTip(CWnd* tool, UINT) override { Log(u"delete", tool, u""); }
    void UpdateToolTip(CWnd* tool, const WCHAR* text, UINT) override {
        Log(u"update", tool, text);
    }
    // Kind and length are pushed together, so the two vectors stay parallel. Calls without a tool
    // are dropped, and a null text counts as length 0, just like the empty text passed for a
    // delete.
    void Log(const char16_t* what, CWnd* tool, const WCHAR* text) {
        if (!tool) return;
        m_lengths.push_back((int)std::u16string(text ? text : u"").size());
        m_kinds.push_back(what);
    }
    std::vector<std::u16string> m_kinds;
    // Lengths are enough here because the texts used differ in the way that matters, above all
    // 1024 against 1025 characters.
    std::vector<int> m_lengths;
};

// googletest builds a new fixture object for each test, so the form's logs and the top window's
// scroll positions start fresh, while the paint counts and registered classes are shared by the
// process.
class PlacementTest : public testing::Test {
protected:
    void SetUp() override {
        m_top = CreateWindowExW(0, CountingClass(u"XeTestTop"), u"top",
                                WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
        // SetScrollPos keeps a position inside the range, so the range must be set before a test
        // scrolls. With 0 to 1000 the positions 50, 5 and 15 are stored unchanged.
        SetScrollRange(m_top, SB_VERT, 0, 1000, FALSE);
        SetScrollRange(m_top, SB_HORZ, 0, 1000, FALSE);
    }
    // Destroying the top window also destroys its children, so windows from Child need no cleanup
    // of their own. Components local to a test are already gone by then.
    void TearDown() override { DestroyWindow(m_top); }
    // Coordinates are relative to the client area of m_top. The class is registered on first use,
    // so a test can name any class here.
    HWND Child(LPCWSTR cls, int x, int y, int w, int h, DWORD ex = 0) {
        return CreateWindowExW(ex, CountingClass(cls), u"", WS_CHILD | WS_VISIBLE, x, y, w, h,
                               m_top, nullptr, nullptr, nullptr);
    }
    // Paints everything pending and forgets the counts.
    void Settle() {
        // RDW_UPDATENOW sends WM_PAINT before the call returns, and RDW_ALLCHILDREN includes the
        // children. Clearing the counts must come afterwards, or these paints would be counted as
        // results of the next Redraw.
        RedrawWindow(m_top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        Paints().clear();
    }
    HWND m_top = nullptr;
    TipForm form;
};

// A component whose window is made by its test.
struct Placed : HookComponent {
    explicit Placed(HWND hwnd, XE_COMSTYLE style = XE_COMSTYLE_WINDOW) : HookComponent(style) {
        m_hwnd = hwnd;
        m_bBase = 1;
    }
};

// A component that makes a window of a given class.
struct Classed : HookComponent {
    Classed(HWND parent, LPCWSTR cls) : m_parent(parent), m_class(cls) {}
    // The window is destroyed here, while m_wnd is still alive, and does not wait for the top
    // window to go.
    ~Classed() override { m_wnd.DestroyWindow(); }
    CWnd* OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int id) override {
        m_wnd.CreateEx(0, CountingClass(m_class), u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_parent,
                       (HMENU)(INT_PTR)id);
        // This overload hands the new window to the base. It has to follow CreateEx, since the
        // window must exist by then.
        CreateComponent(&m_wnd);
        return &m_wnd;
    }
    // Bypasses the HookComponent version and asks the base directly, so the tests see the window
    // made in OnCreateComponent.
    HWND GetHandle() override { return Xe_Component::GetHandle(); }
    CWnd m_wnd;
    HWND m_parent;
    // Only the pointer is kept, so the name must outlive the component. The tests pass string
    // literals.
    LPCWSTR m_class;
};

TEST_F(PlacementTest, WindowsStandInTheScrolledForm) {
    // The form is scrolled before the component is created, so creation itself must take the
    // position into account: 100 - 50 puts the window at 50.
    SetScrollPos(m_top, SB_VERT, 50, FALSE);
    WindowComponent c(m_top);
    c.m_bBase = 1;
    c.InitObject(&form, u"X");
    Xe_NamedStrList attrs;
    attrs.AddStr(u"Top", u"100", 0);
    attrs.AddStr(u"Left", u"10", 0);
    attrs.AddStr(u"Width", u"40", 0);
    attrs.AddStr(u"Height", u"20", 0);
    ASSERT_EQ(0, c.CreateComponent(u"c", &attrs, nullptr, 10, 0));
    EXPECT_EQ(50, InParent(c.GetHandle()).top);
    Put(c, u"Top", Xe_Variant((LONG)120));
    EXPECT_EQ(70, InParent(c.GetHandle()).top);
    // The property keeps the unscrolled value. Only the window is shifted, to 120 - 50 = 70, so
    // reading Top back does not depend on the scroll position.
    EXPECT_EQ(120, c.GetTop());
    // The horizontal scroll position counts the same way.
    SetScrollPos(m_top, SB_HORZ, 5, FALSE);
    // 30 - 5 gives 25. The next check shows that the shift moves both edges, leaving the width at
    // 40.
    Put(c, u"Left", Xe_Variant((LONG)30));
    EXPECT_EQ(25, InParent(c.GetHandle()).left);
    EXPECT_EQ(40, InParent(c.GetHandle()).right - InParent(c.GetHandle()).left);
    // In the designer the form is shown unscrolled.
    WindowComponent d(m_top);
    d.m_bBase = 1;
    d.InitObject(&form, u"X");
    // The last argument 1 selects the designer. The form is still scrolled by 50, yet the window
    // stands at the full 100.
    d.CreateComponent(u"d", &attrs, nullptr, 11, 1);
    EXPECT_EQ(100, InParent(d.GetHandle()).top);
}

TEST_F(PlacementTest, MovesWaitForRedrawAndCreation) {
    WindowComponent c(m_top);
    c.m_bBase = 1;
    c.InitObject(&form, u"X");
    Put(c, u"Left", Xe_Variant((LONG)10));
    c.CreateComponent(u"c", nullptr, nullptr, 10, 0);
    // With redraw off a new Left is stored but the window is left alone, so several changes can be
    // made before the window is moved once.
    Put(c, u"Redraw", Xe_Variant(u"FALSE"));
    Put(c, u"Left", Xe_Variant((LONG)60));
    EXPECT_EQ(0, InParent(c.GetHandle()).left); // made at 0, not yet moved
    // Switching redraw on again places the window.
    Put(c, u"Redraw", Xe_Variant(u"TRUE"));
    EXPECT_EQ(60, InParent(c.GetHandle()).left);
}

// Each row starts from the same rectangle and sets one edge or size. At run time a negative extent
// is accepted with a warning; in the designer it is refused and the old size stays.
TEST_F(PlacementTest, NegativeSizesWarnAtRunTimeAndAreRefusedInTheDesigner) {
    struct {
        const WCHAR* prop;
        LONG value;
        int design;
        LONG result;
        int width, height; // afterwards, from 10,10,50,30
    } cases[] = {
        {u"Width", -10, 0, 0, -10, 20},    {u"Width", -10, 1, kArgument, 40, 20},
        {u"Height", -3, 0, 0, 40, -3},     {u"Height", -3, 1, kArgument, 40, 20},
        {u"Right", 5, 0, 0, -5, 20},       {u"Right", 5, 1, kArgument, 40, 20},
        {u"Bottom", 4, 0, 0, 40, -6},      {u"Bottom", 4, 1, kArgument, 40, 20},
        {u"Right", 60, 1, 0, 50, 20},      {u"Bottom", -1, 1, kArgument, 40, 20},
    };
    for (auto& k : cases) {
        // A new form for each row starts with no reports, so the counts below belong to this row
        // alone.
        TipForm f;
        HookComponent c;
        c.InitObject(&f, u"X");
        c.SetID(u"c");
        // The arguments are position and size, so the edges are 10, 10, 50 and 30. Setting Right
        // to 5 then gives a width of 5 - 10 = -5, and Right 60 gives 50.
        c.MoveWindow(10, 10, 40, 20);
        c.CreateComponent(u"c", nullptr, nullptr, 10, k.design);
        std::string label = N(Xe_WString(k.prop)) + " " + std::to_string(k.value) +
                            (k.design ? " design" : " run");
        EXPECT_EQ(k.result, Put(c, k.prop, Xe_Variant(k.value))) << label;
        EXPECT_EQ(k.width, c.GetWidth()) << label;
        EXPECT_EQ(k.height, c.GetHeight()) << label;
        // A refused value brings no warning. An accepted one brings exactly one if the value or a
        // resulting size is negative: Right 5 is positive but makes the width -5, so it warns,
        // while Right 60 does not.
        EXPECT_EQ(k.result ? 0 : (k.value < 0 || k.width < 0 || k.height < 0 ? 1 : 0),
                  f.Reported(kNegative))
            << label;
        if (k.result) {
            ASSERT_EQ(1, f.Reported(kArgument)) << label;
            // The report names the component first and the property second.
            EXPECT_EQ(std::u16string(u"c"), f.m_reports.back().args.at(0));
            EXPECT_EQ(std::u16string(k.prop), f.m_reports.back().args.at(1));
        }
    }
}

// The kind decides the style: 1 gives WS_BORDER, 2 the modal frame, 3 to 6 the client edge, and 0
// none of them. Names match in any letter case, and an unknown text counts as kind 1.
TEST_F(PlacementTest, BordersBecomeWindowStyles) {
    struct {
        const WCHAR* text;
        int kind;
        bool border, client, modal;
    } cases[] = {
        {u"sunkenedge", 5, false, true, false}, {u"Flat", 1, true, false, false},
        {u"bogus", 1, true, false, false},      {u"RAISED", 2, false, false, true},
        {u"none", 0, false, false, false},      {u"RaisedEdge", 6, false, true, false},
        {u"Default", 4, false, true, false},    {u"SUNKEN", 3, false, true, false},
    };
    // The window starts with a client edge, so the Flat row can only pass if the old style is
    // taken off as well as the new one set. The row order repeats this for the other styles.
    Placed c(Child(u"XeTestPlainPaint", 10, 10, 40, 20, WS_EX_CLIENTEDGE));
    c.InitObject(&form, u"X");
    c.CreateComponent(u"c", nullptr, nullptr, 10, 0);
    for (auto& k : cases) {
        Put(c, u"Border", Xe_Variant(k.text));
        std::string label = N(Xe_WString(k.text));
        EXPECT_EQ(k.kind, c.GetBorder()) << label;
        // The text reads back exactly as it was written, even "bogus", although its kind is that
        // of Flat.
        EXPECT_EQ(Xe_WString(k.text), Prop(c, u"Border")) << label;
        LONG style = GetWindowLongW(c.GetHandle(), GWL_STYLE);
        LONG ex = GetWindowLongW(c.GetHandle(), GWL_EXSTYLE);
        EXPECT_EQ(k.border, (style & WS_BORDER) != 0) << label;
        EXPECT_EQ(k.client, (ex & WS_EX_CLIENTEDGE) != 0) << label;
        EXPECT_EQ(k.modal, (ex & WS_EX_DLGMODALFRAME) != 0) << label;
    }
    // A derived class may turn an unknown text into one of its own.
    struct Defaulting : HookComponent {
        // The text comes by reference, and the replacement is what gets interpreted and stored:
        // "whatever" becomes "Raised", so the kind is 2 and the property reads "Raised".
        LONG GetDefaultBorderValue(Xe_WString& text) override {
            text = u"Raised";
            return 0;
        }
    } d;
    d.SetBorderInfo(u"whatever");
    EXPECT_EQ(2, d.GetBorder());
    EXPECT_EQ(Xe_WString(u"Raised"), Prop(d, u"Border"));
    // Windowless: stored and redrawn; before creation only stored.
    HookComponent flat(XE_COMSTYLE_WINDOWLESS);
    flat.InitObject(&form, u"X");
    Put(flat, u"Border", Xe_Variant(u"flat"));
    EXPECT_EQ(0, flat.m_nRedrawn);
    flat.CreateComponent(u"f", nullptr, nullptr, 10, 0);
    Put(flat, u"Border", Xe_Variant(u"none"));
    EXPECT_EQ(1, flat.m_nRedrawn);
    EXPECT_EQ(0, flat.GetBorder());
}

TEST_F(PlacementTest, ShowingHidingAndEnabling) {
    HWND hwnd = Child(u"XeTestPlainPaint", 0, 0, 10, 10);
    Placed run(hwnd), design(Child(u"XeTestPlainPaint", 20, 0, 10, 10));
    run.InitObject(&form, u"X");
    design.InitObject(&form, u"X");
    run.SetVisible(0);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE); // not created yet
    run.CreateComponent(u"r", nullptr, nullptr, 10, 0);
    design.CreateComponent(u"d", nullptr, nullptr, 11, 1);
    // The flag is already 0 from the call before creation, so it is switched on first to make the
    // following hide a real change.
    run.SetVisible(1);
    run.SetVisible(0);
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE);
    run.SetVisible(1);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE);
    // The designer keeps the window shown.
    EXPECT_EQ(0, design.OnSetVisible(0));
    EXPECT_TRUE(GetWindowLongW(design.GetHandle(), GWL_STYLE) & WS_VISIBLE);
    // Enabling follows the flag and the edit refusal, with redraw on only.
    run.SetEnable(0);
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    run.SetEnable(1);
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    // While redraw is off the window stays enabled and only the flag changes. Switching redraw on
    // must then bring the window in line with the flag.
    Put(run, u"Redraw", Xe_Variant(u"FALSE"));
    run.SetEnable(0);
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    Put(run, u"Redraw", Xe_Variant(u"TRUE")); // re-applies the state
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    // A windowless component is repainted instead.
    HookComponent shape(XE_COMSTYLE_WINDOWLESS);
    shape.InitObject(&form, u"X");
    shape.CreateComponent(u"s", nullptr, nullptr, 12, 0);
    shape.SetVisible(0);
    shape.SetEnable(0);
    EXPECT_EQ(1, shape.m_nShown);
    // The single repaint therefore comes from SetEnable alone.
    EXPECT_EQ(1, shape.m_nRedrawn); // the visibility hook is counted, not run
}

TEST_F(PlacementTest, TransparentNeighboursPaintAgain) {
    // Created first stands on top: the transparent button lies over the edit.
    HWND button = Child(u"Button", 20, 10, 30, 20, WS_EX_TRANSPARENT);
    HWND edit = Child(u"Edit", 10, 10, 100, 20);
    HWND far = Child(u"Button", 200, 200, 30, 20, WS_EX_TRANSPARENT);
    HWND pushed = Child(u"Button", 10, 100, 60, 20);
    HWND label = Child(u"Static", 12, 102, 20, 10, WS_EX_TRANSPARENT);
    SetWindowPos(label, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Placed e(edit), b(pushed);
    // SetInit(0) ends the first creation phase. Without it Redraw would do nothing, as the last
    // case of this test shows.
    for (Placed* p : {&e, &b}) {
        p->InitObject(&form, u"X");
        p->SetInit(0);
    }
    Settle();
    // The button spans x 20 to 50 and the edit 10 to 110 on the same rows, so they overlap and the
    // button is painted at once. The far button meets nothing and is left out.
    e.Redraw(1);
    EXPECT_EQ(1, Paints()[button]);
    EXPECT_EQ(0, Paints()[far]);
    EXPECT_TRUE(HasUpdate(edit)); // invalidated, painted when the queue is idle
    Settle();
    // The label lies inside the pushed button and on top of it, yet here only the button is
    // invalidated. The label is neither painted nor left pending.
    b.Redraw(0);
    EXPECT_EQ(0, Paints()[label]);
    EXPECT_FALSE(HasUpdate(label));
    EXPECT_TRUE(HasUpdate(pushed));

    // A transparent component paints its parent first, then every sibling it meets.
    Placed t(button);
    t.InitObject(&form, u"X");
    // The component's rectangle has to match the window made above, at 20, 10 with size 30 by 20,
    // because the component did not create that window and was never told its place.
    t.SetRect({20, 10, 50, 30});
    t.SetInit(0);
    Settle();
    t.Redraw(1);
    // The paint counts are lower bounds, since a window may be painted more than once on the way.
    // Only the windows that do not meet the button must stay at exactly 0.
    EXPECT_GE(Paints()[m_top], 1);
    EXPECT_GE(Paints()[button], 1);
    EXPECT_GE(Paints()[edit], 1);
    EXPECT_EQ(0, Paints()[far]);
    EXPECT_EQ(0, Paints()[pushed]);
    // During the first creation phase nothing is painted.
    Placed idle(edit);
    Settle();
    idle.Redraw(1);
    EXPECT_FALSE(HasUpdate(edit));
}

TEST_F(PlacementTest, WindowlessComponentsRepaintTheirPartOfTheForm) {
    struct OnForm : HookComponent {
        HWND top = nullptr;
        // A windowless component has no window of its own to invalidate, so the test supplies the
        // window whose area is to be repainted.
        HWND GetParentWnd() override { return top; }
    } shape;
    shape.SetComponentStyle(XE_COMSTYLE_WINDOWLESS);
    shape.m_bBase = 1;
    shape.top = m_top;
    shape.InitObject(&form, u"X");
    shape.CreateComponent(u"s", nullptr, nullptr, 10, 0);
    shape.MoveWindow(30, 40, 20, 10);
    // Anything still pending would be merged into the bounding rectangle that GetUpdateRect
    // returns, so the form must be fully painted before the one Redraw under test.
    Settle();
    SetScrollPos(m_top, SB_VERT, 15, FALSE);
    shape.Redraw(1);
    RECT r;
    ASSERT_TRUE(GetUpdateRect(m_top, &r, FALSE));
    // The component covers 30, 40 to 50, 50. Scrolling by 15 moves the rows to 25 and 35, and the
    // invalid area reaches one pixel further right and down, giving 51 and 36.
    EXPECT_EQ(30, r.left);
    EXPECT_EQ(25, r.top);
    EXPECT_EQ(51, r.right);
    EXPECT_EQ(36, r.bottom);
}

TEST_F(PlacementTest, ToolTipsAreAddedUpdatedAndRemoved) {
    WindowComponent c(m_top);
    c.InitObject(&form, u"X");
    Put(c, u"ToolTipText", Xe_Variant(u"early"));
    EXPECT_TRUE(form.m_kinds.empty());
    c.CreateComponent(u"c", nullptr, nullptr, 10, 0);
    ASSERT_EQ(1u, form.m_kinds.size()); // registered at creation
    // Writing the same text again causes no call, which is why the first logged update is the one
    // for "later".
    Put(c, u"ToolTipText", Xe_Variant(u"early"));
    Put(c, u"ToolTipText", Xe_Variant(u"later"));
    Put(c, u"ToolTipText", Xe_Variant(Xe_WString(std::u16string(1024, u'x').c_str())));
    // Up to 1024 characters an existing tip is updated; with 1025 it is added again instead. An
    // empty text deletes the tip, so the next text has to be added afresh.
    Put(c, u"ToolTipText", Xe_Variant(Xe_WString(std::u16string(1025, u'y').c_str())));
    Put(c, u"ToolTipText", Xe_Variant(u""));
    Put(c, u"ToolTipText", Xe_Variant(u"again"));
    std::vector<std::u16string> kinds{u"add", u"update", u"update", u"add", u"delete", u"add"};
    EXPECT_EQ(kinds, form.m_kinds);
    EXPECT_EQ((std::vector<int>{5, 5, 1024, 1025, 0, 5}), form.m_lengths);
    EXPECT_EQ(Xe_WString(u"again"), Prop(c, u"ToolTipText"));
    // Without a window only the text is kept.
    HookComponent none;
    none.InitObject(&form, u"X");
    none.CreateComponent(u"n", nullptr, nullptr, 11, 0);
    Put(none, u"ToolTipText", Xe_Variant(u"tip"));
    EXPECT_EQ(6u, form.m_kinds.size());
    EXPECT_EQ(Xe_WString(u"tip"), Prop(none, u"ToolTipText"));
}

TEST_F(PlacementTest, TabStopFollowsTheWindow) {
    Placed c(Child(u"XeTestPlainPaint", 0, 0, 10, 10));
    c.InitObject(&form, u"X");
    Put(c, u"TabStop", Xe_Variant(u"false"));
    EXPECT_EQ(0, c.GetTabStop());
    EXPECT_FALSE(GetWindowLongW(c.GetHandle(), GWL_STYLE) & WS_TABSTOP);
    c.CreateComponent(u"c", nullptr, nullptr, 10, 0);
    // The window was made without WS_TABSTOP, so it is this change after creation that proves the
    // style is set. The next one proves it is cleared.
    Put(c, u"TabStop", Xe_Variant((LONG)1));
    EXPECT_TRUE(GetWindowLongW(c.GetHandle(), GWL_STYLE) & WS_TABSTOP);
    Put(c, u"TabStop", Xe_Variant((LONG)0));
    EXPECT_FALSE(GetWindowLongW(c.GetHandle(), GWL_STYLE) & WS_TABSTOP);
}

TEST_F(PlacementTest, RightToLeftStylesByWindowClass) {
    // Edit fields get a left scroll bar and right-to-left reading, combo boxes also right
    // alignment, and buttons a mirrored layout instead. Class names match in any letter case.
    const LONG edit = WS_EX_LEFTSCROLLBAR | WS_EX_RTLREADING;
    struct {
        const WCHAR* cls;
        const WCHAR* text;
        LONG on, off;
        const WCHAR* shown;
    } cases[] = {
        {u"Edit", u"1", edit, WS_EX_LAYOUTRTL, u"True"},
        {u"EDIT", u"true", edit, WS_EX_LAYOUTRTL, u"True"},
        {u"ComboBox", u"1", edit | WS_EX_RIGHT, WS_EX_LAYOUTRTL, u"True"},
        {u"Button", u"TRUE", WS_EX_LAYOUTRTL, edit, u"True"},
        {u"Edit", u"0", 0, edit | WS_EX_LAYOUTRTL, u"False"},
        {u"Edit", u"maybe", 0, edit | WS_EX_LAYOUTRTL, u"Language"},
    };
    for (auto& k : cases) {
        Classed c(m_top, k.cls);
        c.InitObject(&form, u"X");
        c.CreateComponent(u"c", nullptr, nullptr, 10, 0);
        std::string label = N(Xe_WString(k.cls)) + " " + N(Xe_WString(k.text));
        // Setting True first gives the window its right-to-left styles, so the rows ending in
        // False or Language must really remove them and cannot pass on an untouched window.
        Put(c, u"LayoutRtl", Xe_Variant(u"True"));
        Put(c, u"LayoutRtl", Xe_Variant(k.text));
        LONG ex = GetWindowLongW(c.GetHandle(), GWL_EXSTYLE);
        // With no expected bits the comparison with k.on would hold for whatever the window has,
        // so these rows check that the reading, scroll bar and alignment bits are all clear.
        if (k.on) {
            EXPECT_EQ(k.on, ex & k.on) << label;
        } else {
            EXPECT_EQ(0, ex & (edit | WS_EX_RIGHT)) << label;
        }
        EXPECT_EQ(0, ex & k.off) << label;
        EXPECT_EQ(Xe_WString(k.shown), Prop(c, u"LayoutRtl")) << label;
    }
    // Following the form's language: at creation and on a change to "Language".
    TipForm arabic;
    // The language must be set before creation. LayoutRtl is never written on this component
    // before the first check, so the styles found there come from the form's language alone.
    arabic.m_nLCID = 0x0401;
    Classed c(m_top, u"Edit");
    c.InitObject(&arabic, u"X");
    c.CreateComponent(u"c", nullptr, nullptr, 10, 0);
    EXPECT_EQ(edit, GetWindowLongW(c.GetHandle(), GWL_EXSTYLE) & edit);
    Put(c, u"LayoutRtl", Xe_Variant(u"False"));
    EXPECT_EQ(0, GetWindowLongW(c.GetHandle(), GWL_EXSTYLE) & edit);
    Put(c, u"LayoutRtl", Xe_Variant(u"Language"));
    EXPECT_EQ(edit, GetWindowLongW(c.GetHandle(), GWL_EXSTYLE) & edit);
    form.m_nLCID = 0x0409;
    Classed left(m_top, u"Edit");
    left.InitObject(&form, u"X");
    left.CreateComponent(u"l", nullptr, nullptr, 10, 0);
    EXPECT_EQ(0, GetWindowLongW(left.GetHandle(), GWL_EXSTYLE) & edit);
}

TEST_F(PlacementTest, FocusGoesToTheWindowOfWindowedComponents) {
    HWND hwnd = Child(u"XeTestPlainPaint", 0, 0, 10, 10);
    // The second component does have a window, so what keeps the focus away from it is its
    // windowless style and not a missing handle.
    Placed c(hwnd), shape(Child(u"XeTestPlainPaint", 20, 0, 10, 10), XE_COMSTYLE_WINDOWLESS);
    for (Placed* p : {&c, &shape}) p->InitObject(&form, u"X");
    Xe_Variant none;
    // SetFocus reports success even when it moves nothing, both before creation and for the
    // windowless style, so the focus itself has to be checked.
    EXPECT_EQ(0, c.CallMethod(u"SetFocus", nullptr, none));
    EXPECT_NE(hwnd, GetFocus()); // not yet created
    c.CreateComponent(u"c", nullptr, nullptr, 10, 0);
    shape.CreateComponent(u"s", nullptr, nullptr, 11, 0);
    EXPECT_EQ(0, shape.CallMethod(u"SetFocus", nullptr, none));
    EXPECT_NE(shape.GetHandle(), GetFocus());
    EXPECT_EQ(0, c.CallMethod(u"SetFocus", nullptr, none));
    EXPECT_EQ(hwnd, GetFocus());
}

// ---- the designer's picture

constexpr COLORREF kRed = 0x0000ff;

TEST(DesignPicture, FramedWhiteWithThePictureCentredOrAtTheCorner) {
    // The designer's mode is process-wide: back to run mode whatever happens here.
    struct DesignMode {
        DesignMode() { SetRealMode(0); }
        // The destructor runs on every way out of the test, so later tests in the process do not
        // inherit the designer's mode.
        ~DesignMode() { SetRealMode(1); }
    } designMode;
    // Declared before the form that is given a pointer to it, so it is destroyed after the form.
    Xe_PlatformGlobal global;
    RecordingForm form;
    form.SetPlatformGlobal(&global);
    struct {
        int bw, bh;
        int x, y;  // where the picture's first pixel lands
        int count; // red pixels
    } cases[] = {{10, 6, 12, 9, 60}, {50, 50, 3, 3, 28 * 18}, {28, 18, 3, 3, 28 * 18}};
    // The frame takes one pixel on each side of the 30 by 20 rectangle, leaving 28 by 18 from 3,
    // 3. A 10 by 6 picture is centred at 3 + (28 - 10) / 2 = 12 and 3 + (18 - 6) / 2 = 9. A 50 by
    // 50 one starts at the corner and is cut to 28 by 18.
    for (auto& k : cases) {
        void* bits = nullptr;
        HBITMAP picture = MakeDib(k.bw, k.bh, 32, &bits);
        // Pixels in a 32-bit DIB hold red in the third byte, while a COLORREF holds it in the
        // lowest, so 0xff0000 written here is counted as kRed, 0x0000ff, below.
        for (int i = 0; i < k.bw * k.bh; ++i) static_cast<DWORD*>(bits)[i] = 0xff0000; // red
        Surface s(40, 30);
        s.Fill(0x808080);
        HookComponent c;
        c.InitObject(&form, u"X");
        Put(c, u"BorderColor", Xe_Variant(u"#000000"));
        Put(c, u"Border", Xe_Variant(u"Flat"));
        c.MoveWindow(2, 2, 30, 20);
        c.SetPIDBitmap(picture);
        EXPECT_EQ(0, c.OnDraw(s.dc, 0, 0)); // not created yet
        EXPECT_EQ(40 * 30, s.Count(0x808080));
        c.CreateComponent(u"c", nullptr, nullptr, 10, 1);
        EXPECT_EQ(0, c.HasDesignBitmap());
        EXPECT_EQ(0, c.OnDraw(s.dc, 0, 0));
        std::string label = std::to_string(k.bw) + "x" + std::to_string(k.bh);
        // The right and bottom edges are exclusive: the rectangle ends at 32, 22, so the last
        // frame pixel is at 31, 21 and the pixel at 32, 22 keeps the background.
        EXPECT_EQ(0u, s.At(2, 2)) << label; // the flat frame in the border colour
        EXPECT_EQ(0u, s.At(31, 21)) << label;
        EXPECT_EQ(0x808080u, s.At(1, 1)) << label; // nothing outside the rectangle
        EXPECT_EQ(0x808080u, s.At(32, 22)) << label;
        EXPECT_EQ(k.count, s.Count(kRed)) << label;
        EXPECT_EQ(kRed, s.At(k.x, k.y)) << label;
        // Whatever the picture leaves free inside the frame is white: 504 - 60 = 444 pixels for
        // the small picture and none for the other two.
        EXPECT_EQ(28 * 18 - k.count, s.Count(0xffffff)) << label;
        DeleteObject(picture);
    }
    // Outside the designer nothing is drawn.
    Surface s(40, 30);
    s.Fill(0x808080);
    HookComponent run;
    run.InitObject(&form, u"X");
    // The process is still in the designer's mode here, so it is the last argument, 0, that makes
    // this component a run-time one.
    run.CreateComponent(u"r", nullptr, nullptr, 10, 0);
    // Any bitmap serves, since it must not be drawn. Having one shows that the -1 below does not
    // come from a missing picture.
    run.SetPIDBitmap(s.bitmap);
    EXPECT_EQ(-1, run.HasDesignBitmap());
    EXPECT_EQ(0, run.OnDraw(s.dc, 0, 0));
    EXPECT_EQ(40 * 30, s.Count(0x808080));
}

} // namespace
