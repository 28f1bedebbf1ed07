// The toolbar ("ToolbarWindow32"): a row of buttons, each with a picture of the
// toolbar's image list and a text of its strings, clicked, checked, pressed and made
// hot.
//
// Geometry (Windows leaves it open; the tests draw the same). T is the line height
// of the font when some button has a text (else 0), bw × bh the bitmap size
// (TB_SETBITMAPSIZE, 16 × 15 until set; TB_SETIMAGELIST takes its list's picture
// size). A button has a picture when bw > 0 and its image is not I_IMAGENONE; an
// image the list lacks (I_IMAGECALLBACK among them) keeps the room and draws nothing.
// tw is the width of its text as DrawTextW measures it on one line ("&" marks the
// next character unless BTNS_NOPREFIX).
// - Content: with TBSTYLE_LIST the picture, 4 pixels when both are there, then the
//   text, max(bh, T) high; otherwise the wider of picture and text, bh + T high.
// - Every button is H = TB_SETBUTTONSIZE's height, else the content height plus 7,
//   high. A BTNS_AUTOSIZE button is its content's width plus 7 wide; any other
//   TB_SETBUTTONSIZE's width, else the widest of those buttons so measured (at least
//   bw + 7). TB_GETBUTTONSIZE answers that width and H. A separator is its image
//   number wide when above 0, else 8; a hidden button takes no room.
// - Buttons stand side by side from x 0, at y 2 (the divider above them: a line of
//   COLOR_3DSHADOW and one of COLOR_3DHILIGHT) or at y 0 with CCS_NODIVIDER, in one
//   row. Without CCS_NORESIZE, TB_AUTOSIZE (and creation) makes the toolbar as wide
//   as its parent's client area and as high as its buttons' row, at the parent's top
//   (bottom with CCS_BOTTOM; where it stands with CCS_NOPARENTALIGN).
// - A button's content is centred across it (started at its left when it does not
//   fit) and the picture centred down it; with TBSTYLE_LIST the text follows the
//   picture, centred down the button; otherwise the picture stands 3 pixels from the
//   top and the text, centred, under it. A pressed or checked button's content moves
//   1 pixel right and down (not with TBCDRF_NOOFFSET).
// - TB_HITTEST answers the index of the button under the point, -1 - the index for
//   a separator, -1 - the count of buttons elsewhere.
//
// Painting: WM_ERASEBKGND fills the client area with COLOR_3DFACE, unless
// WS_EX_TRANSPARENT or TBSTYLE_TRANSPARENT leave the background to what lies
// beneath. The paint draws the divider, then asks NM_CUSTOMDRAW (NMTBCUSTOMDRAW,
// CDDS_PREPAINT); when that answers CDRF_NOTIFYITEMDRAW it asks before each shown
// button that is no separator (CDDS_ITEMPREPAINT, the button's rectangle, its
// command id, its lParam, CDIS_HOT, CDIS_SELECTED while pressed, CDIS_CHECKED,
// CDIS_DISABLED, and clrText COLOR_BTNTEXT with the text's rectangle in rcText).
// A button is drawn: with TBCDRF_HILITEHOTTRACK while hot, filled with
// clrHighlightHotTrack and its text in clrTextHighlight; then its edges unless
// TBCDRF_NOEDGES (TBSTYLE_FLAT: DrawEdge BDR_SUNKENOUTER while pressed or checked,
// BDR_RAISEDINNER while hot, nothing else; otherwise DrawFrameControl DFC_BUTTON,
// DFCS_BUTTONPUSH with DFCS_PUSHED while pressed, DFCS_CHECKED while checked); its
// picture by ImageList_Draw (ILD_TRANSPARENT; disabled, blended half with
// COLOR_3DFACE); its text by DrawTextW in clrText, transparent, one line (disabled:
// COLOR_3DHILIGHT 1 pixel right and down under COLOR_3DSHADOW, only the latter with
// TBCDRF_NOETCHEDEFFECT). A flat toolbar's separator is an etched line down its
// middle. CDRF_NOTIFYPOSTPAINT answers get their post-paint stages.
//
// Mouse: with TBSTYLE_FLAT the enabled button under the mouse is hot, the parent
// asked first (TBN_HOTITEMCHANGE, a non-zero answer keeps the hot button); the mouse
// is tracked (TrackMouseEvent) so that leaving the toolbar clears it. A left press on
// an enabled button presses it and takes the capture; it shows pressed while the
// mouse is on it; a release on it turns over a BTNS_CHECK button (a BTNS_CHECKGROUP
// button is checked and the group's others, next to it, unchecked) and tells
// NM_CLICK (NMMOUSE, the command id), then WM_COMMAND (the id, BN_CLICKED) to the
// parent. The toolbar takes no keys.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <xeport/btnctl.h>
#include <xeport/commctrl.h>
#include <xeport/resource.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "port/controls/classes.h"
#include "port/controls/ctlcommon.h"

namespace xeport::controls {

namespace {

const int kPad = 7;
const int kGap = 4;
const int kTop = 3;
const int kSeparator = 8;
const int kDivider = 2;
const size_t kMostButtons = 0x10000;
const size_t kMostStrings = 0x10000;
const size_t kMostText = 0x10000;
const int kMostSide = 0x7FFF;

struct Button {
    int image = 0;
    int id = 0;
    BYTE state = 0;
    BYTE style = 0;
    DWORD_PTR data = 0;
    INT_PTR string = -1; // an index of the strings, -1 when the text is its own
    std::u16string own;  // the text given as a pointer
    int content = -1;    // its content's width, -1 until measured
};

struct Toolbar {
    std::vector<Button> buttons;
    std::vector<std::u16string> strings;
    UINT structSize = sizeof(TBBUTTON);
    SIZE bitmap{16, 15};
    SIZE size{0, 0}; // TB_SETBUTTONSIZE (0: from the buttons)
    HIMAGELIST images = nullptr;
    HFONT font = nullptr;
    DWORD ex = 0;
    int hot = -1;
    int held = -1; // the button the left button pressed
    bool tracking = false;
    std::vector<RECT> rects; // each button's, while laid out
    SIZE cell{0, 0};         // the non-autosize width and the height
    bool laidOut = false;
};

DWORD Style(HWND h) {
    return (DWORD)GetWindowLongW(h, GWL_STYLE);
}

bool Alive(HWND h, const Toolbar* tb) {
    return IsWindow(h) && StateOf<Toolbar>(h) == tb;
}

bool Valid(const Toolbar* tb, INT_PTR i) {
    return i >= 0 && i < (INT_PTR)tb->buttons.size();
}

bool IsSeparator(const Button& b) {
    return (b.style & BTNS_SEP) != 0;
}

bool Usable(const Button& b) {
    return !IsSeparator(b) && (b.state & TBSTATE_ENABLED) && !(b.state & TBSTATE_HIDDEN);
}

const std::u16string& TextOf(const Toolbar* tb, const Button& b) {
    static const std::u16string none;
    if (b.string >= 0)
        return (size_t)b.string < tb->strings.size() ? tb->strings[(size_t)b.string] : none;
    return b.own;
}

UINT TextFormat(HWND h, const Button& b) {
    UINT f = DT_SINGLELINE | DT_VCENTER;
    f |= (Style(h) & TBSTYLE_LIST) ? DT_LEFT : DT_CENTER;
    if (b.style & BTNS_NOPREFIX) f |= DT_NOPREFIX;
    return f;
}

int TextWidth(HWND h, HDC dc, const Button& b, const std::u16string& t) {
    if (t.empty()) return 0;
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, t.c_str(), (int)t.size(), &r, TextFormat(h, b) | DT_CALCRECT);
    return r.right - r.left;
}

bool HasPicture(const Toolbar* tb, const Button& b) {
    return tb->bitmap.cx > 0 && b.image != I_IMAGENONE;
}

// The content's width of a button.
int ContentWidth(HWND h, HDC dc, const Toolbar* tb, const Button& b) {
    const std::u16string& t = TextOf(tb, b);
    const int tw = TextWidth(h, dc, b, t);
    const bool picture = HasPicture(tb, b);
    if (Style(h) & TBSTYLE_LIST)
        return (picture ? tb->bitmap.cx : 0) + (picture && tw ? kGap : 0) + tw;
    return std::max(picture ? (int)tb->bitmap.cx : 0, tw);
}

int TopOf(HWND h) {
    return (Style(h) & CCS_NODIVIDER) ? 0 : kDivider;
}

void Layout(HWND h, Toolbar* tb) {
    if (tb->laidOut) return;
    MeasureDC m(h, tb->font);
    bool anyText = false;
    for (const Button& b : tb->buttons)
        if (!IsSeparator(b) && !TextOf(tb, b).empty()) anyText = true;
    const int T = anyText ? LineHeight(m.dc()) : 0;
    const int content =
        (Style(h) & TBSTYLE_LIST) ? std::max((int)tb->bitmap.cy, T) : (int)tb->bitmap.cy + T;
    const int H = tb->size.cy > 0 ? (int)tb->size.cy : std::min(content + kPad, kMostSide);
    int W = (int)tb->bitmap.cx + kPad;
    std::vector<int> natural(tb->buttons.size(), 0);
    for (size_t i = 0; i < tb->buttons.size(); ++i) {
        Button& b = tb->buttons[i];
        if (IsSeparator(b)) continue;
        if (b.content < 0) b.content = ContentWidth(h, m.dc(), tb, b);
        natural[i] = std::min(b.content + kPad, kMostSide);
        if (!(b.style & BTNS_AUTOSIZE)) W = std::max(W, natural[i]);
    }
    if (tb->size.cx > 0) W = (int)tb->size.cx;
    tb->cell = SIZE{W, H};
    tb->rects.assign(tb->buttons.size(), RECT{0, 0, 0, 0});
    const int top = TopOf(h);
    long long x = 0;
    for (size_t i = 0; i < tb->buttons.size(); ++i) {
        const Button& b = tb->buttons[i];
        if (b.state & TBSTATE_HIDDEN) {
            tb->rects[i] = RECT{(int)x, top, (int)x, top};
            continue;
        }
        const int w = IsSeparator(b) ? (b.image > 0 ? std::min(b.image, kMostSide) : kSeparator)
                      : (b.style & BTNS_AUTOSIZE) ? natural[i]
                                                  : W;
        const int left = (int)std::min<long long>(x, INT_MAX / 2);
        tb->rects[i] = RECT{left, top, (int)std::min<long long>(x + w, INT_MAX / 2), top + H};
        x += w;
    }
    tb->laidOut = true;
}

// remeasure: what the buttons' contents depend on changed (font, strings, style,
// bitmap size).
void Relayout(HWND h, Toolbar* tb, bool remeasure = false) {
    tb->laidOut = false;
    if (remeasure)
        for (Button& b : tb->buttons) b.content = -1;
    InvalidateRect(h, nullptr, TRUE);
}

RECT RectOf(HWND h, Toolbar* tb, int i) {
    Layout(h, tb);
    return tb->rects[(size_t)i];
}

int IndexOfId(const Toolbar* tb, int id) {
    for (size_t i = 0; i < tb->buttons.size(); ++i)
        if (tb->buttons[i].id == id) return (int)i;
    return -1;
}

int HitTest(HWND h, Toolbar* tb, POINT pt) {
    Layout(h, tb);
    for (size_t i = 0; i < tb->buttons.size(); ++i) {
        const RECT& r = tb->rects[i];
        if (r.right <= r.left || !PtInRect(&r, pt)) continue;
        return IsSeparator(tb->buttons[i]) ? -1 - (int)i : (int)i;
    }
    return -1 - (int)tb->buttons.size();
}

void InvalidateButton(HWND h, Toolbar* tb, int i) {
    if (!Valid(tb, i)) return;
    const RECT r = RectOf(h, tb, i);
    InvalidateRect(h, &r, TRUE);
}

// Makes button i hot (-1: none), asking the parent.
bool SetHot(HWND h, Toolbar* tb, int i, DWORD how) {
    if (i == tb->hot) return true;
    NMTBHOTITEM nm{};
    nm.idOld = Valid(tb, tb->hot) ? tb->buttons[(size_t)tb->hot].id : 0;
    nm.idNew = Valid(tb, i) ? tb->buttons[(size_t)i].id : 0;
    nm.dwFlags = how | (tb->hot < 0 ? HICF_ENTERING : 0) | (i < 0 ? HICF_LEAVING : 0);
    if (NotifyParent(h, &nm.hdr, TBN_HOTITEMCHANGE)) return false;
    if (!Alive(h, tb)) return false;
    const int old = tb->hot;
    tb->hot = Valid(tb, i) ? i : -1;
    InvalidateButton(h, tb, old);
    InvalidateButton(h, tb, tb->hot);
    return true;
}

void SetState(HWND h, Toolbar* tb, int i, BYTE state) {
    Button& b = tb->buttons[(size_t)i];
    const BYTE old = b.state;
    b.state = state;
    if ((old ^ state) & TBSTATE_HIDDEN) {
        Relayout(h, tb);
    } else {
        InvalidateButton(h, tb, i);
    }
    if (!Usable(b)) {
        if (tb->hot == i) tb->hot = -1;
        if (tb->held == i) tb->held = -1;
    }
}

// TB_ENABLEBUTTON and its kind: sets or clears one bit of a button's state.
LRESULT SetBit(HWND h, Toolbar* tb, WPARAM id, BYTE bit, bool on) {
    const int i = IndexOfId(tb, (int)id);
    if (i < 0) return FALSE;
    const BYTE s = tb->buttons[(size_t)i].state;
    SetState(h, tb, i, on ? (BYTE)(s | bit) : (BYTE)(s & ~bit));
    return TRUE;
}

LRESULT IsBit(const Toolbar* tb, WPARAM id, BYTE bit) {
    const int i = IndexOfId(tb, (int)id);
    return i < 0 ? -1 : (tb->buttons[(size_t)i].state & bit);
}

Button FromStruct(const TBBUTTON& in) {
    Button b;
    b.image = in.iBitmap;
    b.id = in.idCommand;
    b.state = in.fsState;
    b.style = in.fsStyle;
    b.data = in.dwData;
    // Below 0 no text; up to 0xFFFF an index of the strings; beyond, a text.
    if (in.iString >= 0 && in.iString < 0x10000) {
        b.string = in.iString;
    } else if (in.iString > 0) {
        const WCHAR* t = (const WCHAR*)in.iString;
        size_t n = 0;
        while (n < kMostText && t[n]) ++n;
        b.own.assign(t, n);
    }
    return b;
}

bool InsertButtons(HWND h, Toolbar* tb, size_t at, size_t count, const BYTE* from) {
    if (!from || count > kMostButtons || tb->buttons.size() + count > kMostButtons) return false;
    at = std::min(at, tb->buttons.size());
    std::vector<Button> made;
    made.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        TBBUTTON one{};
        std::memcpy(&one, from + k * tb->structSize, sizeof one);
        made.push_back(FromStruct(one));
    }
    tb->buttons.insert(tb->buttons.begin() + (std::ptrdiff_t)at, made.begin(), made.end());
    for (int* k : {&tb->hot, &tb->held})
        if (*k >= (int)at) *k += (int)count;
    Relayout(h, tb);
    return true;
}

LRESULT AddStrings(Toolbar* tb, HINSTANCE instance, LPARAM lParam) {
    std::vector<std::u16string> found;
    if (instance) {
        WCHAR buf[4096] = {};
        const int n = LoadStringW(instance, (UINT)lParam, buf, 4096);
        if (n <= 0) return -1;
        // The string's first character separates the strings that follow it.
        const WCHAR sep = buf[0];
        std::u16string one;
        for (int k = 1; k < n; ++k) {
            if (buf[k] == sep) {
                found.push_back(one);
                one.clear();
            } else {
                one.push_back(buf[k]);
            }
        }
        if (!one.empty()) found.push_back(one);
    } else {
        const WCHAR* p = (const WCHAR*)lParam;
        if (!p) return -1;
        size_t total = 0;
        while (*p && found.size() < kMostStrings && total < kMostText * 16) {
            size_t n = 0;
            while (n < kMostText && p[n]) ++n;
            found.emplace_back(p, n);
            total += n + 1;
            p += n;
            if (*p) break; // a string longer than any kept: the rest is not read
            ++p;
        }
    }
    if (found.empty() || tb->strings.size() + found.size() > kMostStrings) return -1;
    const LRESULT first = (LRESULT)tb->strings.size();
    for (std::u16string& s : found) tb->strings.push_back(std::move(s));
    return first;
}

void AutoSize(HWND h, Toolbar* tb) {
    const DWORD s = Style(h);
    if (s & CCS_NORESIZE) return;
    HWND parent = GetParent(h);
    if (!parent) return;
    Layout(h, tb);
    RECT pc;
    GetClientRect(parent, &pc);
    const int height = TopOf(h) + (int)tb->cell.cy;
    if (s & CCS_NOPARENTALIGN) {
        SetWindowPos(h, nullptr, 0, 0, pc.right, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    const int y = (s & CCS_BOTTOM) == CCS_BOTTOM ? pc.bottom - height : 0;
    SetWindowPos(h, nullptr, 0, y, pc.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- painting

LRESULT CustomDraw(HWND h, NMTBCUSTOMDRAW& cd, DWORD stage) {
    cd.nmcd.dwDrawStage = stage;
    return NotifyParent(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
}

struct Places {
    POINT picture{0, 0};
    RECT text{0, 0, 0, 0};
};

Places PlacesOf(HWND h, HDC dc, Toolbar* tb, const Button& b, const RECT& r) {
    Places p;
    const bool list = (Style(h) & TBSTYLE_LIST) != 0;
    const int W = r.right - r.left, H = r.bottom - r.top;
    const int content = b.content >= 0 ? b.content : ContentWidth(h, dc, tb, b);
    const int left = r.left + std::max(0, (W - content) / 2);
    const bool picture = HasPicture(tb, b);
    if (list) {
        p.picture = POINT{left, r.top + (H - (int)tb->bitmap.cy) / 2};
        const int textLeft = left + (picture ? (int)tb->bitmap.cx + kGap : 0);
        p.text = RECT{textLeft, r.top, std::max(textLeft, (int)r.right - kPad / 2), r.bottom};
    } else {
        p.picture = POINT{r.left + (W - (int)tb->bitmap.cx) / 2, r.top + kTop};
        const int textTop = r.top + kTop + (int)tb->bitmap.cy;
        p.text = RECT{r.left, textTop, r.right, std::max(textTop, (int)r.bottom - kTop)};
    }
    return p;
}

void DrawButton(HWND h, HDC dc, Toolbar* tb, int i, const RECT& r, DWORD answer,
                const NMTBCUSTOMDRAW& cd) {
    const Button& b = tb->buttons[(size_t)i];
    const bool flat = (Style(h) & TBSTYLE_FLAT) != 0;
    const bool pressed = (b.state & TBSTATE_PRESSED) != 0,
               checked = (b.state & TBSTATE_CHECKED) != 0;
    const bool enabled = (b.state & TBSTATE_ENABLED) != 0;
    const bool hot = tb->hot == i;
    COLORREF text = cd.clrText;
    if ((answer & TBCDRF_HILITEHOTTRACK) && hot) {
        FillColour(dc, r, cd.clrHighlightHotTrack);
        text = cd.clrTextHighlight;
    }
    if (!(answer & TBCDRF_NOEDGES)) {
        RECT e = r;
        if (flat) {
            if (pressed || checked)
                DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
            else if (hot)
                DrawEdge(dc, &e, BDR_RAISEDINNER, BF_RECT);
        } else {
            DrawFrameControl(dc, &e, DFC_BUTTON,
                             DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0) |
                                 (checked ? DFCS_CHECKED : 0));
        }
    }
    const int shift = (pressed || checked) && !(answer & TBCDRF_NOOFFSET) ? 1 : 0;
    Places p = PlacesOf(h, dc, tb, b, r);
    if (HasPicture(tb, b) && tb->images && b.image >= 0 &&
        b.image < ImageList_GetImageCount(tb->images)) {
        if (enabled)
            ImageList_Draw(tb->images, b.image, dc, p.picture.x + shift, p.picture.y + shift,
                           ILD_TRANSPARENT);
        else
            ImageList_DrawEx(tb->images, b.image, dc, p.picture.x, p.picture.y, 0, 0, CLR_NONE,
                             GetSysColor(COLOR_3DFACE), ILD_TRANSPARENT | ILD_BLEND50);
    }
    const std::u16string& t = TextOf(tb, b);
    if (t.empty()) return;
    SetBkMode(dc, TRANSPARENT);
    const UINT format = TextFormat(h, b);
    RECT tr = p.text;
    if (enabled) {
        OffsetRect(&tr, shift, shift);
        SetTextColor(dc, text);
        DrawTextW(dc, t.c_str(), (int)t.size(), &tr, format);
        return;
    }
    if (!(answer & TBCDRF_NOETCHEDEFFECT)) {
        RECT under = tr;
        OffsetRect(&under, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextW(dc, t.c_str(), (int)t.size(), &under, format);
    }
    SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
    DrawTextW(dc, t.c_str(), (int)t.size(), &tr, format);
}

UINT ItemState(const Toolbar* tb, int i) {
    const Button& b = tb->buttons[(size_t)i];
    UINT s = 0;
    if (tb->hot == i) s |= CDIS_HOT;
    if (b.state & TBSTATE_PRESSED) s |= CDIS_SELECTED;
    if (b.state & TBSTATE_CHECKED) s |= CDIS_CHECKED;
    if (!(b.state & TBSTATE_ENABLED)) s |= CDIS_DISABLED;
    if (b.state & TBSTATE_INDETERMINATE) s |= CDIS_INDETERMINATE;
    return s;
}

void Paint(HWND h, HDC dc, Toolbar* tb, const RECT& area) {
    FontIn font(dc, tb->font);
    Layout(h, tb);
    RECT c;
    GetClientRect(h, &c);
    if (!(Style(h) & CCS_NODIVIDER)) {
        FillColour(dc, RECT{0, 0, c.right, 1}, GetSysColor(COLOR_3DSHADOW));
        FillColour(dc, RECT{0, 1, c.right, 2}, GetSysColor(COLOR_3DHILIGHT));
    }
    NMTBCUSTOMDRAW cd{};
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = c;
    cd.clrText = GetSysColor(COLOR_BTNTEXT);
    cd.clrTextHighlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
    cd.clrBtnFace = GetSysColor(COLOR_3DFACE);
    cd.clrBtnHighlight = GetSysColor(COLOR_3DHILIGHT);
    cd.clrHighlightHotTrack = GetSysColor(COLOR_HIGHLIGHT);
    cd.clrMark = GetSysColor(COLOR_HIGHLIGHT);
    cd.nStringBkMode = TRANSPARENT;
    cd.nHLStringBkMode = OPAQUE;
    cd.iListGap = kGap;
    const NMTBCUSTOMDRAW base = cd;
    const LRESULT first = CustomDraw(h, cd, CDDS_PREPAINT);
    if (!Alive(h, tb)) return;
    if (!(first & CDRF_SKIPDEFAULT)) {
        const size_t count = tb->buttons.size();
        for (size_t i = 0; i < count && i < tb->buttons.size(); ++i) {
            Layout(h, tb);
            const RECT r = tb->rects[i];
            RECT show;
            if (r.right <= r.left || !IntersectRect(&show, &r, &area)) continue;
            const Button& b = tb->buttons[i];
            if (IsSeparator(b)) {
                if (Style(h) & TBSTYLE_FLAT) {
                    const int mid = (r.left + r.right) / 2;
                    RECT line{mid - 1, r.top, mid + 1, r.bottom};
                    DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
                }
                continue;
            }
            NMTBCUSTOMDRAW item = base;
            item.nmcd.rc = r;
            item.nmcd.dwItemSpec = (DWORD_PTR)(INT_PTR)b.id;
            item.nmcd.lItemlParam = (LPARAM)b.data;
            item.nmcd.uItemState = ItemState(tb, (int)i);
            item.clrText = cd.clrText;
            item.rcText = PlacesOf(h, dc, tb, b, r).text;
            LRESULT answer = CDRF_DODEFAULT;
            if (first & CDRF_NOTIFYITEMDRAW) {
                answer = CustomDraw(h, item, CDDS_ITEMPREPAINT);
                if (!Alive(h, tb) || i >= tb->buttons.size()) return;
            }
            if (!(answer & CDRF_SKIPDEFAULT)) DrawButton(h, dc, tb, (int)i, r, (DWORD)answer, item);
            if (answer & CDRF_NOTIFYPOSTPAINT) {
                CustomDraw(h, item, CDDS_ITEMPOSTPAINT);
                if (!Alive(h, tb)) return;
            }
        }
    }
    if (first & CDRF_NOTIFYPOSTPAINT) {
        NMTBCUSTOMDRAW after = base;
        CustomDraw(h, after, CDDS_POSTPAINT);
    }
}

// ---- mouse

void Track(HWND h, Toolbar* tb) {
    if (tb->tracking) return;
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, h, 0};
    if (TrackMouseEvent(&tme)) tb->tracking = true;
}

void Clicked(HWND h, Toolbar* tb, int i, POINT pt) {
    Button& b = tb->buttons[(size_t)i];
    if ((b.style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) {
        // The group: the check-group buttons next to this one.
        size_t lo = (size_t)i, hi = (size_t)i;
        auto inGroup = [&](size_t k) {
            return (tb->buttons[k].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP;
        };
        while (lo > 0 && inGroup(lo - 1)) --lo;
        while (hi + 1 < tb->buttons.size() && inGroup(hi + 1)) ++hi;
        for (size_t k = lo; k <= hi; ++k)
            if (k != (size_t)i && (tb->buttons[k].state & TBSTATE_CHECKED))
                SetState(h, tb, (int)k, (BYTE)(tb->buttons[k].state & ~TBSTATE_CHECKED));
        SetState(h, tb, i, (BYTE)(tb->buttons[(size_t)i].state | TBSTATE_CHECKED));
    } else if (b.style & BTNS_CHECK) {
        SetState(h, tb, i, (BYTE)(b.state ^ TBSTATE_CHECKED));
    }
    const int id = tb->buttons[(size_t)i].id;
    NMMOUSE nm{};
    nm.dwItemSpec = (DWORD_PTR)(INT_PTR)id;
    nm.dwItemData = tb->buttons[(size_t)i].data;
    nm.pt = pt;
    NotifyParent(h, &nm.hdr, NM_CLICK);
    if (!Alive(h, tb)) return;
    if (HWND p = NotifyTarget(h))
        SendMessageW(p, WM_COMMAND, MAKEWPARAM((WORD)id, BN_CLICKED), (LPARAM)h);
}

void Press(HWND h, Toolbar* tb, POINT pt) {
    const int i = HitTest(h, tb, pt);
    if (!Valid(tb, i) || !Usable(tb->buttons[(size_t)i])) return;
    tb->held = i;
    SetState(h, tb, i, (BYTE)(tb->buttons[(size_t)i].state | TBSTATE_PRESSED));
    SetCapture(h);
}

void Release(HWND h, Toolbar* tb, POINT pt) {
    const int i = tb->held;
    if (!Valid(tb, i)) return;
    tb->held = -1;
    if (GetCapture() == h) ReleaseCapture();
    if (!Alive(h, tb) || !Valid(tb, i)) return;
    SetState(h, tb, i, (BYTE)(tb->buttons[(size_t)i].state & ~TBSTATE_PRESSED));
    if (HitTest(h, tb, pt) == i && Usable(tb->buttons[(size_t)i])) Clicked(h, tb, i, pt);
}

void MouseMove(HWND h, Toolbar* tb, POINT pt) {
    Track(h, tb);
    const int at = HitTest(h, tb, pt);
    if (Valid(tb, tb->held)) {
        const int i = tb->held;
        const BYTE s = tb->buttons[(size_t)i].state;
        const BYTE want = at == i ? (BYTE)(s | TBSTATE_PRESSED) : (BYTE)(s & ~TBSTATE_PRESSED);
        if (want != s) SetState(h, tb, i, want);
        return;
    }
    if (!(Style(h) & TBSTYLE_FLAT)) return;
    SetHot(h, tb, Valid(tb, at) && Usable(tb->buttons[(size_t)at]) ? at : -1, HICF_MOUSE);
}

void Remove(HWND h, Toolbar* tb, int i) {
    tb->buttons.erase(tb->buttons.begin() + i);
    for (int* k : {&tb->hot, &tb->held}) {
        if (*k == i)
            *k = -1;
        else if (*k > i)
            --*k;
    }
    Relayout(h, tb);
}

LRESULT CALLBACK ToolbarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Toolbar* tb = Lifecycle<Toolbar>(h, msg);
    if (!tb) return DefWindowProcW(h, msg, wParam, lParam);
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_CREATE:
        AutoSize(h, tb);
        return 0;
    case WM_STYLECHANGED:
        Relayout(h, tb, true);
        return 0;
    case WM_ERASEBKGND: {
        if ((GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TRANSPARENT) ||
            (Style(h) & TBSTYLE_TRANSPARENT))
            return 1;
        RECT c;
        GetClientRect(h, &c);
        FillColour((HDC)wParam, c, GetSysColor(COLOR_3DFACE));
        return 1;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, msg, wParam,
                            [&](HDC dc, const RECT& area) { Paint(h, dc, tb, area); });
    case WM_SETFONT:
        tb->font = (HFONT)wParam;
        Relayout(h, tb, true);
        return 0;
    case WM_GETFONT:
        return (LRESULT)tb->font;
    case WM_MOUSEMOVE:
        MouseMove(h, tb, pt);
        return 0;
    case WM_MOUSELEAVE:
        tb->tracking = false;
        if (!Valid(tb, tb->held)) SetHot(h, tb, -1, HICF_MOUSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Press(h, tb, pt);
        return 0;
    case WM_LBUTTONUP:
        Release(h, tb, pt);
        return 0;
    case WM_CAPTURECHANGED:
        if ((HWND)lParam != h && Valid(tb, tb->held)) {
            const int i = tb->held;
            tb->held = -1;
            SetState(h, tb, i, (BYTE)(tb->buttons[(size_t)i].state & ~TBSTATE_PRESSED));
        }
        return 0;
    case TB_BUTTONSTRUCTSIZE:
        if (wParam >= sizeof(TBBUTTON) && wParam <= 4096) tb->structSize = (UINT)wParam;
        return 0;
    case TB_ADDBUTTONSW:
        return InsertButtons(h, tb, tb->buttons.size(), wParam, (const BYTE*)lParam);
    case TB_INSERTBUTTONW:
        return InsertButtons(h, tb, wParam > kMostButtons ? tb->buttons.size() : (size_t)wParam, 1,
                             (const BYTE*)lParam);
    case TB_DELETEBUTTON:
        if (!Valid(tb, (INT_PTR)wParam)) return FALSE;
        Remove(h, tb, (int)wParam);
        return TRUE;
    case TB_BUTTONCOUNT:
        return (LRESULT)tb->buttons.size();
    case TB_GETBUTTON: {
        auto* out = (TBBUTTON*)lParam;
        if (!out || !Valid(tb, (INT_PTR)wParam)) return FALSE;
        const Button& b = tb->buttons[wParam];
        *out = TBBUTTON{};
        out->iBitmap = b.image;
        out->idCommand = b.id;
        out->fsState = b.state;
        out->fsStyle = b.style;
        out->dwData = b.data;
        out->iString = b.string >= 0 ? b.string : b.own.empty() ? -1 : (INT_PTR)b.own.c_str();
        return TRUE;
    }
    case TB_COMMANDTOINDEX:
        return IndexOfId(tb, (int)wParam);
    case TB_ADDSTRINGW: {
        const LRESULT first = AddStrings(tb, (HINSTANCE)wParam, lParam);
        // A button may name a string only now there.
        if (first >= 0) Relayout(h, tb, true);
        return first;
    }
    case TB_GETBUTTONTEXTW: {
        const int i = IndexOfId(tb, (int)wParam);
        if (i < 0) return -1;
        const std::u16string& t = TextOf(tb, tb->buttons[(size_t)i]);
        if (auto* out = (WCHAR*)lParam) {
            std::copy(t.begin(), t.end(), out);
            out[t.size()] = 0;
        }
        return (LRESULT)t.size();
    }
    case TB_SETSTATE: {
        const int i = IndexOfId(tb, (int)wParam);
        if (i < 0) return FALSE;
        SetState(h, tb, i, (BYTE)LOWORD(lParam));
        return TRUE;
    }
    case TB_GETSTATE: {
        const int i = IndexOfId(tb, (int)wParam);
        return i < 0 ? -1 : tb->buttons[(size_t)i].state;
    }
    case TB_ENABLEBUTTON:
        return SetBit(h, tb, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
        return SetBit(h, tb, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return SetBit(h, tb, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return SetBit(h, tb, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
        return IsBit(tb, wParam, TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
        return IsBit(tb, wParam, TBSTATE_CHECKED);
    case TB_ISBUTTONPRESSED:
        return IsBit(tb, wParam, TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN:
        return IsBit(tb, wParam, TBSTATE_HIDDEN);
    case TB_GETITEMRECT: {
        auto* r = (RECT*)lParam;
        if (!r || !Valid(tb, (INT_PTR)wParam) || (tb->buttons[wParam].state & TBSTATE_HIDDEN))
            return FALSE;
        *r = RectOf(h, tb, (int)wParam);
        return TRUE;
    }
    case TB_GETRECT: {
        auto* r = (RECT*)lParam;
        const int i = IndexOfId(tb, (int)wParam);
        if (!r || i < 0 || (tb->buttons[(size_t)i].state & TBSTATE_HIDDEN)) return FALSE;
        *r = RectOf(h, tb, i);
        return TRUE;
    }
    case TB_HITTEST: {
        const auto* p = (const POINT*)lParam;
        return p ? HitTest(h, tb, *p) : -1 - (LRESULT)tb->buttons.size();
    }
    case TB_SETBITMAPSIZE: {
        const short cx = (short)LOWORD(lParam), cy = (short)HIWORD(lParam);
        if (cx < 0 || cy < 0) return FALSE;
        tb->bitmap = SIZE{cx, cy};
        Relayout(h, tb, true);
        return TRUE;
    }
    case TB_SETBUTTONSIZE: {
        const short cx = (short)LOWORD(lParam), cy = (short)HIWORD(lParam);
        if (cx < 0 || cy < 0) return FALSE;
        tb->size = SIZE{cx, cy};
        Relayout(h, tb);
        return TRUE;
    }
    case TB_GETBUTTONSIZE:
        Layout(h, tb);
        return MAKELRESULT(tb->cell.cx, tb->cell.cy);
    case TB_SETIMAGELIST: {
        const HIMAGELIST old = tb->images;
        tb->images = (HIMAGELIST)lParam;
        if (tb->images) {
            int cx = 0, cy = 0;
            if (ImageList_GetIconSize(tb->images, &cx, &cy))
                tb->bitmap = SIZE{std::min(cx, kMostSide), std::min(cy, kMostSide)};
        }
        Relayout(h, tb, true);
        return (LRESULT)old;
    }
    case TB_GETIMAGELIST:
        return (LRESULT)tb->images;
    case TB_AUTOSIZE:
        AutoSize(h, tb);
        return 0;
    case TB_SETSTYLE:
        SetWindowLongW(h, GWL_STYLE, (LONG)lParam);
        return 0;
    case TB_GETSTYLE:
        return (LRESULT)Style(h);
    case TB_SETEXTENDEDSTYLE: {
        const DWORD old = tb->ex;
        tb->ex = (DWORD)lParam;
        Relayout(h, tb);
        return (LRESULT)old;
    }
    case TB_GETEXTENDEDSTYLE:
        return (LRESULT)tb->ex;
    case TB_GETHOTITEM:
        return tb->hot;
    case TB_SETHOTITEM: {
        const int old = tb->hot;
        const INT_PTR i = (INT_PTR)wParam;
        SetHot(h, tb, Valid(tb, i) && Usable(tb->buttons[(size_t)i]) ? (int)i : -1, HICF_OTHER);
        return old;
    }
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

WNDPROC ToolbarProcedure() {
    return ToolbarProc;
}

} // namespace xeport::controls
