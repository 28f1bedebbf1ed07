// What the main frame answers the application: dock-bar style texts, action texts,
// platform information, positions, the caption, the menu font and the busy
// indicator, on a frame window of its own.
#include <string>

#include <gtest/gtest.h>

#include <xeport/clock.h>
#include <xeport/commctrl.h>
#include <xeport/menu.h>
#include <xeport/msgbox.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>

#include "XeHostFrame/MainFrame.h"
#include "hosts/HostFrame/MenuBarShared.h"
#include "window_only_frame.h"
#include "frame_window.h"
#include "hosts/KestrovaX/XeAxDom.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// A Xe_WString may convert to a null pointer, and building a std::u16string from null is
// undefined, so null is turned into an empty text that can be compared like any other.
std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : u"";
}

// Widens character by character, which is enough because std::to_string yields nothing but ASCII
// digits and a minus sign: -1 becomes u"-1".
std::u16string Num(int n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// Cuts each 16-bit unit down to one char, so it is fit for the ASCII texts that label failures
// here and not for real conversion.
std::string Narrow(const char16_t* s) {
    return std::string(s, s + std::char_traits<char16_t>::length(s));
}

struct FrameWindow : FrameWindowTest {
    // Gives the frame's rectangle in screen coordinates, read afresh on each call, so that a test
    // sees the effect of the SetPosition just before it.
    RECT Placed() {
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        return r;
    }
};

} // namespace

TEST(FrameTexts, DockBarStyleTexts) {
    CMainFrame frame;
    // The seven numbers are the complete state expected after parsing, not just the items named in
    // the text. The empty text in the last row shows the defaults: visible, fixed and addMenu 1,
    // the others 0.
    struct Case {
        const char16_t* text;
        std::u16string caption;
        int visible, fixed, xbutton, addMenu, lEdge, horzCx, floatCy;
    } cases[] = {
        {u"text=T visible=false", u"T", 0, 1, 0, 1, 0, 0, 0},
        {u"text='Tool bar' FIXED=0 ledge=4 horzcx=120 FloatCY=-7", u"Tool bar", 1, 0, 0, 1, 4, 120,
         -7},
        // Blanks end items, so "ledge = 4" is three items of which none names a value.
        {u"ledge = 4", u"", 1, 1, 0, 1, 0, 0, 0},
        // An item without "=" or with two of them, and unknown names, change nothing.
        {u"xbutton=yes float addmenu=0 text=a=b bogus=1", u"", 1, 1, 1, 0, 0, 0, 0},
        {u"visible=0 visible=TRUE ledge=x4", u"", 1, 1, 0, 1, 0, 0, 0},
        {u"", u"", 1, 1, 0, 1, 0, 0, 0},
    };
    // Each row parses into a new XeDockBar, so a value left over from one row cannot pass for a
    // default in the next. Within one text the later item wins: "visible=0 visible=TRUE" ends at
    // 1, while "ledge=x4" is no number and gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        XeDockBar bar;
        frame.ParseDockOptions(c.text, bar);
        EXPECT_EQ(Text(bar.m_strText), c.caption);
        EXPECT_EQ(bar.m_bVisible, c.visible);
        EXPECT_EQ(bar.m_nFixed, c.fixed);
        EXPECT_EQ(bar.m_bXButton, c.xbutton);
        EXPECT_EQ(bar.m_bAddMenu, c.addMenu);
        EXPECT_EQ(bar.m_nLEdge, c.lEdge);
        EXPECT_EQ(bar.m_nHorzCx, c.horzCx);
        EXPECT_EQ(bar.m_nFloatCy, c.floatCy);
        // Holds for every row, including the one with the bare word "float": without "=" the item
        // is not taken as a switch.
        EXPECT_EQ(bar.m_bFloat, 0);
    }
    // Side names match in any letter case; an unknown name and a null pointer both fall back to
    // the top.
    EXPECT_EQ(CMainFrame::DockSideOf(u"left"), XE_DOCK_LEFT);
    EXPECT_EQ(CMainFrame::DockSideOf(u"RIGHT"), XE_DOCK_RIGHT);
    EXPECT_EQ(CMainFrame::DockSideOf(u"Bottom"), XE_DOCK_BOTTOM);
    EXPECT_EQ(CMainFrame::DockSideOf(u"x"), XE_DOCK_TOP);
    EXPECT_EQ(CMainFrame::DockSideOf(nullptr), XE_DOCK_TOP);
}

TEST(FrameTexts, ActionsThatAreScriptAndActionsThatAreURLs) {
    struct Case {
        // The text in run is compared only where script is true, so the empty ones in the other
        // rows say nothing about what ScriptOfAction leaves in its output.
        const char16_t* action;
        bool script;
        const char16_t* run;
    } cases[] = {
        {u"script:", false, u""}, // the prefix alone names a page
        {u"SCRIPT:f", true, u"f"},
        {u"Script:open(\"a\")", true, u"open(\"a\")"},
        {u"expr:", false, u""},
        {u"EXPR:1+2", true, u"1+2"},
        {u"(x", false, u""},
        {u"a(1)", true, u"a(1)"},
        {u"http://host/form.xml", false, u""},
        {u"app::form.xml", false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.action));
        Xe_WString script;
        // The prefixes match in any letter case and need something after them. Without a prefix a
        // parenthesis decides, but not one in first place: "a(1)" is script and is run whole, "(x"
        // is not.
        EXPECT_EQ(CMainFrame::ScriptOfAction(Xe_WString(c.action), script) != 0, c.script);
        if (c.script) EXPECT_EQ(Text(script), c.run);
    }
}

TEST(FrameTexts, CopiedDataIsReadAsWholeCharacters) {
    // Five UTF-16 characters with the low byte first, followed by a single odd byte. The size
    // passed is 11, and 11 / 2 leaves 5 whole characters, so the "!" must be dropped and not read
    // as half of a sixth.
    const char bytes[] = "h\0e\0l\0l\0o\0!";
    COPYDATASTRUCT data{7, 11, (void*)bytes};
    const Xe_WString text = CMainFrame::CopyDataText(&data);
    EXPECT_EQ(text.GetLength(), 5);
    EXPECT_EQ(Text(text), u"hello");
    // A size with no pointer behind it must give an empty text; trusting the 4 alone would read
    // through null.
    COPYDATASTRUCT none{0, 4, nullptr};
    EXPECT_EQ(CMainFrame::CopyDataText(&none).GetLength(), 0);
}

TEST_F(FrameWindow, PlatformInformation) {
    struct Case {
        // Type and sub are matched in any letter case. A known type with an unknown sub answers
        // "-1", whereas an unknown type answers an empty text, so a caller can tell the two apart.
        // "statusbar" ignores its sub altogether.
        const char16_t* type;
        const char16_t* sub;
        std::u16string answer;
    } cases[] = {
        {u"Version", u"", u"3.30U"},
        {u"statusbar", u"anything", u"19"},
        {u"Border", u"cx", Num(GetSystemMetrics(SM_CXBORDER))},
        {u"border", u"width", u"-1"},
        {u"Caption", u"cy", Num(GetSystemMetrics(SM_CYCAPTION))},
        {u"Title", u"cx", u"-1"},
        {u"Menu", u"CY", Num(GetSystemMetrics(SM_CYMENU))},
        {u"Edge", u"cy", Num(GetSystemMetrics(SM_CYEDGE))},
        {u"Frame", u"cz", u"-1"},
        {u"Handle", u"", Num((int)(INT_PTR)hwnd)},
        // Without a view there is no work area and no top window.
        {u"WorkArea", u"Left", u""},
        {u"TopWindow", u"", u""},
        {u"Unknown", u"cx", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.type) + "/" + Narrow(c.sub));
        EXPECT_EQ(Text(frame->GetPlatformInfo(c.type, c.sub)), c.answer);
    }
}

TEST_F(FrameWindow, PositionsReadAndSetOnTheWindowRectangle) {
    // Starts at a value that no edge of the window has, so a call that succeeds without writing
    // would show.
    int value = -5;
    EXPECT_TRUE(frame->GetPosition(u"left", value));
    EXPECT_EQ(value, 100);
    EXPECT_TRUE(frame->GetPosition(u"Bottom", value));
    EXPECT_EQ(value, 530);
    value = -5;
    EXPECT_FALSE(frame->GetPosition(u"Depth", value));
    EXPECT_EQ(value, -5) << "an unknown name leaves the value";
    EXPECT_TRUE(frame->GetPosition(u"ChildFormCount", value));
    EXPECT_EQ(value, 0);

    // Width moves the right edge and leaves the left one: 100 + 800 = 900.
    frame->SetPosition(u"Width", 800);
    EXPECT_EQ(Placed().left, 100);
    EXPECT_EQ(Placed().right, 900);
    // Top moves the window instead of stretching it. The bottom goes from 530 to 490, the same 40
    // pixels as the top, which was 50 before.
    frame->SetPosition(u"Top", 10);
    EXPECT_EQ(Placed().top, 10);
    EXPECT_EQ(Placed().bottom, 490) << "moving keeps the height";
    // Unlike Top, Right changes the size: the left edge stays at 100. The unknown name that
    // follows must not disturb either edge.
    frame->SetPosition(u"Right", 700);
    frame->SetPosition(u"nothing", 3);
    EXPECT_EQ(Placed().right, 700);
    EXPECT_EQ(Placed().left, 100);

    // The loop below reads the state of the window, so the frame is first brought to the normal
    // shown state.
    frame->ShowWindow(SW_SHOWNORMAL);
    struct State {
        int set, status;
    } states[] = {{0, 0}, {1, 1}, {7, 2}};
    // What is read back is a state and not the number that was set: after 7 the answer is 2. The
    // order matters little, as each pass sets its own state before reading.
    for (const State& s : states) {
        frame->SetPosition(u"AppStatus", s.set);
        EXPECT_TRUE(frame->GetPosition(u"APPSTATUS", value));
        EXPECT_EQ(value, s.status) << "after AppStatus " << s.set;
    }
}

TEST_F(FrameWindow, TheTitleBarFollowsTheApplicationUnlessAFirstURLShows) {
    frame->OnShowTitleBar(FALSE);
    EXPECT_EQ(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(frame->m_bTitleBar, 0);
    frame->OnShowTitleBar(TRUE);
    // WS_CAPTION is made of two style bits, so the result is compared with the whole mask; a test
    // for non-zero would also pass with only the border bit left.
    EXPECT_EQ(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION, (LONG)WS_CAPTION);
    // From here on requests to hide the title bar or the status bar are ignored, and the flags
    // m_bTitleBar and m_bStatusBar keep 1 together with the window's style.
    frame->m_bInitURLMode = 1;
    frame->OnShowTitleBar(FALSE);
    EXPECT_EQ(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION, (LONG)WS_CAPTION);
    EXPECT_EQ(frame->m_bTitleBar, 1);
    frame->OnShowStatusBar(FALSE);
    EXPECT_EQ(frame->m_bStatusBar, 1) << "a first URL's window keeps its status bar";
}

TEST_F(FrameWindow, AnEqualFontKeepsTheMenuFont) {
    frame->ApplyFont(u"Arial,12,Bold");
    const LOGFONTW first = frame->m_logFont;
    EXPECT_EQ(std::u16string(first.lfFaceName), u"Arial");
    EXPECT_EQ(first.lfWeight, 700);
    // A positive size in the font text is in points and is turned into a negative lfHeight, which
    // Windows takes as character height; only the sign is checked because the amount depends on
    // the screen's resolution.
    EXPECT_LT(first.lfHeight, 0);
    frame->ApplyFont(u"Default,-15,Italic");
    EXPECT_EQ(frame->m_logFont.lfHeight, -15) << "a negative size is pixels";
    // "Default" is not a face name to look up: it leaves lfFaceName empty, and the system then
    // picks the face.
    EXPECT_EQ(frame->m_logFont.lfFaceName[0], 0);
    EXPECT_EQ(frame->m_logFont.lfItalic, 1);
    frame->ApplyFont(u"");
    EXPECT_EQ(frame->m_logFont.lfHeight, -15) << "an empty text changes nothing";
    // The font text in other letter case is the same font.
    frame->OnChangedGlobalInfo(u"FONT", u"default,-15,italic");
    // The stored text keeps the spelling of the first call. Had the lower-case text been applied
    // as a new font, it would have replaced it here.
    EXPECT_EQ(Text(frame->m_strFont), u"Default,-15,Italic");
    frame->OnChangedGlobalInfo(u"font", u"Courier,9");
    EXPECT_EQ(std::u16string(frame->m_logFont.lfFaceName), u"Courier");
    // The bar's fonts are made again only for a font that differs: a marked font
    // stands in for the bar's, and is still there after an equal one.
    menubar::Fonts& fonts = menubar::SharedFonts();
    // No font text in this test leads to a height of -77, so finding it again proves that the
    // handle was not replaced.
    LOGFONTW marked{};
    marked.lfHeight = -77;
    // The old handles go first; otherwise the assignment below would overwrite a live font handle
    // and lose it.
    menubar::DeleteMenuFonts();
    fonts.horizontal = CreateFontIndirectW(&marked);
    // Reads the handle through the reference at each call, so it measures whichever font is in
    // place at that moment, the marked one or its successor.
    auto height = [&] {
        LOGFONTW f{};
        GetObjectW(fonts.horizontal, sizeof f, &f);
        return f.lfHeight;
    };
    frame->ApplyFont(u"Courier,9");
    EXPECT_EQ(height(), -77);
    // "Courier,9" was already in force and left the marked font alone. 10 differs, so the shared
    // font is made anew with the height just put in m_logFont.
    frame->ApplyFont(u"Courier,10");
    EXPECT_EQ(height(), frame->m_logFont.lfHeight);
}

TEST_F(FrameWindow, TheBusyIndicatorStepsSlowerAndSlower) {
    // IsWindowVisible is true for a child window only when its parents are visible too, so the
    // frame has to be shown before the indicator can be checked.
    frame->ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(frame->m_statusBar.Create(frame));
    const UINT ids[] = {ID_SEPARATOR, ID_SEPARATOR};
    frame->m_statusBar.SetIndicators(ids, 2);
    frame->m_statusBar.SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, 250);
    frame->OnCommunication(TRUE);
    ASSERT_TRUE(::IsWindow(frame->m_progress.m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(frame->m_progress.m_hWnd));
    std::vector<int> steppedAt;
    int last = (int)::SendMessageW(frame->m_progress.m_hWnd, PBM_GETPOS, 0, 0);
    for (int ms = 100; ms <= 2000; ms += 100) {
        // Time moves only by this call. The pump then delivers the timers that came due, so a step
        // is noted with the end of the 100 ms slice in which it happened.
        xeport::ClockAdvance(100);
        Pump();
        const int pos = (int)::SendMessageW(frame->m_progress.m_hWnd, PBM_GETPOS, 0, 0);
        if (pos != last) steppedAt.push_back(ms);
        last = pos;
    }
    // Each wait is 200 ms longer than the one before: 200, then 400 more is 600, 600 more is 1200,
    // 800 more is 2000. The loop has to run to 2000 to catch the fourth step.
    EXPECT_EQ(steppedAt, (std::vector<int>{200, 600, 1200, 2000}));
    frame->OnCommunication(FALSE);
    // Stopping fills the bar at once but leaves it on screen; hiding is left to a timer, hence the
    // further 20 ms and the pump below.
    EXPECT_EQ(::SendMessageW(frame->m_progress.m_hWnd, PBM_GETPOS, 0, 0), 100);
    xeport::ClockAdvance(20);
    Pump();
    EXPECT_FALSE(::IsWindowVisible(frame->m_progress.m_hWnd)) << "it hides itself 20 ms later";
    // A new start shows it again from nothing.
    frame->OnCommunication(TRUE);
    EXPECT_EQ(::SendMessageW(frame->m_progress.m_hWnd, PBM_GETPOS, 0, 0), 0);
    EXPECT_TRUE(::IsWindowVisible(frame->m_progress.m_hWnd));
}

TEST_F(FrameWindow, CloseRequestsWithoutAnApplicationToAsk) {
    // Forced or not, nothing refuses: WM_CLOSE is posted and the frame goes.
    ::PostMessageW(hwnd, WM_COMMAND, 1012, 0);
    // The pump has two messages to deliver, the command and the WM_CLOSE that its handler posts;
    // only after the second is the window gone.
    Pump();
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(FrameWindow, WithoutTheSingleFormModuleTheProgramEndsWithMinusOne) {
    // This program never registers the module.
    xeport::MessageBoxScript boxes;
    EXPECT_EQ(frame->CreateFrameParts(), 0) << "the window itself stays";
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.At(0).text, u"Fail to Create Kestrova Control!\n please Register KestrovaX330U.ocx");
    // The low four bits of a message box type hold the set of buttons; the mask leaves icon and
    // other flags out of the comparison.
    EXPECT_EQ(boxes.At(0).type & 0xF, (UINT)MB_OK);
    // The exit code travels in wParam of WM_QUIT. Taking the message with PM_REMOVE also keeps it
    // out of the queue that later tests on this thread will pump.
    MSG m{};
    ASSERT_TRUE(::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ((int)m.wParam, -1);
    EXPECT_FALSE(frame->HasAppControl());
    EXPECT_EQ(frame->m_bCreated, 0) << "no start-up dialog ran";
    EXPECT_TRUE(::IsWindow(hwnd));
}

namespace {

// A connection-group element of a start document, as the application control
// hands it out.
struct Group {
    // Uses EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot be
    // used in a constructor.
    explicit Group(const char16_t* xml) {
        EXPECT_TRUE(doc.LoadXML(Xe_WString(xml)));
        const Xe_DOMElement* e = doc.GetItem(u"ConnectGroup", 0);
        EXPECT_NE(e, nullptr);
        // TRUE hands the reference over to the driver, which releases it when it goes, so the test
        // never releases it.
        element.AttachDispatch(CXeAxDom::Create(e)->GetDispatch(), TRUE);
    }
    // Declared before the element on purpose: members are destroyed in reverse order, so the
    // element is let go while its document still exists.
    Xe_XmlDOM doc;
    CXeAxDomDriver element;
};

bool HasCommand(HWND w, UINT command) {
    // GetMenuState answers -1 for a command that the menu lacks. FALSE asks for the window's own
    // system menu as it is; TRUE would reset it to the standard one and bring removed commands
    // back.
    return ::GetMenuState(::GetSystemMenu(w, FALSE), command, MF_BYCOMMAND) != (UINT)-1;
}

} // namespace

TEST_F(FrameWindow, ConnectionGroupSettings) {
    Group g(
        u"<ConnectGroup HideFrame='1' FixedMenu='yes' Border='FALSE' ShowSubTitleButton='0' "
        u"ShowSubTitleText='maybe' DblSubTitleButton='true' CtrlTabKeyType='ORDER' Title='Books' "
        u"ReSize='false' Statusbar='0' AboutDlgType='Text' AboutString='' ThickFrame='0' "
        u"SessionURL='script:go()' BkColor='#FF0000' Language='he'/>");
    // The element carries an empty AboutString. This earlier text makes it visible that an empty
    // attribute does not overwrite what is there.
    frame->m_strAboutString = u"kept";
    // Confirms that the maximise command exists beforehand, as its absence after reading the
    // settings would otherwise prove nothing.
    ASSERT_TRUE(HasCommand(hwnd, 0xF030));
    frame->m_bStatusBar = 1;
    frame->ReadFrameSettings(g.element);
    EXPECT_EQ(frame->m_bHideFrame, 1);
    EXPECT_EQ(frame->m_bFixedMenu, 0) << "only TRUE or 1 count";
    EXPECT_EQ(frame->m_bBorder, 0);
    EXPECT_EQ(frame->m_bShowSubTitleButton, 0);
    EXPECT_EQ(frame->m_bShowSubTitleText, 1) << "neither true nor false keeps it";
    EXPECT_EQ(frame->m_bDblSubTitleButton, 1);
    EXPECT_EQ(frame->m_nCtrlTabKeyType, 0);
    EXPECT_EQ(frame->GetTitle(), u"Books");
    EXPECT_EQ(Text(frame->m_strSessionURL), u"script:go()");
    // Checks only that a colour was taken from the attribute, not which one.
    EXPECT_NE(frame->m_crBack, (COLORREF)-1);
    EXPECT_EQ(frame->m_bRTL, 1);
    EXPECT_EQ(frame->m_bStatusBar, 0);
    EXPECT_EQ(Text(frame->m_strAboutDlgType), u"Text");
    EXPECT_EQ(Text(frame->m_strAboutString), u"kept");
    EXPECT_EQ(frame->m_bThickFrame, 0);
    // A frame that may not be resized.
    EXPECT_EQ(frame->m_bResize, 0);
    // Both bits are masked at once, so the result is 0 only when the sizing border and the
    // maximise box are gone together.
    EXPECT_EQ(::GetWindowLongW(hwnd, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    // The first three are SC_SIZE, SC_MAXIMIZE and SC_RESTORE. The fourth differs from SC_RESTORE
    // only in the low four bits, which Windows uses internally, and a lookup by command needs the
    // exact number, so it is checked separately.
    for (UINT command : {0xF000u, 0xF030u, 0xF120u, 0xF122u})
        EXPECT_FALSE(HasCommand(hwnd, command)) << std::hex << command;
    EXPECT_TRUE(HasCommand(hwnd, 0xF060)) << "closing stays";
}

TEST_F(FrameWindow, AFirstURLKeepsTheStatusBarAndTheFrame) {
    Group g(
        u"<ConnectGroup Statusbar='FALSE' AboutDlgType='Text' ThickFrame='0' Language='1033'/>");
    // Has to be set before the settings are read. The same three attributes that took effect in
    // the test above are then passed over, while the language is still read.
    frame->m_bInitURLMode = 1;
    frame->ReadFrameSettings(g.element);
    EXPECT_EQ(frame->m_bStatusBar, 1);
    EXPECT_EQ(Text(frame->m_strAboutDlgType), u"");
    EXPECT_EQ(frame->m_bThickFrame, 1);
    EXPECT_EQ(frame->m_bRTL, 0);
    EXPECT_EQ(frame->m_bResize, 1);
    EXPECT_NE(::GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME, 0);

    frame->ShowStatusBar(TRUE);
    // Hiding destroys the status bar's window and showing creates it, so the handle is checked
    // with IsWindow in both directions and not with IsWindowVisible.
    ASSERT_TRUE(::IsWindow(frame->m_statusBar.m_hWnd));
    EXPECT_EQ(::GetDlgCtrlID(frame->m_statusBar.m_hWnd), 59393);
    frame->SetStatusText(u"ready");
    EXPECT_EQ(frame->m_statusBar.GetPaneText(0), u"ready");
    frame->ShowStatusBar(FALSE);
    EXPECT_FALSE(::IsWindow(frame->m_statusBar.m_hWnd));
    // With no status bar window the text has nowhere to go, and the call must simply return.
    frame->SetStatusText(u"nowhere");
}

TEST(FrameTexts, TheApplicationsLanguage) {
    // Digits are taken as the language number itself, and a language that is given wins over the
    // character set. Only when it is empty or null does the character set decide, as in the calls
    // below.
    EXPECT_EQ(CMainFrame::LanguageOf(u"1037", u"utf-8"), 1037u);
    EXPECT_EQ(CMainFrame::LanguageOf(u"ar", u""), XeLangToLCID(u"ar"));
    EXPECT_TRUE(xe_isrtllang(CMainFrame::LanguageOf(u"", u"windows-1255")));
    // None of these names a code page tied to a language, so the answer falls back to the language
    // of the system's own code page.
    for (const char16_t* unicode : {u"", u"utf-8", u"unicode", u"no-such-charset"})
        EXPECT_EQ(CMainFrame::LanguageOf(nullptr, unicode), XeCPtoLCID(XeGetLocaleCP()))
            << Narrow(unicode);
}

TEST_F(FrameWindow, OpenWindowsAreForgottenWhenTheyGoAndClosedWithTheFrame) {
    // Both windows are popups without an owner, so Windows does not destroy them along with the
    // frame. Whatever happens to them at the end is the work of the frame's list.
    const HWND gone = ::CreateWindowExW(0, u"STATIC", u"a", WS_POPUP, 0, 0, 10, 10, nullptr,
                                        nullptr, nullptr, nullptr);
    const HWND open = ::CreateWindowExW(0, u"STATIC", u"b", WS_POPUP, 0, 0, 10, 10, nullptr,
                                        nullptr, nullptr, nullptr);
    frame->m_dialogWindows.Add(gone);
    frame->m_dialogWindows.Add(open);
    // Added a second time around the other entry: gone, open, gone. Removing only the first match
    // would leave two entries instead of one.
    frame->m_dialogWindows.Add(gone);
    EXPECT_EQ(::SendMessageW(hwnd, 0x464, 0, (LPARAM)gone), 0);
    ASSERT_EQ(frame->m_dialogWindows.Count(), 1) << "every occurrence goes";
    // Neither object is deleted by this test; they are handed to the frame so that it is destroyed
    // with filled lists.
    frame->m_forms.Add(new XeForm);
    frame->m_dockBars.Add(new XeDockBar);
    ::DestroyWindow(hwnd);
    EXPECT_FALSE(::IsWindow(open));
    // This window was taken off the list earlier, so the frame no longer closes it and the test
    // has to.
    EXPECT_TRUE(::IsWindow(gone));
    ::DestroyWindow(gone);
}

TEST(FrameTexts, TheWindowListGoesToTheLastPopupWithAnArrangeCommand) {
    CMainFrame frame;
    HMENU bar = ::CreateMenu();
    HMENU file = ::CreatePopupMenu(), window = ::CreatePopupMenu(), help = ::CreatePopupMenu(),
          more = ::CreatePopupMenu();
    ::AppendMenuW(file, MF_STRING, 257, u"Open");
    ::AppendMenuW(window, MF_STRING, 57650, u"Cascade");
    ::AppendMenuW(more, MF_STRING, 57652, u"Tile");
    ::AppendMenuW(help, MF_STRING, 258, u"About");
    ::AppendMenuW(bar, MF_POPUP, (UINT_PTR)file, u"File");
    ::AppendMenuW(bar, MF_POPUP, (UINT_PTR)window, u"Window");
    ::AppendMenuW(bar, MF_POPUP, (UINT_PTR)more, u"More");
    ::AppendMenuW(bar, MF_POPUP, (UINT_PTR)help, u"Help");
    // Positions are File 0, Window 1, More 2, Help 3. Window holds the cascade command and More a
    // tile command, so both qualify and the later one is chosen.
    EXPECT_EQ(frame.GetWindowMenuPopup(bar), more);
    ::DeleteMenu(bar, 2, MF_BYPOSITION);
    // Deleting a bar entry also destroys its popup, so the handle in more is dead from here on and
    // the search falls back to Window.
    EXPECT_EQ(frame.GetWindowMenuPopup(bar), window);
    ::DeleteMenu(bar, 1, MF_BYPOSITION);
    EXPECT_EQ(frame.GetWindowMenuPopup(bar), nullptr);
    EXPECT_EQ(frame.GetWindowMenuPopup(nullptr), nullptr);
    ::DestroyMenu(bar);
}

namespace {

// A frame that notes the application's state word whenever it is resized.
class WatchedFrame : public WindowOnlyFrame {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Notes the bit before passing the message on, and thus while the system command is still
        // running. WM_SIZE already arrives during creation, when global is null, and is left out.
        if (msg == WM_SIZE && global) seen.push_back(global->m_nFocusState & 0x40);
        return WindowOnlyFrame::WindowProc(msg, wParam, lParam);
    }
    // Borrowed from the platform manager. It is reset to null before the window is destroyed, so
    // no late WM_SIZE reads it.
    Xe_PlatformGlobal* global = nullptr;
    std::vector<DWORD> seen;
};

} // namespace

TEST(FrameSystemCommands, FormsHoldTheirFocusEventsWhileTheSystemMovesOrSizesTheFrame) {
    xeport::ClockPin(100000, 1797426309250);
    auto* frame = new WatchedFrame;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                300, nullptr, nullptr));
    const HWND hwnd = frame->m_hWnd;
    frame->m_strStartXML = u"http://127.0.0.1:1/watched.xml";
    // Looked up with the same text that was just stored in the frame; the bit that the frame sets
    // during the command then turns up in this object.
    frame->global = GetPlatformGlobalMng()->GetPlatformGlobal(frame->m_strStartXML, nullptr);
    ASSERT_NE(frame->global, nullptr);
    Xe_PlatformGlobal* global = frame->global;
    // A press on the frame's border or caption started the command.
    frame->m_bNcMouseDown = 1;
    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_FALSE(frame->seen.empty());
    EXPECT_EQ(frame->seen.back(), 0x40u);
    EXPECT_EQ(global->m_nFocusState & 0x40, 0u) << "only while the command runs";
    // A command from the keyboard or the menu marks nothing.
    frame->m_bNcMouseDown = 0;
    // Drops the entries of the minimise command, so that the last one seen below can only come
    // from the restore.
    frame->seen.clear();
    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_FALSE(frame->seen.empty());
    EXPECT_EQ(frame->seen.back(), 0u);
    EXPECT_FALSE(::IsIconic(hwnd));
    frame->global = nullptr;
    ::DestroyWindow(hwnd);
    // Clears the manager's objects only after the frame is gone, so that the next test starts
    // without this one's.
    GetPlatformGlobalMng()->Clear();
    xeport::ClockUnpin();
}
