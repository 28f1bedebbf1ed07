// The binary document form from arbitrary bytes. What reads without damage is
// written again in the code page it came in and must read back to the same length,
// and a second writing must equal the first.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "XeClassLib/Xe_XmlBin.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Xe_Buffer in(data, (LONG)size);
    Xe_XmlDOM dom;
    const int n = dom.LoadBin(in);
    Check(n == XE_XMLBIN_NOT_BINARY || n == XE_XMLBIN_DAMAGED || (n > 0 && n <= (int)size));
    if (n < 0) {
        Check(dom.Count() == 0);
        return 0;
    }
    Xe_WString text;
    dom.SaveXML(text, 1);

    // Code pages from the input may not exist; write in UTF-8.
    Xe_Buffer first;
    if (dom.SaveBin(first, 65001) < 0) return 0;
    Xe_XmlDOM back;
    Check(back.LoadBin(first) == first.GetLength());
    Xe_Buffer second;
    Check(back.SaveBin(second, 65001) == first.GetLength());
    Check(std::memcmp(first.GetPtr(0), second.GetPtr(0), (size_t)first.GetLength()) == 0);

    // The element and list forms at an arbitrary position.
    Xe_WStrList names;
    Xe_DOMElement e;
    e.LoadBin(in, names, (int)(size / 2), 65001);
    Xe_DOMElemList list;
    list.LoadBin(in, names, (int)(size / 3), 65001);
    return 0;
}
