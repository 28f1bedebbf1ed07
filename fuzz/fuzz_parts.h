// The parts an answer arrives in, for the targets that read answers part by part: the
// body is cut into parts of 1 to 64 bytes drawn from a seed, each appended to the
// answer buffer (text: each byte a character, as a Latin-1 answer reads) before `take`
// runs with whether it was the last; `take` answers false to stop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "XeBaseLib/Xe_Buffer.h"

template <class Take>
void FuzzEachPart(const uint8_t* body, size_t n, int flags, bool text, Xe_Buffer& answer, Take take) {
    unsigned seed = (unsigned)flags * 2654435761u + 1;
    size_t at = 0;
    while (at < n) {
        seed = seed * 214013u + 2531011u;
        size_t part = 1 + ((seed >> 16) & 0x3f);
        if (part > n - at) part = n - at;
        const bool last = at + part >= n;
        if (text) {
            for (size_t i = 0; i < part; ++i) {
                const char16_t c = body[at + i];
                answer.Append(reinterpret_cast<const BYTE*>(&c), 2);
            }
        } else {
            answer.Append(body + at, (LONG)part);
        }
        at += part;
        if (!take(last)) return;
    }
}
