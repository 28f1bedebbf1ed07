/*
 * Turns HTML text, in which end tags may be missing, into a list of DOM elements, and can read or
 * write the character set declared in it. Loading from bytes first looks for a charset in a META
 * tag, converts the text with the code page kept in m_nCodePage and hands it to the wide-character
 * Load, where Parser does the work. Parser reads a start tag, then cuts out the content with one
 * of three end scans, chosen by the class of the tag. m_bNested decides whether content becomes
 * child elements or stays text, and m_bKeepText whether outer blanks and comments are kept.
 */
#include "XeClassLib/Xe_HtmlDOM.h"

#include <vector>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

bool IsSpace(WCHAR c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsSpaceA(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(WCHAR c) {
    return c >= u'0' && c <= u'9';
}

bool IsAlnum(WCHAR c) {
    return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

WCHAR Fold(WCHAR c) {
    return c >= u'A' && c <= u'Z' ? (WCHAR)(c + 32) : c;
}

char FoldA(char c) {
    return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c;
}

// n units of a against b without regard to ASCII case; tag names the reader
// accepts hold no other letters.
bool SameNoCase(const WCHAR* a, const WCHAR* b, int n) {
    for (int i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// The byte goes through unsigned char, so that one above 0x7F is not sign-extended into a
// different unit. Up to n units are read from both sides without looking for a terminator, so the
// caller checks the length first.
bool SameNoCase(const WCHAR* a, const char* b, int n) {
    for (int i = 0; i < n; ++i)
        if (Fold(a[i]) != (WCHAR)(unsigned char)FoldA(b[i])) return false;
    return true;
}

bool SameNoCaseA(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i)
        if (FoldA(a[i]) != FoldA(b[i])) return false;
    return true;
}

bool StartsComment(const WCHAR* p, int left) {
    return left >= 4 && p[0] == u'<' && p[1] == u'!' && p[2] == u'-' && p[3] == u'-';
}

// Index of "-->" at or after from, -1 when it does not fit within count.
int FindCommentEnd(const WCHAR* t, int from, int count) {
    for (int j = from; j + 2 < count; ++j)
        if (t[j] == u'-' && t[j + 1] == u'-' && t[j + 2] == u'>') return j;
    return -1;
}

struct TagClass {
    const char* name;
    int length;
    int kind;
};

// The kind decides how the end of an element is found, see Parser::End. An ASCII name that is not
// listed is an ordinary element, for which FindTagEndPos counts the nesting.
constexpr TagClass kTagClasses[] = {
    {"script", 6, XE_HTML_RAW},  {"pre", 3, XE_HTML_RAW},        {"style", 5, XE_HTML_RAW},
    {"br", 2, XE_HTML_VOID},     {"li", 2, XE_HTML_VOID},        {"meta", 4, XE_HTML_VOID},
    {"link", 4, XE_HTML_VOID},   {"img", 3, XE_HTML_VOID},       {"area", 4, XE_HTML_VOID},
    {"input", 5, XE_HTML_VOID},  {"spacer", 6, XE_HTML_VOID},    {"p", 1, XE_HTML_OPTIONAL},
    {"small", 5, XE_HTML_OPTIONAL}, {"table", 5, XE_HTML_TABLE}, {"tr", 2, XE_HTML_ROW},
    {"td", 2, XE_HTML_CELL},
};

// "<" name followed by white space or ">" at j (a start tag of that name).
bool StartTagAt(const WCHAR* t, int count, int j, const WCHAR* name, int n) {
    // behind is the index after the name, 3 for "<td>" at 0. It must lie inside the text, so a
    // name that runs to the very end is no tag.
    const int behind = j + 1 + n;
    return behind < count && t[j] == u'<' && SameNoCase(t + j + 1, name, n) && (IsSpace(t[behind]) || t[behind] == u'>');
}

// "</" name followed by white space or ">" at j; end gets the length up to and
// with the next ">" (count when there is none).
template <class Name>
bool EndTagAt(const WCHAR* t, int count, int j, Name name, int n, int& end) {
    const int behind = j + 2 + n;
    if (behind >= count || t[j] != u'<' || t[j + 1] != u'/' || !SameNoCase(t + j + 2, name, n))
        return false;
    if (!IsSpace(t[behind]) && t[behind] != u'>') return false;
    // Set only after the name has matched, so a failed test leaves the caller's end alone. For
    // "</td> x" at 0 the result is 5.
    end = count;
    for (int k = behind; k < count; ++k) {
        if (t[k] == u'>') {
            end = k + 1;
            break;
        }
    }
    return true;
}

} // namespace

// ---- construction

Xe_HtmlDOM::Xe_HtmlDOM(int nested, int, int keepText)
    : m_nCodePage(XeGetLocaleCP()), m_bKeepText(keepText), m_bNested(nested) {}

Xe_HtmlDOM::Xe_HtmlDOM(const Xe_HtmlDOM& other)
    : Xe_DOMElemList(other), m_nCodePage(other.m_nCodePage), m_bKeepText(other.m_bKeepText),
      m_bNested(other.m_bNested) {}

Xe_HtmlDOM& Xe_HtmlDOM::operator=(const Xe_HtmlDOM& other) {
    Xe_DOMElemList::operator=(other);
    m_nCodePage = other.m_nCodePage;
    m_bKeepText = other.m_bKeepText;
    m_bNested = other.m_bNested;
    return *this;
}

Xe_HtmlDOM::~Xe_HtmlDOM() {}

// ---- tag names and the ends of markup

int Xe_HtmlDOM::FindTagStyle(const WCHAR* name, int length) {
    if (!name || length <= 0) return 0;
    for (const TagClass& c : kTagClasses)
        if (c.length == length && SameNoCase(name, c.name, length)) return c.kind;
    // An unlisted ASCII name such as "div" is an ordinary element. A name with other letters gives
    // 0, and the parser then treats its "<" as text.
    for (int i = 0; i < length; ++i)
        if (name[i] > 0x7F) return 0;
    return XE_DOM_ELEMENT;
}

// Gives the length of the name at p, the unit behind a "<", or 0 when this is no tag. A digit or a
// "/" in first place gives 0, so "a <3" and an end tag that no scan has consumed stay text.
int Xe_HtmlDOM::GetTagName(const WCHAR* p, int count) {
    if (!p || count <= 0 || IsDigit(p[0])) return 0;
    if (count >= 3 && p[0] == u'!' && p[1] == u'-' && p[2] == u'-') return 3;
    if (count >= 5 && SameNoCase(p, "table", 5)) return 5;
    if (count >= 8 && SameNoCase(p, "!doctype", 8)) return 8;
    for (int i = 0; i < count; ++i) {
        const WCHAR c = p[i];
        if (IsSpace(c) || c == u'>') return i;
        if (IsAlnum(c) || c == u':' || c >= 0x80 || (i == 0 && c == u'?')) continue;
        return 0;
    }
    return 0;
}

// Looks for the end of a start tag in the text behind its name and returns the index of the
// closing mark, with end just after it. kind is also an output: for " a=1/>" the result is 4, end
// is 6 and kind becomes XE_DOM_EMPTY.
int Xe_HtmlDOM::FindBeginTagPos(const WCHAR*, const WCHAR* text, int count, int& kind, int& end) {
    if (!text || count <= 0) return -1;
    if (kind == XE_DOM_COMMENT) {
        const int at = FindCommentEnd(text, 0, count);
        if (at >= 0) end = at + 3;
        return at;
    }
    for (int i = 0; i < count; ++i) {
        const WCHAR c = text[i];
        if (c == u'<' && StartsComment(text + i, count - i)) {
            // The search starts behind the four units of "<!--", so its own dashes are not taken
            // for the close: "<!-->" is still open.
            const int close = FindCommentEnd(text, i + 4, count);
            if (close < 0) return -1;
            i = close + 2;
        } else if (c == u'/' && i + 1 < count && text[i + 1] == u'>') {
            kind = XE_DOM_EMPTY;
            end = i + 2;
            return i;
        } else if (c == u'?' && kind == XE_DOM_DECL && i + 1 < count && text[i + 1] == u'>') {
            end = i + 2;
            return i;
        } else if (c == u'>') {
            end = i + 1;
            return i;
        }
    }
    return -1;
}

// Returns the index of the end tag in content, which is also the length of the content, and sets
// end behind that tag; -1 means there is none. Nested elements of the same name are counted: for
// "a<div>b</div>c</div>" and "div", the end tag at 7 only lowers level to 0, and the one at 14 is
// returned with end 20.
int Xe_HtmlDOM::FindTagEndPos(const WCHAR* name, const WCHAR* content, int count, int& kind,
                              int& end) {
    end = 0;
    if (kind == XE_HTML_VOID || kind == XE_DOM_EMPTY) return 0;
    if (!name || !content || count <= 0) return -1;
    const int n = xe_strlenW(name);
    // Raw content is not interpreted: the first end tag of the name counts, even inside a comment
    // or behind another start tag of that name.
    if (kind == XE_HTML_RAW) {
        for (int j = 0; j < count; ++j)
            if (content[j] == u'<' && EndTagAt(content, count, j, name, n, end)) return j;
        return -1;
    }
    int level = 0;
    for (int j = 0; j < count; ++j) {
        if (content[j] != u'<') continue;
        if (StartsComment(content + j, count - j)) {
            const int close = FindCommentEnd(content, j + 4, count);
            if (close < 0) return -1;
            j = close + 2;
        } else if (EndTagAt(content, count, j, name, n, end)) {
            if (level == 0) return j;
            --level;
            j = end - 1;
        } else if (StartTagAt(content, count, j, name, n)) {
            int k = j + 1 + n;
            while (k < count && content[k] != u'>') ++k;
            if (k >= count) continue; // not a tag: the reader takes it as text
            // A tag closed by "/>" has no end tag of its own, so it opens no level.
            if (content[k - 1] != u'/') ++level;
            j = k;
        }
    }
    // Inner end tags have written to end on the way, so it is reset for the failure result.
    end = 0;
    return -1;
}

// The shared scan of the elements whose end tag may be left out: p and small end
// at their end tag or the next start tag of their name; rows and cells also before
// a "</table".
namespace {

struct OptionalEnd {
    Xe_HtmlDOM& dom;
    bool table;

    // Returns the content length like FindTagEndPos, but counts no nesting, because a second start
    // tag of the name is itself an end. For "one<p>two" and "p" the result is 3.
    int Find(const WCHAR* name, const WCHAR* content, int count, int& kind, int& end) {
        end = 0;
        if (kind == XE_HTML_VOID || kind == XE_DOM_EMPTY) return 0;
        if (!name || !content || count <= 0) return -1;
        const int n = xe_strlenW(name);
        for (int j = 0; j < count; ++j) {
            if (content[j] != u'<') continue;
            if (StartsComment(content + j, count - j)) {
                const int close = FindCommentEnd(content, j + 4, count);
                if (close < 0) return -1;
                j = close + 2;
                continue;
            }
            if (EndTagAt(content, count, j, name, n, end)) return j;
            if (StartTagAt(content, count, j, name, n) ||
                (table && EndTagAt(content, count, j, "table", 5, end))) {
                // The tag that ends the element is left for the reader, so end stays at its start;
                // only the element's own end tag is consumed. This overwrites the value that
                // EndTagAt stored for "</table".
                end = j;
                return j;
            }
            // A table with its end tag is passed over whole when it stands inside a cell;
            // otherwise its cells would end the outer one.
            j = Skip(content, count, j);
        }
        end = 0;
        return -1;
    }

    // Behind the markup at j that is passed over whole (declarations, processing
    // instructions, elements of kinds 48 and 96 with their content), less one; j
    // itself for anything else.
    int Skip(const WCHAR* t, int count, int j) {
        const WCHAR* name = t + j + 1;
        const int left = count - j - 1;
        const int n = dom.GetTagName(name, left);
        if (n == 0) return j;
        int kind = name[0] == u'?' ? XE_DOM_DECL : name[0] == u'!' ? XE_DOM_DOCTYPE : dom.FindTagStyle(name, n);
        if (kind != XE_DOM_DECL && kind != XE_DOM_DOCTYPE && kind != XE_DOM_ELEMENT && kind != XE_HTML_TABLE)
            return j;
        int end = 0;
        const int kindBefore = kind;
        if (dom.FindBeginTagPos(name, name + n, left - n, kind, end) < 0) return j;
        const int behind = j + 1 + n + end;
        if (kindBefore == XE_DOM_DECL || kindBefore == XE_DOM_DOCTYPE || kind == XE_DOM_EMPTY)
            return behind - 1;
        // A terminated copy is needed, because name points into the running text and FindTagEndPos
        // measures its argument with xe_strlenW.
        const Xe_WString tag(name, n);
        int contentEnd = 0;
        // An element without its end cannot be passed over whole: only its start tag.
        if (dom.FindTagEndPos(tag, t + behind, count - behind, kind, contentEnd) < 0) return behind - 1;
        return behind + contentEnd - 1;
    }
};

} // namespace

int Xe_HtmlDOM::FindOptionTagEndPos(const WCHAR* name, const WCHAR* content, int count, int& kind,
                                    int& end) {
    return OptionalEnd{*this, false}.Find(name, content, count, kind, end);
}

int Xe_HtmlDOM::FindTrTdTagEndPos(const WCHAR* name, const WCHAR* content, int count, int& kind,
                                  int& end) {
    return OptionalEnd{*this, true}.Find(name, content, count, kind, end);
}

// ---- the parser

// Iterative over the nesting of elements, so deep documents cost no stack. Each
// frame scans one run of text into one list.
struct Xe_HtmlDOM::Parser {
    // t points into the caller's text, which must stay alive until Run returns; i and textStart
    // count from t.
    struct Frame {
        Xe_DOMElemList* list;
        const WCHAR* t;
        int n;
        int i;         // scan position
        int textStart; // start of the text since the last markup
    };

    Xe_HtmlDOM& dom;
    std::vector<Frame> stack;
    // Becomes 0 only when a comment is not closed; elements without an end leave it at 1.
    int result = 1;

    // Without m_bKeepText, "  hi " becomes "hi", and a run of blanks between two tags gives no
    // node.
    void AddText(Xe_DOMElemList* list, const WCHAR* t, int a, int b) {
        if (!dom.m_bKeepText) {
            while (a < b && IsSpace(t[a])) ++a;
            while (b > a && IsSpace(t[b - 1])) --b;
        }
        if (b <= a) return;
        Xe_DOMElement node;
        node.SetKind(XE_DOM_TEXT);
        node.SetText(t + a, b - a);
        list->Add(node);
    }

    // The element's content as children (a new frame) or as its text.
    void Content(Xe_DOMElemList* list, Xe_DOMElement& element, int kind, const WCHAR* t, int n) {
        // Raw content stays text even in nested mode, so a script is not taken apart into
        // elements.
        const bool parse = dom.m_bNested && kind != XE_HTML_RAW;
        if (!parse && n > 0) element.SetText(t, n);
        // The element is added before its children are read, and the new frame fills the list of
        // the stored item, not that of the caller's local element.
        const int index = list->Add(element);
        if (!parse || n <= 0 || index < 0) return;
        Xe_DOMElement* stored = list->GetSafeItem(index);
        Xe_DOMElemList* children = stored ? stored->AllocChildList() : nullptr;
        if (children) stack.push_back({children, t, n, 0, 0});
    }

    int End(int kind, const Xe_WString& tag, const WCHAR* t, int n, int& next, int& end) {
        switch (kind) {
        case XE_HTML_OPTIONAL:
            return dom.FindOptionTagEndPos(tag, t, n, next, end);
        case XE_HTML_ROW:
        case XE_HTML_CELL:
            return dom.FindTrTdTagEndPos(tag, t, n, next, end);
        default:
            return dom.FindTagEndPos(tag, t, n, next, end);
        }
    }

    // Scans the top frame until it ends (and is popped) or has pushed a frame for
    // an element's content.
    void Step() {
        // A copy, since Content may push a frame and move the stack's storage. The position must
        // be written back with save before a push, because afterwards the top is the child's
        // frame.
        Frame f = stack.back();
        const WCHAR* t = f.t;
        const int n = f.n;
        int i = f.i;
        const auto save = [&](int at) {
            Frame& top = stack[stack.size() - 1];
            top.i = top.textStart = at;
        };
        while (i < n) {
            int k = i;
            while (k < n && t[k] != u'<') ++k;
            if (k >= n) break;
            i = k + 1;
            const WCHAR* name = t + k + 1;
            const int left = n - k - 1;
            const int len = dom.GetTagName(name, left);
            // i has moved past the "<" but textStart has not, so the "<" becomes part of the text:
            // "a < b<i>" gives one text "a < b" before the element.
            if (len == 0) continue;
            int kind;
            if (len == 3 && name[0] == u'!' && name[1] == u'-') kind = XE_DOM_COMMENT;
            else if (name[0] == u'!') kind = XE_DOM_DOCTYPE;
            else if (name[0] == u'?') kind = XE_DOM_DECL;
            else kind = dom.FindTagStyle(name, len);
            if (kind == 0) continue;

            if (kind == XE_DOM_COMMENT) {
                AddText(f.list, t, f.textStart, k);
                const int close = FindCommentEnd(t, k + 4, n);
                // The rest of this run belongs to the open comment. m_bKeepText decides whether it
                // is kept, and Run reports 0, while the nodes added before stay in the list.
                if (close < 0) {
                    if (dom.m_bKeepText) AddNode(f.list, XE_DOM_COMMENT, t + k + 4, n - k - 4);
                    result = 0;
                    stack.pop_back();
                    return;
                }
                if (dom.m_bKeepText) AddNode(f.list, XE_DOM_COMMENT, t + k + 4, close - k - 4);
                i = f.textStart = close + 3;
                continue;
            }

            // FindBeginTagPos may change kind to XE_DOM_EMPTY, and the class of the name is still
            // needed below.
            const int original = kind;
            const WCHAR* behindName = name + len;
            int tagEnd = 0;
            const int close = dom.FindBeginTagPos(name, behindName, left - len, kind, tagEnd);
            if (close < 0) continue; // no end of the tag: the "<" is text
            AddText(f.list, t, f.textStart, k);

            Xe_DOMElement element;
            element.SetKind(kind);
            const bool declaration = original == XE_DOM_DECL || original == XE_DOM_DOCTYPE;
            // The "!" or "?" is not part of the stored tag: "?xml" becomes "xml".
            element.SetTag(declaration ? name + 1 : name, declaration ? len - 1 : len);
            // close counts from behind the name, and one unit is the separator: for "<a href=x>"
            // close is 7 and the 6 units "href=x" are passed on. For "<b>" the length is -1 and
            // nothing is read.
            const int attrLength = close - 1;
            const int minLength = original == XE_DOM_DECL || original == XE_HTML_VOID ? 2 : 1;
            if (original != XE_DOM_DOCTYPE && attrLength >= minLength)
                element.MakeVarList(behindName + 1, attrLength);
            const int behind = k + 1 + len + tagEnd;
            i = f.textStart = behind;

            if (declaration || original == XE_HTML_VOID || kind == XE_DOM_EMPTY) {
                f.list->Add(element);
                continue;
            }
            int contentEnd = 0;
            const int contentLength =
                End(original, element.GetTag(), t + behind, n - behind, kind, contentEnd);
            if (contentLength < 0) {
                // No end: the element takes the rest of the text, and this run ends.
                if (original == XE_HTML_OPTIONAL) element.SetKind(XE_HTML_OPTIONAL_OPEN);
                else if (original == XE_DOM_ELEMENT || original == XE_HTML_RAW || original == XE_HTML_TABLE)
                    element.SetKind(XE_HTML_OPEN);
                // With scan position and text start at n, this frame has nothing left when it
                // comes up again, and is popped.
                save(n);
                Content(f.list, element, original, t + behind, n - behind);
                return;
            }
            i = f.textStart = behind + contentEnd;
            save(i);
            const size_t depth = stack.size();
            Content(f.list, element, original, t + behind, contentLength);
            if (stack.size() > depth) return;
        }
        AddText(f.list, t, f.textStart, n);
        stack.pop_back();
    }

    // Unlike in AddText, nothing is trimmed and empty text still gives a node: "<!---->" becomes a
    // comment without text.
    void AddNode(Xe_DOMElemList* list, int kind, const WCHAR* text, int n) {
        Xe_DOMElement node;
        node.SetKind(kind);
        if (n > 0) node.SetText(text, n);
        list->Add(node);
    }

    int Run(Xe_DOMElemList* list, const WCHAR* t, int n) {
        stack.push_back({list, t, n, 0, 0});
        while (!stack.empty()) Step();
        return result;
    }
};

// Adds to list without clearing it here. The result is 0 for missing input and also for an
// unclosed comment, in which case list does hold what was read before it.
int Xe_HtmlDOM::Load(Xe_DOMElemList* list, const WCHAR* text, int length, Xe_DOMElement* parent) {
    if (!list || !text || length <= 0) return 0;
    if (parent) list->SetParent(parent);
    return Parser{*this, {}, 1}.Run(list, text, length);
}

int Xe_HtmlDOM::Load(const WCHAR* text, int length) {
    return Load(this, text, length, nullptr);
}

int Xe_HtmlDOM::Load(const char* text, int length, unsigned int codePage) {
    if (!text || length <= 0) return 0;
    Xe_AString name;
    // A declared character set takes precedence over the argument. If no code page is found for
    // its name, m_nCodePage keeps its earlier value. Without a declaration the argument counts, or
    // the locale's code page when that is 0.
    if (GetCharSet_A(text, length, name)) {
        if (const unsigned found = xe_findcodepageA(name)) m_nCodePage = found;
    } else {
        m_nCodePage = codePage ? codePage : XeGetLocaleCP();
    }
    const Xe_WString wide(text, length, m_nCodePage);
    return Load(wide, wide.GetLength());
}

// ---- the declared character set

int Xe_HtmlDOM::FindTag_A(const char* tag, const char* text, int length) {
    // -2 stands for unusable arguments, -1 for no hit. Only the start of the name is compared, so
    // "<metadata" is a hit for "meta" and the caller has to look at what follows.
    if (!tag || !text || length < 1) return -2;
    const int n = xe_strlenA(tag);
    if (n == 0) return -1;
    for (int i = 1; i + n <= length; ++i)
        if (text[i - 1] == '<' && SameNoCaseA(text + i, tag, n)) return i - 1;
    return -1;
}

int Xe_HtmlDOM::FindPairTag_A(const char* text, int length) {
    if (!text) return -1;
    for (int i = 0; i < length; ++i) {
        if (text[i] == '<' && i + 3 < length && text[i + 1] == '!' && text[i + 2] == '-' &&
            text[i + 3] == '-') {
            int j = i + 4;
            while (j + 2 < length && !(text[j] == '-' && text[j + 1] == '-' && text[j + 2] == '>')) ++j;
            if (j + 2 >= length) return -1;
            i = j + 2;
        } else if (text[i] == '>') {
            return i;
        }
    }
    return -1;
}

int Xe_HtmlDOM::GetCharSet_A(const char* text, int length, Xe_AString& name) {
    int from = 0;
    while (from < length) {
        const int at = FindTag_A("meta", text + from, length - from);
        if (at < 0) return 0;
        const int start = from + at;
        const int pair = FindPairTag_A(text + start, length - start);
        const int tagEnd = pair < 0 ? length : start + pair;
        from = start + 5;
        // Only a META tag itself, not a longer name that starts like it.
        if (from < length && !IsSpaceA(text[from]) && text[from] != '>' && text[from] != '/') continue;
        // The word may be an attribute name or part of CONTENT, so both charset=utf-8 and
        // content="text/html; charset=utf-8" yield "utf-8".
        for (int i = from; i + 7 <= tagEnd; ++i) {
            if (!SameNoCaseA(text + i, "charset", 7)) continue;
            int j = i + 7;
            while (j < tagEnd && (text[j] == '=' || IsSpaceA(text[j]))) ++j;
            // A quote may open the value (charset='utf-8'); the value ends at a
            // quote, white space or the end of the tag.
            if (j < tagEnd && (text[j] == '"' || text[j] == '\'')) ++j;
            int k = j;
            while (k < tagEnd && text[k] != '"' && text[k] != '\'' && !IsSpaceA(text[k])) ++k;
            name.Set(text + j, k - j);
            return 1;
        }
        from = tagEnd;
    }
    return 0;
}

// ---- setting the character set

int Xe_HtmlDOM::SetCharSet(unsigned int codePage, int add) {
    // Writes the character set into the first fitting META and returns 1. If there is none the
    // result is 0, even when add has put a new META into the heads found.
    Xe_WString content(u"text/html; charset=");
    content += Xe_WString(xe_findcharset(codePage));

    // The HEAD elements: at the top level, and inside a top-level HTML element.
    const auto named = [](const Xe_DOMElement* e, const char* tag) {
        return e && xe_stricmpWA(e->GetTag(), tag) == 0;
    };
    std::vector<Xe_DOMElement*> heads;
    for (int i = 0; i < Count(); ++i) {
        const Xe_DOMElement* element = GetItem(i);
        if (named(element, "HEAD")) {
            heads.push_back(GetSafeItem(i));
        } else if (named(element, "HTML")) {
            Xe_DOMElement* html = GetSafeItem(i);
            for (int j = 0; html && j < html->GetChildCount(); ++j)
                if (named(html->GetChildItem(j), "HEAD")) heads.push_back(html->GetSafeChildItem(j));
        }
    }
    for (Xe_DOMElement* head : heads) {
        for (int j = 0; head && j < head->GetChildCount(); ++j) {
            const Xe_DOMElement* child = head->GetChildItem(j);
            if (!named(child, "META") ||
                xe_stricmpWA(child->GetAttrStr(u"HTTP-EQUIV"), "Content-type") != 0)
                continue;
            Xe_DOMElement* meta = head->GetSafeChildItem(j);
            if (meta) meta->AddAttrStr(Xe_WString(u"CONTENT"), content, 1);
            return 1;
        }
    }
    if (!add) return 0;
    for (Xe_DOMElement* head : heads) {
        if (!head) continue;
        Xe_DOMElement meta;
        meta.SetKind(XE_HTML_VOID);
        meta.SetTag(u"META");
        meta.AddAttrStr(Xe_WString(u"HTTP-EQUIV"), Xe_WString(u"Content-type"), 1);
        meta.AddAttrStr(Xe_WString(u"CONTENT"), content, 1);
        // A HEAD read from "<head />" has the kind XE_DOM_EMPTY, which no longer fits once it gets
        // a child.
        if (!head->IsHaveChild()) head->SetKind(XE_DOM_ELEMENT);
        head->AddChildElement(meta);
    }
    return 0;
}
