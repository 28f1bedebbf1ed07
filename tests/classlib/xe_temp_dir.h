// A fresh folder per test, removed afterwards, with its path in both widths.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_WString.h"

// Makes a uniquely named folder on construction and deletes it with all its contents on
// destruction; the file helpers build their paths through Path, so names are relative to that
// folder.
class XeTempDir {
public:
    XeTempDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/xe-files-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern holds the real name afterwards; on failure
        // m_path stays empty and the destructor removes nothing.
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~XeTempDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    // A copy would delete the same folder a second time.
    XeTempDir(const XeTempDir&) = delete;
    XeTempDir& operator=(const XeTempDir&) = delete;

    // The folder, or a name in it.
    std::string Path(const std::string& name = std::string()) const {
        return name.empty() ? m_path : m_path + "/" + name;
    }
    Xe_WString WPath(const std::string& name = std::string()) const {
        return Xe_WString(Path(name).c_str(), -1, 65001);
    }

    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
    }
    std::string Get(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        // A file that cannot be opened reads as an empty string, just like an empty file; Exists
        // tells them apart.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

private:
    std::string m_path;
};

inline std::string XeUtf8(const WCHAR* text) {
    Xe_AString bytes(text, -1, 65001);
    // A null buffer is replaced by "" because std::string must not be built from a null pointer.
    return std::string((const char*)bytes ? (const char*)bytes : "", (size_t)bytes.GetLength());
}
