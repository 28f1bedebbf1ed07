#include <xeport/lasterror.h>
#include <xeport/virtualmem.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

// Every block handed out, by address, with its length: MEM_RELEASE gives no size.
struct Blocks {
    std::mutex lock;
    std::map<uintptr_t, size_t> sizes;
};

Blocks& TheBlocks() {
    // Never destroyed: blocks may be freed from other libraries' statics at exit.
    static Blocks* b = new Blocks;
    return *b;
}

size_t PageSize() {
    static const size_t size = [] {
        const long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? (size_t)n : (size_t)4096;
    }();
    return size;
}

size_t ReadLargePageSize() {
    size_t size = 0;
    if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r")) {
        unsigned long long n = 0;
        if (std::fscanf(f, "%llu", &n) == 1) size = (size_t)n;
        std::fclose(f);
    }
    return size >= PageSize() && (size & (size - 1)) == 0 ? size : (size_t)2 << 20;
}

// A private anonymous mapping of bytes whose start is a multiple of align (a power
// of two no smaller than a page): mapped with room to spare, the ends cut off.
void* MapAligned(size_t bytes, size_t align) {
    const size_t spare = align > PageSize() ? align : 0;
    if (bytes > SIZE_MAX - spare) return nullptr;
    void* p = mmap(nullptr, bytes + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (!spare) return p;
    const uintptr_t start = (uintptr_t)p;
    const uintptr_t at = (start + align - 1) & ~(uintptr_t)(align - 1);
    if (at > start) munmap(p, at - start);
    const uintptr_t end = start + bytes + spare;
    if (end > at + bytes) munmap((void*)(at + bytes), end - (at + bytes));
    return (void*)at;
}

} // namespace

SIZE_T GetLargePageMinimum() {
    static const size_t size = ReadLargePageSize();
    return size;
}

LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protect) {
    const DWORD known = MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES;
    const bool large = (type & MEM_LARGE_PAGES) != 0;
    if (address || bytes == 0 || (type & ~known) != 0 || (type & (MEM_COMMIT | MEM_RESERVE)) != (MEM_COMMIT | MEM_RESERVE) ||
        protect != PAGE_READWRITE || (large && bytes % GetLargePageMinimum() != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t page = PageSize();
    if (bytes > SIZE_MAX - page) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bytes = (bytes + page - 1) & ~(page - 1);
    void* p = MapAligned(bytes, large ? GetLargePageMinimum() : page);
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Only a hint: without large pages free the system maps ordinary ones.
    if (large) madvise(p, bytes, MADV_HUGEPAGE);
    Blocks& b = TheBlocks();
    std::lock_guard<std::mutex> g(b.lock);
    b.sizes[(uintptr_t)p] = bytes;
    return p;
}

BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD type) {
    if (type != MEM_RELEASE || bytes != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t length = 0;
    {
        Blocks& b = TheBlocks();
        std::lock_guard<std::mutex> g(b.lock);
        const auto it = b.sizes.find((uintptr_t)address);
        if (!address || it == b.sizes.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        length = it->second;
        b.sizes.erase(it);
    }
    munmap(address, length);
    return TRUE;
}
