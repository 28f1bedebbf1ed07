/*
 * Implements a byte string over m_pchData, a pointer to terminated text with a reference-counted
 * header; null stands for the empty string. Much of the work goes to Xe_StrCore<char>, while the
 * double-byte, code-page and number handling is done here. Code that edits in place first asks
 * GetSafeBuffer for a writable buffer, tests it for null and writes through the returned pointer.
 * Where the text may end up shorter than the buffer's recorded length, FreeExtra then settles that
 * length. Wide text comes in through AppendWide, which converts straight into the tail of the
 * string.
 */
#include "XeBaseLib/Xe_AString.h"

#include <cstring>

#include <xeport/crtlocale.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "baselib/Xe_NumText.h"
#include "baselib/Xe_StrCore.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "baselib/Xe_StrPool.h"
#include "XeBaseLib/Xe_WString.h"

using Core = xe_base::Xe_StrCore<char>;

namespace {

// Each comparison counts as 0 or 1, so 37 gives 1 - 0 = 1, -5 gives 0 - 1 = -1 and 0 gives 0.
inline int Sign(int v) {
    return (v > 0) - (v < 0);
}

// One character of double-byte text as the multibyte searches see it: a lead byte
// of the run-time locale's code page with its trail byte, or a single byte.
inline int CharAt(const char* p, int i, int& size) {
    const int c = (BYTE)p[i];
    // A lead byte right before the terminator counts as a single byte, so a caller that steps by
    // size can't jump over the end of the text.
    if (xe_ismbblead(c) && p[i + 1]) {
        size = 2;
        // Lead byte in the high half, trail byte in the low: 0x81 0x40 becomes 0x8140. The BYTE
        // casts keep values above 0x7F from turning negative here.
        return c << 8 | (BYTE)p[i + 1];
    }
    size = 1;
    return c;
}

} // namespace

// ---------------------------------------------------------------------------------
// The handler and pooled objects

Xe_AStringHandler::Xe_AStringHandler() : Xe_ItemHandler("Xe_AString", 128) {}

void Xe_AStringHandler::_AssignItem(void* target, const void* source) {
    xe_base::XeAssignItem<Xe_AString>(target, source);
}

int Xe_AStringHandler::_CompareItem(const void* a, const void* b) {
    return static_cast<const Xe_AString*>(a)->Compare(*static_cast<const Xe_AString*>(b));
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so callers have to test the pointer.
void* Xe_AString::operator new(size_t size) noexcept {
    return xe_base::XePoolNew(_XeAStringHandler.m_pool, size);
}

void Xe_AString::operator delete(void* p, size_t size) {
    xe_base::XePoolDelete(_XeAStringHandler.m_pool, p, size);
}

void Xe_AString::InitWithMemory(Xe_AString* p) {
    xe_base::XeInitWithMemory(p);
}

void Xe_AString::FreeWithMemory(Xe_AString* p) {
    xe_base::XeFreeWithMemory(p);
}

// ---------------------------------------------------------------------------------
// Construction and buffer access

Xe_AString::Xe_AString(const Xe_AString& s) : m_pchData(nullptr) {
    Core::Share(m_pchData, s.m_pchData);
}

Xe_AString::Xe_AString(char c, int n) : m_pchData(nullptr) {
    if (c == 0 || n <= 0) return;
    // Just the n characters are filled in here; the terminator is left to Prepare.
    if (char* d = Core::Prepare(m_pchData, n)) std::memset(d, c, (size_t)n);
}

Xe_AString& Xe_AString::operator=(Xe_AString&& s) noexcept {
    if (this != &s) {
        Release();
        m_pchData = s.m_pchData;
        // The reference moves over without a change of its count, so the source must forget the
        // pointer or both strings would release it.
        s.m_pchData = nullptr;
    }
    return *this;
}

Xe_AString::Xe_AStringData* Xe_AString::GetData() const {
    return Core::Header(m_pchData);
}

void Xe_AString::AllocBuffer(int n) {
    if (!Core::Alloc(m_pchData, n)) m_pchData = nullptr;
}

void Xe_AString::Release() {
    Core::Release(m_pchData);
}

// Drops one reference and frees the block when none is left; null is ignored.
void Xe_AString::Release(Xe_AStringData* data) {
    if (data && data->Release() <= 0) FreeData(data);
}

void Xe_AString::FreeData(Xe_AStringData* data) {
    // FreeBuffer finds the owner itself: an arena piece goes back to its arena, a capacity that
    // matches a size class to that pool, anything else to CoTaskMemFree.
    Xe_BufferPool::FreeBuffer(data);
}

int Xe_AString::GetLength() const {
    return Core::Length(m_pchData);
}

int Xe_AString::GetAllocLength() const {
    return Core::Capacity(m_pchData);
}

char Xe_AString::GetAt(int i) const {
    return i >= 0 && i < GetLength() ? m_pchData[i] : 0;
}

void Xe_AString::SetAt(int i, char c) {
    // The index must lie inside the present text: SetAt never lengthens the string, and the
    // terminator can't be overwritten.
    if (i < 0 || i >= GetLength()) return;
    if (char* d = GetSafeBuffer(-1)) d[i] = c;
}

char* Xe_AString::GetSafeBuffer(int n) {
    return Core::GetSafeBuffer(m_pchData, n);
}

// Callers pass -1 after a routine has left terminated text of unknown length in the buffer, or a
// length to cut back to.
void Xe_AString::FreeExtra(int n) {
    Core::FreeExtra(m_pchData, n);
}

void Xe_AString::ConcatInPlace(const char* text, int n) {
    Core::Concat(m_pchData, text, n);
}

// ---------------------------------------------------------------------------------
// Assignment

Xe_AString& Xe_AString::Set(const Xe_AString& s) {
    Core::Share(m_pchData, s.m_pchData);
    return *this;
}

Xe_AString& Xe_AString::Set(const char* text, int n) {
    // Without text there is no terminator to measure, so this pair clears the string. Null text
    // with a length of zero or more goes on to Assign.
    if (n < 0 && !text) {
        Release();
        return *this;
    }
    Core::Assign(m_pchData, text, n);
    return *this;
}

// Appends n wide characters by converting them directly behind the present text. If the conversion
// fails in the first room it is tried once more in a larger one; if that fails too, the old text
// is restored.
void Xe_AString::AppendWide(const WCHAR* text, int n, unsigned int codePage) {
    const int length = GetLength();
    // Tells a string that had a buffer from a null one, so that a failure can put back the right
    // state.
    const bool hadBuffer = m_pchData != nullptr;
    // Three bytes hold any character of any code page but the stateful ones (the
    // ISO-2022 and HZ families), whose shift sequences may need more.
    const long long rooms[] = {3LL * n, 8LL * n + 16};
    // For n = 10 the rooms are 30 and then 96 bytes. They are computed as long long, so a large n
    // can't wrap before the limit below is tested.
    for (long long room : rooms) {
        if (room > INT_MAX - 64 - length) break;
        char* d = GetSafeBuffer(length + (int)room);
        if (!d) break;
        if (XeToAscii(d + length, (int)room, text, n, codePage) > 0) {
            // The recorded length still includes the whole room, so it is cut to what the
            // conversion wrote.
            FreeExtra(-1);
            return;
        }
    }
    // GetSafeBuffer may already have raised the length; cutting back to the old one drops a
    // partial conversion.
    if (hadBuffer)
        FreeExtra(length);
    else
        Release();
}

Xe_AString& Xe_AString::Set(const WCHAR* text, int n, unsigned int codePage) {
    if (n < 0) n = xe_strlenW(text);
    // The old text goes first, so null text, a zero length or a failed conversion each leave the
    // string empty.
    Release();
    if (n > 0 && text) AppendWide(text, n, codePage);
    return *this;
}

Xe_AString& Xe_AString::Set(int value) {
    // The longest value, -2147483648, takes 11 characters and a terminator.
    char text[16];
    const int n = xe_base::XeIntText(value, text);
    return Set(text, n);
}

Xe_AString& Xe_AString::Set(double value) {
    char text[80];
    const int n = xe_base::XeDoubleText(value, text);
    return Set(text, n);
}

// ---------------------------------------------------------------------------------
// Comparison and case

int Xe_AString::Compare(const char* s) const {
    return Sign(xe_strcmpA(m_pchData, s));
}

// Hands on the result of xe_stricmpA as it is, where Compare reduces its own to -1, 0 or 1; rely
// on the sign only.
int Xe_AString::CompareNoCase(const char* s) const {
    return xe_stricmpA(m_pchData, s);
}

Xe_AString& Xe_AString::MakeUpper() {
    if (char* d = GetSafeBuffer(-1)) xe_struprA(d);
    return *this;
}

Xe_AString& Xe_AString::MakeLower() {
    if (char* d = GetSafeBuffer(-1)) xe_strlwrA(d);
    return *this;
}

Xe_AString& Xe_AString::MakeReverse() {
    if (char* d = GetSafeBuffer(-1)) xe_strrevA(d);
    return *this;
}

// ---------------------------------------------------------------------------------
// Search

int Xe_AString::Find(char c, int start) const {
    start = Core::SearchStart(m_pchData, start);
    if (start < 0) return -1;
    // A search for the zero character finds the terminator: in "abc" from 1, two characters
    // remain, so the result is 1 + 2 = 3.
    if (c == 0) return start + Core::TermLength(m_pchData + start);
    // The cast keeps a character above 0x7F from reaching the search as a negative number.
    const char* hit = xe_strchrA(m_pchData + start, (BYTE)c);
    // The index counts from the beginning of the text, not from start.
    return hit ? (int)(hit - m_pchData) : -1;
}

int Xe_AString::Find(const char* s, int start) const {
    return Core::FindText(m_pchData, s, start, xe_strstrA);
}

int Xe_AString::Findi(const char* s, int start) const {
    return Core::FindText(m_pchData, s, start, xe_stristrA);
}

int Xe_AString::ReverseFind(char c) const {
    if (!m_pchData) return -1;
    if (c == 0) return Core::TermLength(m_pchData);
    const char* hit = xe_strrchrA(m_pchData, (BYTE)c);
    return hit ? (int)(hit - m_pchData) : -1;
}

int Xe_AString::FindOneOf(const char* set) const {
    // An empty string may have no buffer, so the search must not be given its pointer.
    if (GetLength() == 0) return -1;
    const char* hit = xe_strpbrkA(m_pchData, set);
    return hit ? (int)(hit - m_pchData) : -1;
}

// ---------------------------------------------------------------------------------
// Trimming

Xe_AString& Xe_AString::TrimLeft() {
    Core::TrimLeftIf(m_pchData, Core::IsWhite);
    return *this;
}

Xe_AString& Xe_AString::TrimRight() {
    Core::TrimRightIf(m_pchData, Core::IsWhite);
    return *this;
}

Xe_AString& Xe_AString::Trim() {
    return TrimLeft().TrimRight();
}

Xe_AString& Xe_AString::TrimLeft(char c) {
    Core::TrimLeftIf(m_pchData, [c](char x) { return x == c; });
    return *this;
}

Xe_AString& Xe_AString::TrimRight(char c) {
    Core::TrimRightIf(m_pchData, [c](char x) { return x == c; });
    return *this;
}

Xe_AString& Xe_AString::TrimLeft(const char* set) {
    if (!set || !set[0] || GetLength() == 0) return *this;
    // CharAt sets size anew for each character, so i passes a double-byte character in one step
    // and a trail byte is never compared on its own.
    int i = 0, size = 1;
    while (m_pchData[i] && xe_strchrA(set, CharAt(m_pchData, i, size))) i += size;
    Core::CutLeft(m_pchData, i);
    return *this;
}

Xe_AString& Xe_AString::TrimRight(const char* set) {
    if (!set || !set[0] || GetLength() == 0) return *this;
    // The trailing run starts behind the last character that is not in the set.
    int run = -1, size = 1;
    // The scan runs forward because a byte seen from the end may be a trail byte or a character of
    // its own. For "a b  " and a set holding a blank, run is 1, falls back to -1 at b, then
    // becomes 3, and the cut leaves "a b".
    for (int i = 0; m_pchData[i]; i += size) {
        if (xe_strchrA(set, CharAt(m_pchData, i, size))) {
            if (run < 0) run = i;
        } else {
            run = -1;
        }
    }
    if (run >= 0) Core::CutRight(m_pchData, run);
    return *this;
}

Xe_AString& Xe_AString::TrimBrace(int decode) {
    if (GetLength() == 0) return *this;
    Trim();
    if (char* d = GetSafeBuffer(-1)) {
        xe_trimbraceA(d, decode);
        // The braces were trimmed in the raw buffer, so the recorded length has to be brought into
        // line with the text.
        FreeExtra(-1);
    }
    return *this;
}

// ---------------------------------------------------------------------------------
// Editing

int Xe_AString::Replace(char from, char to) {
    const int length = GetLength();
    // Equal characters count as no replacement, so the result is 0 even where the character
    // occurs.
    if (length == 0 || from == to) return 0;
    char* d = GetSafeBuffer(-1);
    if (!d) return 0;
    int count = 0;
    for (int i = 0; i < length; ++i) {
        // Read before d[i] may change: whether a trail byte follows depends on the original byte.
        const int c = (BYTE)d[i];
        if (d[i] == from) {
            d[i] = to;
            ++count;
        }
        // The trail byte of a double-byte character is never replaced.
        if (XeIsLeadByte(c)) ++i;
    }
    return count;
}

int Xe_AString::Replace(const char* from, const char* to) {
    return Core::ReplaceText(m_pchData, from, to, xe_strstrA);
}

int Xe_AString::Remove(char c) {
    return Core::Remove(m_pchData, c);
}

int Xe_AString::Insert(int i, char c) {
    // c has no terminator behind it, so the length of 1 must be given.
    return Core::Insert(m_pchData, i, &c, 1);
}

int Xe_AString::Insert(int i, const char* s) {
    return Core::Insert(m_pchData, i, s, Core::TermLength(s));
}

int Xe_AString::Delete(int i, int n) {
    return Core::Delete(m_pchData, i, n);
}

// ---------------------------------------------------------------------------------
// Parts of the text

Xe_AString Xe_AString::Mid(int first, int n) const {
    return Core::Mid(*this, first, n);
}

Xe_AString Xe_AString::Mid(int first) const {
    // From 2 in a text of 5 the count is 3. A negative first passes the full length, since
    // subtracting it would ask for more than the text holds; a first beyond the end passes a
    // negative count.
    return Mid(first, first < 0 ? GetLength() : GetLength() - first);
}

Xe_AString Xe_AString::Left(int n) const {
    return Mid(0, n);
}

Xe_AString Xe_AString::Right(int n) const {
    return Core::Right(*this, n);
}

// ---------------------------------------------------------------------------------
// Numbers

int Xe_AString::ToInteger() const {
    if (GetLength() == 0) return 0;
    // The word in any case gives 1, but only as the whole text: "truex" goes to XeParseInt. The
    // length test comes first so that index 4 is at most the terminator.
    if (GetLength() >= 4 && xe_strnicmpA(m_pchData, "true", 4) == 0 && !m_pchData[4]) return 1;
    return xe_base::XeParseInt(m_pchData);
}

double Xe_AString::ToDouble() const {
    if (GetLength() == 0) return 0;
    return xeport::CrtStrtod(m_pchData, nullptr);
}

Xe_AString Xe_AString::FromInteger(int value) {
    return Core::From<Xe_AString>(value);
}

Xe_AString Xe_AString::FromDouble(double value) {
    return Core::From<Xe_AString>(value);
}

// ---------------------------------------------------------------------------------
// Appending

Xe_AString& Xe_AString::operator+=(const Xe_AString& s) {
    ConcatInPlace(s.m_pchData, s.GetLength());
    return *this;
}

Xe_AString& Xe_AString::operator+=(const char* s) {
    ConcatInPlace(s, -1);
    return *this;
}

Xe_AString& Xe_AString::operator+=(const WCHAR* s) {
    const int n = xe_strlenW(s);
    if (n > 0) AppendWide(s, n, 0);
    return *this;
}

Xe_AString& Xe_AString::operator+=(char c) {
    ConcatInPlace(&c, 1);
    return *this;
}

Xe_AString& Xe_AString::operator+=(WCHAR c) {
    // A zero character adds nothing. The address of c serves as a text of length 1, as no
    // terminator follows it.
    if (c) AppendWide(&c, 1, 0);
    return *this;
}

Xe_AString& Xe_AString::operator+=(int value) {
    return *this += FromInteger(value);
}

Xe_AString& Xe_AString::operator+=(double value) {
    return *this += FromDouble(value);
}

Xe_AString operator+(const Xe_AString& a, const Xe_AString& b) {
    return Core::Plus(a, b);
}

Xe_AString operator+(const Xe_AString& a, const char* b) {
    return Core::Plus(a, b);
}

Xe_AString operator+(const char* a, const Xe_AString& b) {
    // Plus takes a string on its left side, so the plain text is wrapped in a temporary one first.
    return Core::Plus(Xe_AString(a, -1), b);
}

// ---------------------------------------------------------------------------------
// Code pages

int Xe_AString::ConvertCodePageFrom(unsigned int toCodePage, const char* text, int n,
                                    unsigned int fromCodePage) {
    if (!text) {
        Release();
        return 0;
    }
    if (n < 0) n = (int)std::strlen(text);
    // Zero stands for the locale's code page on either side. Both are resolved before they are
    // compared, so zero and that page's own number count as the same.
    const unsigned int to = toCodePage ? toCodePage : XeGetLocaleCP();
    const unsigned int from = fromCodePage ? fromCodePage : XeGetLocaleCP();
    if (to == from) {
        // Equal code pages need no conversion, and copying the bytes avoids a round trip through
        // wide text that could change them.
        Set(text, n);
        return GetLength();
    }
    // The wide text is a converted copy, so text may point into this string although Set releases
    // the old buffer before it converts back.
    const Xe_WString wide(text, n, from);
    Set(wide, wide.GetLength(), to);
    return GetLength();
}
