/*
 * Implements a reference-counted wide string whose state here is one pointer, m_pchData, to
 * characters in a pooled buffer with its header in front. Copying and assigning between strings
 * shares the buffer, so code that edits characters in place first asks GetSafeBuffer for one it
 * may write to, then calls FreeExtra when the length may have changed. Much of the work is handed
 * to the Core template, which takes the pointer by reference and can replace it. A null pointer is
 * the empty string. Setters and appenders return the string itself so that calls can be chained.
 */
#include "XeBaseLib/Xe_WString.h"

#include <cstring>

#include <xeport/crtlocale.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "baselib/Xe_NumText.h"
#include "baselib/Xe_StrCore.h"
#include "baselib/Xe_StrPool.h"
#include "XeBaseLib/Xe_StrFunc.h"

using Core = xe_base::Xe_StrCore<WCHAR>;

namespace {

inline int Sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

// ---------------------------------------------------------------------------------
// The handler and pooled objects

Xe_WStringHandler::Xe_WStringHandler() : Xe_ItemHandler("Xe_WString", 128) {}

// Goes through Set, so the target must already be a constructed string; raw memory has to pass
// through InitWithMemory first.
void Xe_WStringHandler::_AssignItem(void* target, const void* source) {
    xe_base::XeAssignItem<Xe_WString>(target, source);
}

// Both pointers must be strings; the result is cut down to -1, 0 or 1.
int Xe_WStringHandler::_CompareItem(const void* a, const void* b) {
    return Sign(
        xe_strcmp2W(*static_cast<const Xe_WString*>(a), *static_cast<const Xe_WString*>(b)));
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so callers have to test the pointer.
void* Xe_WString::operator new(size_t size) noexcept {
    return xe_base::XePoolNew(_XeWStringHandler.m_pool, size);
}

// The size must be the one operator new was given, because it alone decides between the heap and a
// pool slot.
void Xe_WString::operator delete(void* p, size_t size) {
    xe_base::XePoolDelete(_XeWStringHandler.m_pool, p, size);
}

// Constructs over whatever the memory holds and releases nothing, so calling it on a live string
// would lose that string's reference. FreeWithMemory is the counterpart: it runs the destructor
// and leaves the memory itself to the caller.
void Xe_WString::InitWithMemory(Xe_WString* p) {
    xe_base::XeInitWithMemory(p);
}

void Xe_WString::FreeWithMemory(Xe_WString* p) {
    xe_base::XeFreeWithMemory(p);
}

// ---------------------------------------------------------------------------------
// Construction and buffer access

Xe_WString::Xe_WString(const Xe_WString& s) : m_pchData(nullptr) {
    Core::Share(m_pchData, s.m_pchData);
}

Xe_WString::Xe_WString(WCHAR c, int n) : m_pchData(nullptr) {
    // A zero character would end the text at once, so it gives an empty string, as does a count of
    // 0 or less.
    if (c == 0 || n <= 0) return;
    if (WCHAR* d = Core::Prepare(m_pchData, n))
        for (int i = 0; i < n; ++i) d[i] = c;
}

Xe_WString& Xe_WString::operator=(Xe_WString&& s) noexcept {
    // Without this test a self-move would release the buffer and end with null. Otherwise the
    // reference passes over with no change to its count, and the source is left empty.
    if (this != &s) {
        Release();
        m_pchData = s.m_pchData;
        s.m_pchData = nullptr;
    }
    return *this;
}

Xe_WString::Xe_WStringData* Xe_WString::GetData() const {
    return Core::Header(m_pchData);
}

// On failure the pointer is overwritten without a release, so call this only on a string that
// holds no buffer.
void Xe_WString::AllocBuffer(int n) {
    if (!Core::Alloc(m_pchData, n)) m_pchData = nullptr;
}

void Xe_WString::Release() {
    Core::Release(m_pchData);
}

// Gives up one reference; the buffer returns to the pool only when the last one is gone. Null is
// accepted.
void Xe_WString::Release(Xe_WStringData* data) {
    if (data && data->Release() <= 0) FreeData(data);
}

void Xe_WString::FreeData(Xe_WStringData* data) {
    Xe_BufferPool::FreeBuffer(data);
}

int Xe_WString::GetLength() const {
    return Core::Length(m_pchData);
}

int Xe_WString::GetAllocLength() const {
    return Core::Capacity(m_pchData);
}

// An index outside the text reads as 0, so for "ab" both GetAt(2) and GetAt(-1) return 0.
WCHAR Xe_WString::GetAt(int i) const {
    return i >= 0 && i < GetLength() ? m_pchData[i] : 0;
}

void Xe_WString::SetAt(int i, WCHAR c) {
    // The index equal to the length is refused too, which keeps the terminator from being
    // overwritten.
    if (i < 0 || i >= GetLength()) return;
    if (WCHAR* d = GetSafeBuffer(-1)) d[i] = c;
}

WCHAR* Xe_WString::GetSafeBuffer(int n) {
    return Core::GetSafeBuffer(m_pchData, n);
}

void Xe_WString::FreeExtra(int n) {
    Core::FreeExtra(m_pchData, n);
}

void Xe_WString::ConcatInPlace(const WCHAR* text, int n) {
    Core::Concat(m_pchData, text, n);
}

// ---------------------------------------------------------------------------------
// Assignment

Xe_WString& Xe_WString::Set(const Xe_WString& s) {
    Core::Share(m_pchData, s.m_pchData);
    return *this;
}

Xe_WString& Xe_WString::Set(const WCHAR* text, int n) {
    Core::Assign(m_pchData, text, n);
    return *this;
}

Xe_WString& Xe_WString::SetIn(const WCHAR* text, int n, Xe_SlabArena* arena) {
    // A negative n means the text is measured up to its terminator. A null text with a positive n
    // gives n zero characters.
    if (n < 0) n = Core::TermLength(text);
    if (n == 0) {
        Release();
        return *this;
    }
    WCHAR* d;
    if (!Core::AllocIn(d, n, arena)) return *this;
    if (text)
        std::memcpy(d, text, (size_t)n * sizeof(WCHAR));
    else
        std::memset(d, 0, (size_t)n * sizeof(WCHAR));
    // The old buffer goes only after the copy, so text may point into this very string, and a
    // refused allocation above leaves the old value in place.
    Release();
    m_pchData = d;
    return *this;
}

Xe_WString& Xe_WString::Set(const char* text, int n, unsigned int codePage) {
    if (n < 0) n = text ? (int)std::strlen(text) : 0;
    if (n == 0 || !text) {
        Release();
        return *this;
    }
    // One wide character per input byte is enough for UTF-8, where a character never takes more
    // UTF-16 units than bytes. Two bytes forming one accented letter give made = 1, and FreeExtra
    // then cuts the length from 2 to 1.
    WCHAR* d = Core::Prepare(m_pchData, n);
    if (!d) return *this;
    // Text of the first 128 codes reads the same in UTF-8: widened in place of the
    // conversion call (most stream cells are such text).
    if (codePage == 65001) {
        // The bytes are ORed together so that one test after the loop covers them: 0x41 | 0xC3 is
        // 0xC3, not below 0x80, and the text takes the conversion call instead.
        unsigned char high = 0;
        for (int i = 0; i < n; ++i) high |= (unsigned char)text[i];
        if (high < 0x80) {
            for (int i = 0; i < n; ++i) d[i] = (WCHAR)(unsigned char)text[i];
            // This path makes exactly n characters and returns without FreeExtra, so it writes the
            // terminator itself.
            d[n] = 0;
            return *this;
        }
    }
    const int made = XeToUnicode(d, n, text, n, codePage);
    if (made <= 0)
        Release();
    else
        FreeExtra(made);
    return *this;
}

namespace {

// Runs to n inclusive to copy the terminator, so in[n] must be 0 and out needs room for n + 1
// characters. The BYTE cast prevents sign extension.
void Widen(WCHAR* out, const char* in, int n) {
    for (int i = 0; i <= n; ++i) out[i] = (WCHAR)(BYTE)in[i];
}

} // namespace

Xe_WString& Xe_WString::Set(int value) {
    // The longest value, -2147483648, takes 11 characters plus the terminator.
    char text[16];
    const int n = xe_base::XeIntText(value, text);
    if (WCHAR* d = Core::Prepare(m_pchData, n)) Widen(d, text, n);
    return *this;
}

Xe_WString& Xe_WString::Set(double value) {
    char text[80];
    const int n = xe_base::XeDoubleText(value, text);
    if (WCHAR* d = Core::Prepare(m_pchData, n)) Widen(d, text, n);
    return *this;
}

// ---------------------------------------------------------------------------------
// Comparison and case

int Xe_WString::Compare(const WCHAR* s) const {
    return Sign(xe_strcmp2W(m_pchData, s));
}

// Unlike Compare, this hands on the raw result, so test only its sign and not for 1 or -1.
int Xe_WString::CompareNoCase(const WCHAR* s) const {
    return xe_stricmp2W(m_pchData, s);
}

Xe_WString& Xe_WString::MakeUpper() {
    if (WCHAR* d = GetSafeBuffer(-1))
        for (int i = 0, n = GetLength(); i < n; ++i) d[i] = xe_toupperW(d[i]);
    return *this;
}

Xe_WString& Xe_WString::MakeLower() {
    if (WCHAR* d = GetSafeBuffer(-1))
        for (int i = 0, n = GetLength(); i < n; ++i) d[i] = xe_tolowerW(d[i]);
    return *this;
}

// Swaps the case of the ASCII letters and keeps the order of the characters: "aB1" becomes "Ab1".
// The two cases lie 32 codes apart.
Xe_WString& Xe_WString::MakeReverse() {
    if (WCHAR* d = GetSafeBuffer(-1))
        for (int i = 0, n = GetLength(); i < n; ++i) {
            const WCHAR c = d[i];
            if (c >= 'a' && c <= 'z')
                d[i] = (WCHAR)(c - 32);
            else if (c >= 'A' && c <= 'Z')
                d[i] = (WCHAR)(c + 32);
        }
    return *this;
}

// ---------------------------------------------------------------------------------
// Search

int Xe_WString::Find(WCHAR c, int start) const {
    start = Core::SearchStart(m_pchData, start);
    if (start < 0) return -1;
    // The match is tested before the end, so searching for 0 finds the terminator: in "ab" from 0
    // it returns 2.
    for (int i = start;; ++i) {
        if (m_pchData[i] == c) return i;
        if (!m_pchData[i]) return -1;
    }
}

int Xe_WString::Find(const WCHAR* s, int start) const {
    return Core::FindText(m_pchData, s, start, xe_strstrW);
}

int Xe_WString::Findi(const WCHAR* s, int start) const {
    return Core::FindText(m_pchData, s, start, xe_stristrW);
}

// Scans forward once and keeps the latest match, so 'a' in "abca" gives 3. Searching for 0 returns
// the terminator's index, but a string without a buffer gives -1 even then.
int Xe_WString::ReverseFind(WCHAR c) const {
    if (!m_pchData) return -1;
    int found = -1, i = 0;
    for (; m_pchData[i]; ++i)
        if (m_pchData[i] == c) found = i;
    return c == 0 ? i : found;
}

// An empty string gives -1 before the set is looked at; a null set on a non-empty string gives 0.
int Xe_WString::FindOneOf(const WCHAR* set) const {
    if (GetLength() == 0) return -1;
    if (!set) return 0;
    for (int i = 0; m_pchData[i]; ++i)
        if (Core::InSet(set, m_pchData[i])) return i;
    return -1;
}

// ---------------------------------------------------------------------------------
// Trimming

Xe_WString& Xe_WString::TrimLeft() {
    Core::TrimLeftIf(m_pchData, Core::IsWhite);
    return *this;
}

Xe_WString& Xe_WString::TrimRight() {
    Core::TrimRightIf(m_pchData, Core::IsWhite);
    return *this;
}

Xe_WString& Xe_WString::Trim() {
    return TrimLeft().TrimRight();
}

Xe_WString& Xe_WString::TrimLeft(WCHAR c) {
    Core::TrimLeftIf(m_pchData, [c](WCHAR x) { return x == c; });
    return *this;
}

Xe_WString& Xe_WString::TrimRight(WCHAR c) {
    Core::TrimRightIf(m_pchData, [c](WCHAR x) { return x == c; });
    return *this;
}

// A null or empty set trims nothing. The test of x keeps a zero character from counting as a
// member of the set, whatever InSet answers for it.
Xe_WString& Xe_WString::TrimLeft(const WCHAR* set) {
    if (set && set[0])
        Core::TrimLeftIf(m_pchData, [set](WCHAR x) { return x && Core::InSet(set, x); });
    return *this;
}

Xe_WString& Xe_WString::TrimRight(const WCHAR* set) {
    if (set && set[0])
        Core::TrimRightIf(m_pchData, [set](WCHAR x) { return x && Core::InSet(set, x); });
    return *this;
}

Xe_WString& Xe_WString::TrimBrace(int decode) {
    if (GetLength() == 0) return *this;
    // White space goes first so that braces at the ends are what xe_trimbraceW meets. It edits the
    // characters in place, hence the FreeExtra call afterwards to bring the length into line.
    Trim();
    if (WCHAR* d = GetSafeBuffer(-1)) {
        xe_trimbraceW(d, decode);
        FreeExtra(-1);
    }
    return *this;
}

// ---------------------------------------------------------------------------------
// Editing

int Xe_WString::Replace(WCHAR from, WCHAR to) {
    return Core::ReplaceChar(m_pchData, from, to);
}

int Xe_WString::Replace(const WCHAR* from, const WCHAR* to) {
    return Core::ReplaceText(m_pchData, from, to, xe_strstrW);
}

int Xe_WString::Remove(WCHAR c) {
    return Core::Remove(m_pchData, c);
}

int Xe_WString::Insert(int i, WCHAR c) {
    return Core::Insert(m_pchData, i, &c, 1);
}

int Xe_WString::Insert(int i, const WCHAR* s) {
    return Core::Insert(m_pchData, i, s, Core::TermLength(s));
}

int Xe_WString::Delete(int i, int n) {
    return Core::Delete(m_pchData, i, n);
}

// ---------------------------------------------------------------------------------
// Parts of the text

Xe_WString Xe_WString::Mid(int first, int n) const {
    return Core::Mid(*this, first, n);
}

Xe_WString Xe_WString::Mid(int first) const {
    // For "hello", Mid(2) asks for 5 - 2 = 3 characters. A negative start passes the full length,
    // as subtracting it would enlarge the count.
    return Mid(first, first < 0 ? GetLength() : GetLength() - first);
}

Xe_WString Xe_WString::Left(int n) const {
    return Mid(0, n);
}

Xe_WString Xe_WString::Right(int n) const {
    return Core::Right(*this, n);
}

// ---------------------------------------------------------------------------------
// Numbers

int Xe_WString::ToInteger() const {
    if (GetLength() == 0) return 0;
    // Only the whole word counts: the character at index 4 must be the terminator, so "trueish"
    // goes on to XeParseInt. The length test comes first to keep index 4 within the buffer.
    if (GetLength() >= 4 && xe_strnicmp2W(m_pchData, u"true", 4) == 0 && !m_pchData[4]) return 1;
    return xe_base::XeParseInt(m_pchData);
}

double Xe_WString::ToDouble() const {
    if (GetLength() == 0) return 0;
    return xeport::CrtWcstod(m_pchData, nullptr);
}

Xe_WString Xe_WString::FromInteger(int value) {
    return Core::From<Xe_WString>(value);
}

Xe_WString Xe_WString::FromDouble(double value) {
    return Core::From<Xe_WString>(value);
}

// ---------------------------------------------------------------------------------
// Appending

Xe_WString& Xe_WString::operator+=(const Xe_WString& s) {
    ConcatInPlace(s.m_pchData, s.GetLength());
    return *this;
}

Xe_WString& Xe_WString::operator+=(const WCHAR* s) {
    ConcatInPlace(s, -1);
    return *this;
}

Xe_WString& Xe_WString::operator+=(WCHAR c) {
    ConcatInPlace(&c, 1);
    return *this;
}

Xe_WString& Xe_WString::operator+=(const char* s) {
    const int n = s ? (int)std::strlen(s) : 0;
    const int length = GetLength();
    // The limit is written as a subtraction because length + n could overflow before being
    // compared. Text that is too long leaves the string unchanged.
    if (n == 0 || n > INT_MAX / 2 - 64 - length) return *this;
    // Noted before GetSafeBuffer, which may create a buffer. If the conversion fails, a string
    // that had none goes back to null, and one that had text is cut back to its old length.
    const bool hadBuffer = m_pchData != nullptr;
    WCHAR* d = GetSafeBuffer(length + n);
    if (!d) return *this;
    if (XeToUnicode(d + length, n, s, n, 0) <= 0) {
        if (hadBuffer)
            FreeExtra(length);
        else
            Release();
        return *this;
    }
    // The conversion may make fewer characters than the n reserved, so the length has to be set
    // again from the text.
    FreeExtra(-1);
    return *this;
}

Xe_WString& Xe_WString::operator+=(char c) {
    // Through BYTE, a char holding 0xE9 becomes 0x00E9 and not 0xFFE9 where char is signed. No
    // code page is applied, unlike in the overload for char text.
    const WCHAR w = (WCHAR)(BYTE)c;
    ConcatInPlace(&w, 1);
    return *this;
}

Xe_WString& Xe_WString::operator+=(int value) {
    return *this += FromInteger(value);
}

Xe_WString& Xe_WString::operator+=(double value) {
    return *this += FromDouble(value);
}

Xe_WString operator+(const Xe_WString& a, const Xe_WString& b) {
    return Core::Plus(a, b);
}

Xe_WString operator+(const Xe_WString& a, const WCHAR* b) {
    return Core::Plus(a, b);
}

// The left text becomes a temporary string, measured by the -1, so that Plus has a string on its
// left.
Xe_WString operator+(const WCHAR* a, const Xe_WString& b) {
    return Core::Plus(Xe_WString(a, -1), b);
}
