// Clipboard text set in one of the three text formats and read back in the others,
// under several system code pages: the readers stop at the end of a block that has
// no terminator, and what they make is always terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <xeport/clipboard.h>
#include <xeport/codepage.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const UINT kFormats[] = {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT};
    static const char* const kLangs[] = {"C", "ko_KR.UTF-8", "ja_JP.UTF-8", "zh_TW.UTF-8"};
    static int s_lang = -1;
    const int lang = (data[0] / 3) % 4;
    if (lang != s_lang) {
        setenv("LANG", kLangs[lang], 1);
        xeport::ReloadSystemLocale();
        s_lang = lang;
    }
    const UINT set = kFormats[data[0] % 3];
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size - 1);
    if (!block) return 0;
    if (size > 1) {
        std::memcpy(GlobalLock(block), data + 1, size - 1);
        GlobalUnlock(block);
    }
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        return 0;
    }
    EmptyClipboard();
    SetClipboardData(set, block);
    for (UINT f : kFormats) {
        HANDLE got = GetClipboardData(f);
        if (!got || f == set) continue;
        const SIZE_T n = GlobalSize(got);
        const auto* p = (const uint8_t*)GlobalLock(got);
        const bool wide = f == CF_UNICODETEXT;
        if (n < (wide ? 2u : 1u) || p[n - 1] != 0 || (wide && p[n - 2] != 0))
            std::abort(); // made text without its terminator
        GlobalUnlock(got);
    }
    EmptyClipboard();
    CloseClipboard();
    return 0;
}
