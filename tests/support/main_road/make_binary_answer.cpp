// Writes an answer stream in the binary second layout from the same answer in XML:
// make_binary_answer <answer.xml> <out>. The demo's binary answer is made with it.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_DataStream.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <answer.xml> <out>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Xe_Buffer xml;
    xml.Set(reinterpret_cast<const BYTE*>(text.data()), (LONG)text.size());
    Xe_VariableList variables;
    Xe_DatasetList datasets;
    unsigned int codePage = 0;
    if (XeXmlStreamLoad(variables, datasets, xml, codePage) < 0) {
        std::fprintf(stderr, "%s: not an XML answer\n", argv[1]);
        return 1;
    }
    Xe_Buffer out;
    // The count covers the variable block and each dataset; it travels in stream
    // byte order.
    const int units = datasets.Count() + 1;
    const short count = (short)(((units & 0xFF) << 8) | ((units >> 8) & 0xFF));
    if (XeBinStreamSave2(variables, datasets, count, out, 4000, 0, 1) < 0) {
        std::fprintf(stderr, "cannot write the binary answer\n");
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary)
        .write(reinterpret_cast<const char*>((const BYTE*)out), out.GetLength());
    return 0;
}
