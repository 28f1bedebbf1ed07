// Global memory blocks. Every live block is in one table, so handles from
// elsewhere are refused instead of trusted.
#include <xeport/globalmem.h>
#include <xeport/lasterror.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// Gives out memory under handles and keeps the data address, size, flags and lock count of each
// block in one table behind one mutex. A fixed block's handle is its data address, while a movable
// block has a separate token, so its data can move under an unchanged handle. The calls that take
// a handle look it up with Find while holding the mutex.
struct Block {
    void* data;
    SIZE_T size;
    UINT flags;
    UINT locks;
};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
// Keyed by handle: the data address for fixed blocks, a token for movable ones.
// Never destroyed: blocks still alive at exit (the clipboard's) stay reachable.
std::unordered_map<void*, Block>& Blocks() {
    static auto* m = new std::unordered_map<void*, Block>;
    return *m;
}

// The caller must hold Lock(), and go on holding it while it uses the pointer, as another thread
// could erase the entry.
Block* Find(HGLOBAL mem) {
    auto it = Blocks().find(mem);
    return it == Blocks().end() ? nullptr : &it->second;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // Zero bytes are asked for as one, so a null result means only that memory ran out. The table
    // still records 0.
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1)
                                         : std::malloc(bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(Lock());
    void* handle = data;
    if (flags & GMEM_MOVEABLE) {
        handle = std::malloc(1); // a unique token
        if (!handle) {
            std::free(data);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    Blocks()[handle] = Block{data, bytes, flags, 0};
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
    std::lock_guard<std::mutex> lock(Lock());
    Block* b = Find(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (flags & GMEM_MODIFY)
        return mem;
    if (!(b->flags & GMEM_MOVEABLE) && bytes > b->size) {
        // A fixed block's address is its handle, so it cannot move.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* data = std::realloc(b->data, bytes ? bytes : 1);
    // A failed realloc leaves the old data alone, so the entry stays valid.
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Only the growth is cleared: from 10 to 16 bytes, the 6 bytes from offset 10. This needs the
    // old size, so it comes before the update.
    if (bytes > b->size && (flags & GMEM_ZEROINIT))
        std::memset((BYTE*)data + b->size, 0, bytes - b->size);
    b->data = data;
    b->size = bytes;
    return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    if (!mem)
        return nullptr;
    std::lock_guard<std::mutex> lock(Lock());
    Block* b = Find(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        // Failure returns the handle itself; null means freed.
        return mem;
    }
    std::free(b->data);
    // Only a movable block has a token to free. For a fixed one mem is the data just freed.
    if (b->flags & GMEM_MOVEABLE)
        std::free(mem);
    Blocks().erase(mem);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(Lock());
    Block* b = Find(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Fixed blocks are not counted. The count stops at GMEM_LOCKCOUNT, so it fits the mask in
    // GlobalFlags.
    if ((b->flags & GMEM_MOVEABLE) && b->locks < GMEM_LOCKCOUNT)
        ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(Lock());
    Block* b = Find(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (b->locks == 0) {
        SetLastError(158); // ERROR_NOT_LOCKED
        return FALSE;
    }
    // After two locks the first unlock returns TRUE and the second FALSE with ERROR_SUCCESS; only
    // the last error tells this from a failure.
    if (--b->locks == 0) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    return TRUE;
}

SIZE_T GlobalSize(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(Lock());
    Block* b = Find(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

UINT GlobalFlags(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(Lock());
    Block* b = Find(mem);
    // 0x8000 lies outside the lock count mask, so an unknown handle cannot look like a count.
    return b ? (b->locks & GMEM_LOCKCOUNT) : 0x8000;
}

HGLOBAL GlobalHandle(LPCVOID data) {
    std::lock_guard<std::mutex> lock(Lock());
    // Searches the whole table, and only the exact start address of a block matches.
    for (auto& [h, b] : Blocks())
        if (b.data == data)
            return h;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}
