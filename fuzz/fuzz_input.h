// What the window targets read from their input: bytes, words, double words, small
// signed numbers, numbers now and then at the edges, texts and byte strings taken
// from the front, and the clipboard filled with a block
// of any bytes (not always terminated).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <xeport/clipboard.h>
#include <xeport/globalmem.h>

struct FuzzReader {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    bool more() const { return at < n; }
    uint8_t byte() { return at < n ? p[at++] : 0; }
    uint16_t word() { return (uint16_t)(byte() | (byte() << 8)); }
    int small() { return (int8_t)byte(); }
    uint32_t dword() { return word() | ((uint32_t)word() << 16); }
    // Mostly small numbers, sometimes the edges.
    int32_t number() {
        switch (byte() % 8) {
        case 0:
            return -1;
        case 1:
            return -2;
        case 2:
            return 0x7FFFFFFF;
        case 3:
            return (int32_t)dword();
        default:
            return small();
        }
    }
    // A count byte (at most max), then that many UTF-16 units.
    std::u16string text(size_t max) {
        size_t len = std::min<size_t>(byte() % (max + 1), (n - at) / 2);
        std::u16string s(len, u'\0');
        for (size_t i = 0; i < len; ++i) s[i] = (char16_t)word();
        return s;
    }
    std::string bytes(size_t max) {
        size_t len = std::min<size_t>(byte() % (max + 1), n - at);
        std::string s((const char*)p + at, len);
        at += len;
        return s;
    }
};

inline void FuzzSetClipboard(UINT format, const void* data, size_t bytes) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes ? bytes : 1);
    if (h) {
        if (void* p = GlobalLock(h)) {
            if (bytes) std::memcpy(p, data, bytes);
            GlobalUnlock(h);
        }
        SetClipboardData(format, h);
    }
    CloseClipboard();
}
