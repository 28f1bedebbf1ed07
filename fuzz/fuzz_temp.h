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
