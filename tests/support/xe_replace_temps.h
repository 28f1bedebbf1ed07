// What a replacing write (Xe_FileReplace, Xe_File::WriteFile) leaves beside a local
// file: the new files it writes before renaming them, none once it is done.
#pragma once

#include <filesystem>
#include <string>

inline int XeTempsBeside(const std::string& path) {
    const std::filesystem::path p(path);
    const std::string prefix = "." + p.filename().string() + ".tmp";
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(p.parent_path()))
        n += e.path().filename().string().rfind(prefix, 0) == 0;
    return n;
}
