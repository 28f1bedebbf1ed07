// The tree of a few hundred XML documents the test writes, against libxml2's:
// element names, attributes and texts. The documents mix what real files hold:
// nested and empty elements, namespaces (default and prefixed), attributes with
// quotes, tabs, line ends and references, texts with the predefined entities, numeric
// references and declared entities, CDATA sections, comments and instructions,
// internal subsets that declare entities and attribute defaults, and the encodings
// UTF-8 (with and without a declaration or a byte-order mark), ISO-8859-1,
// windows-1251 and UTF-16 in both byte orders.
//
// The peer reads documents as the tree does: attribute defaults of the internal
// subset are not applied (it runs without attribute declarations, so not even
// namespace declarations are defaulted). Where the tree's own rules differ from
// libxml2's, both sides are brought to one form before they are compared:
// - texts are trimmed of white space at both ends and white-space-only runs are
//   dropped (the tree keeps no white space nodes); CDATA sections stay as they are,
//   empty ones are dropped, and sections with nothing but white space between them
//   are one (libxml2 joins adjacent sections);
// - comments and processing instructions are left out (the tree keeps no comments,
//   and instructions inside elements are not compared);
// - line ends: libxml2 reads CR LF and CR as LF, the tree keeps them, so CR is
//   dropped from texts and attribute values of both sides before comparing;
// - attribute values: libxml2 turns tabs and line ends into blanks, the tree keeps
//   them, so both sides map them to blanks; attributes are compared as a list
//   sorted by name (the tree keeps them sorted), and namespace declarations count
//   as attributes ("xmlns", "xmlns:p");
// - names keep their prefix ("p:name");
// - entities other than the five predefined ones stay references in the tree, so
//   the peer's entity references are written back as "&name;".
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "XeClassLib/Xe_XmlDOM.h"

namespace {

using Text = std::u16string;

Text Wide(const char* p, int n = -1) {
    const Xe_WString w(p, n, 65001);
    const WCHAR* s = w;
    return s ? Text(s, (size_t)w.GetLength()) : Text();
}

Text Wide(const xmlChar* p) {
    return p ? Wide((const char*)p) : Text();
}

Text Of(const Xe_WString& w) {
    const WCHAR* s = w;
    return s ? Text(s, (size_t)w.GetLength()) : Text();
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

Text WithoutCr(const Text& t) {
    Text out;
    for (char16_t c : t)
        if (c != u'\r') out += c;
    return out;
}

Text Trimmed(const Text& t) {
    size_t a = 0, b = t.size();
    while (a < b && IsSpace(t[a])) ++a;
    while (b > a && IsSpace(t[b - 1])) --b;
    return t.substr(a, b - a);
}

Text AttributeValue(const Text& t) {
    Text out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') continue;
        out += IsSpace(t[i]) ? u' ' : t[i];
    }
    return out;
}

// One flat form of a subtree: "<name", sorted attributes, content items, ">".
struct Form {
    Text out;
    bool inCdata = false; // the last item is a CDATA section
    void Attributes(std::vector<std::pair<Text, Text>>& a) {
        std::stable_sort(a.begin(), a.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& [name, value] : a) out += u" @" + name + u"=" + AttributeValue(value);
        inCdata = false;
    }
    void Content(const Text& t, bool cdata) {
        const Text text = cdata ? WithoutCr(t) : Trimmed(WithoutCr(t));
        if (text.empty()) return;
        if (cdata && inCdata) {
            out.pop_back();
            out += text + u"|";
            return;
        }
        out += (cdata ? u" C:" : u" T:") + text + u"|";
        inCdata = cdata;
    }
    void Close() {
        out += u" >";
        inCdata = false;
    }
};

bool IsElement(int kind) {
    return kind == XE_DOM_ELEMENT || kind == XE_DOM_EMPTY || kind == XE_DOM_TEXTELEM ||
           kind == XE_DOM_CDATAELEM;
}

void OursForm(const Xe_DOMElement& e, Form& f) {
    f.out += u" <" + Of(e.GetTag());
    std::vector<std::pair<Text, Text>> attributes;
    if (const Xe_NamedStrList* list = e.GetAttrList())
        for (int i = 0; i < list->Count(); ++i)
            if (const Xe_NamedStr* pair = list->GetItem(i))
                attributes.push_back({Of(pair->Id()), Of(pair->Str())});
    f.Attributes(attributes);
    if (e.GetKind() == XE_DOM_TEXTELEM || e.GetKind() == XE_DOM_CDATAELEM)
        f.Content(Of(e.GetText()), e.GetKind() == XE_DOM_CDATAELEM);
    if (const Xe_DOMElemList* children = e.GetChildList()) {
        for (int i = 0; i < children->Count(); ++i) {
            const Xe_DOMElement* c = children->GetItem(i);
            if (!c) continue;
            if (IsElement(c->GetKind()))
                OursForm(*c, f);
            else if (c->GetKind() == XE_DOM_TEXT || c->GetKind() == XE_DOM_CDATA)
                f.Content(Of(c->GetText()), c->GetKind() == XE_DOM_CDATA);
        }
    }
    f.Close();
}

Text QName(const xmlChar* name, const xmlNs* ns) {
    Text q;
    if (ns && ns->prefix) q = Wide(ns->prefix) + u":";
    return q + Wide(name);
}

Text Reference(const xmlNode* c) {
    return u"&" + Wide(c->name) + u";";
}

void PeerForm(const xmlNode* e, Form& f) {
    f.out += u" <" + QName(e->name, e->ns);
    std::vector<std::pair<Text, Text>> attributes;
    for (const xmlNs* ns = e->nsDef; ns; ns = ns->next)
        attributes.push_back(
            {ns->prefix ? u"xmlns:" + Wide(ns->prefix) : Text(u"xmlns"), Wide(ns->href)});
    for (const xmlAttr* a = e->properties; a; a = a->next) {
        Text value;
        for (const xmlNode* c = a->children; c; c = c->next)
            value += c->type == XML_ENTITY_REF_NODE ? Reference(c) : Wide(c->content);
        attributes.push_back({QName(a->name, a->ns), value});
    }
    f.Attributes(attributes);
    // Adjacent text nodes are one run for the tree, as they are one run of bytes.
    Text run;
    bool inRun = false;
    auto flush = [&] {
        if (inRun) f.Content(run, false);
        run.clear();
        inRun = false;
    };
    for (const xmlNode* c = e->children; c; c = c->next) {
        switch (c->type) {
        case XML_ELEMENT_NODE:
            flush();
            PeerForm(c, f);
            break;
        case XML_TEXT_NODE:
            run += Wide(c->content);
            inRun = true;
            break;
        case XML_CDATA_SECTION_NODE:
            flush();
            f.Content(Wide(c->content), true);
            break;
        case XML_ENTITY_REF_NODE:
            run += Reference(c);
            inRun = true;
            break;
        default: // comments and instructions end a run
            flush();
            break;
        }
    }
    flush();
    f.Close();
}

// libxml2 over the bytes with what the tree applies from an internal subset: its
// entities, and no attribute defaults. Null when the document is not well-formed.
xmlDocPtr PeerDocument(const std::string& bytes) {
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.data(), (int)bytes.size());
    if (!ctxt) return nullptr;
    ctxt->sax->attributeDecl = nullptr;
    xmlCtxtUseOptions(ctxt, XML_PARSE_SAX1 | XML_PARSE_NONET | XML_PARSE_NOERROR |
                                XML_PARSE_NOWARNING);
    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    if (!ctxt->wellFormed && doc) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

// ---- the documents

struct Lcg {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int n) { return (int)(Next() % (uint32_t)n); }
    bool Chance(int percent) { return Below(100) < percent; }
};

enum Encoding { kUtf8, kUtf8Declared, kUtf8Mark, kLatin1, kCyrillic, kUtf16Le, kUtf16Be, kUtf16Bare,
                kEncodings };

const char* DeclaredName(Encoding e) {
    switch (e) {
    case kUtf8: return nullptr;
    case kUtf8Declared:
    case kUtf8Mark: return "UTF-8";
    case kLatin1: return "ISO-8859-1";
    case kCyrillic: return "windows-1251";
    default: return "UTF-16";
    }
}

class Writer {
public:
    Writer(uint32_t seed, Encoding encoding) : m_rand{seed * 2654435761u + 7}, m_enc(encoding) {}

    Text Document() {
        Text doc;
        if (const char* name = DeclaredName(m_enc))
            doc += u"<?xml version=\"1.0\" encoding=\"" + Ascii(name) + u"\"?>\n";
        m_subset = m_rand.Chance(40);
        if (m_subset)
            doc += u"<!DOCTYPE root [\n <!ELEMENT root ANY>\n"
                   u" <!ATTLIST root xmlns CDATA #FIXED ''>\n"
                   u" <!ATTLIST item kind CDATA 'plain' p:flag CDATA #IMPLIED>\n"
                   u" <!ENTITY who \"world\">\n <!ENTITY sign \"&#x263A; &amp; more\">\n]>\n";
        if (m_rand.Chance(30)) doc += u"<!-- before the root -->\n";
        m_prefixed = m_rand.Chance(50);
        doc += u"<root";
        if (m_rand.Chance(40)) doc += u" xmlns=\"urn:kestrova:test\"";
        if (m_prefixed) doc += u" xmlns:p='urn:kestrova:p'";
        doc += Attributes();
        doc += u">";
        Children(doc, 1);
        doc += u"</root>\n";
        return doc;
    }

    // The document's bytes in its encoding.
    std::string Bytes(const Text& doc) const {
        std::string out;
        if (m_enc == kUtf8Mark) out += "\xEF\xBB\xBF";
        if (m_enc == kUtf16Le || m_enc == kUtf16Be) out += m_enc == kUtf16Le ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t c : doc) {
            switch (m_enc) {
            case kLatin1: out += (char)(c & 0xFF); break;
            case kCyrillic: out += (char)(c >= 0x410 ? c - 0x350 : c); break;
            case kUtf16Le:
            case kUtf16Bare:
                out += (char)(c & 0xFF);
                out += (char)(c >> 8);
                break;
            case kUtf16Be:
                out += (char)(c >> 8);
                out += (char)(c & 0xFF);
                break;
            default:
                if (c < 0x80) {
                    out += (char)c;
                } else if (c < 0x800) {
                    out += (char)(0xC0 | (c >> 6));
                    out += (char)(0x80 | (c & 0x3F));
                } else {
                    out += (char)(0xE0 | (c >> 12));
                    out += (char)(0x80 | ((c >> 6) & 0x3F));
                    out += (char)(0x80 | (c & 0x3F));
                }
            }
        }
        return out;
    }

private:
    static Text Ascii(const char* s) {
        Text t;
        while (*s) t += (char16_t)*s++;
        return t;
    }

    // A character beyond ASCII that the encoding holds, else its reference.
    Text Letter() {
        static const char16_t kLatin[] = u"\u00e9\u00fc\u00df\u00c5";
        static const char16_t kCyr[] = u"\u0416\u044f\u0431\u0414";
        static const char16_t kOther[] = u"\uac00\u4e2d\u263a\u20ac";
        const int which = m_rand.Below(3), i = m_rand.Below(4);
        const char16_t c = which == 0 ? kLatin[i] : which == 1 ? kCyr[i] : kOther[i];
        const bool held = m_enc == kLatin1 ? c <= 0xFF : m_enc == kCyrillic ? (c >= 0x410 && c <= 0x44F)
                                                                           : true;
        if (held) return Text(1, c);
        char ref[16];
        std::snprintf(ref, sizeof ref, m_rand.Chance(50) ? "&#%u;" : "&#x%X;", (unsigned)c);
        return Ascii(ref);
    }

    Text Words(bool attribute) {
        static const char* const kWords[] = {"alpha", "beta", "form", "grid", "x", "42", "a.b"};
        Text t;
        const int n = 1 + m_rand.Below(6);
        for (int i = 0; i < n; ++i) {
            if (i) {
                const int gap = m_rand.Below(10);
                t += gap == 0 ? u"\t" : gap == 1 ? u"\r\n" : gap == 2 ? u"\n" : u" ";
            }
            switch (m_rand.Below(9)) {
            case 0: t += u"&amp;"; break;
            case 1: t += attribute ? u"&lt;" : u"&lt;tag&gt;"; break;
            case 2: t += attribute ? u"&quot;q&apos;" : u"\"q'"; break;
            case 3: t += Letter(); break;
            case 4: t += m_subset ? (m_rand.Chance(50) ? u"&who;" : u"&sign;") : u"&#65;"; break;
            case 5: t += attribute ? u"&gt;" : u">"; break;
            default: t += Ascii(kWords[m_rand.Below(7)]); break;
            }
        }
        return t;
    }

    Text Name() {
        static const char* const kNames[] = {"item", "row", "col", "a-b", "c_d", "e.f", "g1", "item"};
        Text n = Ascii(kNames[m_rand.Below(8)]);
        if (m_prefixed && m_rand.Chance(25)) n = u"p:" + n;
        if (m_enc != kLatin1 && m_enc != kCyrillic && m_rand.Chance(5)) n += u"\u00e9";
        return n;
    }

    Text Attributes() {
        Text t;
        static const char* const kAttrs[] = {"id", "kind", "value", "name", "x-y"};
        bool used[5] = {};
        const int n = m_rand.Below(4);
        for (int i = 0; i < n; ++i) {
            const int a = m_rand.Below(5);
            if (used[a]) continue;
            used[a] = true;
            const bool single = m_rand.Chance(40);
            Text v = Words(true);
            if (single) {
                for (char16_t& c : v)
                    if (c == u'\'') c = u'_';
            } else {
                for (char16_t& c : v)
                    if (c == u'"') c = u'_';
            }
            t += (m_rand.Chance(60) ? u" " : u"\n  ") + Ascii(kAttrs[a]) + u"=" +
                 (single ? u"'" + v + u"'" : u"\"" + v + u"\"");
        }
        if (m_prefixed && m_rand.Chance(20)) t += u" p:flag=\"on\"";
        return t;
    }

    void Children(Text& doc, int depth) {
        const int n = depth > 3 ? 0 : m_rand.Below(5);
        bool textBefore = false;
        for (int i = 0; i < n; ++i) {
            const int kind = m_rand.Below(10);
            if (kind <= 1 && !textBefore) {
                doc += m_rand.Chance(50) ? u"\n  <!-- a note -->\n" : u"\n  <?app do this?>\n";
                continue;
            }
            textBefore = false;
            if (kind == 2) {
                doc += Words(false);
                textBefore = true;
                continue;
            }
            if (kind == 3) {
                doc += u"<![CDATA[" + Words(true) + u" <not a tag> ]]>";
                continue;
            }
            doc += u"\n" + Text((size_t)depth, u'\t');
            const Text name = Name();
            doc += u"<" + name + Attributes();
            if (kind == 4) {
                doc += m_rand.Chance(50) ? u"/>" : u" />";
            } else if (kind == 5) {
                doc += u">" + Words(false) + u"</" + name + u">";
            } else {
                doc += u">";
                Children(doc, depth + 1);
                doc += u"</" + name + u">";
            }
        }
        if (n) doc += u"\n";
    }

    Lcg m_rand;
    Encoding m_enc;
    bool m_subset = false;
    bool m_prefixed = false;
};

TEST(XmlCompare, TreeMatchesLibxml2OnWrittenDocuments) {
    const int kDocuments = 320;
    int compared = 0, subsets = 0;
    size_t total = 0;
    for (int i = 0; i < kDocuments; ++i) {
        const Encoding encoding = (Encoding)(i % kEncodings);
        Writer writer((uint32_t)i, encoding);
        const Text doc = writer.Document();
        const std::string bytes = writer.Bytes(doc);
        SCOPED_TRACE("document " + std::to_string(i) + ", encoding " + std::to_string(encoding));
        xmlDocPtr peerDoc = PeerDocument(bytes);
        ASSERT_NE(peerDoc, nullptr) << (const char*)Xe_AString(doc.c_str(), (int)doc.size(), 65001);
        const xmlNode* root = xmlDocGetRootElement(peerDoc);
        ASSERT_NE(root, nullptr);
        if (peerDoc->intSubset) ++subsets;
        Form peer;
        PeerForm(root, peer);
        xmlFreeDoc(peerDoc);

        Xe_XmlDOM dom(65001);
        ASSERT_EQ(dom.LoadXML(Xe_Buffer((const BYTE*)bytes.data(), (LONG)bytes.size())), 1);
        const Xe_DOMElement* ours = nullptr;
        for (int k = 0; k < dom.Count() && !ours; ++k)
            if (const Xe_DOMElement* e = dom.GetItem(k); e && IsElement(e->GetKind())) ours = e;
        ASSERT_NE(ours, nullptr);
        Form mine;
        OursForm(*ours, mine);
        if (mine.out != peer.out) {
            size_t at = 0;
            while (at < mine.out.size() && at < peer.out.size() && mine.out[at] == peer.out[at])
                ++at;
            const size_t from = at > 60 ? at - 60 : 0;
            const Text a = mine.out.substr(from, 160), b = peer.out.substr(from, 160);
            ADD_FAILURE() << "differs at " << at
                          << "\n ours: " << (const char*)Xe_AString(a.c_str(), (int)a.size(), 65001)
                          << "\n peer: " << (const char*)Xe_AString(b.c_str(), (int)b.size(), 65001);
        }
        total += mine.out.size();
        ++compared;
    }
    // Every kind of document was there.
    EXPECT_EQ(compared, kDocuments);
    EXPECT_GT(subsets, kDocuments / 5);
    RecordProperty("compared", compared);
    std::printf("compared %d documents, %zu units of flat form\n", compared, total);
}

} // namespace
