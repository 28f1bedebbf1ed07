// A temporary folder for fuzz targets that go through files: memory-backed when the
// machine has one (/dev/shm), so every input is not synced to a disk. TMPDIR, when
// set, wins: the fuzz script points it at a private folder of its own.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string XeFuzzTempDir() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) return tmp;
    struct stat st;
    if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return "/tmp";
}

#include <filesystem>

// A private home for a target that reaches the registry or the user's folders: a new
// folder below XeFuzzTempDir() with the XDG folders, HOME and both registry stores
// pointed into it. Answers the folder; the caller removes it.
inline std::string XeFuzzPrivateHome() {
    std::string t = XeFuzzTempDir() + "/kestrova-fuzz-XXXXXX";
    if (!mkdtemp(t.data())) std::abort();
    for (const char* d : {"config", "data", "cache", "home"})
        std::filesystem::create_directories(t + "/" + d);
    setenv("XDG_CONFIG_HOME", (t + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (t + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (t + "/cache").c_str(), 1);
    setenv("HOME", (t + "/home").c_str(), 1);
    setenv("KESTROVA_REGISTRY", (t + "/user.db").c_str(), 1);
    setenv("KESTROVA_MACHINE_REGISTRY", (t + "/machine.db").c_str(), 1);
    return t;
}
