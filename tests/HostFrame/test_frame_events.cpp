// The application control's events as the main frame answers them, delivered as the
// control container hands them on: by control id 1001, with the dispatch parameters
// last first and the out-parameters by reference.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/clock.h>
#include <xeport/menu.h>
#include <xeport/msgbox.h>
#include <xeport/oleauto.h>
#include <xeport/userframe.h>

#include "XeHostFrame/MainFrame.h"
#include "frame_window.h"
#include "hosts/KestrovaX/XeAxDom.h"
#include "XeHostFrame/XeHostApp.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// The V_ accessor macros write the value and leave the type alone, so the type is set here and the
// setter stores the matching member.
template <class Set> VARIANT Var(VARTYPE type, Set set) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = type;
    set(v);
    return v;
}
// Allocates a string that Fire frees after the call, so the result can be passed to one Fire only.
VARIANT Str(const char16_t* s) {
    return Var(VT_BSTR, [&](VARIANT& v) { V_BSTR(&v) = SysAllocString(s); });
}
VARIANT Int(LONG n) {
    return Var(VT_I4, [&](VARIANT& v) { V_I4(&v) = n; });
}
// VARIANT_TRUE is -1, not 1, so the bool can't be stored as it is.
VARIANT Bool(bool b) {
    return Var(VT_BOOL, [&](VARIANT& v) { V_BOOL(&v) = b ? VARIANT_TRUE : VARIANT_FALSE; });
}
// Takes no reference on the object; Fire matches this by leaving VT_DISPATCH arguments uncleared.
VARIANT Disp(IDispatch* d) {
    return Var(VT_DISPATCH, [&](VARIANT& v) { V_DISPATCH(&v) = d; });
}
// The variant holds the caller's pointer, so the variable has to live until the event has been
// answered. The other by-reference helpers below follow the same rule.
VARIANT LongRef(LONG* p) {
    return Var(VT_I4 | VT_BYREF, [&](VARIANT& v) { V_I4REF(&v) = p; });
}
VARIANT BoolRef(VARIANT_BOOL* p) {
    return Var(VT_BOOL | VT_BYREF, [&](VARIANT& v) { V_BOOLREF(&v) = p; });
}
VARIANT VariantRef(VARIANT* p) {
    return Var(VT_VARIANT | VT_BYREF, [&](VARIANT& v) { V_VARIANTREF(&v) = p; });
}
VARIANT TextRef(BSTR* p) {
    return Var(VT_BSTR | VT_BYREF, [&](VARIANT& v) { V_BSTRREF(&v) = p; });
}

// A file that can't be opened gives an empty string, so a search for a log entry then fails in the
// expectation rather than here.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct FrameEvents : FrameWindowTest {
    // Fires the event with its arguments in declared order; whether the frame took it.
    BOOL Fire(DISPID id, std::vector<VARIANT> args) {
        // Dispatch parameters are stored last first: for {name, &value} the reference sits at
        // index 0 and the name at index 1.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, (UINT)reversed.size(), 0};
        AFX_EVENT event(AFX_EVENT::event, id, &params);
        const BOOL taken = frame->OnCmdMsg(1001, CN_EVENT, &event, nullptr);
        // Frees the strings made by Str. By-reference arguments point at the test's own variables,
        // and objects were passed without a reference of their own, so neither may be cleared
        // here.
        for (VARIANT& v : reversed)
            if (!(V_VT(&v) & VT_BYREF) && V_VT(&v) != VT_DISPATCH) VariantClear(&v);
        return taken;
    }
    // Reads the log anew on each call, so entries written since the last look are seen.
    std::string TraceLog() {
        return Read(std::filesystem::path(std::u16string(Xe_GetUserApp())).string() +
                    "Pellmora/Kestrova330U/TraceLog_Kestrova.txt");
    }
};

// A start document's element as the application control hands it out.
struct Element {
    // EXPECT is used because ASSERT returns from the function, which a constructor doesn't allow.
    Element(const char16_t* xml, const char16_t* tag) {
        EXPECT_TRUE(doc.LoadXML(Xe_WString(xml)));
        dom = CXeAxDom::Create(doc.GetItem(tag, 0))->GetDispatch();
    }
    // The destructor body runs before the members are destroyed, so the element is released while
    // its document still exists.
    ~Element() { dom->Release(); }
    Xe_XmlDOM doc;
    IDispatch* dom = nullptr;
};

} // namespace

TEST_F(FrameEvents, PositionsTitlesAndPlatformInformationAnswerByReference) {
    // -7 is none of the expected answers, so an untouched value can be told from a written one.
    LONG value = -7;
    EXPECT_TRUE(Fire(20, {Str(u"Width"), LongRef(&value)}));
    EXPECT_EQ(value, 640);
    value = -7;
    EXPECT_TRUE(Fire(20, {Str(u"Depth"), LongRef(&value)}));
    EXPECT_EQ(value, -7) << "an unknown name leaves the value";
    // Setting Left moves the window and keeps its size: the left edge becomes 30 and the width is
    // still 640.
    EXPECT_TRUE(Fire(21, {Str(u"Left"), Int(30)}));
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right - r.left, 640);

    BSTR answer = SysAllocString(u"before");
    EXPECT_TRUE(Fire(23, {Str(u"Version"), Str(u""), TextRef(&answer)}));
    EXPECT_EQ(std::u16string(answer), u"3.30U");
    EXPECT_TRUE(Fire(23, {Str(u"Border"), Str(u"width"), TextRef(&answer)}));
    EXPECT_EQ(std::u16string(answer), u"-1");
    SysFreeString(answer);

    BSTR title = SysAllocString(u"kept");
    EXPECT_TRUE(Fire(24, {TextRef(&title)}));
    EXPECT_EQ(std::u16string(title), u"kept") << "without a title of its own nothing changes";
    // With m_bMDI at 0, the title set through event 25 is given back by event 24 and is also the
    // window's text.
    frame->m_bMDI = 0;
    EXPECT_TRUE(Fire(25, {Str(u"Orders")}));
    EXPECT_TRUE(Fire(24, {TextRef(&title)}));
    EXPECT_EQ(std::u16string(title), u"Orders");
    WCHAR caption[40] = {};
    ::GetWindowTextW(hwnd, caption, 40);
    EXPECT_EQ(std::u16string(caption), u"Orders");
    SysFreeString(title);

    ::ShowWindow(hwnd, SW_MAXIMIZE);
    // The arguments are left, top, width and height: the bottom edge becomes 20 + 200 = 220. The
    // window was maximised just before, so the event has to restore it as well.
    EXPECT_TRUE(Fire(22, {Int(10), Int(20), Int(300), Int(200)}));
    EXPECT_FALSE(::IsZoomed(hwnd));
    ::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 220);
}

TEST_F(FrameEvents, TheStartUpPhaseKeepsWhatTheStartDocumentSends) {
    // Two separate elements, so that comparing pointers shows which description the frame kept.
    Element mdi(u"<MDIInfo><Forms/></MDIInfo>", u"MDIInfo");
    Element later(u"<MDIInfo/>", u"MDIInfo");
    // The name is accepted in lower case here, while event 14 below gets it in mixed case.
    EXPECT_TRUE(Fire(6, {Disp(nullptr), Str(u"pellmain"), Str(u""), Str(u"")}));
    EXPECT_EQ(frame->m_bMainLoaded, 1);
    EXPECT_TRUE(Fire(8, {Disp(mdi.dom)}));
    EXPECT_TRUE(Fire(14, {Disp(nullptr), Str(u"PellMain"), Str(u""), Str(u"")}));
    EXPECT_EQ(frame->m_bMainJobCompleted, 1);
    // Setting this flag by hand ends the start-up phase. From here event 8 still reports being
    // taken but no longer replaces the stored description, whereas event 11 does.
    frame->m_bCreated = 1;
    EXPECT_TRUE(Fire(8, {Disp(later.dom)}));
    EXPECT_EQ(frame->m_mdiInfo.m_lpDispatch, mdi.dom) << "later descriptions are not read";
    EXPECT_TRUE(Fire(11, {Disp(later.dom)}));
    EXPECT_EQ(frame->m_dockInfo.m_lpDispatch, later.dom) << "dock bars come every time";
    // Cleared so that a second event 6 would show if it still set the flag; with m_bCreated at 1
    // it leaves it at 0.
    frame->m_bMainLoaded = 0;
    EXPECT_TRUE(Fire(6, {Disp(nullptr), Str(u"PellMain"), Str(u""), Str(u"")}));
    EXPECT_EQ(frame->m_bMainLoaded, 0) << "only while the start-up window runs";
}

TEST_F(FrameEvents, ErrorsGoToTheTraceLogAndEndAStartThatHasNotLoaded) {
    // The start dialog must be a real window, because the frame reports the failed start by
    // posting message 0x407 to it.
    ASSERT_TRUE(frame->m_startDialog.CreateEx(0, nullptr, u"start", WS_POPUP, 0, 0, 50, 50, nullptr,
                                              nullptr));
    // The code doesn't fit a positive 32-bit LONG, so it reaches the frame as the negative number
    // -2085552129.
    EXPECT_TRUE(Fire(9, {Disp(nullptr), Int(0x83b0ffff), Str(u"The form is gone.")}));
    EXPECT_NE(TraceLog().find("]The form is gone."), std::string::npos);
    MSG m{};
    // Asking for 0x407 alone passes over other waiting messages, and PM_REMOVE takes it out, so
    // the later look at the queue can find nothing but a second post.
    ASSERT_TRUE(::PeekMessageW(&m, frame->m_startDialog.m_hWnd, 0x407, 0x407, PM_REMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)-2);
    // With the main part marked as loaded, an error no longer ends the start: event 9 is still
    // taken, but nothing is posted to the dialog.
    frame->m_bMainLoaded = 1;
    EXPECT_TRUE(Fire(3, {Disp(nullptr), Str(u"a log line")}));
    EXPECT_TRUE(Fire(9, {Disp(nullptr), Int(1), Str(u"later")}));
    EXPECT_FALSE(::PeekMessageW(&m, frame->m_startDialog.m_hWnd, 0x407, 0x407, PM_REMOVE));
    // The text must stand directly between two brackets, so the entry is found only if nothing was
    // added to it.
    EXPECT_NE(TraceLog().find("]a log line["), std::string::npos);
    frame->m_startDialog.DestroyWindow();
}

TEST_F(FrameEvents, EventsTheFrameDoesNotKnowAreLeftToTheControl) {
    LONG handled = 0, result = 5;
    // FALSE tells the caller that the frame did not take the event; the result keeps its starting
    // value of 5.
    EXPECT_FALSE(Fire(99, {Disp(nullptr), LongRef(&handled), LongRef(&result)}));
    EXPECT_EQ(result, 5);
    // The event pointer is null here, so the frame has to compare the control id before it looks
    // at the event.
    EXPECT_FALSE(frame->OnCmdMsg(1000, CN_EVENT, nullptr, nullptr)) << "another control's events";
}

TEST_F(FrameEvents, ChildWindowRequestsAreAnsweredEvenWithoutAView) {
    // The two forms differ by two strings after the name and share the rest of the list, so one
    // loop covers both. The arguments are built again in each round because Fire frees the
    // strings.
    for (const bool ex : {false, true}) {
        SCOPED_TRACE(ex ? "NewWindowEx" : "NewWindow");
        VARIANT_BOOL handled = VARIANT_FALSE;
        LONG result = 5;
        std::vector<VARIANT> args{Disp(nullptr), Str(u"orders")};
        if (ex) args.insert(args.end(), {Str(u""), Str(u"")});
        args.insert(args.end(), {Str(u"app::orders.xml"), Str(u""), Str(u"Max"), Int(0), Int(0), Int(300),
                                 Int(200), BoolRef(&handled), LongRef(&result)});
        EXPECT_TRUE(Fire(ex ? 13 : 12, args));
        // The request counts as handled although no window came of it; -1 in result is what tells
        // the caller so.
        EXPECT_EQ(handled, VARIANT_TRUE);
        EXPECT_EQ(result, -1);
    }
}

TEST_F(FrameEvents, TheApplicationEndsTheProgramWithoutBeingAsked) {
    EXPECT_TRUE(Fire(5, {Disp(nullptr), Bool(false)}));
    EXPECT_EQ(frame->m_bTitleBar, 0);
    // The close is put off rather than done inside the event: the window still exists when Fire
    // returns and is gone after Pump has run the waiting messages.
    EXPECT_TRUE(Fire(17, {}));
    ASSERT_TRUE(::IsWindow(hwnd));
    Pump();
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(FrameEvents, ASecondStartBringsTheFrameForward) {
    // The message number is a global variable, so the test gives it a registered value and sets it
    // back to 0 at the end, which keeps it from reaching other tests.
    WM_INSTANCE_ACTIVATE = ::RegisterWindowMessageW(u"KestrovaFrameEventsTest");
    xeport::MessageBoxScript boxes;
    ::ShowWindow(hwnd, SW_MINIMIZE);
    ASSERT_TRUE(frame->m_startDialog.CreateEx(0, nullptr, u"start", WS_POPUP, 0, 0, 50, 50, nullptr,
                                              nullptr));
    // The order of the three messages matters. The first finds the frame minimised and restores it
    // without a box, though the start dialog exists. The second finds it restored with the dialog
    // present and shows the box. The third comes after the dialog is gone and adds none, so the
    // count stays at 1.
    EXPECT_EQ(::SendMessageW(hwnd, WM_INSTANCE_ACTIVATE, 0, 0), 0);
    EXPECT_FALSE(::IsIconic(hwnd));
    EXPECT_EQ(boxes.Count(), 0) << "a minimised frame is only restored";
    ::SendMessageW(hwnd, WM_INSTANCE_ACTIVATE, 0, 0);
    ASSERT_EQ(boxes.Count(), 1) << "while the start-up window shows";
    EXPECT_EQ(boxes.At(0).text, u"Kestrova is already running.");
    EXPECT_EQ(boxes.At(0).caption, u"Kestrova");
    frame->m_startDialog.DestroyWindow();
    ::SendMessageW(hwnd, WM_INSTANCE_ACTIVATE, 0, 0);
    EXPECT_EQ(boxes.Count(), 1);
    WM_INSTANCE_ACTIVATE = 0;
}

TEST_F(FrameEvents, DockingFormBarRequestsAreDescribed) {
    VARIANT_BOOL handled = VARIANT_FALSE;
    LONG result = 5;
    // Event 30 carries name, URL, left, top, width, height, align word, index, sub-index and
    // options, followed by the two out-parameters.
    EXPECT_TRUE(Fire(30, {Disp(nullptr), Str(u"tools"), Str(u"app::bar.xml"), Int(5), Int(6),
                          Int(100), Int(50), Str(u"x"), Int(0), Int(1),
                          Str(u"text=T visible=false"), BoolRef(&handled), LongRef(&result)}));
    EXPECT_EQ(handled, VARIANT_TRUE);
    EXPECT_EQ(result, -1) << "no bar here: the form control's module is not registered";
    // The description stays in the list even though creating the bar's window failed.
    ASSERT_EQ(frame->m_dockBars.Count(), 1);
    const XeDockBar* bar = frame->m_dockBars.GetItem(0);
    EXPECT_EQ(bar->m_nAlign, XE_DOCK_TOP) << "an align word other than Left, Right, Bottom";
    // Text and visibility come from the option string, where blanks separate the name=value pairs.
    EXPECT_EQ(std::u16string((const WCHAR*)bar->m_strText), u"T");
    EXPECT_EQ(bar->m_bVisible, 0);
    // Width and height arrive, edges are stored: 5 + 100 = 105 and 6 + 50 = 56.
    EXPECT_EQ(bar->m_nRight, 105);
    EXPECT_EQ(bar->m_nBottom, 56);
    EXPECT_EQ(bar->m_nSubIndex, 1);
    EXPECT_EQ(bar->m_strStartXML.GetLength(), 0);
    // Event 31 has two more strings than event 30, a start document and a session URL, placed
    // before the form's URL. For event 30 the start document was left empty.
    EXPECT_TRUE(Fire(31, {Disp(nullptr), Str(u"side"), Str(u"other.xml"), Str(u"login.xml"),
                          Str(u"app::side.xml"), Int(0), Int(0), Int(80), Int(300), Str(u"left"),
                          Int(2), Int(0), Str(u"fixed=0"), BoolRef(&handled), LongRef(&result)}));
    ASSERT_EQ(frame->m_dockBars.Count(), 2);
    const XeDockBar* side = frame->m_dockBars.GetItem(1);
    // The align word is matched without regard to case: "left" counts as Left.
    EXPECT_EQ(side->m_nAlign, XE_DOCK_LEFT);
    EXPECT_EQ(std::u16string((const WCHAR*)side->m_strStartXML), u"other.xml");
    EXPECT_EQ(std::u16string((const WCHAR*)side->m_strSessionURL), u"login.xml");
    EXPECT_EQ(std::u16string((const WCHAR*)side->m_strInitURL), u"app::side.xml");
    EXPECT_EQ(side->m_nFixed, 0);
    EXPECT_EQ(side->m_nIndex, 2);
}

// The sizes come from a static function of the description alone, so no frame window is needed
// here.
TEST(FrameDockBars, SizesFollowTheAreaTheBorderAndTheCloseButton) {
    XeDockBar d;
    d.m_nRight = 100;
    d.m_nBottom = 50;
    // Without a border the sizes are the plain area, 100 by 50.
    d.m_bBorder = 0;
    CMainFrame::DockBarSizes s = CMainFrame::GetDockBarSizes(d);
    EXPECT_EQ(s.horizontal.cx, 100);
    EXPECT_EQ(s.floating.cy, 50);
    d.m_nVertCx = 30;
    d.m_nVertCy = 200;
    d.m_bBorder = 1;
    d.m_nLEdge = 1;
    d.m_nREdge = 2;
    d.m_nTEdge = 3;
    d.m_nBEdge = 4;
    d.m_bXButton = 1;
    s = CMainFrame::GetDockBarSizes(d);
    // The border adds its two edges and 2 more in each direction: 1 + 2 + 2 = 5 across and 3 + 4 +
    // 2 = 9 down. The close button adds 12 along the bar's length, so 100 becomes 117.
    EXPECT_EQ(s.horizontal.cx, 100 + 5 + 12);
    EXPECT_EQ(s.horizontal.cy, 50 + 9);
    EXPECT_EQ(s.vertical.cx, 30 + 5);
    // On a side the bar's length is its height, so the 12 for the close button goes there: 200 + 9
    // + 12 = 221.
    EXPECT_EQ(s.vertical.cy, 200 + 9 + 12);
    // A floating bar gets the border but no room for the close button: 105 by 59.
    EXPECT_EQ(s.floating.cx, 105);
    EXPECT_EQ(s.floating.cy, 59);
}

TEST_F(FrameEvents, ABarOfARowFollowsTheOneBeforeIt) {
    // Adds a description to the frame's list with row index 0, so the bars made here differ in
    // side, place in the row and area.
    auto place = [&](int align, int sub, RECT area) {
        auto* d = new XeDockBar;
        d->m_nAlign = align;
        d->m_nIndex = 0;
        d->m_nSubIndex = sub;
        d->m_nLeft = area.left;
        d->m_nTop = area.top;
        d->m_nRight = area.right;
        d->m_nBottom = area.bottom;
        frame->m_dockBars.Add(d);
        return d;
    };
    XeDockBar* first = place(XE_DOCK_LEFT, 1, {0, 0, 80, 120});
    XeDockBar* second = place(XE_DOCK_LEFT, 2, {0, 0, 80, 60});
    RECT hint{};
    // The hint is taken from the real window of the bar before, not from its stored area, so
    // without a window there is none.
    EXPECT_FALSE(frame->GetDockPositionHint(*second, hint)) << "the bar before has no window yet";
    // A window in the bar's place; only its rectangle counts.
    first->m_pBar = new XeKestrovaXBar;
    ASSERT_TRUE(first->m_pBar->SubclassWindow(
        ::CreateWindowExW(0, u"STATIC", u"bar", WS_CHILD | WS_VISIBLE, 0, 40, 80, 120, hwnd,
                          nullptr, nullptr, nullptr)));
    ASSERT_TRUE(frame->GetDockPositionHint(*second, hint));
    RECT at{};
    ::GetWindowRect(first->m_pBar->m_hWnd, &at);
    // The second bar of a left row starts where the first ends: if the first has its top at 100
    // and is 120 high, the hint's top is 220, with the same left edge.
    EXPECT_EQ(hint.top, at.top + 120) << "down by the bar's height on a side";
    EXPECT_EQ(hint.left, at.left);
    XeDockBar* top = place(XE_DOCK_TOP, 2, {0, 0, 90, 20});
    // The first bar still lies on the left, and a bar follows only a bar of its own side, even
    // with the same row index.
    EXPECT_FALSE(frame->GetDockPositionHint(*top, hint)) << "another side";
    first->m_nAlign = XE_DOCK_TOP;
    first->m_nSubIndex = 1;
    ASSERT_TRUE(frame->GetDockPositionHint(*top, hint));
    EXPECT_EQ(hint.left, at.left + 80) << "right by its width along the top";
}

namespace {

// A docking form bar that notes being told to hide.
class NotedBar : public XeKestrovaXBar {
public:
    // Notes the wParam of message 0x40A and passes it on, so the bar otherwise behaves as its base
    // class does.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == 0x40A) told.push_back(wParam);
        return XeKestrovaXBar::WindowProc(msg, wParam, lParam);
    }
    std::vector<WPARAM> told;
};

} // namespace

TEST_F(FrameEvents, AClosedDockingBarLosesItsMenuCheckAndIsToldToHide) {
    auto* d = new XeDockBar;
    // This id ties the description to its menu item; the frame has to find the item through it
    // when the bar closes.
    d->m_nMenuID = 512;
    auto* bar = new NotedBar;
    d->m_pBar = bar;
    frame->m_dockBars.Add(d);
    ASSERT_TRUE(
        bar->SubclassWindow(::CreateWindowExW(0, u"STATIC", u"bar", WS_CHILD | WS_VISIBLE, 0, 0, 50,
                                              50, hwnd, nullptr, nullptr, nullptr)));
    ASSERT_TRUE(frame->m_dockContextMenu.CreatePopupMenu());
    frame->m_dockContextMenu.AppendItem(MF_CHECKED, 512, u"Tools");
    const HMENU menu = frame->m_dockContextMenu.GetHandle();
    ASSERT_NE(::GetMenuState(menu, 512, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // The closing bar is named by its object pointer in wParam, not by a window handle.
    EXPECT_EQ(::SendMessageW(hwnd, 0x406, (WPARAM)bar, 0), 0);
    EXPECT_EQ(::GetMenuState(menu, 512, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // One entry with the value 0 means that the bar was told to hide exactly once.
    EXPECT_EQ(bar->told, std::vector<WPARAM>{0});
    // A bar the frame does not know is left alone.
    NotedBar stranger;
    EXPECT_EQ(::SendMessageW(hwnd, 0x406, (WPARAM)&stranger, 0), 0);
    EXPECT_EQ(::SendMessageW(hwnd, 0x406, 0, 0), 0);
    // Neither the unlisted bar nor the null pointer made the frame fall back on the bar it knows.
    EXPECT_EQ(bar->told.size(), 1u);
}

TEST_F(FrameEvents, ADialogThatKeepsItsSessionOpensNothing) {
    VARIANT out;
    VariantInit(&out);
    VARIANT_BOOL handled = VARIANT_FALSE;
    // Counted before the event, so an equal count afterwards shows that no dialog window was left
    // behind.
    const int windows = xeport::UiWindowCount();
    EXPECT_TRUE(Fire(16, {Disp(nullptr), Str(u"app::login.xml"), Str(u"x"), Str(u"title=false"),
                          Int(0), Int(0), Int(0), Int(0), VariantRef(&out), BoolRef(&handled)}));
    EXPECT_EQ(handled, VARIANT_TRUE);
    // The answer is the text "True" in a string variant, not a boolean.
    ASSERT_EQ(V_VT(&out), VT_BSTR);
    EXPECT_EQ(std::u16string(V_BSTR(&out)), u"True");
    EXPECT_EQ(frame->m_bDialogShown, 1);
    EXPECT_EQ(xeport::UiWindowCount(), windows);
    EXPECT_NE(TraceLog().find("]Dialog() Api is not supported to KestrovaP."), std::string::npos);
    EXPECT_TRUE(::IsWindowVisible(hwnd)) << "the frame shows itself first";
    // Frees the string and empties the variant, so it can take the answer of the second call.
    VariantClear(&out);

    // With a first URL the application's session starts instead.
    frame->m_bInitURLMode = 1;
    EXPECT_TRUE(Fire(16, {Disp(nullptr), Str(u"app::login.xml"), Str(u""), Str(u"session=false"),
                          Int(0), Int(0), Int(0), Int(0), VariantRef(&out), BoolRef(&handled)}));
    EXPECT_EQ(std::u16string(V_BSTR(&out)), u"True");
    EXPECT_EQ(xeport::UiWindowCount(), windows);
    VariantClear(&out);
}
