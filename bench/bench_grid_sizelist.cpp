// The grid's size list over a million rows of one and of three sub-rows with random
// heights: where a position falls (CalcPoint, and from the end CalcPointi), what lies
// before a place (CalcSize), which boundary is near a point (CalcBound), and a height
// changed between searches. The peer is a prefix array of the sums searched with
// std::upper_bound, rebuilt after each change in the mixed case; the plain walk over
// the sizes is measured for the record.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "grid/model/Xe_GridSizeList.h"

namespace {

constexpr int kGroups = 1000000;
constexpr int kQueries = 4096;

struct Fixture {
    std::vector<int> sizes;
    std::vector<int64_t> prefix; // prefix[i]: the sum of the first i sizes
    Xe_GridSizeList list;
    std::vector<int> positions;
    std::vector<int> places;
    int items = 1;

    explicit Fixture(int itemsPerGroup) : items(itemsPerGroup) {
        std::mt19937 random(116);
        std::uniform_int_distribution<int> height(12, 40);
        sizes.resize((size_t)kGroups * items);
        for (int& s : sizes) s = height(random) % 23 == 0 ? 0 : height(random);
        list.Init(items, kGroups, 0);
        for (size_t i = 0; i < sizes.size(); ++i)
            list.SetSize((int)(i / items), (int)(i % items), sizes[i]);
        Rebuild();
        std::uniform_int_distribution<int64_t> pos(0, prefix.back());
        std::uniform_int_distribution<int> place(0, (int)sizes.size() - 1);
        for (int q = 0; q < kQueries; ++q) {
            positions.push_back((int)pos(random));
            places.push_back(place(random));
        }
        int g, it;
        list.CalcPoint(0, g, it); // the index is built before the clock runs
    }
    void Rebuild() {
        prefix.assign(sizes.size() + 1, 0);
        for (size_t i = 0; i < sizes.size(); ++i) prefix[i + 1] = prefix[i] + sizes[i];
    }
    // The first place whose end reaches pos.
    int PrefixPoint(int pos) const {
        return (int)(std::upper_bound(prefix.begin() + 1, prefix.end(), (int64_t)pos - 1) -
                     (prefix.begin() + 1));
    }
};

Fixture& Of(int items) {
    static Fixture one(1), three(3);
    return items == 1 ? one : three;
}

void BM_CalcPoint_Index(benchmark::State& state) {
    Fixture& f = Of((int)state.range(0));
    int q = 0, g, it;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.list.CalcPoint(f.positions[q++ % kQueries], g, it));
}

void BM_CalcPoint_PrefixArray(benchmark::State& state) {
    Fixture& f = Of((int)state.range(0));
    int q = 0;
    for (auto _ : state) benchmark::DoNotOptimize(f.PrefixPoint(f.positions[q++ % kQueries]));
}

void BM_CalcPoint_Walk(benchmark::State& state) {
    Fixture& f = Of((int)state.range(0));
    int q = 0;
    for (auto _ : state) {
        const int pos = f.positions[q++ % kQueries];
        int64_t sum = 0;
        size_t i = 0;
        for (; i < f.sizes.size(); ++i)
            if ((sum += f.sizes[i]) >= pos) break;
        benchmark::DoNotOptimize(i);
    }
}

void BM_CalcPointi_Index(benchmark::State& state) {
    Fixture& f = Of((int)state.range(0));
    int q = 0, g, it;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.list.CalcPointi(f.positions[q++ % kQueries], g, it));
}

void BM_CalcPointi_PrefixArray(benchmark::State& state) {
    Fixture& f = Of((int)state.range(0));
    int q = 0;
    for (auto _ : state) {
        // The last place from which the sizes to the end reach pos.
        const int64_t target = f.prefix.back() - f.positions[q++ % kQueries];
        benchmark::DoNotOptimize(std::upper_bound(f.prefix.begin(), f.prefix.end() - 1, target) -
                                 f.prefix.begin() - 1);
    }
}

void BM_CalcSize_Index(benchmark::State& state) {
    Fixture& f = Of((int)state.range(0));
    int q = 0;
    for (auto _ : state) {
        const int a = f.places[q % kQueries] / f.items, b = f.places[(q + 1) % kQueries] / f.items;
        ++q;
        benchmark::DoNotOptimize(f.list.CalcSize(std::min(a, b), std::max(a, b), 0, 0));
    }
}

void BM_CalcSize_PrefixArray(benchmark::State& state) {
    Fixture& f = Of((int)state.range(0));
    int q = 0;
    for (auto _ : state) {
        const int a = f.places[q % kQueries] / f.items, b = f.places[(q + 1) % kQueries] / f.items;
        ++q;
        benchmark::DoNotOptimize(f.prefix[(size_t)std::max(a, b) * f.items] -
                                 f.prefix[(size_t)std::min(a, b) * f.items]);
    }
}

void BM_CalcBound_Index(benchmark::State& state) {
    Fixture& f = Of((int)state.range(0));
    int q = 0, g, it, side;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            f.list.CalcBound(f.positions[q++ % kQueries], 5, 10, 3, g, it, side));
}

void BM_CalcBound_PrefixArray(benchmark::State& state) {
    Fixture& f = Of((int)state.range(0));
    int q = 0;
    for (auto _ : state) {
        // From the first place ending within reach of pos, the items near it.
        const int pos = f.positions[q++ % kQueries];
        size_t i = (size_t)f.PrefixPoint(pos - 10);
        int found = -1;
        for (; i < f.sizes.size(); ++i) {
            const int64_t d = pos - f.prefix[i + 1];
            if (d < -5) break;
            if (f.sizes[i] > 1 ? (d <= 5 && d >= -5) : (d <= 10 && d > -4)) {
                found = (int)i;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_SetSizeThenCalcPoint_Index(benchmark::State& state) {
    Fixture& f = Of((int)state.range(0));
    int q = 0, g, it;
    for (auto _ : state) {
        const int place = f.places[q % kQueries];
        f.list.SetSize(place / f.items, place % f.items, 12 + q % 29);
        benchmark::DoNotOptimize(f.list.CalcPoint(f.positions[q++ % kQueries], g, it));
    }
}

void BM_SetSizeThenCalcPoint_PrefixRebuild(benchmark::State& state) {
    Fixture& f = Of((int)state.range(0));
    int q = 0;
    for (auto _ : state) {
        f.sizes[(size_t)f.places[q % kQueries]] = 12 + q % 29;
        f.Rebuild();
        benchmark::DoNotOptimize(f.PrefixPoint(f.positions[q++ % kQueries]));
    }
}

} // namespace

BENCHMARK(BM_CalcPoint_Index)->Arg(1)->Arg(3);
BENCHMARK(BM_CalcPoint_PrefixArray)->Arg(1)->Arg(3);
BENCHMARK(BM_CalcPoint_Walk)->Arg(1)->Arg(3);
BENCHMARK(BM_CalcPointi_Index)->Arg(1)->Arg(3);
BENCHMARK(BM_CalcPointi_PrefixArray)->Arg(1)->Arg(3);
BENCHMARK(BM_CalcSize_Index)->Arg(1)->Arg(3);
BENCHMARK(BM_CalcSize_PrefixArray)->Arg(1)->Arg(3);
BENCHMARK(BM_CalcBound_Index)->Arg(1)->Arg(3);
BENCHMARK(BM_CalcBound_PrefixArray)->Arg(1)->Arg(3);
BENCHMARK(BM_SetSizeThenCalcPoint_Index)->Arg(1)->Arg(3);
BENCHMARK(BM_SetSizeThenCalcPoint_PrefixRebuild)->Arg(1)->Arg(3);
