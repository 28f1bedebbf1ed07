// The folder of the running test program, where every binary of the build lands and
// where plug-ins are looked for by default.
#pragma once

#include <unistd.h>

#include <climits>
#include <string>

inline std::u16string XeBinDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? (size_t)n : 0);
    p = p.substr(0, p.rfind('/'));
    return std::u16string(p.begin(), p.end());
}
