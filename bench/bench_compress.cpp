// Compressed frames on 10 MB inputs made here: a record-like binary stream (fixed
// fields, counters, repeated names and dates) and XML text of the same rows. Our
// LZSS frame and zlib frame against zlib called directly at levels 1 and 6. The
// "ratio" counter is the compressed size over the input size.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "XeClassLib/Xe_Compress.h"
#include "bench_lcg.h"

namespace {

constexpr size_t kSize = 10 * 1024 * 1024;

const char* const kNames[] = {"Kim Minjun", "Lee Seoyeon", "Park Jihoon", "Choi Yuna",
                              "Jung Hyunwoo", "Kang Soyoung", "Cho Donghyun", "Yoon Jiwoo"};
const char* const kCities[] = {"Seoul", "Busan", "Incheon", "Daegu", "Daejeon", "Gwangju"};

// Appends rows until kSize is reached, then cuts to exactly that, so the last row may be partial.
// The longest row is 46 bytes (1 + 4 + 14 + 9 + 10 + 4 + 4), so the 256 spare bytes reserved keep
// the vector from reallocating.
std::vector<BYTE> RecordStream() {
    std::vector<BYTE> out;
    out.reserve(kSize + 256);
    // The fixed seed repeats the same sequence on each run, so ratios can be compared between
    // runs.
    BenchLcg rng(12345);
    for (unsigned id = 1; out.size() < kSize; ++id) {
        // Writes the high byte first: 258 goes out as 00 00 01 02.
        auto put32 = [&](unsigned v) {
            for (int i = 3; i >= 0; --i) out.push_back((BYTE)(v >> (8 * i)));
        };
        // Two length bytes, then the characters without a closing zero: Seoul is 00 05 and five
        // letters. The high length byte is fixed at 0, so s may have at most 255 characters.
        auto text = [&](const char* s) {
            const size_t n = std::strlen(s);
            out.push_back(0);
            out.push_back((BYTE)n);
            out.insert(out.end(), s, s + n);
        };
        out.push_back(0x02); // row type
        put32(id);
        // The divisors here and below must match the entry counts of kNames and kCities.
        text(kNames[rng.Next() % 8]);
        text(kCities[rng.Next() % 6]);
        char date[16];
        std::snprintf(date, sizeof date, "2024%02u%02u", 1 + rng.Next() % 12, 1 + rng.Next() % 28);
        text(date);
        put32(rng.Next() * 100); // an amount
        put32(rng.Next() % 4 == 0 ? 0 : 1);
    }
    out.resize(kSize);
    return out;
}

std::vector<BYTE> XmlText() {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dataset name=\"orders\">\n";
    s.reserve(kSize + 256);
    BenchLcg rng(12345);
    char row[256];
    for (unsigned id = 1; s.size() < kSize; ++id) {
        std::snprintf(row, sizeof row,
                      "  <row id=\"%u\" name=\"%s\" city=\"%s\" date=\"2024-%02u-%02u\" "
                      "amount=\"%u.%02u\" paid=\"%s\"/>\n",
                      id, kNames[rng.Next() % 8], kCities[rng.Next() % 6], 1 + rng.Next() % 12,
                      1 + rng.Next() % 28, rng.Next(), rng.Next() % 100,
                      rng.Next() % 4 ? "true" : "false");
        s += row;
    }
    // The cut may fall inside a row, and the dataset element stays open; the compressors take the
    // text as plain bytes.
    s.resize(kSize);
    return std::vector<BYTE>(s.begin(), s.end());
}

// The first call builds both inputs, whichever kind it asks for, and later calls share them. The
// benchmarks reach this before their loops, so the building is not timed.
const std::vector<BYTE>& Input(int kind) {
    static const std::vector<BYTE> records = RecordStream();
    static const std::vector<BYTE> xml = XmlText();
    return kind == 0 ? records : xml;
}

const char* KindName(int kind) {
    return kind == 0 ? "records" : "xml";
}

Xe_Buffer InputBuffer(int kind) {
    const std::vector<BYTE>& in = Input(kind);
    return Xe_Buffer(in.data(), (LONG)in.size());
}

// Throughput counts uncompressed bytes in both directions, so encode and decode rates compare
// directly. A packed size of 2,621,440 gives a ratio of 0.25; smaller is better.
void Finish(benchmark::State& state, int kind, size_t packed) {
    state.SetLabel(KindName(kind));
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize);
    state.counters["ratio"] = (double)packed / (double)kSize;
}

// ---- our frames

void BM_LzssEncode(benchmark::State& state) {
    const int kind = (int)state.range(0);
    const Xe_Buffer in = InputBuffer(kind);
    Xe_Buffer out;
    for (auto _ : state) {
        // Third argument 1 selects the LZSS frame and 2, further down, the zlib frame. A new
        // Xe_Compress is made each time round, so its set-up is part of the measured time.
        Xe_Compress().Encode(in, out, 1, -1);
        benchmark::DoNotOptimize(out.GetPtr(0));
    }
    Finish(state, kind, (size_t)out.GetLength());
}

void BM_LzssDecode(benchmark::State& state) {
    const int kind = (int)state.range(0);
    Xe_Buffer packed, out;
    Xe_Compress().Encode(InputBuffer(kind), packed, 1, -1);
    for (auto _ : state) {
        // Decode is told neither method nor level, so it has to learn what it needs from the
        // packed frame. Any result but 0 counts as failure.
        if (Xe_Compress().Decode(packed, out) != 0) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.GetPtr(0));
    }
    Finish(state, kind, (size_t)packed.GetLength());
}

void BM_ZlibFrameEncode(benchmark::State& state) {
    const int kind = (int)state.range(0);
    const int level = (int)state.range(1);
    const Xe_Buffer in = InputBuffer(kind);
    Xe_Buffer out;
    for (auto _ : state) {
        Xe_Compress().Encode(in, out, 2, level);
        benchmark::DoNotOptimize(out.GetPtr(0));
    }
    Finish(state, kind, (size_t)out.GetLength());
}

void BM_ZlibFrameDecode(benchmark::State& state) {
    const int kind = (int)state.range(0);
    const int level = (int)state.range(1);
    Xe_Buffer packed, out;
    Xe_Compress().Encode(InputBuffer(kind), packed, 2, level);
    for (auto _ : state) {
        if (Xe_Compress().Decode(packed, out) != 0) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.GetPtr(0));
    }
    Finish(state, kind, (size_t)packed.GetLength());
}

// ---- zlib directly (the peer)

void BM_ZlibCompress(benchmark::State& state) {
    const int kind = (int)state.range(0);
    const int level = (int)state.range(1);
    const std::vector<BYTE>& in = Input(kind);
    // compressBound gives the worst-case size, so compress2 has room even for input that does not
    // shrink.
    std::vector<BYTE> out(compressBound((uLong)in.size()));
    uLongf n = 0;
    for (auto _ : state) {
        // n is capacity going in and packed size coming out. Without this reset the second round
        // would offer just the first result's size as room.
        n = (uLongf)out.size();
        compress2(out.data(), &n, in.data(), (uLong)in.size(), level);
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, kind, (size_t)n);
}

void BM_ZlibUncompress(benchmark::State& state) {
    const int kind = (int)state.range(0);
    const int level = (int)state.range(1);
    const std::vector<BYTE>& in = Input(kind);
    std::vector<BYTE> packed(compressBound((uLong)in.size()));
    uLongf n = (uLongf)packed.size();
    compress2(packed.data(), &n, in.data(), (uLong)in.size(), level);
    std::vector<BYTE> out(in.size());
    for (auto _ : state) {
        // m works both ways too, so it is set afresh; out is exactly the input's size, which is
        // all that inflating needs.
        uLongf m = (uLongf)out.size();
        if (uncompress(out.data(), &m, packed.data(), n) != Z_OK) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, kind, (size_t)n);
}

} // namespace

BENCHMARK(BM_LzssEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzssDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Kind times level makes four runs: (0, 1), (0, 6), (1, 1) and (1, 6), read back as range(0) and
// range(1).
BENCHMARK(BM_ZlibFrameEncode)->ArgsProduct({{0, 1}, {1, 6}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibFrameDecode)->ArgsProduct({{0, 1}, {1, 6}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->ArgsProduct({{0, 1}, {1, 6}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->ArgsProduct({{0, 1}, {1, 6}})->Unit(benchmark::kMillisecond);
