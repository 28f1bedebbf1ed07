// Xe_AString: 8-bit text as a handle to one pooled, reference-counted buffer, the
// twin of Xe_WString with bytes in place of UTF-16 code units.
//
// The bytes carry no code page of their own; every conversion names one (0: the
// process locale code page). Positions and lengths count bytes, also in double-byte
// text. Double-byte awareness: Find, ReverseFind, the substring Replace and the set
// trims follow the run-time locale's multibyte code page (a match never starts on a
// trail byte); CompareNoCase, the case members, Findi, the "true" test and the
// character Replace skip the trail bytes of the locale code page's lead bytes.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "XeBaseLib/Xe_BaseDefs.h"
#include "XeBaseLib/Xe_BufferPool.h"
#include "XeBaseLib/Xe_ObjList.h"

class Xe_AString;
class Xe_Buffer;

class XE_BASE_API Xe_AStringHandler : public Xe_ItemHandler<Xe_AString> {
public:
    Xe_AStringHandler();
    void _AssignItem(void* target, const void* source) override;
    // Unsigned bytes: -1, 0 or 1; empty equals empty and orders first.
    int _CompareItem(const void* a, const void* b) override;
};

class XE_BASE_API Xe_AString {
public:
    typedef Xe_BufferData Xe_AStringData;

    constexpr Xe_AString() : m_pchData(nullptr) {}
    Xe_AString(const Xe_AString& s);
    Xe_AString(Xe_AString&& s) noexcept : m_pchData(s.m_pchData) { s.m_pchData = nullptr; }
    Xe_AString(const char* text, int n = -1) : m_pchData(nullptr) { Set(text, n); }
    explicit Xe_AString(const WCHAR* text, int n = -1, unsigned int codePage = 0)
        : m_pchData(nullptr) {
        Set(text, n, codePage);
    }
    Xe_AString(char c, int n);
    ~Xe_AString() { Release(); }
    void Empty() { Release(); }

    // ---- buffer access
    int GetLength() const;
    int GetAllocLength() const;
    int IsEmpty() const { return !m_pchData || !m_pchData[0]; }
    operator const char*() const { return m_pchData; }
    char GetAt(int i) const;
    char operator[](int i) const { return GetAt(i); }
    void SetAt(int i, char c);
    char* GetSafeBuffer(int n);
    void FreeExtra(int n);

    // ---- assignment
    Xe_AString& Set(const Xe_AString& s);
    // Exactly n bytes, zero bytes included (n < 0: up to the terminator).
    Xe_AString& Set(const char* text, int n = -1);
    // UTF-16 converted to the code page (room for 3 bytes a character).
    Xe_AString& Set(const WCHAR* text, int n = -1, unsigned int codePage = 0);
    Xe_AString& Set(int value);
    Xe_AString& Set(double value);
    Xe_AString& operator=(const Xe_AString& s) { return Set(s); }
    Xe_AString& operator=(Xe_AString&& s) noexcept;
    Xe_AString& operator=(const char* text) { return Set(text, -1); }
    Xe_AString& operator=(const WCHAR* text) { return Set(text, -1, 0); }
    // One byte, length 1 even for the zero byte.
    Xe_AString& operator=(char c) { return Set(&c, 1); }
    Xe_AString& operator=(int value) { return Set(value); }
    Xe_AString& operator=(double value) { return Set(value); }

    // ---- comparison and case
    // Unsigned bytes: -1, 0 or 1.
    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    // Only the ASCII letters change; trail bytes are skipped.
    Xe_AString& MakeUpper();
    Xe_AString& MakeLower();
    Xe_AString& MakeReverse();

    // ---- search: a byte index, or -1
    int Find(char c, int start = 0) const;
    int Find(const char* s, int start = 0) const;
    int Findi(const char* s, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set) const;

    // ---- trimming
    Xe_AString& TrimLeft();
    Xe_AString& TrimRight();
    Xe_AString& Trim();
    Xe_AString& TrimLeft(char c);
    Xe_AString& TrimRight(char c);
    Xe_AString& TrimLeft(const char* set);
    Xe_AString& TrimRight(const char* set);
    Xe_AString& TrimBrace(int decode);

    // ---- editing
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char c);
    int Insert(int i, char c);
    int Insert(int i, const char* s);
    int Delete(int i, int n);

    // ---- parts of the text
    Xe_AString Left(int n) const;
    Xe_AString Right(int n) const;
    Xe_AString Mid(int first, int n) const;
    Xe_AString Mid(int first) const;

    // ---- numbers
    int ToInteger() const;
    double ToDouble() const;
    static Xe_AString FromInteger(int value);
    static Xe_AString FromDouble(double value);

    // ---- appending
    Xe_AString& operator+=(const Xe_AString& s);
    Xe_AString& operator+=(const char* s);
    // Converted to the locale code page.
    Xe_AString& operator+=(const WCHAR* s);
    Xe_AString& operator+=(char c);
    Xe_AString& operator+=(WCHAR c);
    Xe_AString& operator+=(int value);
    Xe_AString& operator+=(double value);

    // ---- formatting: the engine of Xe_WString in 8-bit characters ("%s" takes a
    // wide string, converted to the locale code page; "%hs" an 8-bit one).
    const char* Formatv(const char* format, va_list args);
    const char* Format(const char* format, ...);
    // As Xe_WString's, except that a negative value that rounds to zero keeps its
    // "-" in NumFormat.
    int NumFormat(double x, int grouping, int decimals);
    int NumFormatExp(double x, int grouping, int decimals);
    int ExponentFormat(double x, int decimals);

    // ---- codecs, as Xe_WString's on bytes. Numeric references are written in the
    // locale code page; the quoting members and UnQuoteStr step over the trail
    // byte of a double-byte character.
    Xe_AString EncodeXml() const;
    Xe_AString DecodeXml() const;
    Xe_AString& DecodeXml(const Xe_AString& s);
    Xe_AString& DecodeXml(const char* text, int n);
    // A shared copy when nothing needs encoding.
    Xe_AString EncodeUrl() const;
    Xe_AString DecodeUrl() const;
    Xe_AString& DecodeUrl(const Xe_AString& s);
    Xe_AString& DecodeUrl(const char* text, int n);
    Xe_Buffer DecodeBase64() const;
    Xe_AString QuoteStr(char quote) const;
    Xe_AString SingleQuoteStr(char quote) const;
    Xe_AString UnQuoteStr() const;
    int MaskStr(Xe_AString value, Xe_AString mask);
    int IsNumber() const;
    int IsString() const;
    // Bytes from 0x80 on pass, so double-byte characters do.
    int IsName() const;

    // ---- code pages
    // Sets the string to n bytes of text (n < 0: up to the terminator) converted from
    // fromCodePage to toCodePage; gives the new length. Equal code pages copy.
    int ConvertCodePageFrom(unsigned int toCodePage, const char* text, int n,
                            unsigned int fromCodePage);

    // ---- pooled objects and list items
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size);
    static void InitWithMemory(Xe_AString* p);
    static void FreeWithMemory(Xe_AString* p);

    static Xe_AString _XeNullString;
    static Xe_AStringHandler _XeAStringHandler;

protected:
    Xe_AStringData* GetData() const;
    void AllocBuffer(int n);
    void Release();
    static void Release(Xe_AStringData* data);
    static void FreeData(Xe_AStringData* data);
    void ConcatInPlace(const char* text, int n);
    void _DecodeXml(const char* text, int n);
    void _DecodeUrl(const char* text, int n);

    char* m_pchData;

private:
    void AppendWide(const WCHAR* text, int n, unsigned int codePage);
};

// A new string: the left operand (sharing its buffer when it is a string) with the
// right one appended.
XE_BASE_API Xe_AString operator+(const Xe_AString& a, const Xe_AString& b);
XE_BASE_API Xe_AString operator+(const Xe_AString& a, const char* b);
XE_BASE_API Xe_AString operator+(const char* a, const Xe_AString& b);
