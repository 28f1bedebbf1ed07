// The XML stream readers on arbitrary bytes: the document reader, and the
// streaming reader fed in pieces whose sizes the first byte chooses. Nothing may
// crash; the document reader must leave in the lists what reading the document
// tree leaves, and what it read must save (in the mode and code page the first byte
// also chooses) to the bytes the tree of the same lists writes, and read back as
// the tree reads them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeClassLib/Xe_DataStream.h"
#include "xe_xml_stream_test.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

using namespace xe_xml_stream_test;

// Both document readers on the bytes must agree; the tree's lists are left in vars
// and list.
void SameRead(const Xe_Buffer& in, Xe_VariableList& vars, Xe_DatasetList& list) {
    Xe_VariableList dv;
    Xe_DatasetList dl;
    unsigned tcp = 0, dcp = 0;
    const int want = TreeLoad(vars, list, in, tcp);
    const int got = XeXmlStreamLoad(dv, dl, in, dcp);
    Check(want == got && tcp == dcp);
    Check(Describe(vars, list) == Describe(dv, dl));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const size_t step = 1 + data[0] % 61;
    const int mode = data[0] % 3;
    const unsigned cps[] = {65001, 1252, 949, 0};
    const unsigned saveCp = cps[(data[0] >> 2) % 4];
    const Xe_Buffer in(data + 1, (LONG)(size - 1));
    Xe_VariableList vars;
    Xe_DatasetList list;
    SameRead(in, vars, list);
    Xe_Dataset one;
    one.LoadDataXml(in, 1);

    // Load, then save straight out and through the tree; the bytes read back alike.
    Xe_Buffer direct, tree;
    const int r = XeXmlStreamSave2(vars, list, direct, saveCp, nullptr, mode, -1);
    Check(r == TreeSave(vars, list, tree, saveCp, nullptr, mode, -1));
    Check(Bytes(direct) == Bytes(tree));
    if (r > 0) {
        Xe_VariableList bv;
        Xe_DatasetList bl;
        SameRead(direct, bv, bl);
    }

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
