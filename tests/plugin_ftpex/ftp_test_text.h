// Text and file helpers of the FTP tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "XeBaseLib/Xe_WString.h"

// ASCII texts of the tests, both ways.
inline std::string A(const Xe_WString& s) {
    std::string out;
    for (const WCHAR* p = s; p && *p; ++p) out += (char)*p;
    return out;
}

inline Xe_WString W(const std::string& s) {
    return Xe_WString(s.c_str(), -1, 0);
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}
