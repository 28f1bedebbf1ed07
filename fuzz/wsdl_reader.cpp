// The WSDL reader and the schema reader over outside text, with no network:
// services, ports, operations and parts, the type lookup of every part and every
// schema of the document; then the web-service client's reading of the same text
// from a file (XPath queries, header parts, complex types, a local import).
#include <xeport/msxmlserver.h>
#include <xeport/soap.h>
#include <xeport/utf.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "XePlatformLib/Xe_WebSvcClient.h"
#include "fuzz_temp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = xeport::RegisterMsxmlClasses() == S_OK;
    if (!registered || size > 65536)
        return 0;
    xeport::soap::GetSettings().allowWeb = false;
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

    static const std::string path =
        XeFuzzTempDir() + "/wsdl_reader_" + std::to_string(getpid()) + ".wsdl";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Xe_WebSvcClient client;
    const std::u16string wide = xeport::Utf8ToUtf16(path);
    client.SetWSDL(Xe_WString(wide.c_str(), (int)wide.size()));
    client.LoadWSDL(0);
    client.LoadWSDL(1);
    return 0;
}
