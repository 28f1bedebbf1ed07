// Reading and writing the pairs of ODBC connection strings.
#include "plugins/DbLinkOdbc/Xe_ODBCConnText.h"

#include "XeClassLib/Xe_Dir.h"

namespace xe_odbc {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The result is a view into the caller's text, so it is valid only as long as that text; a text of
// blanks alone gives an empty view.
std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Only A to Z are folded, whatever the locale; other letters must match exactly.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? (char16_t)(c - u'A' + u'a') : c;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

} // namespace

std::vector<Pair> ParsePairs(std::u16string_view text) {
    std::vector<Pair> pairs;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        // The key runs to "=" or ";".
        const size_t keyStart = i;
        while (i < n && text[i] != u'=' && text[i] != u';') ++i;
        const std::u16string_view key = Trim(text.substr(keyStart, i - keyStart));
        std::u16string value;
        if (i < n && text[i] == u'=') {
            ++i;
            // The look-ahead skips blanks just to test for "{". An unbraced value still starts
            // right after "=", so "A= x" keeps its leading blank.
            size_t look = i;
            while (look < n && IsBlank(text[look])) ++look;
            if (look < n && text[look] == u'{') {
                // Braced: up to the "}" that is not doubled; then to the next ";".
                i = look + 1;
                while (i < n) {
                    // "{a}}b;c}" yields "a}b;c": the doubled brace adds one "}" and moves on by
                    // two, the single one ends the value. When the closing brace is missing, the
                    // value runs to the end of the text.
                    if (text[i] == u'}') {
                        if (i + 1 < n && text[i + 1] == u'}') {
                            value += u'}';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value += text[i++];
                }
                while (i < n && text[i] != u';') ++i;
            } else {
                const size_t valueStart = i;
                while (i < n && text[i] != u';') ++i;
                value.assign(text.substr(valueStart, i - valueStart));
            }
        }
        if (i < n && text[i] == u';') ++i;
        // This drops the empty piece of ";;" and also a lone "=", while "=x" stays as a pair with
        // an empty key.
        if (key.empty() && value.empty()) continue;
        pairs.emplace_back(std::u16string(key), std::move(value));
    }
    return pairs;
}

std::u16string WritePair(std::u16string_view key, std::u16string_view value) {
    // An unbraced value may lose its edge blanks in the reader, so they force braces just as the
    // special characters do.
    bool brace = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    for (char16_t c : value)
        if (c == u';' || c == u'{' || c == u'}') brace = true;
    std::u16string out(key);
    out += u'=';
    if (!brace) {
        out += value;
        return out;
    }
    out += u'{';
    // The value "p}w;" under the key PWD comes out as "PWD={p}}w;}", which ParsePairs reads back
    // as "p}w;".
    for (char16_t c : value) {
        out += c;
        if (c == u'}') out += u'}';
    }
    out += u'}';
    return out;
}

int HasKey(const std::vector<Pair>& pairs, std::u16string_view key) {
    for (const Pair& p : pairs)
        if (EqualsNoCase(p.first, key)) return 1;
    return 0;
}

std::u16string AppendLogin(std::u16string_view text, std::u16string_view user,
                           std::u16string_view password) {
    std::u16string out(text);
    // The keys are parsed rather than searched for as text, so "UID" inside another pair's value
    // does not stop the login from being added.
    if (user.empty() || text.empty() || HasKey(ParsePairs(text), u"UID")) return out;
    out += u';';
    out += WritePair(u"UID", user);
    out += u';';
    out += WritePair(u"PWD", password);
    return out;
}

std::u16string ConnectionFromSettings(std::u16string_view text, std::u16string_view isFilePath,
                                      const std::u16string* base) {
    if (!base || !EqualsNoCase(isFilePath, u"TRUE")) return std::u16string(text);
    const Xe_WString full = Xe_Dir::Convert_DirectoryProp_to_FullPath(
        Xe_WString(text.data(), (int)text.size()), Xe_WString(u"DBQ;Data Source;DBF;SourceDB"),
        Xe_WString(base->c_str(), (int)base->size()), 0);
    const WCHAR* p = full;
    return std::u16string(p ? p : u"", (size_t)full.GetLength());
}

int NamesOracle(std::u16string_view text) {
    static constexpr std::u16string_view kWord = u"oracle";
    // Adding to i instead of subtracting from the size keeps the unsigned arithmetic from wrapping
    // for texts shorter than the word.
    for (size_t i = 0; i + kWord.size() <= text.size(); ++i)
        if (EqualsNoCase(text.substr(i, kWord.size()), kWord)) return 1;
    return 0;
}

} // namespace xe_odbc
