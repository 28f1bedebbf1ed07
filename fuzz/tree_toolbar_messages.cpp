// The tree view and the toolbar driven by random message sequences: items inserted,
// deleted, expanded, selected, asked for and changed with handles the controls gave
// (some long deleted), made-up ones and the special ones; buttons added, inserted,
// deleted, pressed and sized; keys, clicks, wheel turns, scrolls with any code and
// style bits turned over, painting between. The parent answers the notifications
// from the bytes too, and now and then changes the tree while it is told. Every
// fourth step and at the end the tree's links stay consistent (each child names its
// parent, each next item its previous one, the walk finds as many items as the
// count) and the handles of deleted items are refused; after every step hit tests
// name live items and the toolbar's answers stay in range.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <xeport/clock.h>
#include <xeport/commctrl.h>
#include <xeport/gditools.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>

#include "fuzz_input.h"
#include "fuzz_window.h"

namespace {

using Reader = FuzzReader;

// InsertOne stops adding at this count, which keeps the full walk in CheckTree short.
const size_t kMostItems = 200;
const size_t kMostKnown = 2048;

// Null except while the step loop runs. Notices sent while the windows are made or destroyed then
// get 0 from Answer and cause no changes.
Reader* g_in = nullptr; // the bytes the parent answers from
HWND g_tree = nullptr;
HWND g_bar = nullptr;
// Handles stay here after their items are deleted, so later steps send dead ones on purpose. The
// list stops growing at kMostKnown.
std::vector<HTREEITEM> g_known; // every handle the tree gave
// Filled from TVN_DELETEITEMW and not reduced during an input. CheckTree takes a live item found
// in here as an error, so the check relies on the tree not giving a handle value out twice.
std::set<uintptr_t> g_gone;     // handles of deleted items
HIMAGELIST g_images = nullptr;
int g_depth = 0; // changes made from inside a notification, nested

void Fail() {
    std::abort();
}

// Takes bytes from the same reader as the steps, so each notice that is answered shifts what the
// following steps read.
uint8_t Answer() {
    return g_in ? g_in->byte() : 0;
}

// Four values in ten pick a handle the tree once gave, live or dead; the others give null, the
// special constants or a made-up 64-bit value. Null also comes back while no handle is known yet.
HTREEITEM AnyHandle(Reader& r) {
    switch (r.byte() % 10) {
    case 0:
        return nullptr;
    case 1:
        return TVI_ROOT;
    case 2:
        return TVI_FIRST;
    case 3:
        return TVI_LAST;
    case 4:
        return TVI_SORT;
    case 5:
        return (HTREEITEM)(uintptr_t)(((uint64_t)r.dword() << 32) | r.dword());
    default:
        return g_known.empty() ? nullptr : g_known[r.word() % g_known.size()];
    }
}

void Remember(HTREEITEM h) {
    // Null means the insertion was refused, and there is nothing to keep.
    if (h && g_known.size() < kMostKnown) g_known.push_back(h);
}

HTREEITEM InsertOne(Reader& r, HTREEITEM parent, HTREEITEM after) {
    // At the limit the function returns without reading a byte, so the input goes on with the next
    // choice.
    if ((size_t)SendMessageW(g_tree, TVM_GETCOUNT, 0, 0) >= kMostItems) return nullptr;
    static const char16_t* texts[] = {
        u"", u"a", u"beta", u"Gamma delta", u"&x", u"long text of a row that passes the edge"};
    TVINSERTSTRUCTW in{};
    in.hParent = parent;
    in.hInsertAfter = after;
    // The mask is any byte, so the fields below are filled whether or not the control is told to
    // read them.
    in.item.mask = r.byte();
    in.item.pszText =
        (r.byte() % 4 == 0) ? LPSTR_TEXTCALLBACKW : const_cast<LPWSTR>(texts[r.byte() % 6]);
    // A callback value makes the control ask the parent with TVN_GETDISPINFOW when it needs the
    // image; TreeNotice then answers.
    in.item.iImage = r.byte() % 3 == 0 ? I_IMAGECALLBACK : r.small() % 4;
    in.item.iSelectedImage = r.byte() % 3 == 0 ? I_IMAGECALLBACK : r.small() % 4;
    in.item.state = r.word();
    in.item.stateMask = r.word();
    in.item.cChildren = r.small() % 3;
    in.item.lParam = r.small();
    const HTREEITEM h = (HTREEITEM)SendMessageW(g_tree, TVM_INSERTITEMW, 0, (LPARAM)&in);
    Remember(h);
    return h;
}

// What the parent does with the tree from inside a notification.
void Mischief() {
    // Changes made here can raise notices that come back here. The depth test allows two levels:
    // at 0 and 1 a change may run, at 2 it is refused, which bounds the recursion.
    if (!g_in || g_depth > 1 || !IsWindow(g_tree)) return;
    const uint8_t what = Answer();
    // Only 230 to 255 go on, 26 of 256 values, so about one notice in ten changes the tree.
    if (what < 230) return;
    ++g_depth;
    Reader& r = *g_in;
    switch (what % 4) {
    case 0:
        SendMessageW(g_tree, TVM_DELETEITEM, 0, (LPARAM)AnyHandle(r));
        break;
    case 1:
        InsertOne(r, AnyHandle(r), AnyHandle(r));
        break;
    case 2:
        SendMessageW(g_tree, TVM_EXPAND, r.byte() % 4, (LPARAM)AnyHandle(r));
        break;
    default:
        SendMessageW(g_tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)AnyHandle(r));
        break;
    }
    --g_depth;
}

LRESULT TreeNotice(NMHDR* nm) {
    switch (nm->code) {
    case TVN_GETDISPINFOW: {
        auto* di = (NMTVDISPINFOW*)nm;
        // The texts are static because the control reads the pointer after this function has
        // returned.
        static const char16_t* texts[] = {u"told", u"", u"a told text of some length", u"&&y"};
        static char16_t own[] = u"own text";
        // One byte drives all the choices. For a = 5, bit 0 is set and (5 >> 1) % 4 = 2 picks the
        // third text, the image is 5 % 5 - 2 = -2 and the selected image is 5 % 3 = 2.
        const uint8_t a = Answer();
        if (di->item.mask & TVIF_TEXT) {
            // Three ways to answer with text: point to a constant, point to a buffer of the
            // parent's with a length, or write into the control's own buffer. The last writes at
            // most two units; with room for only one, the terminator takes the place of the
            // letter.
            if (a & 1)
                di->item.pszText = const_cast<LPWSTR>(texts[(a >> 1) % 4]);
            else if (a & 2)
                di->item.pszText = own, di->item.cchTextMax = (int)(a % 12);
            else if (di->item.pszText && di->item.cchTextMax > 0)
                di->item.pszText[0] = u'c',
                di->item.pszText[std::min(1, di->item.cchTextMax - 1)] = 0;
        }
        // The range is -2 to 2, so the answer to a callback can again be I_IMAGECALLBACK (-1) or
        // I_IMAGENONE (-2).
        if (di->item.mask & TVIF_IMAGE) di->item.iImage = (int)(a % 5) - 2;
        if (di->item.mask & TVIF_SELECTEDIMAGE) di->item.iSelectedImage = (int)(a % 3);
        if (di->item.mask & TVIF_CHILDREN) di->item.cChildren = (int)(a % 3) - 1;
        if (a & 0x40) {
            di->item.stateMask = 0xF0FF;
            di->item.state = (UINT)Answer() << 8 | Answer();
        }
        // Asks the control to store the answer in the item and not to ask for it again.
        if (a & 0x80) di->item.mask |= TVIF_DI_SETITEM;
        return 0;
    }
    case TVN_ITEMEXPANDINGW:
    case TVN_SELCHANGINGW:
        // The tree may change before the answer goes back, so the item the notice is about can be
        // gone when the control continues. A nonzero answer, given for multiples of 5, forbids the
        // expansion or selection.
        Mischief();
        return Answer() % 5 == 0;
    case TVN_ITEMEXPANDEDW:
    case TVN_SELCHANGEDW:
    case TVN_BEGINDRAGW:
    case TVN_BEGINRDRAGW:
        Mischief();
        return 0;
    case TVN_DELETEITEMW:
        // Noted before any further change, so that a nested deletion finds this handle already
        // counted as gone.
        g_gone.insert((uintptr_t)((NMTREEVIEWW*)nm)->itemOld.hItem);
        Mischief();
        return 0;
    case NM_CUSTOMDRAW: {
        auto* cd = (NMTVCUSTOMDRAW*)nm;
        const uint8_t a = Answer();
        // Colours, font and tree changes come only at the item stage, which the control reports
        // after an earlier answer of CDRF_NOTIFYITEMDRAW.
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            // The multiplication copies one byte into red, green and blue: 0x80 becomes the grey
            // 0x808080.
            if (a & 1) cd->clrText = (COLORREF)Answer() * 0x10101u;
            if (a & 2) cd->clrTextBk = CLR_NONE;
            if (a & 4) SelectObject(cd->nmcd.hdc, GetStockObject(SYSTEM_FONT));
            if (a & 8) Mischief();
        }
        static const LRESULT answers[] = {CDRF_DODEFAULT, CDRF_NOTIFYITEMDRAW, CDRF_NEWFONT,
                                          CDRF_SKIPDEFAULT,
                                          CDRF_NOTIFYPOSTPAINT | CDRF_NOTIFYITEMDRAW};
        // The upper four bits choose the answer, independently of the changes made above. A font
        // may thus be selected without CDRF_NEWFONT being returned, and the reverse.
        return answers[(a >> 4) % 5];
    }
    case NM_RCLICK:
    case NM_DBLCLK:
        return Answer() & 1;
    default:
        return 0;
    }
}

LRESULT BarNotice(NMHDR* nm) {
    switch (nm->code) {
    case NM_CUSTOMDRAW: {
        auto* cd = (NMTBCUSTOMDRAW*)nm;
        const uint8_t a = Answer();
        if (a & 1) cd->clrText = (COLORREF)Answer() * 0x10101u;
        static const LRESULT answers[] = {CDRF_DODEFAULT,
                                          CDRF_NOTIFYITEMDRAW,
                                          CDRF_SKIPDEFAULT,
                                          TBCDRF_NOEDGES,
                                          TBCDRF_HILITEHOTTRACK,
                                          TBCDRF_NOOFFSET | TBCDRF_NOETCHEDEFFECT,
                                          CDRF_NOTIFYPOSTPAINT | CDRF_NOTIFYITEMDRAW};
        // Bit 0 decided the colour, so the answer is taken from the bits above it.
        return answers[(a >> 1) % 7];
    }
    case TBN_HOTITEMCHANGE:
        // A nonzero answer, one value in four, keeps the hot item from changing.
        return Answer() % 4 == 0;
    default:
        return 0;
    }
}

LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY && lParam) {
        auto* nm = (NMHDR*)lParam;
        // While a control is being created its global is still null, so its first notices match
        // neither test and go to the default procedure.
        if (nm->hwndFrom == g_tree) return TreeNotice(nm);
        if (nm->hwndFrom == g_bar) return BarNotice(nm);
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

HWND Parent() {
    // One parent lasts for the whole process; the tree and the toolbar in it are made anew for
    // every input.
    static HWND h = FuzzTopWindow(u"XeFuzzTreeToolbarParent", ParentProc, 240, 150);
    return h;
}

void Pump() {
    FuzzPump();
}

// Codes such as TVGN_ROOT or TVGN_CARET need no item and are called with null; the others give a
// relative of the item.
HTREEITEM Next(HTREEITEM item, UINT code) {
    return (HTREEITEM)SendMessageW(g_tree, TVM_GETNEXTITEM, code, (LPARAM)item);
}

// Asks only for handle, parameter and state. Text and images are left out, since those could send
// a callback to the parent and use up input in the middle of a check.
bool Exists(HTREEITEM item) {
    TVITEMW it{};
    it.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    it.hItem = item;
    it.stateMask = 0xFFFF;
    return SendMessageW(g_tree, TVM_GETITEMW, 0, (LPARAM)&it) != 0;
}

// The whole tree walked (every few steps), or only the count and the caret.
void CheckTree(bool whole) {
    const LRESULT count = SendMessageW(g_tree, TVM_GETCOUNT, 0, 0);
    // InsertOne looks at the count before it adds, so insertions nested in notices can each pass
    // the test just below the limit. The extra 64 leaves room for that.
    if (count < 0 || (size_t)count > kMostItems + 64) Fail();
    if (!whole) {
        const HTREEITEM caret = Next(nullptr, TVGN_CARET);
        if (caret && !Exists(caret)) Fail();
        return;
    }
    // The links, walked without recursion.
    LRESULT seen = 0;
    // Goes down to the first child whenever there is one; otherwise it climbs until an item has a
    // next sibling and steps to that. With A holding B, and C after A, the order is A, B, C.
    HTREEITEM x = Next(nullptr, TVGN_ROOT);
    if (x && Next(x, TVGN_PREVIOUS)) Fail();
    while (x) {
        // Also ends the walk if the links form a circle, since no more items than the count may be
        // met.
        if (++seen > count) Fail();
        if (g_gone.count((uintptr_t)x)) Fail();
        const HTREEITEM next = Next(x, TVGN_NEXT);
        // Each link is checked from its other end: the next item must name this one as previous
        // and share its parent, and a first child must name its parent and have nothing before it.
        if (next && Next(next, TVGN_PREVIOUS) != x) Fail();
        if (next && Next(next, TVGN_PARENT) != Next(x, TVGN_PARENT)) Fail();
        const HTREEITEM child = Next(x, TVGN_CHILD);
        if (child) {
            if (Next(child, TVGN_PARENT) != x || Next(child, TVGN_PREVIOUS)) Fail();
            x = child;
            continue;
        }
        while (x && !Next(x, TVGN_NEXT)) x = Next(x, TVGN_PARENT);
        // Here x is the nearest ancestor, or the item itself, that has a next sibling, or null
        // after the last root, which ends the walk.
        if (x) x = Next(x, TVGN_NEXT);
    }
    // Fewer items seen than counted means that some are held but reachable through no link.
    if (seen != count) Fail();
    // Shown rows lie under expanded items only.
    int rows = 0;
    // Follows the rows in display order and climbs from each to its root; every ancestor must be
    // expanded. The bound on rows stops a circular chain: with a count of 3 the loop ends at 4
    // rows, which the test after it reports.
    for (HTREEITEM v = Next(nullptr, TVGN_ROOT); v && rows <= count;
         v = Next(v, TVGN_NEXTVISIBLE), ++rows)
        for (HTREEITEM p = Next(v, TVGN_PARENT); p; p = Next(p, TVGN_PARENT))
            if (!(SendMessageW(g_tree, TVM_GETITEMSTATE, (WPARAM)p, TVIS_EXPANDED) & TVIS_EXPANDED))
                Fail();
    if (rows > count) Fail();
    // These codes need no starting item, and each may answer null, but not an item that is gone.
    for (UINT code : {TVGN_CARET, TVGN_DROPHILITE, TVGN_FIRSTVISIBLE, TVGN_LASTVISIBLE}) {
        const HTREEITEM h = Next(nullptr, code);
        if (h && !Exists(h)) Fail();
    }
    // Handles of deleted items stay refused.
    int checked = 0;
    // The set is sorted by value, so this tests the 16 highest handle values and not the latest
    // deletions. Both reading the item and asking for its neighbour must fail.
    for (auto it = g_gone.rbegin(); it != g_gone.rend() && checked < 16; ++it, ++checked)
        if (Exists((HTREEITEM)*it) || Next((HTREEITEM)*it, TVGN_NEXT)) Fail();
}

void CheckBar() {
    const LRESULT n = SendMessageW(g_bar, TB_BUTTONCOUNT, 0, 0);
    if (n < 0 || n > 0x10000) Fail();
    const LRESULT hot = SendMessageW(g_bar, TB_GETHOTITEM, 0, 0);
    // -1 stands for no hot button; otherwise the answer must be the index of an existing one.
    if (hot < -1 || hot >= n) Fail();
    for (LRESULT i = 0; i < n && i < 16; ++i) {
        RECT r{};
        // The rectangle is judged only when the call succeeds. It may be empty but not inverted.
        if (SendMessageW(g_bar, TB_GETITEMRECT, (WPARAM)i, (LPARAM)&r) &&
            (r.right < r.left || r.bottom < r.top))
            Fail();
    }
    POINT p{17, 9};
    const LRESULT at = SendMessageW(g_bar, TB_HITTEST, 0, (LPARAM)&p);
    // A point on no button gives a negative answer, so with 3 buttons the allowed range is -4 to
    // 2.
    if (at >= n || at < -1 - n) Fail();
}

// Used twice: some are combined when the tree is created, and single bits are turned over later in
// TreeStep.
const DWORD kTreeStyles[] = {
    TVS_HASBUTTONS, TVS_HASLINES, TVS_LINESATROOT,   TVS_DISABLEDRAGDROP, TVS_SHOWSELALWAYS,
    TVS_CHECKBOXES, TVS_NOSCROLL, TVS_NONEVENHEIGHT, TVS_NOHSCROLL,       WS_DISABLED};
const DWORD kBarStyles[] = {TBSTYLE_FLAT,      TBSTYLE_LIST, CCS_NODIVIDER,       CCS_NORESIZE,
                            CCS_NOPARENTALIGN, CCS_BOTTOM,   TBSTYLE_TRANSPARENT, WS_DISABLED};

// One byte picks the action and further ones its arguments. Insertion has three of the 24 values,
// so that trees grow faster than they are emptied one deletion at a time.
void TreeStep(Reader& r) {
    WCHAR buf[300] = {};
    switch (r.byte() % 24) {
    case 0:
    case 1:
    case 2:
        InsertOne(r, AnyHandle(r), AnyHandle(r));
        break;
    case 3:
        SendMessageW(g_tree, TVM_DELETEITEM, 0, (LPARAM)AnyHandle(r));
        break;
    case 4:
        // TVE_COLLAPSERESET together with a collapse removes the children, so items can disappear
        // here without a deletion being asked for.
        SendMessageW(g_tree, TVM_EXPAND,
                     (WPARAM)(r.byte() % 4) | ((r.byte() & 1) ? TVE_COLLAPSERESET : 0),
                     (LPARAM)AnyHandle(r));
        break;
    case 5:
        SendMessageW(g_tree, TVM_SELECTITEM, (WPARAM)(r.byte() % 12), (LPARAM)AnyHandle(r));
        break;
    case 6:
        SendMessageW(g_tree, TVM_ENSUREVISIBLE, 0, (LPARAM)AnyHandle(r));
        break;
    case 7: {
        // Any relation may be asked of any handle, dead ones included; the answer must be null or
        // a live item.
        const HTREEITEM h = Next(AnyHandle(r), (UINT)(r.byte() % 12));
        if (h && !Exists(h)) Fail();
        break;
    }
    case 8: {
        TVHITTESTINFO info{{r.small() * 2, r.small() * 2}, 0, nullptr};
        const HTREEITEM h = (HTREEITEM)SendMessageW(g_tree, TVM_HITTEST, 0, (LPARAM)&info);
        // The returned handle and the one left in the structure must agree.
        if (h != info.hItem || (h && !Exists(h))) Fail();
        // The low byte holds the place on the row; the flags for above, below, left and right lie
        // higher. The comparison is for equality, so two places reported at once fail as well.
        const UINT on = info.flags & 0xFF;
        if (h && on != TVHT_ONITEMICON && on != TVHT_ONITEMLABEL && on != TVHT_ONITEMSTATEICON &&
            on != TVHT_ONITEMBUTTON && on != TVHT_ONITEMINDENT && on != TVHT_ONITEMRIGHT)
            Fail();
        break;
    }
    case 9: {
        RECT rect{};
        const HTREEITEM h = AnyHandle(r);
        // The message expects the item's handle in the first bytes of the rectangle that receives
        // the answer.
        std::memcpy(&rect, &h, sizeof h);
        SendMessageW(g_tree, TVM_GETITEMRECT, r.byte() & 1, (LPARAM)&rect);
        break;
    }
    case 10: {
        TVITEMW it{};
        it.mask = r.byte() | TVIF_HANDLE;
        it.hItem = AnyHandle(r);
        it.pszText = (r.byte() & 1) ? LPSTR_TEXTCALLBACKW : const_cast<LPWSTR>(u"set");
        it.state = r.word();
        it.stateMask = r.word();
        it.iImage = r.small();
        it.iSelectedImage = r.small();
        it.cChildren = r.small();
        it.lParam = r.small();
        SendMessageW(g_tree, TVM_SETITEMW, 0, (LPARAM)&it);
        break;
    }
    case 11: {
        TVITEMW it{};
        it.mask = r.byte() | TVIF_HANDLE;
        it.hItem = AnyHandle(r);
        it.pszText = buf;
        // The remainder is below 300, so the length given never exceeds buf.
        it.cchTextMax = r.small() % 300;
        it.stateMask = r.word();
        SendMessageW(g_tree, TVM_GETITEMW, 0, (LPARAM)&it);
        break;
    }
    case 12: {
        static const UINT sizes[] = {TVM_SETITEMHEIGHT, TVM_SETINDENT, TVM_SETBKCOLOR,
                                     TVM_SETTEXTCOLOR, TVM_SETLINECOLOR};
        const UINT m = sizes[r.byte() % 5];
        // Height and indent are read from wParam and the colours from lParam, so both get a
        // number.
        SendMessageW(g_tree, m, (WPARAM)(INT_PTR)r.number(), (LPARAM)(INT_PTR)r.number());
        break;
    }
    case 13:
        SendMessageW(g_tree, TVM_SETIMAGELIST, (WPARAM)(r.byte() % 3),
                     (r.byte() & 1) ? (LPARAM)g_images : 0);
        break;
    case 14:
        // Drawing may stay switched off for many steps, until another byte turns it on again.
        SendMessageW(g_tree, WM_SETREDRAW, r.byte() & 1, 0);
        break;
    case 15: { // keys, a modifier held now and then
        static const WORD keys[] = {VK_UP,       VK_DOWN,     VK_LEFT, VK_RIGHT, VK_HOME,
                                    VK_END,      VK_PRIOR,    VK_NEXT, VK_SPACE, VK_ADD,
                                    VK_SUBTRACT, VK_MULTIPLY, VK_BACK, VK_RETURN};
        const WORD key = keys[r.byte() % (sizeof keys / sizeof keys[0])];
        // Either the key goes through the input queue, which needs the focus on the tree, or the
        // message is sent straight to the window whatever has the focus.
        if (r.byte() & 1) {
            SetFocus(g_tree);
            const bool ctrl = r.byte() & 1;
            if (ctrl) xeport::InputKey(VK_CONTROL, false);
            xeport::InputKey(key, false);
            xeport::InputKey(key, true);
            if (ctrl) xeport::InputKey(VK_CONTROL, true);
        } else {
            SendMessageW(g_tree, WM_KEYDOWN, key, 1);
        }
        break;
    }
    case 16: { // a left click, a double click or a drag as input
        POINT pt{r.small() + 60, r.small() + 40};
        // Injected mouse input takes screen coordinates, while the point was made relative to the
        // tree.
        ClientToScreen(g_tree, &pt);
        xeport::InputMouseMove(pt.x, pt.y);
        const int clicks = 1 + r.byte() % 2;
        for (int k = 0; k < clicks; ++k) {
            xeport::InputMouseButton(VK_LBUTTON, false);
            // The pump lets the tree handle the press first; the move that follows with the button
            // still down can then begin a drag.
            if (r.byte() & 1) {
                Pump();
                xeport::InputMouseMove(pt.x + r.small(), pt.y + r.small());
            }
            xeport::InputMouseButton(VK_LBUTTON, true);
        }
        xeport::ClockAdvance(r.byte() & 1 ? 1000 : 0);
        break;
    }
    case 17: { // presses sent without input: the right one ends as a click at once
        static const UINT presses[] = {WM_LBUTTONDOWN,   WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                       WM_RBUTTONDOWN,   WM_RBUTTONUP, WM_MOUSEMOVE,
                                       WM_CAPTURECHANGED};
        // The mask 0x1F covers the flags MK_LBUTTON to MK_MBUTTON, so the message may claim
        // buttons and modifiers that are not held.
        SendMessageW(g_tree, presses[r.byte() % 7], r.byte() & 0x1F,
                     MAKELPARAM(r.small() + 60, r.small() + 40));
        break;
    }
    case 18:
        // Codes run from 0 to 9, one past SB_ENDSCROLL. Now and then the toolbar's handle is
        // passed where a scroll bar control would name itself.
        SendMessageW(g_tree, (r.byte() & 1) ? WM_VSCROLL : WM_HSCROLL,
                     MAKEWPARAM(r.byte() % 10, r.word()), (r.byte() % 8 == 0) ? (LPARAM)g_bar : 0);
        break;
    case 19:
        // Steps of 20 give parts of a notch as well: 3 makes 60, half of WHEEL_DELTA, which the
        // control has to add up.
        SendMessageW(g_tree, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)(r.small() * 20)), 0);
        break;
    case 20: {
        const DWORD bit = kTreeStyles[r.byte() % (sizeof kTreeStyles / sizeof kTreeStyles[0])];
        // The exclusive or turns the bit over, so the same choice made twice restores the style.
        SetWindowLongW(g_tree, GWL_STYLE, (LONG)((DWORD)GetWindowLongW(g_tree, GWL_STYLE) ^ bit));
        break;
    }
    case 21:
        // The size is 1 to 256 each way, so the tree can become smaller than a single row.
        SetWindowPos(g_tree, nullptr, 0, 0, 1 + r.byte(), 1 + r.byte(), SWP_NOMOVE | SWP_NOZORDER);
        break;
    case 22:
        // The message alone is sent; the real focus stays where it is.
        SendMessageW(g_tree, (r.byte() & 1) ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
        break;
    default:
        RedrawWindow(g_tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        break;
    }
}

// The distance between buttons in the arrays handed to the toolbar. It must match the size last
// set with TB_BUTTONSTRUCTSIZE, or the bar would read past the array.
UINT g_structSize = sizeof(TBBUTTON);

void BarStep(Reader& r) {
    static const char16_t* texts[] = {u"Go", u"&File", u"", u"a button text", u"Stop"};
    switch (r.byte() % 18) {
    case 0:
    case 1: {
        // More buttons than a bar shows find nothing new.
        const size_t count = SendMessageW(g_bar, TB_BUTTONCOUNT, 0, 0) < 48 ? r.byte() % 4 : 0;
        // Room for at least one button, because TB_INSERTBUTTONW reads one even when count is 0;
        // that one is then all zeros. Three buttons at a size of 100 take 300 bytes.
        std::vector<BYTE> room(std::max<size_t>(count, 1) * g_structSize, 0);
        for (size_t k = 0; k < count; ++k) {
            TBBUTTON b{};
            b.iBitmap = r.byte() % 4 == 0 ? I_IMAGENONE : r.small() % 4;
            b.idCommand = r.small();
            b.fsState = r.byte();
            b.fsStyle = r.byte();
            b.dwData = r.byte();
            // The field holds either a pointer to a text or a small number, which the toolbar
            // takes as an index into its added strings.
            b.iString = r.byte() % 3 == 0 ? (INT_PTR)texts[r.byte() % 5] : (INT_PTR)(r.small() % 6);
            // Each button starts at a multiple of the set size, and what lies beyond
            // sizeof(TBBUTTON) stays zero.
            std::memcpy(room.data() + k * g_structSize, &b, sizeof b);
        }
        if (r.byte() & 1)
            SendMessageW(g_bar, TB_ADDBUTTONSW, count, (LPARAM)room.data());
        else
            SendMessageW(g_bar, TB_INSERTBUTTONW, (WPARAM)(INT_PTR)r.small(), (LPARAM)room.data());
        break;
    }
    case 2:
        SendMessageW(g_bar, TB_DELETEBUTTON, (WPARAM)(INT_PTR)r.small(), 0);
        break;
    case 3: {
        std::u16string list;
        for (int k = r.byte() % 4; k > 0; --k) {
            list += texts[r.byte() % 5];
            list.push_back(u'\0');
        }
        // The list ends with an empty string: Go and Stop become Go, null, Stop, null, null. An
        // empty text drawn in the middle therefore ends the list early.
        list.push_back(u'\0');
        SendMessageW(g_bar, TB_ADDSTRINGW, 0, (LPARAM)list.c_str());
        break;
    }
    case 4: {
        static const UINT bits[] = {TB_PRESSBUTTON,     TB_CHECKBUTTON,   TB_ENABLEBUTTON,
                                    TB_HIDEBUTTON,      TB_SETSTATE,      TB_GETSTATE,
                                    TB_ISBUTTONCHECKED, TB_COMMANDTOINDEX};
        SendMessageW(g_bar, bits[r.byte() % 8], (WPARAM)(INT_PTR)r.small(),
                     MAKELPARAM(r.byte(), 0));
        break;
    }
    case 5:
        SendMessageW(g_bar, (r.byte() & 1) ? TB_SETBITMAPSIZE : TB_SETBUTTONSIZE, 0,
                     MAKELPARAM(r.small() + 20, r.small() + 20));
        break;
    case 6:
        SendMessageW(g_bar, TB_SETIMAGELIST, 0, (r.byte() & 1) ? (LPARAM)g_images : 0);
        break;
    case 7: {
        RECT rect{};
        SendMessageW(g_bar, (r.byte() & 1) ? TB_GETITEMRECT : TB_GETRECT,
                     (WPARAM)(INT_PTR)r.small(), (LPARAM)&rect);
        break;
    }
    case 8:
        SendMessageW(g_bar, TB_SETHOTITEM, (WPARAM)(INT_PTR)r.small(), 0);
        break;
    case 9:
        SendMessageW(g_bar, TB_AUTOSIZE, 0, 0);
        break;
    case 10: {
        const UINT size = (r.byte() & 1) ? (UINT)sizeof(TBBUTTON) : (UINT)(r.byte() * 2);
        SendMessageW(g_bar, TB_BUTTONSTRUCTSIZE, size, 0);
        // Follows the toolbar's size only for values that can hold a TBBUTTON, so the copies in
        // the insertion step always fit. A byte of 50 gives 100 and is taken over; a byte of 2
        // gives 4 and leaves the size as it was.
        if (size >= sizeof(TBBUTTON) && size <= 4096) g_structSize = size;
        break;
    }
    case 11: {
        static const UINT mouse[] = {WM_MOUSEMOVE,  WM_LBUTTONDOWN,    WM_LBUTTONUP,
                                     WM_MOUSELEAVE, WM_CAPTURECHANGED, WM_LBUTTONDBLCLK};
        SendMessageW(g_bar, mouse[r.byte() % 6], 0, MAKELPARAM(r.small() + 60, r.small() + 10));
        break;
    }
    case 12: {
        POINT pt{r.small() + 60, r.small() + 10};
        ClientToScreen(g_bar, &pt);
        xeport::InputMouseMove(pt.x, pt.y);
        if (r.byte() & 1) {
            // Press and release are queued together and reach the toolbar at the pump after the
            // step.
            xeport::InputMouseButton(VK_LBUTTON, false);
            xeport::InputMouseButton(VK_LBUTTON, true);
        }
        break;
    }
    case 13: {
        const DWORD bit = kBarStyles[r.byte() % (sizeof kBarStyles / sizeof kBarStyles[0])];
        SetWindowLongW(g_bar, GWL_STYLE, (LONG)((DWORD)GetWindowLongW(g_bar, GWL_STYLE) ^ bit));
        break;
    }
    case 14: {
        WCHAR text[64] = {};
        const int id = r.small();
        const LRESULT n = SendMessageW(g_bar, TB_GETBUTTONTEXTW, (WPARAM)id, 0);
        // The first call asks only for the length. The text is fetched only when it is below 64,
        // which leaves room for the terminator: 63 characters fill the array exactly.
        if (n >= 0 && n < 64) SendMessageW(g_bar, TB_GETBUTTONTEXTW, (WPARAM)id, (LPARAM)text);
        break;
    }
    case 15: {
        TBBUTTON b{};
        SendMessageW(g_bar, TB_GETBUTTON, (WPARAM)(INT_PTR)r.small(), (LPARAM)&b);
        break;
    }
    default:
        RedrawWindow(g_bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{data, size};
    const HWND parent = Parent();
    DWORD treeStyle = WS_CHILD | WS_VISIBLE;
    // Up to four styles are combined; drawing the same one twice changes nothing.
    for (int i = r.byte() % 5; i > 0; --i)
        treeStyle |= kTreeStyles[r.byte() % (sizeof kTreeStyles / sizeof kTreeStyles[0])];
    DWORD barStyle = WS_CHILD | WS_VISIBLE;
    for (int i = r.byte() % 4; i > 0; --i)
        barStyle |= kBarStyles[r.byte() % (sizeof kBarStyles / sizeof kBarStyles[0])];
    g_images = ImageList_Create(16, 16, ILC_COLORDDB | ILC_MASK, 4, 4);
    // Three images exist, 0 to 2, while items and buttons also use index 3, which names none.
    ImageList_SetImageCount(g_images, 3);
    // These globals outlast an input. Handles kept from the last tree could equal those of the new
    // one, and CheckTree would then report live items as deleted.
    g_known.clear();
    g_gone.clear();
    g_structSize = sizeof(TBBUTTON);
    // Small windows: every step paints what it changed.
    g_tree = CreateWindowExW(0, WC_TREEVIEWW, u"", treeStyle, 0, 0, 100 + r.byte() % 64,
                             60 + r.byte() % 48, parent, (HMENU)1, nullptr, nullptr);
    g_bar = CreateWindowExW((r.byte() & 1) ? WS_EX_TRANSPARENT : 0, TOOLBARCLASSNAMEW, u"",
                            barStyle, 0, 115, 240, 30, parent, (HMENU)2, nullptr, nullptr);
    if (!g_tree || !g_bar) Fail();
    // The toolbar needs the structure size before the first button is added, and it must equal the
    // g_structSize set above.
    SendMessageW(g_bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    g_in = &r;
    int steps = 0;
    // The cap of 300 steps bounds the time a long input can take.
    while (r.more() && steps++ < 300) {
        // Two steps in three go to the tree, the rest to the toolbar.
        if (r.byte() % 3)
            TreeStep(r);
        else
            BarStep(r);
        Pump();
        if (!IsWindow(g_tree) || !IsWindow(g_bar)) Fail();
        // The counter is already raised here, so the full walk comes at steps 4, 8 and so on, and
        // when the bytes run out. A run that stops at the cap ends with one too, as 300 is a
        // multiple of 4.
        CheckTree((steps & 3) == 0 || !r.more());
        CheckBar();
        if ((steps & 7) == 0)
            RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // Cleared before the windows go, so the deletion notices they send on the way cause no changes
    // to a tree that is being destroyed.
    g_in = nullptr;
    // A press without its release may have left the mouse captured.
    ReleaseCapture();
    DestroyWindow(g_tree);
    DestroyWindow(g_bar);
    g_tree = g_bar = nullptr;
    // Destroyed only after both controls, which may still hold the list until then.
    ImageList_Destroy(g_images);
    g_images = nullptr;
    Pump();
    return 0;
}
