// Update regions, WM_PAINT and its companions, window device contexts.
#include <xeport/lasterror.h>

#include <xeportui/dctable.h>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

// Keeps each window's paint state (update region and the erase, frame and internal paint flags)
// and turns it into messages. Invalidating and validating change that state under the global lock
// and walk down to the children; UpdatePaintCount must follow so that the queue's tally stays
// right. For immediate painting, handles are collected under the lock and looked up again when
// their turn comes, and messages are sent with the lock released, since handlers may destroy
// windows or call back into this code. BeginPaint takes over the pending state, and EndPaint
// destroys the device context it made.
RECT ClientBox(const Window* w) {
    return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

bool ChildrenIncluded(const Window* w, UINT flags) {
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither, the children are left out if the
    // parent clips them, as its painting then does not touch them.
    if (flags & RDW_ALLCHILDREN) return true;
    return !(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN);
}

// The part of a parent's client rectangle r that falls on child c, in c's client
// coordinates; frame tells whether it reaches into c's non-client area.
bool MapToChild(const Window* c, const RECT& r, RECT* out, bool* frame) {
    // Take a child at 10, 10, 60, 60 with its client area at 12, 12, 58, 58, and r = 0, 0, 30, 30.
    // The overlap is 10, 10, 30, 30, but its client part starts at 12, 12, so frame is true and
    // out is -2, -2, 18, 18. Negative coordinates are therefore normal here.
    const RECT onChild = RectIntersection(r, c->rect);
    if (RectEmpty(onChild)) return false;
    const RECT inClient = RectIntersection(onChild, c->client);
    *frame = !(inClient.left == onChild.left && inClient.top == onChild.top &&
               inClient.right == onChild.right && inClient.bottom == onChild.bottom);
    *out = RectOffset(onChild, -c->client.left, -c->client.top);
    return true;
}

// Parents before children; WS_EX_TRANSPARENT children after their opaque
// siblings, the lowest first (the order WM_PAINT is made in).
void CollectTree(Window* w, bool children, std::vector<HWND>& out) {
    // A hidden window ends the walk for its whole subtree.
    if (!VisibleChain(w)) return;
    out.push_back(w->handle);
    if (!children) return;
    for (Window* c : w->children)
        if (c->queue && !(c->exStyle & WS_EX_TRANSPARENT)) CollectTree(c, true, out);
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if ((*it)->queue && ((*it)->exStyle & WS_EX_TRANSPARENT)) CollectTree(*it, true, out);
}

// Packs the arguments of an immediate update, because RunOnOwner passes on a single pointer.
struct NowArgs {
    HWND hwnd;
    bool children;
    bool paint;
};

void NowOnOwner(void* a) {
    auto* p = (NowArgs*)a;
    if (p->paint)
        PaintNow(p->hwnd, p->children);
    else
        EraseNow(p->hwnd, p->children);
}

} // namespace

void UpdatePaintCount(Window* w) {
    Queue* q = w->queue;
    if (!q) return;
    // A pending erase does not count by itself; it is carried out along with one of these three.
    const bool need = !w->update.Empty() || w->internalPaint || w->ncPaint;
    // countedPaint records whether this window is already in the tally, so two invalidations in a
    // row raise paintCount by 1 and not 2. The queue is woken only when the window newly needs
    // painting.
    if (need == w->countedPaint) return;
    w->countedPaint = need;
    q->paintCount += need ? 1 : -1;
    if (need) Wake(q);
}

void InvalidateLocked(Window* w, const RECT* clientRect, UINT flags) {
    if (!w->queue || !VisibleChain(w)) return;
    const RECT box = ClientBox(w);
    const RECT r = clientRect ? RectIntersection(*clientRect, box) : box;
    if (flags & RDW_INVALIDATE) {
        // The rectangle may be empty after clipping, for instance when only a child's frame was
        // hit. Then nothing is added to the region or marked for erasing, but the frame flag below
        // is still set.
        if (!RectEmpty(r)) {
            w->update.Union(r);
            if (flags & RDW_ERASE) w->erase = true;
        }
        if (flags & RDW_FRAME) w->ncPaint = true;
    }
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    UpdatePaintCount(w);
    if (!ChildrenIncluded(w, flags)) return;
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE)) continue;
        RECT rc;
        bool frame;
        if (!MapToChild(c, r, &rc, &frame)) continue;
        // The parent's frame flag is not handed down; each child gets its own, depending on
        // whether its frame is touched.
        UINT cf = flags & ~RDW_FRAME;
        if (frame && (flags & RDW_INVALIDATE)) cf |= RDW_FRAME;
        InvalidateLocked(c, &rc, cf);
    }
}

void ValidateLocked(Window* w, const RECT* clientRect, UINT flags) {
    if (!w->queue) return;
    if (flags & RDW_VALIDATE) {
        if (clientRect)
            w->update.Subtract(*clientRect);
        else
            w->update.Clear();
        // After a partial validation the rest still needs its background, so the erase flag goes
        // only with the last of the region.
        if (w->update.Empty()) w->erase = false;
    }
    if (flags & RDW_NOERASE) w->erase = false;
    if (flags & RDW_NOFRAME) w->ncPaint = false;
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    UpdatePaintCount(w);
    if (!ChildrenIncluded(w, flags)) return;
    const RECT area = clientRect ? *clientRect : ClientBox(w);
    for (Window* c : w->children) {
        RECT rc;
        bool frame;
        // Without a rectangle the children get null too, which clears their whole region, even
        // where they reach beyond the parent's client area.
        if (MapToChild(c, area, &rc, &frame)) ValidateLocked(c, clientRect ? &rc : nullptr, flags);
    }
}

void EraseNow(HWND h, bool children) {
    std::vector<HWND> list;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w || !w->queue) return;
        CollectTree(w, children, list);
    }
    for (HWND each : list) {
        bool nc, erase;
        {
            Lock lock(S().mu);
            Window* w = Win(each);
            if (!w) continue;
            nc = w->ncPaint;
            erase = w->erase;
            // The flags are cleared before the messages go out, so a handler that invalidates
            // again sets them anew and that request is not lost.
            w->ncPaint = false;
            w->erase = false;
            UpdatePaintCount(w);
        }
        // A wParam of 1 stands for the whole frame instead of a region handle.
        if (nc) SendMessageW(each, WM_NCPAINT, 1, 0);
        if (erase) {
            HDC dc = GetDCEx(each, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
            const LRESULT done = SendMessageW(each, WM_ERASEBKGND, (WPARAM)dc, 0);
            ReleaseDC(each, dc);
            Lock lock(S().mu);
            // The handler may have destroyed the window, hence the new lookup. A result of 0 means
            // the background was not erased; BeginPaint reports that later in fErase.
            if (Window* w = Win(each)) w->eraseRefused = done == 0;
        }
    }
}

void PaintNow(HWND h, bool children) {
    // Backgrounds of the whole tree are erased first. Their handlers may change the tree, so the
    // list is collected again afterwards.
    EraseNow(h, children);
    std::vector<HWND> list;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w || !w->queue) return;
        CollectTree(w, children, list);
    }
    for (HWND each : list) {
        bool need;
        {
            Lock lock(S().mu);
            Window* w = Win(each);
            // Checked just before sending, because an earlier handler may already have painted or
            // destroyed this window.
            need = w && (!w->update.Empty() || w->internalPaint);
        }
        if (need) SendMessageW(each, WM_PAINT, 0, 0);
    }
}

} // namespace xeport::ui

using namespace xeport::ui;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    if (!ps) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool nc;
    {
        Lock lock(S().mu);
        Window* w = WinOrError(hwnd);
        if (!w) return nullptr;
        nc = w->ncPaint;
        // Cleared before WM_NCPAINT is sent. That runs unlocked, so the window is looked up a
        // second time below.
        w->ncPaint = false;
        UpdatePaintCount(w);
    }
    if (nc) SendMessageW(hwnd, WM_NCPAINT, 1, 0);
    bool erase, refused;
    RECT paint;
    HDC dc;
    {
        Lock lock(S().mu);
        Window* w = WinOrError(hwnd);
        if (!w) return nullptr;
        // The region may reach beyond a client area that has since shrunk, so its bounds are
        // clipped to the current one.
        paint = RectIntersection(w->update.Bounds(), ClientBox(w));
        erase = w->erase;
        refused = w->eraseRefused;
        w->erase = false;
        w->eraseRefused = false;
        // The region is emptied before the window draws: whatever is invalidated from here on asks
        // for another WM_PAINT.
        w->update.Clear();
        w->internalPaint = false;
        UpdatePaintCount(w);
        // The caret stays hidden while its window paints; EndPaint takes this count back.
        if (w->queue->caret.hwnd == hwnd) ++w->queue->caret.hideCount;
        DcRecord rec;
        rec.kind = DcKind::Paint;
        rec.hwnd = hwnd;
        rec.bounds = ClientRectOnScreen(w);
        rec.paint = paint;
        // The record is complete by now, and w must not be used once the lock is released.
        lock.unlock();
        dc = DcCreate(rec);
    }
    // Starts from a refusal left by an earlier EraseNow; a new WM_ERASEBKGND replaces it with its
    // own result.
    BOOL fErase = refused;
    if (erase) fErase = SendMessageW(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0) == 0;
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->fErase = fErase;
    ps->rcPaint = paint;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    DcDestroy(ps->hdc);
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    // The check against 0 keeps the count from going negative if the caret came to this window
    // after BeginPaint.
    if (w && w->queue && w->queue->caret.hwnd == hwnd && w->queue->caret.hideCount > 0)
        --w->queue->caret.hideCount;
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    std::vector<RECT> rects;
    if (region) {
        RECT buf[64];
        int n = 0;
        if (!ResolveRegion(region, buf, 64, &n)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        rects.assign(buf, buf + (n < 64 ? n : 64));
    }
    if (!hwnd) return TRUE; // the desktop has no surface of its own
    {
        Lock lock(S().mu);
        Window* w = WinOrError(hwnd);
        if (!w) return FALSE;
        // If flags ask for both, invalidating wins and the validating flags are ignored.
        if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT)) {
            if (!region)
                InvalidateLocked(w, rect, flags);
            else
                for (const RECT& r : rects) InvalidateLocked(w, &r, flags);
        } else if (flags & (RDW_VALIDATE | RDW_NOERASE | RDW_NOFRAME | RDW_NOINTERNALPAINT)) {
            if (!region)
                ValidateLocked(w, rect, flags);
            else
                for (const RECT& r : rects) ValidateLocked(w, &r, flags);
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        // Runs after the lock is released, since it sends messages. RDW_UPDATENOW wins over
        // RDW_ERASENOW because PaintNow erases as well, and children take part unless
        // RDW_NOCHILDREN is set.
        NowArgs a{hwnd, !(flags & RDW_NOCHILDREN), (flags & RDW_UPDATENOW) != 0};
        RunOnOwner(hwnd, NowOnOwner, &a);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    RECT r;
    bool pendingErase;
    {
        Lock lock(S().mu);
        Window* w = WinOrError(hwnd);
        if (!w) return FALSE;
        // Read before erasing, so the result is the area as it was at the call. The region itself
        // is kept.
        r = RectIntersection(w->update.Bounds(), ClientBox(w));
        pendingErase = w->erase;
    }
    if (erase && pendingErase) EraseNow(hwnd, false);
    if (rect) *rect = r;
    return !RectEmpty(r);
}

BOOL UpdateWindow(HWND hwnd) {
    // Without an invalidating flag the regions stay as they are, and only painting already pending
    // is carried out.
    return RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

HDC GetDCEx(HWND hwnd, HRGN, DWORD flags) {
    DcRecord rec;
    rec.flags = flags;
    if (!hwnd) {
        rec.kind = DcKind::Screen;
        Lock lock(S().mu);
        // Without a window the context covers the desktop's rectangle.
        rec.bounds = S().desktop->rect;
    } else {
        Lock lock(S().mu);
        Window* w = Win(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        rec.hwnd = hwnd;
        rec.kind = (flags & DCX_WINDOW) ? DcKind::Window : DcKind::Client;
        rec.bounds = (flags & DCX_WINDOW) ? WindowRectOnScreen(w) : ClientRectOnScreen(w);
    }
    return DcCreate(rec);
}

HDC GetDC(HWND hwnd) {
    return GetDCEx(hwnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
}

HDC GetWindowDC(HWND hwnd) {
    return GetDCEx(hwnd, nullptr, DCX_WINDOW | DCX_CACHE);
}

int ReleaseDC(HWND, HDC dc) {
    DcRecord rec;
    // A context from BeginPaint is refused here; it belongs to EndPaint.
    if (!DcRead(dc, &rec) || rec.kind == DcKind::Paint) return 0;
    return DcDestroy(dc) ? 1 : 0;
}

HWND WindowFromDC(HDC dc) {
    DcRecord rec;
    return DcRead(dc, &rec) ? rec.hwnd : nullptr;
}
