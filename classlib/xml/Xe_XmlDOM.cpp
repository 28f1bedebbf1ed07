/*
 * Builds the document tree from tokenizer events and turns raw attribute text into sorted name and
 * value lists. A load puts an Xe_XmlDOMCtxHandler over the document and runs an Xe_SAXIterator
 * with it; the callbacks add nodes to the list that is open at that moment. Tags go through
 * NewTagNode, which takes the name from a small cache and hands the attribute text to
 * ParseAttributes, where it is split, paired, sorted and only then stored. The document methods at
 * the end choose the code page, keep the encoding attribute in step with it and forward to the
 * base list for saving.
 */
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "classlib/xml/Xe_XmlDOMPrivate.h"
#include "classlib/xml/Xe_XmlScan.h"

using xe_xml::IsXmlSpace;

namespace {

// FindUnit gives n when the unit does not occur, so a smaller result is a hit.
bool HasUnit(const WCHAR* p, int n, WCHAR c) {
    return xe_xml::FindUnit(p, n, c) < n;
}

// A piece of an attribute text.
struct Span {
    // Not owned: it points into the attribute text or into a string of the parsed list, and both
    // must outlive the pieces.
    const WCHAR* p;
    int n;
};

// The pieces of one attribute text: the common tag fits in the frame, a longer one
// goes on to the heap.
class Spans {
public:
    void push_back(const Span& s) {
        if (m_n < INLINE) {
            m_inline[m_n] = s;
        } else {
            // The 33rd piece brings the first 32 along, so that from here on m_more holds them all
            // and begin() can still give one contiguous range.
            if (m_more.empty()) m_more.assign(m_inline, m_inline + INLINE);
            m_more.push_back(s);
        }
        ++m_n;
    }
    bool empty() const { return m_n == 0; }
    int size() const { return m_n; }
    // The pointer holds only until the next push_back, which may move the pieces to the heap or
    // reallocate them there.
    const Span* begin() const { return m_n <= INLINE ? m_inline : m_more.data(); }
    const Span* end() const { return begin() + m_n; }

private:
    enum { INLINE = 32 };
    Span m_inline[INLINE];
    int m_n = 0;
    std::vector<Span> m_more;
};

// The attribute text split as the string list's parser splits it with run mode 1,
// quotes kept and separators dropped, for texts without a backslash (whose quoting
// rules only the parser knows).
void SplitPlain(const WCHAR* p, int n, Spans& out) {
    // -1 means that no piece is open. For a="x y" b=1 the blank inside the quotes is skipped over,
    // and the pieces are a="x y" and b=1.
    int start = -1;
    WCHAR quote = 0;
    for (int i = 0; i < n; ++i) {
        const WCHAR c = p[i];
        if (quote) {
            // The closing quote ends the quoting but not the piece; only white space outside
            // quotes does that.
            if (c == quote) quote = 0;
            continue;
        }
        if (IsXmlSpace(c)) {
            if (start >= 0) out.push_back({p + start, i - start});
            start = -1;
            continue;
        }
        if (start < 0) start = i;
        if (c == u'"' || c == u'\'') quote = c;
    }
    // Takes the last piece when no white space follows it, and also one whose quote was never
    // closed, which then runs to the end of the text.
    if (start >= 0) out.push_back({p + start, n - start});
}

// One attribute on its way into an element's list.
struct Pair {
    Xe_WString id, value;
};

// The pairs of one attribute text and their order in the element's sorted list,
// put together before the list is filled so that it is filled once, in order, each
// pair made in its place (no pair taken and dropped per attribute). The pairs stay
// where they were made; only their indexes move. The common tag fits in the frame.
class SortedPairs {
public:
    // m_p and m_order point into the object itself until Grow runs. A memberwise copy would point
    // into the other object's frame, which is why copying is deleted.
    SortedPairs() : m_p(reinterpret_cast<Pair*>(m_inline)), m_order(m_inlineOrder) {}
    SortedPairs(const SortedPairs&) = delete;
    SortedPairs& operator=(const SortedPairs&) = delete;
    ~SortedPairs() {
        // Slots 0 to m_n - 1 are exactly the constructed ones; the rest of the storage is raw
        // bytes and must not be destroyed.
        for (int i = 0; i < m_n; ++i) m_p[i].~Pair();
        if (m_p != reinterpret_cast<Pair*>(m_inline)) {
            ::operator delete(m_p);
            delete[] m_order;
        }
    }

    // Takes both strings over. A name equal, without regard to case, to one already
    // there replaces that whole pair, as the sorted list does; an empty name is not
    // stored.
    void Put(Xe_WString& id, Xe_WString& value) {
        if (id.IsEmpty()) return;
        // Lower bound over m_order: lo ends at the first pair whose name is not less than id,
        // which is both the place of an equal name and the insertion point for a new one.
        int lo = 0, hi = m_n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (xe_stricmp2W(m_p[m_order[mid]].id, id) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < m_n && xe_stricmp2W(m_p[m_order[lo]].id, id) == 0) {
            Pair& same = m_p[m_order[lo]];
            // The slot and its place in the order stay, since the names compare equal. The later
            // spelling and value win: after A=1 and a=2 the single pair is a=2.
            same.id = static_cast<Xe_WString&&>(id);
            same.value = static_cast<Xe_WString&&>(value);
            return;
        }
        if (m_n == m_cap) Grow();
        new (m_p + m_n) Pair{static_cast<Xe_WString&&>(id), static_cast<Xe_WString&&>(value)};
        // Opens a gap in the order only; the pair itself went to the end of the storage. With
        // order {1, 0}, two pairs and lo = 1, the new pair lies in slot 2 and the order becomes
        // {1, 2, 0}.
        std::memmove(m_order + lo + 1, m_order + lo, (size_t)(m_n - lo) * sizeof(int));
        m_order[lo] = m_n++;
    }
    int size() const { return m_n; }
    // The i-th pair in list order.
    Pair& operator[](int i) { return m_p[m_order[i]]; }

private:
    // Doubles both arrays, 16 to 32 at first. Slot i moves to slot i, so the indexes in m_order
    // stay right and can be copied as plain ints, while the pairs own strings and have to be moved
    // and destroyed one by one.
    void Grow() {
        const int cap = m_cap * 2;
        Pair* p = static_cast<Pair*>(::operator new(sizeof(Pair) * (size_t)cap));
        int* order = new int[(size_t)cap];
        for (int i = 0; i < m_n; ++i) {
            new (p + i) Pair(static_cast<Pair&&>(m_p[i]));
            m_p[i].~Pair();
        }
        std::memcpy(order, m_order, (size_t)m_n * sizeof(int));
        // The first storage is part of the object and is not freed; only blocks from an earlier
        // Grow are.
        if (m_p != reinterpret_cast<Pair*>(m_inline)) {
            ::operator delete(m_p);
            delete[] m_order;
        }
        m_p = p;
        m_order = order;
        m_cap = cap;
    }

    enum { INLINE = 16 };
    // Raw and aligned, so that no Pair is constructed before Put needs it.
    alignas(Pair) unsigned char m_inline[INLINE * sizeof(Pair)];
    int m_inlineOrder[INLINE];
    Pair* m_p;
    int* m_order;
    int m_n = 0;
    int m_cap = INLINE;
};

// The value as TrimBrace(0) leaves it, then entity-decoded.
void SetValue(Xe_WString& value, const WCHAR* p, int n, Xe_SlabArena* arena) {
    while (n > 0 && IsXmlSpace(p[0])) ++p, --n;
    while (n > 0 && IsXmlSpace(p[n - 1])) --n;
    // The value ends at the next quote of the same kind and what follows is dropped: "a"b gives a.
    // Without a closing quote FindUnit gives n - 1, so the whole rest is taken. Quotes are looked
    // for before decoding, so &quot;a&quot; starts with an ampersand here and keeps its quotes as
    // part of the value.
    if (n > 0 && (p[0] == u'"' || p[0] == u'\'')) {
        const int close = xe_xml::FindUnit(p + 1, n - 1, p[0]);
        value.DecodeXmlIn(p + 1, close, arena);
        return;
    }
    // Brackets are left to TrimBrace, which works on a whole string, so the value is stored first
    // and decoded only after trimming.
    if (n > 0 && (p[0] == u'(' || p[0] == u'[' || p[0] == u'{')) {
        value.Set(p, n);
        value.TrimBrace(0);
        value = value.DecodeXml();
        return;
    }
    value.DecodeXmlIn(p, n, arena);
}

} // namespace

// ---------------------------------------------------------------- names

namespace {

// Works on the units as they are, so names that differ only in case are different entries. The
// product wraps, which is well defined for unsigned.
unsigned NameHash(const WCHAR* text, int n) {
    unsigned h = 2166136261u;
    for (int i = 0; i < n; ++i) h = (h ^ text[i]) * 16777619u;
    return h;
}

// With n of 0 neither pointer is read, so a null one does no harm.
bool SameUnits(const WCHAR* a, const WCHAR* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace

// Each hash value has one slot, and a name that collides with another simply replaces it. The
// reference is to the slot, so it stands for this name only until a later Get lands on the same
// slot; callers copy the string at once.
const Xe_WString& xe_xml::NameCache::Get(const WCHAR* text, int n) {
    const unsigned at = NameHash(text, n) % SLOTS;
    Xe_WString& slot = m_slots[at];
    // The length is compared first, so SameUnits never reads past the end of the slot's string.
    if (m_lengths[at] != n || !SameUnits(slot, text, n)) {
        slot.SetIn(text, n, m_pArena);
        m_lengths[at] = slot.GetLength();
    }
    return slot;
}

const Xe_WString& xe_xml::NameCache::Get(const Xe_WString& name) {
    const WCHAR* text = name;
    const int n = name.GetLength();
    const unsigned at = NameHash(text, n) % SLOTS;
    Xe_WString& slot = m_slots[at];
    const WCHAR* s = slot;
    // The same non-null buffer means the same name, which saves the comparison. This can happen
    // without an arena, where the slot shares the caller's string.
    if (s && s == text) return slot;
    if (m_lengths[at] != n || !SameUnits(s, text, n)) {
        // A copy in the arena rather than a share of the tokenizer's name, so that
        // the document's tags live and end with its other pieces.
        if (m_pArena)
            slot.SetIn(text, n, m_pArena);
        else
            slot = name;
        m_lengths[at] = slot.GetLength();
    }
    return slot;
}

// ---------------------------------------------------------------- attributes

void xe_xml::ParseAttributes(Xe_DOMElement& element, const WCHAR* text, int n, NameCache* names,
                             Xe_SlabArena* arena) {
    // The text ends at a null unit, as a terminated string would.
    if (text && n > 0) n = xe_xml::FindUnit(text, n, 0);
    // A text that begins with a null unit has come down to n = 0 and clears the list as an empty
    // one does.
    if (!text || n <= 0) {
        element.ClearAttrList();
        return;
    }
    Spans tokens;
    // Declared outside the branch because tokens may point into its strings until the state loop
    // is done.
    Xe_WStrList parsed;
    if (HasUnit(text, n, u'\\')) {
        const Xe_WString whole(text, n);
        parsed.Parse(whole, u"\t\n\r ", 0, 1, 1, 0, 1, 0);
        for (int i = 0; i < parsed.Count(); ++i) {
            const Xe_WString& t = parsed[i];
            // Empty pieces are left out, as SplitPlain never makes any; the loop below relies on
            // this when it reads t.p[0].
            if (t.GetLength() > 0) tokens.push_back({(const WCHAR*)t, t.GetLength()});
        }
    } else {
        SplitPlain(text, n, tokens);
    }
    if (tokens.empty()) {
        element.ClearAttrList();
        return;
    }
    SortedPairs pairs;
    auto add = [&](Xe_WString& id, Xe_WString& v) { pairs.Put(id, v); };

    // The cache keeps names verbatim, so a name with an ampersand goes past it and is decoded.
    auto nameOf = [&](Xe_WString& out, const WCHAR* p, int k) {
        if (names && !HasUnit(p, k, u'&'))
            out = names->Get(p, k);
        else
            out.DecodeXml(p, k);
    };
    // White space around the equals sign decides how an attribute is cut into pieces. a=1 is
    // finished within EXPECT_NAME; a= 1 goes through VALUE_NEXT; a =1 goes through NAME_SEEN; a =
    // 1 goes through both. The name is only remembered as rawName and rawLength until its value
    // arrives.
    enum { EXPECT_NAME, NAME_SEEN, VALUE_NEXT } state = EXPECT_NAME;
    Xe_WString name, value;
    const WCHAR* rawName = nullptr;
    int rawLength = 0;
    for (const Span& t : tokens) {
        switch (state) {
        case EXPECT_NAME: {
            // Only the first equals sign separates: a=b=c gives the name a and the value b=c.
            const int eq = xe_xml::FindUnit(t.p, t.n, u'=');
            rawName = t.p;
            rawLength = eq;
            if (eq == t.n) {
                state = NAME_SEEN;
            } else if (eq == t.n - 1) {
                state = VALUE_NEXT;
            } else {
                nameOf(name, t.p, eq);
                SetValue(value, t.p + eq + 1, t.n - eq - 1, arena);
                add(name, value);
            }
            break;
        }
        case NAME_SEEN:
            if (t.n == 1 && t.p[0] == u'=') {
                state = VALUE_NEXT;
            } else if (t.p[0] == u'=') {
                nameOf(name, rawName, rawLength);
                SetValue(value, t.p + 1, t.n - 1, arena);
                add(name, value);
                state = EXPECT_NAME;
            }
            break;
        case VALUE_NEXT:
            nameOf(name, rawName, rawLength);
            SetValue(value, t.p, t.n, arena);
            add(name, value);
            state = EXPECT_NAME;
            break;
        }
    }
    // A name left without value is kept with an empty one, undecoded.
    if (state != EXPECT_NAME) {
        if (names)
            name = names->Get(rawName, rawLength);
        else
            name.Set(rawName, rawLength);
        // Put does not touch its arguments when it drops a pair without a name, so an older value
        // could still be in here.
        value.Empty();
        add(name, value);
    }

    Xe_NamedStrList* list = element.AllocAttrListIn(arena);
    if (!list) return;
    list->Clear();
    const int count = pairs.size();
    if (arena) list->ReserveIn(*arena, count);
    // Room for all at once, then each pair made in its own new slot in sorted order.
    if (list->AllocItems(count) < count) return;
    // pairs[i] goes through m_order, so the slots are filled in sorted order and nothing has to be
    // searched or shifted in the list.
    for (int i = 0; i < count; ++i) {
        auto* pair = static_cast<Xe_NamedStr*>(list->GetSafeItemIn(i, 0, arena));
        if (!pair) return;
        pair->Set(static_cast<Xe_WString&&>(pairs[i].id), static_cast<Xe_WString&&>(pairs[i].value));
    }
}

// ---------------------------------------------------------------- builder

Xe_XmlDOMCtxHandler::Xe_XmlDOMCtxHandler(Xe_XmlDOM* document)
    : Xe_SAXCtxHandler(0), m_pDocument(document), m_pCurrent(document), m_pPending(nullptr),
      m_names(&m_arena) {}

// Adds a node to the open list. A null m_pCurrent means that a start tag was just read and has no
// child list yet; the list is made here, for the first child, so an element without child nodes
// never gets one. From then on m_pCurrent stands for the element and m_pPending is cleared. Gives
// null when nothing is open or memory could not be had.
Xe_DOMElement* Xe_XmlDOMCtxHandler::NewNode(int kind) {
    if (!m_pCurrent) {
        if (!m_pPending) return nullptr;
        m_pCurrent = m_pPending->AllocChildListIn(&m_arena);
        m_pPending = nullptr;
        if (!m_pCurrent) return nullptr;
    }
    Xe_DOMElement* node = m_pCurrent->AddNew(&m_arena);
    if (node) node->m_nKind = kind;
    return node;
}

Xe_DOMElement* Xe_XmlDOMCtxHandler::NewTagNode(int kind, const Xe_WString& name,
                                               const WCHAR* attributes, int length) {
    Xe_DOMElement* node = NewNode(kind);
    if (!node) return nullptr;
    node->m_strTag = m_names.Get(name);
    if (attributes && length > 0) xe_xml::ParseAttributes(*node, attributes, length, &m_names, &m_arena);
    return node;
}

// The 0 keeps SetCharSet from inserting a declaration; one already in the tree gets the encoding.
int Xe_XmlDOMCtxHandler::OnGetCodePage(unsigned int codePage) {
    m_pDocument->SetCharSet(codePage, 0);
    return 1;
}

int Xe_XmlDOMCtxHandler::OnXmlElement(const Xe_WString& name, const WCHAR* text, int length) {
    Xe_DOMElement* node = NewTagNode(XE_DOM_DECL, name, text, length);
    // Instructions other than the declaration keep their text, so that they are
    // written back as they came.
    if (node && length > 0 && xe_stricmp2W(name, u"xml") != 0)
        node->m_strText.SetIn(text, length, &m_arena);
    return 1;
}

int Xe_XmlDOMCtxHandler::OnDocType(const Xe_WString& name, const WCHAR* text, int length) {
    if (!text || length <= 0) return 1;
    Xe_DOMElement* node = NewNode(XE_DOM_DOCTYPE);
    if (node) {
        node->m_strTag = name;
        node->m_strText.SetIn(text, length, &m_arena);
    }
    return 1;
}

int Xe_XmlDOMCtxHandler::OnSingleElement(const Xe_WString& name, const WCHAR* attributes,
                                         int length) {
    // Nothing is pushed and nothing becomes pending, so the next node is a sibling of this one.
    NewTagNode(XE_DOM_EMPTY, name, attributes, length);
    return 1;
}

int Xe_XmlDOMCtxHandler::OnBeginElement(const Xe_WString& name, const WCHAR* attributes,
                                        int length) {
    const bool declaration = name == u"xml";
    Xe_DOMElement* node =
        NewTagNode(declaration ? XE_DOM_DECL : XE_DOM_ELEMENT, name, attributes, length);
    // Must come after NewTagNode: if the parent was still pending, m_pCurrent was null until
    // NewNode opened its child list. What is saved here is the list that received the element, to
    // which OnEndElement returns.
    m_stack.push_back(m_pCurrent);
    m_pCurrent = nullptr;
    m_pPending = node;
    return XE_SAX_MODE_NORMAL;
}

int Xe_XmlDOMCtxHandler::OnEndElement(const Xe_WString&, int&) {
    // An end without a matching begin is refused. The name is not compared; only the depth counts.
    if (m_stack.empty()) return 0;
    m_pCurrent = m_stack.back();
    m_stack.pop_back();
    // The element that ended is no longer open for content.
    m_pPending = nullptr;
    if (!m_pCurrent) m_pCurrent = m_pDocument;
    return 1;
}

void Xe_XmlDOMCtxHandler::OnContent(const WCHAR* text, int length, bool cdata) {
    // Empty content changes nothing, so an element with nothing inside keeps the kind
    // XE_DOM_ELEMENT.
    if (length <= 0) return;
    auto fill = [&](Xe_WString& target) {
        if (cdata)
            target.SetIn(text, length, &m_arena);
        else
            target.DecodeXmlIn(text, length, &m_arena);
    };
    if (!m_pCurrent && m_pPending) {
        Xe_DOMElement* e = m_pPending;
        // The first content is kept in the element itself: <a>x</a> becomes one XE_DOM_TEXTELEM
        // node with the text x and no child list.
        if (e->m_strText.IsEmpty() || e->m_nKind == XE_DOM_ELEMENT) {
            e->m_nKind = cdata ? XE_DOM_CDATAELEM : XE_DOM_TEXTELEM;
            fill(e->m_strText);
            return;
        }
        // A second piece of content: the first one moves into a child.
        Xe_DOMElemList* list = e->AllocChildListIn(&m_arena);
        if (!list) return;
        Xe_DOMElement* first = list->AddNew(&m_arena);
        if (first) {
            // Kind and text have to be read before they are reset below. For x followed by a CDATA
            // section y, the element ends as XE_DOM_ELEMENT with two children, XE_DOM_TEXT x and
            // XE_DOM_CDATA y, in that order.
            first->m_nKind = e->m_nKind == XE_DOM_CDATAELEM ? XE_DOM_CDATA : XE_DOM_TEXT;
            first->m_strText = e->m_strText;
        }
        e->m_strText.Empty();
        e->m_nKind = XE_DOM_ELEMENT;
        m_pCurrent = list;
        m_pPending = nullptr;
    }
    Xe_DOMElement* node = NewNode(cdata ? XE_DOM_CDATA : XE_DOM_TEXT);
    if (node) fill(node->m_strText);
}

int Xe_XmlDOMCtxHandler::OnSpace(const WCHAR*, int) {
    return 1;
}

int Xe_XmlDOMCtxHandler::OnText(const WCHAR* text, int length) {
    OnContent(text, length, false);
    return 1;
}

int Xe_XmlDOMCtxHandler::OnCData(const WCHAR* text, int length) {
    OnContent(text, length, true);
    return 1;
}

// Comments leave no node, so they are gone when a loaded document is saved again.
int Xe_XmlDOMCtxHandler::OnComment(const WCHAR*, int) {
    return 1;
}

// ---------------------------------------------------------------- document

Xe_XmlDOM::Xe_XmlDOM(unsigned int codePage) : m_nCodePage(codePage ? codePage : XeGetLocaleCP()) {}

Xe_XmlDOM::Xe_XmlDOM(const Xe_XmlDOM& other)
    : Xe_DOMElemList(other), m_nCodePage(other.m_nCodePage) {}

Xe_XmlDOM& Xe_XmlDOM::operator=(const Xe_XmlDOM& other) {
    if (this != &other) {
        AssignList(other);
        m_nCodePage = other.m_nCodePage;
    }
    return *this;
}

Xe_XmlDOM::~Xe_XmlDOM() = default;

int Xe_XmlDOM::Load(const WCHAR* text, int count) {
    Xe_XmlDOMCtxHandler handler(this);
    // Declared after the handler and so destroyed before it, since it works through a pointer to
    // it. Nodes are added to the document's list as it stands; nothing is cleared here.
    Xe_SAXIterator iterator(&handler);
    return iterator.Parse(text, count);
}

int Xe_XmlDOM::Load(const char* text, int length, unsigned int) {
    if (!text || length <= 0) return 0;
    Xe_AString charset;
    // Has to happen before ParseBytes, which is given m_nCodePage. Without a declared name the
    // code page the document already has is used; the last argument has no effect.
    if (GetCharSet_A(text, length, charset)) m_nCodePage = xe_findcodepageA(charset);
    Xe_XmlDOMCtxHandler handler(this);
    Xe_SAXIterator iterator(&handler);
    bool bytes;
    // Only whether anything was consumed matters to the caller, and bytes and units
    // agree on that.
    return iterator.ParseBytes(text, length, m_nCodePage, bytes);
}

int Xe_XmlDOM::LoadXML(const Xe_WString& text) {
    m_nCodePage = XeGetLocaleCP();
    // Only -1 counts as failure here, so a result of 0 is still a success.
    return Load((const WCHAR*)text, text.GetLength()) == -1 ? 0 : 1;
}

int Xe_XmlDOM::LoadXML(const Xe_Buffer& data) {
    // Stricter than the string form: Load gives 0 for empty data, and that is reported as failure.
    return Load((const char*)data, (int)data.GetLength(), 0) > 0 ? 1 : 0;
}

int Xe_XmlDOM::SaveXML(Xe_WString& out, int pretty) const {
    // The base is named because the Save overloads of this class write nothing and return 0.
    return Xe_DOMElemList::Save(out, 1, pretty, u' ', 0);
}

int Xe_XmlDOM::SaveXML(Xe_Buffer& out, int pretty, unsigned int codePage) const {
    return Xe_DOMElemList::Save(out, codePage ? codePage : m_nCodePage, pretty, 0, 0);
}

int Xe_XmlDOM::Save(Xe_WString&, int, int, WCHAR, int) const {
    return 0;
}

int Xe_XmlDOM::Save(Xe_WString&, int, int, int) const {
    return 0;
}

int Xe_XmlDOM::Save(Xe_Buffer&, unsigned int, int, int, int) const {
    return 0;
}

int Xe_XmlDOM::SetCharSet(unsigned int codePage, int add) {
    const Xe_WString name(xe_findcharset(codePage), -1, XeGetLocaleCP());
    return SetCharSet(codePage, name, add);
}

// Sets the code page in any case, then the encoding attribute of the xml declarations. Returns 1
// only when a declaration had no such attribute and got one, which also ends the search; replacing
// a value or inserting a new declaration returns 0.
int Xe_XmlDOM::SetCharSet(unsigned int codePage, const WCHAR* name, int add) {
    m_nCodePage = codePage;
    static const Xe_WString s_encoding(u"encoding");
    const Xe_WString value(name);
    bool found = false;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const Xe_DOMElement* item = GetItem(i);
        // Only the declaration names the encoding; other instructions keep theirs.
        if (!item || item->GetKind() != XE_DOM_DECL || xe_stricmp2W(item->GetTag(), u"xml") != 0)
            continue;
        Xe_DOMElement* declaration = GetSafeItem(i);
        if (!declaration) continue;
        found = true;
        if (!declaration->GetAttrItem(s_encoding)) {
            declaration->AddAttrStr(s_encoding, value, 0);
            return 1;
        }
        declaration->AddAttrStr(s_encoding, value, 1);
    }
    if (!found && add) {
        Xe_DOMElement declaration;
        declaration.SetKind(XE_DOM_DECL);
        declaration.SetTag(u"xml");
        declaration.AddAttrStr(Xe_WString(u"version"), Xe_WString(u"1.0"), 0);
        declaration.AddAttrStr(s_encoding, value, 0);
        // At index 0, because an XML declaration may only stand at the very start of a document.
        if (Insert(0, &declaration) >= 0) GetSafeItem(0);
    }
    return 0;
}

int Xe_XmlDOM::IsXML_A(const char* data, int length) {
    if (!data || length < 1) return 0;
    // Looks at the first 10 bytes at most, which leaves room for a little in front: after a 3-byte
    // UTF-8 byte order mark, <?xml ends at byte 8.
    return FindTag_A("?xml", data, length < 10 ? length : 10) >= 0 ? 1 : 0;
}

int Xe_XmlDOM::FindTag_A(const char* tag, const char* text, int length) {
    return Xe_SAXIterator::FindTag_A(tag, text, length);
}

int Xe_XmlDOM::GetCharSet_A(const char* text, int length, Xe_AString& name) {
    static const Xe_AString s_tag("?xml"), s_close("?>");
    return xe_xml::ReadDeclaredCharSet(text, length, name, s_tag, s_close);
}
