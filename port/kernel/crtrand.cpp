/*
 * Advances one shared 32-bit linear congruential state by compare-and-swap, so racing calls each
 * take a step of their own; results run 0 to 32767.
 */
#include <xeport/crtrand.h>

#include <atomic>
#include <cstdint>

namespace {
std::atomic<uint32_t> g_state{1};
}

void XeCrtSrand(unsigned seed) { g_state.store(seed, std::memory_order_relaxed); }

int XeCrtRand() {
    uint32_t cur = g_state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = cur * 214013u + 2531011u;
    } while (!g_state.compare_exchange_weak(cur, next, std::memory_order_relaxed));
    return (int)((next >> 16) & 0x7fff);
}
