// The desktop program's command line over any text (UTF-16LE): parsing ends, every
// field is no longer than the line, and a second parse of the same line gives the
// same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeHostFrame/XeParseCommand.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

int Length(const Xe_WString& s) {
    return s.GetLength();
}

bool Same(const Xe_WString& a, const Xe_WString& b) {
    const WCHAR* x = a;
    const WCHAR* y = b;
    return std::u16string(x ? x : u"") == std::u16string(y ? y : u"");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string line;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = (char16_t)(data[i] | data[i + 1] << 8);
        if (c == 0) break;
        line.push_back(c);
    }
    XeParseCommand a, b;
    Check(a.ParseCommandLine(line.c_str()) == 1);
    b.ParseCommandLine(line.c_str());
    const int limit = (int)line.size();
    const Xe_WString XeParseCommand::*fields[] = {
        &XeParseCommand::m_strKey,
        &XeParseCommand::m_strStartXML,
        &XeParseCommand::m_strInitURL,
        &XeParseCommand::m_strScriptPath,
        &XeParseCommand::m_strComponentPath,
        &XeParseCommand::m_strStartImage,
        &XeParseCommand::m_strLeft,
        &XeParseCommand::m_strTop,
        &XeParseCommand::m_strWidth,
        &XeParseCommand::m_strHeight,
        &XeParseCommand::m_strSc,
        &XeParseCommand::m_strSiteKey,
        &XeParseCommand::m_strDebugLink,
        &XeParseCommand::m_strExeValue,
    };
    for (auto f : fields) {
        Check(Length(a.*f) <= limit);
        Check(Same(a.*f, b.*f));
    }
    return 0;
}
