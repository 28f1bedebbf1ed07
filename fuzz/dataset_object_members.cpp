// The dataset object's script members called with arbitrary arguments, as a
// downloaded form's script can call them, on a grouped, a filtered and a pivot
// dataset and on an unbound object. Byte 0 picks the dataset; then each call is a
// member byte, an argument count and the arguments (integers, doubles, null and
// texts made of column names, operators and patterns). After every call the view
// rows must read without fault.
#include <cstdint>
#include <cstring>

#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "dataset_fixtures.h"

namespace {

const WCHAR* const kTokens[] = {u"amount", u"g",   u"name", u"price", u"v",   u"r",    u"k",
                                u" > ",    u"100", u"1",    u"-1",    u"%",   u"a",    u":D",
                                u",",      u"=",   u"true", u"FALSE", u"(",   u")",    u" + ",
                                u"\"",     u"c1",  u"r2",   u"count", u"row", u"curdata",
                                u"*",      u"0",   u" and ", u"Sum(\"amount\")", u"b:A"};
constexpr int kTokenCount = sizeof(kTokens) / sizeof(kTokens[0]);

struct Reader {
    const uint8_t* p;
    size_t n;
    bool More() const { return n > 0; }
    uint8_t Byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    int32_t Int() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return (int32_t)v;
    }
};

void ReadArg(Reader& in, Xe_VariantList& args) {
    const uint8_t kind = in.Byte();
    switch (kind % 6) {
    case 0: args.Add(Xe_Variant((LONG)(int8_t)in.Byte())); break; // small ints matter most
    case 1: args.Add(Xe_Variant((LONG)in.Int())); break;
    case 2: args.Add(Xe_Variant((double)(int8_t)in.Byte() / 4.0)); break;
    case 3: args.Add(Xe_Variant()); break;
    default: {
        Xe_WString text;
        const int tokens = in.Byte() % 6;
        for (int i = 0; i < tokens; ++i) text += kTokens[in.Byte() % kTokenCount];
        args.Add(Xe_Variant(text));
        break;
    }
    }
}

void Walk(const Xe_Dataset& d) {
    const int rows = d.GetRowCount();
    Xe_Variant out;
    for (int p = 0; p < rows && p < 64; ++p)
        for (int c = -1; c < d.GetColCount() + 1 && c < 8; ++c) d.GetColumn(p, c, out, -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    xetest::GroupedFixture grouped;
    xetest::FilteredFixture filtered;
    xetest::PivotFixture pivot;
    Xe_Dataset* pick[] = {&grouped.d, &filtered.d, &pivot.view, nullptr};
    Xe_Dataset* d = pick[in.Byte() % 4];
    Xe_ExprDataset object(d, nullptr);
    object.SetFireEvent(1);
    const _EXPR_OBJMETHOD_INFO* methods = Xe_ExprDataset::GetDSetMethodMap();
    const int count = Xe_ExprDataset::GetDSetMethodCount();
    for (int call = 0; call < 24 && in.More(); ++call) {
        const _EXPR_OBJMETHOD_INFO& m = methods[in.Byte() % count];
        Xe_VariantList args;
        const int argc = in.Byte() % 7;
        for (int i = 0; i < argc; ++i) ReadArg(in, args);
        Xe_Variant result(u"keep");
        (object.*m.method)(&args, result);
        result.ToString();
        if (d) Walk(*d);
    }
    return 0;
}
