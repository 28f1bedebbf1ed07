// Helpers of the ActiveX tests: owning pointers, texts, temporary files.
#pragma once

#include <xeport/comptr.h>
#include <xeport/typeinfo.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "XeBaseLib/Xe_WString.h"

namespace axtest {

template <class T> using Ref = xeport::ComPtr<T>;

inline std::u16string Str(const Xe_WString& s) {
    return std::u16string(s.IsEmpty() ? u"" : (const char16_t*)(const WCHAR*)s);
}

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A file in the test process's own data folder.
inline std::u16string TempFile(const char* name, const char* text) {
    std::string path = std::string(std::getenv("XDG_DATA_HOME")) + "/" + name;
    std::ofstream(path) << text;
    return U16(path);
}

} // namespace axtest
