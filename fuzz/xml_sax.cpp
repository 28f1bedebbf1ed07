// The XML tokenizer on arbitrary text. The first byte chooses the content mode the
// handler gives every start tag, the second where the text is cut in two pieces fed
// one after the other; the rest is UTF-16LE text, also given whole to the 8-bit entry,
// which must report what the converted text reports.
// Every pointer a callback gets lies in the text or in the collected raw text.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "XeClassLib/Xe_SAXIterator.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

class Handler : public Xe_SAXCtxHandler {
public:
    int mode = 0;
    const WCHAR* from = nullptr;
    const WCHAR* to = nullptr;

    void In(const WCHAR* p, int n) {
        if (!p) {
            Check(n == 0);
            return;
        }
        Check(n >= 0);
        // Raw text comes from the tokenizer's own string; only the caller's text
        // is checked for bounds.
        if (p >= from && p <= to) Check(p + n <= to);
        for (int i = 0; i < n; ++i) sum += p[i];
    }
    int OnGetCodePage(unsigned int) override { return 1; }
    int OnXmlElement(const Xe_WString& name, const WCHAR* t, int n) override {
        return Name(name), In(t, n), 1;
    }
    int OnDocType(const Xe_WString& name, const WCHAR* t, int n) override {
        return Name(name), In(t, n), 1;
    }
    int OnSingleElement(const Xe_WString& name, const WCHAR* t, int n) override {
        return Name(name), In(t, n), 1;
    }
    int OnBeginElement(const Xe_WString& name, const WCHAR* t, int n) override {
        Name(name);
        In(t, n);
        return mode;
    }
    int OnEndElement(const Xe_WString& name, int& stop) override {
        Name(name);
        stop = (sum & 63) == 7;
        return 1;
    }
    int OnSpace(const WCHAR* t, int n) override { return In(t, n), 1; }
    int OnText(const WCHAR* t, int n) override { return In(t, n), 1; }
    int OnCData(const WCHAR* t, int n) override { return In(t, n), 1; }
    int OnComment(const WCHAR* t, int n) override { return In(t, n), 1; }

private:
    void Name(const Xe_WString& name) { Check(name.GetLength() >= 0); }
    unsigned sum = 0;
};

int Feed(Xe_SAXIterator& it, Handler& h, const std::vector<WCHAR>& text) {
    h.from = text.data();
    h.to = text.data() + text.size();
    const int n = it.Parse(text.data(), (int)text.size());
    Check(n >= -1 && n <= (int)text.size());
    return n;
}

// Every callback with its units, to compare two runs.
class Log : public Xe_SAXCtxHandler {
public:
    int mode = 0;
    std::vector<WCHAR> log;
    void Put(WCHAR kind, const WCHAR* p, int n) {
        log.push_back(kind);
        log.push_back(p ? 1 : 0);
        log.push_back((WCHAR)n);
        if (p) log.insert(log.end(), p, p + n);
    }
    void Put(WCHAR kind, const Xe_WString& name) {
        Put(kind, (const WCHAR*)name, name.GetLength());
    }
    int OnGetCodePage(unsigned int) override { return 1; }
    int OnXmlElement(const Xe_WString& name, const WCHAR* t, int n) override {
        return Put('X', name), Put('x', t, n), 1;
    }
    int OnDocType(const Xe_WString& name, const WCHAR* t, int n) override {
        return Put('D', name), Put('d', t, n), 1;
    }
    int OnSingleElement(const Xe_WString& name, const WCHAR* t, int n) override {
        return Put('S', name), Put('s', t, n), 1;
    }
    int OnBeginElement(const Xe_WString& name, const WCHAR* t, int n) override {
        Put('B', name);
        Put('b', t, n);
        return (name.GetLength() + mode) % 4;
    }
    int OnEndElement(const Xe_WString& name, int& stop) override {
        Put('E', name);
        stop = name.GetLength() == 7;
        return 1;
    }
    int OnSpace(const WCHAR* t, int n) override { return Put('W', t, n), 1; }
    int OnText(const WCHAR* t, int n) override { return Put('T', t, n), 1; }
    int OnCData(const WCHAR* t, int n) override { return Put('C', t, n), 1; }
    int OnComment(const WCHAR* t, int n) override { return Put('M', t, n), 1; }
};

// Text that starts with a UTF-16 byte-order mark or a zero byte in its first unit, as
// UTF-16 units; false for any other text.
bool Utf16(const char* text, int length, std::vector<WCHAR>& units) {
    if (length < 2) return false;
    const auto a = (unsigned char)text[0], b = (unsigned char)text[1];
    const bool little = (a == 0xFF && b == 0xFE) || (a != 0 && b == 0);
    const bool big = (a == 0xFE && b == 0xFF) || (a == 0 && b != 0);
    if (!little && !big) return false;
    for (int i = 0; i + 1 < length; i += 2) {
        const auto x = (unsigned char)text[i], y = (unsigned char)text[i + 1];
        units.push_back((WCHAR)(little ? x | (y << 8) : y | (x << 8)));
    }
    return true;
}

// 8-bit text tokenised as bytes gives what its conversion gives as units; UTF-16
// text gives what its units give.
void SameAsConverted(const char* text, int length, unsigned int codePage, int mode) {
    Log bytes, units;
    bytes.mode = units.mode = mode;
    Xe_SAXIterator a(&bytes), b(&units);
    bool asBytes = false;
    const int n = a.ParseBytes(text, length, codePage, asBytes);
    std::vector<WCHAR> wide16;
    if (Utf16(text, length, wide16)) {
        const int m = b.Parse(wide16.data(), (int)wide16.size());
        Check(!asBytes && n == m && bytes.log == units.log);
        return;
    }
    const Xe_WString wide(text, length, codePage);
    const int m = b.Parse((const WCHAR*)wide, wide.GetLength());
    Check(bytes.log == units.log);
    if (!asBytes || n <= 0)
        Check(n == m);
    else
        Check(Xe_WString(text, n, codePage).GetLength() == m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int mode = data[0] % 4;
    std::vector<WCHAR> text;
    for (size_t i = 2; i + 1 < size; i += 2) text.push_back((WCHAR)(data[i] | (data[i + 1] << 8)));
    const size_t cut = text.empty() ? 0 : data[1] % (text.size() + 1);

    {
        Handler h;
        h.mode = mode;
        Xe_SAXIterator it(&h);
        Feed(it, h, text);
    }
    {
        // In two pieces, the second appended to what the first left.
        Handler h;
        h.mode = mode;
        Xe_SAXIterator it(&h);
        std::vector<WCHAR> piece(text.begin(), text.begin() + (long)cut);
        int n = Feed(it, h, piece);
        if (n >= 0) {
            std::vector<WCHAR> rest(piece.begin() + n, piece.end());
            rest.insert(rest.end(), text.begin() + (long)cut, text.end());
            Feed(it, h, rest);
        }
    }
    {
        Handler h;
        h.mode = mode;
        Xe_SAXIterator it(&h);
        const int n = it.Parse(reinterpret_cast<const char*>(data + 2), (int)(size - 2), 0);
        Check(n >= -1);
    }
    SameAsConverted(reinterpret_cast<const char*>(data + 2), (int)(size - 2), 65001, mode);
    SameAsConverted(reinterpret_cast<const char*>(data + 2), (int)(size - 2), 1251, mode);
    return 0;
}
