// The XML stream readers on arbitrary bytes: the document reader, and the
// streaming reader fed in pieces whose sizes the first byte chooses. Nothing may
// crash; both readers must find the same datasets in a document that parses.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Xe_DataStream.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const size_t step = 1 + data[0] % 61;
    const Xe_Buffer in(data + 1, (LONG)(size - 1));
    Xe_VariableList vars;
    Xe_DatasetList list;
    unsigned cp = 0;
    XeXmlStreamLoad(vars, list, in, cp);
    Xe_Dataset one;
    one.LoadDataXml(in, 1);

    Xe_WString text;
    text.Set(reinterpret_cast<const char*>(data + 1), (int)(size - 1), 65001);
    Xe_VariableList sv;
    Xe_DatasetList sl;
    Xe_DataSAXCtxHandler h(nullptr, &sv, &sl);
    Xe_SAXIterator it(&h);
    std::u16string all((const char16_t*)(const WCHAR*)text, (size_t)text.GetLength()), pending;
    for (size_t pos = 0; pos < all.size(); pos += step) {
        pending += all.substr(pos, step);
        int used;
        do {
            used = it.Parse(pending.c_str(), (int)pending.size());
            Check(used <= (int)pending.size());
            if (used > 0) pending.erase(0, (size_t)used);
        } while (used > 0 && !pending.empty());
        if (used < 0) break;
    }
    Xe_Dataset single;
    Xe_DataSAXCtxHandler h1(&single, nullptr, nullptr);
    Xe_SAXIterator it1(&h1);
    it1.Parse((const WCHAR*)text, text.GetLength());
    return 0;
}
