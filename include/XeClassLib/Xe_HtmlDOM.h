// Xe_HtmlDOM reads HTML, which is rarely well-formed, into the document tree
// (Xe_DOMElemList, Xe_DOMElement). It knows a few element classes by their whole
// names (any case): raw-text elements (script, pre, style), empty elements (br,
// li, meta, link, img, area, input, spacer), elements whose end tag may be left out
// (p, small), and tables with rows and cells whose ends follow from the table
// around them. An element whose end is missing takes the rest of the text and is
// marked by its kind. Text is kept raw (not entity-decoded). The document finds the
// character set a META element declares, converts 8-bit HTML with it, and sets or
// adds that META element. Xe_DOMElemList::Save writes the tree.
#pragma once

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_WString.h"
#include "XeClassLib/Xe_XmlDOM.h"

// Node kinds the HTML reader adds to the document tree's.
enum {
    XE_HTML_VOID = 32,        // br, li, meta, link, img, area, input, spacer
    XE_HTML_OPEN = 50,        // an element of kind 48, 64 or 96 whose end tag is missing
    XE_HTML_RAW = 64,         // script, pre, style: the content is never parsed
    XE_HTML_OPTIONAL = 80,    // p, small: ended by their end tag or the next one of the name
    XE_HTML_OPTIONAL_OPEN = 81, // kind 80 whose end is missing
    XE_HTML_TABLE = 96,       // table
    XE_HTML_ROW = 97,         // tr
    XE_HTML_CELL = 98         // td
};

class XE_CLASS_API Xe_HtmlDOM : public Xe_DOMElemList {
public:
    // nested: an element's content is parsed into child nodes (else it is stored as
    // the element's text); keepText: text runs are stored raw, white space and
    // comments included (else text is trimmed, blank runs and comments dropped). The
    // second argument is not used.
    explicit Xe_HtmlDOM(int nested = 1, int unused = 1, int keepText = 1);
    // Share the top-level items, copy the settings.
    Xe_HtmlDOM(const Xe_HtmlDOM& other);
    Xe_HtmlDOM& operator=(const Xe_HtmlDOM& other);
    ~Xe_HtmlDOM();

    unsigned int GetCodePage() const { return m_nCodePage; }
    void SetCodePage(unsigned int codePage) { m_nCodePage = codePage; }
    int GetKeepText() const { return m_bKeepText; }
    int GetNested() const { return m_bNested; }

    // 8-bit HTML: the charset a META element declares chooses the code page (a name
    // the table lacks leaves it as it is); without one the code page given, else
    // the locale code page. Converted and loaded as below.
    int Load(const char* text, int length, unsigned int codePage);
    // Appends to the top level; 1, or 0 for no text or an unterminated comment.
    int Load(const WCHAR* text, int length);
    // Parses into list, whose parent element is parent (may be null).
    int Load(Xe_DOMElemList* list, const WCHAR* text, int length, Xe_DOMElement* parent);

    // Sets CONTENT "text/html; charset=" and the code page's charset name on the
    // first META with HTTP-EQUIV "Content-type" (any case) of a HEAD element at the
    // top level or inside a top-level HTML element: 1. Without one, and with add
    // set, appends such a META to each of those HEADs: 0. The document's code page
    // does not change.
    int SetCharSet(unsigned int codePage, int add);

    // The kind of a tag name: its class, 48 for other names, 0 (no tag) for a name
    // holding a code unit above 0x7F.
    int FindTagStyle(const WCHAR* name, int length);
    // Length of the tag name at p (behind "<"); 0 when p starts no tag.
    int GetTagName(const WCHAR* p, int count);
    // Where a start tag ends, looking at most count units behind text: a comment at
    // "-->", otherwise at "/>" (kind becomes 49), "?>" for kind 16, or ">"; an
    // embedded comment is skipped. The index of the closing sequence, end behind
    // it; -1 when not found.
    int FindBeginTagPos(const WCHAR* name, const WCHAR* text, int count, int& kind, int& end);
    // Where the content of an element ends: of kind 48, 64 or 96 (FindTagEndPos), 80
    // (FindOptionTagEndPos), 97 or 98 (FindTrTdTagEndPos). The content length, with
    // end the length up to and with the closing tag's ">" (count when it is
    // missing); -1 when nothing ends it; 0 with end 0 for kinds 32 and 49.
    int FindTagEndPos(const WCHAR* name, const WCHAR* content, int count, int& kind, int& end);
    int FindOptionTagEndPos(const WCHAR* name, const WCHAR* content, int count, int& kind, int& end);
    int FindTrTdTagEndPos(const WCHAR* name, const WCHAR* content, int count, int& kind, int& end);

protected:
    // As the XML tokenizer's, without regard to case.
    static int FindTag_A(const char* tag, const char* text, int length);
    // Index of the first ">" outside comments; -1 when none.
    static int FindPairTag_A(const char* text, int length);
    // 1 and the name of the first META that names a charset (quoted or not), else 0.
    static int GetCharSet_A(const char* text, int length, Xe_AString& name);

    unsigned int m_nCodePage;
    int m_bKeepText;
    int m_bNested;

private:
    struct Parser;
};
