// Script source from outside: parsed into a script (errors listed), then each of
// its first functions run under a step and depth bound. Nothing may crash, recurse
// without bound or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeScriptLib/Xe_Script.h"
#include "script_fuzz_builtins.h"

namespace {

// Texts that can only stay small when run: no "+" outside "++" (concatenation
// may double a string per statement), and only built-ins that never grow a value.
bool Runnable(const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '+') continue;
        if (i + 1 < text.size() && text[i + 1] == '+') {
            ++i;
            continue;
        }
        return false;
    }
    return text.size() <= 2048;
}

void Setup() {
    XeFuzzInstallSmallBuiltins();
    Xe_ScriptSettings::Get().SetStepLimit(2000);
    Xe_ScriptSettings::Get().SetCallDepth(64);
    Xe_ScriptSettings::Get().SetArrayLimit(256);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (Setup(), true);
    (void)ready;
    if (size > 16384) return 0;
    std::u16string text;
    for (size_t i = 0; i < size; ++i) {
        char16_t c = data[i];
        if (c >= 0xC0 && i + 1 < size) c = (char16_t)(((c & 0x3F) << 8) | data[++i]);
        text.push_back(c);
    }
    Xe_Script script;
    Xe_WStrList errors;
    LONG rc = script.Parse(u"fuzz", text.c_str(), nullptr, &errors);
    if (rc != 0 && rc != -1) abort();
    Xe_ScriptUtil::GetSyntexError(&errors);
    if (!Runnable(text)) return 0;
    const Xe_ScriptFuncList& funcs = script.GetFuncList();
    for (int i = 0; i < funcs.Count() && i < 4; ++i) {
        const Xe_ScriptFunc* f = funcs.GetItem(i);
        if (!f) continue;
        Xe_Variant args[2] = {Xe_Variant((LONG)3), Xe_Variant(u"ab")};
        Xe_Variant result;
        script.ExecFunc(f->GetName(), 2, args, result);
    }
    return 0;
}
