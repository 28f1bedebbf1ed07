// The process's clipboard, with the text formats standing in for each other.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <xeport/clipboard.h>
#include <xeport/codepage.h>
#include <xeport/lasterror.h>
#include <xeport/locale.h>
#include <xeport/threadid.h>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

bool IsText(UINT f) {
    return f == CF_TEXT || f == CF_OEMTEXT || f == CF_UNICODETEXT;
}

bool IsGdiFormat(UINT f) {
    return f == CF_BITMAP || f == CF_PALETTE || f == CF_ENHMETAFILE || f == CF_METAFILEPICT ||
           f == CF_DSPTEXT || (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

// Drawing objects on the clipboard belong to the drawing layer; everything else is
// global memory.
void FreeData(UINT format, HANDLE data) {
    // A null handle marks a format whose rendering is deferred, so there is nothing to free.
    if (data && !IsGdiFormat(format)) GlobalFree(data);
}

// The pointer returned points into the entries vector. It is good only while the lock is held and
// until an entry is added or erased.
ClipEntry* Find(Clipboard& c, UINT format) {
    for (ClipEntry& e : c.entries)
        if (e.format == format) return &e;
    return nullptr;
}

// The real text format others are made from: Unicode first, then ANSI, then OEM.
const ClipEntry* TextSource(Clipboard& c) {
    // Converted entries are passed over so that no conversion is built on an earlier one, which
    // could already have lost characters. Deferred entries have no data to convert and are passed
    // over too.
    for (UINT f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT}) {
        const ClipEntry* e = Find(c, f);
        if (e && !e->synthesized && e->data) return e;
    }
    return nullptr;
}

bool Synthesizable(Clipboard& c, UINT format) {
    return (IsText(format) || format == CF_LOCALE) && TextSource(c) != nullptr;
}

// Text of a block, ending at its first NUL or at the end of the block.
std::u16string ReadWide(HANDLE data) {
    // The block's size bounds the scan, so text without a terminating NUL is still read within the
    // block. An odd last byte is dropped by the division.
    const SIZE_T size = GlobalSize(data);
    const auto* p = (const WCHAR*)GlobalLock(data);
    std::u16string out;
    if (p) {
        const SIZE_T n = size / sizeof(WCHAR);
        SIZE_T len = 0;
        while (len < n && p[len]) ++len;
        out.assign(p, len);
        GlobalUnlock(data);
    }
    return out;
}

std::string ReadNarrow(HANDLE data) {
    const SIZE_T size = GlobalSize(data);
    const auto* p = (const char*)GlobalLock(data);
    std::string out;
    if (p) {
        out.assign(p, strnlen(p, size));
        GlobalUnlock(data);
    }
    return out;
}

std::u16string ToWide(const std::string& s, UINT cp) {
    // The conversion call treats a zero length as an error, so empty text is answered here.
    // Lengths are passed explicitly, so the result carries no counted NUL; Synthesize appends one.
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(cp, 0, s.data(), (int)s.size(), nullptr, 0);
    std::u16string out((size_t)(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(cp, 0, s.data(), (int)s.size(), out.data(), n);
    return out;
}

std::string ToNarrow(const std::u16string& s, UINT cp) {
    if (s.empty()) return {};
    const int n = WideCharToMultiByte(cp, 0, s.data(), (int)s.size(), nullptr, 0, nullptr, nullptr);
    std::string out((size_t)(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(cp, 0, s.data(), (int)s.size(), out.data(), n, nullptr, nullptr);
    return out;
}

// The caller owns the block returned until it is put into an entry; ImportClipboardText frees it
// itself when it cannot store it.
HANDLE Block(const void* bytes, size_t size) {
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!h) return nullptr;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, bytes, size);
        GlobalUnlock(h);
    }
    return h;
}

// The locale the 8-bit text is in: the one a writer put with it, else the
// application's.
LCID TextLocale(Clipboard& c) {
    const ClipEntry* e = Find(c, CF_LOCALE);
    // A locale entry made by Synthesize is ignored, since it only repeats the application's
    // locale. The size is checked first so that a short block is not read past its end.
    if (e && !e->synthesized && e->data && GlobalSize(e->data) >= sizeof(DWORD)) {
        LCID lcid = 0;
        if (const void* p = GlobalLock(e->data)) {
            std::memcpy(&lcid, p, sizeof lcid);
            GlobalUnlock(e->data);
        }
        if (lcid) return lcid;
    }
    return xeport::ApplicationLocale();
}

UINT AnsiCodePageOf(LCID lcid) {
    WCHAR text[8] = {};
    if (GetLocaleInfoW(lcid, LOCALE_IDEFAULTANSICODEPAGE, text, 8) > 0) {
        UINT cp = 0;
        // The code page arrives as decimal digits: "1252" builds up as 1, 12, 125, 1252. A result
        // of 0 or a page that is not installed falls through to the system's ANSI page.
        for (const WCHAR* p = text; *p >= u'0' && *p <= u'9'; ++p) cp = cp * 10 + (UINT)(*p - u'0');
        if (cp && IsValidCodePage(cp)) return cp;
    }
    return GetACP();
}

// Every text conversion goes through UTF-16. CF_TEXT to CF_OEMTEXT, for example, is decoded with
// the locale's ANSI page and encoded with the OEM page; the locale has no influence on the OEM
// side. The source must be a real entry with data, as TextSource returns.
HANDLE Synthesize(Clipboard& c, const ClipEntry& src, UINT format) {
    const LCID lcid = TextLocale(c);
    if (format == CF_LOCALE) return Block(&lcid, sizeof lcid);
    const UINT ansi = AnsiCodePageOf(lcid);
    std::u16string wide;
    if (src.format == CF_UNICODETEXT)
        wide = ReadWide(src.data);
    else
        wide = ToWide(ReadNarrow(src.data), src.format == CF_OEMTEXT ? GetOEMCP() : ansi);
    if (format == CF_UNICODETEXT) {
        // The NUL is pushed into the string so that size() counts it: "ab" becomes three units and
        // a block of six bytes.
        wide.push_back(u'\0');
        return Block(wide.data(), wide.size() * sizeof(WCHAR));
    }
    std::string narrow = ToNarrow(wide, format == CF_OEMTEXT ? GetOEMCP() : ansi);
    narrow.push_back('\0');
    return Block(narrow.data(), narrow.size());
}

// The thread is what counts, not the window: any code on the thread that opened the clipboard may
// use it.
bool OpenedByMe(const Clipboard& c) {
    return c.open && c.openTid == GetCurrentThreadId();
}

// The owner may set data while it renders a format for a reader.
thread_local int t_rendering = 0;

// What the clipboard holds at exit goes back before the global memory does: the
// handler is registered after the first block it holds was made, so it runs first.
void EmptyAtExit() {
    Lock lock(S().mu);
    Clipboard& c = S().clipboard;
    for (const ClipEntry& e : c.entries) FreeData(e.format, e.data);
    c.entries.clear();
}

void FreeAtExit() {
    static std::once_flag once;
    // Called for every block stored, but registers the handler once. Made formats need no call of
    // their own, because they exist only after a real block has been stored.
    std::call_once(once, [] { std::atexit(EmptyAtExit); });
}

// Erasing moves the next entry into slot i, so the index advances only when nothing was erased.
// Pointers from Find do not survive this call.
void DropSynthesized(Clipboard& c) {
    for (size_t i = 0; i < c.entries.size();) {
        if (c.entries[i].synthesized) {
            FreeData(c.entries[i].format, c.entries[i].data);
            c.entries.erase(c.entries.begin() + (std::ptrdiff_t)i);
        } else {
            ++i;
        }
    }
}

} // namespace

} // namespace xeport::ui

using namespace xeport::ui;

BOOL OpenClipboard(HWND owner) {
    Lock lock(S().mu);
    Clipboard& c = S().clipboard;
    // The same thread may open again, which replaces the window. Openings are not counted, so a
    // single close ends them all.
    if (c.open && c.openTid != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (owner && !Win(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    c.open = true;
    c.openTid = GetCurrentThreadId();
    c.openWindow = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    Lock lock(S().mu);
    Clipboard& c = S().clipboard;
    if (!OpenedByMe(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    // The owner is left in place: it may still have to render deferred formats for later readers.
    c.open = false;
    c.openTid = 0;
    c.openWindow = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    HWND oldOwner;
    {
        // The lock is held only to check and to pick the owner. It must be released before the
        // message is sent, since the owner's handler may call clipboard functions that take it.
        Lock lock(S().mu);
        Clipboard& c = S().clipboard;
        if (!OpenedByMe(c)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        oldOwner = Win(c.owner) ? c.owner : nullptr;
    }
    if (oldOwner) SendMessageW(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
    Lock lock(S().mu);
    Clipboard& c = S().clipboard;
    // Freed only after the old owner has handled the message, so its data is still there while it
    // does so.
    for (const ClipEntry& e : c.entries) FreeData(e.format, e.data);
    c.entries.clear();
    // Ownership passes to the window given to OpenClipboard. If that was null, nobody can be asked
    // to render a deferred format later.
    c.owner = c.openWindow;
    ++c.sequence;
    NoteClipboardLocked();
    return TRUE;
}

// On success the clipboard takes over the block and frees it when it is replaced or emptied; on
// failure the caller still owns it. Null data announces a format to be rendered on demand, and
// then the return value is null although the call succeeded, so only the last error tells the
// cases apart.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    Lock lock(S().mu);
    Clipboard& c = S().clipboard;
    if (!OpenedByMe(c) && !t_rendering) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (!format) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (data) FreeAtExit();
    // New text makes earlier conversions stale, and a new locale changes the code page they were
    // made with. They are dropped here and made again at the next read. This has to precede Find,
    // whose pointer the erasing would spoil.
    if (IsText(format) || format == CF_LOCALE) DropSynthesized(c);
    if (ClipEntry* e = Find(c, format)) {
        // Setting the same handle again must not free the block that is about to be kept.
        if (e->data != data) FreeData(format, e->data);
        e->data = data;
        e->synthesized = false;
    } else {
        c.entries.push_back(ClipEntry{format, data, false});
    }
    ++c.sequence;
    NoteClipboardLocked();
    return data;
}

// The handle returned still belongs to the clipboard, and the caller must not free it. There are
// three cases: data present, no entry but text to convert from, and an entry with null data that
// its owner must render.
HANDLE GetClipboardData(UINT format) {
    HWND owner;
    {
        Lock lock(S().mu);
        Clipboard& c = S().clipboard;
        if (!OpenedByMe(c)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
        ClipEntry* e = Find(c, format);
        if (e && e->data) return e->data;
        if (!e) {
            const ClipEntry* src = TextSource(c);
            if (!src || !(IsText(format) || format == CF_LOCALE)) return nullptr;
            HANDLE made = Synthesize(c, *src, format);
            // The conversion is kept as an entry, so a second read gives the same handle and the
            // block is freed with the others. The sequence number stays, because the contents have
            // not changed.
            if (made) c.entries.push_back(ClipEntry{format, made, true});
            return made;
        }
        owner = Win(c.owner) ? c.owner : nullptr;
    }
    // Rendering was deferred: the owner sets the data now.
    if (!owner) return nullptr;
    // A count rather than a flag, so that a render nested inside another does not withdraw the
    // outer one's permission when it ends.
    ++t_rendering;
    SendMessageW(owner, WM_RENDERFORMAT, format, 0);
    --t_rendering;
    Lock lock(S().mu);
    // Looked up afresh, because the owner's handler may have changed the entries while the lock
    // was free. If it set nothing, the entry's data is still null and so is the result.
    ClipEntry* e = Find(S().clipboard, format);
    return e ? e->data : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    Lock lock(S().mu);
    Clipboard& c = S().clipboard;
    // A deferred format counts as available although its data does not exist yet.
    return Find(c, format) != nullptr || Synthesizable(c, format);
}

int CountClipboardFormats() {
    Lock lock(S().mu);
    Clipboard& c = S().clipboard;
    int n = (int)c.entries.size();
    // With only CF_UNICODETEXT set the answer is 4: one entry and three formats that can be made.
    // After CF_TEXT has been read it is an entry itself, and the Find test keeps it from being
    // counted twice.
    for (UINT f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT, CF_LOCALE})
        if (!Find(c, f) && Synthesizable(c, f)) ++n;
    return n;
}

UINT EnumClipboardFormats(UINT format) {
    Lock lock(S().mu);
    Clipboard& c = S().clipboard;
    if (!OpenedByMe(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    // The formats set, in their order, then those that can be made from them.
    std::vector<UINT> order;
    for (const ClipEntry& e : c.entries) order.push_back(e.format);
    for (UINT f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT, CF_LOCALE})
        if (!Find(c, f) && Synthesizable(c, f)) order.push_back(f);
    // Zero is also the normal end of the enumeration, so the last error is cleared to let callers
    // tell that from a failure.
    SetLastError(ERROR_SUCCESS);
    if (!format) return order.empty() ? 0 : order.front();
    // Stops one short of the end, so the last format, like an unknown one, gives 0.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        if (order[i] == format) return order[i + 1];
    return 0;
}

UINT RegisterClipboardFormatW(LPCWSTR name) {
    Lock lock(S().mu);
    const ATOM a = name ? AddAtomLocked(S(), name) : 0;
    if (!a) SetLastError(ERROR_INVALID_PARAMETER);
    return a;
}

int GetClipboardFormatNameW(UINT format, LPWSTR name, int maxCount) {
    if (!name || maxCount <= 0) return 0;
    Lock lock(S().mu);
    const State& s = S();
    // A registered format's number is 0xC000 plus its index in the atom table: 0xC002 is entry 2.
    // The first test also keeps the unsigned subtraction from wrapping.
    if (format < 0xC000 || format - 0xC000 >= s.atoms.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string& n = s.atoms[format - 0xC000];
    // Long names are cut to leave room for the NUL: a buffer of 5 gets at most 4 characters. The
    // count returned leaves the NUL out.
    const int count = (int)n.size() < maxCount - 1 ? (int)n.size() : maxCount - 1;
    std::memcpy(name, n.data(), (size_t)count * sizeof(WCHAR));
    name[count] = 0;
    return count;
}

HWND GetClipboardOwner() {
    Lock lock(S().mu);
    const HWND h = S().clipboard.owner;
    // The stored handle can outlive its window, so it is checked at each query rather than
    // cleared.
    return Win(h) ? h : nullptr;
}

HWND GetOpenClipboardWindow() {
    Lock lock(S().mu);
    const HWND h = S().clipboard.openWindow;
    return Win(h) ? h : nullptr;
}

DWORD GetClipboardSequenceNumber() {
    Lock lock(S().mu);
    return S().clipboard.sequence;
}

namespace xeport::wm {

// Reads without opening the clipboard. Only CF_UNICODETEXT that was really set counts; 8-bit text
// is not converted and deferred text is not requested. The sequence number is written even when
// the result is false, while the text is then left untouched.
bool ClipboardText(std::u16string* text, DWORD* sequence) {
    Lock lock(S().mu);
    Clipboard& c = S().clipboard;
    *sequence = c.sequence;
    for (const ClipEntry& e : c.entries) {
        if (e.format != CF_UNICODETEXT || !e.data || e.synthesized) continue;
        const SIZE_T size = GlobalSize(e.data);
        const auto* p = (const WCHAR*)GlobalLock(e.data);
        if (!p) return false;
        size_t n = 0;
        while (n < size / sizeof(WCHAR) && p[n]) ++n;
        text->assign(p, n);
        GlobalUnlock(e.data);
        return true;
    }
    return false;
}

// Posted, not sent: the display never waits for a window's thread.
bool ImportClipboardText(const std::u16string& text) {
    HANDLE block = Block(text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    if (!block) return false;
    HWND oldOwner = nullptr;
    std::vector<ClipEntry> old;
    {
        Lock lock(S().mu);
        Clipboard& c = S().clipboard;
        if (c.open) {
            // Nothing on the clipboard has changed at this point, so the caller can repeat the
            // call with the same text.
            lock.unlock();
            GlobalFree(block);
            return false; // someone is using it: try again later
        }
        FreeAtExit();
        oldOwner = Win(c.owner) ? c.owner : nullptr;
        // The old entries are swapped out so that their blocks can be freed after the lock is
        // released.
        old.swap(c.entries);
        c.entries.push_back(ClipEntry{CF_UNICODETEXT, block, false});
        // No window owns imported text, so a later EmptyClipboard has nobody to notify about it.
        c.owner = nullptr;
        ++c.sequence;
        NoteClipboardLocked();
    }
    for (const ClipEntry& e : old) FreeData(e.format, e.data);
    if (oldOwner) PostMessageW(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
    return true;
}

} // namespace xeport::wm
