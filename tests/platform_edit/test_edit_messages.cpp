// The edit window's message interface, its private messages and creation forms.
#include <algorithm>

#include <gtest/gtest.h>

#include <xeport/imm.h>

#include "edit_fixture.h"

using namespace edittest;

namespace {
// Adds nothing to the fixture; it gives these tests a suite name of their own.
struct MessageTest : EditTest {};
} // namespace

TEST_F(MessageTest, SetSelForms) {
    Make(0, WS_EX_CLIENTEDGE, u"0123456789");
    // The order of the cases matters: -1 as the start collapses the selection at the caret, which
    // the case before left at 10. A reversed pair is sorted, so 5,2 becomes 2,5, and an end of 99
    // is cut to the length, 10. An end of -1 means everything when the start is 0, but 3,-1 gives
    // an empty selection at 3.
    struct Case {
        int start, end;
        int anchor, caret;
    } cases[] = {
        {0, -1, 0, 10},  // everything
        {-1, 0, 10, 10}, // removed, the caret stays
        {5, 2, 2, 5},    {3, -1, 3, 3}, {4, 99, 4, 10},
    };
    for (const Case& c : cases) {
        Select(c.start, c.end);
        EXPECT_EQ(Anchor(), c.anchor) << c.start << "," << c.end;
        EXPECT_EQ(Caret(), c.caret) << c.start << "," << c.end;
    }
    Select(2, 6);
    DWORD s = 0, e = 0;
    // The range comes back twice: through the two pointers and packed in the result, start in the
    // low word and end in the high word.
    EXPECT_EQ(edit->SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e), MAKELONG(2, 6));
    EXPECT_EQ(s, 2u);
    EXPECT_EQ(e, 6u);
    EXPECT_EQ(edit->SendMessage(EM_GETSEL, 0, 0), MAKELONG(2, 6)); // null pointers skipped
    int a = 0, b = 0;
    edit->GetSel(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 6);
    edit->SetSel(MAKELONG(1, 3));
    EXPECT_EQ(edit->GetSel(), (DWORD)MAKELONG(1, 3));
}

TEST_F(MessageTest, LimitText) {
    Make();
    // A limit of 0 stands for 0xffff, and lParam chooses the unit: zero for bytes, anything else
    // for characters.
    struct Case {
        WPARAM limit;
        LPARAM inChars;
        int want, inBytes;
    } cases[] = {{0, 0, 0xffff, 1}, {0, 1, 0xffff, 0}, {12, 0, 12, 1}, {7, 1, 7, 0}};
    for (const Case& c : cases) {
        edit->SendMessage(EM_LIMITTEXT, c.limit, c.inChars);
        EXPECT_EQ(edit->SendMessage(EM_GETLIMITTEXT), c.want);
        EXPECT_EQ(edit->GetLimitText(), c.want);
        edit->SetWindowText(u"abc");
        // "abc" is three long whether bytes or characters are counted, so one formula serves each
        // case; with a limit of 12, 9 are left.
        EXPECT_EQ(edit->GetExtraLength(), c.want - 3);
    }
}

TEST_F(MessageTest, FormattingRectangleFromMargins) {
    Make(0, WS_EX_CLIENTEDGE, u"", 200, 24); // client 196 x 20
    int m[4] = {2, 1, 2, 1};
    // EM_SETRECT takes four margins here, not a rectangle. EM_GETRECT answers with the rectangle
    // they leave: the right edge is 196 - 2 = 194 and the bottom is 20 - 1 = 19.
    EXPECT_EQ(edit->SendMessage(EM_SETRECT, 0, (LPARAM)m), 0);
    RECT r{};
    edit->SendMessage(EM_GETRECT, 0, (LPARAM)&r);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 194);
    EXPECT_EQ(r.bottom, 19);
    int n[4] = {4, 0, 6, 0};
    // The first value is the left margin and the third is the right one: 196 - 6 = 190.
    edit->SendMessage(XEEM_SETRECTNP, 0, (LPARAM)n);
    edit->GetRect(&r);
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.right, 190);
    edit->SetMargins(3, 5);
    EXPECT_EQ(edit->GetMargins(), (DWORD)MAKELONG(3, 5));
    // Null pointers are ignored.
    EXPECT_EQ(edit->SendMessage(EM_SETRECT, 0, 0), 0);
    EXPECT_EQ(edit->SendMessage(XEEM_SETRECTNP, 0, 0), 0);
    EXPECT_EQ(edit->SendMessage(EM_GETRECT, 0, 0), 0);
    edit->GetRect(&r);
    // Still the 3 from SetMargins, so the calls with null pointers changed nothing.
    EXPECT_EQ(r.left, 3);
}

TEST_F(MessageTest, GetTextCopiesWithinTheBuffer) {
    Make(0, WS_EX_CLIENTEDGE, u"0123456789");
    WCHAR buf[8];
    std::fill(std::begin(buf), std::end(buf), u'#');
    // The size of 4 includes the terminator: three characters and a zero are written, 3 is
    // returned, and buf[4] keeps its filler.
    EXPECT_EQ(edit->SendMessage(WM_GETTEXT, 4, (LPARAM)buf), 3);
    EXPECT_EQ(std::u16string(buf), u"012");
    EXPECT_EQ(buf[4], u'#');
    EXPECT_EQ(edit->SendMessage(WM_GETTEXT, 0, (LPARAM)buf), 0);
    EXPECT_EQ(buf[0], u'0'); // nothing written
    EXPECT_EQ(edit->SendMessage(WM_GETTEXT, 4, 0), 0);
    EXPECT_EQ(edit->SendMessage(WM_GETTEXTLENGTH), 10);
    // EM_GETLINE reads the size of the buffer from its first element, so the 5 has to be there
    // before the call. The size includes the terminator, which leaves four characters.
    WCHAR line[8] = {5};
    EXPECT_EQ(edit->SendMessage(EM_GETLINE, 0, (LPARAM)line), 4);
    EXPECT_EQ(std::u16string(line), u"0123");
    // A size of 0 still leaves an empty string in line, unlike WM_GETTEXT above, which does not
    // touch the buffer.
    EXPECT_EQ(edit->GetLine(0, line, 0), 0);
    EXPECT_EQ(line[0], 0);
    // The end is exclusive: 2 to 5 gives three characters.
    EXPECT_EQ(edit->GetSelText(2, 5), Xe_WString(u"234"));
}

// The steps build on one another: the caret is at 0 after WM_SETTEXT, so "xy" goes in front of
// "abc", and "z" follows at the new caret to make "xyzabc".
TEST_F(MessageTest, TextNotificationsAndModes) {
    Make();
    EXPECT_EQ(edit->SendMessage(WM_SETTEXT, 0, (LPARAM)u"abc"), 1);
    EXPECT_EQ(Notices(), (std::vector<WORD>{EN_CHANGE, EN_UPDATE}));
    EXPECT_EQ(Caret(), 0);
    edit->ReplaceSel(u"xy");
    EXPECT_EQ(Text(), u"xyabc");
    EXPECT_EQ(Notices(), (std::vector<WORD>{EN_CHANGE, EN_UPDATE}));
    // Without TRUE, ReplaceSel changes the text but does not make undo available.
    EXPECT_FALSE(edit->CanUndo());
    edit->ReplaceSel(u"z", TRUE);
    EXPECT_TRUE(edit->CanUndo());
    edit->EmptyUndoBuffer();
    EXPECT_FALSE(edit->CanUndo());
    edit->SetModify(TRUE);
    EXPECT_TRUE(edit->GetModify());
    // Read-only is a state apart from the window style, so code that wants to know it cannot rely
    // on ES_READONLY.
    EXPECT_EQ(edit->SendMessage(EM_SETREADONLY, 1), 1);
    edit->ReplaceSel(u"q");
    EXPECT_EQ(Text(), u"xyzabc");
    EXPECT_EQ(edit->GetStyle() & ES_READONLY, 0u); // the style stays
    edit->SetReadOnly(FALSE);
    edit->SetPasswordChar(u'#');
    EXPECT_EQ(edit->GetPasswordChar(), u'#');
    EXPECT_EQ(edit->SendMessage(WM_GETDLGCODE), DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS);
    EXPECT_EQ(edit->SendMessage(EM_FMTLINES, 1), 1);
    EXPECT_EQ(edit->SendMessage(EM_SETTABSTOPS, 1), 0);
    EXPECT_EQ(edit->SendMessage(WM_GETFONT), (LRESULT)font);
}

TEST_F(MessageTest, AlignmentMessageSetsTheStyle) {
    Make(0, WS_EX_CLIENTEDGE, u"ab");
    // The low nibble picks the style, 1 for ES_CENTER and 2 for ES_RIGHT; the high nibble is kept
    // and returned but sets neither bit.
    edit->SetAlign(0x21);
    EXPECT_EQ(edit->GetAlign(), 0x21);
    EXPECT_EQ(edit->GetStyle() & (ES_CENTER | ES_RIGHT), (DWORD)ES_CENTER);
    EXPECT_EQ(edit->GetAlign(), 0x21); // the style update keeps the high nibble
    // Two characters of 8 pixels and one more pixel make 17, so the text starts at (196 - 17) / 2
    // = 89 after integer division.
    EXPECT_EQ(At(0).x, (196 - 17) / 2);
    edit->SetAlign(2);
    EXPECT_EQ(edit->GetStyle() & (ES_CENTER | ES_RIGHT), (DWORD)ES_RIGHT);
    edit->SetAlign(0);
    EXPECT_EQ(edit->GetStyle() & (ES_CENTER | ES_RIGHT), 0u);
}

TEST_F(MessageTest, StyleChangesFilterTheText) {
    Make(0, WS_EX_CLIENTEDGE, u"ab12");
    Notices();
    // Adding ES_NUMBER filters the text already in the window, and does so without a notice,
    // although the text changes.
    SetWindowLongW(H(), GWL_STYLE, (LONG)(edit->GetStyle() | ES_NUMBER));
    EXPECT_EQ(Text(), u"12");
    EXPECT_TRUE(Notices().empty());
    SetWindowLongW(H(), GWL_STYLE, (LONG)(edit->GetStyle() | ES_UPPERCASE));
    edit->SetWindowText(u"7");
    EXPECT_EQ(Text(), u"7");
}

TEST_F(MessageTest, ImeModes) {
    Make();
    DWORD c = 0, s = 0;
    // Both pointers are needed; with one of them null the message returns 0.
    EXPECT_EQ(edit->SendMessage(XEEM_GETIMEMODE, (WPARAM)&c, 0), 0);
    // Without the focus no context was taken: the stored modes.
    EXPECT_EQ(edit->SetImeMode(IME_CMODE_NATIVE, IME_SMODE_NONE), 1);
    EXPECT_EQ(edit->GetImeMode(&c, &s), 1);
    EXPECT_EQ(c, (DWORD)IME_CMODE_NATIVE);
    EXPECT_EQ(s, (DWORD)IME_SMODE_NONE);
    // From here on there is an input context, so the modes reach the input method: setting the
    // native mode has to open it as well.
    SetFocus(H());
    EXPECT_TRUE(edit->SetImeMode(IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE, IME_SMODE_AUTOMATIC));
    HIMC imc = ImmGetContext(H());
    EXPECT_TRUE(ImmGetOpenStatus(imc));
    EXPECT_TRUE(edit->GetImeMode(&c, &s));
    EXPECT_EQ(c, (DWORD)(IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE));
}

// The ways of creating a window differ in what isRTL reports. CreateEx with a RECT takes it from
// the extended style, and a later style change updates it. Create, and CreateEx with separate
// coordinates, leave it 0 even when the window has WS_EX_LAYOUTRTL.
TEST_F(MessageTest, CreationFormsAndTheirRecords) {
    CWnd* p = CWnd::FromHandle(parent);
    Xe_EditBase viaCreate;
    ASSERT_TRUE(viaCreate.Create(nullptr, u"x", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, p, 3));
    SetWindowLongW(viaCreate.m_hWnd, GWL_EXSTYLE, WS_EX_LAYOUTRTL);
    EXPECT_EQ(Xe_EditBase::isRTL(&viaCreate), 0);
    WCHAR cls[16] = {0};
    GetClassNameW(viaCreate.m_hWnd, cls, 16);
    EXPECT_EQ(std::u16string(cls), u"EditPell");

    Xe_EditBase seven;
    ASSERT_TRUE(seven.CreateEx(WS_EX_LAYOUTRTL, u"", WS_CHILD, RECT{0, 0, 50, 20}, p, 4));
    EXPECT_EQ(Xe_EditBase::isRTL(&seven), 1);
    SetWindowLongW(seven.m_hWnd, GWL_EXSTYLE, 0);
    EXPECT_EQ(Xe_EditBase::isRTL(&seven), 0); // refreshed by the style update

    Xe_EditBase ten;
    ASSERT_TRUE(ten.CreateEx(WS_EX_LAYOUTRTL, u"t", WS_CHILD, 0, 0, 50, 20, parent, (HMENU)5));
    EXPECT_EQ(Xe_EditBase::isRTL(&ten), 0);
    EXPECT_EQ(ten.GetText(), Xe_WString(u"t")); // no display runs while unfocused

    Xe_EditBase plain;
    ASSERT_TRUE(plain.Create(WS_CHILD, RECT{0, 0, 50, 20}, p, 6));
    // The short form of Create is given no extended style and adds the client edge itself.
    EXPECT_TRUE(plain.GetExStyle() & WS_EX_CLIENTEDGE);
    // The base answers the colour message with 0.
    EXPECT_EQ(plain.GetDrawColor(17), 0u);
    EXPECT_EQ(plain.GetRemoveCRLF(), 0);
}

TEST_F(MessageTest, ScrollingAMultiLineWindow) {
    Make(ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE, u"1\n2\n3\n4\n5\n6", 100,
         36);
    // 32 pixels of view hold two lines of six: the bar runs 0 to 4 with a page of 2.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(H(), SB_VERT, &si));
    EXPECT_EQ(si.nMax, 4);
    EXPECT_EQ(si.nPage, 2u);
    // The high word 1 reports success and the low word holds the lines moved.
    EXPECT_EQ(edit->SendMessage(EM_SCROLL, SB_LINEDOWN), 0x10001);
    EXPECT_EQ(edit->GetFirstVisibleLine(), 1);
    EXPECT_EQ(edit->SendMessage(EM_LINESCROLL, 0, 10), 1);
    EXPECT_EQ(edit->SendMessage(EM_GETTHUMB), 3); // the last whole page
    // A page is two lines, so the view goes from 3 back to 1; the low word holds -2 as 16 bits,
    // 0xfffe.
    EXPECT_EQ(edit->SendMessage(EM_SCROLL, SB_PAGEUP), 0x10000 + (WORD)(short)-2);
    EXPECT_EQ(edit->SendMessage(EM_SCROLL, 99), 0);
    SetFocus(H());
    Select(10, 10);
    Key(VK_PRIOR);
    EXPECT_EQ(edit->Buffer().m_Caret.m_Line, 3);
}

TEST_F(MessageTest, EachLayoutPassDecidesTheBarsOnce) {
    // 37 x 20 of client and margins that leave a view of 33 x -4 for 65 pixels of text:
    // the vertical bar is needed; once shown it narrows the view so that the horizontal
    // bar is needed, which lowers the view until the vertical bar is not, and hiding it
    // widens the view until the horizontal bar is not. Deciding again on every WM_SIZE
    // that a bar brings flips them without end.
    Make(WS_HSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, u"abcdefgh", 41, 24);
    int margins[4] = {0, 24, 4, 0};
    // The margins are the same in each pass; what differs is the bars shown when it starts. Each
    // pass decides once from there, so the result alternates and does not settle.
    struct Pass {
        bool h, v;
    } passes[] = {{false, true}, {true, false}, {false, true}};
    for (const Pass& p : passes) {
        // Emptied for each pass, so the count of WM_SIZE below covers this pass alone.
        edit->seen.clear();
        edit->SendMessage(EM_SETRECT, 0, (LPARAM)margins);
        const LONG style = GetWindowLongW(H(), GWL_STYLE);
        EXPECT_EQ((style & WS_HSCROLL) != 0, p.h);
        EXPECT_EQ((style & WS_VSCROLL) != 0, p.v);
        // The view follows the client area the pass left, bars and all.
        RECT rc;
        GetClientRect(H(), &rc);
        EXPECT_EQ(edit->Screen().m_ViewWidth, rc.right - 4);
        EXPECT_EQ(edit->Screen().m_ViewHeight, rc.bottom - 24);
        // One WM_SIZE for each of the two bars that may change; more would mean that a size
        // message had started another decision.
        EXPECT_LE(std::count(edit->seen.begin(), edit->seen.end(), (UINT)WM_SIZE), 2);
    }
}
