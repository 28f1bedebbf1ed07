// The DOM layer over outside text: loadXML, then selectNodes with the XPath that
// precedes the first NUL byte (else "//*"), then reads, matches and edits of what
// was selected. The first byte chooses how the bytes become UTF-16: odd, as
// UTF-16 code units in pairs; even, one character per byte.
#include <xeport/msxml.h>
#include <xeport/msxmlserver.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// In pairs mode the low byte comes first and an odd last byte is dropped; otherwise each byte
// becomes a character from 0 to 255. Zero units are kept either way.
std::u16string Widen(const uint8_t* p, size_t n, bool pairs) {
    std::u16string s;
    if (pairs) {
        for (size_t i = 0; i + 1 < n; i += 2)
            s += char16_t(p[i] | (p[i + 1] << 8));
    } else {
        for (size_t i = 0; i < n; ++i)
            s += char16_t(p[i]);
    }
    return s;
}

// The length is passed explicitly, so text with zero units inside is not cut short. The caller
// frees the result.
BSTR Make(const std::u16string& s) { return SysAllocStringLen(s.data(), UINT(s.size())); }

// Nulling the pointer lets the same variable serve as an out parameter again, and makes a second
// Drop harmless.
template <class T>
void Drop(T*& p) {
    if (p)
        p->Release();
    p = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static bool registered = xeport::RegisterMsxmlClasses() == S_OK;
    if (!registered)
        return 0;
    const bool pairs = data[0] & 1;
    ++data;
    --size;
    size_t nul = 0;
    // The bytes 00 2F 2F 61 00 3C 61 2F 3E give nul = 3 once the first is taken off, so the XPath
    // is "//a" and the text "<a/>". The XPath is widened bytewise whatever the first byte says.
    while (nul < size && data[nul] != 0)
        ++nul;
    std::u16string xpath = u"//*", text;
    if (nul < size) {
        xpath = Widen(data, nul, false);
        text = Widen(data + nul + 1, size - nul - 1, pairs);
    } else {
        text = Widen(data, size, pairs);
    }
    IXMLDOMDocument2* doc = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                                reinterpret_cast<void**>(&doc))))
        return 0;
    // Binds the prefixes a and b for XPath, so this has to come before selectNodes.
    VARIANT ns;
    VariantInit(&ns);
    ns.vt = VT_BSTR;
    ns.bstrVal = SysAllocString(u"xmlns:a='urn:a' xmlns:b='urn:b'");
    BSTR nsName = SysAllocString(u"SelectionNamespaces");
    doc->setProperty(nsName, ns);
    SysFreeString(nsName);
    VariantClear(&ns);
    BSTR t = Make(text);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The result is not checked: a refused text still goes through the calls below, which is why
    // root is tested before each use.
    doc->loadXML(t, &ok);
    SysFreeString(t);
    BSTR x = Make(xpath);
    IXMLDOMNodeList* list = nullptr;
    IXMLDOMElement* root = nullptr;
    doc->get_documentElement(&root);
    if (SUCCEEDED(doc->selectNodes(x, &list)) && list) {
        IXMLDOMSelection* sel = nullptr;
        list->QueryInterface(IID_IXMLDOMSelection, reinterpret_cast<void**>(&sel));
        LONG n = 0;
        list->get_length(&n);
        // The cap bounds the work for one input. The length is read once, before the edits below
        // change the tree.
        for (LONG i = 0; i < n && i < 64; ++i) {
            IXMLDOMNode* node = nullptr;
            if (list->get_item(i, &node) != S_OK || !node)
                continue;
            BSTR b = nullptr;
            node->get_xml(&b);
            SysFreeString(b);
            node->get_text(&b);
            SysFreeString(b);
            node->get_nodeName(&b);
            SysFreeString(b);
            IXMLDOMNode* match = nullptr;
            if (sel)
                sel->matches(node, &match);
            Drop(match);
            IXMLDOMNode* parent = nullptr;
            IXMLDOMNode* out = nullptr;
            // Nodes 0, 2, 4 and so on are moved. The reference from removeChild is dropped before
            // appendChild reuses out, while node keeps its own. The top element itself may be the
            // node removed.
            if (node->get_parentNode(&parent) == S_OK && parent) {
                // Move every other node to the end of the top element.
                if (i % 2 == 0 && parent->removeChild(node, &out) == S_OK && root)
                    Drop(out), root->appendChild(node, &out);
            }
            Drop(out);
            Drop(parent);
            if (i % 3 == 0) {
                BSTR s = SysAllocString(u"z");
                node->put_text(s);
                SysFreeString(s);
            }
            Drop(node);
        }
        Drop(sel);
    }
    Drop(list);
    IXMLDOMNode* single = nullptr;
    // Selects again with the same XPath, now over the edited tree and from the top element.
    if (root)
        root->selectSingleNode(x, &single);
    Drop(single);
    SysFreeString(x);
    BSTR all = nullptr;
    doc->get_xml(&all);
    SysFreeString(all);
    Drop(root);
    Drop(doc);
    return 0;
}
