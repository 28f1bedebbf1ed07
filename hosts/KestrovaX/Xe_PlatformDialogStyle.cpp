/*
 * Reads an open-style text into the fields of one options struct. The text is cut at commas, each
 * item at its "=", and the trimmed keyword and value pick and set one field. A text without a
 * comma is first tried as a variable list. Fields the text doesn't name keep what they held, and
 * when a keyword comes twice the later one wins.
 */
#include "hosts/KestrovaX/Xe_PlatformDialogStyle.h"

#include <climits>
#include <string>
#include <vector>

#include "XeClassLib/Xe_Variable.h"

namespace {

std::u16string Trimmed(const std::u16string& s) {
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::u16string Of(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s, (size_t)s.GetLength());
}

// Anything but "FALSE" and "0" is on.
int Flag(const Xe_WString& value) {
    // An empty value is on as well: "title=" and "title=no" both give 1.
    return value.CompareNoCase(u"FALSE") == 0 || value.CompareNoCase(u"0") == 0 ? 0 : 1;
}

// Leading sign and digits, as a script's number text reads; 0 without any, bounded.
int Number(const Xe_WString& value) {
    const std::u16string s = Of(value);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    long long n = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        n = n * 10 + (s[i] - u'0');
        // Capped after each digit, so n * 10 can't overflow however long the text is;
        // "-99999999999" ends as -2147483647.
        if (n > INT_MAX) n = INT_MAX;
    }
    return (int)(negative ? -n : n);
}

// Split at "=" outside double quotes; the quotes themselves go.
std::vector<std::u16string> Parts(const std::u16string& item) {
    std::vector<std::u16string> parts(1);
    bool quoted = false;
    for (char16_t c : item) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'=' && !quoted)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

} // namespace

void Xe_PlatformDialogStyle::Apply(const Xe_WString& keywordText, const Xe_WString& valueText) {
    const Xe_WString keyword(Trimmed(Of(keywordText)).c_str());
    const Xe_WString value(Trimmed(Of(valueText)).c_str());
    const auto is = [&](const char16_t* name) { return keyword.CompareNoCase(name) == 0; };
    if (keyword.IsEmpty()) return;
    // Options read by Flag are on unless switched off, but taskbar is on only for "TRUE" or "1". A
    // width or height without digits becomes 0, not the -1 of an option left out.
    if (is(u"title") || is(u"titlebar"))
        title = Flag(value);
    else if (is(u"closeflag"))
        closeFlag = Flag(value);
    else if (is(u"winlevel"))
        level = Number(value);
    else if (is(u"border"))
        border = Flag(value);
    else if (is(u"autosize"))
        autoSize = Flag(value);
    else if (is(u"resize"))
        resize = Flag(value);
    else if (is(u"scroll"))
        scroll = Flag(value);
    else if (is(u"width"))
        width = Number(value);
    else if (is(u"height"))
        height = Number(value);
    else if (is(u"taskbar"))
        taskbar = value.CompareNoCase(u"TRUE") == 0 || value.CompareNoCase(u"1") == 0 ? 1 : 0;
    else if (is(u"nomove"))
        noMove = Flag(value);
    else if (is(u"session"))
        session = Flag(value);
    else if (is(u"startxml"))
        startXML = value;
}

int Xe_PlatformDialogStyle::Parse(const Xe_WString& text) {
    std::vector<std::u16string> items(1);
    for (char16_t c : Of(text)) {
        if (c == u',')
            items.emplace_back();
        else
            items.back() += c;
    }
    // "width=300 height=200" gives three parts at its "=" signs, so the loop below skips it and
    // only the list sets it. A lone "width=300" may pass both ways, with the same result.
    if (items.size() == 1) {
        Xe_VariableList list;
        if (list.SetStr(items[0].c_str()) > 0)
            for (int i = 0; i < list.Count(); ++i) {
                Xe_Variant copy = list.Var(i);
                // The conversion works on the copy. When it fails the value is empty, which turns
                // a flag on and makes a number 0.
                const Xe_WString* v = copy.ChangeType(XE_VAR_STRING) == 0 ? copy.GetConstStr() : nullptr;
                Apply(list.Id(i), v ? *v : Xe_WString());
            }
    }
    for (const std::u16string& item : items) {
        if (item.empty()) continue;
        const std::vector<std::u16string> parts = Parts(item);
        // Exactly one "=" outside quotes is needed: "title" and "a=b=c" are skipped, while
        // startxml="a=b" is taken.
        if (parts.size() == 2) Apply(Xe_WString(parts[0].c_str()), Xe_WString(parts[1].c_str()));
    }
    return 1;
}
