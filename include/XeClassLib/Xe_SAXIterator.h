// The system's XML tokenizer.
//
// Xe_SAXIterator walks UTF-16 or 8-bit text once and reports what it finds to a
// handler derived from Xe_SAXCtxHandler. It is tolerant rather than validating: names
// compare without regard to case, text and attribute text are handed over raw
// (entities undecoded, attributes unsplit), and only an end tag that does not match
// the innermost open element stops it with an error. It keeps its open-element
// stack, content mode and collected raw text between calls, so a caller may feed a
// growing text in pieces: parse, cut off the units consumed, append, parse again.
// A quoted attribute value may hold ">" or "/>" without ending its tag.
//
// Pointers handed to the callbacks point into the text being parsed (or into the
// collected raw text, or for 8-bit text into the iterator's conversion of the piece
// handed over), are valid only during the call and are not terminated at
// the length; lengths are UTF-16 units. White space is tab, line feed, carriage
// return and space.
#pragma once

#include <string>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

// Markup kinds passed to and returned by the scanning members.
enum {
    XE_SAX_PI = 16,      // "<?" ... "?>" (or the first ">")
    XE_SAX_CDATA = 18,   // "<![CDATA[" ... "]]>"
    XE_SAX_DOCTYPE = 32, // "<!DOCTYPE" ... the first ">" after a "]"
    XE_SAX_DECL = 33,    // any other "<!" ... ">"
    XE_SAX_START = 48,   // start tag ... ">"
    XE_SAX_EMPTY = 49,   // empty-element tag ... "/>"
    XE_SAX_COMMENT = 153 // "<!--" ... "-->"
};

// Content modes, the result of OnBeginElement. Any other value acts as normal.
enum {
    XE_SAX_MODE_NORMAL = 0,
    XE_SAX_MODE_RAW = 1, // inner markup and text collected and given to OnText at the end
    XE_SAX_MODE_SKIP = 2 // contents not reported at all
};

class XE_CLASS_API Xe_SAXCtxHandler {
public:
    explicit Xe_SAXCtxHandler(int value = 0) : m_nValue(value) {}
    Xe_SAXCtxHandler(const Xe_SAXCtxHandler& other) = default;
    Xe_SAXCtxHandler& operator=(const Xe_SAXCtxHandler& other) = default;
    virtual ~Xe_SAXCtxHandler();

    // The callbacks, in this order. Results are ignored except OnBeginElement's
    // (the content mode); a non-zero stop from OnEndElement ends the Parse call.

    // The code page of the encoding declared in 8-bit text (8-bit entry only).
    virtual int OnGetCodePage(unsigned int codePage) = 0;
    // A processing instruction, the XML declaration included.
    virtual int OnXmlElement(const Xe_WString& name, const WCHAR* text, int length) = 0;
    // "<!DOCTYPE ...>": the text behind the name's separator up to the closing ">".
    virtual int OnDocType(const Xe_WString& name, const WCHAR* text, int length) = 0;
    // "<name .../>"; attributes null with length 0 when there are none.
    virtual int OnSingleElement(const Xe_WString& name, const WCHAR* attributes, int length) = 0;
    // "<name ...>"; gives the content mode.
    virtual int OnBeginElement(const Xe_WString& name, const WCHAR* attributes, int length) = 0;
    // The end of an element (the innermost open name).
    virtual int OnEndElement(const Xe_WString& name, int& stop) = 0;
    // White space at the start or end of a text run (or a run of white space only).
    virtual int OnSpace(const WCHAR* text, int length) = 0;
    // The rest of a text run; in raw mode the collected inner text in one piece.
    virtual int OnText(const WCHAR* text, int length) = 0;
    // A CDATA section's contents.
    virtual int OnCData(const WCHAR* text, int length) = 0;
    // A comment's contents.
    virtual int OnComment(const WCHAR* text, int length) = 0;

    int GetValue() const { return m_nValue; }

protected:
    int m_nValue; // never read by the tokenizer
};

class XE_CLASS_API Xe_SAXIterator {
public:
    // The handler is not owned.
    explicit Xe_SAXIterator(Xe_SAXCtxHandler* handler);
    Xe_SAXIterator(const Xe_SAXIterator& other);
    Xe_SAXIterator& operator=(const Xe_SAXIterator& other);
    ~Xe_SAXIterator();

    // Tokenizes count units of text (stopping early at a null character). Gives 0
    // for a null text or a count of 0 or less; -1 without a handler or on an end tag
    // that matches no open element; otherwise the units consumed: up to the end of
    // the last complete token plus the white space behind it. Text after the last
    // token is delivered but not counted, so an incremental caller passes it again.
    int Parse(const WCHAR* text, int count);
    // 8-bit text: the encoding its declaration names (told to OnGetCodePage), else
    // the code page given (0: the locale code page), tokenized as ParseBytes does;
    // the result counts units of the converted text.
    int Parse(const char* text, int length, unsigned int codePage);
    // 8-bit text in the code page given (0: the locale code page), without looking
    // for a declaration. UTF-8 and the one-byte code pages that keep ASCII are
    // tokenised as bytes, converting only what is handed over (bytes set, the result
    // counts bytes); other code pages are converted first (the result counts units).
    int ParseBytes(const char* text, int length, unsigned int codePage, bool& bytes);

    int GetDepth() const { return m_nDepth; }
    int GetMode() const { return m_nMode; }

    // Offset of the "<" directly in front of the first occurrence of tag in at most
    // length bytes of text; -1 when none; -2 for a null argument or a length below 1.
    static int FindTag_A(const char* tag, const char* text, int length);
    // 1 and the name when the text holds an XML declaration with an "encoding"
    // pseudo-attribute, else 0.
    static int GetCharSet_A(const char* text, int length, Xe_AString& name);

protected:
    // Length of the name at p (behind "<" or "</"); 0 when p starts no name or the
    // name runs into the end of the text.
    int GetTagName(const WCHAR* p, int count);
    // Where markup of the given kind ends, looking at most count units behind text:
    // the index of the closing sequence's first character, with end just behind it;
    // -1 when not within count. May change kind 48 to 49. name is not used.
    int FindBeginTagPos(const WCHAR* name, const WCHAR* text, int count, int& kind, int& end);

    Xe_SAXCtxHandler* m_pHandler; // not owned
    int m_nDepth;                 // open elements
    // Names of the open elements, innermost last, one after another in one buffer
    // that only grows, so opening and closing an element makes and frees nothing;
    // m_openEnds[k] is where the k-th name ends.
    std::u16string m_openNames;
    std::vector<int> m_openEnds;
    int m_nMode;                  // current content mode
    int m_nModeDepth;             // depth at which mode 1 or 2 was set
    Xe_WString m_strCollected;    // raw text gathered in mode 1

private:
    template <class C> int Tokenize(const C* text, int count);
    // The units of a piece of the text being tokenised: the piece itself for UTF-16,
    // else converted into m_units (valid until the next piece).
    const WCHAR* Units(const WCHAR* p, int n, int& m);
    const WCHAR* Units(const char* p, int n, int& m);
    void DeliverRun(const WCHAR* text, int n);
    void Collect(const WCHAR* text, int n);
    const Xe_WString& NameOf(const WCHAR* p, int n);
    void PushOpen(const Xe_WString& name);

    // Recently seen names, so repeated tags share one string buffer; the length
    // beside each spares asking the string for it on every tag.
    enum { NAME_CACHE = 64 };
    struct CachedName {
        Xe_WString name;
        int length = -1;
    };
    CachedName m_names[NAME_CACHE];
    unsigned int m_nUnitsCodePage = 65001; // of the 8-bit text being tokenised
    std::u16string m_units;
};
