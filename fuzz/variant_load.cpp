// The variant readers on arbitrary bytes. The first byte chooses the reader (the
// two tagged layouts, or a typed reader with the code from the second and third
// bytes) and the code page; the rest is a run of values read one after another
// from an exact copy of the input, so a read past it is caught. A value read must
// write and read back to the same value and offsets must only move forward.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

const unsigned int kCodePages[] = {1252, 949, 932, 65001};

void Check(bool ok) {
    if (!ok) std::abort();
}

void RoundTrip(const Xe_Variant& v, int layout, unsigned int codePage) {
    Xe_Buffer out;
    const int end = layout == 1 ? v.Save(out, codePage) : v.Save2(out);
    if (end < 0) return; // a text the first layout cannot count
    Xe_Variant back;
    Check((layout == 1 ? back.Load(out, 0, codePage) : back.Load2(out, 0)) == end);
    // A reference without target and a DECIMAL that is not a number are written
    // as null.
    const bool asNull =
        v.vt == XE_VAR_REFERENCE || (v.vt == XE_VAR_DECIMAL && !std::isfinite(v.ToDouble()));
    Check(back.vt == (asNull ? (unsigned short)XE_VAR_NULL : v.vt));
    // Text in a code page may not come back unchanged; everything else does.
    if (!asNull && (v.vt != XE_VAR_STRING || layout == 2)) Check(back.Compare(v) == 0);
    (void)back.ToString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int mode = data[0] & 3;
    const unsigned int codePage = kCodePages[(data[0] >> 2) & 3];
    const short type = (short)(data[1] << 8 | data[2]);
    Xe_Buffer input;
    input.Set(data + 3, (LONG)(size - 3));
    Xe_Variant v;
    for (int offset = 0, rounds = 0; offset < input.GetLength() && rounds < 4096; ++rounds) {
        int next = -1;
        switch (mode) {
        case 0:
            next = v.Load(input, offset, codePage);
            break;
        case 1:
            next = v.Load2(input, offset);
            break;
        case 2:
            next = v.Load(type, input, offset, codePage);
            break;
        default:
            next = v.Load2(type, input, offset);
            break;
        }
        if (next < 0) break;
        Check(next <= input.GetLength());
        // Typed readers of codes without payload consume nothing.
        if (next == offset) break;
        Check(next > offset);
        RoundTrip(v, mode == 0 || mode == 2 ? 1 : 2, codePage);
        offset = next;
    }
    (void)v.ToString();
    return 0;
}
