// The HTML reader on arbitrary 8-bit text with the three flags from the first byte,
// then the tree written back, the character set set, and the text read again as
// UTF-16LE.
#include <cstdint>
#include <cstdlib>

#include "XeClassLib/Xe_HtmlDOM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int flags = data[0];
    Xe_HtmlDOM dom(flags & 1, 1, (flags >> 1) & 1);
    dom.Load(reinterpret_cast<const char*>(data + 1), (int)(size - 1), (flags & 4) ? 949 : 0);
    Xe_WString out;
    dom.Save(out, 1, (flags >> 3) & 1, 0);
    dom.SetCharSet(65001, (flags >> 4) & 1);

    Xe_WString wide;
    for (size_t i = 1; i + 1 < size; i += 2) wide += (WCHAR)(data[i] | (data[i + 1] << 8) | 1);
    Xe_HtmlDOM other(1, 1, 1);
    other.Load(wide, wide.GetLength());
    return 0;
}
