// SOAP answers from outside: the reader's envelope, Fault and RPC result, and what
// a call takes of them (their XML and text).
#include <xeport/msxmlserver.h>
#include <xeport/soap.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Read(IXMLDOMNode* n) {
    if (!n)
        return;
    BSTR b = nullptr;
    n->get_xml(&b);
    SysFreeString(b);
    b = nullptr;
    n->get_text(&b);
    SysFreeString(b);
    xeport::ComPtr<IXMLDOMNode> first;
    n->get_firstChild(first.Out());
    DOMNodeType t = NODE_INVALID;
    if (first)
        first->get_nodeType(&t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = xeport::RegisterMsxmlClasses() == S_OK;
    if (!registered || size > 65536)
        return 0;
    xeport::soap::SoapReader reader;
    if (reader.Load(std::string(reinterpret_cast<const char*>(data), size)) != 1)
        return 0;
    Read(reader.Fault());
    Read(reader.RpcResult());
    return 0;
}
