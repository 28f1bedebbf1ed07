// A provider's variables read from bytes from outside: the first byte is the
// offset the block starts at, the rest the buffer. A block that reads must be
// written back by SaveVarList and read again, no result may point past the input,
// and ids in plain ASCII (which every code page carries) must survive.
#include <cstdint>
#include <cstdlib>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeFrameLib/Xe_Provider.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const int offset = data[0] & 0x3F;
    const Xe_Buffer input(data + 1, (LONG)(size - 1));
    Xe_Provider provider(nullptr, nullptr);
    provider.SetVarStr(u"stale", u"x");
    const int end = provider.LoadVarList(input, offset);
    Check(end <= input.GetLength());
    const Xe_VariableList* vars = provider.GetVarList();
    if (end < 0) {
        Check(vars->Count() == 0);
        return 0;
    }
    Xe_Buffer out(data, 1);
    int length = 0;
    const int saved = provider.SaveVarList(out, length, 1);
    Check(length > 0 && saved == 1 + length && saved == out.GetLength());
    Xe_Provider back(nullptr, nullptr);
    Check(back.LoadVarList(out, 1) == saved);
    const Xe_VariableList* again = back.GetVarList();
    Check(again->Count() <= vars->Count());
    // Values the block cannot carry in the locale page are left out; when none
    // was, every plain id is there again.
    for (int i = 0; again->Count() == vars->Count() && i < vars->Count(); ++i) {
        const Xe_WString& id = vars->Id(i);
        bool ascii = true;
        for (int k = 0; k < id.GetLength() && ascii; ++k) ascii = id[k] >= 0x20 && id[k] < 0x7F;
        if (ascii) Check(again->FindId(id) >= 0);
    }
    return 0;
}
