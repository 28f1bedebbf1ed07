// A system folder of a test's own, with or without the stand-in theme library
// ("UxTheme.so", a copy of XeFakeUxTheme.so); the system folder goes back to the
// program's folder when it ends.
#pragma once

#include <xeport/module.h>
#include <xeport/sysdir.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "xe_bin_dir.h"

class ThemeFolder {
public:
    explicit ThemeFolder(bool withTheme) {
        static int serial = 0;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        m_folder = std::string(runtime ? runtime : "/tmp") + "/system-" + std::to_string(++serial);
        std::filesystem::create_directories(m_folder);
        if (withTheme) {
            const std::u16string bin = XeBinDir();
            std::filesystem::copy_file(std::string(bin.begin(), bin.end()) + "/XeFakeUxTheme.so",
                                       m_folder + "/UxTheme.so",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        xeport::SetSystemFolder(m_folder);
    }
    ~ThemeFolder() {
        xeport::SetSystemFolder("");
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    ThemeFolder(const ThemeFolder&) = delete;
    ThemeFolder& operator=(const ThemeFolder&) = delete;
    const std::string& Path() const { return m_folder; }

private:
    std::string m_folder;
};

// A count the stand-in keeps (see its source), through the library a module loaded.
inline int FakeThemeCount(HMODULE library, const char* what, int value = 0) {
    using Count = int (*)(const char*, int);
    FARPROC entry = library ? GetProcAddress(library, "FakeUxThemeCount") : nullptr;
    return entry ? reinterpret_cast<Count>(reinterpret_cast<void (*)()>(entry))(what, value) : -1;
}
