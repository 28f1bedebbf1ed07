// Xe_NamedStrList::ParseStr on arbitrary text. The first byte chooses XML decoding
// and a sorted or unsorted list; the rest is UTF-16LE text. Every pair held has an
// id that finds it, and the list holds at most one pair per complete pair plus the
// pending name.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "XeClassLib/Xe_NamedStr.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int decode = data[0] & 1;
    const int sorted = (data[0] >> 1) & 1;
    std::vector<WCHAR> text;
    for (size_t i = 1; i + 1 < size; i += 2) {
        const WCHAR c = (WCHAR)(data[i] | (data[i + 1] << 8));
        if (c) text.push_back(c);
    }
    text.push_back(0);

    Xe_NamedStrList list(sorted);
    const int count = list.ParseStr(Xe_WString(text.data()), decode);
    Check(count >= 0);
    Check(list.Count() <= count + 1);
    for (int i = 0; i < list.Count(); ++i) {
        const Xe_NamedStr* pair = list.GetItem(i);
        Check(pair && !pair->Id().IsEmpty());
        const int found = list.FindId(pair->Id());
        Check(found >= 0 && list.GetItem(found)->CompareId(pair->Id()) == 0);
    }
    const Xe_NamedStrList copy(list);
    Check(copy.Compare(list) == 0);
    return 0;
}
