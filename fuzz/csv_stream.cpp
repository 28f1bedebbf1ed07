// The CSV readers on arbitrary text: the stream reader with its piece reader, and
// the single-dataset reader of a buffer. Positions stay inside the text.
#include <cstdint>
#include <cstdlib>

#include "Xe_DataStream.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const Xe_Buffer in(data, (LONG)size);
    Xe_Dataset one;
    one.LoadCSV(in, 1);
    Xe_WString text;
    text.Set(reinterpret_cast<const char*>(data), (int)size, 65001);
    Xe_VariableList vars;
    Xe_DatasetList list;
    Xe_WString id;
    int phase = 0;
    const int pos = XeCsvStreamLoad(vars, list, text, id, phase);
    Check(pos <= text.GetLength());
    if (phase == XE_PHASE_DATA && pos >= 0) {
        Xe_Dataset* d = list.GetSafeItem(id, 0);
        Check(d != nullptr);
        int added = 0, end = 0;
        Check(d->LoadCSVNext(text, pos, added, end) <= text.GetLength());
    }
    if (list.Count() > 0) {
        Xe_Buffer out;
        Check(XeCsvStreamSave(vars, list, out, 65001, nullptr, 0) > 0);
    }
    return 0;
}
