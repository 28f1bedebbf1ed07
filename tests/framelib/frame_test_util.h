// Shared pieces of the frame library's tests: folders, a recording provider and
// the test plug-ins' journal.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <xeport/module.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "XeClassLib/Xe_MessageList.h"
#include "XeFrameLib/Xe_Provider.h"
#include "journal.h"

inline std::string BinDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? (size_t)n : 0);
    return p.substr(0, p.rfind('/'));
}

inline std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}
inline std::string U8(const WCHAR* s) {
    std::string out;
    for (; s && *s; ++s) out += (char)*s;
    return out;
}

// A provider in system-log mode that keeps the codes of every report.
class RecordingProvider : public Xe_Provider {
public:
    RecordingProvider() : Xe_Provider(nullptr, nullptr) {}
    int IsSystemLogMode() override { return logMode; }
    void OnSystemError(const Xe_Result& r) override {
        std::vector<int> codes;
        for (int i = 0; i < r.Count(); ++i) codes.push_back(r[i].GetCode());
        reports.push_back(codes);
    }
    int logMode = 1;
    std::vector<std::vector<int>> reports;
};

// Each test starts with an empty journal and the program's folder as the only
// component folder; a temporary folder of its own is at hand.
class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        XeJournalReset();
        tmp = std::filesystem::temp_directory_path().string() + "/xe-frame-" +
              std::to_string(getpid());
        std::filesystem::create_directories(tmp);
    }
    void TearDown() override {
        xeport::ComponentFoldersReset();
        std::error_code ec;
        std::filesystem::remove_all(tmp, ec);
    }
    // Makes tmp a component folder beside the program's.
    void UseTmpFolder() {
        xeport::ComponentFolderAdd(U16(BinDir()).c_str());
        xeport::ComponentFolderAdd(U16(tmp).c_str());
    }
    // A module of the build under another name in tmp.
    void LinkModule(const std::string& module, const std::string& as) {
        std::filesystem::create_symlink(BinDir() + "/" + module + ".so", tmp + "/" + as + ".so");
    }
    std::string tmp;
};
