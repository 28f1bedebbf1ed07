/*
 * Checks how the button control reacts to input and messages and what it paints. Clicks are
 * counted from the BN_CLICKED codes top received, and state is read back with BM_GETSTATE and
 * BM_GETCHECK. Paint tests build the expected picture with GDI calls in a memory DC and compare it
 * with the window pixel by pixel. Where a test needs the parent to answer a message, it installs a
 * handler on top. Dialog templates and a program class named like the edit control are covered
 * here too.
 */
#include "ctl_test_util.h"

#include <xeport/btnctl.h>
#include <xeport/dialog.h>
#include <xeport/editctl.h>
#include <xeport/staticctl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

struct ButtonTest : ControlTest {
    // These buttons share one rectangle, so a test that has several alive at once drives the later
    // ones with messages or SetFocus instead of the pointer. The size, 80 by 24, is also what the
    // paint tests assume.
    HWND Button(DWORD style, LPCWSTR text = u"OK", int id = 7) {
        return Make(u"Button", style | WS_VISIBLE, 10, 10, 80, 24, id, text);
    }
    // Counts BN_CLICKED alone, so focus and double-click codes do not add to it. The count runs
    // from the last ClearLog.
    int Clicks(HWND b) {
        int n = 0;
        for (UINT code : Commands(b)) n += code == BN_CLICKED;
        return n;
    }
};

// Runs each way of pressing a button against three styles, 33 runs in all, and compares the number
// of BN_CLICKED codes with the one in the table.
TEST_F(ButtonTest, OneClickPerPressReleasedOverTheButtonOrSpace) {
    struct Case {
        const char* what;
        std::function<void(ButtonTest&, HWND)> act;
        int clicks;
    };
    const Case cases[] = {
        {"click", [](ButtonTest& t, HWND b) { t.Click(b, 5, 5); }, 1},
        {"two clicks",
         [](ButtonTest& t, HWND b) {
             t.Click(b, 5, 5);
             // The clock step inside Click, not the one-pixel move, keeps this from being the
             // second half of a double click.
             t.Click(b, 6, 6);
         },
         2},
        {"released outside",
         [](ButtonTest& t, HWND b) {
             t.Press(b, 5, 5);
             // 200,100 lies outside the 80 by 24 button, yet the release still reaches it because
             // the press took the capture. The button lets go without reporting a click.
             t.Release(b, 200, 100);
         },
         0},
        {"out and back in",
         [](ButtonTest& t, HWND b) {
             t.Press(b, 5, 5);
             // Leaving the button does not cancel the press; what counts is where the pointer is
             // when the button goes up.
             t.MoveTo(b, 200, 100);
             t.Release(b, 10, 10);
         },
         1},
        {"space",
         [](ButtonTest& t, HWND b) {
             SetFocus(b);
             t.Tap(VK_SPACE);
         },
         1},
        {"space held with repeats",
         [](ButtonTest& t, HWND b) {
             SetFocus(b);
             t.Key(VK_SPACE, false);
             // A second key down with no key up between them is what auto-repeat looks like. The
             // click comes with the key up, so there is still one.
             t.Key(VK_SPACE, false);
             t.Key(VK_SPACE, true);
         },
         1},
        {"space up without down",
         [](ButtonTest& t, HWND b) {
             SetFocus(b);
             // Without a key down first there is no press to complete, so the key up does nothing.
             t.Key(VK_SPACE, true);
         },
         0},
        {"focus lost while space down",
         [](ButtonTest& t, HWND b) {
             SetFocus(b);
             t.Key(VK_SPACE, false);
             // Losing the focus ends the press, and the key up then goes to top.
             SetFocus(t.top);
             t.Key(VK_SPACE, true);
         },
         0},
        {"capture taken while pressed",
         [](ButtonTest& t, HWND b) {
             t.Press(b, 5, 5);
             // Taking the capture away cancels the press, so even a release over the button does
             // not click.
             SetCapture(t.top);
             t.Release(b, 5, 5);
             // top still holds the capture here; left in place, it would draw the next case's
             // mouse input to itself.
             ReleaseCapture();
         },
         0},
        {"BM_CLICK", [](ButtonTest&, HWND b) { SendMessageW(b, BM_CLICK, 0, 0); }, 1},
        {"disabled click",
         [](ButtonTest& t, HWND b) {
             // A disabled button ignores both the pointer and BM_CLICK.
             EnableWindow(b, FALSE);
             t.Click(b, 5, 5);
             SendMessageW(b, BM_CLICK, 0, 0);
         },
         0},
    };
    for (DWORD style : {BS_PUSHBUTTON, BS_OWNERDRAW, BS_AUTOCHECKBOX}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " style " + std::to_string(style));
            HWND b = Button(style);
            // Removes what creation logged, and the codes of an earlier button whose handle value
            // might be used again.
            uitest::ClearLog();
            c.act(*this, b);
            EXPECT_EQ(c.clicks, Clicks(b));
            // However the case ended, the button must be neither pushed nor holding the capture.
            EXPECT_EQ(0u, (UINT)SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
            EXPECT_NE(b, GetCapture());
            DestroyWindow(b);
            // Cases that call Press and Release directly leave the clock standing, so the next
            // first press could otherwise pair with this one's last.
            xeport::ClockAdvance(1000);
        }
    }
}

TEST_F(ButtonTest, PushedWhilePressedAndOverTheButton) {
    HWND b = Button(BS_PUSHBUTTON);
    Press(b, 5, 5);
    // The comparison is exact: the press also takes the focus, and no check bit is set.
    EXPECT_EQ(BST_PUSHED | BST_FOCUS, (UINT)SendMessageW(b, BM_GETSTATE, 0, 0));
    EXPECT_EQ(b, GetCapture());
    MoveTo(b, 200, 100);
    // Outside the button the pushed look goes, but the focus stays, and coming back brings the
    // pushed look back.
    EXPECT_EQ((UINT)BST_FOCUS, (UINT)SendMessageW(b, BM_GETSTATE, 0, 0));
    MoveTo(b, 3, 3);
    EXPECT_EQ(BST_PUSHED | BST_FOCUS, (UINT)SendMessageW(b, BM_GETSTATE, 0, 0));
    Release(b, 3, 3);
    EXPECT_EQ((UINT)BST_FOCUS, (UINT)SendMessageW(b, BM_GETSTATE, 0, 0));
    // BM_SETSTATE sets the pushed look with no press behind it.
    SendMessageW(b, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(BST_PUSHED | BST_FOCUS, (UINT)SendMessageW(b, BM_GETSTATE, 0, 0));
}

TEST_F(ButtonTest, AutomaticButtonsCheckThemselvesAndTheirGroup) {
    HWND box = Button(BS_AUTOCHECKBOX);
    Click(box, 5, 5);
    EXPECT_EQ(BST_CHECKED, SendMessageW(box, BM_GETCHECK, 0, 0));
    Click(box, 5, 5);
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(box, BM_GETCHECK, 0, 0));
    HWND three = Button(BS_AUTO3STATE);
    // Three clicks go once round the states and end where they began: unchecked, checked,
    // indeterminate, unchecked.
    for (LRESULT want : {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}) {
        SendMessageW(three, BM_CLICK, 0, 0);
        EXPECT_EQ(want, SendMessageW(three, BM_GETCHECK, 0, 0));
    }
    // Two groups of automatic radio buttons: a click changes only its own group.
    HWND a1 = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 0, 40, 50, 20, 11);
    HWND a2 = Make(u"Button", BS_AUTORADIOBUTTON, 0, 60, 50, 20, 12);
    HWND b1 = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 0, 80, 50, 20, 13);
    HWND b2 = Make(u"Button", BS_AUTORADIOBUTTON, 0, 100, 50, 20, 14);
    SendMessageW(a1, BM_CLICK, 0, 0);
    SendMessageW(b2, BM_CLICK, 0, 0);
    // Clicking a2 clears a1 but must leave b2 checked, as b2 lies beyond the next WS_GROUP.
    SendMessageW(a2, BM_CLICK, 0, 0);
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(a1, BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_CHECKED, SendMessageW(a2, BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(b1, BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_CHECKED, SendMessageW(b2, BM_GETCHECK, 0, 0));
    // A plain check box is checked by its owner only; a push button has no check.
    HWND plain = Button(BS_CHECKBOX);
    SendMessageW(plain, BM_CLICK, 0, 0);
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(plain, BM_GETCHECK, 0, 0));
    // The box stays unchecked but still reports the click, which is the owner's cue to set the
    // check itself.
    EXPECT_EQ(1, Clicks(plain));
    HWND push = Button(BS_PUSHBUTTON);
    SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(push, BM_GETCHECK, 0, 0));
}

// Holds copies of the DRAWITEMSTRUCT fields, because the structure behind lParam is valid just
// while the message is being handled.
struct DrawRecord {
    UINT action;
    UINT state;
    UINT type;
    UINT id;
    RECT rect;
};

TEST_F(ButtonTest, OwnerDrawnButtonsAskTheirParentInOrder) {
    std::vector<DrawRecord> draws;
    std::vector<UINT> order;
    // Returning false leaves a message to its normal handling, so WM_CTLCOLORBTN is noted here and
    // still gets its default brush. WM_DRAWITEM is answered with TRUE.
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
        if (msg == WM_CTLCOLORBTN) order.push_back(msg);
        if (msg != WM_DRAWITEM) return false;
        const auto* d = (const DRAWITEMSTRUCT*)l;
        draws.push_back({d->itemAction, d->itemState, d->CtlType, d->CtlID, d->rcItem});
        order.push_back(msg);
        *r = TRUE;
        return true;
    });
    HWND b = Button(BS_OWNERDRAW, u"", 9);
    // The pixels are not used; the call is here to force the pending paint.
    Pixels(b);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ((UINT)ODA_DRAWENTIRE, draws[0].action);
    EXPECT_EQ(0u, draws[0].state);
    EXPECT_EQ((UINT)ODT_BUTTON, draws[0].type);
    EXPECT_EQ(9u, draws[0].id);
    EXPECT_EQ(80, draws[0].rect.right);
    EXPECT_EQ(24, draws[0].rect.bottom);
    // The parent is asked for the background brush before it is asked to draw.
    EXPECT_EQ((std::vector<UINT>{WM_CTLCOLORBTN, WM_DRAWITEM}), order);
    draws.clear();
    Press(b, 5, 5);
    Release(b, 5, 5);
    // Focus first (the press takes it), then pushed, then released.
    ASSERT_EQ(3u, draws.size());
    EXPECT_EQ((UINT)ODA_FOCUS, draws[0].action);
    EXPECT_EQ((UINT)ODS_FOCUS, draws[0].state);
    EXPECT_EQ((UINT)ODA_SELECT, draws[1].action);
    EXPECT_EQ((UINT)(ODS_SELECTED | ODS_FOCUS), draws[1].state);
    EXPECT_EQ((UINT)ODA_SELECT, draws[2].action);
    EXPECT_EQ((UINT)ODS_FOCUS, draws[2].state);
    draws.clear();
    EnableWindow(b, FALSE);
    Pixels(b);
    ASSERT_FALSE(draws.empty());
    // Looks at the last draw, since disabling may cause more than one. The mask includes the focus
    // bit, so the button, focused by the press before, must no longer show the focus.
    EXPECT_EQ((UINT)ODS_DISABLED, draws.back().state & (ODS_DISABLED | ODS_FOCUS | ODS_SELECTED));
    // A pushed disabled button shows both.
    SendMessageW(b, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ((UINT)(ODS_DISABLED | ODS_SELECTED),
              draws.back().state & (ODS_DISABLED | ODS_SELECTED));
}

// Checks what buttons tell the dialog manager about themselves, and how the default button of a
// dialog follows a change of style. Push buttons say whether they are the default one; an
// owner-drawn button says just that it is a button, and a group box counts as static.
TEST_F(ButtonTest, DialogCodesAndTheDefaultButton) {
    const struct {
        DWORD style;
        LRESULT code;
    } codes[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_CHECKBOX, DLGC_BUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
        {BS_OWNERDRAW, DLGC_BUTTON},
    };
    for (const auto& c : codes) {
        HWND b = Button(c.style);
        EXPECT_EQ(c.code, SendMessageW(b, WM_GETDLGCODE, 0, 0)) << c.style;
        DestroyWindow(b);
    }
    // A dialog from a template: its default button answers DM_GETDEFID until
    // BM_SETSTYLE makes it a plain one.
    xeport::DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100, u"d");
    t.AddItem(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 10, 10, 50, 14, 5, 0x80, u"One");
    t.AddItem(WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 70, 10, 50, 14, 6, 0x80, u"Two");
    t.AddItem(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 10, 30, 100, 12, 7, 0x81, u"text");
    t.AddItem(WS_CHILD | WS_VISIBLE, 0, 10, 50, 100, 8, 8, 0x82, u"label");
    // With no dialog procedure, the answers below come from the default dialog handling.
    HWND d = CreateDialogIndirectParamW(nullptr, t.Get(), top, nullptr, 0);
    ASSERT_NE(nullptr, d);
    // The class numbers 0x80, 0x81 and 0x82 in the template must come out as the standard Button,
    // Edit and Static classes.
    const struct {
        int id;
        const char16_t* cls;
    } kinds[] = {{5, u"Button"}, {6, u"Button"}, {7, u"Edit"}, {8, u"Static"}};
    for (const auto& k : kinds) {
        WCHAR name[32] = {};
        ASSERT_NE(nullptr, GetDlgItem(d, k.id));
        GetClassNameW(GetDlgItem(d, k.id), name, 32);
        EXPECT_EQ(std::u16string(k.cls), name);
    }
    WCHAR text[16] = {};
    GetWindowTextW(GetDlgItem(d, 7), text, 16);
    EXPECT_EQ(std::u16string(u"text"), text);
    // The low word is the id of the default button, here 6, and the high word is the flag that
    // says there is one.
    EXPECT_EQ(MAKELRESULT(6, DC_HASDEFID), SendMessageW(d, DM_GETDEFID, 0, 0));
    // The dialog gives its edits the window colour, its buttons the face colour.
    HDC dc = GetDC(d);
    EXPECT_EQ((LRESULT)GetSysColorBrush(COLOR_WINDOW),
              SendMessageW(d, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)GetDlgItem(d, 7)));
    EXPECT_EQ((LRESULT)GetSysColorBrush(COLOR_3DFACE),
              SendMessageW(d, WM_CTLCOLORBTN, (WPARAM)dc, (LPARAM)GetDlgItem(d, 5)));
    ReleaseDC(d, dc);
    // The old default becomes plain before the new one is set, so the dialog does not have two at
    // once.
    SendMessageW(GetDlgItem(d, 6), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendMessageW(GetDlgItem(d, 5), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(MAKELRESULT(5, DC_HASDEFID), SendMessageW(d, DM_GETDEFID, 0, 0));
    // BM_SETSTYLE replaces the button type and must leave WS_CHILD and WS_VISIBLE as they were.
    EXPECT_EQ((LONG)(WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON),
              GetWindowLongW(GetDlgItem(d, 5), GWL_STYLE));
    DestroyWindow(d);
}

TEST_F(ButtonTest, NotifyStyleReportsFocusAndDoubleClicks) {
    HWND b = Button(BS_PUSHBUTTON | BS_NOTIFY);
    HWND plain = Button(BS_PUSHBUTTON);
    SetFocus(b);
    SetFocus(plain);
    SetFocus(b);
    // Moving the focus to plain gives b its BN_KILLFOCUS. Plain gained and lost the focus as well
    // but lacks BS_NOTIFY, so it reports nothing.
    EXPECT_EQ((std::vector<UINT>{BN_SETFOCUS, BN_KILLFOCUS, BN_SETFOCUS}), Commands(b));
    EXPECT_TRUE(Commands(plain).empty());
    // A radio button's double click is no second click.
    HWND radio = Make(u"Button", BS_RADIOBUTTON | WS_VISIBLE, 10, 100, 80, 24, 8);
    uitest::ClearLog();
    Press(radio, 5, 5);
    Release(radio, 5, 5);
    // Press and Release are used directly because Click would advance the clock. With time
    // standing still and the same point, this press counts as a double click.
    Press(radio, 5, 5);
    Release(radio, 5, 5);
    EXPECT_EQ((std::vector<UINT>{BN_CLICKED, BN_DOUBLECLICKED}), Commands(radio));
}

// A check or radio button's picture by the rule: the brush, the mark, the label.
void MarkPicture(HDC dc, int w, int h, const RECT& box, UINT state, const RECT& room) {
    RECT r{0, 0, w, h};
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    RECT b = box;
    DrawFrameControl(dc, &b, DFC_BUTTON, state);
    RECT t = room;
    // An opaque background would paint text cells over the brush, and the picture would differ
    // around the letters.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, u"OK", 2, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

// The pictures of the rule in button.cpp, drawn by the test with the same calls.
TEST_F(ButtonTest, PaintsTheRuleRectangles) {
    // Must match the size that Button gives its windows, as both pictures are compared pixel by
    // pixel.
    const int w = 80, h = 24;
    const struct {
        const char* what;
        DWORD style;
        bool pushed;
        bool focus;
        UINT check;
        std::function<void(HDC)> draw;
    } cases[] = {
        {"push", BS_PUSHBUTTON, false, false, 0,
         [&](HDC dc) {
             RECT r{0, 0, w, h};
             FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
             DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
             // The label is centred in the area two pixels inside the frame.
             RECT t{2, 2, w - 2, h - 2};
             SetBkMode(dc, TRANSPARENT);
             SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
             DrawTextW(dc, u"OK", 2, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
         }},
        {"default pushed with focus", BS_DEFPUSHBUTTON, true, true, 0,
         [&](HDC dc) {
             RECT r{0, 0, w, h};
             FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
             // A default button has a one-pixel frame around it, and the rest of the picture moves
             // in by one, leaving r at 1,1 to 79,23.
             FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
             InflateRect(&r, -1, -1);
             RECT f = r;
             DrawFrameControl(dc, &f, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
             // Pushed, the label's area moves one pixel right and down: 4,4 to 78,22 instead of
             // 3,3 to 77,21.
             RECT t{r.left + 3, r.top + 3, r.right - 1, r.bottom - 1};
             SetBkMode(dc, TRANSPARENT);
             SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
             DrawTextW(dc, u"OK", 2, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
             // The focus rectangle does not follow that shift; it lies three pixels inside r, at
             // 4,4 to 76,20.
             InflateRect(&r, -3, -3);
             DrawFocusRect(dc, &r);
         }},
        {"checked box, label left", BS_CHECKBOX | BS_LEFTTEXT, false, false, 1,
         [&](HDC dc) {
             // The 13-pixel box sits at the right edge, at 67,5 to 80,18, since half of the spare
             // 11 pixels rounds down to 5. The label's area ends at 63, four pixels short of the
             // box.
             MarkPicture(dc, w, h, RECT{w - 13, (h - 13) / 2, w, (h - 13) / 2 + 13},
                         DFCS_BUTTONCHECK | DFCS_CHECKED, RECT{0, 0, w - 17, h});
         }},
        {"radio with focus", BS_RADIOBUTTON, false, true, 0,
         [&](HDC dc) {
             MarkPicture(dc, w, h, RECT{0, (h - 13) / 2, 13, (h - 13) / 2 + 13}, DFCS_BUTTONRADIO,
                         RECT{17, 0, w, h});
             // The fixed font: 8 × 16 per character.
             RECT f{17 - 1, (h - 16) / 2 - 1, 17 + 16 + 1, (h - 16) / 2 + 16 + 1};
             DrawFocusRect(dc, &f);
         }},
        {"group", BS_GROUPBOX, false, false, 0,
         [&](HDC dc) {
             RECT r{0, 0, w, h};
             FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
             // The frame starts at half the height of the 16-pixel caption, so its top edge runs
             // through the middle of the text.
             RECT frame{0, 8, w, h};
             DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
             // Clears a gap in the frame from 8 to 28. The caption runs from 10 to 26, which
             // leaves two pixels free on either side.
             RECT room{8, 0, 8 + 16 + 4, 16};
             FillRect(dc, &room, GetSysColorBrush(COLOR_3DFACE));
             RECT t{10, 0, 8 + 16 + 2, 16};
             SetBkMode(dc, TRANSPARENT);
             SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
             DrawTextW(dc, u"OK", 2, &t, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND b = Button(c.style);
        if (c.focus) SetFocus(b);
        if (c.pushed) SendMessageW(b, BM_SETSTATE, TRUE, 0);
        SendMessageW(b, BM_SETCHECK, c.check, 0);
        // Asks for a complete repaint, so the picture does not depend on what the focus, push and
        // check messages drew on their own.
        InvalidateRect(b, nullptr, TRUE);
        const auto got = Pixels(b);
        const auto want = ctltest::Drawn(w, h, c.draw);
        EXPECT_EQ("", ctltest::Difference(got, want, w));
        DestroyWindow(b);
    }
}

TEST_F(ButtonTest, ColoursComeFromTheParentBeforePainting) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM w, LPARAM, LRESULT* r) {
        // A check box asks for its colours with WM_CTLCOLORSTATIC, unlike the owner-drawn button,
        // which sends WM_CTLCOLORBTN.
        if (msg != WM_CTLCOLORSTATIC) return false;
        SetTextColor((HDC)w, RGB(0, 0, 255));
        *r = (LRESULT)red;
        return true;
    });
    HWND box = Button(BS_CHECKBOX, u"");
    const auto px = Pixels(box);
    // Left of the box and beside it: the parent's brush.
    EXPECT_EQ(0xFF0000u, px[80 * 1 + 70]);
    DeleteObject(red);
}

LRESULT CALLBACK OwnEditProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // A marker the standard edit control does not give, so the answer shows which class a window
    // belongs to.
    if (msg == WM_GETDLGCODE) return 0x4242;
    return DefWindowProcW(h, msg, w, l);
}

TEST_F(ButtonTest, AProgramsOwnClassOfAControlsNameComesFirst) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnEditProc;
    wc.lpszClassName = u"EDIT";
    ASSERT_NE(0, RegisterClassW(&wc));
    // Class names ignore case: "Edit" finds the program's "EDIT" before the standard class of that
    // name.
    HWND mine = Make(u"Edit", 0, 0, 0, 10, 10);
    EXPECT_EQ(0x4242, SendMessageW(mine, WM_GETDLGCODE, 0, 0));
    // A class cannot be unregistered while a window of it exists.
    DestroyWindow(mine);
    ASSERT_TRUE(UnregisterClassW(u"EDIT", nullptr));
    // With the program's class gone, the same name leads to the standard control again, and its
    // class name reads "Edit" however the caller spelled it.
    HWND standard = Make(u"edit", 0, 0, 0, 10, 10);
    EXPECT_NE(0x4242, SendMessageW(standard, WM_GETDLGCODE, 0, 0));
    WCHAR name[16] = {};
    GetClassNameW(standard, name, 16);
    EXPECT_EQ(std::u16string(u"Edit"), name);
    // The layer's own classes stay.
    EXPECT_FALSE(UnregisterClassW(u"Button", nullptr));
}

} // namespace
