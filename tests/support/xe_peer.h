// Peer processes of multi-process tests: a program beside the running test program,
// started through the layer, that tells the test where it stands by writing small
// files (written whole under a temporary name and renamed).
#pragma once

#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// The absolute path of a program beside the running one.
inline std::string XePeerProgram(const char* name) {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, (size_t)n) : std::string();
    return path.substr(0, path.find_last_of('/') + 1) + name;
}

// Waits (real time, the peer runs on its own) until the file exists and gives its
// text; false after ms.
inline bool XeWaitForFile(const std::string& path, int ms, std::string* text = nullptr) {
    for (int waited = 0;; waited += 5) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            if (text) *text = ss.str();
            return true;
        }
        if (waited >= ms) return false;
        timespec ts{0, 5 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
}

// The peer's side: writes text as the whole file at path.
inline bool XeWriteFileWhole(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        if (!out) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}
