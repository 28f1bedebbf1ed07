// The standard controls of the layer driven by random input: a control of a kind
// and style the bytes choose, then messages of its own with random arguments
// (buffers where a message writes), keys, characters, clicks and drags, pastes of
// any text and new window texts. After every step the control's answers stay in
// range: selections and carets within the text, lines that start in order,
// positions within their ranges, selected buttons and items among those there are.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <xeport/btnctl.h>
#include <xeport/clipboard.h>
#include <xeport/clock.h>
#include <xeport/commctrl.h>
#include <xeport/editctl.h>
#include <xeport/gditools.h>
#include <xeport/icon.h>
#include <xeport/listctl.h>
#include <xeport/staticctl.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>

#include "fuzz_input.h"
#include "fuzz_window.h"

namespace {

// Hides the base class's text with a version that favours characters the controls treat specially.
struct Reader : FuzzReader {
    std::u16string text(size_t max) {
        // A byte chooses the length, but each unit needs two bytes of input, so half of what is
        // left is the ceiling. With max 40, a byte of 100 gives 100 % 41 = 18 units, or 5 if only
        // 10 bytes remain.
        const size_t len = std::min<size_t>(byte() % (max + 1), (n - at) / 2);
        std::u16string s(len, u'\0');
        // Letters, blanks and line breaks are the interesting part; any unit may come.
        static const char16_t common[] = u"ab \t\r\n\xD83D\xDE00\x00E9-.";
        for (size_t i = 0; i < len; ++i) {
            const uint16_t w = word();
            // The top bit selects the table, whose 11 units are counted without the closing zero:
            // 0x8001 is 32769, and 32769 % 11 = 0 gives 'a'. The two halves of the surrogate pair
            // are separate entries, so lone halves occur. Other values are used as they are,
            // except that 0 becomes 1, which keeps a zero from cutting the text short when it is
            // passed as a C string.
            s[i] = (w & 0x8000) ? common[w % (sizeof common / 2 - 1)] : (char16_t)(w ? w : 1);
        }
        return s;
    }
};

// One top-level window serves the whole process. Its children are made and destroyed by each
// input, so nothing of a run may be left in it.
HWND Parent() {
    static HWND h = FuzzTopWindow(u"XeFuzzControlParent", DefWindowProcW, 400, 300);
    return h;
}

void Pump() {
    FuzzPump();
}

void Fail() {
    std::abort();
}

int TextLength(HWND h) {
    return (int)SendMessageW(h, WM_GETTEXTLENGTH, 0, 0);
}

// Used for the Edit kind and also, through CheckCombo, for the edit part of a combo box.
void CheckEdit(HWND h) {
    const int len = TextLength(h);
    DWORD a = 0, b = 0;
    SendMessageW(h, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    if (a > b || (int)b > len) Fail();
    const int lines = (int)SendMessageW(h, EM_GETLINECOUNT, 0, 0);
    // Line starts are distinct positions from 0 to len, which allows at most len + 1 lines. An
    // empty text still has one line.
    if (lines < 1 || lines > len + 1) Fail();
    // Starting from -1 lets the first line begin at 0 while later starts must strictly grow. In a
    // multiline "a\r\nb" the starts are 0 and 3. Only the first 64 lines are asked for, to bound
    // the work of a step.
    int before = -1;
    for (int i = 0; i < lines && i < 64; ++i) {
        const int start = (int)SendMessageW(h, EM_LINEINDEX, (WPARAM)i, 0);
        if (start <= before || start > len) Fail();
        before = start;
    }
    // A single-line edit answers with its first visible character instead of a line number, so the
    // limit here is the text length and not the line count.
    const LRESULT first = SendMessageW(h, EM_GETFIRSTVISIBLELINE, 0, 0);
    if (first < 0 || first > len) Fail();
    // One unit more than the length makes room for the closing zero, which WM_GETTEXT does not
    // count in its answer. The copy must therefore be exactly as long as WM_GETTEXTLENGTH said.
    std::u16string t((size_t)len + 1, u'\0');
    if ((int)SendMessageW(h, WM_GETTEXT, t.size(), (LPARAM)t.data()) != len) Fail();
}

void CheckButton(HWND h) {
    const LRESULT s = SendMessageW(h, BM_GETSTATE, 0, 0);
    // No bit outside these four may appear. The mask alone would accept checked and indeterminate
    // together, which is 1 | 2 = 3; the next test rejects that, as a check state is 0, 1 or 2.
    if (s & ~(LRESULT)(BST_CHECKED | BST_INDETERMINATE | BST_PUSHED | BST_FOCUS)) Fail();
    if (SendMessageW(h, BM_GETCHECK, 0, 0) > BST_INDETERMINATE) Fail();
}

// Also applied by CheckCombo to the list inside a combo box, so the rules must hold for both.
void CheckList(HWND h) {
    const LRESULT n = SendMessageW(h, LB_GETCOUNT, 0, 0);
    if (n < 0) Fail();
    const LRESULT cur = SendMessageW(h, LB_GETCURSEL, 0, 0);
    // An empty list is given a limit of 1, so that index 0 passes as well as -1. With three items
    // the selection may be -1 to 2. The caret test below has the same limit but no -1, so an empty
    // list must report its caret as 0.
    if (cur < -1 || cur >= (n ? n : 1)) Fail();
    const LRESULT caret = SendMessageW(h, LB_GETCARETINDEX, 0, 0);
    if (caret < 0 || caret >= (n ? n : 1)) Fail();
    const LRESULT top = SendMessageW(h, LB_GETTOPINDEX, 0, 0);
    if (top < 0 || top > n) Fail();
    const LRESULT sel = SendMessageW(h, LB_GETSELCOUNT, 0, 0);
    // A single-selection list answers LB_ERR, as the count has a meaning only with multiple
    // selection.
    if (sel != LB_ERR && (sel < 0 || sel > n)) Fail();
    for (LRESULT i = 0; i < n && i < 16; ++i)
        if (SendMessageW(h, LB_GETTEXTLEN, (WPARAM)i, 0) < 0) Fail();
}

void CheckCombo(HWND h) {
    const LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0);
    if (n < 0) Fail();
    const LRESULT cur = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (cur < -1 || cur >= (n ? n : 1)) Fail();
    // The structure's size has to be filled in before the call, or GetComboBoxInfo refuses it.
    COMBOBOXINFO info{sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
    if (!GetComboBoxInfo(h, &info) || !IsWindow(info.hwndList)) Fail();
    // The edit part is checked only when the control reports one; the list, by contrast, must
    // exist in every combo style.
    if (info.hwndItem) CheckEdit(info.hwndItem);
    const bool dropped = SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0) != 0;
    if (dropped && !IsWindowVisible(info.hwndList)) Fail();
    CheckList(info.hwndList);
}

void CheckUpDown(HWND h) {
    int lo = 0, hi = 0;
    SendMessageW(h, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
    const int pos = (int)SendMessageW(h, UDM_GETPOS32, 0, 0);
    // The limits may be given in reverse, with the lower one above the upper. For a range of 100
    // to 0 the position 40 is valid, so the bounds are sorted before the comparison.
    if (pos < std::min(lo, hi) || pos > std::max(lo, hi)) Fail();
    const HWND buddy = (HWND)SendMessageW(h, UDM_GETBUDDY, 0, 0);
    if (buddy && !IsWindow(buddy)) Fail();
}

void CheckProgress(HWND h) {
    // The wParam chooses the limit that comes back: TRUE asks for the low one and FALSE for the
    // high one. They are sorted below, as in CheckUpDown.
    const int lo = (int)SendMessageW(h, PBM_GETRANGE, TRUE, 0);
    const int hi = (int)SendMessageW(h, PBM_GETRANGE, FALSE, 0);
    const int pos = (int)SendMessageW(h, PBM_GETPOS, 0, 0);
    if (pos < std::min(lo, hi) || pos > std::max(lo, hi)) Fail();
}

void CheckTab(HWND h) {
    const LRESULT n = SendMessageW(h, TCM_GETITEMCOUNT, 0, 0);
    if (n < 0) Fail();
    // Both use -1 for no tab. With no items that is the only answer that passes, unlike the list
    // box's index 0.
    for (UINT q : {TCM_GETCURSEL, TCM_GETCURFOCUS}) {
        const LRESULT i = SendMessageW(h, q, 0, 0);
        if (i < -1 || i >= n) Fail();
    }
    if (SendMessageW(h, TCM_GETROWCOUNT, 0, 0) < 1) Fail();
    for (LRESULT i = 0; i < n && i < 16; ++i) {
        RECT r;
        // An empty rectangle is accepted, as tabs may have no room in a tiny control; one turned
        // inside out is not.
        if (!SendMessageW(h, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&r) || r.right < r.left || r.bottom < r.top)
            Fail();
    }
}

void CheckListView(HWND h) {
    const LRESULT n = SendMessageW(h, LVM_GETITEMCOUNT, 0, 0);
    if (n < 0) Fail();
    for (LPARAM flags : {LVNI_FOCUSED, LVNI_SELECTED}) {
        // Starting from -1 searches from the first item, so the answer is the first item with that
        // state, or -1 when there is none.
        const LRESULT i = SendMessageW(h, LVM_GETNEXTITEM, (WPARAM)-1, flags);
        if (i < -1 || i >= n) Fail();
    }
    const LRESULT mark = SendMessageW(h, LVM_GETSELECTIONMARK, 0, 0);
    if (mark < -1 || mark >= n) Fail();
    const LRESULT selected = SendMessageW(h, LVM_GETSELECTEDCOUNT, 0, 0);
    if (selected < 0 || selected > n) Fail();
    const LRESULT topIndex = SendMessageW(h, LVM_GETTOPINDEX, 0, 0);
    if (topIndex < 0 || topIndex > n) Fail();
    for (LRESULT i = 0; i < n && i < 16; ++i) {
        // The left field is an input here: it names the part of the item whose rectangle is
        // wanted, and the control then overwrites all four fields.
        RECT r{LVIR_BOUNDS, 0, 0, 0};
        if (!SendMessageW(h, LVM_GETITEMRECT, (WPARAM)i, (LPARAM)&r) || r.right < r.left || r.bottom < r.top)
            Fail();
    }
}

void CheckHeader(HWND h) {
    const LRESULT n = SendMessageW(h, HDM_GETITEMCOUNT, 0, 0);
    if (n < 0) Fail();
    // The order must be a permutation of 0 to n - 1. For three items 2, 0, 1 passes, while 0, 0, 2
    // fails at the second 0 because seen already holds it. An empty header is not asked, as the
    // vector then has no storage to offer.
    std::vector<int> order((size_t)n);
    if (n && !SendMessageW(h, HDM_GETORDERARRAY, (WPARAM)n, (LPARAM)order.data())) Fail();
    std::vector<bool> seen((size_t)n);
    for (int o : order) {
        if (o < 0 || o >= n || seen[(size_t)o]) Fail();
        seen[(size_t)o] = true;
    }
}

void CheckStatus(HWND h) {
    const LRESULT parts = SendMessageW(h, SB_GETPARTS, 0, 0);
    // A status bar has at least one part, and 256 is the most it supports.
    if (parts < 1 || parts > 256) Fail();
    // In simple mode the bar shows a single part whatever number was set, so only the first
    // rectangle is asked for.
    const LRESULT shown = SendMessageW(h, SB_ISSIMPLE, 0, 0) ? 1 : parts;
    for (LRESULT i = 0; i < shown; ++i) {
        RECT r;
        if (!SendMessageW(h, SB_GETRECT, (WPARAM)i, (LPARAM)&r) || r.right < r.left) Fail();
    }
}

// One row of the table that steers a run: the class to create, the style values and messages that
// bytes pick by index, and the check made after each step. Styles and messages must not be empty,
// because their sizes are used as divisors.
struct Kind {
    const char16_t* cls;
    std::vector<DWORD> styles; // chosen from, and or-ed together
    // A message listed twice is drawn twice as often, which is how the inserting messages come up
    // enough to fill a control.
    std::vector<UINT> messages;
    // May be null for a kind without a check; the main loop then only makes sure that the window
    // still exists.
    void (*check)(HWND);
};

// Styles are values and not always single bits, so joining them can give another type:
// BS_AUTOCHECKBOX | BS_AUTO3STATE is 3 | 6 = 7, which is BS_GROUPBOX. Rows and their lists are
// picked by a byte modulo their length, so adding or moving an entry changes what a saved input
// does.
const Kind kKinds[] = {
    {u"Button",
     {BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTO3STATE, BS_AUTORADIOBUTTON,
      BS_GROUPBOX, BS_OWNERDRAW, BS_PUSHLIKE, BS_MULTILINE, BS_NOTIFY, BS_FLAT, BS_LEFTTEXT,
      BS_BITMAP},
     {BM_GETCHECK, BM_SETCHECK, BM_GETSTATE, BM_SETSTATE, BM_SETSTYLE, BM_CLICK, BM_GETIMAGE,
      WM_ENABLE, WM_GETDLGCODE, WM_KILLFOCUS, WM_CAPTURECHANGED},
     CheckButton},
    {u"Static",
     {SS_LEFT, SS_CENTER, SS_RIGHT, SS_SIMPLE, SS_ETCHEDFRAME, SS_GRAYRECT, SS_OWNERDRAW, SS_BITMAP,
      SS_NOTIFY, SS_NOPREFIX, SS_CENTERIMAGE, SS_ENDELLIPSIS, SS_SUNKEN},
     {STM_GETIMAGE, WM_ENABLE, WM_GETDLGCODE, WM_NCHITTEST},
     nullptr},
    {u"Edit",
     {ES_MULTILINE, ES_AUTOHSCROLL, ES_AUTOVSCROLL, ES_WANTRETURN, ES_READONLY, ES_CENTER, ES_RIGHT,
      ES_UPPERCASE, ES_LOWERCASE, ES_PASSWORD, ES_NUMBER, ES_NOHIDESEL, WS_HSCROLL, WS_VSCROLL},
     {EM_SETSEL,
      EM_GETSEL,
      EM_SCROLL,
      EM_LINESCROLL,
      EM_SCROLLCARET,
      EM_GETMODIFY,
      EM_SETMODIFY,
      EM_GETLINECOUNT,
      EM_LINEINDEX,
      EM_LINELENGTH,
      EM_REPLACESEL,
      EM_GETLINE,
      EM_LIMITTEXT,
      EM_CANUNDO,
      EM_UNDO,
      EM_LINEFROMCHAR,
      EM_SETTABSTOPS,
      EM_SETPASSWORDCHAR,
      EM_EMPTYUNDOBUFFER,
      EM_GETFIRSTVISIBLELINE,
      EM_SETREADONLY,
      EM_SETMARGINS,
      EM_GETMARGINS,
      EM_POSFROMCHAR,
      EM_CHARFROMPOS,
      EM_GETRECT,
      EM_SETRECT,
      EM_SETRECTNP,
      WM_CUT,
      WM_COPY,
      WM_PASTE,
      WM_CLEAR,
      WM_UNDO,
      WM_VSCROLL,
      WM_HSCROLL,
      WM_MOUSEWHEEL,
      WM_SETFOCUS,
      WM_KILLFOCUS,
      WM_GETDLGCODE},
     CheckEdit},
    {u"ListBox",
     {LBS_NOTIFY, LBS_SORT, LBS_MULTIPLESEL, LBS_EXTENDEDSEL, LBS_OWNERDRAWFIXED, LBS_HASSTRINGS,
      LBS_NOINTEGRALHEIGHT, LBS_USETABSTOPS, LBS_WANTKEYBOARDINPUT, LBS_DISABLENOSCROLL, LBS_NOSEL,
      WS_VSCROLL, WS_HSCROLL},
     {LB_ADDSTRING,
      LB_INSERTSTRING,
      LB_DELETESTRING,
      LB_RESETCONTENT,
      LB_SETSEL,
      LB_SETCURSEL,
      LB_GETSEL,
      LB_GETCURSEL,
      LB_GETTEXT,
      LB_GETTEXTLEN,
      LB_SELECTSTRING,
      LB_GETTOPINDEX,
      LB_FINDSTRING,
      LB_GETSELCOUNT,
      LB_GETSELITEMS,
      LB_SETTABSTOPS,
      LB_SETHORIZONTALEXTENT,
      LB_SETTOPINDEX,
      LB_GETITEMRECT,
      LB_GETITEMDATA,
      LB_SETITEMDATA,
      LB_SELITEMRANGE,
      LB_SETANCHORINDEX,
      LB_SETCARETINDEX,
      LB_SETITEMHEIGHT,
      LB_FINDSTRINGEXACT,
      LB_ITEMFROMPOINT,
      LB_SELITEMRANGEEX,
      LB_INITSTORAGE,
      WM_VSCROLL,
      WM_HSCROLL,
      WM_MOUSEWHEEL,
      WM_CHAR},
     CheckList},
    {u"ComboBox",
     {CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST, CBS_OWNERDRAWFIXED, CBS_AUTOHSCROLL, CBS_SORT,
      CBS_HASSTRINGS, CBS_UPPERCASE, CBS_DISABLENOSCROLL, WS_VSCROLL},
     {CB_ADDSTRING,       CB_INSERTSTRING,    CB_DELETESTRING,
      CB_RESETCONTENT,    CB_GETCOUNT,        CB_GETCURSEL,
      CB_SETCURSEL,       CB_GETLBTEXT,       CB_GETLBTEXTLEN,
      CB_FINDSTRING,      CB_SELECTSTRING,    CB_SHOWDROPDOWN,
      CB_GETITEMDATA,     CB_SETITEMDATA,     CB_GETDROPPEDCONTROLRECT,
      CB_SETITEMHEIGHT,   CB_GETITEMHEIGHT,   CB_SETEXTENDEDUI,
      CB_GETDROPPEDSTATE, CB_FINDSTRINGEXACT, CB_SETTOPINDEX,
      CB_SETDROPPEDWIDTH, CB_LIMITTEXT,       CB_GETEDITSEL,
      CB_SETEDITSEL,      CB_GETCOMBOBOXINFO, WM_CHAR,
      WM_KILLFOCUS},
     CheckCombo},
    {UPDOWN_CLASSW,
     {UDS_WRAP, UDS_SETBUDDYINT, UDS_ALIGNRIGHT, UDS_ALIGNLEFT, UDS_AUTOBUDDY, UDS_ARROWKEYS, UDS_HORZ,
      UDS_NOTHOUSANDS},
     {UDM_SETRANGE, UDM_GETRANGE, UDM_SETPOS, UDM_GETPOS, UDM_SETBUDDY, UDM_GETBUDDY, UDM_SETACCEL,
      UDM_GETACCEL, UDM_SETBASE, UDM_GETBASE, UDM_SETRANGE32, UDM_GETRANGE32, UDM_SETPOS32,
      UDM_GETPOS32, WM_ENABLE, WM_CAPTURECHANGED, WM_TIMER},
     CheckUpDown},
    {PROGRESS_CLASSW,
     {PBS_SMOOTH, PBS_VERTICAL, PBS_MARQUEE},
     {PBM_SETRANGE, PBM_SETPOS, PBM_DELTAPOS, PBM_SETSTEP, PBM_STEPIT, PBM_SETRANGE32, PBM_GETRANGE,
      PBM_GETPOS, PBM_SETBARCOLOR, PBM_SETMARQUEE, PBM_GETSTEP, PBM_GETBKCOLOR, PBM_GETBARCOLOR,
      PBM_SETBKCOLOR},
     CheckProgress},
    {WC_TABCONTROLW,
     {TCS_BOTTOM, TCS_VERTICAL, TCS_MULTILINE, TCS_FIXEDWIDTH, TCS_RAGGEDRIGHT, TCS_FOCUSONBUTTONDOWN,
      TCS_OWNERDRAWFIXED, TCS_BUTTONS, TCS_FLATBUTTONS, TCS_FOCUSNEVER, TCS_HOTTRACK},
     {TCM_INSERTITEMW, TCM_INSERTITEMW, TCM_SETITEMW,       TCM_GETITEMW,       TCM_DELETEITEM,
      TCM_DELETEALLITEMS, TCM_GETITEMRECT, TCM_GETCURSEL,      TCM_SETCURSEL,      TCM_HITTEST,
      TCM_SETITEMEXTRA, TCM_ADJUSTRECT,  TCM_SETITEMSIZE,    TCM_REMOVEIMAGE,    TCM_SETPADDING,
      TCM_GETROWCOUNT,  TCM_GETCURFOCUS, TCM_SETCURFOCUS,    TCM_SETMINTABWIDTH, TCM_DESELECTALL,
      TCM_HIGHLIGHTITEM, TCM_SETEXTENDEDSTYLE, TCM_GETITEMCOUNT, WM_HSCROLL, WM_SETFONT},
     CheckTab},
    {WC_LISTVIEWW,
     {LVS_REPORT, LVS_SMALLICON, LVS_LIST, LVS_SINGLESEL, LVS_SHOWSELALWAYS, LVS_SORTASCENDING,
      LVS_SORTDESCENDING, LVS_SHAREIMAGELISTS, LVS_NOLABELWRAP, LVS_AUTOARRANGE, LVS_ALIGNLEFT,
      LVS_OWNERDRAWFIXED, LVS_NOSCROLL, LVS_NOCOLUMNHEADER, LVS_NOSORTHEADER},
     {LVM_INSERTITEMW,   LVM_INSERTITEMW,        LVM_SETITEMW,          LVM_GETITEMW,
      LVM_SETITEMTEXTW,  LVM_GETITEMTEXTW,       LVM_SETITEMSTATE,      LVM_DELETEITEM,
      LVM_DELETEALLITEMS, LVM_GETNEXTITEM,       LVM_FINDITEMW,         LVM_SORTITEMS,
      LVM_HITTEST,       LVM_SUBITEMHITTEST,     LVM_GETITEMRECT,       LVM_GETSUBITEMRECT,
      LVM_SETITEMPOSITION32, LVM_SETITEMPOSITION, LVM_GETITEMPOSITION,  LVM_GETORIGIN,
      LVM_GETVIEWRECT,   LVM_INSERTCOLUMNW,      LVM_INSERTCOLUMNW,     LVM_SETCOLUMNW,
      LVM_GETCOLUMNW,    LVM_DELETECOLUMN,       LVM_SETCOLUMNWIDTH,    LVM_SETIMAGELIST,
      LVM_CREATEDRAGIMAGE, LVM_GETSTRINGWIDTHW,  LVM_ENSUREVISIBLE,     LVM_SCROLL,
      LVM_ARRANGE,       LVM_SETICONSPACING,     LVM_SETEXTENDEDLISTVIEWSTYLE, LVM_SETBKCOLOR,
      LVM_SETTEXTBKCOLOR, LVM_SETTEXTCOLOR,      LVM_SETSELECTIONMARK,  LVM_SETHOTITEM,
      LVM_SETITEMCOUNT,  LVM_GETCOUNTPERPAGE,    LVM_GETITEMSPACING,    WM_VSCROLL,
      WM_HSCROLL,        WM_MOUSEWHEEL,          WM_SETFOCUS,           WM_KILLFOCUS,
      WM_CAPTURECHANGED},
     CheckListView},
    {WC_HEADERW,
     {HDS_BUTTONS, HDS_HIDDEN, HDS_FULLDRAG, HDS_HOTTRACK},
     {HDM_INSERTITEMW, HDM_INSERTITEMW, HDM_SETITEMW, HDM_GETITEMW, HDM_DELETEITEM, HDM_LAYOUT,
      HDM_HITTEST, HDM_GETITEMRECT, HDM_SETIMAGELIST, HDM_ORDERTOINDEX, HDM_GETORDERARRAY,
      HDM_SETORDERARRAY, WM_CAPTURECHANGED, WM_KEYDOWN},
     CheckHeader},
    {STATUSCLASSNAMEW,
     {SBARS_SIZEGRIP, CCS_TOP, CCS_NORESIZE, CCS_NOPARENTALIGN, CCS_NOMOVEY},
     {SB_SETPARTS, SB_GETPARTS, SB_GETBORDERS, SB_SETMINHEIGHT, SB_SIMPLE, SB_GETRECT, SB_SETTEXTW,
      SB_SETTEXTW, SB_GETTEXTW, SB_GETTEXTLENGTHW, SB_SETICON, SB_GETICON, SB_SETBKCOLOR, WM_SIZE},
     CheckStatus},
    {TOOLTIPS_CLASSW,
     {TTS_ALWAYSTIP, TTS_NOPREFIX},
     {TTM_ADDTOOLW, TTM_ADDTOOLW, TTM_DELTOOLW, TTM_RELAYEVENT, TTM_RELAYEVENT, TTM_RELAYEVENT,
      TTM_ACTIVATE, TTM_SETMARGIN, TTM_GETMARGIN, TTM_POP, TTM_UPDATE, TTM_SETMAXTIPWIDTH,
      TTM_SETDELAYTIME, TTM_UPDATETIPTEXTW, TTM_GETTEXTW, TTM_SETTIPBKCOLOR, TTM_GETTOOLCOUNT, WM_TIMER},
     nullptr},
};

// The pictures of a run, and an icon of them: lists, headers, tabs and status bars
// take them.
HIMAGELIST g_images = nullptr;
// Taken from the first picture before the control is made and destroyed after it, so a status bar
// that was given the icon does not outlive it.
HICON g_icon = nullptr;

// A consistent order by the items' own values, giving -1, 0 or 1.
int CALLBACK ByData(LPARAM a, LPARAM b, LPARAM) {
    return a < b ? -1 : a > b;
}

// Deliberately no order at all. With sort 0, (1, 2) gives 65 % 3 - 1 = 1 and (2, 1) gives 79 % 3 -
// 1 = 0, so the two answers contradict each other. Sorting must still come to an end and keep its
// items.
int CALLBACK Wild(LPARAM a, LPARAM b, LPARAM sort) {
    return (int)((a * 31 + b * 17 + sort) % 3) - 1;
}

// A sibling made before the control, for an up-down control to take as its buddy,
// away from the clicks.
HWND g_buddy = nullptr;

// The arguments of the status bar's and the tool tip's own messages, whose numbers
// other controls use for others.
void StatusArgs(UINT msg, Reader& r, WPARAM& w, LPARAM& l, std::u16string& text, std::u16string& buf,
                RECT& rect) {
    switch (msg) {
    case SB_SETPARTS:
    case SB_GETPARTS: {
        static int values[8];
        for (int& v : values) v = r.small() * 4;
        // The count goes from 0 to 8, the length of values, so the bar can neither read nor write
        // past it. The numbers themselves may be negative or out of order. One time in 16 the
        // pointer is null.
        w = r.byte() % 9;
        l = (r.byte() & 15) ? (LPARAM)values : 0;
        break;
    }
    case SB_GETBORDERS: {
        // SB_GETBORDERS writes three integers, so the array may not be smaller.
        static int borders[3];
        l = (r.byte() & 15) ? (LPARAM)borders : 0;
        break;
    }
    case SB_SETTEXTW: {
        static const WPARAM types[] = {0, SBT_NOBORDERS, SBT_POPOUT, SBT_OWNERDRAW, SBT_NOTABPARSING};
        const WPARAM type = types[r.byte() % 5];
        // The part number sits in the low byte and the drawing type is or-ed in above it. One draw
        // in five addresses the simple-mode text; the others name part 0 to 9, which may be more
        // than the bar has.
        w = (WPARAM)(r.byte() % 5 == 0 ? SB_SIMPLEID : r.byte() % 10) | type;
        if (type == SBT_OWNERDRAW) break; // the value is the parent's
        text = r.text(40);
        l = (r.byte() & 7) ? (LPARAM)text.c_str() : 0;
        break;
    }
    case SB_GETTEXTW:
    case SB_GETRECT:
        w = (WPARAM)(r.byte() % 5 == 0 ? SB_SIMPLEID : r.byte() % 10);
        // SB_GETTEXTW is told no buffer size. The texts set here have at most 40 units and Input's
        // window texts at most 80, against 300 in buf; raising those limits means raising buf as
        // well.
        l = (r.byte() & 15) ? (msg == SB_GETTEXTW ? (LPARAM)buf.data() : (LPARAM)&rect) : 0;
        break;
    case SB_SETICON:
        w = r.byte() % 10;
        l = (r.byte() & 1) ? (LPARAM)g_icon : 0;
        break;
    default:
        break;
    }
}

void TipArgs(HWND h, UINT msg, Reader& r, LPARAM& l, std::u16string& text, std::u16string& buf, RECT& rect) {
    switch (msg) {
    case TTM_ADDTOOLW:
    case TTM_DELTOOLW:
    case TTM_UPDATETIPTEXTW:
    case TTM_GETTEXTW: {
        static TOOLINFOW ti;
        // Cleared for each message, because the structure is static and would otherwise carry
        // fields over from an earlier one.
        ti = TOOLINFOW{};
        ti.cbSize = sizeof ti;
        ti.uFlags = (r.byte() & 1) ? TTF_IDISHWND : 0;
        ti.hwnd = (r.byte() & 1) ? GetParent(h) : g_buddy;
        // The flag decides how the id is read: as a window handle, for which a live window is
        // supplied, or as a plain number from 0 to 255.
        ti.uId = (ti.uFlags & TTF_IDISHWND) ? (UINT_PTR)((r.byte() & 1) ? g_buddy : h) : (UINT_PTR)r.byte();
        ti.rect = RECT{r.small(), r.small(), r.small() + 40, r.small() + 40};
        text = r.text(40);
        // When reading, the text goes into buf. Otherwise one time in four a number below 256
        // stands in place of the pointer: 0 is null, and other small values are taken as the id of
        // a string resource.
        if (msg == TTM_GETTEXTW)
            ti.lpszText = buf.data();
        else
            ti.lpszText = (r.byte() & 3) ? text.data() : (LPWSTR)(UINT_PTR)(r.byte());
        l = (r.byte() & 15) ? (LPARAM)&ti : 0;
        break;
    }
    case TTM_RELAYEVENT: {
        static MSG m;
        static const UINT kinds[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_KEYDOWN, WM_NCMOUSEMOVE, WM_MOUSELEAVE};
        // The value 3 leaves the relayed message without a window; the others give the buddy, the
        // parent or the control of this run.
        const int which = r.byte() % 4;
        m = MSG{};
        m.hwnd = which == 0 ? g_buddy : which == 1 ? GetParent(h) : which == 2 ? h : nullptr;
        m.message = kinds[r.byte() % 5];
        m.lParam = MAKELPARAM(r.small() + 64, r.small() + 64);
        l = (r.byte() & 15) ? (LPARAM)&m : 0;
        break;
    }
    case TTM_SETMARGIN:
    case TTM_GETMARGIN:
        rect = RECT{r.small() % 20, r.small() % 20, r.small() % 20, r.small() % 20};
        l = (r.byte() & 15) ? (LPARAM)&rect : 0;
        break;
    default:
        break;
    }
}

// Sends msg with arguments from the bytes; buffers stand where the message writes.
void Send(HWND h, const Kind& kind, UINT msg, Reader& r) {
    // These draws come first for every message, even if a case below replaces them, so they are
    // part of the input's layout. A message that falls to the default is sent with these raw
    // numbers. One that takes a pointer or a handle therefore needs a case of its own before it is
    // added to kKinds.
    WPARAM w = (WPARAM)(INT_PTR)r.number();
    LPARAM l = (LPARAM)(INT_PTR)r.number();
    // The size of 300 is the bound behind the readouts below: the lengths passed with buf are kept
    // under it, and messages without a length rely on short texts.
    std::u16string buf(300, u'\0');
    RECT rect{r.small(), r.small(), r.small() + 100, r.small() + 60};
    int stops[4] = {r.small(), r.small(), r.small(), r.small()};
    DWORD a = 0, b = 0;
    std::u16string text;
    const std::u16string_view cls(kind.cls);
    // The class is tested before the message because the numbers overlap. SB_GETBORDERS and
    // PBM_GETRANGE are both WM_USER + 7, yet the first writes three integers and the second a
    // PBRANGE of two.
    if (cls == STATUSCLASSNAMEW) {
        StatusArgs(msg, r, w, l, text, buf, rect);
        SendMessageW(h, msg, w, l);
        return;
    }
    if (cls == TOOLTIPS_CLASSW) {
        TipArgs(h, msg, r, l, text, buf, rect);
        SendMessageW(h, msg, w, l);
        return;
    }
    switch (msg) {
    case EM_GETSEL:
    case CB_GETEDITSEL:
        // EM_GETSEL and CB_GETEDITSEL write 32-bit positions through both arguments, which is why
        // a and b are DWORDs.
        w = (WPARAM)&a;
        l = (LPARAM)&b;
        break;
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING:
        // The position is drawn again as a small number, so that insertions land near the items
        // there are more often than the first draw would.
        if (msg == LB_INSERTSTRING || msg == CB_INSERTSTRING) w = (WPARAM)(INT_PTR)r.small();
        text = r.text(40);
        // One time in eight the string is null.
        l = (r.byte() & 7) ? (LPARAM)text.c_str() : 0;
        break;
    case LB_GETTEXT:
    case CB_GETLBTEXT:
        // No length goes with these two messages, so an item's text has to fit into buf. The
        // adding and inserting case above keeps its strings to 40 units.
        l = (LPARAM)buf.data();
        break;
    case LB_GETITEMRECT:
    case CB_GETDROPPEDCONTROLRECT:
        l = (LPARAM)&rect;
        break;
    case LB_GETSELITEMS:
    case LB_SETTABSTOPS:
        // At most 4, the length of stops: LB_GETSELITEMS writes up to this many integers and
        // LB_SETTABSTOPS reads as many.
        w = r.byte() % 5;
        l = (LPARAM)stops;
        break;
    case CB_GETCOMBOBOXINFO: {
        static COMBOBOXINFO info;
        info.cbSize = sizeof info;
        l = (LPARAM)&info;
        break;
    }
    case LB_ITEMFROMPOINT:
        l = MAKELPARAM(r.small(), r.small() * 2);
        break;
    case EM_REPLACESEL:
        text = r.text(40);
        l = (LPARAM)text.c_str();
        break;
    // EM_GETLINE takes the capacity from the first word of the buffer itself. It is 0 to 199 units
    // here, within the 300 of buf.
    case EM_GETLINE:
        *(WORD*)buf.data() = (WORD)(r.byte() % 200);
        l = (LPARAM)buf.data();
        break;
    case EM_GETRECT:
        l = (LPARAM)&rect;
        break;
    case EM_SETRECT:
    case EM_SETRECTNP:
        // A null rectangle is a valid request: it puts the edit's text area back to its default.
        l = (r.byte() & 1) ? (LPARAM)&rect : 0;
        break;
    case EM_SETTABSTOPS:
        w = r.byte() % 5;
        l = (LPARAM)stops;
        break;
    case EM_CHARFROMPOS:
    case WM_NCHITTEST:
        l = MAKELPARAM(r.small() * 3, r.small());
        break;
    case BM_SETIMAGE:
    case STM_SETIMAGE:
        l = 0;
        break;
    case WM_GETDLGCODE: {
        static MSG asked{};
        asked.message = (r.byte() & 1) ? WM_KEYDOWN : WM_CHAR;
        asked.wParam = r.byte();
        l = (r.byte() & 1) ? (LPARAM)&asked : 0;
        break;
    }
    case WM_CAPTURECHANGED:
    case WM_KILLFOCUS:
    case WM_SETFOCUS:
    case WM_SETFONT:
        // These messages carry window or font handles. A random number would name no real object,
        // so zero is sent instead.
        w = l = 0;
        break;
    case UDM_SETBUDDY:
        // Either no buddy or a live window, since CheckUpDown demands that a buddy the control
        // reports be a window.
        w = (r.byte() & 1) ? (WPARAM)g_buddy : 0;
        break;
    case UDM_SETACCEL:
    case UDM_GETACCEL: {
        static UDACCEL accel[4];
        for (UDACCEL& a : accel) a = UDACCEL{(UINT)(r.byte() % 8), (UINT)r.small()};
        // 0 to 4 entries, so that accel is not overrun when it is read or written.
        w = r.byte() % 5;
        l = (r.byte() & 7) ? (LPARAM)accel : 0;
        break;
    }
    case UDM_GETRANGE32:
        w = (WPARAM)&a;
        l = (LPARAM)&b;
        break;
    case UDM_GETPOS32:
    case PBM_GETRANGE: {
        // One buffer serves two uses: UDM_GETPOS32 writes an error flag through the pointer,
        // PBM_GETRANGE both limits.
        static PBRANGE range;
        l = (r.byte() & 1) ? (LPARAM)&range : 0;
        break;
    }
    case TCM_INSERTITEMW:
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
        // The item's application bytes may be many (TCM_SETITEMEXTRA): room for them.
        static std::vector<unsigned char> room(sizeof(TCITEMW) + 0x10000);
        auto* item = (TCITEMW*)room.data();
        *item = TCITEMW{};
        // The mask comes from the input, so the control is told at random which of the fields
        // filled in below count.
        item->mask = r.byte();
        item->dwState = r.byte() & 3;
        item->dwStateMask = r.byte() & 3;
        item->iImage = r.small();
        item->lParam = r.number();
        if (msg == TCM_GETITEMW) {
            item->pszText = buf.data();
            // The remainder keeps the capacity below the 300 units of buf, and it may be 0.
            item->cchTextMax = r.small() % (int)buf.size();
        } else {
            text = r.text(40);
            item->pszText = (r.byte() & 7) ? text.data() : nullptr;
        }
        // Setting an item keeps the first, wide draw half of the time, to try indices far outside
        // the tabs; the other cases use a small number.
        if (msg != TCM_SETITEMW || (r.byte() & 1)) w = (WPARAM)(INT_PTR)r.small();
        l = (LPARAM)item;
        break;
    }
    case TCM_GETITEMRECT:
    case TCM_ADJUSTRECT:
        l = (r.byte() & 7) ? (LPARAM)&rect : 0;
        break;
    case TCM_HITTEST: {
        static TCHITTESTINFO info;
        info.pt = POINT{r.small() * 2, r.small()};
        l = (r.byte() & 7) ? (LPARAM)&info : 0;
        break;
    }
    case TCM_SETITEMSIZE:
    case TCM_SETPADDING:
        l = MAKELPARAM(r.byte(), r.byte() % 64);
        break;
    case LVM_INSERTITEMW:
    case LVM_SETITEMW:
    case LVM_GETITEMW:
    case LVM_SETITEMTEXTW:
    case LVM_GETITEMTEXTW:
    case LVM_SETITEMSTATE: {
        static LVITEMW item;
        item = LVITEMW{};
        item.mask = r.byte();
        item.iItem = r.small() % 40;
        item.iSubItem = r.small() % 4;
        item.state = (UINT)r.word();
        item.stateMask = (UINT)r.word();
        item.iImage = r.small() % 4;
        item.lParam = r.number();
        item.iIndent = r.small() % 4;
        if (msg == LVM_GETITEMW || msg == LVM_GETITEMTEXTW) {
            item.pszText = buf.data();
            item.cchTextMax = r.small() % (int)buf.size();
        } else {
            text = r.text(40);
            item.pszText = (r.byte() & 7) ? text.data() : nullptr;
        }
        // The three messages for text and state take the item's index in wParam. Inserting,
        // setting and getting a whole item take it from iItem, so their first draw of w is left
        // alone.
        if (msg != LVM_INSERTITEMW && msg != LVM_SETITEMW && msg != LVM_GETITEMW) w = (WPARAM)(INT_PTR)(r.small() % 40);
        l = (r.byte() & 15) ? (LPARAM)&item : 0;
        break;
    }
    case LVM_FINDITEMW: {
        static LVFINDINFOW find;
        text = r.text(8);
        find = LVFINDINFOW{};
        find.flags = r.byte();
        find.psz = (r.byte() & 3) ? text.c_str() : nullptr;
        find.lParam = r.small();
        find.pt = POINT{r.small(), r.small()};
        w = (WPARAM)(INT_PTR)(r.small() % 40);
        l = (r.byte() & 15) ? (LPARAM)&find : 0;
        break;
    }
    case LVM_SORTITEMS: {
        const int which = r.byte() % 3;
        // The sort gets a consistent comparison, a contradictory one or none at all.
        l = which == 0 ? (LPARAM)&ByData : which == 1 ? (LPARAM)&Wild : 0;
        break;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        static LVHITTESTINFO info;
        info = LVHITTESTINFO{{r.small() * 2, r.small() * 2}, 0, 0, 0, 0};
        l = (r.byte() & 15) ? (LPARAM)&info : 0;
        break;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT:
        // Both fields are inputs: left names the part of the item, where 4 is one past the last
        // valid code, and top is the column when a subitem's rectangle is asked for.
        rect.left = r.byte() % 5;
        rect.top = r.small() % 4;
        w = (WPARAM)(INT_PTR)(r.small() % 40);
        l = (r.byte() & 15) ? (LPARAM)&rect : 0;
        break;
    case LVM_SETITEMPOSITION32:
    case LVM_GETITEMPOSITION:
    case LVM_GETORIGIN: {
        static POINT pt;
        pt = POINT{r.small() * 3, r.small() * 3};
        w = (WPARAM)(INT_PTR)(r.small() % 40);
        l = (r.byte() & 15) ? (LPARAM)&pt : 0;
        break;
    }
    case LVM_GETVIEWRECT:
        l = (r.byte() & 15) ? (LPARAM)&rect : 0;
        break;
    case LVM_INSERTCOLUMNW:
    case LVM_SETCOLUMNW:
    case LVM_GETCOLUMNW: {
        static LVCOLUMNW col;
        col = LVCOLUMNW{};
        col.mask = r.byte();
        col.fmt = r.byte() % 4;
        col.cx = r.small() * 4;
        col.iSubItem = r.small() % 4;
        if (msg == LVM_GETCOLUMNW) {
            col.pszText = buf.data();
            col.cchTextMax = r.small() % (int)buf.size();
        } else {
            text = r.text(20);
            col.pszText = (r.byte() & 7) ? text.data() : nullptr;
        }
        w = (WPARAM)(INT_PTR)(r.small() % 6);
        l = (r.byte() & 15) ? (LPARAM)&col : 0;
        break;
    }
    case LVM_SETIMAGELIST:
    case HDM_SETIMAGELIST:
    case TCM_SETIMAGELIST:
        // The list view reads this as the kind of list: 0 to 2 are its normal, small and state
        // images, and 3 is no kind.
        w = r.byte() % 4;
        l = (r.byte() & 3) ? (LPARAM)g_images : 0;
        break;
    case LVM_CREATEDRAGIMAGE: {
        static POINT at;
        // Sent from here and not at the end of the function, because the answer is a new image
        // list that belongs to the caller and has to be destroyed.
        const HIMAGELIST drag = (HIMAGELIST)SendMessageW(h, msg, (WPARAM)(INT_PTR)(r.small() % 40),
                                                         (r.byte() & 1) ? (LPARAM)&at : 0);
        if (drag) ImageList_Destroy(drag);
        return;
    }
    case LVM_GETSTRINGWIDTHW:
        text = r.text(40);
        l = (r.byte() & 7) ? (LPARAM)text.c_str() : 0;
        break;
    case HDM_INSERTITEMW:
    case HDM_SETITEMW:
    case HDM_GETITEMW: {
        static HDITEMW item;
        item = HDITEMW{};
        item.mask = r.byte();
        item.cxy = r.small() * 3;
        item.fmt = r.word();
        item.lParam = r.number();
        item.iImage = r.small() % 4;
        // The order may lie beyond the items there are; CheckHeader then tests that the header
        // still has a full permutation.
        item.iOrder = r.small() % 8;
        if (msg == HDM_GETITEMW) {
            item.pszText = buf.data();
            item.cchTextMax = r.small() % (int)buf.size();
        } else {
            text = r.text(20);
            item.pszText = (r.byte() & 7) ? text.data() : nullptr;
        }
        w = (WPARAM)(INT_PTR)(r.small() % 10);
        l = (r.byte() & 15) ? (LPARAM)&item : 0;
        break;
    }
    case HDM_LAYOUT: {
        static WINDOWPOS pos;
        static HDLAYOUT layout{&rect, &pos};
        // The layout is static and its initializer runs once, while rect belongs to this call.
        // Without this line a later HDM_LAYOUT would write through a pointer to a rectangle that
        // is gone.
        layout.prc = &rect;
        l = (r.byte() & 15) ? (LPARAM)&layout : 0;
        break;
    }
    case HDM_HITTEST: {
        static HDHITTESTINFO info;
        info = HDHITTESTINFO{{r.small() * 2, r.small()}, 0, 0};
        l = (r.byte() & 15) ? (LPARAM)&info : 0;
        break;
    }
    case HDM_GETITEMRECT:
        w = (WPARAM)(INT_PTR)(r.small() % 10);
        l = (r.byte() & 15) ? (LPARAM)&rect : 0;
        break;
    case HDM_GETORDERARRAY:
    case HDM_SETORDERARRAY: {
        static int values[8];
        for (int& v : values) v = r.small() % 9;
        // 0 to 8 numbers, as many as values holds. They may repeat or name no item, so an order
        // that is not a permutation is offered too.
        w = r.byte() % 9;
        l = (r.byte() & 15) ? (LPARAM)values : 0;
        break;
    }

    default:
        break;
    }
    SendMessageW(h, msg, w, l);
}

void Input(HWND h, const Kind& kind, Reader& r) {
    RECT c;
    GetClientRect(h, &c);
    // Drawn in client coordinates and turned into screen ones, which the mouse input needs. The
    // point may lie outside a small control.
    POINT pt{r.small() % 200, r.small() % 60};
    ClientToScreen(h, &pt);
    switch (r.byte() % 10) {
    case 0: { // a key, maybe with a modifier held
        static const WORD keys[] = {VK_LEFT,  VK_RIGHT,  VK_UP,   VK_DOWN,   VK_HOME,
                                    VK_END,   VK_PRIOR,  VK_NEXT, VK_DELETE, VK_BACK,
                                    VK_SPACE, VK_RETURN, VK_TAB,  VK_INSERT, 'A',
                                    'C',      'V',       'X',     'Z'};
        static const WORD mods[] = {0, VK_SHIFT, VK_CONTROL};
        const WORD mod = mods[r.byte() % 3];
        const WORD key = keys[r.byte() % (sizeof keys / sizeof keys[0])];
        SetFocus(h);
        // The modifier goes down before the key and comes up after it, so it is held for the whole
        // stroke and not left down for later steps.
        if (mod) xeport::InputKey(mod, false);
        xeport::InputKey(key, false);
        xeport::InputKey(key, true);
        if (mod) xeport::InputKey(mod, true);
        break;
    }
    case 1: // a character as typed
        // Sent straight to the control without a key or the focus, so any 16-bit unit arrives,
        // zero and lone surrogates included.
        SendMessageW(h, WM_CHAR, r.word(), 1);
        break;
    case 2: // a click
        // The button calls take no position, so the pointer has to be moved first.
        xeport::InputMouseMove(pt.x, pt.y);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
        break;
    case 3: { // a drag
        xeport::InputMouseMove(pt.x, pt.y);
        xeport::InputMouseButton(VK_LBUTTON, false);
        // The control handles the press before the pointer moves, and the move before the release;
        // the drag thus runs through its states one by one.
        Pump();
        xeport::InputMouseMove(pt.x + r.small(), pt.y + r.small());
        Pump();
        xeport::InputMouseButton(VK_LBUTTON, true);
        break;
    }
    case 4: { // a paste
        const std::u16string t = r.text(60);
        // The size counts the closing zero: 3 characters are handed over as 8 bytes.
        FuzzSetClipboard(CF_UNICODETEXT, t.c_str(), (t.size() + 1) * 2);
        SendMessageW(h, WM_PASTE, 0, 0);
        break;
    }
    case 5: {
        const std::u16string t = r.text(80);
        SetWindowTextW(h, t.c_str());
        break;
    }
    case 6: // a resize
        // Adding 1 keeps both sides above zero: the width is 1 to 256 and the height 1 to 128.
        SetWindowPos(h, nullptr, 0, 0, 1 + r.byte(), 1 + r.byte() / 2, SWP_NOMOVE | SWP_NOZORDER);
        break;
    case 8: { // the pictures: a new one, one less, drawn, dragged
        switch (r.byte() % 5) {
        case 0: {
            const uint32_t colour = r.word() | ((uint32_t)r.byte() << 16);
            // One to three pictures side by side, each 16 by 16. Two give 512 pixels, and 512 / 16
            // = 32 is the width passed to CreateBitmap. The loop below turns some pixels into the
            // mask colour, which makes them transparent.
            std::vector<uint32_t> px(16 * 16 * (1 + r.byte() % 3), colour);
            for (uint32_t& p : px)
                if (r.byte() & 1) p = 0x00FF00FF;
            HBITMAP b = CreateBitmap((int)(px.size() / 16), 16, 1, 32, px.data());
            ImageList_AddMasked(g_images, b, RGB(255, 0, 255));
            // The image list has copied the pixels by now, so the bitmap can go.
            DeleteObject(b);
            break;
        }
        case 1:
            // The index goes up to 3 while the list starts with two pictures, so it may name none.
            ImageList_Remove(g_images, r.small() % 4);
            break;
        case 2: {
            HDC dc = GetDC(h);
            ImageList_DrawEx(g_images, r.small() % 4, dc, r.small(), r.small(), r.small(), r.small(),
                             (COLORREF)r.number(), (COLORREF)r.number(), (UINT)r.word());
            ReleaseDC(h, dc);
            break;
        }
        case 3:
            ImageList_SetOverlayImage(g_images, r.small() % 4, r.small() % 17);
            break;
        default:
            // The later drag calls are made only if the drag began, and it ends within the same
            // step, so none is carried into the next one.
            if (ImageList_BeginDrag(g_images, r.small() % 4, r.small(), r.small())) {
                ImageList_DragEnter(h, r.small(), r.small());
                ImageList_DragMove(r.small() * 2, r.small() * 2);
                if (r.byte() & 1) ImageList_DragShowNolock(FALSE);
                ImageList_DragLeave(h);
                ImageList_EndDrag();
            }
            break;
        }
        break;
    }
    case 9: { // a style bit of its kind turned on or off, as views are switched live
        const DWORD bit = kind.styles[r.byte() % kind.styles.size()];
        // The exclusive or works on the whole value, which may be several bits. LVS_REPORT (1)
        // toggled with LVS_LIST (3) gives 2, LVS_SMALLICON, and a value of 0 changes nothing.
        SetWindowLongW(h, GWL_STYLE, (LONG)((DWORD)GetWindowLongW(h, GWL_STYLE) ^ bit));
        break;
    }
    // Of the ten draws only 7 gets here. The layer's clock is moved on by 0 to 2550, so time
    // passes only when the input says so.
    default:
        xeport::ClockAdvance(r.byte() * 10);
        break;
    }
    Pump();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{{data, size}};
    const HWND parent = Parent();
    // The first byte picks among the twelve kinds: 14 % 12 = 2 is the Edit.
    const Kind& kind = kKinds[r.byte() % (sizeof kKinds / sizeof kKinds[0])];
    DWORD style = WS_CHILD | WS_VISIBLE;
    // Zero to four style values are joined, and the same one may come up twice.
    for (int i = r.byte() % 5; i > 0; --i) style |= kind.styles[r.byte() % kind.styles.size()];
    g_buddy = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 300, 250, 60, 20, parent,
                              (HMENU)(INT_PTR)2, nullptr, nullptr);
    g_images = ImageList_Create(16, 16, ILC_COLORDDB | ILC_MASK, 4, 4);
    // Gives the list two pictures before any is drawn, so that the icon below can be taken from
    // picture 0.
    ImageList_SetImageCount(g_images, 2);
    g_icon = ImageList_GetIcon(g_images, 0, ILD_NORMAL);
    const std::u16string first = r.text(30);
    HWND h = CreateWindowExW(0, kind.cls, first.c_str(), style, 10, 10, 20 + r.byte(),
                             10 + r.byte() / 2, parent, (HMENU)(INT_PTR)1, nullptr, nullptr);
    // Creation must succeed for any mix of styles in the table, so a null window counts as a
    // failure and not as an input to skip.
    if (!h) Fail();
    int steps = 0;
    // The limit of 200 steps bounds the time a long input can take.
    while (r.more() && steps++ < 200) {
        // The low bit of a byte decides between a message with random arguments and input as a
        // user would give it.
        if (r.byte() & 1)
            Send(h, kind, kind.messages[r.byte() % kind.messages.size()], r);
        else
            Input(h, kind, r);
        // Nothing a step does should destroy the control. This comes before the check, which sends
        // messages to the same handle.
        if (!IsWindow(h)) Fail();
        if (kind.check) kind.check(h);
        // Painting too, now and then.
        if ((steps & 7) == 0)
            RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // The capture is released first, in case a step left it held. The control then goes before the
    // buddy, the pictures and the icon it may have been given.
    ReleaseCapture();
    DestroyWindow(h);
    DestroyWindow(g_buddy);
    ImageList_EndDrag();
    ImageList_Destroy(g_images);
    DestroyIcon(g_icon);
    // The parent window lives on into the next input, so messages still queued are handled here
    // and not in the middle of that one.
    Pump();
    return 0;
}
