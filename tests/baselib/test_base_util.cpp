/*
 * Checks the base library's helpers for checksums, double conversion, pooled memory, hex dumps,
 * random numbers and timing. Results are compared with zlib, with fixed byte patterns or with text
 * built by hand. The dump format and stopwatch tests pin the clock so that their values are exact,
 * and unpin it afterwards because the pin would otherwise carry into later tests.
 */
#include "XeBaseLib/Xe_BaseUtil.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include <zlib.h>

#include <xeport/clock.h>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_BufferPool.h"

TEST(Crc32, EqualsZlibAndContinues) {
    std::vector<BYTE> data(5000);
    uint32_t s = 12345;
    // A fixed seed gives the same bytes on every run.
    for (auto& b : data) {
        s = s * 1103515245u + 12345u;
        b = (BYTE)(s >> 16);
    }
    for (int len : {1, 7, 64, 1000, 5000}) {
        const unsigned whole = xe_crc32(0, data.data(), len);
        EXPECT_EQ(whole, (unsigned)crc32(0, data.data(), (uInt)len)) << len;
        // Passing the first part's checksum as the seed for the rest must equal one pass over the
        // whole; cut 0 also covers an empty first part.
        for (int cut : {0, 1, len / 3, len - 1}) {
            const unsigned first = xe_crc32(0, data.data(), cut);
            EXPECT_EQ(xe_crc32(first, data.data() + cut, len - cut), whole) << len << "/" << cut;
        }
    }
    EXPECT_EQ(xe_crc32(0, reinterpret_cast<const BYTE*>("123456789"), 9), 0xCBF43926u);
    // Null data gives 0 whatever the seed, while a zero or negative length hands the seed back.
    EXPECT_EQ(xe_crc32(0xdeadbeef, nullptr, 10), 0u);
    EXPECT_EQ(xe_crc32(0xdeadbeef, data.data(), 0), 0xdeadbeefu);
    EXPECT_EQ(xe_crc32(0xdeadbeef, data.data(), -4), 0xdeadbeefu);
}

TEST(Doubles, BigEndianBytesAndBits) {
    char out[8];
    xe_dtobyte(1.0, out);
    // 1.0 has sign 0, biased exponent 1023 (0x3FF) and a zero fraction, hence 3F F0 and six zero
    // bytes.
    const unsigned char one[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out, one, 8), 0);
    EXPECT_EQ(xe_bytetod(out), 1.0);
    for (double v : {-2.5, 1e300, 5e-324, 0.1}) {
        xe_dtobyte(v, out);
        EXPECT_EQ(xe_bytetod(out), v);
    }
    EXPECT_EQ(xe_dblexponent(8.0), 3);
    EXPECT_EQ(xe_dblexponent(0.5), -1);
    EXPECT_EQ(xe_isinf(std::numeric_limits<double>::infinity()), 1);
    EXPECT_EQ(xe_isinf(-std::numeric_limits<double>::infinity()), -1);
    // NaN also reports 1, so a nonzero result does not prove infinity.
    EXPECT_EQ(xe_isinf(std::nan("")), 1);
    EXPECT_EQ(xe_isinf(1.0), 0);
}

TEST(Memory, MallocReallocFree) {
    auto* p = static_cast<char*>(_xe_malloc(16));
    ASSERT_NE(p, nullptr);
    // The header sits directly before the pointer handed out, so stepping back one Xe_BufferData
    // reaches it.
    Xe_BufferData* h = reinterpret_cast<Xe_BufferData*>(p) - 1;
    EXPECT_EQ(h->nAllocLength, 16);
    EXPECT_EQ(h->nDataLength, 16);
    std::memcpy(p, "0123456789abcdef", 16);
    EXPECT_EQ(_xe_realloc(p, 10), p) << "a block with room is kept";
    auto* q = static_cast<char*>(_xe_realloc(p, 40));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(std::memcmp(q, "0123456789abcdef", 16), 0);
    // 40 bytes do not fit the 32-byte class, so the block has room for 64.
    EXPECT_EQ((reinterpret_cast<Xe_BufferData*>(q) - 1)->nAllocLength, 64);
    // 20000 is beyond the largest pooled class, 8192, and the contents must still carry over.
    auto* big = static_cast<char*>(_xe_realloc(q, 20000));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(std::memcmp(big, "0123456789abcdef", 16), 0);
    EXPECT_EQ(_xe_realloc(big, 0), nullptr);
    EXPECT_EQ(_xe_realloc(nullptr, 0), nullptr);
    void* fresh = _xe_realloc(nullptr, 5);
    ASSERT_NE(fresh, nullptr);
    xe_free(fresh);
    xe_free(nullptr);
}

TEST(Memory, ByteHelpers) {
    const unsigned char zeros[4] = {0, 0, 0, 0};
    const unsigned char seven[3] = {0, 0, 7};
    EXPECT_EQ(xe_memnullcmp(zeros, 4), 0);
    EXPECT_EQ(xe_memnullcmp(seven, 3), 7);
    EXPECT_EQ(xe_memnullcmp(nullptr, 3), 0);

    char out[16];
    std::memset(out, 'x', sizeof out);
    const char* src = "kestrova";
    char* end = static_cast<char*>(xe_memccpy(out, src, 0, 100));
    // The limit of 100 exceeds the array, so the zero byte after eight letters is what ends the
    // copy.
    EXPECT_EQ(end, out + 8) << "points where the terminator would go";
    EXPECT_EQ(std::string(out, 8), "kestrova");
    EXPECT_EQ(out[8], 'x') << "the stop byte is not copied";
    // No 'z' occurs in the first three bytes, so the count ends this copy.
    end = static_cast<char*>(xe_memccpy(out, src, 'z', 3));
    EXPECT_EQ(end, out + 3);
    EXPECT_EQ(xe_memccpy(nullptr, src, 0, 3), nullptr);
    EXPECT_EQ(xe_memccpy(out, nullptr, 0, 3), out);
}

TEST(Memory, HexDumpFormat) {
    // 1797426309 seconds leaves 47109 after whole days, which is 13 h 5 min 9 s.
    xeport::ClockPin(0, 1797426309250); // 13:05:09 UTC, and the tests run in UTC
    BYTE data[20];
    // Bytes 0, 1, 2, then 'D' (0x44) up to 'T' (0x54), mix unprintable and printable values.
    for (int i = 0; i < 20; ++i)
        data[i] = (BYTE)(i == 0 ? 0 : (i < 3 ? i : 'A' + i));
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    xe_memdump(f, data, 20, "probe");
    // The stream must be closed before text and size are read; the buffer then belongs to the
    // caller.
    std::fclose(f);
    xeport::ClockUnpin();

    char addr[2][32];
    std::snprintf(addr[0], sizeof addr[0], "%016llx", (unsigned long long)(uintptr_t)data);
    std::snprintf(addr[1], sizeof addr[1], "%016llx", (unsigned long long)(uintptr_t)(data + 16));
    std::string expected = "[13:05:09]  --- [probe] Start --- length[20] ---- ";
    expected += "\r\n" + std::string(addr[0]) + " - " +
                "00 01 02 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50  | ?__DEFGHIJKLMNOP ";
    // The second row holds 4 of 16 bytes, so 12 missing ones at three columns each give 36 spaces
    // of padding.
    expected += "\r\n" + std::string(addr[1]) + " - " + "51 52 53 54 " + std::string(36, ' ') +
                " | QRST ";
    expected += "\r\n --- [probe] End  --- \r\n\r\n";
    EXPECT_EQ(std::string(text, size), expected);
    std::free(text);
}

TEST(Memory, HexDumpFileAppends) {
    const std::string path = std::string(std::getenv("XDG_CACHE_HOME")) + "/dump.txt";
    const BYTE b[2] = {'a', 'b'};
    xe_memdumpfile(path.c_str(), b, 2, "one");
    xe_memdumpfile(path.c_str(), b, 2, "two");
    // These two calls carry no expectation beyond returning.
    xe_memdumpfile("", b, 2, "none");
    xe_memdumpfile("/nonexistent-dir/x/y", b, 2, "none");
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string all;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        all.append(buf, n);
    std::fclose(f);
    // The first dump must survive the second call, which a truncating open would break.
    EXPECT_NE(all.find("[one] Start"), std::string::npos);
    EXPECT_GT(all.find("[two] Start"), all.find("[one] End"));
}

TEST(Timing, RandomTickAndStopwatch) {
    for (int i = 0; i < 200; ++i) {
        // Both ends are inclusive, so eight values are allowed.
        const int r = xe_random(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 4);
    }
    EXPECT_EQ(xe_random(5, 5), 5);
    EXPECT_EQ(xe_random(9, 2), 9) << "an empty range gives its start";

    xeport::ClockPin(777, 1797426309250);
    EXPECT_EQ(xe_getcursec(), 777);
    Xe_ElapsedTime sw;
    sw.SetStartTime();
    // The clock moves only by this call, so 1500 ms must read as exactly 1.5 seconds.
    xeport::ClockAdvance(1500);
    EXPECT_DOUBLE_EQ(sw.GetElapsedTime(), 1.5);
    xeport::ClockUnpin();
}
