/*
 * Turns registry names and paths into the forms the store works with. Folded and sort blobs share
 * one routine that maps a name code point by code point and writes big-endian bytes, while stored
 * text goes to little-endian bytes and back without mapping. Path splitting and name checking use
 * the same separator test and length limit, so a component that SplitPath returns is also a valid
 * key name.
 */
#include "port/registry/names.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <xeport/utf.h>

namespace xeport::reg {

namespace {

template <typename Map>
std::string MapToBlobBE(std::u16string_view s, Map map) {
    std::string out;
    out.reserve(s.size() * 2);
    const UChar* p = reinterpret_cast<const UChar*>(s.data());
    const int32_t n = (int32_t)s.size();
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        // Advances i by one or two units. An unpaired surrogate comes through as its own value, so
        // malformed names still get a blob.
        U16_NEXT(p, i, n, c);
        c = map(c);
        UChar units[2];
        int32_t len = 0;
        U16_APPEND_UNSAFE(units, len, c);
        for (int32_t k = 0; k < len; ++k) {
            out += (char)(units[k] >> 8);
            out += (char)(units[k] & 0xFF);
        }
    }
    return out;
}

} // namespace

std::string FoldBlob(std::u16string_view name) {
    return MapToBlobBE(name, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

std::string SortBlob(std::u16string_view name) {
    return MapToBlobBE(name,
                       [](UChar32 c) { return u_toupper(u_foldCase(c, U_FOLD_CASE_DEFAULT)); });
}

std::string ToBlob(std::u16string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char16_t c : s) {
        out += (char)(c & 0xFF);
        out += (char)(c >> 8);
    }
    return out;
}

std::u16string FromBlob(const void* data, size_t bytes) {
    const unsigned char* b = static_cast<const unsigned char*>(data);
    // The halved size drops an odd last byte.
    std::u16string out(bytes / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (char16_t)(b[2 * i] | (b[2 * i + 1] << 8));
    return out;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

LONG SplitPath(LPCWSTR path, std::vector<std::u16string>* parts) {
    parts->clear();
    if (!path)
        return ERROR_SUCCESS;
    std::u16string cur;
    for (const char16_t* p = path;; ++p) {
        // The terminator is handled like a separator so that the last component is stored too.
        if (*p == 0 || IsSeparator(*p)) {
            if (!cur.empty()) {
                if (cur.size() > kMaxKeyName)
                    return ERROR_INVALID_PARAMETER;
                parts->push_back(std::move(cur));
                // A moved-from string has unspecified contents, so it is emptied explicitly.
                cur.clear();
            }
            if (*p == 0)
                break;
        } else {
            cur += *p;
        }
    }
    return ERROR_SUCCESS;
}

bool IsValidKeyName(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxKeyName)
        return false;
    for (char16_t c : name)
        if (c == 0 || IsSeparator(c))
            return false;
    return true;
}

std::string NativePath(LPCWSTR file) {
    std::string out = Utf16ToUtf8(file);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

size_t Length(LPCWSTR s) { return s ? std::char_traits<char16_t>::length(s) : 0; }

} // namespace xeport::reg
