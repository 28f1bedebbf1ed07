// Rectangle arithmetic of the splitters. Coordinates wrap as the system's 32-bit ones
// do: a document's numbers can be anything.
#pragma once

#include <xeport/windef.h>

namespace xe_split {

inline int Sum(int a, int b) {
    return (int)((long long)a + b);
}
inline int Diff(int a, int b) {
    return (int)((long long)a - b);
}
// The centre of two edges, divided toward zero.
inline int Mid(int a, int b) {
    return (int)(((long long)a + b) / 2);
}
inline bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace xe_split
