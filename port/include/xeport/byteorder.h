// Byte-order helpers for the big-endian formats.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace xeport {

// Reverses the bytes whatever the host's order, so 0x1234 becomes 0x3412; the HostToBig functions
// decide whether a swap is needed.
inline uint16_t ByteSwap16(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t ByteSwap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t ByteSwap64(uint64_t v) { return __builtin_bswap64(v); }

inline uint16_t HostToBig16(uint16_t v) {
    return std::endian::native == std::endian::big ? v : ByteSwap16(v);
}
inline uint32_t HostToBig32(uint32_t v) {
    return std::endian::native == std::endian::big ? v : ByteSwap32(v);
}
inline uint64_t HostToBig64(uint64_t v) {
    return std::endian::native == std::endian::big ? v : ByteSwap64(v);
}
// Swapping twice restores the value, so one conversion serves both directions.
inline uint16_t BigToHost16(uint16_t v) { return HostToBig16(v); }
inline uint32_t BigToHost32(uint32_t v) { return HostToBig32(v); }
inline uint64_t BigToHost64(uint64_t v) { return HostToBig64(v); }

// Unaligned big-endian reads and writes.
inline uint16_t LoadBig16(const void* p) {
    uint16_t v;
    // Copying bytes instead of dereferencing a cast pointer lets p have any alignment; two bytes
    // must be readable there.
    std::memcpy(&v, p, 2);
    return BigToHost16(v);
}
inline uint32_t LoadBig32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return BigToHost32(v);
}
inline uint64_t LoadBig64(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return BigToHost64(v);
}
inline void StoreBig16(void* p, uint16_t v) {
    v = HostToBig16(v);
    std::memcpy(p, &v, 2);
}
inline void StoreBig32(void* p, uint32_t v) {
    // Converted before the copy so the most significant byte lands at the lowest address:
    // 0x0A0B0C0D is stored as 0A 0B 0C 0D.
    v = HostToBig32(v);
    std::memcpy(p, &v, 4);
}
inline void StoreBig64(void* p, uint64_t v) {
    // Changes only the by-value parameter; the caller's variable keeps host order.
    v = HostToBig64(v);
    std::memcpy(p, &v, 8);
}

} // namespace xeport
