// The variable readers on arbitrary bytes: the first byte chooses the 0xFF10 block,
// the 0xFE10 block, the "params" XML text or the argument-text parser, and the
// code page; the rest is the input. A block that reads must write and read back to
// the same variables, and no result may point past the input.
#include <cstdint>
#include <cstdlib>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

const unsigned int kCodePages[] = {1252, 949, 932, 65001};

void Check(bool ok) {
    if (!ok) std::abort();
}

void SameIds(const Xe_VariableList& a, const Xe_VariableList& b) {
    Check(a.Count() == b.Count());
    for (int i = 0; i < a.Count(); ++i) Check(a.FindId(b.Id(i)) >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const int mode = data[0] & 3;
    const unsigned int codePage = kCodePages[(data[0] >> 2) & 3];
    const Xe_Buffer input(data + 1, (LONG)(size - 1));
    Xe_VariableList list;
    if (mode == 0) {
        const int end = list.Load(input, 0, codePage);
        Check(end <= input.GetLength());
        if (end > 0 && list.Count() > 0) {
            Xe_Buffer out;
            list.Save(out, 65001, 3100);
            Xe_VariableList back;
            Check(back.Load(out, 0, 0) == out.GetLength());
            SameIds(list, back);
        }
    } else if (mode == 1) {
        const int end = list.Load2(input, 0, codePage);
        Check(end <= input.GetLength());
        if (end > 0) {
            Xe_Buffer out;
            list.Save2(out, 0, 3100);
            Xe_VariableList back;
            Check(back.Load2(out, 0, 0) == out.GetLength());
            SameIds(list, back);
        }
    } else if (mode == 2) {
        Xe_XmlDOM doc(codePage);
        doc.LoadXML(input);
        for (int n = 0; n < 4; ++n) {
            const Xe_DOMElement* params = doc.FindTagRecurs(u"params", n);
            if (!params) break;
            list.LoadXml(*params, n == 0);
        }
        Xe_DOMElement root;
        Check(list.SaveXml(root, 1) == list.Count());
    } else {
        Xe_WString text(reinterpret_cast<const char*>(data + 1), (int)(size - 1), 65001);
        // An empty string has no buffer; the parser is given an empty text.
        const int n = list.SetStr(text.IsEmpty() ? u"" : (const WCHAR*)text);
        Check(n == list.Count());
    }
    return 0;
}
