// Dropped-file lists and drops from other programs.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <xeport/codepage.h>
#include <xeport/shellapi.h>

#include "port/user/state.h"

namespace {

// The names of a block, read within its size.
bool ReadNames(HDROP drop, std::vector<std::u16string>* names) {
    // The drop handle is a global memory handle whose block opens with a DROPFILES header. False
    // means the block is missing or malformed; true may still come with an empty list.
    HGLOBAL mem = (HGLOBAL)drop;
    const SIZE_T size = mem ? GlobalSize(mem) : 0;
    if (size < sizeof(DROPFILES)) return false;
    const auto* base = (const uint8_t*)GlobalLock(mem);
    if (!base) return false;
    // Copied out, so reading the header does not depend on the block's alignment.
    DROPFILES head;
    std::memcpy(&head, base, sizeof head);
    // pFiles is an offset from the block's start. One equal to size passes and gives no names.
    bool ok = head.pFiles >= sizeof(DROPFILES) && head.pFiles <= size;
    if (ok && head.fWide) {
        size_t at = head.pFiles;
        while (at + 2 <= size) {
            std::u16string name;
            char16_t c;
            for (;;) {
                if (at + 2 > size) {
                    c = 0;
                    break; // a name cut by the block's end still counts
                }
                std::memcpy(&c, base + at, 2);
                at += 2;
                if (!c) break;
                name.push_back(c);
            }
            // An empty name is the list's end mark: "a", 0, "b", 0, 0 gives two names.
            if (name.empty()) break;
            names->push_back(std::move(name));
        }
    } else if (ok) {
        size_t at = head.pFiles;
        while (at < size) {
            const size_t start = at;
            while (at < size && base[at]) ++at;
            if (at == start) break;
            // The buffer has one UTF-16 unit per source byte and is cut to what was converted. A
            // failed conversion adds an empty name, so later names keep their index.
            const int n = (int)(at - start);
            std::u16string name((size_t)n, u'\0');
            const int got = MultiByteToWideChar(CP_ACP, 0, (const char*)base + start, n,
                                                (LPWSTR)name.data(), n);
            name.resize(got > 0 ? (size_t)got : 0);
            names->push_back(std::move(name));
            if (at < size) ++at;
        }
    }
    GlobalUnlock(mem);
    return ok;
}

// Atomic, because one thread may set it while another runs a drop.
std::atomic<xeport::OutsideDropHandler> g_handler{nullptr};

// Drops waiting in a queue, by the id their message carries.
struct Waiting {
    std::mutex mu;
    std::unordered_map<LPARAM, xeport::OutsideDrop> drops;
    LPARAM next = 1;
};
Waiting& W() {
    // Not destroyed at exit, so threads still running then can use it.
    static auto* w = new Waiting;
    return *w;
}

} // namespace

// The block is parsed anew on every call. Lengths leave out the terminator: a name of 10 units
// with cch 5 copies 4 units and a zero, and returns 4.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT cch) {
    std::vector<std::u16string> names;
    if (!ReadNames(drop, &names)) return 0;
    if (index == 0xFFFFFFFF) return (UINT)names.size();
    if (index >= names.size()) return 0;
    const std::u16string& n = names[index];
    if (!file) return (UINT)n.size();
    if (!cch) return 0;
    const size_t k = std::min<size_t>(n.size(), cch - 1);
    std::copy_n(n.data(), k, file);
    file[k] = 0;
    return (UINT)k;
}

BOOL DragQueryPoint(HDROP drop, LPPOINT pt) {
    HGLOBAL mem = (HGLOBAL)drop;
    if (!mem || !pt || GlobalSize(mem) < sizeof(DROPFILES)) return FALSE;
    DROPFILES head;
    std::memcpy(&head, GlobalLock(mem), sizeof head);
    GlobalUnlock(mem);
    *pt = head.pt;
    // The point is filled in either way; the result tells whether it lies in the client area.
    return !head.fNC;
}

void DragFinish(HDROP drop) {
    if (drop) GlobalFree((HGLOBAL)drop);
}

HGLOBAL xeport::MakeDropFiles(const std::vector<std::u16string>& paths, POINT pt) {
    // Counts a terminator per path and one for the list: "ab" and "c" need 1 + 3 + 2 = 6 units.
    size_t chars = 1;
    for (const auto& p : paths) chars += p.size() + 1;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * 2);
    if (!mem) return nullptr;
    auto* base = (uint8_t*)GlobalLock(mem);
    DROPFILES head{(DWORD)sizeof(DROPFILES), pt, FALSE, TRUE};
    std::memcpy(base, &head, sizeof head);
    size_t at = sizeof head;
    for (const auto& p : paths) {
        std::memcpy(base + at, p.data(), p.size() * 2);
        // Steps over the terminator, which GMEM_ZEROINIT has already written.
        at += (p.size() + 1) * 2;
    }
    GlobalUnlock(mem);
    return mem;
}

void xeport::SetOutsideDropHandler(OutsideDropHandler handler) {
    g_handler.store(handler);
}

namespace xeport::ui {

UINT OutsideDropMessage() {
    static const UINT m = RegisterWindowMessageW(u"XeOutsideDrop");
    return m;
}

// Runs a drop a window's thread took from its queue; true when the message was one.
bool RunOutsideDrop(const MSG* msg) {
    // The message goes to a thread, so one that names a window is not a drop.
    if (msg->message != OutsideDropMessage() || msg->hwnd) return false;
    OutsideDrop d;
    {
        std::lock_guard<std::mutex> lock(W().mu);
        auto it = W().drops.find(msg->lParam);
        // The entry is gone, but the message was still a drop message and is used up.
        if (it == W().drops.end()) return true;
        d = std::move(it->second);
        W().drops.erase(it);
    }
    // Called after the lock is released, so the handler may itself call DisplayDrop.
    if (OutsideDropHandler h = g_handler.load()) h(d);
    return true;
}

} // namespace xeport::ui

void xeport::DisplayDrop(const OutsideDrop& drop) {
    const DWORD tid = GetWindowThreadProcessId(drop.top, nullptr);
    if (!tid) return;
    LPARAM id;
    {
        std::lock_guard<std::mutex> lock(W().mu);
        id = W().next++;
        // Stored before the post, since the other thread may take the message at once.
        W().drops.emplace(id, drop);
        // Drops whose thread never took them do not pile up.
        while (W().drops.size() > 64) W().drops.erase(W().drops.begin());
    }
    // No message will come for the id, so the entry is taken back.
    if (!PostThreadMessageW(tid, ui::OutsideDropMessage(), 0, id)) {
        std::lock_guard<std::mutex> lock(W().mu);
        W().drops.erase(id);
    }
}
