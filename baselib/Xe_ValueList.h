// The one implementation behind the pointer and the integer list: a pointer to the
// values of a pooled buffer whose length field counts values. Values beyond the
// count are always zero.
#pragma once

#include <climits>
#include <cstring>

#include <xeport/assert.h>

#include "XeBaseLib/Xe_BufferPool.h"

namespace xe_base {

template <class T> struct Xe_ValueList {
    static constexpr int kSize = (int)sizeof(T);
    static constexpr int kMax = (INT_MAX - 64) / kSize;

    static Xe_BufferData* Header(const T* p) {
        return p ? reinterpret_cast<Xe_BufferData*>(const_cast<T*>(p)) - 1 : nullptr;
    }
    static int Count(const T* p) { return p ? Header(p)->nDataLength : 0; }
    static int Room(const T* p) { return p ? Header(p)->nAllocLength / kSize : 0; }
    static bool InRange(const T* p, int i) { return i >= 0 && i < Count(p); }

    static void ReleaseHeader(Xe_BufferData* h) {
        if (h && h->Release() <= 0) Xe_BufferPool::FreeBuffer(h);
    }
    static void Release(T*& p) {
        Xe_BufferData* h = Header(p);
        p = nullptr;
        ReleaseHeader(h);
    }
    static void Share(T*& p, T* q) {
        if (p == q) return;
        if (q) Header(q)->AddRef();
        Release(p);
        p = q;
    }

    // A new buffer of n values, all zero (the whole capacity), count n; stored in p
    // without releasing what p held. n of 0 or less stores null. False when refused.
    static bool Alloc(T*& p, int n) {
        if (n <= 0) {
            p = nullptr;
            return true;
        }
        if (n > kMax) return false;
        Xe_BufferData* h = Xe_BufferPool::AllocBuffer(n * kSize);
        if (!h) return false;
        std::memset(h->data(), 0, (size_t)h->nAllocLength);
        h->nDataLength = n;
        p = reinterpret_cast<T*>(h->data());
        return true;
    }

    // An exclusive buffer with room for n values. A new buffer gets count n and the
    // first min(n, count) values; an exclusive one grows its count to n and never
    // shrinks. Null when p is left without buffer or the pool refuses.
    static T* GetBuffer(T*& p, int n) {
        if (!p) {
            if (n <= 0 || !Alloc(p, n)) p = nullptr;
            return p;
        }
        Xe_BufferData* h = Header(p);
        const int count = h->nDataLength;
        if (h->nRefs > 1 || Room(p) < n) {
            T* fresh;
            if (!Alloc(fresh, n)) return nullptr;
            if (fresh) std::memcpy(fresh, p, (size_t)(n < count ? n : count) * kSize);
            T* old = p;
            p = fresh;
            ReleaseHeader(Header(old));
            return p;
        }
        if (n > count) {
            std::memset(p + count, 0, (size_t)(n - count) * kSize);
            h->nDataLength = n;
        }
        return p;
    }
    static T* Exclusive(T*& p) { return GetBuffer(p, Count(p)); }

    // Sets the count to exactly n, zeroing what drops out (n of 0 or less: none).
    static T* Resize(T*& p, int n) {
        if (n <= 0) {
            Release(p);
            return nullptr;
        }
        T* d = GetBuffer(p, n);
        if (!d) return nullptr;
        const int count = Count(d);
        if (count > n) {
            std::memset(d + n, 0, (size_t)(count - n) * kSize);
            Header(d)->nDataLength = n;
        }
        return d;
    }

    static T Items(const T* p, int i, T none) { return InRange(p, i) ? p[i] : none; }

    static LONG Set(T*& p, int i, T v) {
        if (!InRange(p, i) || !Exclusive(p)) return -1;
        p[i] = v;
        return 0;
    }

    static int Add(T*& p, T v) {
        const int count = Count(p);
        if (count >= kMax || !GetBuffer(p, count + 1)) return -1;
        p[count] = v;
        return count;
    }

    static int Insert(T*& p, int i, T v) {
        if (i < 0) return -1;
        const int count = Count(p);
        if (i >= count) return Add(p, v);
        if (count >= kMax || !GetBuffer(p, count + 1)) return -1;
        std::memmove(p + i + 1, p + i, (size_t)(count - i) * kSize);
        p[i] = v;
        return i;
    }

    // Inserts two values at i (i within the list).
    static int Insert2(T*& p, int i, T a, T b) {
        const int count = Count(p);
        XE_ASSERT(i >= 0 && i <= count);
        if (count >= kMax - 1 || !GetBuffer(p, count + 2)) return -1;
        std::memmove(p + i + 2, p + i, (size_t)(count - i) * kSize);
        p[i] = a;
        p[i + 1] = b;
        return i;
    }

    static LONG Delete(T*& p, int i, int n) {
        const int count = Count(p);
        if (!InRange(p, i)) return -1;
        if (n > count - i) n = count - i;
        if (n <= 0) return 0;
        if (!Exclusive(p)) return -1;
        std::memmove(p + i, p + i + n, (size_t)(count - i - n) * kSize);
        std::memset(p + count - n, 0, (size_t)n * kSize);
        Header(p)->nDataLength = count - n;
        return 0;
    }

    static LONG Exchange(T*& p, int a, int b) {
        if (a == b) return 0;
        if (!InRange(p, a) || !InRange(p, b) || !Exclusive(p)) return -1;
        const T t = p[a];
        p[a] = p[b];
        p[b] = t;
        return 0;
    }

    static LONG Move(T*& p, int from, int to) {
        if (!InRange(p, from) || !InRange(p, to)) return -1;
        if (from == to) return 0;
        if (!Exclusive(p)) return -1;
        const T v = p[from];
        if (from < to)
            std::memmove(p + from, p + from + 1, (size_t)(to - from) * kSize);
        else
            std::memmove(p + to + 1, p + to, (size_t)(from - to) * kSize);
        p[to] = v;
        return 0;
    }

    static int IndexOf(const T* p, T v) {
        const int count = Count(p);
        for (int i = 0; i < count; ++i)
            if (p[i] == v) return i;
        return -1;
    }

    static void Append(T*& p, T* q) {
        if (p == q) return;
        const int theirs = Count(q);
        if (theirs == 0) return;
        if (!p) {
            Share(p, q);
            return;
        }
        const int mine = Count(p);
        if (theirs > kMax - mine) return;
        // q stays alive: it is another list's buffer, never this one.
        if (GetBuffer(p, mine + theirs)) std::memcpy(p + mine, q, (size_t)theirs * kSize);
    }

    // The values from start on (a negative start counts as 0), count cut to what
    // remains, added one by one; skipNull leaves out zero values.
    static void SubList(const T* p, T*& out, int start, int n, bool skipNull) {
        const int count = Count(p);
        if (start < 0) start = 0;
        if (start >= count || n <= 0) return;
        if (n > count - start) n = count - start;
        for (int i = start; i < start + n; ++i)
            if (!skipNull || p[i]) Add(out, p[i]);
    }
};

} // namespace xe_base
