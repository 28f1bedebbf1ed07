// Posting, retrieving and dispatching messages; timers.
#include <chrono>

#include <xeport/assert.h>
#include <xeport/clock.h>
#include <xeport/event.h>
#include <xeport/lasterror.h>

#include "port/user/state.h"

namespace xeport::ui {

// Messages whose parameters point into the sender's memory cannot wait in a queue.
bool MessageCarriesPointer(UINT m) {
    // Posting refuses these messages, and so does sending between processes, apart from
    // WM_COPYDATA, which gets its own treatment there. A new message with a pointer in its
    // parameters belongs in this list. Messages not named here, registered ones included, pass as
    // plain numbers.
    switch (m) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_NCCALCSIZE:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_COPYDATA:
    case WM_GETMINMAXINFO:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_NOTIFY:
        return true;
    default:
        return false;
    }
}

namespace {

// Counted for one queue. Input records and the quit flag are kept apart and do not count.
constexpr size_t kMaxPosted = 10000;

// The caller holds the state's lock. Time and cursor position are taken here, at posting, so
// GetMessageTime and GetMessagePos later tell of that moment and not of the reading.
bool PostLocked(Queue* q, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (q->posted.size() >= kMaxPosted) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    q->posted.push_back(MSG{h, msg, wParam, lParam, (DWORD)ClockTickMs(), S().cursorPos});
    Wake(q);
    return true;
}

// hwnd null lets every window pass, -1 just messages without a window, and another handle that
// window and its descendants. Retrieve must have filled in window for the last case. The tests
// look windows up, so they need the lock.
struct Filter {
    HWND hwnd = nullptr;
    Window* window = nullptr;
    UINT min = 0;
    UINT max = 0;

    bool Window_(HWND h) const {
        if (!hwnd) return true;
        if (hwnd == (HWND)-1) return h == nullptr;
        if (h == hwnd) return true;
        Window* w = Win(h);
        return w && IsDescendant(window, w);
    }
    // Both limits 0 mean no filter. Limits in reverse order select what lies outside the gap: with
    // min 0x300 and max 0x100, 0x50 and 0x400 pass but 0x200 does not.
    bool Message(UINT m) const {
        if (min == 0 && max == 0) return true;
        if (min <= max) return m >= min && m <= max;
        return m >= min || m <= max;
    }
};

Window* FindPaintWindow(Window* w, Queue* q, const Filter& f, Window** frameOnly);

Window* PaintInSubtree(Window* c, Queue* q, const Filter& f, Window** frameOnly) {
    // A hidden window hides its whole subtree, so its children are not searched either.
    if (!(c->style & WS_VISIBLE)) return nullptr;
    // A window of another thread is not answered itself, but its children are still searched,
    // since they may belong to this queue.
    if (c->queue == q && c->countedPaint && f.Window_(c->handle)) {
        if (!c->update.Empty() || c->internalPaint) return c;
        // Just the first one is remembered, and the search goes on: a window that needs WM_PAINT
        // goes before it.
        if (c->ncPaint && !*frameOnly) *frameOnly = c;
    }
    return FindPaintWindow(c, q, f, frameOnly);
}

// The first visible window of the queue, parents before children, that needs
// WM_PAINT; a window whose only need is its frame gets its WM_NCPAINT on the way.
// WS_EX_TRANSPARENT children come after all their opaque siblings, the lowest
// first, so they paint over what lies beneath them.
Window* FindPaintWindow(Window* w, Queue* q, const Filter& f, Window** frameOnly) {
    bool transparent = false;
    // With children A, T1, B, T2, where the Ts are transparent, the order is A, B, T2, T1. Each
    // child's own subtree is searched together with it.
    for (Window* c : w->children) {
        if (c->exStyle & WS_EX_TRANSPARENT) {
            transparent = true;
            continue;
        }
        if (Window* found = PaintInSubtree(c, q, f, frameOnly)) return found;
    }
    if (!transparent) return nullptr;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if ((*it)->exStyle & WS_EX_TRANSPARENT)
            if (Window* found = PaintInSubtree(*it, q, f, frameOnly)) return found;
    return nullptr;
}

bool IsButtonDown(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN;
}

// Gives 0 for moves and other messages, by which CookMouse knows that no button state changes.
UINT ButtonVk(UINT m) {
    switch (m) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return VK_MBUTTON;
    default:
        return 0;
    }
}

// Bit 0x80 says the key is down, bit 1 is its toggle. A first press turns 00 into 81, a repeat
// leaves 81, the release makes 01, and the next press gives 80.
void ApplyKeyToState(Queue* q, const InputMsg& in) {
    const UINT vk = (UINT)in.wParam & 0xFF;
    // Bit 31 of a key message's lParam is set for a release.
    const bool up = (in.lParam >> 31) & 1;
    // Runs for the key itself and for in.side, where 0 stands for none.
    auto set = [&](UINT k) {
        if (!k) return;
        if (up) {
            q->keys[k] &= (BYTE)~0x80;
        } else {
            if (!(q->keys[k] & 0x80)) q->keys[k] ^= 1;
            q->keys[k] |= 0x80;
        }
    };
    set(vk);
    set(in.side);
}

// Must be called without the lock, since it runs a window procedure. Going through SHORT keeps
// negative screen positions: x = -5 travels as 0xFFFB.
LRESULT HitTest(HWND h, POINT pt) {
    return SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM((WORD)(SHORT)pt.x, (WORD)(SHORT)pt.y));
}

// A point the window under the mouse answered HTTRANSPARENT for goes to the window
// beneath it, as on Windows: asked in turn, from the top, as long as the window
// beneath is of the same thread; the first that answers otherwise takes the point.
// When none does, the point stays with the first window, as its client area. Called
// without the lock.
HWND PassThrough(Queue* q, Lock& lock, HWND first, POINT pt, LRESULT* hit) {
    // Keeps handles and not pointers, because a window may be destroyed while the lock is off for
    // its hit test. Each round looks them up again and leaves out those that are gone.
    std::vector<HWND> passed{first};
    for (;;) {
        lock.lock();
        std::vector<Window*> skip;
        for (HWND p : passed)
            if (Window* w = Win(p)) skip.push_back(w);
        bool disabledTop = false;
        Window* next = WindowFromPointLocked(pt, &disabledTop, &skip);
        // A disabled window, or one of another thread, ends the search just as an empty place
        // does.
        const HWND beneath = next && !disabledTop && next->queue == q ? next->handle : nullptr;
        lock.unlock();
        // The limit on windows passed keeps the search finite even if the procedures it calls go
        // on changing the windows.
        if (!beneath || passed.size() > 256) break;
        const LRESULT answer = HitTest(beneath, pt);
        if (answer != HTTRANSPARENT) {
            *hit = answer;
            return beneath;
        }
        passed.push_back(beneath);
    }
    *hit = HTCLIENT;
    return first;
}

// Turns a mouse record into its message: hit test, activation by click, cursor,
// double clicks. False when the click was eaten.
bool CookMouse(Queue* q, Lock& lock, const InputMsg& in, bool remove, MSG* out) {
    // Entered and left with the lock held. In between it is off, because the messages sent here
    // run window procedures; every way out takes it again first.
    HWND h = in.hwnd;
    lock.unlock();
    MSG m{h, in.msg, in.wParam, 0, in.time, in.pt};
    // Wheel messages need no hit test and keep screen coordinates in lParam.
    if (in.msg == WM_MOUSEWHEEL || in.msg == WM_MOUSEHWHEEL) {
        m.lParam = MAKELPARAM((WORD)(SHORT)in.pt.x, (WORD)(SHORT)in.pt.y);
        lock.lock();
        *out = m;
        return true;
    }
    LRESULT hit = HTCLIENT;
    // With the mouse captured, hit stays HTCLIENT: the holder gets client messages, with client
    // coordinates, even for a point outside it.
    if (!in.captured) {
        hit = HitTest(h, in.pt);
        if (hit == HTTRANSPARENT) {
            h = PassThrough(q, lock, h, in.pt, &hit);
            m.hwnd = h;
        }
    }
    // A peek that leaves the record queued must not activate the window, as the same click will be
    // read again.
    if (remove && !in.captured && IsButtonDown(in.msg)) {
        const HWND root = GetAncestor(h, GA_ROOT);
        // The window is asked when its root is not the active one yet; further clicks in an active
        // window go straight on.
        if (root && root != GetActiveWindow()) {
            const LRESULT ma = SendMessageW(h, WM_MOUSEACTIVATE, (WPARAM)root,
                                            MAKELPARAM((WORD)hit, (WORD)in.msg));
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) ActivateImpl(root, true);
            // Retrieve has already taken the record out, so returning false makes the click
            // vanish.
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) {
                lock.lock();
                return false;
            }
        }
    }
    if (remove && !in.captured)
        SendMessageW(h, WM_SETCURSOR, (WPARAM)h, MAKELPARAM((WORD)hit, (WORD)in.msg));
    lock.lock();
    // The window may have been destroyed by the calls above, so an earlier lookup could not be
    // relied on.
    Window* w = Win(h);
    if (!w) return false;
    if (hit == HTCLIENT) {
        // With the client origin at (100, 50) on the screen, a point at (110, 70) becomes (10,
        // 20).
        const POINT o = ClientOriginOnScreen(w);
        m.lParam = MAKELPARAM((WORD)(SHORT)(in.pt.x - o.x), (WORD)(SHORT)(in.pt.y - o.y));
    } else {
        // Client and non-client mouse messages run in the same order, so the distance from the
        // move message carries over: WM_LBUTTONDOWN, 0x201 - 0x200 + 0xA0, gives 0xA1,
        // WM_NCLBUTTONDOWN.
        m.message = in.msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = (WPARAM)hit;
        m.lParam = MAKELPARAM((WORD)(SHORT)in.pt.x, (WORD)(SHORT)in.pt.y);
    }
    if (remove) {
        if (IsButtonDown(in.msg)) {
            const State& s = S();
            const LastClick& c = q->click;
            // In the client area the class must ask for double clicks with CS_DBLCLKS; elsewhere
            // on the window they come regardless.
            const bool classWants = hit != HTCLIENT || (w->cls->style & CS_DBLCLKS);
            // The same button, the same window, within the double-click time and at most 2 pixels
            // away in either direction.
            const bool again = c.msg == in.msg && c.hwnd == h &&
                               in.time - c.time <= s.doubleClickTime && in.pt.x - c.pt.x <= 2 &&
                               c.pt.x - in.pt.x <= 2 && in.pt.y - c.pt.y <= 2 &&
                               c.pt.y - in.pt.y <= 2;
            if (again && classWants) {
                m.message += 2; // WM_xBUTTONDOWN + 2 is WM_xBUTTONDBLCLK
                // Forgets the pair, so a third quick press is a plain one that may start a new
                // double click.
                q->click = LastClick{};
            } else {
                q->click = LastClick{in.msg, h, in.time, in.pt};
            }
        }
        // Button state changes when the message is removed, in step with what the thread has read.
        // Unlike for keys, no toggle bit is kept.
        const UINT vk = ButtonVk(in.msg);
        if (vk) {
            if (IsButtonDown(in.msg))
                q->keys[vk] |= 0x80;
            else
                q->keys[vk] &= (BYTE)~0x80;
        }
    }
    *out = m;
    return true;
}

// What a wait for a message also ends on: an event set, or a limit on a clock.
struct WaitAlso {
    const ClockEvent* event = nullptr;
    DWORD ms = kWaitForever;
    WaitClock clock = WaitClock::Layer;
    bool pinned = false; // the layer's clock when the measure began
    uint64_t start = 0;  // its tick then
    // Used with the system clock; the layer's clock measures with start.
    std::chrono::steady_clock::time_point until;

    // Milliseconds left, 0 once the limit is reached, UINT64_MAX without a limit.
    uint64_t Left() {
        if (ms == kWaitForever) return UINT64_MAX;
        if (clock == WaitClock::System) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= until) return 0;
            // The cast cuts off part of a millisecond. Adding 1 keeps 0.4 ms from looking like 0,
            // which would mean the limit is reached.
            return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(until - now)
                       .count() +
                   1;
        }
        if (ClockIsPinned() != pinned) {
            // Ticks of the pinned and the system clock do not compare: measure again.
            pinned = !pinned;
            // The limit then counts in full from this moment; time that passed on the other clock
            // is not taken off.
            start = ClockTickMs();
        }
        const uint64_t passed = ClockTickMs() - start;
        return passed >= ms ? 0 : ms - passed;
    }
};

// The heart of GetMessageW, PeekMessageW, WaitMessage and MsgWaitForEvent. Answers 1
// with a message, 0 without (only when not waiting), -1 for a bad window filter; when
// waiting with more to end on, 2 once the event is set and 3 once the limit is reached.
int Retrieve(MSG* out, HWND hwnd, UINT min, UINT max, UINT flags, bool wait, bool deliver,
             WaitAlso* also = nullptr) {
    // Each round looks for sent messages first, then posted ones, input, quit, paint, and at last
    // timers and hover. Whatever gives up the lock to run window code starts the round over, since
    // the queue may have changed meanwhile.
    State& s = S();
    Lock lock(s.mu);
    Queue* q = ThreadQueue(lock);
    Filter f{hwnd, nullptr, min, max};
    if (hwnd && hwnd != (HWND)-1) {
        f.window = Win(hwnd);
        // A thread reads messages just for its own windows. A window of another thread gets the
        // same error as a handle that does not exist.
        if (!f.window || f.window->queue != q) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
    }
    const bool remove = (flags & PM_REMOVE) != 0;
    // The high word of the flags names the kinds of message wanted. Without it, all kinds are
    // looked at.
    UINT kinds = flags >> 16;
    if (!kinds) kinds = QS_ALLINPUT | QS_ALLPOSTMESSAGE;
    for (;;) {
        // Sent messages are handled in here and not returned, so a thread that waits for a message
        // still answers those who send to it.
        if ((kinds & QS_SENDMESSAGE) && HandleOneSent(q, lock)) continue;
        if ((kinds & QS_SENDMESSAGE) && ApplyForeignPlaces(q, lock)) continue;
        MSG m{};
        bool found = false;
        if (kinds & QS_POSTMESSAGE) {
            for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
                if (f.Window_(it->hwnd) && f.Message(it->message)) {
                    m = *it;
                    // Erasing spoils the iterator, so the loop must end right after it. Messages
                    // that did not match keep their place and order.
                    if (remove) q->posted.erase(it);
                    found = true;
                    break;
                }
            }
        }
        if (!found && (kinds & QS_INPUT)) {
            bool retry = false;
            for (auto it = q->input.begin(); it != q->input.end(); ++it) {
                // A copy, because the record may be rewritten below. A filter that skips it, or a
                // peek, must leave the queued one as it was.
                InputMsg in = *it;
                const bool key = in.msg >= WM_KEYFIRST && in.msg <= WM_KEYLAST;
                if (key) {
                    // Keys find their window when they are read: the focus, or the
                    // active window as a system key.
                    HWND target = Win(q->focus) ? q->focus : nullptr;
                    if (!target && Win(q->active)) {
                        target = q->active;
                        if (in.msg == WM_KEYDOWN)
                            in.msg = WM_SYSKEYDOWN;
                        else if (in.msg == WM_KEYUP)
                            in.msg = WM_SYSKEYUP;
                    }
                    if (!target) {
                        // With neither focus nor active window the key has nowhere to go. It is
                        // dropped even by a peek, as it would otherwise stay in front of the
                        // queue.
                        q->input.erase(it);
                        retry = true;
                        break;
                    }
                    if (!f.Window_(target) || !f.Message(in.msg)) continue;
                    m = MSG{target, in.msg, in.wParam, in.lParam, in.time, in.pt};
                    if (remove) {
                        q->input.erase(it);
                        // The key state moves when the message is removed, not when the key
                        // arrives, so it matches the messages the thread has read so far.
                        ApplyKeyToState(q, in);
                        if (in.wParam == VK_PACKET) q->packetChar = in.packetChar;
                    }
                    found = true;
                    break;
                }
                // A press handled after this record was queued may have taken the
                // mouse: buttons and moves find the capture when they are read.
                if (!in.captured && in.msg != WM_MOUSEWHEEL && in.msg != WM_MOUSEHWHEEL) {
                    Window* cap = Win(s.capture);
                    // A capture held by a window of another thread does not redirect this queue's
                    // records.
                    if (cap && cap->queue == q) {
                        in.hwnd = s.capture;
                        in.captured = true;
                    }
                }
                // The window was destroyed after the record was queued.
                if (!Win(in.hwnd)) {
                    q->input.erase(it);
                    retry = true;
                    break;
                }
                if (!f.Window_(in.hwnd)) continue;
                // The filter sees the message the record may become.
                if (!f.Message(in.msg) && !f.Message(in.msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE) &&
                    !(IsButtonDown(in.msg) && f.Message(in.msg + 2)))
                    continue;
                // Must happen before CookMouse, which gives up the lock: the input list may change
                // during that time, so the iterator is not used again after the call.
                if (remove) q->input.erase(it);
                if (!CookMouse(q, lock, in, remove, &m)) {
                    retry = true;
                    break;
                }
                found = true;
                break;
            }
            if (retry) continue;
        }
        if (!found && q->quit && (kinds & QS_POSTMESSAGE)) {
            // Comes after matching posted messages and input, and no window or message filter
            // holds it back.
            m = MSG{nullptr, WM_QUIT, (WPARAM)q->quitCode, 0, (DWORD)ClockTickMs(), s.cursorPos};
            if (remove) q->quit = false;
            found = true;
        }
        // The count saves walking the whole window tree when nothing in this queue needs painting.
        if (!found && (kinds & QS_PAINT) && q->paintCount > 0 && f.Message(WM_PAINT)) {
            Window* frameOnly = nullptr;
            Window* w = FindPaintWindow(s.desktop, q, f, &frameOnly);
            if (w) {
                m = MSG{w->handle, WM_PAINT, 0, 0, (DWORD)ClockTickMs(), s.cursorPos};
                if (remove) {
                    // The update region is left alone. Until it is emptied elsewhere, the window
                    // goes on being found and gets further WM_PAINT messages.
                    w->internalPaint = false;
                    UpdatePaintCount(w);
                }
                found = true;
            } else if (frameOnly) {
                const HWND h = frameOnly->handle;
                // Cleared before sending; otherwise the next round would find the same window and
                // send WM_NCPAINT without end. The handle is saved first because the window may be
                // gone once the lock is off.
                frameOnly->ncPaint = false;
                UpdatePaintCount(frameOnly);
                lock.unlock();
                SendMessageW(h, WM_NCPAINT, 1, 0);
                lock.lock();
                continue;
            }
        }
        // One reading serves the timers, the hover and the length of the sleep below, so they
        // agree on what is already due.
        const uint64_t now = ClockTickMs();
        if (!found && (kinds & QS_TIMER)) {
            // The timer longest due wins; between equal times, the one made first. A frequent
            // timer thus does not starve the others.
            Timer* best = nullptr;
            if (f.Message(WM_TIMER))
                for (Timer& t : q->timers)
                    if (t.due <= now && f.Window_(t.hwnd) &&
                        (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)))
                        best = &t;
            if (best) {
                m = MSG{best->hwnd,         WM_TIMER,   best->id,
                        (LPARAM)best->proc, (DWORD)now, s.cursorPos};
                // Counted from now and not from the old due time, so missed ticks merge. A 100 ms
                // timer due at 100 and read at 450 gives one message and is next due at 550.
                if (remove) best->due = now + best->elapse;
                found = true;
            } else if ((q->track.flags & TME_HOVER) && Win(q->track.hwnd) &&
                       q->track.hoverStart + q->track.hoverTime <= now &&
                       f.Window_(q->track.hwnd)) {
                // Reached when no timer is due. The hover message has its own filter check, since
                // it is not a WM_TIMER.
                const bool nc = (q->track.flags & TME_NONCLIENT) != 0;
                const UINT msg = nc ? WM_NCMOUSEHOVER : WM_MOUSEHOVER;
                if (f.Message(msg)) {
                    Window* w = Win(q->track.hwnd);
                    const POINT o = ClientOriginOnScreen(w);
                    const POINT p = q->track.hoverPoint;
                    WPARAM keys = 0;
                    // Takes the keys as they are at present, not q->keys, which follows the
                    // messages read.
                    if (s.asyncKeys[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
                    if (s.asyncKeys[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
                    if (s.asyncKeys[VK_MBUTTON] & 0x80) keys |= MK_MBUTTON;
                    if (s.asyncKeys[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
                    if (s.asyncKeys[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
                    m = nc ? MSG{w->handle,  msg, HTCLIENT, MAKELPARAM((WORD)p.x, (WORD)p.y),
                                 (DWORD)now, p}
                           : MSG{w->handle,
                                 msg,
                                 keys,
                                 MAKELPARAM((WORD)(SHORT)(p.x - o.x), (WORD)(SHORT)(p.y - o.y)),
                                 (DWORD)now,
                                 p};
                    if (remove) {
                        // A hover request is good for one message. A leave request made with it
                        // stays; without one, tracking ends here.
                        q->track.flags &= ~TME_HOVER;
                        if (!(q->track.flags & TME_LEAVE)) q->track = MouseTracking{};
                    }
                    found = true;
                }
            }
        }
        if (found) {
            // Callers that just wait learn that something is there. Hooks do not run, and the
            // message stays queued.
            if (!deliver) return 1;
            if (remove) {
                // Kept for GetMessageTime and GetMessagePos. A peek without removal does not
                // change them.
                q->msgTime = m.time;
                q->msgPos = m.pt;
            }
            // Hooks run without the lock and before the copy to out, so a change they make to the
            // message reaches the caller.
            lock.unlock();
            CallGetMessageHooks(&m, remove ? PM_REMOVE : PM_NOREMOVE);
            if (out) *out = m;
            return 1;
        }
        if (!wait) return 0;
        uint64_t left = UINT64_MAX;
        if (also) {
            // Checked after the messages and before the limit: a waiting message wins over a set
            // event, and a set event over a limit reached at the same time.
            if (also->event && also->event->IsSet()) return 2;
            left = also->Left();
            if (left == 0) return 3;
            // A limit on the pinned clock is looked at when the clock is moved.
            if (also->clock == WaitClock::Layer && also->pinned) left = UINT64_MAX;
        }
        // Nothing yet: sleep until something arrives, the clock is moved, or (on the
        // system clock) the next timer or hover is due.
        uint64_t next = UINT64_MAX;
        // A pinned clock does not move while the thread sleeps, so sleeping for a time on it would
        // be of no use.
        if (!ClockIsPinned()) {
            for (const Timer& t : q->timers)
                if (t.due < next) next = t.due;
            if (q->track.flags & TME_HOVER) {
                const uint64_t hover = q->track.hoverStart + q->track.hoverTime;
                if (hover < next) next = hover;
            }
        }
        // From a due time to a length: due at 700 with now at 650 gives 50. What became due
        // meanwhile gives 0, which skips the sleep and starts the next round.
        if (next != UINT64_MAX) next = next > now ? next - now : 0;
        if (left < next) next = left;
        // The wait gives up the lock and has it again on return. A wake-up without cause does no
        // harm, as the loop checks everything anew.
        if (next == UINT64_MAX)
            q->cv.wait(lock);
        else if (next > 0)
            q->cv.wait_for(lock, std::chrono::milliseconds(next));
    }
}

} // namespace

} // namespace xeport::ui

using namespace xeport::ui;
using xeport::ClockTickMs;

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (MessageCarriesPointer(msg)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    State& s = S();
    Lock lock(s.mu);
    // Without a window the message goes to the calling thread's own queue.
    if (!hwnd) return PostLocked(ThreadQueue(lock), nullptr, msg, wParam, lParam);
    if (hwnd == HWND_BROADCAST) {
        // Reaches the top-level windows of this process. A full queue misses the message, yet the
        // call still reports success.
        for (Window* w : s.desktop->children) PostLocked(w->queue, w->handle, msg, wParam, lParam);
        return TRUE;
    }
    Window* w = WinOrError(hwnd);
    if (!w) return FALSE;
    return PostLocked(w->queue, hwnd, msg, wParam, lParam);
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (MessageCarriesPointer(msg)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    Lock lock(S().mu);
    // A thread without a queue cannot be posted to and counts as an invalid id.
    Queue* q = QueueOfThread(threadId);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return PostLocked(q, nullptr, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    Lock lock(S().mu);
    Queue* q = ThreadQueue(lock);
    // A flag and not a posted message: it needs no room in the queue and lets messages posted
    // later go first. A second call before it is read replaces the exit code.
    q->quit = true;
    q->quitCode = exitCode;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    MSG m{};
    // On -1 the caller's msg is not touched, so a message loop has to test for more than 0 and not
    // just for nonzero.
    if (Retrieve(&m, hwnd, filterMin, filterMax, PM_REMOVE, true, true) < 0) return -1;
    if (msg) *msg = m;
    return m.message != WM_QUIT;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    MSG m{};
    const int r = Retrieve(&m, hwnd, filterMin, filterMax, removeFlags, false, true);
    if (r <= 0) return FALSE;
    if (msg) *msg = m;
    return TRUE;
}

BOOL WaitMessage() {
    // Sent messages are handled during the wait but do not end it; a message that can be read
    // does, and it stays in the queue.
    return Retrieve(nullptr, nullptr, 0, 0, PM_NOREMOVE, true, false) > 0;
}

namespace xeport {

DWORD MsgWaitForEvent(const ClockEvent* event, DWORD ms, WaitClock clock) {
    WaitAlso also;
    also.event = event;
    also.ms = ms;
    also.clock = clock;
    also.pinned = ClockIsPinned();
    also.start = ClockTickMs();
    if (ms != kWaitForever)
        also.until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Setting the event wakes this thread's queue.
    struct Wake {
        // Runs on whichever thread sets the event, and takes the state's lock. That is why the
        // waker is added and removed below with the lock free.
        static void Queue(void* q) {
            Lock lock(S().mu);
            xeport::ui::Wake(static_cast<xeport::ui::Queue*>(q));
        }
    };
    xeport::ui::Queue* q;
    {
        Lock lock(S().mu);
        q = ThreadQueue(lock);
    }
    ClockEvent* events = const_cast<ClockEvent*>(event);
    const int waker = events ? events->AddWaker(&Wake::Queue, q) : 0;
    // AddWaker gives 0 when it has no waker to offer. Without one, setting the event would not
    // wake this thread's queue.
    XE_ASSERT(!events || waker);
    const int r = Retrieve(nullptr, nullptr, 0, 0, PM_NOREMOVE, true, false, &also);
    // Taken back before returning, because the waker holds a plain pointer to this thread's queue.
    if (waker) events->RemoveWaker(waker);
    if (r == 2) return WAIT_OBJECT_0;
    if (r == 1) return WAIT_OBJECT_0 + 1;
    // Stands for the limit alone: this call passes no window that could be refused, and a waiting
    // Retrieve does not come back with 0.
    return WAIT_TIMEOUT;
}

} // namespace xeport

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    State& s = S();
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC proc = nullptr;
        {
            Lock lock(s.mu);
            Queue* q = ThreadQueue(lock);
            // Only a live timer's own procedure is called: a posted WM_TIMER with a
            // made-up lParam calls nothing.
            for (const Timer& t : q->timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam && (LPARAM)t.proc == msg->lParam)
                    proc = t.proc;
        }
        // Called after the lock is released, so the procedure may set or kill timers itself. If
        // the timer was killed after its message was read, nothing is called.
        if (proc) proc(msg->hwnd, WM_TIMER, msg->wParam, (DWORD)ClockTickMs());
        return 0;
    }
    if (!msg->hwnd) {
        RunOutsideDrop(msg);
        return 0;
    }
    WNDPROC proc;
    {
        Lock lock(s.mu);
        Window* w = WinOrError(msg->hwnd);
        if (!w) return 0;
        // A window procedure runs on the thread that owns the window; a message for another
        // thread's window is not dispatched.
        if (w->queue != ThreadQueue(lock)) {
            SetLastError(ERROR_MESSAGE_SYNC_ONLY);
            return 0;
        }
        // Copied out so that the call below happens without the lock. The procedure may destroy
        // the window or send further messages.
        proc = w->proc;
    }
    return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetQueueStatus(UINT flags) {
    Lock lock(S().mu);
    Queue* q = ThreadQueue(lock);
    UINT bits = 0;
    // A pending quit counts as a posted message, which is how Retrieve hands it out.
    if (!q->posted.empty() || q->quit) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    for (const InputMsg& in : q->input) {
        if (in.msg >= WM_KEYFIRST && in.msg <= WM_KEYLAST)
            bits |= QS_KEY;
        else if (in.msg == WM_MOUSEMOVE)
            bits |= QS_MOUSEMOVE;
        else
            bits |= QS_MOUSEBUTTON;
    }
    if (q->sentHead) bits |= QS_SENDMESSAGE;
    if (q->paintCount > 0) bits |= QS_PAINT;
    const uint64_t now = ClockTickMs();
    for (const Timer& t : q->timers)
        if (t.due <= now) bits |= QS_TIMER;
    bits &= flags;
    // The low and the high word are the same: both tell what is in the queue now, limited to the
    // kinds asked for.
    return MAKELONG(bits, bits);
}

BOOL GetInputState() {
    Lock lock(S().mu);
    return !ThreadQueue(lock)->input.empty();
}

DWORD GetMessagePos() {
    Lock lock(S().mu);
    // Set by Retrieve when a message is removed. x goes in the low word and y in the high one,
    // both as signed 16-bit values.
    const POINT p = ThreadQueue(lock)->msgPos;
    return MAKELONG((WORD)(SHORT)p.x, (WORD)(SHORT)p.y);
}

LONG GetMessageTime() {
    Lock lock(S().mu);
    return (LONG)ThreadQueue(lock)->msgTime;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    ATOM a;
    {
        // The lock ends with this block, before ListenForMessageName takes the hub's own lock and
        // makes a socket.
        Lock lock(S().mu);
        a = name ? AddAtomLocked(S(), name) : 0;
    }
    if (!a) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Broadcasts of the name from other processes of the user arrive from now on.
    ListenForMessageName(name);
    return a;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    State& s = S();
    Lock lock(s.mu);
    Queue* q = ThreadQueue(lock);
    if (hwnd && !OwnWindowOrError(hwnd, lock)) return 0;
    // Both limits are applied before the due time is worked out, so an elapse of 0 becomes the
    // minimum and does not fire without pause.
    if (elapse < USER_TIMER_MINIMUM) elapse = USER_TIMER_MINIMUM;
    if (elapse > USER_TIMER_MAXIMUM) elapse = USER_TIMER_MAXIMUM;
    const uint64_t due = ClockTickMs() + elapse;
    // Setting a timer that exists restarts it with the new time and procedure, without adding a
    // second one. With neither window nor id there is nothing to match, and a new one is made.
    if (hwnd || id) {
        for (Timer& t : q->timers) {
            if (t.hwnd == hwnd && t.id == id) {
                t.elapse = elapse;
                t.proc = proc;
                t.due = due;
                Wake(q);
                // A window timer may have the id 0, but a return of 0 means failure, so 1 is
                // returned for it. KillTimer still wants the 0.
                return hwnd ? (id ? id : 1) : id;
            }
        }
    }
    if (!hwnd) {
        // A new thread timer gets an id of its own.
        for (;;) {
            id = q->nextThreadTimer++;
            // The counter may wrap around to 0, which could not be told from failure.
            if (!id) continue;
            bool used = false;
            // Window timers may share the number, since a timer is known by its window and id
            // together.
            for (const Timer& t : q->timers) used = used || (!t.hwnd && t.id == id);
            if (!used) break;
        }
    }
    // The growing sequence number decides in Retrieve between timers due at the same tick.
    q->timers.push_back(Timer{hwnd, id, elapse, proc, due, ++s.timerSeq});
    Wake(q);
    return hwnd ? (id ? id : 1) : id;
}

// WM_TIMER is made when it is read, not queued when due, so once the entry is gone Retrieve makes
// no more messages for it.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    Lock lock(S().mu);
    Queue* q = ThreadQueue(lock);
    for (size_t i = 0; i < q->timers.size(); ++i) {
        if (q->timers[i].hwnd == hwnd && q->timers[i].id == id) {
            q->timers.erase(q->timers.begin() + (std::ptrdiff_t)i);
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
