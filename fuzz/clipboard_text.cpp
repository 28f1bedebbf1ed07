// Clipboard text set in one of the three text formats and read back in the others,
// under several system code pages, in the application's locale or one put with the
// text: the readers stop at the end of a block that has no terminator, and what they
// make is always terminated.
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
    // The locale the text is read in: the application's, or one put with the text,
    // which may be any value and any size.
    static const LCID kLocales[] = {0, 1042, 1041, 1049, 1028, 2052, 1045, 0xFFFFFFFF};
    const int pick = data[0] / 12;
    xeport::SetApplicationLocale(kLocales[pick % 8]);
    if (pick >= 8) {
        const LCID written = kLocales[(pick / 8) % 8];
        const SIZE_T bytes = pick >= 16 ? 2 : sizeof written;
        if (HGLOBAL locale = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            std::memcpy(GlobalLock(locale), &written, bytes);
            GlobalUnlock(locale);
            SetClipboardData(CF_LOCALE, locale);
        }
    }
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
