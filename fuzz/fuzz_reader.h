// Reading a fuzz input from its start: bytes, little-endian words and small signed
// numbers, zeros once it is used up.
#pragma once

#include <cstddef>
#include <cstdint>

struct XeFuzzReader {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    bool more() const { return at < n; }
    uint8_t byte() { return at < n ? p[at++] : 0; }
    uint16_t word() { return (uint16_t)(byte() | (byte() << 8)); }
    int small() { return (int8_t)byte(); }
};
