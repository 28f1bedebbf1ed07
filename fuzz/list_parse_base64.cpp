// The list tokenizer (both widths) and the Base64 decoder on arbitrary bytes.
//   byte 0: run mode (bits 0-1), quotes, strip, drop, brackets (bits 2-5), code
//           page 932 instead of 1252 (bit 6), separators null (bit 7)
//   byte 1: escape character; byte 2: separator count (mod 4); then the separators,
//   then the text.
// The decoder runs on the whole input by its length: as a terminated text, and as an
// exact copy when the input starts with no blank (its length then bounds every read,
// so a read past it is caught; after leading blanks the length counts on from them,
// up to the terminator).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrList.h"

namespace {

void CheckTokens8(const Xe_AStrList& list, int count, size_t textLength) {
    if (count != list.Count()) std::abort();
    size_t total = 0;
    for (int i = 0; i < count; ++i) total += (size_t)list[i].GetLength();
    // Every token character comes from a distinct character of the text.
    if (total > textLength) std::abort();
}

void CheckBase64(const uint8_t* data, size_t size) {
    Xe_Buffer b;
    b.DecodeBase64(reinterpret_cast<const char*>(data), (LONG)size);
    if ((size_t)b.GetLength() > size / 4 * 3 + 2) std::abort();
    // What the decoder gives, the encoder gives back exactly.
    const Xe_AString text = b.EncodeBase64();
    if (text.GetLength() != (b.GetLength() + 2) / 3 * 4) std::abort();
    Xe_Buffer again;
    again.DecodeBase64(text, text.GetLength());
    if (again.GetLength() != b.GetLength()) std::abort();
    if (b.GetLength() && std::memcmp(again.GetPtr(0), b.GetPtr(0), (size_t)b.GetLength()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    {
        std::vector<uint8_t> terminated(data, data + size);
        terminated.push_back(0);
        CheckBase64(terminated.data(), size);
    }
    // An exact copy, so a read past the end is caught.
    const bool blank = size > 0 && (data[0] == ' ' || data[0] == '\t' || data[0] == '\r' || data[0] == '\n');
    if (!blank) {
        std::vector<uint8_t> exact(data, data + size);
        CheckBase64(exact.data(), exact.size());
    }
    if (size < 3) return 0;

    const int flags = data[0];
    const char escape = (char)data[1];
    size_t at = 3;
    const size_t nSeps = data[2] % 4 < size - at ? data[2] % 4 : size - at;
    std::vector<char> seps(data + at, data + at + nSeps);
    seps.push_back(0);
    at += nSeps;
    std::vector<char> text(data + at, data + size);
    text.push_back(0);
    const size_t textLength = std::strlen(text.data());
    const char* separators = flags & 0x80 ? nullptr : seps.data();

    XeSetLocaleCP(flags & 0x40 ? 932 : 1252);
    const int run = flags & 3, quotes = flags >> 2 & 1, strip = flags >> 3 & 1,
              drop = flags >> 4 & 1, brackets = flags >> 5 & 1;

    Xe_AStrList a;
    CheckTokens8(a, a.Parse(text.data(), separators, escape, run, quotes, strip, drop, brackets),
                 textLength);

    // The wide form on the same bytes, one character each.
    std::vector<WCHAR> wtext(text.begin(), text.end()), wseps(seps.begin(), seps.end());
    for (WCHAR& c : wtext) c = (WCHAR)(BYTE)c;
    for (WCHAR& c : wseps) c = (WCHAR)(BYTE)c;
    Xe_WStrList w;
    const int n = w.Parse(wtext.data(), separators ? wseps.data() : nullptr, escape, run, quotes,
                          strip, drop, brackets);
    if (n != w.Count()) std::abort();
    return 0;
}
