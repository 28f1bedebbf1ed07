// Reading and writing the quoted, comma-separated log lines of results and log
// lists. A column is text between commas; double quotes group text (commas and line
// breaks included) and are removed; a backslash takes the next character as it is,
// so \" and \\ stand for a quote and a backslash. Commas in a row make one break.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <xeport/codepage.h>

#include "XeBaseLib/Xe_AString.h"
#include "classlib/values/Xe_MessageStatics.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

namespace xe_class {

// Escapes are characters, not bytes: 8-bit lines are read with the lead bytes of
// their code page (leadCodePage, 0 for none), so a trail byte 0x5C is never taken
// for a backslash. Wide lines need no such care.
inline bool IsLogLead(char c, unsigned int leadCodePage) {
    return leadCodePage != 0 && IsDBCSLeadByteEx(leadCodePage, (BYTE)c);
}
inline bool IsLogLead(char16_t, unsigned int) { return false; }

// Lines at LF outside quotes. dropCR: a CR outside quotes is left out; otherwise
// it ends a line as LF does. Backslash pairs stay in the lines for SplitLogColumns.
template <class C>
std::vector<std::basic_string<C>> SplitLogLines(const C* text, size_t n, bool dropCR,
                                                unsigned int leadCodePage = 0) {
    std::vector<std::basic_string<C>> lines;
    std::basic_string<C> line;
    bool quoted = false;
    for (size_t i = 0; i < n; ++i) {
        const C c = text[i];
        if (IsLogLead(c, leadCodePage) && i + 1 < n) {
            line.push_back(c);
            line.push_back(text[++i]);
            continue;
        }
        if (c == '\\' && i + 1 < n) {
            line.push_back(c);
            line.push_back(text[++i]);
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) {
            if (c == '\r' && dropCR) continue;
            lines.push_back(line);
            line.clear();
            continue;
        }
        line.push_back(c);
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

template <class C>
std::vector<std::basic_string<C>> SplitLogColumns(const std::basic_string<C>& line,
                                                  unsigned int leadCodePage = 0) {
    std::vector<std::basic_string<C>> columns;
    std::basic_string<C> column;
    bool quoted = false, seen = false;
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        const C c = line[i];
        if (IsLogLead(c, leadCodePage) && i + 1 < n) {
            column.push_back(c);
            column.push_back(line[++i]);
            seen = true;
        } else if (c == '\\') {
            if (i + 1 < n) column.push_back(line[++i]);
            seen = true;
        } else if (c == '"') {
            quoted = !quoted;
            seen = true;
        } else if (c == ',' && !quoted) {
            if (seen) columns.push_back(column);
            column.clear();
            seen = false;
        } else {
            column.push_back(c);
            seen = true;
        }
    }
    if (seen) columns.push_back(column);
    return columns;
}

// Appends text in the code page with each backslash doubled and each double quote
// after a backslash; the escaping is done on the characters before conversion.
inline void AppendEscaped(std::string& out, const Xe_WString& text, unsigned int codePage) {
    const Xe_AString narrow(EscapeMsgArg(text), -1, codePage);
    if (narrow.GetLength() > 0) out.append((const char*)narrow, (size_t)narrow.GetLength());
}

// "yyyy-mm-dd hh:mm:ss" of a time in seconds since 1970, in local time.
std::string LogDate(int64_t seconds);

// The template with each "%s", in order, replaced by args[first], args[first + 1]
// ..., or by missing past the last argument.
Xe_WString FillTemplate(const WCHAR* text, const Xe_WStrList& args, int first,
                        const WCHAR* missing);

// A source file's name without folder and extension.
Xe_WString SourceName(const Xe_WString& file);

} // namespace xe_class
