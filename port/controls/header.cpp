// The header control ("SysHeader32"): column titles side by side whose dividers
// the mouse drags.
//
// Geometry (Windows leaves it open; the tests draw the same):
// - The items stand from x = 0 in their order (HDM_SETORDERARRAY; the order of
//   insertion unless HDI_ORDER says), each as wide as its width and as high as the
//   control. HDM_LAYOUT gives the control the line height of its font plus 6 (0
//   with HDS_HIDDEN) at the top of the rectangle, which it shrinks by as much.
// - A point from 4 pixels left of an item's right edge to 3 right of it is on that
//   item's divider (where two such stretches meet, the later item's).
// - Painting: the client area is filled with COLOR_3DFACE; each item's text is
//   drawn by DrawTextW, one line, centred vertically, ellipsis at its end, no
//   prefix, left, centred or right as its format says (HDF_LEFT, HDF_CENTER,
//   HDF_RIGHT), in COLOR_BTNTEXT, into the item less 6 pixels on either side (its
//   image, with HDF_IMAGE, first at that inset and the text 6 pixels after it);
//   the item then gets DrawEdge(EDGE_RAISED, BF_RECT), or while it is pressed
//   DrawEdge(BDR_SUNKENOUTER, BF_RECT) with its text 1 pixel right and down. The
//   rest of the row right of the last item gets DrawEdge(EDGE_RAISED, BF_RECT).
//   An HDF_OWNERDRAW item is drawn by the parent instead of its text and image
//   (WM_DRAWITEM, ODT_HEADER, the item's rectangle, ODS_SELECTED while pressed),
//   the edge following.
// - Dragging a divider asks the parent first (HDN_BEGINTRACKW; a non-zero answer
//   refuses), tells it of every move (HDN_TRACKW, the width so far; with
//   HDS_FULLDRAG the width changes at once) and of the end (HDN_ENDTRACKW); a
//   width change asks HDN_ITEMCHANGINGW and tells HDN_ITEMCHANGEDW, as every
//   HDM_SETITEMW does.
#include <algorithm>
#include <string>
#include <vector>

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "port/controls/classes.h"
#include "port/controls/ctlcommon.h"

namespace xeport::controls {

namespace {

const int kTextInset = 6;
const int kDividerLeft = 4;
const int kDividerRight = 3;
const int kMostWidth = 0x3FFFFFFF;

struct HeaderItem {
    int width = 0;
    std::u16string text;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM param = 0;
    int image = -1;
    HBITMAP bitmap = nullptr;
};

struct Header {
    std::vector<HeaderItem> items;
    std::vector<int> order; // item indexes from left to right
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;
    int pressed = -1;  // the item held by the left button
    bool inside = false;
    int tracking = -1; // the item whose divider is dragged
    int grab = 0;      // the mouse's distance from the divider when it was taken
    int trackWidth = 0;
};

DWORD Style(HWND h) {
    return (DWORD)GetWindowLongW(h, GWL_STYLE);
}

bool Alive(HWND h, const Header* hd) {
    return IsWindow(h) && StateOf<Header>(h) == hd;
}

bool Valid(const Header* hd, INT_PTR i) {
    return i >= 0 && i < (INT_PTR)hd->items.size();
}

RECT ItemRect(HWND h, const Header* hd, int item) {
    RECT c;
    GetClientRect(h, &c);
    long long x = 0;
    for (int i : hd->order) {
        const int w = hd->items[(size_t)i].width;
        if (i == item)
            return RECT{(int)std::min<long long>(x, kMostWidth), 0,
                        (int)std::min<long long>(x + w, kMostWidth), c.bottom};
        x += w;
    }
    return RECT{0, 0, 0, 0};
}

int Right(const Header* hd) {
    long long x = 0;
    for (int i : hd->order) x += hd->items[(size_t)i].width;
    return (int)std::min<long long>(x, kMostWidth);
}

// The item under a point and where on it; -1 for none.
int Hit(HWND h, const Header* hd, POINT pt, UINT* flags) {
    const UINT f = OutsideFlags(h, pt, HHT_ABOVE, HHT_BELOW, HHT_TOLEFT, HHT_TORIGHT);
    if (f) {
        if (flags) *flags = f;
        return -1;
    }
    // Dividers first, the later one winning.
    int divider = -1;
    for (int i : hd->order) {
        const RECT r = ItemRect(h, hd, i);
        if (pt.x >= r.right - kDividerLeft && pt.x < r.right + kDividerRight) divider = i;
    }
    if (divider >= 0) {
        if (flags) *flags = HHT_ONDIVIDER;
        return divider;
    }
    for (int i : hd->order) {
        const RECT r = ItemRect(h, hd, i);
        if (pt.x >= r.left && pt.x < r.right) {
            if (flags) *flags = HHT_ONHEADER;
            return i;
        }
    }
    if (flags) *flags = HHT_NOWHERE;
    return -1;
}

LRESULT Notify(HWND h, UINT code, int item, int button, HDITEMW* info) {
    NMHEADERW nm{};
    nm.iItem = item;
    nm.iButton = button;
    nm.pitem = info;
    return NotifyParent(h, &nm.hdr, code);
}

void Give(const HeaderItem& it, int order, HDITEMW& out) {
    if (out.mask & HDI_WIDTH) out.cxy = it.width;
    if (out.mask & HDI_TEXT) CopyText(it.text, out.pszText, out.cchTextMax);
    if (out.mask & HDI_FORMAT) out.fmt = it.fmt;
    if (out.mask & HDI_LPARAM) out.lParam = it.param;
    if (out.mask & HDI_IMAGE) out.iImage = it.image;
    if (out.mask & HDI_BITMAP) out.hbm = it.bitmap;
    if (out.mask & HDI_ORDER) out.iOrder = order;
}

void Take(HeaderItem& it, const HDITEMW& in) {
    if (in.mask & HDI_WIDTH) it.width = std::clamp(in.cxy, 0, kMostWidth);
    if (in.mask & HDI_TEXT)
        it.text = in.pszText && in.pszText != (LPWSTR)-1 ? std::u16string(in.pszText) : std::u16string();
    if (in.mask & HDI_FORMAT) it.fmt = in.fmt;
    if (in.mask & HDI_LPARAM) it.param = in.lParam;
    if (in.mask & HDI_IMAGE) it.image = in.iImage;
    if (in.mask & HDI_BITMAP) it.bitmap = in.hbm;
}

int OrderOf(const Header* hd, int item) {
    for (size_t k = 0; k < hd->order.size(); ++k)
        if (hd->order[k] == item) return (int)k;
    return -1;
}

void MoveTo(Header* hd, int item, int order) {
    const int at = OrderOf(hd, item);
    if (at < 0) return;
    hd->order.erase(hd->order.begin() + at);
    order = std::clamp(order, 0, (int)hd->order.size());
    hd->order.insert(hd->order.begin() + order, item);
}

// Sets an item as HDM_SETITEMW does: asked, changed, told. False when refused.
bool Change(HWND h, Header* hd, int item, const HDITEMW& in) {
    HDITEMW asked = in;
    if (Notify(h, HDN_ITEMCHANGINGW, item, 0, &asked)) return false;
    if (!Alive(h, hd) || !Valid(hd, item)) return false;
    Take(hd->items[(size_t)item], in);
    if (in.mask & HDI_ORDER) MoveTo(hd, item, in.iOrder);
    InvalidateRect(h, nullptr, TRUE);
    HDITEMW told = in;
    Notify(h, HDN_ITEMCHANGEDW, item, 0, &told);
    return true;
}

void Paint(HWND h, HDC dc, Header* hd) {
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_3DFACE));
    FontIn font(dc, hd->font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // A copy: owner drawing may hear of the parent.
    const std::vector<int> order = hd->order;
    for (int i : order) {
        if (!Alive(h, hd) || !Valid(hd, i)) return;
        const HeaderItem it = hd->items[(size_t)i];
        const RECT r = ItemRect(h, hd, i);
        const bool down = hd->pressed == i && hd->inside;
        if (it.fmt & HDF_OWNERDRAW) {
            DRAWITEMSTRUCT di{};
            di.CtlType = ODT_HEADER;
            di.CtlID = (UINT)GetDlgCtrlID(h);
            di.itemID = (UINT)i;
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = down ? ODS_SELECTED : 0;
            di.hwndItem = h;
            di.hDC = dc;
            di.rcItem = r;
            di.itemData = (ULONG_PTR)it.param;
            SaveDC(dc);
            if (HWND p = NotifyTarget(h)) SendMessageW(p, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
            RestoreDC(dc, -1);
            if (!Alive(h, hd)) return;
        } else {
            RECT t{r.left + kTextInset, r.top, r.right - kTextInset, r.bottom};
            if (down) OffsetRect(&t, 1, 1);
            int iw = 0, ih = 0;
            if ((it.fmt & HDF_IMAGE) && it.image >= 0 && hd->images &&
                ImageList_GetIconSize(hd->images, &iw, &ih)) {
                ImageList_Draw(hd->images, it.image, dc, t.left, t.top + (t.bottom - t.top - ih) / 2,
                               ILD_TRANSPARENT);
                t.left += iw + kTextInset;
            }
            const UINT just = (it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                              : (it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                         : DT_LEFT;
            if (!it.text.empty() && t.right > t.left)
                DrawTextW(dc, it.text.c_str(), (int)it.text.size(), &t,
                          just | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        }
        RECT e = r;
        DrawEdge(dc, &e, down ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
    }
    RECT rest{Right(hd), 0, c.right, c.bottom};
    if (rest.right > rest.left) DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
}

void EndTrack(HWND h, Header* hd, bool keep) {
    const int item = hd->tracking;
    hd->tracking = -1;
    if (GetCapture() == h) ReleaseCapture();
    if (!Valid(hd, item)) return;
    HDITEMW info{};
    info.mask = HDI_WIDTH;
    info.cxy = hd->trackWidth;
    Notify(h, HDN_ENDTRACKW, item, 0, &info);
    if (keep && Alive(h, hd) && Valid(hd, item) && hd->items[(size_t)item].width != info.cxy)
        Change(h, hd, item, info);
}

void EndPress(HWND h, Header* hd) {
    hd->pressed = -1;
    if (GetCapture() == h) ReleaseCapture();
    InvalidateRect(h, nullptr, TRUE);
}

LRESULT CALLBACK HeaderProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Header* hd = Lifecycle<Header>(h, msg);
    if (!hd) return DefWindowProcW(h, msg, wParam, lParam);
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, msg, wParam, [&](HDC dc, const RECT&) { Paint(h, dc, hd); });
    case WM_SETFONT:
        hd->font = (HFONT)wParam;
        if (lParam) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)hd->font;
    case WM_SETCURSOR: {
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(h, &at);
        UINT flags = 0;
        if (Hit(h, hd, at, &flags) >= 0 && (flags & HHT_ONDIVIDER)) {
            SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        return DefWindowProcW(h, msg, wParam, lParam);
    }
    case WM_LBUTTONDOWN: {
        UINT flags = 0;
        const int i = Hit(h, hd, pt, &flags);
        if (i < 0) return 0;
        if (flags & HHT_ONDIVIDER) {
            HDITEMW info{};
            info.mask = HDI_WIDTH;
            info.cxy = hd->items[(size_t)i].width;
            if (Notify(h, HDN_BEGINTRACKW, i, 0, &info)) return 0; // refused
            if (!Alive(h, hd) || !Valid(hd, i)) return 0;
            hd->tracking = i;
            hd->grab = pt.x - ItemRect(h, hd, i).right;
            hd->trackWidth = hd->items[(size_t)i].width;
            SetCapture(h);
            return 0;
        }
        if (Style(h) & HDS_BUTTONS) {
            hd->pressed = i;
            hd->inside = true;
            SetCapture(h);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (Valid(hd, hd->tracking)) {
            const RECT r = ItemRect(h, hd, hd->tracking);
            const int width = std::clamp(pt.x - hd->grab - r.left, 0, kMostWidth);
            if (width == hd->trackWidth) return 0;
            hd->trackWidth = width;
            const int item = hd->tracking;
            HDITEMW info{};
            info.mask = HDI_WIDTH;
            info.cxy = width;
            Notify(h, HDN_TRACKW, item, 0, &info);
            if (Alive(h, hd) && (Style(h) & HDS_FULLDRAG) && Valid(hd, item)) Change(h, hd, item, info);
        } else if (Valid(hd, hd->pressed)) {
            const RECT r = ItemRect(h, hd, hd->pressed);
            const bool in = PtInRect(&r, pt) != FALSE;
            if (in != hd->inside) {
                hd->inside = in;
                InvalidateRect(h, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (hd->tracking >= 0) {
            EndTrack(h, hd, true);
        } else if (hd->pressed >= 0) {
            const int item = hd->pressed;
            const bool in = hd->inside;
            EndPress(h, hd);
            if (in && Valid(hd, item)) Notify(h, HDN_ITEMCLICKW, item, 0, nullptr);
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        UINT flags = 0;
        const int i = Hit(h, hd, pt, &flags);
        if (i >= 0) Notify(h, (flags & HHT_ONDIVIDER) ? HDN_DIVIDERDBLCLICKW : HDN_ITEMDBLCLICKW, i, 0, nullptr);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if ((HWND)lParam != h) {
            if (hd->tracking >= 0) EndTrack(h, hd, false);
            if (hd->pressed >= 0) EndPress(h, hd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && hd->tracking >= 0) EndTrack(h, hd, false);
        return 0;
    case HDM_GETITEMCOUNT:
        return (LRESULT)hd->items.size();
    case HDM_INSERTITEMW: {
        const auto* in = (const HDITEMW*)lParam;
        if (!in || (INT_PTR)wParam < 0 || hd->items.size() >= 0x10000) return -1;
        const int at = (int)std::min((size_t)wParam, hd->items.size());
        HeaderItem it;
        Take(it, *in);
        hd->items.insert(hd->items.begin() + at, it);
        for (int& o : hd->order)
            if (o >= at) ++o;
        hd->order.insert(hd->order.begin() + std::min((size_t)at, hd->order.size()), at);
        if (in->mask & HDI_ORDER) MoveTo(hd, at, in->iOrder);
        for (int* k : {&hd->pressed, &hd->tracking})
            if (*k >= at) ++*k;
        InvalidateRect(h, nullptr, TRUE);
        return at;
    }
    case HDM_DELETEITEM: {
        if (!Valid(hd, (INT_PTR)wParam)) return FALSE;
        const int i = (int)wParam;
        if (hd->tracking == i) EndTrack(h, hd, false);
        if (hd->pressed == i) EndPress(h, hd);
        if (!Alive(h, hd) || !Valid(hd, i)) return FALSE;
        hd->items.erase(hd->items.begin() + i);
        hd->order.erase(std::remove(hd->order.begin(), hd->order.end(), i), hd->order.end());
        for (int& o : hd->order)
            if (o > i) --o;
        for (int* k : {&hd->pressed, &hd->tracking})
            if (*k > i) --*k;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case HDM_GETITEMW: {
        auto* out = (HDITEMW*)lParam;
        if (!out || !Valid(hd, (INT_PTR)wParam)) return FALSE;
        Give(hd->items[(size_t)wParam], OrderOf(hd, (int)wParam), *out);
        return TRUE;
    }
    case HDM_SETITEMW: {
        const auto* in = (const HDITEMW*)lParam;
        if (!in || !Valid(hd, (INT_PTR)wParam)) return FALSE;
        return Change(h, hd, (int)wParam, *in);
    }
    case HDM_GETITEMRECT: {
        if (!Valid(hd, (INT_PTR)wParam)) return FALSE;
        if (auto* r = (RECT*)lParam) *r = ItemRect(h, hd, (int)wParam);
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* info = (HDHITTESTINFO*)lParam;
        if (!info) return -1;
        info->iItem = Hit(h, hd, info->pt, &info->flags);
        return info->iItem;
    }
    case HDM_LAYOUT: {
        auto* l = (HDLAYOUT*)lParam;
        if (!l || !l->prc || !l->pwpos) return FALSE;
        int height = 0;
        if (!(Style(h) & HDS_HIDDEN)) {
            HDC dc = GetDC(h);
            {
                FontIn font(dc, hd->font);
                height = LineHeight(dc) + 6;
            }
            ReleaseDC(h, dc);
        }
        *l->pwpos = WINDOWPOS{h, nullptr, l->prc->left, l->prc->top, l->prc->right - l->prc->left, height,
                              SWP_NOZORDER};
        l->prc->top += height;
        return TRUE;
    }
    case HDM_SETIMAGELIST: {
        const HIMAGELIST old = hd->images;
        hd->images = (HIMAGELIST)lParam;
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case HDM_GETIMAGELIST:
        return (LRESULT)hd->images;
    case HDM_ORDERTOINDEX:
        return wParam < hd->order.size() ? hd->order[wParam] : (LRESULT)wParam;
    case HDM_GETORDERARRAY: {
        auto* out = (int*)lParam;
        if (!out || wParam != hd->order.size()) return FALSE;
        std::copy(hd->order.begin(), hd->order.end(), out);
        return TRUE;
    }
    case HDM_SETORDERARRAY: {
        const auto* in = (const int*)lParam;
        if (!in || wParam != hd->order.size()) return FALSE;
        std::vector<int> next(in, in + wParam);
        std::vector<int> sorted = next;
        std::sort(sorted.begin(), sorted.end());
        for (size_t k = 0; k < sorted.size(); ++k)
            if (sorted[k] != (int)k) return FALSE; // not an order of these items
        hd->order = std::move(next);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

WNDPROC HeaderProcedure() {
    return HeaderProc;
}

} // namespace xeport::controls
