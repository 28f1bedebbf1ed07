// Small services of the base library: a heap on the buffer pools, byte functions
// and hex dumps, CRC-32, the big-endian form of doubles, random numbers, the tick
// count and a stopwatch.
#pragma once

#include <cstdio>

#include "XeBaseLib/Xe_BaseDefs.h"

// Heap on the pools: a block is a pooled buffer whose header records its size, so
// only blocks from _xe_malloc may go to _xe_realloc and xe_free.
XE_BASE_API void* _xe_malloc(int n);
XE_BASE_API void* _xe_realloc(void* p, int n);
XE_BASE_API void xe_free(void* p);

XE_BASE_API void* xe_memccpy(void* out, const void* in, int c, int n);
XE_BASE_API int xe_memnullcmp(const void* p, int n);
XE_BASE_API void xe_memdump(FILE* file, const BYTE* data, int length, const char* title);
XE_BASE_API void xe_memdumpfile(const char* path, const BYTE* data, int length,
                                const char* title);

// CRC-32 of zlib and gzip, continued from crc (0 to start).
XE_BASE_API unsigned xe_crc32(unsigned crc, const BYTE* data, int length);

XE_BASE_API void xe_dtobyte(double x, char* out);
XE_BASE_API double xe_bytetod(const char* in);
XE_BASE_API int xe_dblexponent(double x);
XE_BASE_API int xe_isinf(double x);

XE_BASE_API int xe_random(int a, int b);
XE_BASE_API int xe_getcursec();
XE_BASE_API int xe_getlasterror();

class XE_BASE_API Xe_ElapsedTime {
public:
    Xe_ElapsedTime() : m_dStart(0) {}
    ~Xe_ElapsedTime() {}
    void SetStartTime();
    // Seconds since SetStartTime, to the millisecond.
    double GetElapsedTime() const;

private:
    double m_dStart; // seconds since 1970-01-01 UTC
};

// number * numerator / denominator over a 64-bit product, rounded half away from
// zero; -1 when denominator is 0 or the result does not fit in 32 bits.
extern "C" XE_BASE_API int Xe_MulDiv(int number, int numerator, int denominator);
