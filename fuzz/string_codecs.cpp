// The string decoders on arbitrary text: XML unescaping, URL decoding, unquoting and
// the quoted-string test, in both widths. The first byte chooses the locale code
// page, the rest is the text (as bytes, and as UTF-16 code units in pairs). Each
// decoder gets an exact copy, so a read past the text is caught; encoding and then
// decoding must give the text back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_WString.h"

namespace {

const unsigned int kCodePages[] = {1252, 932, 949, 936, 65001};

template <class S, class C> void Check(const S& s) {
    const C* p = s;
    const int n = s.GetLength();
    if (n < 0 || (p && p[n] != 0) || (!p && n != 0)) std::abort();
}

// The text up to its first zero character, which ends any decoded text.
template <class C> std::vector<C> Terminated(const std::vector<C>& text) {
    std::vector<C> r;
    for (C c : text) {
        if (!c) break;
        r.push_back(c);
    }
    return r;
}

// Equal up to the first zero character (a decoder that changes nothing shares the
// text, zero characters and all).
template <class S, class C> bool Same(const S& s, const std::vector<C>& text) {
    const C* p = s;
    const std::vector<C> got = Terminated(std::vector<C>(p, p + s.GetLength()));
    return got == Terminated(text);
}

template <class S, class C> void Run(const std::vector<C>& text, bool roundTrip) {
    const int n = (int)text.size();
    S target;
    target.DecodeXml(text.data(), n);
    Check<S, C>(target);
    if (target.GetLength() > n) std::abort();
    target.DecodeUrl(text.data(), n);
    Check<S, C>(target);
    if (target.GetLength() > n) std::abort();

    const S s(text.data(), n);
    Check<S, C>(s.DecodeXml());
    Check<S, C>(s.DecodeUrl());
    Check<S, C>(s.UnQuoteStr());
    if (s.IsString() > 1 || s.IsName() > 1 || s.IsNumber() > 1) std::abort();
    // Decoding from the string's own text.
    S own(s);
    own.DecodeXml(static_cast<const C*>(own), own.GetLength());
    Check<S, C>(own);

    if (!roundTrip) return;
    if (!Same(s.EncodeXml().DecodeXml(), text)) std::abort();
    if (!Same(s.QuoteStr('\'').UnQuoteStr(), text)) std::abort();
    Check<S, C>(s.SingleQuoteStr('"'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const unsigned int cp = kCodePages[data[0] % (sizeof kCodePages / sizeof kCodePages[0])];
    if (XeGetLocaleCP() != cp) XeSetLocaleCP(cp);
    const std::vector<char> bytes(data + 1, data + size);
    Run<Xe_AString, char>(bytes, !XeHasLeadBytes());
    if (!XeHasLeadBytes()) {
        const Xe_AString s(bytes.data(), (int)bytes.size());
        if (!Same(s.EncodeUrl().DecodeUrl(), bytes)) std::abort();
    }

    std::vector<WCHAR> wide((size - 1) / 2);
    if (!wide.empty()) std::memcpy(wide.data(), data + 1, wide.size() * sizeof(WCHAR));
    Run<Xe_WString, WCHAR>(wide, true);
    return 0;
}
