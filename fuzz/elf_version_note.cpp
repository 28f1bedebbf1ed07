// The file-version reader over any bytes: the input is an image in memory and, written
// as a file, the same image through GetFileVersionInfoSizeA. Both give the same answer,
// a missing version is the coded 0 result, and no read leaves the image (the sanitizer
// sees the memory reader's bounds; the file reader reads with bounds of its own).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_temp.h"
#include "xeport/version.h"

namespace {

std::string g_file;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file = XeFuzzTempDir() + "/kestrova-fuzz-version-" + std::to_string(getpid());
    std::atexit([] { unlink(g_file.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact copy, so that the sanitizer catches a read one byte past the image.
    std::vector<uint8_t> image(data, data + size);
    DWORD words[4] = {};
    const bool inMemory = xeport::ReadVersionNote(image.empty() ? nullptr : image.data(), image.size(), words);

    const int fd = open(g_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Check(fd >= 0);
    Check(write(fd, data, size) == (ssize_t)size);
    close(fd);
    DWORD handle = 1;
    const DWORD blockSize = GetFileVersionInfoSizeA(g_file.c_str(), &handle);
    Check(handle == 0);
    Check((blockSize != 0) == inMemory);
    if (!blockSize) {
        Check(GetLastError() == ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    std::vector<uint8_t> block(blockSize);
    Check(GetFileVersionInfoA(g_file.c_str(), 0, blockSize, block.data()));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    Check(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &length));
    Check(info->dwFileVersionMS == words[0] && info->dwFileVersionLS == words[1]);
    Check(info->dwProductVersionMS == words[2] && info->dwProductVersionLS == words[3]);
    return 0;
}
