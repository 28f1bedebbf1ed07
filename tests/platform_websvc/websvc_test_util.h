// Helpers of the web-service tests: texts both ways, fixture files in the test's
// own cache folder, and SOAP envelopes for scripted answers.
#pragma once

#include <xeport/utf.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "XeBaseLib/Xe_WString.h"

namespace wstest {

inline std::u16string S(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : u"";
}
inline std::string U8(const std::u16string& s) { return xeport::Utf16ToUtf8(s); }
inline std::string U8(const Xe_WString& s) { return U8(S(s)); }
inline std::string U8(const WCHAR* s) { return U8(std::u16string(s ? s : u"")); }
inline Xe_WString W(const std::string& s) {
    std::u16string u = xeport::Utf8ToUtf16(s);
    return Xe_WString(u.c_str(), (int)u.size());
}

inline std::string TempDir() {
    const char* d = std::getenv("XDG_CACHE_HOME");
    return d ? d : "/tmp";
}

// Writes a fixture file; its path.
inline std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = TempDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(f) << path;
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}

inline std::string Envelope(const std::string& body) {
    return "<?xml version=\"1.0\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

} // namespace wstest
