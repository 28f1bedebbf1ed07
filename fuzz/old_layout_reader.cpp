// The reader of the older XML dataset layout on arbitrary UTF-8 text, fed in
// pieces as an answer arrives; what it read is then written out again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugins/XeHttpAdp/Xe_DataSAXCtxHandler_OLD.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 32768) return 0;
    const int piece = 1 + data[0] % 200;
    Xe_WString text;
    text.Set(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1), 65001);
    Xe_VariableList vars;
    Xe_DatasetList sets(0);
    Xe_DataSAXCtxHandler_OLD reader(nullptr, &vars, &sets);
    Xe_SAXIterator it(&reader);
    std::u16string pending;
    const int total = text.GetLength();
    const WCHAR* units = text;
    for (int fed = 0; fed < total;) {
        const int n = total - fed < piece ? total - fed : piece;
        pending.append(units + fed, static_cast<size_t>(n));
        fed += n;
        for (;;) {
            const int used = it.Parse(pending.data(), static_cast<int>(pending.size()));
            if (used <= 0) break;
            Check(static_cast<size_t>(used) <= pending.size());
            pending.erase(0, static_cast<size_t>(used));
        }
    }
    const int state = reader.GetState();
    Check(state >= 0 && state <= 17);
    Xe_Buffer out;
    XeXmlStreamSave(vars, sets, out, 65001, nullptr, 0);
    return 0;
}
