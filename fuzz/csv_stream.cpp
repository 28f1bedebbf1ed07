// The CSV readers on arbitrary text: the stream reader with its piece reader, and
// the single-dataset reader of a buffer. Positions stay inside the text.
#include <cstdint>
#include <cstdlib>

#include "XeClassLib/Xe_DataStream.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The input's first line, kept to what a field holds as it stands (no separator,
// quote, backslash or line end), read as an amount and as a date by the reader: each
// must give what changing the text's kind gives.
void SameAsConversion(const Xe_WString& text) {
    const WCHAR* p = text;
    int n = 0;
    while (n < text.GetLength() && n < 40 && p[n] != 0 && p[n] != u',' && p[n] != u'"' && p[n] != u'\\' &&
           p[n] != u'\r' && p[n] != u'\n')
        ++n;
    if (n == 0) return;
    const Xe_WString field(p, n);
    Xe_WString csv(u"dataset:t\r\nc:");
    csv += Xe_ColList::GetTypeStr(XE_COL_CURRENCY);
    csv += u",d:";
    csv += Xe_ColList::GetTypeStr(XE_COL_DATE);
    csv += u"\r\n";
    csv += field;
    csv += u",";
    csv += field;
    csv += u"\r\n\r\n";
    Xe_Dataset d;
    Check(d.LoadCSV(csv, 0, 0, 1) == 1);
    Xe_Variant amount(field), date(field), cell;
    amount.ChangeType(XE_VAR_CURRENCY);
    date.ChangeType(XE_VAR_DATE);
    d.GetColumnNF(0, 0, cell);
    Check(cell.vt == amount.vt && cell.ToCurrency() == amount.ToCurrency());
    d.GetColumnNF(0, 1, cell);
    Check(cell.vt == date.vt && cell.ToDateTime() == date.ToDateTime());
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
    SameAsConversion(text);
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
