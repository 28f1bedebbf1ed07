// Input contexts, composition and result strings, and keyboard layouts.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <xeport/codepage.h>
#include <xeport/imm.h>
#include <xeport/lasterror.h>
#include <xeport/userinput.h>

#include <xeportui/ime.h>
#include <xeportui/wm.h>

namespace {

// The state behind one HIMC. comp and cursor describe the running composition, while result
// outlives it so that the window can still read the text when the message about it arrives.
struct Context {
    HWND wnd = nullptr; // the window it was last given to
    bool open = true;
    DWORD conversion = IME_CMODE_ALPHANUMERIC;
    DWORD sentence = IME_SMODE_AUTOMATIC;
    bool composing = false;
    std::u16string comp;
    // Counted in UTF-16 units and kept between 0 and comp.size().
    int cursor = 0;
    std::u16string result;
    LOGFONTW font{};
    COMPOSITIONFORM compForm{};
    CANDIDATEFORM cand[4]{};
    POINT status{};
    // Set for contexts made on demand for a window. ImmDestroyContext refuses them, and
    // PruneLocked erases them with their window.
    bool isDefault = false;
};

struct Imm {
    // Guards all the fields below. It is not recursive, so window messages are sent after it is
    // released: a window procedure may call straight back into these functions.
    std::mutex mu;
    std::unordered_map<uintptr_t, Context> contexts;
    // A missing entry and a null one differ: the first gets a default context on next use, the
    // second keeps the window without one.
    std::unordered_map<HWND, HIMC> assoc; // a window's context; null: none
    // Handles count up from here and are not reused, so null never names a context and a stale
    // handle finds nothing.
    uintptr_t next = 0x10;
    LANGID language = 0;
};
// Allocated once and never freed, so it stays usable while static objects are being destroyed at
// exit.
Imm& I() {
    static auto* i = new Imm;
    return *i;
}

using Lock = std::lock_guard<std::mutex>;

// Call with mu held. The pointer survives insertions into the map, but not the erasure of its own
// context or use after the lock is released.
Context* Ctx(HIMC h) {
    auto it = I().contexts.find((uintptr_t)h);
    return it == I().contexts.end() ? nullptr : &it->second;
}

HIMC NewContextLocked(bool isDefault) {
    const uintptr_t id = I().next++;
    I().contexts[id].isDefault = isDefault;
    // Each slot's dwIndex is set to its own position, 0 to 3, so reading a slot that was never set
    // still gives a matching index.
    for (CANDIDATEFORM& c : I().contexts[id].cand) c.dwIndex = (DWORD)(&c - I().contexts[id].cand);
    return (HIMC)id;
}

// The window's context, made on first use; null when it was left without one.
HIMC ContextOfLocked(HWND hwnd) {
    auto it = I().assoc.find(hwnd);
    if (it != I().assoc.end()) return it->second;
    HIMC h = NewContextLocked(true);
    Ctx(h)->wnd = hwnd;
    I().assoc[hwnd] = h;
    return h;
}

// Contexts of windows that are gone: dropped when they are next met.
void PruneLocked() {
    for (auto it = I().assoc.begin(); it != I().assoc.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        // Only default contexts go with their window; one from ImmCreateContext lives until
        // ImmDestroyContext.
        if (Context* c = Ctx(it->second))
            if (c->isDefault) I().contexts.erase((uintptr_t)it->second);
        it = I().assoc.erase(it);
    }
}

LANGID DefaultLanguage() {
    return (LANGID)(GetUserDefaultLCID() & 0xFFFF);
}

// Zero stands for a language not chosen yet and is replaced by the user's default on first use.
// Call with mu held.
LANGID LanguageLocked() {
    if (!I().language) I().language = DefaultLanguage();
    return I().language;
}

// Copies the handle out under the lock, so Notify can send its message without holding it.
HWND WindowOf(HIMC h) {
    Lock lock(I().mu);
    Context* c = Ctx(h);
    return c ? c->wnd : nullptr;
}

void Notify(HIMC h, WPARAM command, LPARAM lParam) {
    if (HWND w = WindowOf(h)) SendMessageW(w, WM_IME_NOTIFY, command, lParam);
}

// Hands the composition window's position to the display.
void TellDisplayRect(HIMC h) {
    HWND w;
    COMPOSITIONFORM f;
    LONG height;
    {
        Lock lock(I().mu);
        Context* c = Ctx(h);
        if (!c || !c->wnd) return;
        w = c->wnd;
        f = c->compForm;
        // The height may be negative in a LOGFONTW, so its size is taken: -20 gives 20. Zero falls
        // back to 16 below.
        height = c->font.lfHeight < 0 ? -c->font.lfHeight : c->font.lfHeight;
    }
    if (!height) height = 16;
    // Without CFS_RECT the area is a strip one pixel wide at the current position: point (10, 20)
    // with height 16 gives (10, 20, 11, 36).
    RECT r = (f.dwStyle & CFS_RECT) ? f.rcArea
                                    : RECT{f.ptCurrentPos.x, f.ptCurrentPos.y, f.ptCurrentPos.x + 1,
                                           f.ptCurrentPos.y + height};
    HWND top = GetAncestor(w, GA_ROOT);
    if (!top) return;
    MapWindowPoints(w, top, (LPPOINT)&r, 2);
    RECT wr;
    GetWindowRect(top, &wr);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    // The rectangle is in the top window's client coordinates here. Adding the distance from the
    // window's corner to its client origin makes it relative to the outer corner: corner (100,
    // 100) and origin (108, 131) shift it by (8, 31).
    OffsetRect(&r, origin.x - wr.left, origin.y - wr.top);
    xeport::display::NativeCompositionRect(top, r);
}

// Ends the context's composition: with the result given as committed, or
// dropped. The window gets the messages at once.
void EndComposition(HIMC h, bool commit) {
    HWND w;
    WCHAR first = 0;
    {
        Lock lock(I().mu);
        Context* c = Ctx(h);
        // The flag is tested and cleared under one lock, so a second call made from a message
        // handler below finds nothing to end and sends nothing twice.
        if (!c || !c->composing) return;
        c->composing = false;
        if (commit) {
            c->result = c->comp;
            first = c->result.empty() ? 0 : c->result[0];
            // An empty composition has no result to announce, so only the end message goes out.
            commit = !c->result.empty();
        }
        c->comp.clear();
        c->cursor = 0;
        w = c->wnd;
    }
    xeport::display::EndNativeComposition();
    if (!w) return;
    // Sent after the state is updated, so a handler that asks for GCS_RESULTSTR already gets the
    // committed text.
    if (commit) SendMessageW(w, WM_IME_COMPOSITION, first, GCS_RESULTSTR);
    SendMessageW(w, WM_IME_ENDCOMPOSITION, 0, 0);
}

// Returns a byte count without a terminator; a null buffer or zero size asks for the size needed.
// Room is rounded down to whole units: for three characters (6 bytes) and a 5-byte buffer, 4 bytes
// are copied and 4 is returned.
LONG CopyOut(const std::u16string& s, LPVOID buf, DWORD bytes) {
    const DWORD need = (DWORD)(s.size() * sizeof(char16_t));
    if (!buf || !bytes) return (LONG)need;
    const DWORD n = std::min<DWORD>(need, bytes / 2 * 2);
    std::memcpy(buf, s.data(), n);
    return (LONG)n;
}

} // namespace

namespace xeport::ime {

// Takes the display's current composition text for the focused window; empty text ends the
// composition. The context changes at once but the messages are posted, so a window handling one
// reads the context as it is by then.
void FromDisplay(const std::u16string& text, int cursor) {
    const HWND focus = wm::KeyboardFocus();
    if (!focus) return;
    bool started = false, ended = false;
    WCHAR last = 0;
    {
        Lock lock(I().mu);
        HIMC h = ContextOfLocked(focus);
        Context* c = Ctx(h);
        // A window associated with a null context gets no composition at all.
        if (!c) return;
        c->wnd = focus;
        if (text.empty()) {
            ended = c->composing;
            c->composing = false;
            c->comp.clear();
            c->cursor = 0;
        } else {
            started = !c->composing;
            // The old result is dropped only when a composition starts; later updates leave it
            // alone.
            if (started) c->result.clear();
            c->composing = true;
            c->comp = text;
            // A position outside the text is pulled to its nearest end: 9 in a three-unit text
            // becomes 3.
            c->cursor = std::clamp(cursor, 0, (int)text.size());
            last = text.back();
        }
    }
    if (started) PostMessageW(focus, WM_IME_STARTCOMPOSITION, 0, 0);
    if (!text.empty()) PostMessageW(focus, WM_IME_COMPOSITION, last, GCS_COMPSTR | GCS_CURSORPOS);
    if (ended) PostMessageW(focus, WM_IME_ENDCOMPOSITION, 0, 0);
}

} // namespace xeport::ime

void xeport::DisplayCompositionResult(const std::u16string& text) {
    const HWND focus = wm::KeyboardFocus();
    if (!focus || text.empty()) return;
    bool composing = false;
    {
        Lock lock(I().mu);
        HIMC h = ContextOfLocked(focus);
        // The result is stored even when nothing was being composed, though the text then goes out
        // as characters.
        if (Context* c = h ? Ctx(h) : nullptr) {
            composing = c->composing;
            c->wnd = focus;
            c->composing = false;
            c->comp.clear();
            c->cursor = 0;
            c->result = text;
        }
    }
    // Also taken by a window without a context, since composing stays false. Each UTF-16 unit is
    // its own WM_CHAR, so a character outside the basic plane arrives as two messages.
    if (!composing) {
        for (char16_t ch : text) PostMessageW(focus, WM_CHAR, ch, 1);
        return;
    }
    PostMessageW(focus, WM_IME_COMPOSITION, text[0], GCS_RESULTSTR);
    PostMessageW(focus, WM_IME_ENDCOMPOSITION, 0, 0);
}

HIMC ImmGetContext(HWND hwnd) {
    if (!IsWindow(hwnd)) return nullptr;
    Lock lock(I().mu);
    // Pruning walks the whole map, so it waits until more than 64 windows are recorded.
    if (I().assoc.size() > 64) PruneLocked();
    HIMC h = ContextOfLocked(hwnd);
    if (Context* c = Ctx(h)) c->wnd = hwnd;
    return h;
}

// Contexts are not counted per user, so there is nothing to give back; the result only tells
// whether the handle is known.
BOOL ImmReleaseContext(HWND, HIMC imc) {
    Lock lock(I().mu);
    return Ctx(imc) != nullptr;
}

HIMC ImmCreateContext() {
    Lock lock(I().mu);
    return NewContextLocked(false);
}

BOOL ImmDestroyContext(HIMC imc) {
    Lock lock(I().mu);
    Context* c = Ctx(imc);
    if (!c || c->isDefault) return FALSE;
    // The entries are set to null, not erased, so these windows stay without a context instead of
    // getting a default one on next use.
    for (auto& [w, h] : I().assoc)
        if (h == imc) h = nullptr;
    I().contexts.erase((uintptr_t)imc);
    return TRUE;
}

HIMC ImmAssociateContext(HWND hwnd, HIMC imc) {
    if (!IsWindow(hwnd)) return nullptr;
    Lock lock(I().mu);
    // Creates the default context if the window had none yet, so the caller gets a handle it can
    // later put back.
    HIMC old = ContextOfLocked(hwnd);
    // An unknown handle changes nothing but still returns the current context. A null one goes on
    // and leaves the window without a context.
    if (imc && !Ctx(imc)) return old;
    I().assoc[hwnd] = imc;
    if (Context* c = Ctx(imc)) c->wnd = hwnd;
    return old;
}

// The unit of the result depends on the index: bytes for the strings and attributes, UTF-16 units
// for the cursor.
LONG ImmGetCompositionStringW(HIMC imc, DWORD index, LPVOID buf, DWORD bufBytes) {
    Lock lock(I().mu);
    Context* c = Ctx(imc);
    if (!c) return IMM_ERROR_GENERAL;
    switch (index) {
    case GCS_COMPSTR:
        return CopyOut(c->comp, buf, bufBytes);
    case GCS_RESULTSTR:
        return CopyOut(c->result, buf, bufBytes);
    case GCS_CURSORPOS:
        return c->cursor;
    case GCS_COMPATTR: {
        // One attribute byte per UTF-16 unit, so a three-unit composition needs 3 bytes here but 6
        // for GCS_COMPSTR.
        const DWORD need = (DWORD)c->comp.size();
        if (!buf || !bufBytes) return (LONG)need;
        const DWORD n = std::min(need, bufBytes);
        std::memset(buf, ATTR_INPUT, n);
        return (LONG)n;
    }
    case GCS_COMPREADSTR:
    case GCS_RESULTREADSTR:
    case GCS_COMPCLAUSE:
    case GCS_RESULTCLAUSE:
    case GCS_DELTASTART:
        return 0;
    default:
        return IMM_ERROR_GENERAL;
    }
}

BOOL ImmSetCompositionStringW(HIMC imc, DWORD index, LPVOID comp, DWORD compBytes, LPVOID, DWORD) {
    if (index != SCS_SETSTR) return FALSE;
    std::u16string text;
    // The length is in bytes and may include a terminator: 8 bytes holding "abc" and a null make
    // four units, cut to three below.
    if (comp && compBytes) text.assign((const char16_t*)comp, compBytes / 2);
    while (!text.empty() && text.back() == 0) text.pop_back();
    HWND w;
    bool started = false;
    {
        Lock lock(I().mu);
        Context* c = Ctx(imc);
        if (!c) return FALSE;
        // Clearing a composition that does not exist succeeds without any message.
        if (text.empty() && !c->composing) return TRUE;
        if (!text.empty()) {
            started = !c->composing;
            c->composing = true;
            c->comp = text;
            c->cursor = (int)text.size();
            // The messages below carry a composition and no result: what an earlier
            // composition committed is not this one's, and a window that answers a
            // refused composition with its result would otherwise be handed it again.
            c->result.clear();
        }
        w = c->wnd;
    }
    // Done outside the block above because EndComposition takes the same lock.
    if (text.empty()) {
        EndComposition(imc, false);
        return TRUE;
    }
    xeport::display::EndNativeComposition();
    if (w) {
        if (started) SendMessageW(w, WM_IME_STARTCOMPOSITION, 0, 0);
        SendMessageW(w, WM_IME_COMPOSITION, text.back(), GCS_COMPSTR | GCS_CURSORPOS);
    }
    return TRUE;
}

BOOL ImmNotifyIME(HIMC imc, DWORD action, DWORD index, DWORD) {
    {
        // The handle is checked first, so a bad one fails whatever the action. After that,
        // completing or cancelling returns TRUE even if nothing was being composed.
        Lock lock(I().mu);
        if (!Ctx(imc)) return FALSE;
    }
    switch (action) {
    case NI_COMPOSITIONSTR:
    case NI_FINALIZECONVERSIONRESULT:
        if (index == CPS_COMPLETE || index == CPS_CONVERT) {
            EndComposition(imc, true);
            return TRUE;
        }
        if (index == CPS_CANCEL || index == CPS_REVERT) {
            EndComposition(imc, false);
            return TRUE;
        }
        return FALSE;
    case NI_OPENCANDIDATE:
        // The value is a bit mask of candidate windows, so 1 means index 0.
        Notify(imc, IMN_OPENCANDIDATE, 1);
        return TRUE;
    case NI_CLOSECANDIDATE:
        Notify(imc, IMN_CLOSECANDIDATE, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL ImmGetConversionStatus(HIMC imc, LPDWORD conversion, LPDWORD sentence) {
    Lock lock(I().mu);
    Context* c = Ctx(imc);
    if (!c) return FALSE;
    if (conversion) *conversion = c->conversion;
    if (sentence) *sentence = c->sentence;
    return TRUE;
}

BOOL ImmSetConversionStatus(HIMC imc, DWORD conversion, DWORD sentence) {
    bool conv, sent;
    {
        Lock lock(I().mu);
        Context* c = Ctx(imc);
        if (!c) return FALSE;
        // Compared before the new values are stored. Both are in place before the first
        // notification, so its handler sees the new pair, and an unchanged mode is not announced.
        conv = c->conversion != conversion;
        sent = c->sentence != sentence;
        c->conversion = conversion;
        c->sentence = sentence;
    }
    if (conv) Notify(imc, IMN_SETCONVERSIONMODE, 0);
    if (sent) Notify(imc, IMN_SETSENTENCEMODE, 0);
    return TRUE;
}

BOOL ImmGetOpenStatus(HIMC imc) {
    Lock lock(I().mu);
    Context* c = Ctx(imc);
    // An unknown context reads as closed.
    return c && c->open;
}

BOOL ImmSetOpenStatus(HIMC imc, BOOL open) {
    bool changed;
    {
        Lock lock(I().mu);
        Context* c = Ctx(imc);
        if (!c) return FALSE;
        // Any nonzero BOOL counts as open, so passing 2 to an open context is no change and sends
        // nothing.
        changed = c->open != (open != 0);
        c->open = open != 0;
    }
    if (changed) Notify(imc, IMN_SETOPENSTATUS, 0);
    return TRUE;
}

namespace {

// One stored value of a context, read or replaced (the window told).
template <class T> BOOL ReadField(HIMC imc, T Context::*field, T* out) {
    Lock lock(I().mu);
    Context* c = Ctx(imc);
    if (!c || !out) return FALSE;
    *out = c->*field;
    return TRUE;
}

// Notifies the window on every successful write, even when the value is the same. The lock ends
// before that because TellDisplayRect and Notify take it again.
template <class T> BOOL WriteField(HIMC imc, T Context::*field, const T* in, WPARAM note) {
    {
        Lock lock(I().mu);
        Context* c = Ctx(imc);
        if (!c || !in) return FALSE;
        c->*field = *in;
    }
    // The display gets the new position before the window is told, so it is already passed on when
    // the handler runs.
    if (note == IMN_SETCOMPOSITIONWINDOW) TellDisplayRect(imc);
    Notify(imc, note, 0);
    return TRUE;
}

} // namespace

BOOL ImmGetCompositionFontW(HIMC imc, LPLOGFONTW font) {
    return ReadField(imc, &Context::font, font);
}

BOOL ImmSetCompositionFontW(HIMC imc, LPLOGFONTW font) {
    return WriteField(imc, &Context::font, font, IMN_SETCOMPOSITIONFONT);
}

BOOL ImmGetCompositionWindow(HIMC imc, LPCOMPOSITIONFORM form) {
    return ReadField(imc, &Context::compForm, form);
}

BOOL ImmSetCompositionWindow(HIMC imc, LPCOMPOSITIONFORM form) {
    return WriteField(imc, &Context::compForm, form, IMN_SETCOMPOSITIONWINDOW);
}

BOOL ImmGetCandidateWindow(HIMC imc, DWORD index, LPCANDIDATEFORM form) {
    Lock lock(I().mu);
    Context* c = Ctx(imc);
    if (!c || !form || index >= 4) return FALSE;
    *form = c->cand[index];
    return TRUE;
}

BOOL ImmSetCandidateWindow(HIMC imc, LPCANDIDATEFORM form) {
    // The form names its own slot, so its index is checked before it is used on the array.
    if (!form || form->dwIndex >= 4) return FALSE;
    {
        Lock lock(I().mu);
        Context* c = Ctx(imc);
        if (!c) return FALSE;
        c->cand[form->dwIndex] = *form;
    }
    // The window gets the slot as a bit: index 2 is sent as 4.
    Notify(imc, IMN_SETCANDIDATEPOS, (LPARAM)(1u << form->dwIndex));
    return TRUE;
}

BOOL ImmGetStatusWindowPos(HIMC imc, LPPOINT pt) {
    return ReadField(imc, &Context::status, pt);
}

BOOL ImmSetStatusWindowPos(HIMC imc, LPPOINT pt) {
    return WriteField(imc, &Context::status, pt, IMN_SETSTATUSWINDOWPOS);
}

LRESULT ImmEscapeW(HKL, HIMC, UINT, LPVOID) {
    return 0;
}

BOOL ImmIsIME(HKL layout) {
    // The low ten bits of a language id are its primary language, so variants of one language
    // match alike: 0x0411 gives 0x11 and passes, 0x0409 gives 0x09 and does not.
    const WORD primary = (WORD)((uintptr_t)layout & 0x3FF);
    return primary == 0x12 || primary == 0x11 || primary == 0x04;
}

HKL GetKeyboardLayout(DWORD) {
    Lock lock(I().mu);
    const LANGID l = LanguageLocked();
    // The language fills both halves of the handle: 0x0409 becomes 0x04090409. The thread argument
    // is ignored, as one language serves the whole process.
    return (HKL)(uintptr_t)(((DWORD)l << 16) | l);
}

HKL ActivateKeyboardLayout(HKL layout, UINT) {
    // Read before the change, so the caller can restore it. Only the low word of the new layout is
    // used.
    HKL old = GetKeyboardLayout(0);
    xeport::SetInputLanguage((LANGID)((uintptr_t)layout & 0xFFFF));
    return old;
}

void xeport::SetInputLanguage(LANGID language) {
    bool changed;
    {
        Lock lock(I().mu);
        if (!language) language = DefaultLanguage();
        // LanguageLocked fills in the default first, so setting the default language on an
        // untouched state is not a change.
        changed = LanguageLocked() != language;
        I().language = language;
    }
    // From here on the lock is free, which the GetKeyboardLayout call below needs because it takes
    // the same mutex.
    if (!changed) return;
    if (HWND focus = wm::KeyboardFocus())
        PostMessageW(focus, WM_INPUTLANGCHANGE, DEFAULT_CHARSET, (LPARAM)GetKeyboardLayout(0));
}

LANGID xeport::InputLanguage() {
    Lock lock(I().mu);
    return LanguageLocked();
}
