// Hashes of names folded to ASCII lower case, for the indexes that answer lookups
// compared without regard to case (xe_stricmp2W). Only ASCII names are hashed: run-time
// case folding may match a unit past ASCII to an ASCII one, so such names are left to
// the comparing search.
#pragma once

#include "XeBaseLib/Xe_BaseDefs.h"

namespace xe_fold {

inline unsigned Ascii(unsigned c) {
    return c - u'A' < 26u ? c + 32u : c;
}

// One rotate and xor per unit keeps the loop short; Done spreads the bits.
class Hasher {
public:
    void Add(unsigned folded) { m_h = ((m_h << 5) | (m_h >> 27)) ^ folded; }
    unsigned Done() const {
        unsigned h = m_h;
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        h *= 0xc2b2ae35u;
        h ^= h >> 16;
        return h;
    }

private:
    unsigned m_h = 0;
};

// The hash of an id up to its terminator; false for an id with a unit past ASCII.
inline bool HashAscii(const WCHAR* id, unsigned& hash) {
    Hasher h;
    unsigned all = 0;
    for (; *id; ++id) {
        all |= *id;
        h.Add(Ascii(*id));
    }
    if (all >= 0x80) return false;
    hash = h.Done();
    return true;
}

// Whether two ASCII ids are equal without regard to case.
inline bool EqualAscii(const WCHAR* a, const WCHAR* b) {
    for (;; ++a, ++b) {
        if (*a != *b && Ascii(*a) != Ascii(*b)) return false;
        if (!*a) return true;
    }
}

} // namespace xe_fold
