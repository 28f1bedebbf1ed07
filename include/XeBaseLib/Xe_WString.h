// Xe_WString: UTF-16 text as a handle to one pooled, reference-counted buffer.
//
// The object is one pointer: null for the empty string, else the first character
// of a buffer whose header (Xe_BufferData) sits in front of it. Copies share the
// buffer; every member that writes first makes the buffer its own. A zero always
// follows the last character. Positions, lengths and counts are UTF-16 code units.
// Code page 0 means the process locale code page (XeGetLocaleCP). Members throw
// nothing: out-of-range arguments are answered with 0, -1, clamping or nothing.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "XeBaseLib/Xe_BaseDefs.h"
#include "XeBaseLib/Xe_BufferPool.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_StrFunc.h"

class Xe_Buffer;
class Xe_SlabArena;
class Xe_WString;

// Handler of the wide strings held in object lists; its pool holds the strings made
// with new.
class XE_BASE_API Xe_WStringHandler : public Xe_ItemHandler<Xe_WString> {
public:
    Xe_WStringHandler();
    void _AssignItem(void* target, const void* source) override;
    // Code-unit order: -1, 0 or 1; empty equals empty and orders first.
    int _CompareItem(const void* a, const void* b) override;
};

class XE_BASE_API Xe_WString {
public:
    typedef Xe_BufferData Xe_WStringData;

    constexpr Xe_WString() : m_pchData(nullptr) {}
    Xe_WString(const Xe_WString& s);
    Xe_WString(Xe_WString&& s) noexcept : m_pchData(s.m_pchData) { s.m_pchData = nullptr; }
    Xe_WString(const WCHAR* text, int n = -1) : m_pchData(nullptr) { Set(text, n); }
    explicit Xe_WString(const char* text, int n = -1, unsigned int codePage = 0)
        : m_pchData(nullptr) {
        Set(text, n, codePage);
    }
    // n copies of c; empty when c is 0 or n is 0 or less.
    Xe_WString(WCHAR c, int n);
    ~Xe_WString() { Release(); }
    void Empty() { Release(); }

    // ---- buffer access
    int GetLength() const;
    int GetAllocLength() const;
    // 1 when there is no buffer or the first character is 0.
    int IsEmpty() const { return !m_pchData || !m_pchData[0]; }
    operator const WCHAR*() const { return m_pchData; }
    WCHAR GetAt(int i) const;
    WCHAR operator[](int i) const { return GetAt(i); }
    void SetAt(int i, WCHAR c);
    // A writable buffer of this string's own with exactly n characters (n < 0: the
    // current length); null when the string is left without buffer.
    WCHAR* GetSafeBuffer(int n);
    // Fixes the length after direct writes: to n, or the terminated length (n < 0).
    void FreeExtra(int n);

    // ---- assignment
    Xe_WString& Set(const Xe_WString& s);
    // n characters (n < 0: up to the terminator); the text may lie in this string.
    Xe_WString& Set(const WCHAR* text, int n = -1);
    // 8-bit text in a code page converted to UTF-16.
    Xe_WString& Set(const char* text, int n = -1, unsigned int codePage = 0);
    Xe_WString& Set(int value);
    // At most 10 decimals, trailing zeros trimmed; exponent form above 15 digits.
    Xe_WString& Set(double value);
    // As Set(text, n) and DecodeXml(text, n), the buffer taken from arena (a
    // document's) when it gives one, else from the pools. The string is then like
    // any other: copies share the buffer, and its last release hands it back to its
    // chunk on whatever thread.
    Xe_WString& SetIn(const WCHAR* text, int n, Xe_SlabArena* arena);
    Xe_WString& DecodeXmlIn(const WCHAR* text, int n, Xe_SlabArena* arena);
    Xe_WString& operator=(const Xe_WString& s) { return Set(s); }
    Xe_WString& operator=(Xe_WString&& s) noexcept;
    Xe_WString& operator=(const WCHAR* text) { return Set(text, -1); }
    Xe_WString& operator=(const char* text) { return Set(text, -1, 0); }
    // One character, length 1 even for the zero character.
    Xe_WString& operator=(WCHAR c) { return Set(&c, 1); }
    Xe_WString& operator=(int value) { return Set(value); }
    Xe_WString& operator=(double value) { return Set(value); }

    // ---- comparison and case (code units, not collation)
    int Compare(const WCHAR* s) const;
    int CompareNoCase(const WCHAR* s) const;
    Xe_WString& MakeUpper();
    Xe_WString& MakeLower();
    // Swaps the case of the ASCII letters; the order of the characters stays.
    Xe_WString& MakeReverse();

    // ---- search: a character index, or -1
    int Find(WCHAR c, int start = 0) const;
    int Find(const WCHAR* s, int start = 0) const;
    int Findi(const WCHAR* s, int start = 0) const;
    int ReverseFind(WCHAR c) const;
    int FindOneOf(const WCHAR* set) const;

    // ---- trimming (white space: tab, line feed, carriage return, space)
    Xe_WString& TrimLeft();
    Xe_WString& TrimRight();
    Xe_WString& Trim();
    Xe_WString& TrimLeft(WCHAR c);
    Xe_WString& TrimRight(WCHAR c);
    Xe_WString& TrimLeft(const WCHAR* set);
    Xe_WString& TrimRight(const WCHAR* set);
    // Trim, then strip one enclosing pair of quotes (decoding escapes when decode is
    // set) or brackets.
    Xe_WString& TrimBrace(int decode);

    // ---- editing
    int Replace(WCHAR from, WCHAR to);
    int Replace(const WCHAR* from, const WCHAR* to);
    int Remove(WCHAR c);
    int Insert(int i, WCHAR c);
    int Insert(int i, const WCHAR* s);
    int Delete(int i, int n);

    // ---- parts of the text
    Xe_WString Left(int n) const;
    Xe_WString Right(int n) const;
    Xe_WString Mid(int first, int n) const;
    Xe_WString Mid(int first) const;

    // ---- numbers
    // 1 for exactly "true" in any case, else the leading integer (atol rules).
    int ToInteger() const;
    // The leading number, with the run-time locale's decimal separator.
    double ToDouble() const;
    static Xe_WString FromInteger(int value);
    static Xe_WString FromDouble(double value);

    // ---- appending
    Xe_WString& operator+=(const Xe_WString& s);
    Xe_WString& operator+=(const WCHAR* s);
    Xe_WString& operator+=(WCHAR c);
    // Converted from the locale code page.
    Xe_WString& operator+=(const char* s);
    // The byte as one character (bytes of 0x80 and above as U+0080 to U+00FF).
    Xe_WString& operator+=(char c);
    Xe_WString& operator+=(int value);
    Xe_WString& operator+=(double value);

    // ---- formatting: the library's own engine, replacing the text. "%s" takes a
    // wide string and "%hs" an 8-bit one (converted from the locale code page);
    // "%pA" an IPv4 address (4 bytes, network order) and "%pI" an IPv4 socket
    // address; "ll" reads a 64-bit integer. Give the character pointer.
    const WCHAR* Formatv(const WCHAR* format, va_list args);
    const WCHAR* Format(const WCHAR* format, ...);
    // The 8-bit format converted from the locale code page, then the wide engine.
    const WCHAR* FormatA(const char* format, ...);
    // Fixed decimals ("," between thousands when grouping is 1; negative decimals:
    // up to 10, trimmed); gives the new length. A negative value that rounds to
    // zero shows no "-".
    int NumFormat(double x, int grouping, int decimals);
    // As NumFormat, with exponent form for very large and very small values when
    // decimals is negative.
    int NumFormatExp(double x, int grouping, int decimals);
    // Exponent form with decimals + 1 significant digits (8 when decimals <= 0).
    int ExponentFormat(double x, int decimals);

    // ---- codecs. The members giving a string leave this one unchanged; those
    // giving a reference set it.
    // "<", ">", "&", both quotes, tab, line feed, carriage return and space as
    // entities; a shared copy when nothing needs escaping.
    Xe_WString EncodeXml() const;
    // The five named entities and numeric references (decimal, "x" hexadecimal);
    // anything else stays as text. A reference to character 0 ends the text.
    Xe_WString DecodeXml() const;
    Xe_WString& DecodeXml(const Xe_WString& s);
    // n characters of text (n < 0: up to the terminator).
    Xe_WString& DecodeXml(const WCHAR* text, int n);
    // Percent-encoding of the text in the locale code page; 0-9, A-Z, a-z and
    // "!$'()*._" stay.
    Xe_WString EncodeUrl() const;
    // "%" and two hexadecimal digits become the byte; "+" stays.
    Xe_WString DecodeUrl() const;
    Xe_WString& DecodeUrl(const Xe_WString& s);
    Xe_WString& DecodeUrl(const WCHAR* text, int n);
    // The bytes of the Base64 text, read in codePage (0: the locale code page).
    Xe_Buffer DecodeBase64(unsigned int codePage = 0) const;
    // Between quotes ("'" when quote is "'", else '"'), the quote and backslash
    // escaped with a backslash; empty stays empty.
    Xe_WString QuoteStr(WCHAR quote) const;
    // Between quotes, the quote inside doubled.
    Xe_WString SingleQuoteStr(WCHAR quote) const;
    // Without the opening quote, a closing one in the last place, and the
    // backslashes of escapes; a shared copy when the text starts with no quote.
    Xe_WString UnQuoteStr() const;
    // The mask with each "@" replaced by the next character of value (a space once
    // value is used up); gives the new length.
    int MaskStr(Xe_WString value, Xe_WString mask);
    // 1 for an optional sign followed by digits and points only, else 0.
    int IsNumber() const;
    // 1 for a quoted text whose closing quote (if any) stands last, else 0.
    int IsString() const;
    // 1 for letters, digits, "_" and characters from 0x80 on, not starting with a
    // digit, else 0.
    int IsName() const;

    // ---- pooled objects and list items
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size);
    static void InitWithMemory(Xe_WString* p);
    static void FreeWithMemory(Xe_WString* p);

    static Xe_WString _XeNullString;
    static Xe_WStringHandler _XeWStringHandler;

protected:
    Xe_WStringData* GetData() const;
    // A new buffer for n characters, stored without releasing the old one.
    void AllocBuffer(int n);
    void Release();
    static void Release(Xe_WStringData* data);
    static void FreeData(Xe_WStringData* data);
    void ConcatInPlace(const WCHAR* text, int n);
    void _DecodeXml(const WCHAR* text, int n);
    void _DecodeUrl(const WCHAR* text, int n);

    WCHAR* m_pchData;
};

// A new string: the left operand (sharing its buffer when it is a string) with the
// right one appended.
XE_BASE_API Xe_WString operator+(const Xe_WString& a, const Xe_WString& b);
XE_BASE_API Xe_WString operator+(const Xe_WString& a, const WCHAR* b);
XE_BASE_API Xe_WString operator+(const WCHAR* a, const Xe_WString& b);

inline bool operator==(const Xe_WString& a, const Xe_WString& b) {
    return xe_strcmp2W(a, b) == 0;
}
inline bool operator!=(const Xe_WString& a, const Xe_WString& b) {
    return xe_strcmp2W(a, b) != 0;
}
inline bool operator==(const Xe_WString& a, const WCHAR* b) {
    return xe_strcmp2W(a, b) == 0;
}
