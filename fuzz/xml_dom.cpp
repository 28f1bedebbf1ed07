// The document tree built from arbitrary 8-bit XML, written back both ways and read
// again, against the tree and the bytes of the converted text; then the same bytes as
// UTF-16LE text. The first byte chooses the document's code page.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "XeClassLib/Xe_XmlDOM.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

const unsigned kCodePages[] = {65001, 1252, 949, 932, 0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned cp = kCodePages[data[0] % 5];
    const Xe_Buffer bytes(data + 1, (LONG)(size - 1));
    Xe_XmlDOM dom(cp);
    const int loaded = dom.LoadXML(bytes);
    Check(loaded == 0 || loaded == 1);

    Xe_WString text;
    dom.SaveXML(text, data[0] & 8);
    Xe_XmlDOM again;
    Check(again.LoadXML(text) >= 0);
    Xe_Buffer out;
    dom.SaveXML(out, 1, 0);

    // Bytes read as bytes give the tree of their conversion, and UTF-8 written as
    // bytes is the conversion of the text written.
    {
        Xe_XmlDOM converted;
        converted.LoadXML(Xe_WString((const char*)data + 1, (int)(size - 1), dom.GetCodePage()));
        Xe_WString a, b;
        dom.SaveXML(a, 1);
        converted.SaveXML(b, 1);
        Check(a == b);
        Xe_Buffer utf8;
        const int written = dom.SaveXML(utf8, 1, 65001);
        Xe_WString whole;
        static_cast<const Xe_DOMElemList&>(dom).Save(whole, 1, 1, u' ', 0);
        const Xe_AString expected((const WCHAR*)whole, whole.GetLength(), 65001);
        Check(written == 1);
        Check(utf8.GetLength() == expected.GetLength());
        if (expected.GetLength() > 0)
            Check(std::memcmp(utf8.GetPtr(0), (const char*)expected,
                              (size_t)expected.GetLength()) == 0);
    }
    dom.FindTagRecurs(u"a", 3);
    dom.SetCharSet(949, 1);

    Xe_Buffer bin;
    if (dom.SaveBin(bin, 65001) > 0) {
        Xe_XmlDOM back;
        Check(back.LoadBin(bin) == bin.GetLength());
    }

    Xe_WString wide;
    for (size_t i = 1; i + 1 < size; i += 2) {
        const WCHAR c = (WCHAR)(data[i] | (data[i + 1] << 8));
        if (!c) break;
        wide += c;
    }
    Xe_XmlDOM fromWide;
    fromWide.LoadXML(wide);
    return 0;
}
