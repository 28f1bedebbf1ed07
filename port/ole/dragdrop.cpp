// Drag and drop in process: storage media, a memory data object, registered drop
// targets and the modal drag loop, and drops from other programs.
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <xeport/clipboard.h>
#include <xeport/dragimage.h>
#include <xeport/oleidl.h>
#include <xeport/shellapi.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/vkeys.h>
#include <xeport/wingdi.h>

#include <xeportcom/oneinterface.h>

// The IDs defined through this macro differ only in their first field and share one fixed tail.
// The extern "C" matters because a const at namespace scope otherwise has internal linkage in C++,
// and other files could not link to it.
#define XE_OLE_IID(name, l) extern "C" const IID name = {l, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}

XE_OLE_IID(IID_IEnumFORMATETC, 0x00000103);
XE_OLE_IID(IID_IDataObject, 0x0000010E);
XE_OLE_IID(IID_IDropSource, 0x00000121);
XE_OLE_IID(IID_IDropTarget, 0x00000122);

extern "C" const CLSID CLSID_DragDropHelper = {
    0x4657278A, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
extern "C" const IID IID_IDragSourceHelper = {
    0xDE5BF786, 0x477A, 0x11D2, {0x83, 0x9D, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
extern "C" const IID IID_IDropTargetHelper = {
    0x4657278B, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};

namespace {

// Makes an independent moveable block of the same size, which the caller must free. Null comes
// back both for a block whose size reads as zero and for a failed allocation, so callers cannot
// tell the two apart.
HGLOBAL CopyGlobal(HGLOBAL src) {
    const SIZE_T n = GlobalSize(src);
    if (!n) return nullptr;
    HGLOBAL dst = GlobalAlloc(GMEM_MOVEABLE, n);
    if (!dst) return nullptr;
    std::memcpy(GlobalLock(dst), GlobalLock(src), n);
    GlobalUnlock(src);
    GlobalUnlock(dst);
    return dst;
}

using xeport::com::OneInterface;

// Walks its own copy of the format list, so formats added to the data object later do not disturb
// a walk in progress. A plain copy of each FORMATETC is enough because SetData stores them with a
// null ptd.
class FormatEnum final : public OneInterface<IEnumFORMATETC, &IID_IEnumFORMATETC> {
public:
    FormatEnum(std::vector<FORMATETC> items, size_t at) : m_items(std::move(items)), m_at(at) {}
    HRESULT Next(ULONG celt, FORMATETC* out, ULONG* fetched) override {
        if (fetched) *fetched = 0;
        // Without a count pointer the caller could not learn of a short read, so a null fetched is
        // accepted only when one item is asked for.
        if (!celt || !out || (!fetched && celt != 1)) return S_FALSE;
        ULONG n = 0;
        while (n < celt && m_at < m_items.size()) out[n++] = m_items[m_at++];
        if (fetched) *fetched = n;
        // A short read still hands over what was left: with three items and the position at 2,
        // asking for two copies one, sets fetched to 1 and returns S_FALSE.
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override {
        // m_at never passes the size, so the subtraction cannot wrap. A skip that is too long
        // leaves the position where it was: with three items at position 1, Skip(2) moves to the
        // end and Skip(3) moves nothing.
        if (m_items.size() - m_at < celt) return S_FALSE;
        m_at += celt;
        return S_OK;
    }
    HRESULT Reset() override {
        m_at = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        *out = new FormatEnum(m_items, m_at);
        (*out)->AddRef();
        return S_OK;
    }

private:
    std::vector<FORMATETC> m_items;
    size_t m_at;
};

// Holds global memory blocks only. m_formats and m_media run in parallel, entry i of one
// describing entry i of the other, so they must grow together.
class MemoryDataObject final : public OneInterface<IDataObject, &IID_IDataObject> {
public:
    ~MemoryDataObject() override {
        for (STGMEDIUM& m : m_media) ReleaseStgMedium(&m);
    }
    HRESULT GetData(FORMATETC* f, STGMEDIUM* out) override {
        if (!f || !out) return E_INVALIDARG;
        for (size_t i = 0; i < m_formats.size(); ++i) {
            if (m_formats[i].cfFormat != f->cfFormat || !(m_formats[i].tymed & f->tymed)) continue;
            // The caller gets a copy, so the stored block can serve further calls and stays owned
            // by this object.
            HGLOBAL copy = CopyGlobal(m_media[i].hGlobal);
            if (!copy) return E_OUTOFMEMORY;
            out->tymed = TYMED_HGLOBAL;
            out->hGlobal = copy;
            // A null pUnkForRelease tells the receiver that it owns the block, so its
            // ReleaseStgMedium call frees the memory.
            out->pUnkForRelease = nullptr;
            return S_OK;
        }
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override {
        if (!f) return E_INVALIDARG;
        if (!(f->dwAspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
        // Remembers whether some entry had a fitting medium, to pick the more exact error. With
        // only CF_HDROP stored in global memory, asking for CF_UNICODETEXT in global memory gives
        // DV_E_CLIPFORMAT, while asking for a stream gives DV_E_TYMED.
        bool medium = false;
        for (const FORMATETC& m : m_formats) {
            if (!(m.tymed & f->tymed)) continue;
            medium = true;
            if (m.cfFormat == f->cfFormat) return S_OK;
        }
        return medium ? DV_E_CLIPFORMAT : DV_E_TYMED;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        return out ? DATA_S_SAMEFORMATETC : E_INVALIDARG;
    }
    HRESULT SetData(FORMATETC* f, STGMEDIUM* m, BOOL release) override {
        if (!f || !m) return E_INVALIDARG;
        if (m->tymed != TYMED_HGLOBAL || !m->hGlobal) return DV_E_TYMED;
        STGMEDIUM mine{};
        mine.tymed = TYMED_HGLOBAL;
        // With release set the object takes over the caller's block, otherwise it copies it and
        // the caller keeps the original. On an error return nothing is stored, so the block still
        // belongs to the caller.
        mine.hGlobal = release ? m->hGlobal : CopyGlobal(m->hGlobal);
        if (!mine.hGlobal) return E_OUTOFMEMORY;
        FORMATETC fe = *f;
        // The device pointer belongs to the caller and may not outlive this call, so it is not
        // kept.
        fe.ptd = nullptr;
        fe.tymed = TYMED_HGLOBAL;
        m_formats.push_back(fe);
        m_media.push_back(mine);
        return S_OK;
    }
    HRESULT EnumFormatEtc(DWORD dir, IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        if (dir != DATADIR_GET) return E_NOTIMPL;
        *out = new FormatEnum(m_formats, 0);
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<FORMATETC> m_formats;
    std::vector<STGMEDIUM> m_media;
};

// Each map entry owns one reference on its target, taken at registration and given back when the
// entry is removed. The mutex guards the map.
struct Targets {
    std::mutex mu;
    std::unordered_map<HWND, IDropTarget*> map;
};
// Created on first use, so static initialisers may call it in whatever order, and never deleted,
// so it stays usable while the process shuts down.
Targets& T() {
    static auto* t = new Targets;
    return *t;
}

// The registered target for the window or its nearest ancestor, with a reference.
IDropTarget* TargetAt(HWND hwnd, HWND* at) {
    for (HWND h = hwnd; h; h = GetAncestor(h, GA_PARENT)) {
        std::lock_guard<std::mutex> lock(T().mu);
        auto it = T().map.find(h);
        if (it != T().map.end() && IsWindow(h)) {
            // The reference is taken under the lock, so a revoke on another thread cannot drop the
            // last one between the lookup and the return.
            it->second->AddRef();
            *at = h;
            return it->second;
        }
        if (h == GetDesktopWindow()) break;
    }
    *at = nullptr;
    return nullptr;
}

// GetKeyState follows the messages this thread has taken from its queue, so the flags agree with
// the input the drag loop has just read. A negative result means the key is down.
DWORD KeyState() {
    DWORD k = 0;
    if (GetKeyState(VK_LBUTTON) < 0) k |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) k |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0) k |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) < 0) k |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) k |= MK_CONTROL;
    if (GetKeyState(VK_MENU) < 0) k |= MK_ALT;
    return k;
}

bool IsMouse(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// Drops from other programs: a data object with the names and the text, given to
// the target under the point as a whole drag (enter, then drop).
void OutsideDropped(const xeport::OutsideDrop& d) {
    HWND under = WindowFromPoint(d.pt);
    // With no window found under the point, the search starts from the window that came with the
    // drop.
    if (!under) under = d.top;
    HWND at;
    IDropTarget* target = TargetAt(under, &at);
    if (!target) return;
    IDataObject* data = nullptr;
    xeport::CreateMemoryDataObject(&data);
    FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    // The assignment inside the condition is intended: the entry is stored only if the block was
    // made, and SetData then owns it.
    if (!d.files.empty() && (m.hGlobal = xeport::MakeDropFiles(d.files, d.pt)))
        data->SetData(&f, &m, TRUE);
    if (!d.text.empty()) {
        // Two bytes for each UTF-16 unit plus the terminator, so "abc" takes 8 bytes.
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (d.text.size() + 1) * 2);
        if (g) {
            auto* p = (char16_t*)GlobalLock(g);
            std::memcpy(p, d.text.c_str(), (d.text.size() + 1) * 2);
            GlobalUnlock(g);
            f.cfFormat = CF_UNICODETEXT;
            m.hGlobal = g;
            data->SetData(&f, &m, TRUE);
        }
    }
    const POINTL pt{d.pt.x, d.pt.y};
    DWORD effect = DROPEFFECT_COPY;
    target->DragEnter(data, 0, pt, &effect);
    // The effect is both input and output. DragEnter has replaced it with its answer, so the offer
    // is set again before Drop; a refusal ends with DragLeave instead, so that each enter is
    // closed.
    if (effect != DROPEFFECT_NONE) {
        effect = DROPEFFECT_COPY;
        target->Drop(data, 0, pt, &effect);
    } else {
        target->DragLeave();
    }
    // Gives back the references from TargetAt and CreateMemoryDataObject. A target that wants the
    // data for longer must hold its own.
    target->Release();
    data->Release();
}

// Runs during static initialisation, so the handler is installed without a call from elsewhere.
const bool g_outside = [] {
    xeport::SetOutsideDropHandler(OutsideDropped);
    return true;
}();

} // namespace

void ReleaseStgMedium(STGMEDIUM* m) {
    if (!m) return;
    // Without pUnkForRelease the medium owns its content, and tymed decides how it is freed. With
    // it, the content belongs to that object, and only stream and storage references are dropped
    // besides the object itself.
    if (!m->pUnkForRelease) {
        switch (m->tymed) {
        case TYMED_HGLOBAL:
            if (m->hGlobal) GlobalFree(m->hGlobal);
            break;
        case TYMED_GDI:
            if (m->hBitmap) DeleteObject(m->hBitmap);
            break;
        case TYMED_FILE:
            CoTaskMemFree(m->lpszFileName);
            break;
        case TYMED_ISTREAM:
            if (m->pstm) m->pstm->Release();
            break;
        case TYMED_ISTORAGE:
            if (m->pstg) m->pstg->Release();
            break;
        default:
            break;
        }
    } else {
        if (m->tymed == TYMED_ISTREAM && m->pstm) m->pstm->Release();
        if (m->tymed == TYMED_ISTORAGE && m->pstg) m->pstg->Release();
        m->pUnkForRelease->Release();
    }
    // Clearing the medium makes a second call harmless: it finds no tymed and no pointer and does
    // nothing.
    std::memset(m, 0, sizeof *m);
}

HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT) {
    if (!source) return nullptr;
    // A bitmap is a GDI object, not a memory block, so its pixels are drawn into a new bitmap in
    // the screen's format. Every other format is copied as global memory.
    if (format == CF_BITMAP) {
        BITMAP bm{};
        if (!GetObjectW(source, sizeof bm, &bm)) return nullptr;
        HDC screen = GetDC(nullptr);
        HDC a = CreateCompatibleDC(screen), b = CreateCompatibleDC(screen);
        HBITMAP copy = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
        HGDIOBJ oa = SelectObject(a, source), ob = SelectObject(b, copy);
        BitBlt(b, 0, 0, bm.bmWidth, bm.bmHeight, a, 0, 0, SRCCOPY);
        // Both bitmaps must leave their contexts before these are deleted, since the copy goes to
        // the caller and the source is still in use by its owner.
        SelectObject(a, oa);
        SelectObject(b, ob);
        DeleteDC(a);
        DeleteDC(b);
        ReleaseDC(nullptr, screen);
        return copy;
    }
    return CopyGlobal((HGLOBAL)source);
}

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
    if (!target) return E_INVALIDARG;
    if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
    std::lock_guard<std::mutex> lock(T().mu);
    // Handles are never reused: an entry of a window that is gone can go.
    for (auto it = T().map.begin(); it != T().map.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        it->second->Release();
        it = T().map.erase(it);
    }
    if (T().map.count(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    T().map[hwnd] = target;
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
    IDropTarget* t = nullptr;
    {
        std::lock_guard<std::mutex> lock(T().mu);
        auto it = T().map.find(hwnd);
        if (it == T().map.end()) return DRAGDROP_E_NOTREGISTERED;
        t = it->second;
        T().map.erase(it);
    }
    // Released after the lock is gone: this may be the last reference, and a target's destructor
    // that came back into this registry would block on the mutex.
    t->Release();
    return S_OK;
}

// Each pass asks the source whether to go on, tells the target under the pointer, lets the source
// give feedback, then waits for input. The first pass runs before a message is read, so a target
// already under the pointer is entered at once.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect) {
    if (!data || !source || !effect) return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    const DWORD pos = GetMessagePos();
    // The casts to short keep the sign, which monitors left of or above the primary need: a low
    // word of 0xFFF6 becomes -10.
    POINT pt{(short)LOWORD(pos), (short)HIWORD(pos)};
    bool escape = false;
    IDropTarget* target = nullptr;
    HWND targetWnd = nullptr;
    HCURSOR before = GetCursor();
    HRESULT result = S_OK;
    for (;;) {
        const DWORD keys = KeyState();
        const HRESULT q = source->QueryContinueDrag(escape, keys);
        const POINTL pl{pt.x, pt.y};
        if (q == DRAGDROP_S_DROP) {
            DWORD eff = okEffects;
            if (target) {
                // Drop ends the visit by itself, so no DragLeave follows; the reference is
                // released after the loop.
                target->Drop(data, keys, pl, &eff);
                *effect = eff & okEffects;
            }
            result = DRAGDROP_S_DROP;
            break;
        }
        if (q != S_OK) {
            if (target) target->DragLeave();
            result = q == DRAGDROP_S_CANCEL ? DRAGDROP_S_CANCEL : q;
            break;
        }
        HWND at = nullptr;
        IDropTarget* now = TargetAt(WindowFromPoint(pt), &at);
        DWORD eff = okEffects;
        // Windows are compared, not target pointers, so moving between two windows that share one
        // target still gives a leave and an enter.
        if (at != targetWnd) {
            if (target) target->DragLeave();
            if (target) target->Release();
            target = now;
            targetWnd = at;
            // The reference from TargetAt now belongs to target. In the other branch target
            // already holds one, so the new one is released.
            now = nullptr;
            if (target)
                target->DragEnter(data, keys, pl, &eff);
            else
                eff = DROPEFFECT_NONE;
        } else {
            if (now) now->Release();
            if (target)
                target->DragOver(keys, pl, &eff);
            else
                eff = DROPEFFECT_NONE;
        }
        // The source is shown what the target answered, even an effect it does not
        // offer; only the effect of a drop is held to what it offers.
        if (source->GiveFeedback(eff) == DRAGDROP_S_USEDEFAULTCURSORS)
            SetCursor(LoadCursorW(nullptr, (eff & ~DROPEFFECT_SCROLL) ? IDC_ARROW : IDC_NO));
        // The next input: mouse messages move the pointer, keys set the state.
        MSG m;
        for (;;) {
            if (GetMessageW(&m, nullptr, 0, 0) <= 0) {
                // WM_QUIT is posted again with its exit code, so the message loop outside the drag
                // sees it too. This return skips the code after the loop and so does its own
                // clean-up.
                PostQuitMessage((int)m.wParam);
                if (target) target->DragLeave();
                if (target) target->Release();
                SetCursor(before);
                return DRAGDROP_S_CANCEL;
            }
            if (IsMouse(m.message)) {
                pt = POINT{(short)LOWORD(m.lParam), (short)HIWORD(m.lParam)};
                // Non-client messages already carry screen coordinates. A WM_MOUSEMOVE at (10, 5)
                // in a window whose client area starts at (100, 200) becomes (110, 205).
                if (m.message < WM_NCMOUSEMOVE || m.message > WM_NCMBUTTONDBLCLK)
                    ClientToScreen(m.hwnd, &pt);
                break;
            }
            if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
                // The flag stays set for the rest of the drag; the source decides in
                // QueryContinueDrag what it means.
                if (m.wParam == VK_ESCAPE) escape = true;
                break;
            }
            if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR) break;
            // Mouse and keyboard input that ends the wait is kept from the windows, while other
            // messages such as paints and timers are dispatched so that they stay alive during the
            // drag.
            DispatchMessageW(&m);
        }
    }
    if (target) target->Release();
    SetCursor(before);
    return result;
}

HRESULT xeport::CreateMemoryDataObject(IDataObject** out) {
    if (!out) return E_POINTER;
    *out = new MemoryDataObject;
    (*out)->AddRef();
    return S_OK;
}

// Looks at this exact window only, without climbing to its ancestors as TargetAt does. The caller
// must release the result.
IDropTarget* xeport::RegisteredDropTarget(HWND hwnd) {
    std::lock_guard<std::mutex> lock(T().mu);
    auto it = T().map.find(hwnd);
    if (it == T().map.end()) return nullptr;
    it->second->AddRef();
    return it->second;
}
