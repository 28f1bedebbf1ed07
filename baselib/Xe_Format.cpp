// The library's own printf engine, one template for both string widths, the number
// display members and the debug output built on it. Nothing here depends on the C
// library's locale: the point is always ".".
//
// Arguments are read with va_arg of their real types: int for d, i, c and the "*"
// width and precision, unsigned for u, x, X and o (16-bit with "h"; "ll" reads 64
// bits), double for e, E, f, g and G, pointers for s and p.
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <xeport/debug.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeBaseLib/Xe_Format.h"
#include "baselib/Xe_NumText.h"
#include "baselib/Xe_StrCore.h"
#include "XeBaseLib/Xe_WString.h"

namespace {

using xe_base::XE_NUMTEXT_MAX_PRECISION;
using xe_base::XE_NUMTEXT_ROOM;

// The string class of a character width.
template <class C>
using StringOf = std::conditional_t<std::is_same_v<C, WCHAR>, Xe_WString, Xe_AString>;

// Writes the formatted text into a buffer of its own (so an argument may point into
// the string being formatted), growing it geometrically from 256 characters. When
// the pool refuses more room, what did not fit is dropped.
template <class C> class Writer {
public:
    using Core = xe_base::Xe_StrCore<C>;

    Writer() { Reserve(256); }
    ~Writer() { Core::Release(m_p); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Put(C c) {
        if (m_n < m_room || Reserve(m_n + 1)) m_p[m_n++] = c;
    }
    void Fill(C c, long long count) {
        if (count <= 0 || !Reserve(m_n + count)) return;
        for (long long i = 0; i < count; ++i) m_p[m_n++] = c;
    }
    template <class T> void Text(const T* s, int n) {
        if (n <= 0 || !Reserve(m_n + (long long)n)) return;
        for (int i = 0; i < n; ++i) m_p[m_n++] = (C)(std::make_unsigned_t<T>)s[i];
    }
    // Hands the text over: terminated, its length the terminated length.
    C* Finish() {
        if (!m_p) return nullptr;
        m_p[m_n] = 0;
        Core::FreeExtra(m_p, -1);
        C* p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    bool Reserve(long long need) {
        if (need <= m_room) return true;
        if (m_failed) return false;
        long long room = m_room * 2LL;
        if (room < need) room = need;
        const long long most = (INT_MAX - 64) / (long long)sizeof(C);
        if (room > most) room = need;
        C* d = room <= most ? Core::GetSafeBuffer(m_p, (int)room) : nullptr;
        if (!d) {
            m_failed = true;
            return false;
        }
        m_room = (int)room;
        return true;
    }

    C* m_p = nullptr;
    int m_n = 0;
    int m_room = 0;
    bool m_failed = false;
};

struct Conversion {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    char plus = 0; // '+' or ' ' for non-negative signed numbers
    long long width = -1;
    int precision = -1; // -1: none given
    char size = 0;      // 'h', 'l' or 'L' (64-bit, written "ll")
};

// Saturating decimal digits of a width or precision.
template <class C> int ReadNumber(const C*& f) {
    long long v = 0;
    for (; *f >= '0' && *f <= '9'; ++f)
        if (v < INT_MAX) v = v * 10 + (*f - '0');
    return v > INT_MAX ? INT_MAX : (int)v;
}

// The conversion's text, its sign character and prefix, and how it is padded.
template <class C>
void Emit(Writer<C>& w, const Conversion& s, char sign, const char* prefix, long long zeros,
          const C* body, int n, bool numeric) {
    const int prefixLength = prefix ? (int)std::strlen(prefix) : 0;
    const long long total = (sign ? 1 : 0) + prefixLength + zeros + n;
    const long long pad = s.width > total ? s.width - total : 0;
    if (pad && !s.left && !(numeric && s.zero)) w.Fill(' ', pad);
    if (sign) w.Put((C)sign);
    w.Text(prefix, prefixLength);
    // Zero padding goes behind the sign and the "0x" of the alternate form.
    if (pad && !s.left && numeric && s.zero) w.Fill('0', pad);
    w.Fill('0', zeros);
    w.Text(body, n);
    if (pad && s.left) w.Fill(' ', pad);
}

template <class C>
void EmitAscii(Writer<C>& w, const Conversion& s, char sign, const char* prefix, long long zeros,
               const char* text, int n, bool numeric) {
    C body[XE_NUMTEXT_ROOM];
    for (int i = 0; i < n; ++i) body[i] = (C)(unsigned char)text[i];
    Emit(w, s, sign, prefix, zeros, body, n, numeric);
}

char SignOf(bool negative, const Conversion& s) {
    return negative ? '-' : s.plus;
}

// Digits of v in base (8, 10 or 16), the most significant first.
int IntDigits(unsigned long long v, unsigned base, bool upper, char* out) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char rev[24];
    int n = 0;
    do {
        rev[n++] = digits[v % base];
        v /= base;
    } while (v);
    for (int i = 0; i < n; ++i) out[i] = rev[n - 1 - i];
    return n;
}

template <class C> void Integer(Writer<C>& w, const Conversion& s, C conv, va_list& ap) {
    bool negative = false;
    unsigned long long m;
    if (conv == 'd' || conv == 'i') {
        long long v = s.size == 'L' ? va_arg(ap, long long) : va_arg(ap, int);
        if (s.size == 'h') v = (short)v;
        negative = v < 0;
        m = negative ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    } else {
        m = s.size == 'L' ? va_arg(ap, unsigned long long) : va_arg(ap, unsigned);
        if (s.size == 'h') m = (unsigned short)m;
    }
    const unsigned base = conv == 'o' ? 8 : conv == 'x' || conv == 'X' ? 16 : 10;
    char text[24];
    int n = IntDigits(m, base, conv == 'X', text);
    long long zeros = s.precision > n ? s.precision - n : 0;
    const char* prefix = nullptr;
    if (s.alternate && base == 16 && m != 0) prefix = conv == 'X' ? "0X" : "0x";
    if (s.alternate && base == 8 && zeros == 0 && text[0] != '0') zeros = 1;
    const bool isSigned = conv == 'd' || conv == 'i';
    EmitAscii(w, s, isSigned ? SignOf(negative, s) : 0, prefix, zeros, text, n, true);
}

template <class C> void Floating(Writer<C>& w, const Conversion& s, C conv, va_list& ap) {
    const double x = va_arg(ap, double);
    char text[XE_NUMTEXT_ROOM];
    bool negative = false;
    int n;
    const int precision =
        s.precision > XE_NUMTEXT_MAX_PRECISION ? XE_NUMTEXT_MAX_PRECISION : s.precision;
    if (conv == 'f')
        n = precision < 0 ? xe_base::XeTrimmedFixedText(x, text, negative)
                          : xe_base::XeFixedText(x, 32, precision, text, negative);
    else if (conv == 'e' || conv == 'E')
        n = xe_base::XeExponentText(x, precision < 0 ? 7 : precision + 1, (char)conv, text,
                                    negative);
    else
        n = xe_base::XeGeneralText(x,
                                   precision < 0    ? 15
                                   : precision == 0 ? 1
                                                    : precision,
                                   s.alternate, conv == 'G' ? 'E' : 'e', text, negative);
    EmitAscii(w, s, SignOf(negative, s), nullptr, 0, text, n, true);
}

// The string of "%s" (wide) or "%hs" (8-bit), converted through the locale code
// page when its width differs from the engine's; a precision cuts it.
template <class C, class T> void String(Writer<C>& w, const Conversion& s, const T* text) {
    if (!text) {
        const int n = s.precision >= 0 && s.precision < 6 ? s.precision : 6;
        EmitAscii(w, s, 0, nullptr, 0, "(null)", n, false);
        return;
    }
    // With a precision the text need not be terminated: no more is read than can
    // give that many characters (a wide character gives at least one byte; no code
    // page needs more than four bytes for one UTF-16 code unit).
    long long limit = -1;
    if (s.precision >= 0) limit = sizeof(T) >= sizeof(C) ? s.precision : 4LL * s.precision;
    int length = 0;
    while ((limit < 0 || length < limit) && length < INT_MAX && text[length]) ++length;
    if constexpr (std::is_same_v<C, T>) {
        Emit(w, s, 0, nullptr, 0, text, length, false);
    } else {
        const StringOf<C> converted(text, length, 0);
        int n = converted.GetLength();
        if (s.precision >= 0 && n > s.precision) n = s.precision;
        Emit(w, s, 0, nullptr, 0, static_cast<const C*>(converted), n, false);
    }
}

// "%pA": four address bytes; "%pI": an IPv4 socket address and its port.
template <class C> void Address(Writer<C>& w, const Conversion& s, C kind, const void* p) {
    char text[32];
    int n = 6;
    if (!p) {
        std::memcpy(text, "(null)", 7);
    } else {
        // A socket address: family (2 bytes), port in network order, then the
        // address bytes.
        const BYTE* at = static_cast<const BYTE*>(p);
        const BYTE* a = kind == 'I' ? at + 4 : at;
        n = 0;
        for (int i = 0; i < 4; ++i) {
            if (i) text[n++] = '.';
            n += IntDigits(a[i], 10, false, text + n);
        }
        if (kind == 'I') {
            text[n++] = ':';
            n += IntDigits((unsigned)(at[2] << 8 | at[3]), 10, false, text + n);
        }
    }
    if (s.precision >= 0 && n > s.precision) n = s.precision;
    EmitAscii(w, s, 0, nullptr, 0, text, n, false);
}

template <class C> void Engine(Writer<C>& w, const C* f, va_list& ap) {
    while (*f) {
        if (*f != '%') {
            w.Put(*f++);
            continue;
        }
        ++f;
        Conversion s;
        // Flags, width and precision only where no lowercase letter follows "%".
        if (!(*f >= 'a' && *f <= 'z')) {
            for (;; ++f) {
                if (*f == '-')
                    s.left = true;
                else if (*f == '+')
                    s.plus = '+';
                else if (*f == ' ') {
                    if (s.plus != '+') s.plus = ' ';
                } else if (*f == '#')
                    s.alternate = true;
                else if (*f == '0')
                    s.zero = true;
                else
                    break;
            }
            if (*f == '*') {
                ++f;
                long long v = va_arg(ap, int);
                if (v < 0) {
                    s.left = true;
                    v = -v;
                }
                s.width = v;
            } else if (*f >= '0' && *f <= '9') {
                s.width = ReadNumber(f);
            }
            if (*f == '.') {
                ++f;
                if (*f == '*') {
                    ++f;
                    const int v = va_arg(ap, int);
                    s.precision = v < 0 ? 0 : v;
                } else {
                    s.precision = ReadNumber(f);
                }
            }
        }
        if (*f == 'h' || *f == 'q') {
            s.size = (char)*f++;
        } else if (*f == 'l') {
            s.size = 'l';
            if (*++f == 'l') {
                s.size = 'L';
                ++f;
            }
        }
        if (!*f) break; // an unfinished conversion writes nothing
        const C conv = *f++;
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            Integer(w, s, conv, ap);
            break;
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            Floating(w, s, conv, ap);
            break;
        case 'c': {
            const C c = (C)(BYTE)va_arg(ap, int);
            Emit(w, s, 0, nullptr, 0, &c, 1, false);
            break;
        }
        case 's':
            if (s.size == 'h')
                String(w, s, va_arg(ap, const char*));
            else
                String(w, s, va_arg(ap, const WCHAR*));
            break;
        case 'p': {
            const void* p = va_arg(ap, const void*);
            if (*f == 'A' || *f == 'I') {
                Address(w, s, *f++, p);
            } else {
                char text[24];
                const int n = IntDigits((uintptr_t)p, 16, false, text);
                EmitAscii(w, s, 0, nullptr, 0, text, n, false);
            }
            break;
        }
        default: {
            const C text[2] = {'%', conv};
            Emit(w, s, 0, nullptr, 0, text, conv == '%' ? 1 : 2, false);
            break;
        }
        }
    }
}

// Formats into a new buffer and gives it to p, releasing what p held.
template <class C> C* FormatInto(C*& p, const C* format, va_list args) {
    using Core = xe_base::Xe_StrCore<C>;
    if (!format) {
        Core::Release(p);
        return nullptr;
    }
    Writer<C> w;
    va_list ap;
    va_copy(ap, args);
    Engine(w, format, ap);
    va_end(ap);
    C* text = w.Finish();
    Core::Release(p);
    p = text;
    return p;
}

// ---------------------------------------------------------------------------------
// Number display

bool HasNonZeroDigit(const char* text) {
    for (; *text; ++text)
        if (*text >= '1' && *text <= '9') return true;
    return false;
}

// Lays a number text out anew: the sign, the integer digits (grouped by threes with
// "," when grouping is 1), the decimals of the text, then zeros up to decimals. A
// text in exponent form and the infinity text stay as they are.
int Layout(const char* text, bool minus, int grouping, int decimals, char* out) {
    int n = 0;
    if (minus) out[n++] = '-';
    if (std::strchr(text, 'e') || std::strchr(text, '#')) {
        const int m = (int)std::strlen(text);
        std::memcpy(out + n, text, (size_t)m + 1);
        return n + m;
    }
    const char* point = std::strchr(text, '.');
    const int integer = point ? (int)(point - text) : (int)std::strlen(text);
    for (int i = 0; i < integer; ++i) {
        if (grouping == 1 && i > 0 && (integer - i) % 3 == 0) out[n++] = ',';
        out[n++] = text[i];
    }
    int written = 0;
    if (point) {
        for (const char* d = point; *d; ++d) out[n++] = *d;
        written = (int)std::strlen(point) - 1;
    }
    if (decimals > written) {
        if (!point) out[n++] = '.';
        for (; written < decimals; ++written) out[n++] = '0';
    }
    out[n] = 0;
    return n;
}

int ClampDecimals(int decimals) {
    return decimals > XE_NUMTEXT_MAX_PRECISION ? XE_NUMTEXT_MAX_PRECISION : decimals;
}

// Layout needs the text's room plus the grouping commas and the sign.
constexpr int kLayoutRoom = XE_NUMTEXT_ROOM + 16;

// wideSign: a negative value shows "-" only when its text is not all zeros.
int NumFormatText(double x, int grouping, int decimals, bool wideSign, char* out) {
    decimals = ClampDecimals(decimals);
    char text[XE_NUMTEXT_ROOM];
    bool negative = false;
    if (decimals >= 0) {
        xe_base::XeFixedText(x, 32, decimals, text, negative);
        if (wideSign && !HasNonZeroDigit(text)) negative = false;
    } else if (std::fabs(x) < 1e-10) {
        std::memcpy(text, "0", 2);
    } else {
        xe_base::XeTrimmedFixedText(x, text, negative);
    }
    return Layout(text, negative, grouping, decimals, out);
}

int NumFormatExpText(double x, int grouping, int decimals, char* out) {
    decimals = ClampDecimals(decimals);
    char text[XE_NUMTEXT_ROOM];
    bool negative = false;
    if (decimals >= 0) {
        xe_base::XeFixedText(x, 32, decimals, text, negative);
    } else if (x == 0) {
        std::memcpy(text, "0", 2);
    } else {
        const int e = xe_dblexponent(x);
        if (e > 64 || e < -24)
            xe_base::XeExponentText(x, 7, 'e', text, negative);
        else
            xe_base::XeTrimmedFixedText(x, text, negative);
    }
    return Layout(text, negative, grouping, decimals, out);
}

int ExponentFormatText(double x, int decimals, char* out) {
    bool negative = false;
    char* text = out + 1;
    const int n = xe_base::XeExponentText(x, decimals > 0 ? ClampDecimals(decimals) + 1 : 8, 'e',
                                          text, negative);
    if (negative) {
        out[0] = '-';
        return n + 1;
    }
    std::memmove(out, text, (size_t)n + 1);
    return n;
}

// Replaces the text of p with n ASCII characters; gives the length.
template <class C> int SetAscii(C*& p, const char* text, int n) {
    C* d = xe_base::Xe_StrCore<C>::Prepare(p, n);
    if (!d) return xe_base::Xe_StrCore<C>::Length(p);
    for (int i = 0; i < n; ++i) d[i] = (C)(unsigned char)text[i];
    return n;
}

} // namespace

// ---------------------------------------------------------------------------------
// Xe_WString

const WCHAR* Xe_WString::Formatv(const WCHAR* format, va_list args) {
    return FormatInto(m_pchData, format, args);
}

const WCHAR* Xe_WString::Format(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(m_pchData, format, args);
    va_end(args);
    return m_pchData;
}

const WCHAR* Xe_WString::FormatA(const char* format, ...) {
    const Xe_WString wide(format, -1, 0);
    const WCHAR* wideFormat = !format ? nullptr : wide.m_pchData ? wide.m_pchData : u"";
    va_list args;
    va_start(args, format);
    FormatInto(m_pchData, wideFormat, args);
    va_end(args);
    return m_pchData;
}

int Xe_WString::NumFormat(double x, int grouping, int decimals) {
    char text[kLayoutRoom];
    return SetAscii(m_pchData, text, NumFormatText(x, grouping, decimals, true, text));
}

int Xe_WString::NumFormatExp(double x, int grouping, int decimals) {
    char text[kLayoutRoom];
    return SetAscii(m_pchData, text, NumFormatExpText(x, grouping, decimals, text));
}

int Xe_WString::ExponentFormat(double x, int decimals) {
    char text[kLayoutRoom];
    return SetAscii(m_pchData, text, ExponentFormatText(x, decimals, text));
}

// ---------------------------------------------------------------------------------
// Xe_AString

const char* Xe_AString::Formatv(const char* format, va_list args) {
    return FormatInto(m_pchData, format, args);
}

const char* Xe_AString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(m_pchData, format, args);
    va_end(args);
    return m_pchData;
}

int Xe_AString::NumFormat(double x, int grouping, int decimals) {
    char text[kLayoutRoom];
    return SetAscii(m_pchData, text, NumFormatText(x, grouping, decimals, false, text));
}

int Xe_AString::NumFormatExp(double x, int grouping, int decimals) {
    char text[kLayoutRoom];
    return SetAscii(m_pchData, text, NumFormatExpText(x, grouping, decimals, text));
}

int Xe_AString::ExponentFormat(double x, int decimals) {
    char text[kLayoutRoom];
    return SetAscii(m_pchData, text, ExponentFormatText(x, decimals, text));
}

// ---------------------------------------------------------------------------------
// Debug output

void XeDebugMsg(const WCHAR* format, ...) {
    Xe_WString text;
    va_list args;
    va_start(args, format);
    text.Formatv(format, args);
    va_end(args);
    if (static_cast<const WCHAR*>(text)) OutputDebugStringW(text);
}

void XeDebugMsg2(const char* file, int line) {
    Xe_WString text;
    text.Format(u"%hs(%d): ", file, line);
    OutputDebugStringW(text);
}
