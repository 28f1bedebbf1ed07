// Bytes of a file as the file access component reads them as text: the first byte
// picks the code page asked for (0, 1200, 65001, 949, 1252) and whether the bytes lie
// at the start of the file, where a byte order mark chooses the page; the rest are
// the bytes read. The text must never hold more code units than bytes were read.
#include <cstdint>
#include <cstdlib>

#include "XeBaseLib/Xe_CodePage.h"
#include "components/XeFile/Xe_FileWin32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const unsigned kPages[] = {0, 1200, 65001, 949, 1252};
    const unsigned page = kPages[(data[0] & 0x7F) % 5];
    const bool atStart = (data[0] & 0x80) != 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const int count = (int)(size - 1);
    const Xe_WString text = XeDecodeFileText(bytes, count, atStart, page == 0 ? XeGetLocaleCP() : page);
    if (text.GetLength() > count) std::abort();
    return 0;
}
