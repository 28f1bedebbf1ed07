// The binary stream readers on arbitrary bytes: the whole-stream reader, the piece
// reader and the dataset block reader. Nothing may crash, read past the input or
// answer an offset past it; a stream that reads must write and read back to the
// same shape.
#include <cstdint>
#include <cstdlib>

#include "XeClassLib/Xe_DataStream.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const Xe_Buffer in(data, (LONG)size);
    Xe_VariableList vars;
    Xe_DatasetList list;
    const int r = XeBinStreamLoad(vars, list, in, 1252);
    Xe_WString id;
    int phase = 0;
    Xe_VariableList vars2;
    Xe_DatasetList list2;
    XeBinStreamLoad2(vars2, list2, in, id, phase);
    Xe_Dataset d;
    Check(d.Load(in, 0) <= (int)size);
    Xe_Dataset e;
    int count = 0, done = 0;
    Check(e.LoadData2(in, 0, count, done) <= (int)size);
    if (r >= 0 && list.Count() > 0) {
        // What was read is written again in both layouts and reads back alike.
        for (const int version : {3100, 4000}) {
            Xe_Buffer out;
            if (XeBinStreamSave(vars, list, out, 1252, version, 1) < 0) continue;
            Xe_VariableList v3;
            Xe_DatasetList l3;
            Check(XeBinStreamLoad(v3, l3, out, 1252) >= 0);
            Check(l3.Count() == list.Count());
            for (int i = 0; i < list.Count(); ++i) Check(l3[i].GetRowCountNF() == list[i].GetRowCountNF());
        }
    }
    return 0;
}
