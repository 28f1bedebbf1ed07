// What the WSDL and schema readers share: node references, settings, fetching a
// document under the size limit, decoding and parsing it, and the element tree.
#include <xeport/inet.h>
#include <xeport/soap.h>
#include <xeport/utf.h>

#include "port/soap/internal.h"

#include <cstdio>

namespace xeport::soap {

// Carries a document from its location to a tree of Element objects. The steps chain:
// ResolveLocation makes the location, FetchText gets the bytes, DecodeText turns them into UTF-16,
// ParseDocument builds the DOM and ReadElements copies its elements. A location or parsing failure
// stops the chain with a message in error. GetSettings supplies the shared limit, timeout and web
// permission. Each Element keeps its DOM node through a NodeRef, which holds one COM reference for
// as long as it lives.
NodeRef::NodeRef(IXMLDOMNode* node) : p_(node) {
    if (p_)
        p_->AddRef();
}
NodeRef::NodeRef(const NodeRef& o) : p_(o.p_) {
    if (p_)
        p_->AddRef();
}
// The new node's count is raised before the old one is dropped. When a NodeRef is assigned to
// itself with a count of 1, the count goes 1, 2, 1; releasing first would destroy the node about
// to be stored.
NodeRef& NodeRef::operator=(const NodeRef& o) {
    if (o.p_)
        o.p_->AddRef();
    if (p_)
        p_->Release();
    p_ = o.p_;
    return *this;
}
NodeRef::~NodeRef() {
    if (p_)
        p_->Release();
}

// One instance serves the whole process and is built on the first call. Callers get a reference,
// so a change takes effect at the next read of a setting, even between two chunks of a body being
// received.
Settings& GetSettings() {
    static Settings settings;
    return settings;
}

namespace {

// Only s is folded to lower case, and only for A to Z, so prefix must be given in lower case or it
// cannot match.
bool StartsNoCase(const std::u16string& s, const char16_t* prefix) {
    size_t n = std::char_traits<char16_t>::length(prefix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char16_t a = s[i], b = prefix[i];
        if (a >= u'A' && a <= u'Z')
            a = char16_t(a + 32);
        if (a != b)
            return false;
    }
    return true;
}

// "scheme://host[:port]" of an http(s) location, with the path that follows.
bool SplitWeb(const std::u16string& url, std::u16string& origin, std::u16string& path) {
    size_t scheme = url.find(u"://");
    if (scheme == std::u16string::npos)
        return false;
    size_t slash = url.find(u'/', scheme + 3);
    origin = url.substr(0, slash);
    path = slash == std::u16string::npos ? u"/" : url.substr(slash);
    return true;
}

std::u16string FilePathOf(const std::u16string& location) {
    if (StartsNoCase(location, u"file://")) {
        std::u16string rest = location.substr(7);
        // "file://localhost/x" and "file:///x" both name /x.
        if (StartsNoCase(rest, u"localhost/"))
            rest = rest.substr(9);
        return rest;
    }
    return location;
}

// Keeps the final separator so that a name can be appended directly: "/a/b.xsd" gives "/a/". A
// bare "b.xsd" gives an empty string, which leaves the appended name relative to the working
// directory.
std::u16string Directory(const std::u16string& path) {
    size_t cut = path.find_last_of(u"/\\");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

// Receives the chunks of Transfer::Read. The context must be the pair built in ReadBody: the
// target string and a flag for "too large". A chunk that would pass the limit is dropped whole and
// only raises the flag, since the callback returns nothing.
void Sink(void* context, const char* data, size_t length) {
    auto* s = static_cast<std::pair<std::string*, bool>*>(context);
    if (s->first->size() + length > GetSettings().maxDocumentBytes) {
        s->second = true;
        return;
    }
    s->first->append(data, length);
}

} // namespace

// Calls Read until it returns 0 for the end or a negative value for a failure. On -1 the bytes are
// emptied, so a caller never sees part of a body.
int ReadBody(xeport::inet::Transfer& transfer, std::string& bytes, std::u16string& error) {
    bytes.clear();
    std::pair<std::string*, bool> sink{&bytes, false};
    for (;;) {
        long got = transfer.Read(Sink, &sink, GetSettings().timeoutSeconds);
        // The flag is tested before got, because Read's result does not tell that Sink dropped a
        // chunk. In the other order, a cut-off body could be returned as complete.
        if (sink.second) {
            error = u"The document is larger than the limit.";
            bytes.clear();
            return -1;
        }
        if (got == 0)
            return 0;
        if (got < 0) {
            error = Utf8ToUtf16(transfer.Error());
            bytes.clear();
            return -1;
        }
    }
}

bool IsWebLocation(const std::u16string& location) {
    return StartsNoCase(location, u"http://") || StartsNoCase(location, u"https://");
}

std::u16string ResolveLocation(const std::u16string& base, const std::u16string& relative) {
    if (relative.empty())
        return {};
    const bool webBase = IsWebLocation(base);
    if (IsWebLocation(relative))
        return relative;
    if (relative.find(u"://") != std::u16string::npos || StartsNoCase(relative, u"file:"))
        return webBase ? std::u16string() : relative; // a file named by a downloaded document
    if (webBase) {
        std::u16string origin, path;
        if (!SplitWeb(base, origin, path))
            return {};
        if (relative[0] == u'/' || relative[0] == u'\\') {
            if (relative.size() > 1 && (relative[1] == u'/' || relative[1] == u'\\'))
                return {}; // "//host/x": another host through the back door
            return origin + relative;
        }
        // The query and fragment go before Directory looks for the last slash, as they may hold
        // slashes themselves: "/a/b?p=x/y" would otherwise yield "/a/b?p=x/" as the directory.
        size_t q = path.find_first_of(u"?#");
        if (q != std::u16string::npos)
            path.resize(q);
        std::u16string joined = origin + Directory(path) + relative;
        for (char16_t& c : joined)
            if (c == u'\\')
                c = u'/';
        return joined;
    }
    if (relative[0] == u'/' || relative[0] == u'\\')
        return relative;
    std::u16string dir = Directory(FilePathOf(base));
    return dir + relative;
}

// Returns 0 with the whole document in bytes, or -1 with error set and bytes empty. The same size
// limit holds for both branches: ReadBody applies it to web answers and the read loop below to
// files.
int FetchText(const std::u16string& location, std::string& bytes, std::u16string& error) {
    bytes.clear();
    const size_t limit = GetSettings().maxDocumentBytes;
    if (location.empty()) {
        error = u"No location is given.";
        return -1;
    }
    if (IsWebLocation(location)) {
        if (!GetSettings().allowWeb) {
            error = u"Documents are not fetched from the web here.";
            return -1;
        }
        xeport::inet::Request request;
        request.method = "GET";
        request.url = Utf16ToUtf8(location);
        request.caFile = GetSettings().caFile;
        request.timeoutSeconds = GetSettings().timeoutSeconds;
        xeport::inet::Transfer transfer;
        if (transfer.Open(request) != 0) {
            error = Utf8ToUtf16(transfer.Error());
            return -1;
        }
        // Any status but 200 is a failure, so the page a server sends with an error is not parsed
        // as if it were the document.
        if (transfer.Status() != 200) {
            error = u"The server answered " + Utf8ToUtf16(std::to_string(transfer.Status())) + u".";
            return -1;
        }
        return ReadBody(transfer, bytes, error);
    }
    std::string path = Utf16ToUtf8(FilePathOf(location));
    for (char& c : path)
        if (c == '\\')
            c = '/';
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = u"The file cannot be opened: " + location;
        return -1;
    }
    char buffer[16384];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // The test comes before the append, so bytes never grows past the limit. A document of
        // exactly the limit passes: with a limit of 100 and 90 bytes held, 10 more are accepted
        // and 11 are not.
        if (bytes.size() + got > limit) {
            std::fclose(f);
            bytes.clear();
            error = u"The document is larger than the limit.";
            return -1;
        }
        bytes.append(buffer, got);
    }
    std::fclose(f);
    return 0;
}

// The byte order mark alone decides the encoding: two bytes for UTF-16 in either order, three for
// UTF-8, and UTF-8 when there is none. The mark itself is left out of the result.
std::u16string DecodeText(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
        const bool little = p[0] == 0xFF;
        std::u16string s;
        s.reserve(n / 2);
        // Starts after the mark and takes two bytes at a time. In little-endian order 3C 00
        // becomes U+003C, in big-endian order 00 3C does. An odd last byte is ignored, because i +
        // 1 must stay below n.
        for (size_t i = 2; i + 1 < n; i += 2)
            s += little ? char16_t(p[i] | (p[i + 1] << 8)) : char16_t((p[i] << 8) | p[i + 1]);
        return s;
    }
    std::string_view v(bytes);
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        v.remove_prefix(3);
    return Utf8ToUtf16(v);
}

// On success out holds the document; on failure it is empty and error says why. It is reset first
// so that a document from an earlier call cannot be mistaken for this one's result.
bool ParseDocument(const std::u16string& text, ComPtr<IXMLDOMDocument2>& out,
                   std::u16string& error) {
    out.Reset();
    if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                                out.OutVoid())) ||
        !out) {
        error = u"The XML DOM is not available.";
        return false;
    }
    // loadXML wants a BSTR, which carries its own length. The copy made here belongs to this
    // function and is freed right after the call, whatever the outcome.
    BSTR t = SysAllocStringLen(text.data(), UINT(text.size()));
    VARIANT_BOOL ok = VARIANT_FALSE;
    out->loadXML(t, &ok);
    SysFreeString(t);
    if (ok == VARIANT_TRUE)
        return true;
    // The general message is set first, and the parser's reason is added only if every step to get
    // it succeeds. SysFreeString accepts null, so the free below needs no test.
    error = u"The document is not well-formed XML.";
    ComPtr<IXMLDOMParseError> pe;
    BSTR reason = nullptr;
    if (SUCCEEDED(out->get_parseError(pe.Out())) && pe && SUCCEEDED(pe->get_reason(&reason)) &&
        reason && *reason)
        error += u" " + std::u16string(reason, SysStringLen(reason));
    SysFreeString(reason);
    out.Reset();
    return false;
}

bool IsNCName(const std::u16string& name) {
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        // Beyond ASCII, everything from U+00C0 up counts as a letter except the multiplication and
        // division signs, surrogates and two noncharacters. Refusing surrogates also refuses names
        // with characters above U+FFFF, as those take two units here.
        bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
                      (c >= 0xC0 && c != 0xD7 && c != 0xF7 && (c < 0xD800 || c > 0xDFFF) &&
                       c != 0xFFFE && c != 0xFFFF);
        bool later = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7;
        // Digits, hyphen, dot and U+00B7 may follow but not begin a name: "a1" passes and "1a"
        // fails. A colon is in neither group, so a prefixed name fails.
        if (!(letter || (i > 0 && later)))
            return false;
    }
    return true;
}

bool IsSchemaNamespace(const std::u16string& uri) {
    return uri == u"http://www.w3.org/2001/XMLSchema" ||
           uri == u"http://www.w3.org/2000/10/XMLSchema" ||
           uri == u"http://www.w3.org/1999/XMLSchema";
}

int SchemaTypeCode(const std::u16string& localName) {
    // Fixed codes of the built-in types; 8 and 46 are the two the callers act on.
    static const char16_t* const kTypes[] = {
        u"string", u"boolean", u"float", u"double", u"decimal", u"duration", u"dateTime",
        u"base64Binary", u"time", u"date", u"gYearMonth", u"gYear", u"gMonthDay", u"gDay",
        u"gMonth", u"hexBinary", u"anyURI", u"QName", u"NOTATION", u"normalizedString",
        u"token", u"language", u"IDREFS", u"ENTITIES", u"NMTOKEN", u"NMTOKENS", u"Name",
        u"NCName", u"ID", u"IDREF", u"ENTITY", u"integer", u"nonPositiveInteger",
        u"negativeInteger", u"long", u"int", u"short", u"byte", u"nonNegativeInteger",
        u"unsignedLong", u"unsignedInt", u"unsignedShort", u"unsignedByte", u"positiveInteger",
        u"anySimpleType", u"anyType"};
    // A code is the position in the table plus one: "string" is 1, "base64Binary" 8 and "anyType"
    // 46. Inserting or moving an entry would change the codes after it. An unknown name gives 0.
    for (size_t i = 0; i < sizeof kTypes / sizeof *kTypes; ++i)
        if (localName == kTypes[i])
            return int(i) + 1;
    return 0;
}

// Null means the attribute is absent, while an empty value gives a pointer to an empty string. The
// pointer leads into this element's list and must not be used after the list changes.
const std::u16string* Element::Attr(const std::u16string& name) const {
    for (const auto& a : attributes)
        if (a.first == name)
            return &a.second;
    return nullptr;
}

// Splits at the first colon and looks the prefix up in the declarations in force at this element.
// An unprefixed name uses the empty key, the default namespace. local is set even when the result
// is false.
bool Element::ResolveQName(const std::u16string& q, std::u16string& uri,
                           std::u16string& local) const {
    size_t colon = q.find(u':');
    std::u16string prefix = colon == std::u16string::npos ? u"" : q.substr(0, colon);
    local = colon == std::u16string::npos ? q : q.substr(colon + 1);
    auto it = scope.find(prefix);
    if (it == scope.end()) {
        uri.clear();
        // Without a default namespace, an unprefixed name is valid and belongs to no namespace. A
        // prefix that was never declared is an error.
        return prefix.empty();
    }
    uri = it->second;
    return true;
}

namespace {

// Takes over the BSTR and frees it, so the caller must not use it again. Null gives an empty
// string, since SysStringLen returns 0 for it.
std::u16string Text(BSTR b) {
    std::u16string s(b ? b : u"", SysStringLen(b));
    SysFreeString(b);
    return s;
}

// Replaces the five predefined entities and numeric references by their characters. Any other
// entity name adds nothing to the result, and an ampersand with no semicolon after it is kept with
// the rest of the text.
std::u16string Unescape(const std::u16string& v) {
    std::u16string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != u'&') {
            out += v[i];
            continue;
        }
        size_t end = v.find(u';', i);
        if (end == std::u16string::npos) {
            out += v.substr(i);
            break;
        }
        std::u16string e = v.substr(i + 1, end - i - 1);
        if (e == u"lt") out += u'<';
        else if (e == u"gt") out += u'>';
        else if (e == u"amp") out += u'&';
        else if (e == u"quot") out += u'"';
        else if (e == u"apos") out += u'\'';
        else if (e.size() > 1 && e[0] == u'#') {
            char32_t c = 0;
            bool hex = e[1] == u'x';
            // The bound on c stops the loop once the value has left the Unicode range, so a long
            // run of digits cannot overflow 32 bits.
            for (size_t k = hex ? 2 : 1; k < e.size() && c < 0x110000; ++k) {
                char16_t d = e[k];
                int digit = d >= u'0' && d <= u'9'   ? d - u'0'
                            : hex && d >= u'a' && d <= u'f' ? d - u'a' + 10
                            : hex && d >= u'A' && d <= u'F' ? d - u'A' + 10
                                                            : -1;
                if (digit < 0)
                    break;
                c = c * (hex ? 16 : 10) + char32_t(digit);
            }
            // Characters above U+FFFF need a surrogate pair. For "&#x1F600;" c becomes 0xF600
            // after the subtraction, the upper ten bits give 0xD83D and the lower ten 0xDE00.
            if (c >= 0x10000 && c < 0x110000) {
                c -= 0x10000;
                out += char16_t(0xD800 + (c >> 10));
                out += char16_t(0xDC00 + (c & 0x3FF));
            } else if (c < 0x10000) {
                out += char16_t(c);
            }
        }
        i = end;
    }
    return out;
}

// The namespace declarations written in an element's start tag. The DOM keeps
// them out of the attribute list, so they are read from the element's markup.
void StartTagDeclarations(IXMLDOMNode* node,
                          std::vector<std::pair<std::u16string, std::u16string>>& out) {
    BSTR b = nullptr;
    if (!node || FAILED(node->get_xml(&b)))
        return;
    std::u16string x = Text(b);
    // Index 0 is the opening "<"; the loop below then skips the element's name.
    size_t i = 1;
    while (i < x.size() && x[i] != u' ' && x[i] != u'\t' && x[i] != u'\n' && x[i] != u'\r' &&
           x[i] != u'>' && x[i] != u'/')
        ++i;
    while (i < x.size()) {
        while (i < x.size() && (x[i] == u' ' || x[i] == u'\t' || x[i] == u'\n' || x[i] == u'\r'))
            ++i;
        if (i >= x.size() || x[i] == u'>' || x[i] == u'/')
            return;
        size_t nameStart = i;
        while (i < x.size() && x[i] != u'=' && x[i] != u' ' && x[i] != u'>')
            ++i;
        std::u16string name = x.substr(nameStart, i - nameStart);
        while (i < x.size() && x[i] != u'=')
            ++i;
        ++i;
        while (i < x.size() && x[i] != u'"' && x[i] != u'\'')
            ++i;
        if (i >= x.size())
            return;
        char16_t quote = x[i++];
        // The value ends at the same kind of quote that opened it, so a ">" or the other quote
        // inside it does not end the tag early.
        size_t end = x.find(quote, i);
        if (end == std::u16string::npos)
            return;
        std::u16string value = Unescape(x.substr(i, end - i));
        i = end + 1;
        if (name == u"xmlns")
            out.emplace_back(u"xmlns", value);
        else if (name.compare(0, 6, u"xmlns:") == 0)
            out.emplace_back(name.substr(6), value);
    }
}

void Fill(Element& e, IXMLDOMNode* node, size_t& budget);

// Adds the child elements in document order, skipping text, comments and other nodes. The budget
// is shared by the whole tree: when it reaches 0, further elements are left out without an error.
void FillChildren(Element& e, IXMLDOMNode* node, size_t& budget) {
    ComPtr<IXMLDOMNodeList> kids;
    if (FAILED(node->get_childNodes(kids.Out())) || !kids)
        return;
    LONG n = 0;
    kids->get_length(&n);
    for (LONG i = 0; i < n && budget > 0; ++i) {
        ComPtr<IXMLDOMNode> k;
        if (kids->get_item(i, k.Out()) != S_OK || !k)
            continue;
        DOMNodeType t = NODE_INVALID;
        k->get_nodeType(&t);
        if (t != NODE_ELEMENT)
            continue;
        auto child = std::make_unique<Element>();
        child->parent = &e;
        // The child starts with a copy of its parent's declarations, and Fill then adds its own.
        // Changes made there cannot reach the parent or the siblings.
        child->scope = e.scope;
        --budget;
        Fill(*child, k.get(), budget);
        e.children.push_back(std::move(child));
    }
}

void Fill(Element& e, IXMLDOMNode* node, size_t& budget) {
    e.node = NodeRef(node);
    BSTR b = nullptr;
    node->get_nodeName(&b);
    e.qname = Text(b);
    b = nullptr;
    node->get_baseName(&b);
    e.localName = Text(b);
    b = nullptr;
    node->get_namespaceURI(&b);
    e.namespaceURI = Text(b);
    std::vector<std::pair<std::u16string, std::u16string>> declared;
    StartTagDeclarations(node, declared);
    // The default namespace is stored under the empty key, where ResolveQName looks for it. An
    // inner declaration replaces an inherited one, and this must be done before FillChildren hands
    // the scope down.
    for (const auto& d : declared)
        e.scope[d.first == u"xmlns" ? u"" : d.first] = d.second;
    ComPtr<IXMLDOMNamedNodeMap> attrs;
    if (SUCCEEDED(node->get_attributes(attrs.Out())) && attrs) {
        LONG n = 0;
        attrs->get_length(&n);
        for (LONG i = 0; i < n; ++i) {
            ComPtr<IXMLDOMNode> a;
            if (attrs->get_item(i, a.Out()) != S_OK || !a)
                continue;
            BSTR name = nullptr, value = nullptr;
            a->get_nodeName(&name);
            a->get_text(&value);
            e.attributes.emplace_back(Text(name), Text(value));
        }
    }
    FillChildren(e, node, budget);
}

} // namespace

// Lists only what this node itself declares, not what it inherits. The default namespace appears
// here as "xmlns", unlike in Element::scope.
std::vector<std::pair<std::u16string, std::u16string>> DeclaredNamespaces(IXMLDOMNode* node) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    StartTagDeclarations(node, out);
    return out;
}

// Returns null if there is no document or no top element. The top element is not charged to the
// budget, so maxElements of 10 allows it and ten descendants.
std::unique_ptr<Element> ReadElements(IXMLDOMDocument* document, size_t maxElements) {
    if (!document)
        return nullptr;
    ComPtr<IXMLDOMElement> top;
    if (document->get_documentElement(top.Out()) != S_OK || !top)
        return nullptr;
    auto root = std::make_unique<Element>();
    size_t budget = maxElements;
    Fill(*root, top.get(), budget);
    return root;
}

} // namespace xeport::soap
