// One SOAP 1.1 call: the envelope written as text, sent by POST, and the answer
// read into a document with its Fault and RPC result elements.
#include <xeport/soap.h>
#include <xeport/utf.h>

#include "port/soap/internal.h"

namespace xeport::soap {

namespace {

// Serves both directions: StartEnvelope, StartHeader and StartBody write it, and Load matches
// Envelope, Body and Fault against it, so an answer in another envelope namespace is not
// recognized.
const char16_t kEnvelopeNs[] = u"http://schemas.xmlsoap.org/soap/envelope/";

// Characters XML 1.0 cannot carry are left out; unpaired surrogates become U+FFFD.
void AppendEscaped(std::u16string& out, const std::u16string& text, bool attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A valid surrogate pair is copied whole, and the extra ++i steps over its second half.
        // The next test would otherwise replace both halves.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            out += u'\uFFFD';
            continue;
        }
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            continue;
        if (c == 0xFFFE || c == 0xFFFF)
            continue;
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += attribute ? u"&quot;" : u"\""; break;
        // XML parsers turn a raw tab or line feed in an attribute value into a space, so these go
        // out as character references there. In element text they survive as they are.
        case u'\t': out += attribute ? u"&#9;" : u"\t"; break;
        case u'\n': out += attribute ? u"&#10;" : u"\n"; break;
        // Escaped in text as well, since a parser would read a raw carriage return as a line feed.
        case u'\r': out += u"&#13;"; break;
        default: out += c;
        }
    }
}

// A name that is not an NCName cannot be written as one: its other characters
// become "_".
std::u16string SafeName(const std::u16string& name) {
    if (IsNCName(name))
        return name;
    std::u16string out = name.empty() ? u"_" : name;
    // The first character is tested alone, later ones behind an "a", because digits, for one, may
    // follow but not start a name. So "1 b" becomes "__b", and an empty name becomes "_".
    for (size_t i = 0; i < out.size(); ++i)
        if (!IsNCName(i == 0 ? std::u16string(1, out[i]) : u"a" + std::u16string(1, out[i])))
            out[i] = u'_';
    return out;
}

// Turns each three bytes into four characters, so "a:b" gives "YTpi". One or two bytes left over
// are padded with "=", so "a" alone gives "YQ==".
std::string Base64(const std::string& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += k[v >> 18];
        out += k[(v >> 12) & 63];
        out += k[(v >> 6) & 63];
        out += k[v & 63];
    }
    if (i < in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        if (i + 1 < in.size())
            v |= (unsigned char)in[i + 1] << 8;
        out += k[v >> 18];
        out += k[(v >> 12) & 63];
        out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Looks through the response head for a WWW-Authenticate line that mentions Basic. The search
// starts after the first line feed, which skips the status line, and each line is put in lower
// case first because header and scheme names ignore case.
bool BasicChallenge(const std::string& head) {
    size_t pos = 0;
    while ((pos = head.find('\n', pos)) != std::string::npos) {
        ++pos;
        std::string line = head.substr(pos, head.find('\n', pos) - pos);
        for (char& c : line)
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
        if (line.rfind("www-authenticate:", 0) == 0 && line.find("basic") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

void Serializer::CloseStart() {
    if (startOpen_) {
        text_ += u'>';
        startOpen_ = false;
    }
}

// Returns the name as it must appear in the tag, without a prefix when ns is empty or the current
// default. Otherwise the innermost scope that knows ns supplies the prefix. If none does, a new
// one is recorded in scopes_.back() and its declaration left in pendingDecl_, which the caller
// must clear beforehand and write out afterwards.
std::u16string Serializer::Qualify(const std::u16string& name, const std::u16string& ns,
                                   const std::u16string& prefix) {
    std::u16string local = SafeName(name);
    if (ns.empty() || ns == defaultNs_)
        return local;
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
        auto f = it->find(ns);
        if (f != it->end())
            return f->second + u":" + local;
    }
    // An unusable prefix is replaced by a counted one, ns1, then ns2. The counter is not reset by
    // StartEnvelope.
    std::u16string p = prefix.empty() || !IsNCName(prefix)
                           ? u"ns" + Utf8ToUtf16(std::to_string(++generated_))
                           : prefix;
    scopes_.back()[ns] = p;
    std::u16string decl = u" xmlns:" + p + u"=\"";
    AppendEscaped(decl, ns, true);
    decl += u'"';
    // The declaration goes into the start tag being written.
    pendingDecl_ += decl;
    return p + u":" + local;
}

void Serializer::StartEnvelope(const std::u16string& prefix, const std::u16string& encodingStyle,
                               const std::u16string&) {
    text_.clear();
    open_.clear();
    scopes_.clear();
    envPrefix_ = prefix.empty() || !IsNCName(prefix) ? u"SOAP-ENV" : prefix;
    scopes_.emplace_back();
    // Registering the envelope namespace lets Header and Body, which pass an empty prefix, find
    // envPrefix_ instead of getting a generated one.
    scopes_.back()[kEnvelopeNs] = envPrefix_;
    std::u16string tag = envPrefix_ + u":Envelope";
    text_ += u"<" + tag + u" xmlns:" + envPrefix_ + u"=\"" + kEnvelopeNs + u"\"";
    if (!encodingStyle.empty()) {
        text_ += u" " + envPrefix_ + u":encodingStyle=\"";
        AppendEscaped(text_, encodingStyle, true);
        text_ += u'"';
    }
    open_.push_back(tag);
    // The tag is left without its ">" so that attributes and a default namespace can still be
    // added. CloseStart or EndElement finishes it.
    startOpen_ = true;
}

void Serializer::SoapDefaultNamespace(const std::u16string& ns) {
    // Works only while a start tag is still open, and does nothing after content or a child has
    // begun.
    if (!startOpen_ || ns.empty())
        return;
    defaultNs_ = ns;
    text_ += u" xmlns=\"";
    AppendEscaped(text_, ns, true);
    text_ += u'"';
}

void Serializer::StartHeader(const std::u16string& encodingStyle) {
    StartElement(u"Header", kEnvelopeNs, encodingStyle, u"");
}

void Serializer::StartHeaderElement(const std::u16string& name, const std::u16string& ns,
                                    int mustUnderstand, const std::u16string& actor,
                                    const std::u16string& encodingStyle,
                                    const std::u16string& prefix) {
    StartElement(name, ns, encodingStyle, prefix);
    // Zero writes no attribute, which SOAP 1.1 treats the same as mustUnderstand="0".
    if (mustUnderstand)
        text_ += u" " + envPrefix_ + u":mustUnderstand=\"1\"";
    if (!actor.empty()) {
        text_ += u" " + envPrefix_ + u":actor=\"";
        AppendEscaped(text_, actor, true);
        text_ += u'"';
    }
}

void Serializer::StartBody(const std::u16string& encodingStyle) {
    StartElement(u"Body", kEnvelopeNs, encodingStyle, u"");
}

void Serializer::StartElement(const std::u16string& name, const std::u16string& ns,
                              const std::u16string& encodingStyle, const std::u16string& prefix) {
    CloseStart();
    // The element's scope must exist before Qualify runs, so that a prefix declared in this tag is
    // forgotten when EndElement closes it. Each entry in open_ has its partner in scopes_.
    scopes_.emplace_back();
    pendingDecl_.clear();
    std::u16string tag = Qualify(name, ns, prefix);
    text_ += u"<" + tag + pendingDecl_;
    pendingDecl_.clear();
    if (!encodingStyle.empty()) {
        text_ += u" " + envPrefix_ + u":encodingStyle=\"";
        AppendEscaped(text_, encodingStyle, true);
        text_ += u'"';
    }
    open_.push_back(tag);
    startOpen_ = true;
}

void Serializer::SoapAttribute(const std::u16string& name, const std::u16string& ns,
                               const std::u16string& value, const std::u16string& prefix) {
    if (!startOpen_)
        return;
    pendingDecl_.clear();
    std::u16string q = Qualify(name, ns, prefix);
    // A declaration made for the attribute's own prefix goes into the same start tag, just ahead
    // of the attribute.
    text_ += pendingDecl_ + u" " + q + u"=\"";
    pendingDecl_.clear();
    AppendEscaped(text_, value, true);
    text_ += u'"';
}

void Serializer::WriteString(const std::u16string& text) {
    // Even an empty string closes the start tag, so the element ends as a start and end pair
    // rather than as "/>".
    CloseStart();
    AppendEscaped(text_, text, false);
}

int Serializer::EndElement() {
    if (open_.empty())
        return -1;
    if (startOpen_) {
        text_ += u"/>";
        startOpen_ = false;
    } else {
        text_ += u"</" + open_.back() + u">";
    }
    open_.pop_back();
    if (!scopes_.empty())
        scopes_.pop_back();
    // The default namespace lasts until the root element is closed, not just to the end of the
    // element that set it.
    if (open_.empty())
        defaultNs_.clear();
    return 0;
}

int Serializer::Text(std::string& out) const {
    // Refuses with -1 while an element is still open, so an unfinished envelope is not handed out.
    if (!open_.empty())
        return -1;
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>";
    out += Utf16ToUtf8(text_);
    return 0;
}

// Posts the envelope and leaves the reply in answer_, returning 0 once a body has been read,
// whatever the HTTP status. The caller must look at status_ itself; SOAP 1.1 faults, for example,
// arrive with status 500.
int HttpConnector::Send(const std::string& envelope) {
    status_ = 0;
    attempts_ = 0;
    answer_.clear();
    error_.clear();
    if (!IsWebLocation(endPointURL)) {
        error_ = u"The end point is not an http or https URL: " + endPointURL;
        return -1;
    }
    xeport::inet::Request request;
    request.method = "POST";
    request.url = Utf16ToUtf8(endPointURL);
    request.caFile = GetSettings().caFile;
    // Milliseconds are rounded up to whole seconds, so 1500 becomes 2 and 1 becomes 1 rather than
    // 0. A negative value leaves the request's own default in place.
    if (timeoutMs >= 0)
        request.timeoutSeconds = timeoutMs == 0 ? 0 : (timeoutMs + 999) / 1000;
    std::string action = Utf16ToUtf8(soapAction);
    for (char& c : action)
        if (c == '\r' || c == '\n' || c == '"')
            c = ' '; // a header line of its own, never two
    request.headers = {"Content-Type: text/xml; charset=utf-8", "SOAPAction: \"" + action + "\""};
    request.body = envelope;
    const bool credentials = !authUser.empty() || !authPassword.empty();
    for (;;) {
        ++attempts_;
        xeport::inet::Transfer transfer;
        if (transfer.Open(request) != 0) {
            error_ = Utf8ToUtf16(transfer.Error());
            return -1;
        }
        status_ = transfer.Status();
        // The first request carries no credentials. They are added only after a 401 that offers
        // Basic, and the attempts_ test limits this to one retry; a second 401 is read like any
        // other answer.
        if (status_ == 401 && credentials && attempts_ == 1 && BasicChallenge(transfer.Head())) {
            transfer.Close();
            request.headers.push_back(
                "Authorization: Basic " +
                Base64(Utf16ToUtf8(authUser) + ":" + Utf16ToUtf8(authPassword)));
            continue;
        }
        if (ReadBody(transfer, answer_, error_) != 0)
            return -1;
        return 0;
    }
}

// Returns -1 when the bytes do not parse, 0 when the document is not a SOAP 1.1 envelope with a
// Body, and 1 when a Body was found, even an empty one or one holding a Fault.
int SoapReader::Load(const std::string& bytes) {
    document_.Reset();
    fault_.Reset();
    result_.Reset();
    error_.clear();
    if (!ParseDocument(DecodeText(bytes), document_, error_))
        return -1;
    std::unique_ptr<Element> root = ReadElements(document_.get(), 4096);
    if (!root || root->localName != u"Envelope" || root->namespaceURI != kEnvelopeNs)
        return 0;
    const Element* body = nullptr;
    for (const auto& k : root->children)
        if (k->localName == u"Body" && k->namespaceURI == kEnvelopeNs) {
            body = k.get();
            break;
        }
    if (!body)
        return 0;
    if (body->children.empty())
        return 1;
    const Element& first = *body->children.front();
    if (first.localName == u"Fault" && first.namespaceURI == kEnvelopeNs) {
        // The Element tree ends with this call, but the fault node has to outlive it in fault_.
        // result_ stays empty in this case.
        fault_ = ComPtr<IXMLDOMNode>(first.node.get());
        first.node.get()->AddRef();
        return 1;
    }
    // In RPC style the first Body child is the response wrapper and its first child the return
    // value: for an AddResponse holding Result, result_ is the Result element. A wrapper without
    // children leaves result_ empty and still counts as success.
    if (!first.children.empty()) {
        IXMLDOMNode* n = first.children.front()->node.get();
        n->AddRef();
        result_ = ComPtr<IXMLDOMNode>(n);
    }
    return 1;
}

} // namespace xeport::soap
