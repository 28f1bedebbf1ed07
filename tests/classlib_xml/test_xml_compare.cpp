// The tree of every well-formed XML file the machine has under /usr/share, against
// libxml2's: element names, attributes and texts. The count, the file size and the
// time are bounded; without such files the test is skipped.
//
// Where the tree's own rules differ from libxml2's, both sides are brought to one
// form before they are compared:
// - texts are trimmed of white space at both ends and white-space-only runs are
//   dropped (the tree keeps no white space nodes); CDATA sections stay as they are,
//   empty ones are dropped;
// - comments and processing instructions are left out (the tree keeps no comments,
//   and instructions inside elements are not compared);
// - line ends: libxml2 reads CR LF and CR as LF, the tree keeps them, so CR is
//   dropped from texts and attribute values of both sides before comparing;
// - attribute values: libxml2 turns tabs and line ends into blanks, the tree keeps
//   them, so both sides map them to blanks; attributes are compared as a list
//   sorted by name (the tree keeps them sorted), and namespace declarations count
//   as attributes ("xmlns", "xmlns:p");
// - names keep their prefix ("p:name");
// - files whose texts use entities other than the five predefined ones (which the
//   tree leaves undecoded), or character references beyond U+FFFF (the tree keeps
//   16-bit references), or that start with a UTF-16 byte order mark, are passed
//   over.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "XeClassLib/Xe_XmlDOM.h"

namespace {

namespace fs = std::filesystem;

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
    void Attributes(std::vector<std::pair<Text, Text>>& a) {
        std::stable_sort(a.begin(), a.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& [name, value] : a) out += u" @" + name + u"=" + AttributeValue(value);
    }
    void Content(const Text& t, bool cdata) {
        const Text text = cdata ? WithoutCr(t) : Trimmed(WithoutCr(t));
        if (!text.empty()) out += (cdata ? u" C:" : u" T:") + text + u"|";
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
    f.out += u" >";
}

Text QName(const xmlChar* name, const xmlNs* ns) {
    Text q;
    if (ns && ns->prefix) q = Wide(ns->prefix) + u":";
    return q + Wide(name);
}

// False when the subtree holds an entity reference the tree would not decode.
bool PeerForm(const xmlNode* e, Form& f) {
    f.out += u" <" + QName(e->name, e->ns);
    std::vector<std::pair<Text, Text>> attributes;
    for (const xmlNs* ns = e->nsDef; ns; ns = ns->next)
        attributes.push_back(
            {ns->prefix ? u"xmlns:" + Wide(ns->prefix) : Text(u"xmlns"), Wide(ns->href)});
    for (const xmlAttr* a = e->properties; a; a = a->next) {
        for (const xmlNode* c = a->children; c; c = c->next)
            if (c->type == XML_ENTITY_REF_NODE) return false;
        xmlChar* value = xmlNodeListGetString(e->doc, a->children, 1);
        attributes.push_back({QName(a->name, a->ns), Wide(value)});
        xmlFree(value);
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
            if (!PeerForm(c, f)) return false;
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
            return false;
        default: // comments and instructions end a run
            flush();
            break;
        }
    }
    flush();
    f.out += u" >";
    return true;
}

// Numeric references beyond U+FFFF in the raw bytes.
bool HasWideReference(const std::string& bytes) {
    for (size_t at = bytes.find("&#"); at != std::string::npos; at = bytes.find("&#", at + 2)) {
        size_t p = at + 2;
        const bool hex = p < bytes.size() && (bytes[p] == 'x' || bytes[p] == 'X');
        if (hex) ++p;
        unsigned long v = 0;
        for (; p < bytes.size() && std::isxdigit((unsigned char)bytes[p]) && v <= 0x10FFFF; ++p) {
            const char c = bytes[p];
            if (!hex && !std::isdigit((unsigned char)c)) break;
            const int d = std::isdigit((unsigned char)c) ? c - '0' : (std::tolower(c) - 'a' + 10);
            v = v * (hex ? 16 : 10) + (unsigned long)d;
        }
        if (v > 0xFFFF) return true;
    }
    return false;
}

std::vector<fs::path> XmlFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::recursive_directory_iterator it("/usr/share", fs::directory_options::skip_permission_denied,
                                        ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code e2;
        if (entry.path().extension() != ".xml" || !entry.is_regular_file(e2) || e2) continue;
        const auto size = entry.file_size(e2);
        if (!e2 && size > 0 && size <= 256 * 1024) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(XmlCompare, TreeMatchesLibxml2OnTheMachinesXmlFiles) {
    // The budget counts the walk of /usr/share too and stays well inside the test's
    // time-out, so a loaded machine compares fewer files rather than failing.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<fs::path> files = XmlFiles();
    if (files.empty()) GTEST_SKIP() << "no XML files under /usr/share";
    const int kMaxFiles = 300;
    const auto kMaxTime = std::chrono::seconds(30);
    int compared = 0;
    size_t total = 0;
    for (const fs::path& path : files) {
        if (compared >= kMaxFiles || std::chrono::steady_clock::now() - start > kMaxTime) break;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        if (bytes.size() < 2 || (unsigned char)bytes[0] >= 0xFE || HasWideReference(bytes))
            continue;
        xmlDocPtr doc = xmlReadMemory(bytes.data(), (int)bytes.size(), path.c_str(), nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc) continue; // not well-formed
        const xmlNode* root = xmlDocGetRootElement(doc);
        Form peer;
        const bool comparable = root && PeerForm(root, peer);
        xmlFreeDoc(doc);
        if (!comparable) continue;

        Xe_XmlDOM dom(65001);
        ASSERT_EQ(dom.LoadXML(Xe_Buffer((const BYTE*)bytes.data(), (LONG)bytes.size())), 1) << path;
        const Xe_DOMElement* ours = nullptr;
        for (int i = 0; i < dom.Count() && !ours; ++i)
            if (const Xe_DOMElement* e = dom.GetItem(i); e && IsElement(e->GetKind())) ours = e;
        ASSERT_NE(ours, nullptr) << path;
        Form mine;
        OursForm(*ours, mine);
        if (mine.out != peer.out) {
            size_t at = 0;
            while (at < mine.out.size() && at < peer.out.size() && mine.out[at] == peer.out[at])
                ++at;
            const size_t from = at > 60 ? at - 60 : 0;
            const Text a = mine.out.substr(from, 160), b = peer.out.substr(from, 160);
            ADD_FAILURE() << path << " differs at " << at
                          << "\n ours: " << (const char*)Xe_AString(a.c_str(), (int)a.size(), 65001)
                          << "\n peer: "
                          << (const char*)Xe_AString(b.c_str(), (int)b.size(), 65001);
        }
        total += mine.out.size();
        ++compared;
    }
    RecordProperty("compared", compared);
    std::printf("compared %d files, %zu units of flat form\n", compared, total);
}

} // namespace
