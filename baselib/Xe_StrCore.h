// Buffer handling shared by the 8-bit and the wide string: one pointer to the data
// of a pooled, reference-counted buffer (null = empty), a terminator always behind
// the last character, and every writer working on a buffer of its own.
#pragma once

#include <climits>
#include <cstring>

#include "XeBaseLib/Xe_BufferPool.h"
#include "XeBaseLib/Xe_SlabArena.h"

namespace xe_base {

template <class C> struct Xe_StrCore {
    static constexpr int kUnit = (int)sizeof(C);

    static Xe_BufferData* Header(const C* p) {
        return p ? reinterpret_cast<Xe_BufferData*>(const_cast<C*>(p)) - 1 : nullptr;
    }
    static int Length(const C* p) { return p ? Header(p)->nDataLength / kUnit : 0; }
    static int Capacity(const C* p) { return p ? Header(p)->nAllocLength / kUnit : 0; }
    static int TermLength(const C* p) {
        int n = 0;
        if (p)
            while (p[n]) ++n;
        return n;
    }
    static bool IsWhite(C c) { return c == 9 || c == 10 || c == 13 || c == 32; }

    // Whether t points into p's buffer (terminator and spare bytes included).
    static bool Inside(const C* p, const void* t) {
        if (!p || !t) return false;
        auto* b = reinterpret_cast<const char*>(p);
        auto* x = static_cast<const char*>(t);
        return x >= b && x < b + Header(p)->nAllocLength + 4;
    }

    static void ReleaseHeader(Xe_BufferData* h) {
        if (!h) return;
        // The last holder needs no locked instruction: nobody else can take or drop
        // a reference to the text meanwhile.
        if (__atomic_load_n(&h->nRefs, __ATOMIC_ACQUIRE) == 1) {
            __atomic_store_n(&h->nRefs, 0, __ATOMIC_RELAXED);
            Xe_BufferPool::FreeBuffer(h);
            return;
        }
        if (h->Release() <= 0) Xe_BufferPool::FreeBuffer(h);
    }
    static void Release(C*& p) {
        Xe_BufferData* h = Header(p);
        p = nullptr;
        ReleaseHeader(h);
    }
    static void Share(C*& p, C* q) {
        if (p == q) return;
        if (q) Header(q)->AddRef();
        Release(p);
        p = q;
    }

    // Keeps p's buffer alive while a member works from text that lies in it: with a
    // second reference the member's writes go to a new buffer.
    struct Pin {
        Xe_BufferData* h;
        Pin(const C* p, const void* text) : h(Inside(p, text) ? Header(p) : nullptr) {
            if (h) h->AddRef();
        }
        ~Pin() { ReleaseHeader(h); }
        Pin(const Pin&) = delete;
        Pin& operator=(const Pin&) = delete;
    };

    // A new buffer for n characters (length n, terminator at n), stored in p without
    // releasing what p held; n of 0 stores null. False when refused (p unchanged).
    static bool Alloc(C*& p, int n) {
        if (n <= 0) {
            p = nullptr;
            return true;
        }
        if (n > (INT_MAX - 64) / kUnit) return false;
        Xe_BufferData* h = Xe_BufferPool::AllocBuffer(n * kUnit);
        if (!h) return false;
        p = reinterpret_cast<C*>(h->data());
        p[n] = 0;
        return true;
    }

    // As Alloc, the buffer taken from arena when it gives one (exactly sized, so
    // that the next growth leaves it).
    static bool AllocIn(C*& p, int n, Xe_SlabArena* arena) {
        if (arena && n > 0 && n <= (INT_MAX - 64) / kUnit) {
            if (Xe_BufferData* h = arena->TakeBuffer(n * kUnit)) {
                p = reinterpret_cast<C*>(h->data());
                p[n] = 0;
                return true;
            }
        }
        return Alloc(p, n);
    }

    // A writable buffer of p's own with exactly n characters (n < 0: the current
    // length), keeping the text that fits; null when p is left without buffer or the
    // pool refuses (then p keeps what it had).
    static C* GetSafeBuffer(C*& p, int n) {
        const int length = Length(p);
        if (n < 0) n = length;
        if (!p) {
            if (n < 1 || !Alloc(p, n)) return nullptr;
            return p;
        }
        Xe_BufferData* h = Header(p);
        if (h->nRefs > 1 || Capacity(p) < n) {
            if (n == 0) {
                Release(p);
                return nullptr;
            }
            C* fresh;
            if (!Alloc(fresh, n)) return nullptr;
            if (n < length)
                std::memcpy(fresh, p, (size_t)n * kUnit);
            else
                std::memcpy(fresh, p, (size_t)(length + 1) * kUnit);
            C* old = p;
            p = fresh;
            ReleaseHeader(Header(old));
            return p;
        }
        h->nDataLength = n * kUnit;
        if (n > length) std::memset(p + length, 0, (size_t)(n - length) * kUnit);
        p[n] = 0;
        return p;
    }

    // An exclusive buffer of n > 0 characters whose contents need not be kept.
    static C* Prepare(C*& p, int n) {
        Xe_BufferData* h = Header(p);
        if (h && h->nRefs <= 1 && Capacity(p) >= n) {
            h->nDataLength = n * kUnit;
            p[n] = 0;
            return p;
        }
        C* fresh;
        if (!Alloc(fresh, n)) return nullptr;
        Release(p);
        p = fresh;
        return p;
    }

    static void FreeExtra(C* p, int n) {
        if (!p) return;
        const int length = Length(p);
        if (n > length) return;
        p[length] = 0;
        if (n < 0) n = TermLength(p);
        Header(p)->nDataLength = n * kUnit;
        p[n] = 0;
    }

    // n characters of text (n < 0: up to the terminator); null text with n > 0 gives
    // n zero characters. text may lie in p's own buffer.
    static void Assign(C*& p, const C* text, int n) {
        if (n < 0) n = TermLength(text);
        if (n == 0) {
            Release(p);
            return;
        }
        const Pin pin(p, text);
        C* d = Prepare(p, n);
        if (!d) return;
        if (text)
            std::memmove(d, text, (size_t)n * kUnit);
        else
            std::memset(d, 0, (size_t)n * kUnit);
    }

    static void Concat(C*& p, const C* text, int n) {
        if (!text || n == 0 || !text[0]) return;
        if (n < 0) n = TermLength(text);
        const int length = Length(p);
        if (n > INT_MAX / kUnit - 64 - length) return;
        const Pin pin(p, text);
        C* d = GetSafeBuffer(p, length + n);
        if (d) std::memcpy(d + length, text, (size_t)n * kUnit);
    }

    static int Insert(C*& p, int i, const C* s, int n) {
        const int length = Length(p);
        if (n <= 0 || n > INT_MAX / kUnit - 64 - length) return length;
        if (i < 0) i = 0;
        if (i > length) i = length;
        const Pin pin(p, s);
        C* d = GetSafeBuffer(p, length + n);
        if (!d) return length;
        std::memmove(d + i + n, d + i, (size_t)(length - i) * kUnit);
        std::memcpy(d + i, s, (size_t)n * kUnit);
        return length + n;
    }

    static int Delete(C*& p, int i, int n) {
        const int length = Length(p);
        if (length == 0) return 0;
        if (i < 0) i = 0;
        if (n > length - i) n = length - i;
        if (n <= 0 || i >= length) return length;
        C* d = GetSafeBuffer(p, -1);
        if (!d) return length;
        std::memmove(d + i, d + i + n, (size_t)(length - i - n + 1) * kUnit);
        Header(d)->nDataLength = (length - n) * kUnit;
        return length - n;
    }

    // Removes the first n characters (trimming from the left).
    static void CutLeft(C*& p, int n) {
        if (n <= 0) return;
        const int length = Length(p);
        C* d = GetSafeBuffer(p, -1);
        if (!d) return;
        std::memmove(d, d + n, (size_t)(length - n + 1) * kUnit);
        Header(d)->nDataLength = (length - n) * kUnit;
    }
    // Keeps the first n characters (trimming from the right).
    static void CutRight(C*& p, int n) {
        if (n >= Length(p)) return;
        C* d = GetSafeBuffer(p, -1);
        if (!d) return;
        Header(d)->nDataLength = n * kUnit;
        d[n] = 0;
    }

    template <class Pred> static void TrimLeftIf(C*& p, Pred in) {
        const int length = Length(p);
        int n = 0;
        while (n < length && in(p[n])) ++n;
        CutLeft(p, n);
    }
    template <class Pred> static void TrimRightIf(C*& p, Pred in) {
        int n = Length(p);
        while (n > 0 && in(p[n - 1])) --n;
        CutRight(p, n);
    }
    static bool InSet(const C* set, C c) {
        for (; *set; ++set)
            if (*set == c) return true;
        return false;
    }

    static int ReplaceChar(C*& p, C from, C to) {
        if (Length(p) == 0 || from == to) return 0;
        C* d = GetSafeBuffer(p, -1);
        if (!d) return 0;
        const int length = Length(d);
        int count = 0;
        for (int i = 0; i < length; ++i)
            if (d[i] == from) {
                d[i] = to;
                ++count;
            }
        return count;
    }

    static int Remove(C*& p, C c) {
        const int length = Length(p);
        if (length == 0) return 0;
        C* d = GetSafeBuffer(p, -1);
        if (!d) return 0;
        int kept = 0;
        for (int i = 0; i < length; ++i)
            if (d[i] != c) d[kept++] = d[i];
        Header(d)->nDataLength = kept * kUnit;
        d[kept] = 0;
        return length - kept;
    }

    // Replaces every non-overlapping occurrence of from, found left to right by
    // find (a strstr of the terminated text), with to; gives the count.
    template <class Find> static int ReplaceText(C*& p, const C* from, const C* to, Find find) {
        const int length = Length(p);
        if (length == 0 || !from || !from[0]) return 0;
        const int f = TermLength(from);
        const int t = TermLength(to);
        int count = 0;
        const C* first = nullptr;
        for (const C* q = find(p, from); q; q = find(q + f, from)) {
            if (!first) first = q;
            ++count;
        }
        if (count == 0) return 0;
        const long long grown = (long long)length + (long long)count * (t - f);
        if (grown > INT_MAX / kUnit - 64) return 0;
        const int newLength = (int)grown;
        const Pin pinFrom(p, from), pinTo(p, to);
        const int start = (int)(first - p);
        C* d = GetSafeBuffer(p, newLength > length ? newLength : length);
        if (!d) return 0;
        // Left to right; the unread text stays at or behind the write position, so
        // growth first moves it right by the total growth.
        const int shift = newLength > length ? newLength - length : 0;
        if (shift) std::memmove(d + start + shift, d + start, (size_t)(length - start + 1) * kUnit);
        int src = start + shift, dst = start;
        for (int done = 0; done < count; ++done) {
            const C* q = find(d + src, from);
            if (!q) break;
            const int at = (int)(q - d);
            std::memmove(d + dst, d + src, (size_t)(at - src) * kUnit);
            dst += at - src;
            if (t) std::memcpy(d + dst, to, (size_t)t * kUnit);
            dst += t;
            src = at + f;
        }
        std::memmove(d + dst, d + src, (size_t)(length + shift - src) * kUnit);
        Header(d)->nDataLength = newLength * kUnit;
        d[newLength] = 0;
        return count;
    }

    // Where a search from start begins; -1 when it can find nothing (no characters,
    // or start beyond the length).
    static int SearchStart(const C* p, int start) {
        const int length = Length(p);
        if (length == 0 || start > length) return -1;
        return start < 0 ? 0 : start;
    }
    // A substring search from start with find (a strstr); a null or empty s is
    // found at start.
    template <class Find> static int FindText(const C* p, const C* s, int start, Find find) {
        start = SearchStart(p, start);
        if (start < 0) return -1;
        if (!s || !s[0]) return start;
        const C* hit = find(p + start, s);
        return hit ? (int)(hit - p) : -1;
    }

    // Parts of a string S of this width, through its public members: n characters
    // from first, clamped; the whole text shares the buffer.
    template <class S> static S Mid(const S& s, int first, int n) {
        const int length = s.GetLength();
        if (first < 0) first = 0;
        if (n < 0) n = 0;
        if (first > length) return S();
        if (n > length - first) n = length - first;
        if (n == 0) return S();
        if (first == 0 && n == length) return s;
        return S(static_cast<const C*>(s) + first, n);
    }
    template <class S> static S Right(const S& s, int n) {
        const int length = s.GetLength();
        if (n < 0) n = 0;
        return n >= length ? s : Mid(s, length - n, n);
    }
    template <class S, class V> static S From(V value) {
        S s;
        s.Set(value);
        return s;
    }
    template <class S, class T> static S Plus(const S& a, const T& b) {
        S r(a);
        r += b;
        return r;
    }
};

} // namespace xe_base
