// What the targets over option texts check of what they read: a failed check aborts,
// which the fuzzer reports as a finding, and switches stay 0 or 1.
#pragma once

#include <cstdlib>

inline void FuzzCheck(bool ok) {
    if (!ok) std::abort();
}

inline bool FuzzBit(int v) {
    return v == 0 || v == 1;
}
