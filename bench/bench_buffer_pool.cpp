// Allocate/free mixes of 16 to 8192-byte buffers: the size-class pools against the
// C library's malloc/free, on one thread and on eight. Then one object pool shared
// by all threads (the way records and list items are made) against malloc of the
// same object size.
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "XeBaseLib/Xe_BufferPool.h"

namespace {

constexpr int kWindow = 64; // live buffers per thread
constexpr int kSizes = 4096;

std::vector<int> MakeSizes(unsigned seed) {
    std::vector<int> sizes(kSizes);
    for (int& s : sizes) {
        seed = seed * 1103515245u + 12345u;
        // Mostly small, as strings and lists are.
        const unsigned r = (seed >> 8) % 100;
        const unsigned top = r < 60 ? 64 : r < 90 ? 512 : 8192;
        seed = seed * 1103515245u + 12345u;
        s = 16 + (int)((seed >> 8) % (top - 15));
    }
    return sizes;
}

struct PoolHeap {
    static void* Alloc(int n) { return Xe_BufferPool::AllocBuffer(n); }
    static void Free(void* p) {
        auto* h = static_cast<Xe_BufferData*>(p);
        if (h->Release() <= 0)
            Xe_BufferPool::FreeBuffer(h);
    }
};

struct MallocHeap {
    static void* Alloc(int n) { return std::malloc((size_t)n); }
    static void Free(void* p) { std::free(p); }
};

template <class Heap>
void Mix(benchmark::State& state) {
    const std::vector<int> sizes = MakeSizes(0x1234u + (unsigned)state.thread_index());
    void* live[kWindow] = {};
    size_t i = 0;
    for (auto _ : state) {
        const size_t slot = i % kWindow;
        if (live[slot])
            Heap::Free(live[slot]);
        live[slot] = Heap::Alloc(sizes[i % kSizes]);
        benchmark::DoNotOptimize(live[slot]);
        ++i;
    }
    for (void* p : live)
        if (p)
            Heap::Free(p);
    state.SetItemsProcessed(state.iterations());
}

// One pool for every thread, as a class's handler has; made before main, so that
// the loop pays no guard of a static.
Xe_ObjBufPool* const g_objects = new Xe_ObjBufPool("BenchObjects", 40, 128);
Xe_ObjBufPool& Objects() { return *g_objects; }

struct ObjPoolHeap {
    static void* Alloc(int) { return Objects().AllocCached(); }
    static void Free(void* p) {
        auto* s = static_cast<Xe_ObjBufData*>(p);
        if (s->Release(&Objects()) <= 0)
            Objects().FreeCached(s);
    }
};

struct ObjMallocHeap {
    static void* Alloc(int) { return std::malloc(40); }
    static void Free(void* p) { std::free(p); }
};

} // namespace

BENCHMARK(Mix<ObjPoolHeap>)->Name("ObjAllocFree/pool")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(Mix<ObjMallocHeap>)->Name("ObjAllocFree/malloc")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(Mix<PoolHeap>)->Name("AllocFree/pool")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(Mix<MallocHeap>)->Name("AllocFree/malloc")->Threads(1)->Threads(8)->UseRealTime();
