// The CSV stream: "CSV:" and the character set, a variables line, then per dataset a
// "dataset:" line, a column head line, one line per row and an empty line. The form
// carries no row types: the change-carrying modes export changes for reading by
// people, readers take every line as one row.
#include <string>
#include <vector>

#include <xeport/crtlocale.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_Dataset.h"
#include "classlib/dataset/Xe_PlainNumber.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

const WCHAR* SummName(int kind) {
    switch (kind) {
    case XE_SUMM_COUNT: return u"count";
    case XE_SUMM_SUM: return u"summ";
    case XE_SUMM_MAX: return u"max";
    case XE_SUMM_MIN: return u"min";
    case XE_SUMM_AVG: return u"avg";
    case XE_SUMM_TEXT: return u"text";
    case XE_SUMM_COUNTNN: return u"countnn";
    default: return nullptr;
    }
}

void AppendField(Xe_WString& out, const Xe_Variant& v, int type) {
    switch (type) {
    case XE_COL_INT:
    case XE_COL_DECIMAL: out += v.ToString(); break;
    case XE_COL_CURRENCY: out += v.ToCurrency().ToString(); break;
    case XE_COL_DATE: out += v.ToDateTime().ToString(); break;
    case XE_COL_BLOB:
        if (v.vt == XE_VAR_BLOB) {
            const Xe_AString b64 = v.GetConstBinary()->EncodeBase64();
            out += (const char*)b64;
        }
        break;
    default: { // the text types, URL among them: a comma in a URL must not split it
        const Xe_WString text = v.ToString();
        if (text.IsEmpty())
            out += u"\"\"";
        else
            out += text.QuoteStr(u'"');
        break;
    }
    }
    out += u',';
}

// Every column's field of a record; cell is the writer's one scratch variant.
void AppendFields(Xe_WString& out, const Xe_Record& r, const Xe_ColList& columns, Xe_Variant& cell) {
    for (int k = 0; k < columns.Count(); ++k)
        AppendField(out, r.Read(k, cell), columns[k].m_nType);
}

void EndLine(Xe_WString& line) {
    const int n = line.GetLength();
    if (n > 0 && ((const WCHAR*)line)[n - 1] == u',') line.Delete(n - 1, 1);
    line += u"\r\n";
}

bool StartsNoCase(const WCHAR* p, int n, const WCHAR* word) {
    const int k = xe_strlenW(word);
    return n >= k && xe_strnicmp2W(p, word, k) == 0;
}

// The first line feed at or after pos outside double quotes; -1 when none.
int FindLineEnd(const WCHAR* p, int n, int pos) {
    bool quoted = false;
    for (int i = pos; i < n; ++i) {
        const WCHAR c = p[i];
        if (c == u'"') {
            const bool escaped = i > 0 && p[i - 1] == u'\\' && !(i > 1 && p[i - 2] == u'\\');
            if (!escaped) quoted = !quoted;
        } else if (c == u'\n' && !quoted) {
            return i;
        }
    }
    return -1;
}

// Splits p[0..n) at sep outside quotes. drop: the quotes go and a backslash inside
// quotes takes the next character (r, n, t give control characters); otherwise the
// text is kept as it is.
void Split(const WCHAR* p, int n, WCHAR sep, bool drop, std::vector<Xe_WString>& out) {
    out.clear();
    std::u16string cur;
    bool quoted = false;
    for (int i = 0; i < n; ++i) {
        const WCHAR c = p[i];
        if (quoted && c == u'\\' && i + 1 < n) {
            const WCHAR x = p[++i];
            if (drop) {
                cur += x == u'r' ? u'\r' : x == u'n' ? u'\n' : x == u't' ? u'\t' : x;
            } else {
                cur += c;
                cur += x;
            }
            continue;
        }
        if (c == u'"') {
            quoted = !quoted;
            if (!drop) cur += c;
            continue;
        }
        if (c == sep && !quoted) {
            out.emplace_back(cur.c_str(), (int)cur.size());
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.emplace_back(cur.c_str(), (int)cur.size());
}

// The line at pos: its start, its length without a carriage return, and where the
// next line starts (the text's end when no line feed follows).
struct Line {
    int start, length, next;
    bool complete;
};

Line LineAt(const WCHAR* p, int n, int pos) {
    const int lf = FindLineEnd(p, n, pos);
    Line l{pos, (lf < 0 ? n : lf) - pos, lf < 0 ? n : lf + 1, lf >= 0};
    if (l.length > 0 && p[pos + l.length - 1] == u'\r') --l.length;
    return l;
}

// The fields of one row line, split while the line end is looked for: each field's
// characters (quotes dropped, escapes taken) followed by a 0 in `chars`, its start in
// `starts`. The line end and the fields follow the same rules as FindLineEnd and
// Split with drop, each with its own idea of quoting, so a row reads exactly as a
// line found first and split afterwards would.
struct RowFields {
    std::u16string chars;
    std::vector<int> starts;
    int Count() const { return (int)starts.size(); }
    const WCHAR* Field(int k) const { return chars.data() + starts[(size_t)k]; }
    int Length(int k) const {
        const size_t end = (size_t)k + 1 < starts.size() ? (size_t)starts[(size_t)k + 1] - 1 : chars.size() - 1;
        return (int)(end - (size_t)starts[(size_t)k]);
    }
};

Line ScanRow(const WCHAR* p, int n, int pos, RowFields& f) {
    f.chars.clear();
    f.starts.assign(1, 0);
    bool lineQuoted = false;  // the line-end search's quoting
    bool fieldQuoted = false; // the splitter's quoting
    const auto lineSees = [&](int i) {
        if (p[i] != u'"') return;
        const bool escaped = i > 0 && p[i - 1] == u'\\' && !(i > 1 && p[i - 2] == u'\\');
        if (!escaped) lineQuoted = !lineQuoted;
    };
    // Whether the character at i still belongs to the line's text: not its ending line
    // feed, not the carriage return in front of that end. The line-end quoting seen so
    // far holds for i, since what lies between is neither quote.
    const auto inLine = [&](int i) {
        if (i >= n) return false;
        if (p[i] == u'\n' && !lineQuoted) return false;
        return !(p[i] == u'\r' && (i + 1 == n || (p[i + 1] == u'\n' && !lineQuoted)));
    };
    int i = pos;
    int run = pos; // the plain characters from run to i go to the field as they are
    const auto flush = [&]() {
        if (i > run) f.chars.append(p + run, (size_t)(i - run));
    };
    for (; i < n; ++i) {
        const WCHAR c = p[i];
        if (c != u'"' && c != u'\\' && c != u',' && c != u'\r' && c != u'\n') continue;
        if (!inLine(i)) break;
        flush();
        run = i + 1;
        lineSees(i);
        if (fieldQuoted && c == u'\\' && inLine(i + 1)) {
            const WCHAR x = p[++i];
            run = i + 1;
            lineSees(i);
            f.chars += x == u'r' ? u'\r' : x == u'n' ? u'\n' : x == u't' ? u'\t' : x;
            continue;
        }
        if (c == u'"') {
            fieldQuoted = !fieldQuoted;
            continue;
        }
        if (c == u',' && !fieldQuoted) {
            f.chars += u'\0';
            f.starts.push_back((int)f.chars.size());
            continue;
        }
        f.chars += c;
    }
    flush();
    f.chars += u'\0';
    const int length = i - pos;
    if (i < n && p[i] == u'\r') ++i; // the carriage return in front of the end
    const bool complete = i < n;
    return Line{pos, length, complete ? i + 1 : n, complete};
}

// Whether every character of p[0..n) is an ASCII digit.
bool AllDigits(const WCHAR* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] < u'0' || p[i] > u'9') return false;
    return true;
}

// The value of the digits p[0..n).
int DigitsValue(const WCHAR* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - u'0');
    return v;
}

// A date of digits only, read by position as the text's conversion to a date reads
// it (year, month, day, hour, minute, second; a missing month or day is 1). Any other
// text is left to the conversion: false.
bool DigitsDate(const WCHAR* p, int n, Xe_DateTime& out) {
    if (n <= 0 || !AllDigits(p, n)) return false;
    const auto part = [&](int first, int count, int otherwise) {
        return n >= first + count ? DigitsValue(p + first, count) : otherwise;
    };
    const int year = n >= 4 ? DigitsValue(p, 4) : DigitsValue(p, n);
    out.SetDateTime(year, part(4, 2, 1), part(6, 2, 1), part(8, 2, 0), part(10, 2, 0), part(12, 2, 0));
    return true;
}

// The field's text changed to the kind code, into its cell.
void Converted(Xe_Record& row, int col, const WCHAR* field, int length, unsigned short code, Xe_Variant& scratch) {
    scratch.SetStr(field, length);
    scratch.ChangeType(code);
    row.Set(col, scratch, 1);
}

// One non-empty field of a row (field[length] is 0) into its cell, by the column
// type, as setting the text and changing it to the column's kind would give. Texts
// take their buffers from the rows' arena.
void FieldInto(Xe_Record& row, int col, int type, const WCHAR* field, int length, Xe_Variant& scratch,
               Xe_SlabArena* arena) {
    LONG number = 0;
    switch (type) {
    case XE_COL_BLOB: {
        const Xe_AString b64(field, -1, 0);
        Xe_Buffer bytes;
        bytes.DecodeBase64(b64, b64.GetLength());
        row.SetBinary(col, bytes);
        return;
    }
    case XE_COL_INT:
        // Plain numbers directly; any other text ("true", blanks, signs, long digit
        // runs) goes the conversion's way.
        if (xe_dataset::PlainInteger(field, length, number)) {
            row.SetInteger(col, number);
            return;
        }
        Converted(row, col, field, length, XE_VAR_INTEGER, scratch);
        return;
    case XE_COL_DECIMAL:
        // What the conversion of a non-empty text does, without the string.
        row.SetDecimal(col, xeport::CrtWcstod(field, nullptr));
        return;
    case XE_COL_CURRENCY:
        // The conversion reads the text up to its first 0, as the amount does here.
        row.SetCurrency(col, Xe_Currency(field));
        return;
    case XE_COL_DATE: {
        Xe_DateTime d;
        if (DigitsDate(field, length, d)) {
            row.SetDate(col, d);
            return;
        }
        Converted(row, col, field, length, XE_VAR_DATE, scratch);
        return;
    }
    default: {
        Xe_WString text;
        text.SetIn(field, length, arena);
        row.SetStr(col, static_cast<Xe_WString&&>(text));
        return;
    }
    }
}

// The dataset id of a "dataset" line: after the ":" behind the word, else "Output".
Xe_WString DatasetId(const WCHAR* p, const Line& l) {
    if (l.length > 7 && p[l.start + 7] == u':') return Xe_WString(p + l.start + 8, l.length - 8);
    return Xe_WString(u"Output");
}

// The start of the next line at or after pos that begins with "dataset"; -1 none.
int FindDatasetLine(const WCHAR* p, int n, int pos) {
    while (pos < n) {
        const Line l = LineAt(p, n, pos);
        if (StartsNoCase(p + l.start, l.length, u"dataset")) return pos;
        if (l.next <= pos) break;
        pos = l.next;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- writers

int Xe_Dataset::SaveCSVHead(Xe_WString& text) const {
    text = u"dataset:";
    text += m_strId;
    text += u"\r\n";
    Xe_WString line;
    for (int i = 0; i < m_colList.Count(); ++i) {
        const Xe_ColInfo& c = m_colList[i];
        line += c.m_strId;
        line += u':';
        line += Xe_ColList::GetTypeStr(c.m_nType);
        if (c.m_nSize > 0) {
            line += u'(';
            line += (int)c.m_nSize;
            line += u')';
        }
        if (const WCHAR* name = SummName(c.GetSummKind())) {
            line += u':';
            line += name;
            if (!c.m_strSumText.IsEmpty()) {
                line += u':';
                line += c.m_strSumText;
            }
        }
        line += u',';
    }
    EndLine(line);
    text += line;
    return m_colList.Count();
}

int Xe_Dataset::SaveCSVData(Xe_WString& text, int mode) const {
    if (IsLinkedLive()) {
        // The node writer closes its lines with an empty one; here the caller does.
        const int rows = SaveCSVDataByLink(text, mode);
        if (rows > 0) text.Delete(text.GetLength() - 2, 2);
        return rows;
    }
    Xe_WString line;
    Xe_Variant cell;
    for (int i = 0; i < m_recList.Count(); ++i) {
        const Xe_Record& r = *m_recList.GetItemNN(i);
        const int t = r.GetType();
        if (mode == 1 && t == XE_ROW_DELETE) continue;
        if (mode == 2 && t != XE_ROW_INSERT && t != XE_ROW_UPDATE) continue;
        line.Empty();
        AppendFields(line, r, m_colList, cell);
        if (mode != 0 && t == XE_ROW_UPDATE)
            if (const Xe_Record* org = m_orgList.GetItem(r.GetOrgIdx())) AppendFields(line, *org, m_colList, cell);
        EndLine(line);
        text += line;
    }
    return m_recList.Count();
}

int Xe_Dataset::SaveCSVDataByLink(Xe_WString& out, int) const {
    const int rows = m_domNodes.Count();
    Xe_WString line;
    for (int r = 0; r < rows; ++r) {
        line.Empty();
        for (int c = 0; c < m_colList.Count(); ++c) {
            Xe_Variant v;
            GetColumnNFByLink(r, c, v);
            if (v.vt == XE_VAR_NULL)
                line += u',';
            else
                AppendField(line, v, m_colList[c].m_nType);
        }
        EndLine(line);
        out += line;
    }
    if (rows > 0) out += u"\r\n";
    return rows;
}

int Xe_Dataset::SaveCSVDeleteData(Xe_WString& text) const {
    Xe_PtrList deleted;
    CollectDeleted(deleted);
    Xe_WString line;
    Xe_Variant cell;
    for (int i = 0; i < deleted.Count(); ++i) {
        const Xe_Record& r = *static_cast<const Xe_Record*>(deleted.Items(i));
        line.Empty();
        AppendFields(line, r, m_colList, cell);
        EndLine(line);
        text += line;
    }
    text += u"\r\n";
    return deleted.Count();
}

int Xe_Dataset::SaveCSV(Xe_Buffer& out, int withCharset, int mode, unsigned int codePage) const {
    if (IsLogical() && !IsGroup()) return -1;
    if (codePage == 0) codePage = XeGetLocaleCP();
    Xe_WString text;
    if (withCharset == 1) {
        text = u"CSV:";
        text += xe_findcharset(codePage);
        text += u"\r\n";
    }
    Xe_WString head;
    SaveCSVHead(head);
    text += head;
    int written = 0;
    for (int i = 0; i < m_recList.Count(); ++i) {
        const int t = GetRowTypeNF(i);
        if (mode == 0 || (mode == 1 && t != XE_ROW_DELETE) ||
            (mode == 2 && (t == XE_ROW_INSERT || t == XE_ROW_UPDATE)))
            ++written;
    }
    SaveCSVData(text, mode);
    if (mode == 1 || mode == 2)
        written += SaveCSVDeleteData(text);
    else
        text += u"\r\n";
    const Xe_AString bytes(text, -1, codePage);
    out.Set(reinterpret_cast<const BYTE*>((const char*)bytes), bytes.GetLength());
    return written;
}

int XeCsvStreamSave(const Xe_VariableList& variables, Xe_DatasetList& datasets, Xe_Buffer& out,
                    unsigned int codePage, const WCHAR* charset, int mode) {
    out.Empty();
    if (codePage == 0) codePage = XeGetLocaleCP();
    Xe_WString text(u"CSV:");
    if (charset)
        text += charset;
    else
        text += xe_findcharset(codePage);
    text += u"\r\n";
    Xe_WString line;
    for (int i = 0; i < variables.Count(); ++i) {
        Xe_WString item = variables.Id(i);
        item += u'=';
        item += variables.Var(i).ToString();
        line += item.QuoteStr(u'"');
        line += u',';
    }
    EndLine(line);
    text += line;
    for (int i = 0; i < datasets.Count(); ++i) {
        const Xe_Dataset& d = *datasets.GetItemNN(i);
        if (d.IsLogical() && !d.IsGroup()) return -1;
        Xe_WString body;
        d.SaveCSVHead(body);
        d.SaveCSVData(body, mode);
        text += body;
        if (mode == 1 || mode == 2) {
            d.SaveCSVDeleteData(text); // with the closing empty line
        } else {
            text += u"\r\n";
        }
    }
    const Xe_AString bytes(text, -1, codePage);
    out.Set(reinterpret_cast<const BYTE*>((const char*)bytes), bytes.GetLength());
    const BYTE zero = 0;
    out.Append(&zero, 1);
    return out.GetLength();
}

// ---------------------------------------------------------------- readers

int XeCsvVarListLoad(int position, Xe_VariableList& variables, const Xe_WString& text, int& atEnd) {
    const WCHAR* p = text;
    const int n = text.GetLength();
    atEnd = 0;
    int pos = position < 0 ? 0 : position;
    std::vector<Xe_WString> items;
    while (pos < n) {
        const Line l = LineAt(p, n, pos);
        if (StartsNoCase(p + l.start, l.length, u"dataset")) return pos;
        if (l.length > 0) {
            Split(p + l.start, l.length, u',', true, items);
            for (const Xe_WString& item : items) {
                if (item.IsEmpty()) continue;
                const int eq = item.Find(u'=');
                if (eq < 0) {
                    variables.AddVariable(item, Xe_Variant());
                } else if (eq > 0) {
                    variables.AddStr(item.Left(eq), item.Mid(eq + 1));
                }
            }
        }
        pos = l.next;
    }
    atEnd = 1;
    return n;
}

int Xe_Dataset::LoadCSVHead(const Xe_WString& text, int position) {
    if (IsLogical() && !IsGroup()) return -1;
    const WCHAR* p = text;
    const int n = text.GetLength();
    if (position < 0 || position > n) return -1;
    const Line l = LineAt(p, n, position);
    std::vector<Xe_WString> items, parts;
    Split(p + l.start, l.length, u',', false, items);
    for (int i = 0; i < (int)items.size(); ++i) {
        Split(items[i], items[i].GetLength(), u':', true, parts);
        Xe_ColInfo c;
        c.m_strId = u"Column";
        c.m_strId += i;
        c.m_nSize = 255;
        c.m_nType = XE_COL_STRING;
        if (!parts[0].IsEmpty()) c.m_strId = parts[0];
        if (parts.size() > 1 && !parts[1].IsEmpty()) {
            Xe_WString type = parts[1];
            const int open = type.Find(u'(');
            if (open >= 0) {
                const int close = type.Find(u')', open);
                c.m_nSize = (short)type.Mid(open + 1, (close < 0 ? type.GetLength() : close) - open - 1).ToInteger();
                type = type.Left(open);
            }
            c.m_nType = (short)Xe_ColList::GetTypeNo(type);
        }
        if (parts.size() > 2) {
            const Xe_WString& s = parts[2];
            const struct {
                const WCHAR* name;
                int kind;
            } names[] = {{u"count", 0x10}, {u"countnn", 0x80}, {u"default", 0}, {u"summ", 0x20},
                         {u"max", 0x30},   {u"min", 0x40},     {u"avg", 0x50},  {u"text", 0x60}};
            int kind = 0x70;
            for (const auto& x : names)
                if (xe_stricmp2W(s, x.name) == 0) kind = x.kind;
            c.m_nFlags = (WORD)kind;
        }
        if (parts.size() > 3) c.m_strSumText = parts[3];
        if (AddColumn(&c) < 0) return -1;
    }
    return l.next;
}

int Xe_Dataset::LoadCSVData(const Xe_WString& text, int position, int& end) {
    if (IsLogical() && !IsGroup()) return -1;
    const int columns = m_colList.Count();
    if (columns == 0) return -1;
    end = 0;
    const WCHAR* p = text;
    const int n = text.GetLength();
    if (n == 0) return 0;
    std::vector<int> byOrder((size_t)columns);
    std::vector<short> types((size_t)columns);
    for (int k = 0; k < columns; ++k) {
        byOrder[(size_t)k] = GetColIdxByOrder(k);
        types[(size_t)k] = m_colList[k].m_nType;
    }
    RowFields fields;
    Xe_Variant scratch;
    int pos = position < 0 ? 0 : position;
    while (pos < n) {
        const Line l = ScanRow(p, n, pos, fields);
        if (l.length == 0) {
            end = 1;
            return l.next;
        }
        const int stored = PlaceNewRecord(m_recList, m_recList.Count(), columns, XE_ROW_NORMAL);
        if (stored < 0) {
            pos = l.next;
            continue;
        }
        Xe_Record& row = *m_recList.GetItem(stored);
        for (int k = 0; k < columns && k < fields.Count(); ++k) {
            const int col = byOrder[(size_t)k];
            const WCHAR* field = fields.Field(k);
            // A field empty as a string is (no text, or a 0 first) stays null.
            if (col < 0 || col >= columns || field[0] == 0) continue;
            FieldInto(row, col, types[(size_t)col], field, fields.Length(k), scratch, &m_rowArena);
        }
        pos = l.next;
    }
    return pos;
}

int Xe_Dataset::LoadCSVNext(const Xe_WString& text, int position, int& added, int& end) {
    const int before = GetRowCountNF();
    const int next = LoadCSVData(text, position, end);
    AfterPiece();
    added = GetRowCountNF() - before;
    return next;
}

int Xe_Dataset::LoadCSV(const Xe_WString& text, int position, unsigned int, int clear) {
    if (IsLogical() && !IsGroup()) return -1;
    if (clear) ClearAll();
    const WCHAR* p = text;
    const int n = text.GetLength();
    const int at = FindDatasetLine(p, n, position < 0 ? 0 : position);
    if (at < 0) return -1;
    const Line l = LineAt(p, n, at);
    if (l.length > 7 && p[l.start + 7] == u':') m_strId.Set(p + l.start + 8, l.length - 8);
    const int rows = LoadCSVHead(text, l.next);
    if (rows < 0) return -1;
    int end = 0;
    if (LoadCSVData(text, rows, end) < 0) return -1;
    return GetRowCount();
}

int Xe_Dataset::LoadCSV(const Xe_Buffer& in, int clear) {
    if (IsLogical() && !IsGroup()) return -1;
    if (clear) ClearAll();
    const char* p = in;
    const int n = in.GetLength();
    if (n < 3 || xe_strnicmpA(p, "CSV", 3) != 0) return -1;
    int lineEnd = 0;
    while (lineEnd < n && p[lineEnd] != '\n') ++lineEnd;
    int nameEnd = lineEnd;
    if (nameEnd > 0 && p[nameEnd - 1] == '\r') --nameEnd;
    unsigned cp = 0;
    if (nameEnd > 3 && p[3] == ':') {
        int stop = 4;
        while (stop < nameEnd && p[stop] != ':') ++stop;
        if (stop > 4) cp = xe_findcodepageA(Xe_AString(p + 4, stop - 4));
    }
    if (cp == 0) cp = XeGetLocaleCP();
    const int from = lineEnd < n ? lineEnd + 1 : n;
    Xe_WString text;
    text.Set(p + from, n - from, cp);
    return LoadCSV(text, 0, cp, 0);
}

int XeCsvStreamLoad(Xe_VariableList& variables, Xe_DatasetList& datasets, const Xe_WString& text,
                    Xe_WString& datasetId, int& phase) {
    phase = XE_PHASE_VARLIST;
    variables.Clear();
    datasets.Clear();
    const WCHAR* p = text;
    const int n = text.GetLength();
    int pos = 0;
    // A whole text may still have its "CSV:" line in front.
    if (n >= 3 && xe_strnicmp2W(p, u"CSV", 3) == 0 && (n == 3 || p[3] == u':' || p[3] == u'\r' || p[3] == u'\n'))
        pos = LineAt(p, n, 0).next;
    // A first piece without a line after the "CSV:" line has not reached the variables:
    // the variable section is still to come, not over.
    if (pos >= n) return pos;
    int atEnd = 0;
    pos = XeCsvVarListLoad(pos, variables, text, atEnd);
    phase = XE_PHASE_HEAD;
    while (pos < n) {
        const Line l = LineAt(p, n, pos);
        if (!StartsNoCase(p + l.start, l.length, u"dataset")) {
            const bool empty = l.length == 0;
            if (empty) phase = XE_PHASE_END;
            return pos;
        }
        if (!l.complete) return pos; // read again together with the rest
        Xe_Dataset scratch;
        scratch.m_strId = DatasetId(p, l);
        const int rows = scratch.LoadCSVHead(text, l.next);
        if (rows < 0) {
            phase = XE_PHASE_ERROR;
            return -1;
        }
        phase = XE_PHASE_DATA;
        datasetId = scratch.m_strId;
        Xe_Dataset* d = datasets.GetSafeItem(datasets.Count(), 1);
        if (!d) return -1;
        d->Assign(&scratch);
        d->m_strId = scratch.m_strId;
        int end = 0;
        pos = d->LoadCSVData(text, rows, end);
        if (pos < 0) {
            phase = XE_PHASE_ERROR;
            return -1;
        }
        if (!end) return pos;
        phase = XE_PHASE_HEAD;
        datasetId.Empty();
        if (pos >= n) return pos;
        const int next = FindDatasetLine(p, n, pos);
        if (next < 0) {
            phase = XE_PHASE_END;
            return pos;
        }
        pos = next;
    }
    return pos;
}
