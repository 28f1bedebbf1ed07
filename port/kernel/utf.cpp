// The layer's one UTF-8 / UTF-16 converter (xeport/utf.h).
#include <xeport/utf.h>

#include <cstdint>

namespace xeport {

namespace {

// Growing string output.
template <class T> struct StringSink {
    // Text is appended: what the string held before stays in front.
    std::basic_string<T>& s;
    void Put(T c) { s += c; }
    void PutRun(const unsigned char* from, size_t k) {
        for (size_t i = 0; i < k; ++i)
            s += (T)from[i];
    }
};

// The caller's buffer while it has room, after that only the count, so that a
// size query or a short buffer builds no text of its own.
template <class T> struct BufferSink {
    T* p;
    size_t room;
    size_t n = 0;
    void Put(T c) {
        // The count goes on past the room, so n ends as the length the whole text needs.
        if (n < room) p[n] = c;
        ++n;
    }
    // The comparison comes first because n may exceed room, and the unsigned difference would then
    // wrap to a huge number.
    size_t Room() const { return n < room ? room - n : 0; }
    // A size query has no buffer to point into, and past the room there is
    // nothing to point at: only a run that fits is addressed.
    void PutRun(const unsigned char* from, size_t k) {
        const size_t fit = k < Room() ? k : Room();
        if (fit) {
            T* d = p + n;
            for (size_t i = 0; i < fit; ++i)
                d[i] = (T)from[i];
        }
        n += k;
    }
};

// Strict decoding stops with false at the first malformed sequence, leaving what came before it in
// the sink. Otherwise each malformed part becomes one U+FFFD and decoding goes on behind it.
template <class Sink> bool DecodeUtf8(std::string_view text, Sink& out, bool strict) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const uint32_t c = s[i];
        if (c < 0x80) {
            size_t j = i + 1;
            while (j < n && s[j] < 0x80)
                ++j;
            out.PutRun(s + i, j - i);
            i = j;
            continue;
        }
        // Well-formed two- and three-byte forms (the BMP but for the bounds of E0
        // and ED) in one step.
        if (i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            // C0 and C1 could only start overlong forms, so they fall through to the invalid case
            // below. As an example, C3 A9 gives 3 << 6 | 0x29 = U+00E9.
            if (c >= 0xC2 && c <= 0xDF) {
                out.Put((char16_t)((c & 0x1F) << 6 | (s[i + 1] & 0x3F)));
                i += 2;
                continue;
            }
            if (i + 2 < n && c >= 0xE1 && c <= 0xEF && c != 0xED && (s[i + 2] & 0xC0) == 0x80) {
                out.Put((char16_t)((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F)));
                i += 3;
                continue;
            }
        }
        int need;
        uint32_t cp;
        // The first continuation byte's range rules out overlong forms, surrogates
        // and values above U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            if (strict) return false;
            out.Put(u'\xFFFD');
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        while (got < need && j < n) {
            const unsigned char b = s[j];
            if (b < lo || b > hi) break;
            // The narrowed range holds for the first continuation byte alone; later ones may be
            // anything from 80 to BF.
            lo = 0x80;
            hi = 0xBF;
            cp = (cp << 6) | (b & 0x3F);
            ++j;
            ++got;
        }
        if (got < need) {
            if (strict) return false;
            out.Put(u'\xFFFD');
            // The byte that broke the sequence is not consumed: E2 82 41 gives one U+FFFD for the
            // first two bytes and then the letter A.
            i = j;
            continue;
        }
        // Above the BMP a surrogate pair is needed: U+1F600 leaves 0xF600, whose upper part 0x3D
        // gives D83D and whose lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.Put((char16_t)(0xD800 + (cp >> 10)));
            out.Put((char16_t)(0xDC00 + (cp & 0x3FF)));
        } else {
            out.Put((char16_t)cp);
        }
        i = j;
    }
    return true;
}

template <class Sink> bool EncodeUtf8(std::u16string_view s, Sink& out, bool strict) {
    for (size_t i = 0; i < s.size();) {
        const char16_t unit = s[i];
        if (unit < 0x80) {
            out.Put((char)unit);
            ++i;
            continue;
        }
        char32_t c = NextCodePoint(s, &i);
        // A U+FFFD that stands in the text itself is valid. One that comes from any other unit is
        // taken as the sign of a malformed surrogate.
        if (c == 0xFFFD && unit != 0xFFFD && strict) return false;
        // The branches write everything but the last byte, which has the same form for all lengths
        // and follows below. U+20AC becomes E2 82 here and AC after it.
        if (c < 0x800) {
            out.Put((char)(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.Put((char)(0xE0 | (c >> 12)));
            out.Put((char)(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.Put((char)(0xF0 | (c >> 18)));
            out.Put((char)(0x80 | ((c >> 12) & 0x3F)));
            out.Put((char)(0x80 | ((c >> 6) & 0x3F)));
        }
        out.Put((char)(0x80 | (c & 0x3F)));
    }
    return true;
}

} // namespace

bool Utf8ToUtf16(std::string_view s, std::u16string& out, bool strict) {
    StringSink<char16_t> sink{out};
    return DecodeUtf8(s, sink, strict);
}

bool Utf16ToUtf8(std::u16string_view s, std::string& out, bool strict) {
    StringSink<char> sink{out};
    return EncodeUtf8(s, sink, strict);
}

// Returns the units needed, which may exceed room, and writes no terminating zero. A null out
// makes this a size query. After a strict failure the count covers only the part before the fault,
// so ok has to be looked at first.
size_t Utf8ToUtf16(std::string_view s, char16_t* out, size_t room, bool strict, bool* ok) {
    BufferSink<char16_t> sink{out, out ? room : 0};
    const bool good = DecodeUtf8(s, sink, strict);
    if (ok) *ok = good;
    return sink.n;
}

// Bytes are stored one by one, so a short buffer can end inside a character: with room 2, U+20AC
// leaves E2 82 and the result is 3.
size_t Utf16ToUtf8(std::u16string_view s, char* out, size_t room, bool strict, bool* ok) {
    BufferSink<char> sink{out, out ? room : 0};
    const bool good = EncodeUtf8(s, sink, strict);
    if (ok) *ok = good;
    return sink.n;
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // Enough for every input: no UTF-8 sequence, not even a malformed byte, yields more units than
    // it has bytes.
    out.reserve(s.size());
    Utf8ToUtf16(s, out, false);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    // Exact for ASCII only; a unit can take three bytes, and then the string grows further.
    out.reserve(s.size());
    Utf16ToUtf8(s, out, false);
    return out;
}

} // namespace xeport
