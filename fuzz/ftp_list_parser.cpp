// FTP directory listings on arbitrary bytes: the first byte picks how the script
// answers every line (no handler, "TRUE", "abc", an empty array, an array of
// items, or a mix by line index), the rest is the listing in the locale code
// page. Every record that comes out has a name and a full path.
#include <cstdint>
#include <cstdlib>

#include "plugins/XeFtpEx/Xe_FtpListParser.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Script : Xe_FtpListScript {
    int mode = 0;
    int IsHandled() override { return mode != 0; }
    int OnLine(const Xe_WString& line, int index, Xe_Variant& result) override {
        int m = mode == 6 ? 1 + (index + line.GetLength()) % 5 : mode;
        if (m == 2) result = Xe_Variant(u"TRUE");
        if (m == 3) result = Xe_Variant(u"abc");
        if (m == 4) result = Xe_Variant(Xe_VariantList());
        if (m == 5) {
            Xe_VariantList items;
            items.Add(Xe_Variant(line));
            items.Add(Xe_Variant(line));
            items.Add(Xe_Variant(u""));
            items.Add(Xe_Variant(line));
            items.Add(Xe_Variant(line));
            result = Xe_Variant(items);
        }
        return 1;
    }
    void OnWarning(const Xe_WString&, int) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    Script script;
    script.mode = data[0] % 7;
    const Xe_WString text(reinterpret_cast<const char*>(data + 1), (int)size - 1, 0);
    Xe_FtpListRecordList list;
    const LONG rc = XeFtpParseListing(text, Xe_WString(u"/base"), list, &script);
    Check(rc == 0 || rc == -1 || rc == XE_FTP_PARSE_STOPPED);
    for (int i = 0; i < list.Count(); ++i) {
        const Xe_FtpListRecord* r = list.GetItem(i);
        Check(r && !r->m_strFullPath.IsEmpty());
        Check(r->m_nSize >= 0 && r->m_nSizeHigh == 0);
    }
    return 0;
}
