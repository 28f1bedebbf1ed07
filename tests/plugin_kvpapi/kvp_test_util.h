// The extension module as the platform loads it, a calling object that records
// what it is told, and small helpers shared by the module's tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <xeport/utf.h>

#include "XeScriptLib/Xe_ExprObject.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_Variant.h"

namespace kvptest {

// A script's calling object: reports in system-log mode (unless told otherwise) are
// kept as "code:arg,arg".
class Caller : public Xe_ExprObject {
public:
    int IsSystemLogMode() override { return logMode; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message& m = result[i];
            char code[16];
            std::snprintf(code, sizeof code, "0x%08x:", (unsigned)m.GetCode());
            std::string line = code;
            for (int a = 0; a < m.GetArgCount(); ++a) {
                const Xe_WString* s = m.GetArg(a);
                if (a) line += ",";
                line += xeport::Utf16ToUtf8(std::u16string(s && !s->IsEmpty() ? (const WCHAR*)*s : u""));
            }
            reports.push_back(line);
        }
    }
    int logMode = 1;
    std::vector<std::string> reports;
};

inline std::string Utf8(const Xe_Variant& v) {
    const Xe_WString s = v.ToString();
    return xeport::Utf16ToUtf8(std::u16string(s.IsEmpty() ? u"" : (const WCHAR*)s));
}

inline Xe_Variant V(const char16_t* text) {
    return Xe_Variant(Xe_WString(text));
}
inline Xe_Variant V(const std::u16string& text) {
    return Xe_Variant(Xe_WString(text.c_str()));
}
inline Xe_Variant V(LONG n) {
    return Xe_Variant(n);
}

// The module loaded as the platform loads it at start, from the program's folder.
class Module {
public:
    Module() {
        global.LoadDefaultExtApiService();
        loaded = global.m_worker.GetAPI(u"testmypextapi") != nullptr;
    }
    LONG Call(const char16_t* name, Xe_ExprObject* caller, std::initializer_list<Xe_Variant> args,
              Xe_Variant& result) {
        Xe_VariantList list;
        for (const Xe_Variant& a : args) list.Add(a);
        return global.m_worker.CallAPI(Xe_WString(name), caller, &list, result);
    }
    Xe_PlatformGlobal global;
    bool loaded = false;
};

constexpr LONG kArgumentError = (LONG)0x83b01008;

} // namespace kvptest
