// The WSDL reader and the schema reader over outside text, with no location (so
// no fetch happens): services, ports, operations and parts, the type lookup of
// every part, then every schema of the document.
#include <xeport/msxmlserver.h>
#include <xeport/soap.h>
#include <xeport/utf.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = xeport::RegisterMsxmlClasses() == S_OK;
    if (!registered || size > 65536)
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    xeport::soap::WsdlReader reader;
    if (reader.LoadText(xeport::soap::DecodeText(bytes), u"") != 0)
        return 0;
    for (const auto& service : reader.Services())
        for (const auto& port : service.ports)
            for (const auto& op : port.operations)
                for (const auto& part : op.parts) {
                    reader.FindTypeNode(part.elementType, part.typeNamespace);
                    reader.FindTypeNode(part.elementName, part.elementNamespace);
                }
    xeport::soap::Schema schema;
    std::u16string error;
    xeport::soap::ReadSchema(reader.Document(), u"", schema, error);
    return 0;
}
