// The run-time library's linear congruential generator (results 0 to 32767), so
// every benchmark run builds the same data.
#pragma once

struct BenchLcg {
    unsigned state;
    explicit BenchLcg(unsigned seed = 12345) : state(seed) {}
    unsigned Next() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    }
};
