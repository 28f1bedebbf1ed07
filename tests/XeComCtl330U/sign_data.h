// Signature data for the pad's tests: files of the pad's fixed header form made from a
// list of stroke pixels, and their pixels read back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_Variant.h"

namespace signtest {

inline void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = (char)((v >> (8 * i)) & 0xFF);
}

inline uint32_t Get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | (uint8_t)s[at + i];
    return v;
}

inline size_t RowBytes(int width) {
    return (size_t)((width + 31) / 32) * 4;
}

// The header the pad writes for a picture of that size: "BM", rows at 62, one plane of
// one bit, 1829 dots a metre, black and white.
inline std::string Header(int width, int height) {
    std::string s(62, '\0');
    const uint32_t n = (uint32_t)(RowBytes(width) * (size_t)height);
    s[0] = 'B';
    s[1] = 'M';
    Put32(s, 2, 62 + n);
    Put32(s, 10, 62);
    Put32(s, 14, 40);
    Put32(s, 18, (uint32_t)width);
    Put32(s, 22, (uint32_t)height);
    s[26] = 1;
    s[28] = 1;
    Put32(s, 34, n);
    Put32(s, 38, 1829);
    Put32(s, 42, 1829);
    Put32(s, 46, 2);
    Put32(s, 50, 2);
    s[58] = s[59] = s[60] = (char)0xFF;
    return s;
}

// Signature data of width x height whose stroke pixels (x, y counted from the top
// left) are listed; every other pixel is background.
inline std::string SignData(int width, int height,
                            const std::vector<std::pair<int, int>>& strokes) {
    std::string s = Header(width, height);
    const size_t stride = RowBytes(width);
    std::string rows(stride * (size_t)height, (char)0xFF);
    for (auto [x, y] : strokes) {
        const size_t at = (size_t)(height - 1 - y) * stride + (size_t)x / 8;
        rows[at] = (char)((uint8_t)rows[at] & ~(0x80 >> (x % 8)));
    }
    return s + rows;
}

inline int Width(const std::string& data) {
    return (int)Get32(data, 18);
}
inline int Height(const std::string& data) {
    return (int)Get32(data, 22);
}

// True for a stroke pixel (bit 0) of signature data, x and y from the top left.
inline bool IsStroke(const std::string& data, int x, int y) {
    const int h = Height(data);
    const size_t at = 62 + (size_t)(h - 1 - y) * RowBytes(Width(data)) + (size_t)x / 8;
    return ((uint8_t)data[at] & (0x80 >> (x % 8))) == 0;
}

inline int StrokeCount(const std::string& data) {
    int n = 0;
    for (int y = 0; y < Height(data); ++y)
        for (int x = 0; x < Width(data); ++x) n += IsStroke(data, x, y);
    return n;
}

// The stroke pixels' bounding box as left, top, right, bottom (inclusive); all -1 when
// there are none.
inline std::vector<int> DataInkBox(const std::string& data) {
    std::vector<int> box{-1, -1, -1, -1};
    for (int y = 0; y < Height(data); ++y)
        for (int x = 0; x < Width(data); ++x) {
            if (!IsStroke(data, x, y)) continue;
            if (box[0] < 0 || x < box[0]) box[0] = x;
            if (box[1] < 0 || y < box[1]) box[1] = y;
            if (x > box[2]) box[2] = x;
            if (y > box[3]) box[3] = y;
        }
    return box;
}

inline Xe_Variant Blob(const std::string& bytes) {
    Xe_Variant v;
    v.SetBinary((const unsigned char*)bytes.data(), (int)bytes.size());
    return v;
}

inline std::string Bytes(const Xe_Buffer& b) {
    return b.IsEmpty() ? std::string()
                       : std::string((const char*)b.GetPtr(0), (size_t)b.GetLength());
}

// The bytes of a BLOB value; empty for anything else.
inline std::string Bytes(const Xe_Variant& v) {
    const Xe_Buffer* b = v.vt == XE_VAR_BLOB ? v.GetConstBinary() : nullptr;
    return b ? Bytes(*b) : std::string();
}

} // namespace signtest
