// Path macros over any text: the input is UTF-16LE, its 0 units split the path from
// the six base folders (Program Files, maker, application, Windows, system,
// component). Resolving ends, its length is bounded by the path and the longest
// base, and what it gives holds no "\" and a relative part only behind a base.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "XePlatformLib/Xe_PathMacro.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<Xe_WString> fields(7);
    size_t field = 0;
    Xe_WString current;
    for (size_t i = 0; i + 1 < size && field < fields.size(); i += 2) {
        const WCHAR c = (WCHAR)(data[i] | data[i + 1] << 8);
        if (c == 0) {
            fields[field++] = current;
            current.Empty();
        } else {
            current += c;
        }
    }
    if (field < fields.size()) fields[field] = current;
    Xe_PathMacroBases b;
    b.strProgramFiles = fields[1];
    b.strMaker = fields[2];
    b.strApplication = fields[3];
    b.strWindows = fields[4];
    b.strSystem = fields[5];
    b.strComponent = fields[6];
    int longest = Xe_WString(Xe_GetUserApp()).GetLength();
    bool basesHoldBackslash = false;
    for (size_t i = 1; i < fields.size(); ++i) {
        longest = std::max(longest, fields[i].GetLength());
        if (fields[i].Find(u'\\') >= 0) basesHoldBackslash = true;
    }

    Xe_WString path = fields[0];
    const int before = path.GetLength();
    XeResolvePathMacro(path, b);
    Check(path.GetLength() <= before + longest + 1);
    Check(path.Find(u'\\') < 0 || basesHoldBackslash);
    if (before == 0) Check(path.IsEmpty());
    // A second pass over an absolute result changes nothing, unless a base brought a
    // "\" in, which bases keep as given and a second pass turns into "/".
    if (!basesHoldBackslash && !path.IsEmpty() && path[0] == u'/') {
        Xe_WString again = path;
        XeResolvePathMacro(again, b);
        Check(again.Compare(path) == 0);
    }
    return 0;
}
