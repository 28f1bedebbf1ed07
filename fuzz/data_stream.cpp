// Xe_DataStream fed arbitrary bytes in pieces whose sizes the first two bytes
// choose, then the readers on what it hands over. Results are amounts or coded
// errors, a broken stream stays broken, and the parsed data never holds more than
// was received (plus what decompression made).
#include <cstdint>
#include <cstdlib>

#include "XeClassLib/Xe_ClassSettings.h"
#include "XeClassLib/Xe_DataStream.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 65536) return 0;
    static const bool limited = [] {
        Xe_ClassSettings::Get().SetDecompressLimit(1 << 22);
        Xe_ClassSettings::Get().SetPacketLimit(1 << 20);
        return true;
    }();
    (void)limited;
    const size_t a = 1 + data[0] % 17, b = 1 + data[1] % 251;
    data += 2;
    size -= 2;
    Xe_DataStream ds;
    size_t pos = 0;
    bool flip = false;
    while (pos < size) {
        size_t n = flip ? a : b;
        flip = !flip;
        if (n > size - pos) n = size - pos;
        const int r = ds.AppendRawdata(data + pos, (int)n);
        if (r < 0) {
            Check(r == XE_DS_ERR_PACKET || r == XE_DS_ERR_DECOMPRESS);
            Check(ds.AppendRawdata(data, 1) == r);
            return 0;
        }
        pos += n;
        if (ds.IsBinary() && ds.m_nKind >= XE_STREAM_BIN2 && ds.m_nKind <= XE_STREAM_BIN2_END) {
            Xe_VariableList v;
            Xe_DatasetList l;
            Xe_WString id;
            int phase = 0;
            XeBinStreamLoad2(v, l, ds.m_binData, id, phase);
        }
        if (ds.GetDataSize() > 4096) ds.CutData(ds.GetDataSize() / 2);
    }
    if (ds.EndRawdata() < 0) return 0;
    if (ds.IsBinary()) {
        Xe_VariableList v;
        Xe_DatasetList l;
        XeBinStreamLoad(v, l, ds.m_binData, 0);
    } else if (ds.m_nKind == XE_STREAM_CSV) {
        Xe_VariableList v;
        Xe_DatasetList l;
        Xe_WString id;
        int phase = 0;
        Check(XeCsvStreamLoad(v, l, ds.m_strText, id, phase) <= ds.GetDataSize());
    } else if (ds.m_nKind == XE_STREAM_XML) {
        Xe_VariableList v;
        Xe_DatasetList l;
        Xe_DataSAXCtxHandler h(nullptr, &v, &l);
        Xe_SAXIterator it(&h);
        it.Parse((const WCHAR*)ds.m_strText, ds.GetDataSize());
    }
    Check(ds.CutData(ds.GetDataSize()) == 0);
    return 0;
}
