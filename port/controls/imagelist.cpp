// Image lists: pictures of one size by index, each with a mask of the pixels that
// stay clear, drawn as icons are; and the one picture dragged over a window.
//
// Adding a bitmap cuts it into as many pictures as its width holds, from the left.
// With ILC_MASK a picture's clear pixels come from the mask bitmap given (its white
// pixels), or are those of the mask colour (ImageList_AddMasked); without it every
// pixel is drawn. Alpha is kept only for ILC_COLOR32 lists (and icons that have it),
// where it blends. Clear pixels hold black, so that drawing leaves what lies below.
//
// Drawing (ImageList_DrawEx): the background colour (CLR_DEFAULT: the list's own;
// CLR_NONE or ILD_TRANSPARENT: none) fills the picture's rectangle first; the
// picture then goes over it; ILD_BLEND50 (ILD_SELECTED) mixes every drawn pixel
// half and half with the foreground colour (CLR_DEFAULT: COLOR_HIGHLIGHT),
// ILD_BLEND25 (ILD_FOCUS) a quarter of it; ILD_MASK draws the mask (black where the
// picture is drawn, white where it is clear); an overlay (INDEXTOOVERLAYMASK) draws
// its picture over the first the same way. dx and dy cut the picture, never stretch
// it.
//
// Dragging: ImageList_DragEnter draws the dragged picture with its hot spot at a
// point of the locked window (window coordinates, not client ones), keeping what
// lies beneath, which every move and ImageList_DragLeave put back.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <xeport/commctrl.h>
#include <xeport/icon.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>

#include <xeportui/surface.h>

namespace {

// Pictures are no larger than this along a side.
const int kMostSide = 4096;

struct Picture {
    std::vector<uint32_t> px;    // top-down, 0xAARRGGBB
    std::vector<uint8_t> clear;  // 1 where the picture is not drawn
    bool alpha = false;          // set exactly when some pixel has a fourth byte
    HICON icon = nullptr; // made when first drawn
};

struct List {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    std::vector<Picture> pictures;
    int overlays[15] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    ~List() {
        for (Picture& p : pictures)
            if (p.icon) DestroyIcon(p.icon);
    }
    bool Masked() const { return (flags & ILC_MASK) != 0; }
    bool Valid(int i) const { return i >= 0 && i < (int)pictures.size(); }
};

std::mutex g_lock;
std::map<HIMAGELIST, std::shared_ptr<List>>& Lists() {
    static std::map<HIMAGELIST, std::shared_ptr<List>> lists;
    return lists;
}
uintptr_t g_next = 0x10;

std::shared_ptr<List> Find(HIMAGELIST h) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Lists().find(h);
    return it == Lists().end() ? nullptr : it->second;
}

HIMAGELIST Register(std::shared_ptr<List> list) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Handles are never used again, so a list destroyed twice is simply not found.
    const HIMAGELIST h = reinterpret_cast<HIMAGELIST>(g_next);
    g_next += 0x10;
    Lists()[h] = std::move(list);
    return h;
}

BITMAPINFO Info32(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// A bitmap's pixels, top-down 32-bit; its bits per pixel in *depth.
bool ReadPixels(HBITMAP bmp, int* w, int* h, int* depth, std::vector<uint32_t>* out) {
    BITMAP bm{};
    if (!bmp || !GetObjectW(bmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0) return false;
    *w = std::min<int>(bm.bmWidth, 64 * kMostSide);
    *h = std::min<int>(std::abs(bm.bmHeight), kMostSide);
    *depth = bm.bmBitsPixel;
    out->assign((size_t)*w * (size_t)*h, 0);
    BITMAPINFO bi = Info32(*w, *h);
    HDC screen = GetDC(nullptr);
    const int got = GetDIBits(screen, bmp, 0, (UINT)*h, out->data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return got > 0;
}

// The k-th picture of a strip of pixels, clear where clearOf says.
template <class ClearOf>
Picture Cut(const List& l, const std::vector<uint32_t>& px, int w, int h, int k, bool keepAlpha,
            ClearOf clearOf) {
    Picture p;
    p.px.assign((size_t)l.cx * l.cy, 0);
    p.clear.assign((size_t)l.cx * l.cy, l.Masked() ? 1 : 0);
    for (int y = 0; y < l.cy && y < h; ++y) {
        for (int x = 0; x < l.cx; ++x) {
            const int sx = k * l.cx + x;
            if (sx >= w) break;
            const size_t at = (size_t)y * l.cx + x;
            const uint32_t s = px[(size_t)y * w + sx];
            const bool clear = l.Masked() && clearOf(sx, y, s);
            p.clear[at] = clear ? 1 : 0;
            p.px[at] = clear ? 0 : keepAlpha ? s : (s & 0xFFFFFF);
        }
    }
    if (keepAlpha)
        for (uint32_t v : p.px)
            if (v >> 24) p.alpha = true;
    return p;
}

HICON MakeIcon(const List& l, const std::vector<uint32_t>& px, const std::vector<uint8_t>& clear) {
    BITMAPINFO bi = Info32(l.cx, l.cy);
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour) return nullptr;
    std::copy(px.begin(), px.end(), (uint32_t*)bits);
    const size_t stride = (size_t)((l.cx + 15) / 16) * 2;
    std::vector<uint8_t> maskBits(stride * (size_t)l.cy, 0);
    for (int y = 0; y < l.cy; ++y)
        for (int x = 0; x < l.cx; ++x)
            if (clear[(size_t)y * l.cx + x]) maskBits[(size_t)y * stride + (size_t)x / 8] |= (uint8_t)(0x80 >> (x % 8));
    HBITMAP mask = CreateBitmap(l.cx, l.cy, 1, 1, maskBits.data());
    ICONINFO ii{TRUE, 0, 0, mask, colour};
    HICON icon = mask ? CreateIconIndirect(&ii) : nullptr;
    if (mask) DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

HICON IconOf(const List& l, Picture& p) {
    if (!p.icon) p.icon = MakeIcon(l, p.px, p.clear);
    return p.icon;
}

void Forget(Picture& p) {
    if (p.icon) DestroyIcon(p.icon);
    p.icon = nullptr;
}

// Draws one picture, blended with fg by a quarter or a half (blend 1 or 2).
void DrawPicture(HDC dc, List& l, Picture& p, int x, int y, UINT style, COLORREF fg, int blend) {
    if (style & ILD_MASK) {
        DrawIconEx(dc, x, y, IconOf(l, p), l.cx, l.cy, 0, nullptr, DI_MASK);
        return;
    }
    const UINT how = (style & ILD_IMAGE) ? DI_IMAGE : DI_NORMAL;
    if (!blend) {
        // A picture the icon would not blend goes in as that icon would draw, without
        // making the icon.
        // alpha is set exactly when some pixel carries a fourth byte, which is what
        // makes the icon blend.
        BOOL drawn = FALSE;
        if (how == DI_NORMAL && !p.alpha && p.px.size() == (size_t)l.cx * (size_t)l.cy &&
            p.clear.size() == p.px.size() &&
            xeport::gdi::DrawPictureInPlace(dc, x, y, l.cx, l.cy, p.px.data(), p.clear.data(), &drawn))
            return;
        DrawIconEx(dc, x, y, IconOf(l, p), l.cx, l.cy, 0, nullptr, how);
        return;
    }
    std::vector<uint32_t> mixed = p.px;
    const uint32_t f[3] = {GetBValue(fg), GetGValue(fg), GetRValue(fg)};
    const uint32_t share = blend == 2 ? 2 : 1, of = 4;
    for (size_t i = 0; i < mixed.size(); ++i) {
        if (p.clear[i]) continue;
        uint32_t v = mixed[i];
        uint32_t out = v & 0xFF000000;
        for (int c = 0; c < 3; ++c) {
            const uint32_t s = (v >> (8 * c)) & 0xFF;
            out |= ((s * (of - share) + f[c] * share) / of) << (8 * c);
        }
        mixed[i] = out;
    }
    if (HICON icon = MakeIcon(l, mixed, p.clear)) {
        DrawIconEx(dc, x, y, icon, l.cx, l.cy, 0, nullptr, how);
        DestroyIcon(icon);
    }
}

// The dragged picture.
struct Drag {
    HIMAGELIST list = nullptr;
    POINT hot{0, 0};
    HWND lock = nullptr;
    bool entered = false;
    bool shown = false;
    POINT at{0, 0}; // where the picture's top-left stands in the locked window
    HBITMAP beneath = nullptr;
};
std::mutex g_dragLock;
Drag g_drag;

HDC LockedDC(HWND lock) {
    return lock ? GetWindowDC(lock) : GetDC(nullptr);
}

void PutBack(Drag& d) {
    if (!d.shown || !d.beneath) return;
    auto l = Find(d.list);
    HDC dc = LockedDC(d.lock);
    if (dc && l) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, d.beneath);
        BitBlt(dc, d.at.x, d.at.y, l->cx, l->cy, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    if (dc) ReleaseDC(d.lock, dc);
    d.shown = false;
}

void ShowAt(Drag& d, POINT at) {
    PutBack(d);
    d.at = at;
    auto l = Find(d.list);
    if (!l || l->pictures.empty()) return;
    HDC dc = LockedDC(d.lock);
    if (!dc) return;
    if (d.beneath) DeleteObject(d.beneath);
    d.beneath = CreateCompatibleBitmap(dc, l->cx, l->cy);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, d.beneath);
    BitBlt(mem, 0, 0, l->cx, l->cy, dc, at.x, at.y, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DrawPicture(dc, *l, l->pictures[0], at.x, at.y, ILD_TRANSPARENT, CLR_NONE, 0);
    ReleaseDC(d.lock, dc);
    d.shown = true;
}

// Where the picture's top-left stands for a hot spot at (x, y), within int.
POINT TopLeft(int x, int y, POINT hot) {
    auto side = [](long long v) { return (int)std::clamp<long long>(v, -0x3FFFFFFF, 0x3FFFFFFF); };
    return POINT{side((long long)x - hot.x), side((long long)y - hot.y)};
}

int Blend(UINT style, COLORREF fg) {
    if (fg == CLR_NONE) return 0;
    if (style & ILD_BLEND50) return 2;
    if (style & ILD_BLEND25) return 1;
    return 0;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int) {
    if (cx <= 0 || cy <= 0 || cx > kMostSide || cy > kMostSide) return nullptr;
    auto l = std::make_shared<List>();
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    l->pictures.reserve((size_t)std::clamp(initial, 0, 256));
    return Register(std::move(l));
}

BOOL ImageList_Destroy(HIMAGELIST h) {
    std::shared_ptr<List> gone;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = Lists().find(h);
        if (it == Lists().end()) return FALSE;
        gone = std::move(it->second);
        Lists().erase(it);
    }
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST h) {
    auto l = Find(h);
    return l ? (int)l->pictures.size() : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST h, UINT count) {
    auto l = Find(h);
    if (!l || count > 0x10000) return FALSE;
    if (count < l->pictures.size()) {
        for (size_t i = count; i < l->pictures.size(); ++i) Forget(l->pictures[i]);
        l->pictures.resize(count);
    }
    while (l->pictures.size() < count) {
        Picture p;
        p.px.assign((size_t)l->cx * l->cy, 0);
        p.clear.assign((size_t)l->cx * l->cy, l->Masked() ? 1 : 0);
        l->pictures.push_back(std::move(p));
    }
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
    auto l = Find(h);
    if (!l) return FALSE;
    if (cx) *cx = l->cx;
    if (cy) *cy = l->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST h, int cx, int cy) {
    auto l = Find(h);
    if (!l || cx <= 0 || cy <= 0 || cx > kMostSide || cy > kMostSide) return FALSE;
    for (Picture& p : l->pictures) Forget(p);
    l->pictures.clear();
    l->cx = cx;
    l->cy = cy;
    return TRUE;
}

namespace {

// Adds (at == -1) or replaces the pictures cut from a bitmap; answers the first
// index, -1 when nothing was read.
template <class ClearOf> int Put(List& l, HBITMAP bmp, int at, ClearOf clearOf) {
    int w = 0, h = 0, depth = 0;
    std::vector<uint32_t> px;
    if (!ReadPixels(bmp, &w, &h, &depth, &px)) return -1;
    const bool keepAlpha = depth == 32 && (l.flags & 0xFE) == ILC_COLOR32;
    const int n = at >= 0 ? 1 : w / l.cx;
    if (n <= 0 || l.pictures.size() + (size_t)n > 0x10000) return -1;
    const int first = at >= 0 ? at : (int)l.pictures.size();
    for (int k = 0; k < n; ++k) {
        Picture p = Cut(l, px, w, h, k, keepAlpha, clearOf);
        if (at >= 0) {
            Forget(l.pictures[(size_t)at]);
            l.pictures[(size_t)at] = std::move(p);
        } else {
            l.pictures.push_back(std::move(p));
        }
    }
    return first;
}

int PutWithMask(List& l, HBITMAP image, HBITMAP mask, int at) {
    int mw = 0, mh = 0, depth = 0;
    std::vector<uint32_t> m;
    const bool masked = mask && ReadPixels(mask, &mw, &mh, &depth, &m);
    return Put(l, image, at, [&](int x, int y, uint32_t) {
        return masked && x < mw && y < mh && (m[(size_t)y * mw + x] & 0xFFFFFF) != 0;
    });
}

} // namespace

int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) {
    auto l = Find(h);
    return l ? PutWithMask(*l, image, mask, -1) : -1;
}

int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF maskColour) {
    auto l = Find(h);
    if (!l) return -1;
    // COLORREF is 0x00BBGGRR, the pixels 0x00RRGGBB.
    const uint32_t key = ((uint32_t)GetRValue(maskColour) << 16) | ((uint32_t)GetGValue(maskColour) << 8) |
                         GetBValue(maskColour);
    return Put(*l, image, -1, [&](int, int, uint32_t s) { return (s & 0xFFFFFF) == key; });
}

BOOL ImageList_Replace(HIMAGELIST h, int i, HBITMAP image, HBITMAP mask) {
    auto l = Find(h);
    if (!l || !l->Valid(i)) return FALSE;
    return PutWithMask(*l, image, mask, i) >= 0;
}

int ImageList_ReplaceIcon(HIMAGELIST h, int i, HICON icon) {
    auto l = Find(h);
    if (!l || !icon || (i != -1 && !l->Valid(i))) return -1;
    if (i == -1 && l->pictures.size() >= 0x10000) return -1;
    Picture p;
    p.px.assign((size_t)l->cx * l->cy, 0);
    p.clear.assign((size_t)l->cx * l->cy, l->Masked() ? 1 : 0);
    int w = 0, hgt = 0;
    if (xeport::IconSize(icon, &w, &hgt)) {
        HICON sized = (w == l->cx && hgt == l->cy) ? icon : (HICON)CopyImage(icon, IMAGE_ICON, l->cx, l->cy, 0);
        ICONINFO ii{};
        if (sized && GetIconInfo(sized, &ii)) {
            int cw = 0, ch = 0, cd = 0, mw = 0, mh = 0, md = 0;
            std::vector<uint32_t> colour, mask;
            const bool haveColour = ReadPixels(ii.hbmColor, &cw, &ch, &cd, &colour);
            const bool haveMask = ReadPixels(ii.hbmMask, &mw, &mh, &md, &mask);
            bool alpha = false;
            if (haveColour)
                for (uint32_t v : colour)
                    if (v >> 24) alpha = true;
            for (int y = 0; y < l->cy; ++y) {
                for (int x = 0; x < l->cx; ++x) {
                    const size_t at = (size_t)y * l->cx + x;
                    const uint32_t s = haveColour && x < cw && y < ch ? colour[(size_t)y * cw + x] : 0;
                    bool clear = haveMask && x < mw && y < mh && (mask[(size_t)y * mw + x] & 0xFFFFFF) != 0;
                    if (alpha) clear = (s >> 24) == 0;
                    p.clear[at] = l->Masked() && clear ? 1 : 0;
                    p.px[at] = p.clear[at] ? 0 : alpha ? s : (s & 0xFFFFFF);
                }
            }
            p.alpha = alpha;
            if (ii.hbmColor) DeleteObject(ii.hbmColor);
            if (ii.hbmMask) DeleteObject(ii.hbmMask);
        }
        if (sized && sized != icon) DestroyIcon(sized);
    }
    if (i == -1) {
        l->pictures.push_back(std::move(p));
        return (int)l->pictures.size() - 1;
    }
    Forget(l->pictures[(size_t)i]);
    l->pictures[(size_t)i] = std::move(p);
    return i;
}

BOOL ImageList_Remove(HIMAGELIST h, int i) {
    auto l = Find(h);
    if (!l || (i != -1 && !l->Valid(i))) return FALSE;
    if (i == -1) {
        for (Picture& p : l->pictures) Forget(p);
        l->pictures.clear();
        for (int& o : l->overlays) o = -1;
        return TRUE;
    }
    Forget(l->pictures[(size_t)i]);
    l->pictures.erase(l->pictures.begin() + i);
    for (int& o : l->overlays) {
        if (o == i)
            o = -1;
        else if (o > i)
            --o;
    }
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF colour) {
    auto l = Find(h);
    if (!l) return CLR_NONE;
    const COLORREF old = l->bk;
    l->bk = colour;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST h) {
    auto l = Find(h);
    return l ? l->bk : CLR_NONE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST h, int image, int overlay) {
    auto l = Find(h);
    if (!l || overlay < 1 || overlay > 15 || (image != -1 && !l->Valid(image))) return FALSE;
    l->overlays[overlay - 1] = image;
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST h, int i, HDC dc, int x, int y, UINT style) {
    return ImageList_DrawEx(h, i, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_DrawEx(HIMAGELIST h, int i, HDC dc, int x, int y, int dx, int dy, COLORREF bk,
                      COLORREF fg, UINT style) {
    auto l = Find(h);
    if (!l || !l->Valid(i) || !dc) return FALSE;
    const int w = dx > 0 ? std::min(dx, l->cx) : l->cx;
    const int hgt = dy > 0 ? std::min(dy, l->cy) : l->cy;
    // Far off any surface a picture is drawn nowhere; this keeps the sums in int.
    if (std::abs((long long)x) > 0x3FFFFFFF || std::abs((long long)y) > 0x3FFFFFFF) return TRUE;
    SaveDC(dc);
    IntersectClipRect(dc, x, y, x + w, y + hgt);
    const COLORREF back = bk == CLR_DEFAULT ? l->bk : bk;
    if (!(style & (ILD_TRANSPARENT | ILD_MASK)) && back != CLR_NONE) {
        HBRUSH b = CreateSolidBrush(back);
        RECT r{x, y, x + w, y + hgt};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    const COLORREF fore = fg == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : fg;
    const int blend = Blend(style, fore);
    DrawPicture(dc, *l, l->pictures[(size_t)i], x, y, style, fore, blend);
    const int overlay = (int)((style & ILD_OVERLAYMASK) >> 8);
    if (overlay >= 1 && overlay <= 15 && l->Valid(l->overlays[overlay - 1]))
        DrawPicture(dc, *l, l->pictures[(size_t)l->overlays[overlay - 1]], x, y, style, fore, blend);
    RestoreDC(dc, -1);
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST h, int i, UINT) {
    auto l = Find(h);
    if (!l || !l->Valid(i)) return nullptr;
    HICON icon = IconOf(*l, l->pictures[(size_t)i]);
    return icon ? CopyIcon(icon) : nullptr;
}

BOOL ImageList_GetImageInfo(HIMAGELIST h, int i, IMAGEINFO* info) {
    auto l = Find(h);
    if (!l || !l->Valid(i) || !info) return FALSE;
    *info = IMAGEINFO{};
    info->rcImage = RECT{i * l->cx, 0, (i + 1) * l->cx, l->cy};
    return TRUE;
}

HIMAGELIST ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask, UINT type,
                                UINT flags) {
    if (type != IMAGE_BITMAP) return nullptr;
    // A DIB section keeps the depth the bitmap was stored in, which names the list's.
    HBITMAP bmp = (HBITMAP)LoadImageW(instance, name, IMAGE_BITMAP, 0, 0,
                                      (flags & LR_LOADFROMFILE) | LR_CREATEDIBSECTION);
    if (!bmp) return nullptr;
    BITMAP bm{};
    GetObjectW(bmp, sizeof bm, &bm);
    const int height = std::abs(bm.bmHeight);
    if (cx <= 0) cx = height;
    UINT kind = bm.bmBitsPixel == 32 ? ILC_COLOR32 : bm.bmBitsPixel == 24 ? ILC_COLOR24 : ILC_COLOR;
    if (mask != CLR_NONE) kind |= ILC_MASK;
    HIMAGELIST list = cx > 0 ? ImageList_Create(cx, height, kind, bm.bmWidth / cx, grow) : nullptr;
    if (!list) {
        DeleteObject(bmp);
        return nullptr;
    }
    COLORREF key = mask;
    if (mask == CLR_DEFAULT) {
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(mem, bmp);
        key = GetPixel(mem, 0, 0);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    const int first = mask == CLR_NONE ? ImageList_Add(list, bmp, nullptr) : ImageList_AddMasked(list, bmp, key);
    DeleteObject(bmp);
    if (first < 0) {
        ImageList_Destroy(list);
        return nullptr;
    }
    return list;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST h) {
    auto l = Find(h);
    if (!l) return nullptr;
    auto copy = std::make_shared<List>();
    copy->cx = l->cx;
    copy->cy = l->cy;
    copy->flags = l->flags;
    copy->bk = l->bk;
    std::copy(std::begin(l->overlays), std::end(l->overlays), std::begin(copy->overlays));
    for (const Picture& p : l->pictures) {
        Picture q;
        q.px = p.px;
        q.clear = p.clear;
        q.alpha = p.alpha;
        copy->pictures.push_back(std::move(q));
    }
    return Register(std::move(copy));
}

BOOL ImageList_BeginDrag(HIMAGELIST track, int i, int dxHotspot, int dyHotspot) {
    auto l = Find(track);
    if (!l || !l->Valid(i)) return FALSE;
    ImageList_EndDrag();
    HIMAGELIST one = ImageList_Create(l->cx, l->cy, l->flags, 1, 0);
    auto d = Find(one);
    if (!d) return FALSE;
    Picture q;
    q.px = l->pictures[(size_t)i].px;
    q.clear = l->pictures[(size_t)i].clear;
    q.alpha = l->pictures[(size_t)i].alpha;
    d->pictures.push_back(std::move(q));
    std::lock_guard<std::mutex> hold(g_dragLock);
    g_drag = Drag{};
    g_drag.list = one;
    g_drag.hot = POINT{dxHotspot, dyHotspot};
    return TRUE;
}

void ImageList_EndDrag() {
    HIMAGELIST list = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_dragLock);
        PutBack(g_drag);
        if (g_drag.beneath) DeleteObject(g_drag.beneath);
        list = g_drag.list;
        g_drag = Drag{};
    }
    if (list) ImageList_Destroy(list);
}

BOOL ImageList_DragEnter(HWND lock, int x, int y) {
    std::lock_guard<std::mutex> hold(g_dragLock);
    if (!g_drag.list) return FALSE;
    PutBack(g_drag);
    g_drag.lock = lock;
    g_drag.entered = true;
    ShowAt(g_drag, TopLeft(x, y, g_drag.hot));
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
    std::lock_guard<std::mutex> hold(g_dragLock);
    if (!g_drag.list || !g_drag.entered) return FALSE;
    const POINT at = TopLeft(x, y, g_drag.hot);
    if (g_drag.shown)
        ShowAt(g_drag, at);
    else
        g_drag.at = at;
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show) {
    std::lock_guard<std::mutex> hold(g_dragLock);
    if (!g_drag.list || !g_drag.entered) return FALSE;
    if (show && !g_drag.shown)
        ShowAt(g_drag, g_drag.at);
    else if (!show)
        PutBack(g_drag);
    return TRUE;
}

BOOL ImageList_DragLeave(HWND) {
    std::lock_guard<std::mutex> hold(g_dragLock);
    if (!g_drag.list) return FALSE;
    PutBack(g_drag);
    g_drag.entered = false;
    g_drag.lock = nullptr;
    return TRUE;
}

HIMAGELIST ImageList_GetDragImage(POINT* pt, POINT* hotspot) {
    std::lock_guard<std::mutex> hold(g_dragLock);
    if (!g_drag.list) return nullptr;
    if (pt) *pt = POINT{(LONG)std::clamp<long long>((long long)g_drag.at.x + g_drag.hot.x, INT_MIN, INT_MAX),
                        (LONG)std::clamp<long long>((long long)g_drag.at.y + g_drag.hot.y, INT_MIN, INT_MAX)};
    if (hotspot) *hotspot = g_drag.hot;
    return g_drag.list;
}
