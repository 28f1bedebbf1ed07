/*
 * Turns the bytes of an RSS or RDF feed into dataset rows. DecodeBody asks SniffCodePage which
 * code page the XML declaration names and converts the bytes with it; Fill takes a parsed document
 * separately and walks its nodes. Fill first looks for items inside a channel element, storing
 * selected channel fields as constants, and searches the whole document only if the channel gave
 * no item. Both routes end in FillItem, whose settled flag decides whether an item may still
 * create columns.
 */
#include "plugins/XeRSSAdp/Xe_RSSFeed.h"

#include <xeport/comptr.h>
#include <xeport/msxml.h>

#include <string>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"

namespace {

// Owns one BSTR and frees it on destruction, so copying is disabled to prevent a double free.
// Out() does not free an earlier value, so pass it only from an object that is still empty.
class Bstr {
public:
    explicit Bstr(const WCHAR* text) : m_b(SysAllocString(text)) {}
    Bstr() = default;
    ~Bstr() { SysFreeString(m_b); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return m_b; }
    BSTR* Out() { return &m_b; }
    Xe_WString Text() const { return m_b ? Xe_WString(m_b, (int)SysStringLen(m_b)) : Xe_WString(); }

private:
    BSTR m_b = nullptr;
};

Xe_WString NameOf(IXMLDOMNode* node) {
    Bstr name;
    node->get_nodeName(name.Out());
    return name.Text();
}

Xe_WString TextOf(IXMLDOMNode* node) {
    Bstr text;
    node->get_text(text.Out());
    return text.Text();
}

// The name less everything up to and including its first ":".
Xe_WString LocalPart(const Xe_WString& name) {
    const int colon = name.Find(u':', 0);
    return colon < 0 ? name : name.Mid(colon + 1);
}

using xe_text::Same;

bool IsChannelConstant(const Xe_WString& name) {
    for (const char16_t* c : {u"title", u"link", u"description", u"copyright", u"language",
                              u"lastBuildDate", u"webMaster"})
        if (Same(name, c)) return true;
    return false;
}

// The next sibling is fetched after fn has run, so fn must leave the child in its place in the
// tree. A parent without children gives a null first child and fn is not called.
template <class Fn> void ForEachChild(IXMLDOMNode* parent, Fn fn) {
    xeport::ComPtr<IXMLDOMNode> child;
    if (FAILED(parent->get_firstChild(child.Out()))) return;
    while (child) {
        fn(child.get());
        xeport::ComPtr<IXMLDOMNode> next;
        if (FAILED(child->get_nextSibling(next.Out()))) break;
        child = std::move(next);
    }
}

// One item's cells in a row. settled: the row is appended first and only existing
// columns take values; otherwise every child makes its column and the row comes
// with the first child.
void FillItem(IXMLDOMNode* item, Xe_Dataset* dataset, bool settled, bool stripPrefix) {
    // An item without children still yields an empty row when settled, and no row otherwise.
    int row = settled ? dataset->AppendRow(0) : -1;
    ForEachChild(item, [&](IXMLDOMNode* cell) {
        const Xe_WString name = NameOf(cell);
        // With stripPrefix "dc:date" fills column "date"; without it the column keeps the full
        // name "dc:date".
        const Xe_WString id = stripPrefix ? LocalPart(name) : name;
        const Xe_WString value = TextOf(cell);
        if (!settled) {
            dataset->AddColumn(id, 1, 256, 1);
            if (row < 0) row = dataset->AppendRow(0);
        }
        if (row >= 0) dataset->SetColumn(row, (const WCHAR*)id, value, -1);
    });
}

} // namespace

unsigned Xe_RSSFeed::SniffCodePage(const BYTE* bytes, long length) {
    if (!bytes || length <= 0) return 0;
    const std::string body(reinterpret_cast<const char*>(bytes), (size_t)length);
    const size_t open = body.find("<?");
    if (open == std::string::npos) return 0;
    const size_t close = body.find("?>", open + 2);
    if (close == std::string::npos) return 0;
    // The copy is lower-cased so that "Encoding" is found too; the charset name is therefore
    // looked up in lower case.
    std::string decl = body.substr(open, close - open);
    for (char& c : decl)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    const size_t at = decl.find("encoding");
    if (at == std::string::npos) return 0;
    char quote = '"';
    size_t first = decl.find('"', at + 8);
    if (first == std::string::npos) {
        quote = '\'';
        first = decl.find('\'', at + 8);
    }
    if (first == std::string::npos) return 0;
    const size_t last = decl.find(quote, first + 1);
    if (last == std::string::npos) return 0;
    // For <?xml version="1.0" encoding="utf-8" the name is at 20, the quotes are at 29 and 35, and
    // substr(30, 5) gives utf-8.
    const std::string value = decl.substr(first + 1, last - first - 1);
    const Xe_AString number(value.c_str());
    if (const long n = number.ToInteger()) return (unsigned)n;
    return xe_findcodepageA(value.c_str());
}

Xe_WString Xe_RSSFeed::DecodeBody(const Xe_Buffer& body) {
    const LONG n = body.GetLength();
    if (n <= 0) return Xe_WString();
    const unsigned cp = SniffCodePage(body, n);
    return Xe_WString((const char*)(const BYTE*)body, (int)n, cp);
}

void Xe_RSSFeed::Fill(IXMLDOMDocument* document, Xe_Dataset* dataset, bool fixedLayout, int type) {
    if (!document || !dataset) return;
    if (type == 1) {
        if (fixedLayout)
            dataset->DeleteAll();
        else
            dataset->ClearAll();
    }
    bool found = false;
    xeport::ComPtr<IXMLDOMNode> channel;
    Bstr channelPath(u"//*/channel");
    if (SUCCEEDED(document->selectSingleNode(channelPath, channel.Out())) && channel) {
        // Without a fixed layout the first item creates the columns; after it settled is true and
        // later items only fill columns that exist.
        bool settled = fixedLayout;
        ForEachChild(channel.get(), [&](IXMLDOMNode* child) {
            const Xe_WString name = LocalPart(NameOf(child));
            if (Same(name, u"item")) {
                FillItem(child, dataset, settled, false);
                settled = true;
                found = true;
            } else if (IsChannelConstant(name)) {
                const Xe_WString id = Xe_WString(u"channel_") + name;
                const Xe_WString value = TextOf(child);
                if (fixedLayout)
                    dataset->SetConstColumn((const WCHAR*)id, value);
                else
                    dataset->AddConstColumn(id, Xe_Variant(value));
            }
        });
    }
    // The path below also matches items inside a channel, so going on would add the same rows
    // twice. RDF feeds place items beside the channel, which is why they get here.
    if (found) return;
    xeport::ComPtr<IXMLDOMNodeList> items;
    Bstr itemPath(u"//*/item");
    if (FAILED(document->selectNodes(itemPath, items.Out())) || !items) return;
    LONG count = 0;
    items->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        xeport::ComPtr<IXMLDOMNode> item;
        if (FAILED(items->get_item(i, item.Out())) || !item) continue;
        // Here fixedLayout is passed for each item, so without a fixed layout later items can
        // still add columns.
        FillItem(item.get(), dataset, fixedLayout, true);
    }
}
