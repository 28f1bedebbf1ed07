// DragQueryFileW over arbitrary DROPFILES blocks (offsets past the end, names
// without terminators, 8-bit and UTF-16 names): every answer stays inside the
// block and the caller's buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xeport/shellapi.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const UINT cch = data[0] % 40;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size - 1);
    if (!block) return 0;
    if (size > 1) {
        std::memcpy(GlobalLock(block), data + 1, size - 1);
        GlobalUnlock(block);
    }
    HDROP drop = (HDROP)block;
    const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    if (n > size) std::abort(); // more names than bytes
    std::vector<WCHAR> buf(cch + 4, 0x5A5A);
    for (UINT i = 0; i <= n && i < 64; ++i) {
        const UINT len = DragQueryFileW(drop, i, nullptr, 0);
        const UINT got = DragQueryFileW(drop, i, buf.data(), cch);
        if (i == n) {
            if (len || got) std::abort(); // past the last name
            continue;
        }
        if (cch && (got >= cch || got > len || buf[got] != 0)) std::abort();
        for (size_t k = cch; k < buf.size(); ++k)
            if (buf[k] != 0x5A5A) std::abort(); // wrote past the buffer
    }
    POINT pt;
    DragQueryPoint(drop, &pt);
    DragFinish(drop);
    return 0;
}
