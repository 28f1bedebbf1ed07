// Device contexts: the state of window DCs (made through the window layer's DC
// table), memory DCs, the screen DC, attributes, coordinates, clipping, SaveDC.
#include <algorithm>

#include <xeport/display.h>
#include <xeport/print.h>
#include <xeport/sysparams.h>
#include <xeport/userpaint.h>
#include <xeport/utf.h>

#include <xeportui/wm.h>

#include "port/gdi/gdi.h"
#include "port/gdi/printer.h"

namespace xeport::gdi {

namespace {

constexpr LONG kHuge = 1 << 27; // coordinates beyond this are not kept in regions

// Regions given to windows, relative to the window's top left corner. The map is allocated once
// and not freed, so it stays usable while static objects are destroyed; MakeState reads it under
// the lock.
std::unordered_map<HWND, std::shared_ptr<Rgn>>& WindowRegions() {
    static auto* m = new std::unordered_map<HWND, std::shared_ptr<Rgn>>;
    return *m;
}

// The recorders of windows whose drawing calls are logged. DCs share the recorder, so removing an
// entry here does not take it from a DC that already has it.
std::unordered_map<HWND, std::shared_ptr<Recorder>>& Recorded() {
    static auto* m = new std::unordered_map<HWND, std::shared_ptr<Recorder>>;
    return *m;
}

// Builds the drawing state for a window or screen DC; InstallHooks registers it with the window
// layer. The visible region is worked out in screen coordinates and then moved into the pixels of
// the top window's surface, which the child windows draw into as well.
DcState* MakeState(const ui::DcRecord& rec) {
    auto* s = new DcState;
    {
        // The lock covers just the attributes here and is taken again for the surface, so the
        // window geometry is read without holding it.
        Guard g(Mutex());
        InitAttrs(s->a);
    }
    // A screen DC has no surface of its own; its pixels are reached through ScreenParts and
    // ComposeScreen.
    if (rec.kind == ui::DcKind::Screen || !rec.hwnd) {
        s->target = Target::Screen;
        return s;
    }
    s->target = Target::Window;
    s->windowKind = rec.kind;
    s->hwnd = rec.hwnd;
    wm::DcGeometry geo;
    if (!wm::ReadDcGeometry(rec.hwnd, rec.flags, &geo))
        return s; // a desktop or message-only window: nothing to draw on
    Rgn vis;
    // For a window that is not visible the region stays empty: the DC is valid but nothing drawn
    // through it shows.
    if (geo.visible) {
        vis.SetRect(rec.bounds);
        for (const RECT& r : geo.within) vis.Intersect(r);
        for (const RECT& r : geo.minus) {
            // A sibling or child that cannot overlap what is left takes nothing.
            const RECT b = vis.Bounds();
            if (vis.Empty() || r.right <= b.left || b.right <= r.left || r.bottom <= b.top ||
                b.bottom <= r.top)
                continue;
            vis = Rgn::Combine(vis, Rgn(r), RGN_DIFF);
        }
        // The paint rectangle is relative to the DC's bounds, so it is moved to the screen before
        // it narrows the region.
        if (rec.kind == ui::DcKind::Paint)
            vis.Intersect(RECT{rec.bounds.left + rec.paint.left, rec.bounds.top + rec.paint.top,
                               rec.bounds.left + rec.paint.right,
                               rec.bounds.top + rec.paint.bottom});
        // From here on the region is in surface pixels. The next step cuts it to the surface's
        // size, since a child can reach past its top window.
        vis.Offset(-geo.topRect.left, -geo.topRect.top);
        vis.Intersect(RECT{0, 0, geo.topRect.right - geo.topRect.left,
                           geo.topRect.bottom - geo.topRect.top});
    }
    {
        Guard g(Mutex());
        s->top = geo.top;
        // The surface belongs to the top window and is asked for at that window's size, whichever
        // child the DC is for.
        s->surface = SurfaceOf(geo.top, geo.topRect.right - geo.topRect.left,
                               geo.topRect.bottom - geo.topRect.top);
        auto it = WindowRegions().find(rec.hwnd);
        if (it != WindowRegions().end() && !vis.Empty()) {
            Rgn wr = *it->second;
            // Moves the window's region from window to surface coordinates: a top window at (100,
            // 100) and a child at (130, 150) give a shift of (30, 50). The working copy leaves the
            // stored region unmoved.
            wr.Offset(geo.windowRect.left - geo.topRect.left, geo.windowRect.top - geo.topRect.top);
            vis = Rgn::Combine(vis, wr, RGN_AND);
        }
        s->vis = std::move(vis);
        // DC coordinates (0, 0) as a surface pixel; the line below keeps the same point on the
        // screen, for GetDCOrgEx.
        s->origin = POINT{rec.bounds.left - geo.topRect.left, rec.bounds.top - geo.topRect.top};
        s->screenOrigin = POINT{rec.bounds.left, rec.bounds.top};
        // The first recorded window in the chain takes the log. This is looked up once, when the
        // DC is made, so turning recording on later does not reach existing DCs.
        for (HWND h : geo.chain) {
            auto r = Recorded().find(h);
            if (r != Recorded().end()) {
                s->log = r->second;
                break;
            }
        }
    }
    DisplayStart(); // the display starts when something is first drawn on a window
    return s;
}

// Gives back the selection counts this DC holds: one for the current bitmap and one for each saved
// level that has a bitmap. Without this a bitmap would look selected after the DC is gone and
// SelectLocked would refuse it elsewhere. The caller holds the lock.
void ReleaseSelections(DcState* s) {
    if (s->bitmap) --s->bitmap->selected;
    for (DcState::Saved& v : s->saved)
        if (v.bitmap) --v.bitmap->selected;
    s->saved.clear();
    s->bitmap.reset();
}

void DestroyState(DcState* s) {
    Guard g(Mutex());
    ReleaseSelections(s);
    // Damage that is still pending is reported when the DC goes away. This has to come before the
    // delete, because the state holds the surface it is read from.
    if (s->surface && s->surface->damage.right > s->surface->damage.left)
        ReportDamage(s->surface->top, true);
    delete s;
}

// Copies a region's rectangles for the window layer. The count is the full number even when fewer
// fit: with 5 rectangles and room for 3, three are written and count is 5.
bool ResolveRegionHandle(HRGN region, RECT* rects, int maxRects, int* count) {
    Guard g(Mutex());
    auto r = Find<RegionObj>(region, OBJ_REGION);
    if (!r) return false;
    const std::vector<RECT> all = r->rgn.Rects();
    const int n = (int)all.size();
    for (int i = 0; i < n && i < maxRects; ++i) rects[i] = all[(size_t)i];
    if (count) *count = n;
    return true;
}

// The constructor of the static object below installs the hooks during static initialization, so
// the window layer can call them without an explicit setup call.
struct InstallHooks {
    InstallHooks() {
        ui::SetDcStateHooks(MakeState, DestroyState);
        ui::SetRegionResolver(ResolveRegionHandle);
    }
} g_install;

// Stands in for "no clip" where a clip region has to be combined with something. The bound, 2^27 =
// 134217728, leaves headroom for offsets within 32 bits.
RECT Whole() {
    return RECT{-kHuge, -kHuge, kHuge, kHuge};
}

// Logical to device (not to the target): the window and viewport origins.
POINT ToDevice(const DcState* s, int x, int y) {
    // With a window origin of 4 and a viewport origin of 20, x 10 becomes 26. DPtoLP does the
    // reverse.
    return POINT{x - s->a.winOrg.x + s->a.vpOrg.x, y - s->a.winOrg.y + s->a.vpOrg.y};
}

// Corners given in either order come out as a normal rectangle, which the clip functions pass on
// to the region code.
RECT RectToDevice(const DcState* s, int l, int t, int r, int b) {
    const POINT a = ToDevice(s, l, t), c = ToDevice(s, r, b);
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Gives the region kind that the clip functions return. A screen DC has no pixel store, so
// EffectiveClip would be empty for it; its own clip is judged instead, and no clip counts as a
// simple region.
int ClipKind(DcState* s) {
    if (s->target == Target::Screen) {
        if (!s->a.hasClip) return SIMPLEREGION;
        return s->a.clip.Kind();
    }
    return EffectiveClip(s).Kind();
}

// The surface shown where no window is. ScreenParts keeps it between calls so that it is not
// allocated and filled each time.
std::shared_ptr<Surface>& Desktop() {
    static auto* d = new std::shared_ptr<Surface>;
    return *d;
}

} // namespace

// Resets the attributes and selects the stock objects. Both the handle and the object are kept:
// the handle is what SelectObject returns later, the shared pointer keeps the object alive while
// it is selected. Both callers hold the lock.
void InitAttrs(DcAttrs& a) {
    a = DcAttrs{};
    a.hPen = StockObject(BLACK_PEN);
    a.pen = Find<PenObj>(a.hPen, OBJ_PEN);
    a.hBrush = StockObject(WHITE_BRUSH);
    a.brush = Find<BrushObj>(a.hBrush, OBJ_BRUSH);
    a.hFont = StockObject(SYSTEM_FONT);
    a.font = Find<FontObj>(a.hFont, OBJ_FONT);
    a.hPalette = StockObject(DEFAULT_PALETTE);
    a.palette = Find<PaletteObj>(a.hPalette, OBJ_PAL);
}

// Finds the state behind a handle. Bit 31 tells the two kinds apart: set for memory DCs in the
// object table, clear for window and screen DCs in the window layer's table. The result is a raw
// pointer that DeleteDC or DestroyState can end, so use it under the lock. No error code is set
// here.
DcState* Dc(HDC dc) {
    const uintptr_t v = (uintptr_t)dc;
    if (v & 0x80000000u) {
        auto o = Find<DcObj>(dc, OBJ_MEMDC);
        return o ? o->state : nullptr;
    }
    ui::DcRecord rec;
    if (!ui::DcRead(dc, &rec)) return nullptr;
    return rec.state;
}

// For public calls, which must leave an error code behind when the handle is bad.
DcState* DcOrError(HDC dc) {
    DcState* s = Dc(dc);
    if (!s) SetLastError(ERROR_INVALID_HANDLE);
    return s;
}

// Null for a screen DC, and also for a window DC whose geometry could not be read; callers must
// check.
PixelStore* Pixels(DcState* s) {
    switch (s->target) {
    case Target::Memory:
        return s->bitmap.get();
    case Target::Window:
        return s->surface.get();
    default:
        return nullptr;
    }
}

// Must be called after a change to the clip, the origins or the bitmap. Nothing is computed until
// EffectiveClip is next asked.
void InvalidateClip(DcState* s) {
    s->effValid = false;
}

// The region that drawing may touch, in pixels of the store: the visible part (or the whole
// bitmap) cut to the store and to the application's clip. The result is cached in the state, and
// the returned reference is good until the next recomputation.
const Rgn& EffectiveClip(DcState* s) {
    PixelStore* ps = Pixels(s);
    const int w = ps ? ps->width : 0, h = ps ? ps->height : 0;
    // The size is part of the cache key, so a store that was resized is noticed without a call to
    // InvalidateClip.
    if (s->effValid && s->effWidth == w && s->effHeight == h) return s->eff;
    Rgn e;
    // With no store the region stays empty, so nothing passes the clip.
    if (ps) {
        if (s->target == Target::Window)
            e = s->vis;
        else
            e.SetRect(RECT{0, 0, w, h});
        e.Intersect(RECT{0, 0, w, h});
        if (s->a.hasClip) {
            Rgn c = s->a.clip;
            // The application's clip is in device coordinates, so a copy is moved by the DC's
            // origin to match the store.
            c.Offset(s->origin.x, s->origin.y);
            e = Rgn::Combine(e, c, RGN_AND);
        }
    }
    s->eff = std::move(e);
    s->effValid = true;
    s->effWidth = w;
    s->effHeight = h;
    return s->eff;
}

// Memory DCs are not displayed, so only window surfaces collect damage.
void NoteDamage(DcState* s, const RECT& r) {
    if (s->target == Target::Window && s->surface) s->surface->Damage(r);
}

// Puts an object into the DC and returns the handle it replaces, or null with an error code. The
// caller holds the lock. Handle and shared pointer are replaced together and must stay in step.
HGDIOBJ SelectLocked(DcState* s, HGDIOBJ h) {
    std::shared_ptr<Obj> o = FindObject(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ old = nullptr;
    switch (o->type) {
    case OBJ_PEN:
        old = s->a.hPen;
        s->a.pen = std::static_pointer_cast<PenObj>(o);
        s->a.hPen = h;
        return old;
    case OBJ_BRUSH:
        old = s->a.hBrush;
        s->a.brush = std::static_pointer_cast<BrushObj>(o);
        s->a.hBrush = h;
        return old;
    case OBJ_FONT:
        old = s->a.hFont;
        s->a.font = std::static_pointer_cast<FontObj>(o);
        s->a.hFont = h;
        return old;
    case OBJ_BITMAP: {
        // Window and screen DCs have fixed targets; a bitmap can only be selected into a memory
        // DC.
        if (s->target != Target::Memory) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto b = std::static_pointer_cast<BitmapObj>(o);
        // A bitmap is in one DC at a time (the stock one in any number).
        if (b != s->bitmap && b->selected > 0 && !b->stock) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = s->hBitmap;
        // Selecting the bitmap that is already there leaves the count alone; otherwise the old one
        // is released and the new one counted.
        if (b != s->bitmap) {
            if (s->bitmap) --s->bitmap->selected;
            ++b->selected;
        }
        s->bitmap = b;
        s->hBitmap = h;
        // The new bitmap can have another size, and the effective clip depends on it.
        InvalidateClip(s);
        return old;
    }
    case OBJ_REGION:
        // With a null DC this call just returns RGN_ERROR. SelectObject deals with regions itself
        // before it comes here.
        return (HGDIOBJ)(intptr_t)SelectClipRgn(nullptr, nullptr); // handled by the caller
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// Splits the screen into pieces that do not overlap: the showing part of each top window, then the
// desktop for what is left. A piece's clip is in its own store's pixels, and its origin is added
// to a screen position to get there. The pieces hold raw pointers, so they must be used while the
// surfaces are kept alive.
std::vector<ScreenPart> ScreenParts() {
    std::vector<wm::TopWindow> tops;
    RECT screen;
    wm::ReadScreen(&tops, &screen);
    std::vector<ScreenPart> parts;
    Rgn covered;
    for (const wm::TopWindow& t : tops) {
        std::shared_ptr<Surface> s = FindSurface(t.hwnd);
        // A window without a surface is passed over and covers nothing, so what lies behind it
        // shows.
        if (!s) continue;
        Rgn shown(t.rect);
        // Earlier windows in the list hide later ones: what they cover is taken away before this
        // window adds its own rectangle.
        shown = Rgn::Combine(shown, covered, RGN_DIFF);
        covered = Rgn::Combine(covered, Rgn(t.rect), RGN_OR);
        shown.Offset(-t.rect.left, -t.rect.top);
        shown.Intersect(RECT{0, 0, s->width, s->height});
        if (shown.Empty()) continue;
        parts.push_back(
            ScreenPart{s.get(), s.get(), POINT{-t.rect.left, -t.rect.top}, std::move(shown)});
    }
    std::shared_ptr<Surface>& d = Desktop();
    const int sw = screen.right - screen.left, sh = screen.bottom - screen.top;
    // The desktop surface is made and filled again only when there is none or the screen size has
    // changed.
    if (!d || d->width != sw || d->height != sh) {
        d = std::make_shared<Surface>();
        d->Resize(sw, sh);
        const uint32_t c = ToPixel(GetSysColor(COLOR_DESKTOP));
        std::fill(d->storage.begin(), d->storage.end(), c);
    }
    Rgn rest(RECT{0, 0, sw, sh});
    // The covered area is in screen coordinates and the desktop starts at (0, 0), so it is shifted
    // before being subtracted.
    covered.Offset(-screen.left, -screen.top);
    rest = Rgn::Combine(rest, covered, RGN_DIFF);
    if (!rest.Empty())
        parts.push_back(ScreenPart{d.get(), nullptr, POINT{-screen.left, -screen.top}, rest});
    return parts;
}

// Makes a new surface with a snapshot of the whole virtual screen, pixel (0, 0) being its top left
// corner. Later drawing does not show in it. SourceOf uses it for reading from a screen DC.
std::shared_ptr<Surface> ComposeScreen() {
    std::vector<ScreenPart> parts = ScreenParts();
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const int x0 = GetSystemMetrics(SM_XVIRTUALSCREEN), y0 = GetSystemMetrics(SM_YVIRTUALSCREEN);
    auto out = std::make_shared<Surface>();
    out->Resize(w, h);
    for (const ScreenPart& p : parts) {
        for (const RECT& r : p.clip.Rects()) {
            for (int y = r.top; y < r.bottom; ++y) {
                // Subtracting the piece's origin goes back to the screen, and y0 then makes it
                // relative to the result. Across, a window at 100 has origin -100, so its column 5
                // is screen x 105, or column 2025 when the virtual screen starts at -1920.
                const int sy = y - p.origin.y - y0;
                // Window surfaces can reach past the virtual screen, and writing there would run
                // outside the result's storage.
                if (sy < 0 || sy >= h) continue;
                for (int x = r.left; x < r.right; ++x) {
                    const int sx = x - p.origin.x - x0;
                    if (sx < 0 || sx >= w) continue;
                    out->storage[(size_t)sy * (size_t)w + (size_t)sx] = LoadPixel(*p.ps, x, y);
                }
            }
        }
    }
    out->damage = RECT{0, 0, 0, 0};
    return out;
}

// Does nothing for a null state or a DC that does not record. Callers that test s->log first do so
// to avoid building the string.
void Log(DcState* s, const std::string& line) {
    if (s && s->log) s->log->lines.push_back(line);
}

// Writes UTF-16 text as a quoted UTF-8 string that stays on one log line. Quotes and backslashes
// get a backslash, and control characters become two hex digits, so a line feed is \x0a. Null text
// or a count of zero or less gives an empty pair of quotes.
std::string Quote(const WCHAR* text, int count) {
    std::string out = "\"";
    const std::u16string_view s(text ? text : u"", text && count > 0 ? (size_t)count : 0);
    for (size_t i = 0; i < s.size();) {
        // NextCodePoint moves i forward itself, which is why the loop has no step of its own.
        const char32_t c = NextCodePoint(s, &i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            AppendUtf8(out, c);
        }
    }
    return out + "\"";
}

std::shared_ptr<Recorder> WindowRecorder(HWND hwnd) {
    auto it = Recorded().find(hwnd);
    return it == Recorded().end() ? nullptr : it->second;
}

// Window regions and recording live beside the DCs that use them.
void SetWindowRegionLocked(HWND hwnd, std::shared_ptr<Rgn> rgn) {
    // A null region removes the entry. The stored region is applied by MakeState, so a DC made
    // earlier keeps the visible part it has.
    if (rgn)
        WindowRegions()[hwnd] = std::move(rgn);
    else
        WindowRegions().erase(hwnd);
}

std::shared_ptr<Rgn> WindowRegionLocked(HWND hwnd) {
    auto it = WindowRegions().find(hwnd);
    return it == WindowRegions().end() ? nullptr : it->second;
}

void SetRecordedLocked(HWND hwnd, bool on) {
    if (on) {
        // Turning recording on twice keeps the lines gathered so far. Turning it off drops the
        // map's reference, while a DC that is still open goes on holding its recorder.
        if (!Recorded().count(hwnd)) Recorded()[hwnd] = std::make_shared<Recorder>();
    } else {
        Recorded().erase(hwnd);
    }
}

} // namespace xeport::gdi

using namespace xeport::gdi;

namespace {

// The shared frame of the attribute calls: takes the lock, resolves the DC and runs f on its
// state, or returns failed with the error code set. f runs under the lock, so reading the old
// value and storing the new one cannot be interleaved with another thread.
template <class V, class F> V SetAttr(HDC dc, V failed, F f) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return failed;
    return f(s);
}

} // namespace

// The given DC is checked but nothing is taken from it: the new DC starts with fresh attributes
// and the default bitmap.
HDC CreateCompatibleDC(HDC dc) {
    Guard g(Mutex());
    if (dc && !Dc(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto o = std::make_shared<DcObj>();
    o->state = new DcState;
    DcState* s = o->state;
    s->target = Target::Memory;
    InitAttrs(s->a);
    s->bitmap = DefaultBitmap();
    s->hBitmap = DefaultBitmapHandle();
    // The default bitmap is counted like any other, because ReleaseSelections and SelectLocked
    // will count it down again.
    ++s->bitmap->selected;
    return (HDC)AddObject(o);
}

// Opens the screen when driver or device is "DISPLAY", and otherwise tries a printer of the
// device's name.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void*) {
    auto isDisplay = [](LPCWSTR s) {
        if (!s) return false;
        const char16_t* want = u"DISPLAY";
        int i = 0;
        for (; s[i] && want[i]; ++i) {
            char16_t c = s[i];
            if (c >= u'a' && c <= u'z') c = (char16_t)(c - 32);
            if (c != want[i]) return false;
        }
        // Both strings must end together, so neither "DISP" nor "DISPLAYS" matches. The case of
        // ASCII letters does not matter.
        return !s[i] && !want[i];
    };
    if (!isDisplay(driver) && !isDisplay(device)) {
        if (HDC printer = CreatePrinterDC(device)) return printer;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return GetDC(nullptr);
}

BOOL DeleteDC(HDC dc) {
    if (!((uintptr_t)dc & 0x80000000u)) {
        // A window or screen DC: released as GetDC would let it go.
        xeport::ui::DcRecord rec;
        // A DC from BeginPaint is refused, since EndPaint is what ends it.
        if (!xeport::ui::DcRead(dc, &rec) || rec.kind == xeport::ui::DcKind::Paint) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        return xeport::ui::DcDestroy(dc);
    }
    // The printer code hears of the deletion before this function takes the lock and while the DC
    // still exists.
    xeport::gdi::PrinterDcDeleted(dc);
    Guard g(Mutex());
    auto o = Find<DcObj>(dc, OBJ_MEMDC);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DcState* s = o->state;
    // The selection counts are given back before the owned bitmap is removed, so that it is no
    // longer counted as selected. The local o keeps the DC object alive until the function
    // returns.
    ReleaseSelections(s);
    if (s->ownedBitmap) RemoveObject(s->ownedBitmap);
    RemoveObject(dc);
    return TRUE;
}

// Pushes a copy of the attributes and the bitmap and returns the new depth. The first save returns
// 1, and RestoreDC takes that number.
int SaveDC(HDC dc) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return 0;
    DcState::Saved v;
    v.a = s->a;
    v.bitmap = s->bitmap;
    v.hBitmap = s->hBitmap;
    // A saved level counts as a selection of its own, so the bitmap cannot go into another DC
    // while it may still be restored here.
    if (v.bitmap) ++v.bitmap->selected;
    // The visible part and the origin stay with the DC, so the clip made from these
    // attributes and this bitmap is the one to come back to.
    if (s->effValid) {
        v.eff = s->eff;
        v.effValid = true;
        v.effWidth = s->effWidth;
        v.effHeight = s->effHeight;
    }
    s->saved.push_back(std::move(v));
    if (s->log)
        Log(s, "SaveDC");
    return (int)s->saved.size();
}

// Goes back to a saved level and discards it together with the levels above it. An invalid level
// returns FALSE and changes nothing.
BOOL RestoreDC(HDC dc, int saved) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    const int n = (int)s->saved.size();
    // Negative values count back from the newest. With three levels saved, -1 is level 3 and -3 is
    // level 1; 0 and -4 are refused by the next test.
    const int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n) return FALSE;
    while ((int)s->saved.size() > level) {
        // Levels that are skipped over give back their bitmap count before they are dropped.
        if (s->saved.back().bitmap) --s->saved.back().bitmap->selected;
        s->saved.pop_back();
    }
    DcState::Saved v = std::move(s->saved.back());
    s->saved.pop_back();
    // Only the current bitmap is counted down. The saved level's count passes to the DC along with
    // its bitmap, so there is no matching increment.
    if (s->bitmap) --s->bitmap->selected;
    s->a = std::move(v.a);
    s->bitmap = std::move(v.bitmap);
    s->hBitmap = v.hBitmap;
    InvalidateClip(s);
    if (v.effValid) {
        // Checked against the target's size when next asked for.
        s->eff = std::move(v.eff);
        s->effValid = true;
        s->effWidth = v.effWidth;
        s->effHeight = v.effHeight;
    }
    if (s->log)
        Log(s, "RestoreDC " + std::to_string(saved));
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    int printer;
    // Printer DCs answer for themselves; this runs before the lock is taken here.
    if (xeport::gdi::PrinterDeviceCaps(dc, index, &printer)) return printer;
    {
        // The lock is needed just to check the handle. The answers below are the same for any
        // valid DC.
        Guard g(Mutex());
        if (!DcOrError(dc)) return 0;
    }
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // Millimetres at 96 dots per inch: 25.4 / 96 written in integers as 254 / 960. A width of
        // 1920 pixels gives 508.
        return GetSystemMetrics(SM_CXSCREEN) * 254 / 960;
    case VERTSIZE:
        return GetSystemMetrics(SM_CYSCREEN) * 254 / 960;
    case HORZRES:
    case DESKTOPHORZRES:
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
    case DESKTOPVERTRES:
        return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
        return xeport::GetScreenBitsPerPixel();
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case NUMFONTS:
        return 0;
    case CURVECAPS:
        return 0x1FF;
    case LINECAPS:
        return 0xFE;
    case POLYGONALCAPS:
        return 0xFF;
    case TEXTCAPS:
        return 0x7807;
    case CLIPCAPS:
        return 1;
    case RASTERCAPS:
        // RC_PALETTE is not set, in line with the SIZEPALETTE answer of 0.
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
               RC_BIGFONT | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
        return 36;
    // The diagonal of the two aspect values: the square root of 36 * 36 + 36 * 36 is about 50.9.
    case ASPECTXY:
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    case VREFRESH:
        return 60;
    case BLTALIGNMENT:
        return 0;
    default:
        return 0;
    }
}

BOOL GdiFlush() {
    return TRUE;
}

// Selects an object and returns the one it replaces. A region is different: it is copied in as the
// clip, and the return value is the kind of the resulting region, not a handle.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return nullptr;
    std::shared_ptr<Obj> o = FindObject(obj);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (o->type == OBJ_REGION) {
        auto r = std::static_pointer_cast<RegionObj>(o);
        s->a.hasClip = true;
        // The region is copied, so changing or deleting the region object later does not alter the
        // clip.
        s->a.clip = r->rgn;
        InvalidateClip(s);
        Log(s, "SelectClipRgn");
        return (HGDIOBJ)(intptr_t)ClipKind(s);
    }
    // The line is written before the selection is tried, so a selection that SelectLocked refuses
    // is recorded too.
    if (s->log) {
        std::string what;
        switch (o->type) {
        case OBJ_PEN: {
            auto* p = (PenObj*)o.get();
            static const char* kinds[] = {"solid",  "dash",       "dot",       "dashdot",
                                          "dashdotdot", "null", "insideframe", "user",
                                          "alternate"};
            const int k = p->Kind();
            what = std::string("pen ") + (k <= 8 ? kinds[k] : "?") + " " +
                   std::to_string(p->width) + " " + Hex(p->color);
            break;
        }
        case OBJ_BRUSH: {
            auto* b = (BrushObj*)o.get();
            what = b->style == BS_SOLID ? "brush solid " + Hex(b->color)
                   : b->style == BS_NULL  ? std::string("brush null")
                   : b->style == BS_HATCHED
                       ? "brush hatch " + std::to_string(b->hatch) + " " + Hex(b->color)
                       : std::string("brush pattern");
            break;
        }
        case OBJ_FONT: {
            auto* f = (FontObj*)o.get();
            // The name may fill its array without a terminator, so the length is limited to
            // LF_FACESIZE.
            int n = 0;
            while (n < LF_FACESIZE && f->lf.lfFaceName[n]) ++n;
            what = "font " + Quote(f->lf.lfFaceName, n) + " " + std::to_string(f->lf.lfHeight) +
                   " " + std::to_string(f->lf.lfWeight);
            break;
        }
        case OBJ_BITMAP: {
            auto* b = (BitmapObj*)o.get();
            what = "bitmap " + std::to_string(b->width) + "x" + std::to_string(b->height) + "x" +
                   std::to_string(b->bpp);
            break;
        }
        default:
            what = "object";
        }
        Log(s, "SelectObject " + what);
    }
    return SelectLocked(s, obj);
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return nullptr;
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return s->a.hPen;
    case OBJ_BRUSH:
        return s->a.hBrush;
    case OBJ_FONT:
        return s->a.hFont;
    case OBJ_PAL:
        return s->a.hPalette;
    case OBJ_BITMAP:
        // A window or screen DC has no bitmap handle to give, so the answer is null without an
        // error code.
        return s->target == Target::Memory ? s->hBitmap : nullptr;
    default:
        return nullptr;
    }
}

// The colour is stored as given and resolved when it is used. Besides text backgrounds, Blit uses
// it in transfers between monochrome and colour.
COLORREF SetBkColor(HDC dc, COLORREF color) {
    return SetAttr(dc, CLR_INVALID, [&](DcState* s) {
        const COLORREF old = s->a.bkColor;
        s->a.bkColor = color;
        Log(s, "SetBkColor " + Hex(color));
        return old;
    });
}

COLORREF GetBkColor(HDC dc) {
    return SetAttr(dc, CLR_INVALID, [](DcState* s) { return s->a.bkColor; });
}

int SetBkMode(HDC dc, int mode) {
    // The mode is checked before the DC, so a bad mode is reported even when the handle is bad as
    // well.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return SetAttr(dc, 0, [&](DcState* s) {
        const int old = s->a.bkMode;
        s->a.bkMode = mode;
        Log(s, std::string("SetBkMode ") + (mode == OPAQUE ? "OPAQUE" : "TRANSPARENT"));
        return old;
    });
}

int GetBkMode(HDC dc) {
    return SetAttr(dc, 0, [](DcState* s) { return s->a.bkMode; });
}

// In a monochrome to colour transfer, this is the colour that zero bits of the source take on the
// destination.
COLORREF SetTextColor(HDC dc, COLORREF color) {
    return SetAttr(dc, CLR_INVALID, [&](DcState* s) {
        const COLORREF old = s->a.textColor;
        s->a.textColor = color;
        Log(s, "SetTextColor " + Hex(color));
        return old;
    });
}

COLORREF GetTextColor(HDC dc) {
    return SetAttr(dc, CLR_INVALID, [](DcState* s) { return s->a.textColor; });
}

int SetROP2(HDC dc, int rop2) {
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return SetAttr(dc, 0, [&](DcState* s) {
        const int old = s->a.rop2;
        s->a.rop2 = rop2;
        Log(s, "SetROP2 " + std::to_string(rop2));
        return old;
    });
}

int GetROP2(HDC dc) {
    return SetAttr(dc, 0, [](DcState* s) { return s->a.rop2; });
}

UINT SetTextAlign(HDC dc, UINT align) {
    // Failure is GDI_ERROR because 0 is a valid alignment. Bits outside TA_MASK are dropped from
    // the stored value, while the log shows the value as passed.
    return SetAttr(dc, (UINT)GDI_ERROR, [&](DcState* s) {
        const UINT old = s->a.textAlign;
        s->a.textAlign = align & TA_MASK;
        Log(s, "SetTextAlign " + std::to_string(align));
        return old;
    });
}

UINT GetTextAlign(HDC dc) {
    return SetAttr(dc, (UINT)GDI_ERROR, [](DcState* s) { return s->a.textAlign; });
}

int SetStretchBltMode(HDC dc, int mode) {
    // The accepted modes start at 1, so a mode set here cannot be confused with the 0 that tells
    // Blit to use the DC's mode.
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return SetAttr(dc, 0, [&](DcState* s) {
        const int old = s->a.stretchMode;
        s->a.stretchMode = mode;
        return old;
    });
}

int GetStretchBltMode(HDC dc) {
    return SetAttr(dc, 0, [](DcState* s) { return s->a.stretchMode; });
}

int SetPolyFillMode(HDC dc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return SetAttr(dc, 0, [&](DcState* s) {
        const int old = s->a.polyFill;
        s->a.polyFill = mode;
        return old;
    });
}

int GetPolyFillMode(HDC dc) {
    return SetAttr(dc, 0, [](DcState* s) { return s->a.polyFill; });
}

int SetArcDirection(HDC dc, int direction) {
    if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return SetAttr(dc, 0, [&](DcState* s) {
        const int old = s->a.arcDir;
        s->a.arcDir = direction;
        return old;
    });
}

int GetArcDirection(HDC dc) {
    return SetAttr(dc, 0, [](DcState* s) { return s->a.arcDir; });
}

int SetMapMode(HDC dc, int mode) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return SetAttr(dc, 0, [&](DcState* s) {
        const int old = s->a.mapMode;
        s->a.mapMode = mode;
        return old;
    });
}

int GetMapMode(HDC dc) {
    return SetAttr(dc, 0, [](DcState* s) { return s->a.mapMode; });
}

DWORD SetLayout(HDC dc, DWORD layout) {
    return SetAttr(dc, (DWORD)GDI_ERROR, [&](DcState* s) {
        const DWORD old = s->a.layout;
        s->a.layout = layout;
        return old;
    });
}

DWORD GetLayout(HDC dc) {
    return SetAttr(dc, (DWORD)GDI_ERROR, [](DcState* s) { return s->a.layout; });
}

int SetTextCharacterExtra(HDC dc, int extra) {
    // Negative spacing is valid, so the smallest int marks failure instead of 0 or -1.
    return SetAttr(dc, (int)0x80000000, [&](DcState* s) {
        const int old = s->a.charExtra;
        s->a.charExtra = extra;
        return old;
    });
}

int GetTextCharacterExtra(HDC dc) {
    return SetAttr(dc, (int)0x80000000, [](DcState* s) { return s->a.charExtra; });
}

COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
    return SetAttr(dc, CLR_INVALID, [&](DcState* s) {
        const COLORREF old = s->a.dcBrushColor;
        s->a.dcBrushColor = color;
        return old;
    });
}

COLORREF GetDCBrushColor(HDC dc) {
    return SetAttr(dc, CLR_INVALID, [](DcState* s) { return s->a.dcBrushColor; });
}

COLORREF SetDCPenColor(HDC dc, COLORREF color) {
    return SetAttr(dc, CLR_INVALID, [&](DcState* s) {
        const COLORREF old = s->a.dcPenColor;
        s->a.dcPenColor = color;
        return old;
    });
}

COLORREF GetDCPenColor(HDC dc) {
    return SetAttr(dc, CLR_INVALID, [](DcState* s) { return s->a.dcPenColor; });
}

namespace {

// Shared by the calls that set or move an origin. The field to change is passed as a member
// pointer, and relative adds to the old value instead of replacing it.
BOOL SetPoint(HDC dc, POINT DcAttrs::*field, int x, int y, LPPOINT old, bool relative,
              const char* name) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    POINT& p = s->a.*field;
    // The old point is handed out before the field changes.
    if (old) *old = p;
    p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
    // The brush origin shifts patterns only, so the cached clip survives it; the other points drop
    // the cache.
    if (field != &DcAttrs::brushOrg) InvalidateClip(s);
    if (s->log)
        Log(s, std::string(name) + " " + std::to_string(x) + " " + std::to_string(y));
    return TRUE;
}

BOOL GetPoint(HDC dc, POINT DcAttrs::*field, LPPOINT pt) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    // A null output pointer fails without an error code of its own; a bad DC has already set one.
    if (!s || !pt) return FALSE;
    *pt = s->a.*field;
    return TRUE;
}

} // namespace

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old) {
    return SetPoint(dc, &DcAttrs::brushOrg, x, y, old, false, "SetBrushOrgEx");
}

BOOL GetBrushOrgEx(HDC dc, LPPOINT pt) {
    return GetPoint(dc, &DcAttrs::brushOrg, pt);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) {
    return SetPoint(dc, &DcAttrs::vpOrg, x, y, old, false, "SetViewportOrgEx");
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT pt) {
    return GetPoint(dc, &DcAttrs::vpOrg, pt);
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
    return SetPoint(dc, &DcAttrs::vpOrg, dx, dy, old, true, "OffsetViewportOrgEx");
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) {
    return SetPoint(dc, &DcAttrs::winOrg, x, y, old, false, "SetWindowOrgEx");
}

BOOL GetWindowOrgEx(HDC dc, LPPOINT pt) {
    return GetPoint(dc, &DcAttrs::winOrg, pt);
}

BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
    return SetPoint(dc, &DcAttrs::winOrg, dx, dy, old, true, "OffsetWindowOrgEx");
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT pt) {
    return GetPoint(dc, &DcAttrs::pos, pt);
}

// Converts in place. A null array or a count of zero or less converts nothing and still succeeds,
// provided the DC is valid.
BOOL LPtoDP(HDC dc, LPPOINT points, int count) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    for (int i = 0; points && i < count; ++i) points[i] = ToDevice(s, points[i].x, points[i].y);
    return TRUE;
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    // Undoes ToDevice: with window origin 4 and viewport origin 20, device x 26 goes back to 10.
    for (int i = 0; points && i < count; ++i)
        points[i] = POINT{points[i].x + s->a.winOrg.x - s->a.vpOrg.x,
                          points[i].y + s->a.winOrg.y - s->a.vpOrg.y};
    return TRUE;
}

BOOL GetDCOrgEx(HDC dc, LPPOINT pt) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s || !pt) return FALSE;
    *pt = s->target == Target::Window ? s->screenOrigin : POINT{0, 0};
    return TRUE;
}

// Combines a region with the DC's clip. Clip regions are in device coordinates, so the window and
// viewport origins are not applied to them. The return value is the kind of the clip that results,
// visible part included for a window DC.
int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return RGN_ERROR;
    std::shared_ptr<RegionObj> r;
    if (region) {
        r = Find<RegionObj>(region, OBJ_REGION);
        if (!r) {
            SetLastError(ERROR_INVALID_HANDLE);
            return RGN_ERROR;
        }
    }
    // A null region has a meaning in RGN_COPY alone, where it removes the clip; the other modes
    // need two operands.
    if (mode < RGN_MIN || mode > RGN_MAX || (!r && mode != RGN_COPY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    if (mode == RGN_COPY) {
        s->a.hasClip = r != nullptr;
        s->a.clip = r ? r->rgn : Rgn();
    } else {
        // A DC without a clip is treated as having one that covers everything, so that differences
        // and intersections come out right.
        const Rgn current = s->a.hasClip ? s->a.clip : Rgn(Whole());
        s->a.clip = Rgn::Combine(current, r->rgn, mode);
        s->a.hasClip = true;
    }
    InvalidateClip(s);
    if (s->log)
        Log(s, "ExtSelectClipRgn " + std::to_string(mode));
    return ClipKind(s);
}

int SelectClipRgn(HDC dc, HRGN region) {
    // Returns before taking the lock, which SelectLocked relies on when it calls this with a null
    // DC.
    if (!dc) return RGN_ERROR;
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return RGN_ERROR;
    // The rectangle is in logical units and the clip in device units, so it is converted first.
    // Later changes to the origins do not move the clip.
    const RECT r = RectToDevice(s, left, top, right, bottom);
    if (s->a.hasClip) {
        s->a.clip.Intersect(r);
    } else {
        // Intersecting "everything" with a rectangle gives the rectangle, so the first one simply
        // becomes the clip.
        s->a.clip.SetRect(r);
        s->a.hasClip = true;
    }
    InvalidateClip(s);
    if (s->log)
        Log(s, "IntersectClipRect " + std::to_string(left) + " " + std::to_string(top) + " " +
                   std::to_string(right) + " " + std::to_string(bottom));
    return ClipKind(s);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return RGN_ERROR;
    const RECT r = RectToDevice(s, left, top, right, bottom);
    // Something must be there to cut the hole from, so a DC without a clip starts from the whole
    // plane.
    const Rgn current = s->a.hasClip ? s->a.clip : Rgn(Whole());
    s->a.clip = Rgn::Combine(current, Rgn(r), RGN_DIFF);
    s->a.hasClip = true;
    InvalidateClip(s);
    if (s->log)
        Log(s, "ExcludeClipRect " + std::to_string(left) + " " + std::to_string(top) + " " +
                   std::to_string(right) + " " + std::to_string(bottom));
    return ClipKind(s);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return RGN_ERROR;
    // Having no clip means no limit, and moving that changes nothing.
    if (s->a.hasClip) {
        s->a.clip.Offset(dx, dy);
        InvalidateClip(s);
    }
    return ClipKind(s);
}

// Gives the bounds of the drawable area in logical coordinates and returns its kind. Offset leads
// from logical units to pixels, so it is subtracted on the way out.
int GetClipBox(HDC dc, LPRECT rect) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s || !rect) return RGN_ERROR;
    const POINT off = Offset(s);
    // A screen DC has no store to take bounds from, so the virtual screen's rectangle takes that
    // place, cut by the DC's clip if there is one.
    if (s->target == Target::Screen) {
        RECT b{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
        b.right = b.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        b.bottom = b.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
        Rgn e(b);
        if (s->a.hasClip) e = Rgn::Combine(e, s->a.clip, RGN_AND);
        const RECT r = e.Bounds();
        *rect = RECT{r.left - off.x, r.top - off.y, r.right - off.x, r.bottom - off.y};
        if (e.Empty()) *rect = RECT{0, 0, 0, 0};
        return e.Kind();
    }
    const Rgn& e = EffectiveClip(s);
    const RECT r = e.Bounds();
    *rect = e.Empty() ? RECT{0, 0, 0, 0}
                      : RECT{r.left - off.x, r.top - off.y, r.right - off.x, r.bottom - off.y};
    return e.Kind();
}

// Copies out the clip set by the application, without the window's visible part. Returns 1 when it
// was copied, 0 when there is no clip and region is left as it was, and -1 for a bad handle.
int GetClipRgn(HDC dc, HRGN region) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    auto r = Find<RegionObj>(region, OBJ_REGION);
    if (!s || !r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (!s->a.hasClip) return 0;
    r->rgn = s->a.clip;
    return 1;
}

BOOL RectVisible(HDC dc, const RECT* rect) {
    if (!rect) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    const POINT off = Offset(s);
    // Swapped edges are put in order before the test, so a rectangle given backwards is judged
    // like the normal one.
    RECT r{std::min(rect->left, rect->right) + off.x, std::min(rect->top, rect->bottom) + off.y,
           std::max(rect->left, rect->right) + off.x, std::max(rect->top, rect->bottom) + off.y};
    // A screen DC is tested against its clip alone, not against the edges of the screen; with no
    // clip any rectangle counts as visible.
    if (s->target == Target::Screen) return !s->a.hasClip || s->a.clip.Intersects(r);
    return EffectiveClip(s).Intersects(r);
}

// The same test as RectVisible for a single point: logical coordinates are moved by the offset,
// and screen DCs look at their own clip.
BOOL PtVisible(HDC dc, int x, int y) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    const POINT off = Offset(s);
    if (s->target == Target::Screen) return !s->a.hasClip || s->a.clip.Contains(x + off.x, y + off.y);
    return EffectiveClip(s).Contains(x + off.x, y + off.y);
}

// Replaces the palette handle and object together and returns the old handle. The background flag
// is ignored.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    auto p = Find<PaletteObj>(palette, OBJ_PAL);
    if (!s || !p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ old = s->a.hPalette;
    s->a.palette = p;
    s->a.hPalette = palette;
    return (HPALETTE)old;
}

UINT RealizePalette(HDC dc) {
    Guard g(Mutex());
    // No palette entries are remapped, so a valid DC gets 0.
    return DcOrError(dc) ? 0 : (UINT)GDI_ERROR;
}

COLORREF GetNearestColor(HDC dc, COLORREF color) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return CLR_INVALID;
    PixelStore* ps = Pixels(s);
    const COLORREF c = ResolveColor(color);
    // The colour is taken to the store's pixel form and back, which shows what would really be
    // kept there. Without a store, as for a screen DC, the resolved colour is returned unchanged.
    return ps ? ToColorRef(QuantizePixel(*ps, ToPixel(c))) : c;
}
