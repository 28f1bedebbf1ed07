/*
 * Turns the text of an FTP directory listing into records. XeFtpParseListing splits the text into
 * lines, GetListFormat picks a layout from the look of a line, and ParseLine hands each line to
 * the parser chosen. The parser's result and the verdict of an optional script together decide
 * whether a line is stored, dropped, warned about or ends the listing. The parser object carries
 * state from line to line: the format and, for DOS listings, the column where names start.
 */
#include "plugins/XeFtpEx/Xe_FtpListParser.h"

#include <cmath>
#include <vector>
#include <xeport/clock.h>
#include <xeport/oleauto.h>

#include "XeBaseLib/Xe_StrFunc.h"

namespace {

const Xe_DateTime kEpoch(1970, 1, 1, 0, 0, 0);

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t';
}

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// The word must be given in lower case, since only the line is folded. A line too short for the
// word simply doesn't match, so any position may be passed.
bool StartsNoCase(const std::u16string& line, size_t at, const char* word) {
    for (size_t i = 0; word[i]; ++i)
        if (at + i >= line.size() || Lower(line[at + i]) != char16_t(word[i])) return false;
    return true;
}

bool IsModeLetter(char16_t c) {
    return c == u'-' || c == u'd' || c == u'b' || c == u'c' || c == u'l' || c == u'p' ||
           c == u's';
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::u16string Trim(const std::u16string& s) {
    size_t a = 0, b = s.size();
    while (a < b && IsSpace(s[a])) ++a;
    while (b > a && IsSpace(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Servers may group digits, so "1,024" becomes "1024" before ReadCount sees it.
std::u16string WithoutCommas(const std::u16string& s) {
    std::u16string out;
    for (char16_t c : s)
        if (c != u',') out += c;
    return out;
}

// A decimal count of digits only; false for anything else (empty included).
bool ReadCount(const std::u16string& s, double& out) {
    if (s.empty()) return false;
    // A double holds sizes beyond 32 bits; whole numbers stay exact up to 2 to the power 53.
    double v = 0;
    for (char16_t c : s) {
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - u'0');
    }
    out = v;
    return true;
}

Xe_WString W(const std::u16string& s) {
    return Xe_WString(s.c_str(), (int)s.size());
}

// The end of the token that starts at or after pos (spaces first skipped), or
// npos when the line ends (or holds a zero character) before the token ends.
size_t TokenEnd(const std::u16string& line, size_t pos, bool& zero) {
    while (pos < line.size() && IsSpace(line[pos])) ++pos;
    // No token is left at all, which differs from a token that touches the line's end.
    if (pos >= line.size()) return std::u16string::npos;
    while (pos < line.size() && !IsSpace(line[pos])) {
        if (line[pos] == 0) {
            zero = true;
            return std::u16string::npos;
        }
        ++pos;
    }
    // A token running to the end of the line returns line.size(), not npos. Callers that need more
    // text after it therefore test for both.
    return pos;
}

} // namespace

// ---------------------------------------------------------------------------
// Records

Xe_FtpListRecord::Xe_FtpListRecord() {
    Reset();
}

// The time fields start at 1970-01-01, so a format that carries no date leaves that value in
// place.
void Xe_FtpListRecord::Reset() {
    m_strName.Empty();
    m_strLinkTarget.Empty();
    m_nSize = 0;
    m_nSizeHigh = 0;
    m_strFullPath.Empty();
    m_bDirectory = 0;
    m_bLink = 0;
    m_AccessTime = kEpoch;
    m_WriteTime = kEpoch;
    m_CreateTime = kEpoch;
    m_dDecSize = 0;
}

void Xe_FtpListRecord::SetSize(double bytes) {
    // Written as a negated comparison so that NaN becomes 0 as well as negative values.
    if (!(bytes >= 0)) bytes = 0;
    m_dDecSize = std::floor(bytes);
    // m_nSize stops at the largest 32-bit signed value while m_dDecSize keeps the full size:
    // 3000000000 bytes give 2147483647 and 3000000000.
    m_nSize = m_dDecSize > 2147483647.0 ? 0x7FFFFFFF : (LONG)m_dDecSize;
    m_nSizeHigh = 0;
}

Xe_FtpListRecordHandler::Xe_FtpListRecordHandler()
    : Xe_ItemHandler<Xe_FtpListRecord>("Xe_FtpListRecord", 32) {}

// The list passes untyped pointers, so both must point at Xe_FtpListRecord objects. Assigning an
// item to itself is skipped.
void Xe_FtpListRecordHandler::_AssignItem(void* target, const void* source) {
    if (target != source)
        *static_cast<Xe_FtpListRecord*>(target) = *static_cast<const Xe_FtpListRecord*>(source);
}

// Records are ordered by name alone; two with the same name compare equal whatever their sizes or
// dates.
int Xe_FtpListRecordHandler::_CompareItem(const void* a, const void* b) {
    return xe_strcmp2W(static_cast<const Xe_FtpListRecord*>(a)->m_strName,
                       static_cast<const Xe_FtpListRecord*>(b)->m_strName);
}

// One shared handler, built on the first call.
Xe_FtpListRecordHandler& Xe_FtpListRecordHandler::Instance() {
    static Xe_FtpListRecordHandler handler;
    return handler;
}

// Reads the date by the user's locale, so the same text may give different dates on differently
// set machines. Text that can't be read gives a default-constructed Xe_DateTime.
Xe_DateTime XeFtpParseDate(const Xe_WString& text) {
    const WCHAR* p = text;
    DATE date = 0;
    SYSTEMTIME st;
    if (!p || VarDateFromStr(p, LOCALE_USER_DEFAULT, 0, &date) != S_OK ||
        !VariantTimeToSystemTime(date, &st))
        return Xe_DateTime();
    return Xe_DateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

// ---------------------------------------------------------------------------
// Formats

void Xe_FtpListParser::Clear() {
    m_nSizeStart = m_nSizeWidth = m_nDateStart = m_nDateWidth = m_nNameStart = 0;
    m_nDosNameStart = m_nSpare = 0;
}

// Tries the most telling signs first and returns 0 when none fits. The previous format and columns
// are dropped before the test, so a failed call leaves no format set.
int Xe_FtpListParser::GetListFormat(const std::u16string& line) {
    Clear();
    m_pParser = nullptr;
    m_nFormat = 0;
    const char16_t first = line.empty() ? 0 : line[0];
    if (first == u'+' && line.find(u'\t') != std::u16string::npos) {
        m_nFormat = 8;
        m_pParser = &Xe_FtpListParser::ParseEplfLine;
    } else if (IsModeLetter(first)) {
        if (line.size() > 2 && line[1] == u' ' && line[2] == u'[') {
            // No parser is set for this format, so ParseLine answers Failed for its lines and only
            // a script can save them.
            m_nFormat = 4;
        } else if (line.find(u' ') == 10) {
            // Ten mode characters and then the first space of the line mark the Unix layout.
            m_nFormat = 3;
            m_pParser = &Xe_FtpListParser::ParseUnixLine;
        } else if (StartsNoCase(line, 11, "folder ")) {
            m_nFormat = 5;
            m_pParser = &Xe_FtpListParser::ParseFolderLine;
        }
    } else if (StartsNoCase(line, 0, "total")) {
        // A "total" line comes before the entries and has no mode column, yet it is enough to
        // settle the format.
        m_nFormat = 3;
        m_pParser = &Xe_FtpListParser::ParseUnixLine;
    } else if (line.find(u"DISK$") != std::u16string::npos &&
               line.find(u'[') != std::u16string::npos && line.find(u']') != std::u16string::npos) {
        m_nFormat = 6;
        m_pParser = &Xe_FtpListParser::ParseVmsLine;
    }
    // The tests below are weaker, so they run only when nothing matched; otherwise a Unix file
    // name holding ";" would turn the listing into format 6. A line such as "login.com;3" begins
    // with a mode letter but fits no layout above, and so gets here.
    if (m_nFormat) return m_nFormat;
    if (line.find(u';') != std::u16string::npos) {
        m_nFormat = 6;
        m_pParser = &Xe_FtpListParser::ParseVmsLine;
    } else if (line.size() >= 8 && IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[3]) &&
               IsDigit(line[4]) && IsDigit(line[6]) && IsDigit(line[7]) && line[2] == u'-' &&
               line[5] == u'-') {
        // Only digits and dashes in the shape of "03-09-98" are tested; ranges are left to
        // ParseDosLine.
        m_nFormat = 7;
        m_pParser = &Xe_FtpListParser::ParseDosLine;
    }
    return m_nFormat;
}

// Used when the Unix parser met the word "folder" in its size column and the listing has to be
// read again.
void Xe_FtpListParser::UseFolderFormat() {
    Clear();
    m_nFormat = 5;
    m_pParser = &Xe_FtpListParser::ParseFolderLine;
}

// Without a parser, format 4 is Failed and an unrecognised line Malformed; the two lead to
// different outcomes when no script answers, a stop and a warning.
Xe_FtpLineResult Xe_FtpListParser::ParseLine(const std::u16string& line, Xe_FtpListRecord& record) {
    if (m_pParser) return (this->*m_pParser)(line, record);
    return m_nFormat == 4 ? Xe_FtpLineResult::Failed : Xe_FtpLineResult::Malformed;
}

// Columns are found afresh on every line: owner, group and size widths vary
// between lines, and the name part is trimmed anyway.
Xe_FtpLineResult Xe_FtpListParser::ParseUnixLine(const std::u16string& line,
                                                 Xe_FtpListRecord& record) {
    if (StartsNoCase(line, 0, "total")) return Xe_FtpLineResult::Skipped;
    if (line.size() < 10) return Xe_FtpLineResult::Malformed;
    const std::u16string mode = line.substr(0, 10);
    bool zero = false;
    size_t pos = 10;
    // Steps over three columns between mode and size. In "-rw-r--r-- 1 ftp ftp 1,024 May 10 12:30
    // a.txt" pos goes from 10 to 12, 16 and 20; the size then ends at 26, the date spans 27 to 39
    // and the name starts at 40.
    for (int token = 0; token < 3; ++token) {
        const size_t end = TokenEnd(line, pos, zero);
        // A token touching the line's end is an error too, because more columns must follow. This
        // also keeps the later substr positions within the line.
        if (end == std::u16string::npos || end >= line.size() || zero)
            return Xe_FtpLineResult::Malformed;
        pos = end;
    }
    m_nSizeStart = (int)pos;
    const size_t sizeEnd = TokenEnd(line, pos, zero);
    if (sizeEnd == std::u16string::npos || sizeEnd >= line.size() || zero)
        return Xe_FtpLineResult::Malformed;
    m_nSizeWidth = (int)(sizeEnd - pos);
    const std::u16string sizeText = WithoutCommas(Trim(line.substr(pos, sizeEnd - pos)));
    m_nDateStart = (int)sizeEnd + 1;
    pos = sizeEnd;
    // The date is three tokens, such as "May 10 12:30" or "May 10 1996".
    for (int token = 0; token < 3; ++token) {
        const size_t end = TokenEnd(line, pos, zero);
        if (end == std::u16string::npos || end >= line.size() || zero)
            return Xe_FtpLineResult::Malformed;
        pos = end;
    }
    m_nDateWidth = (int)pos - m_nDateStart;
    const std::u16string dateText = Trim(line.substr(m_nDateStart, pos - m_nDateStart));
    m_nNameStart = (int)pos + 1;
    const std::u16string namePart = Trim(line.substr(m_nNameStart));

    const char16_t kind = mode[0];
    record.m_bDirectory = kind == u'd' || kind == u'D';
    record.m_bLink = kind == u'l' || kind == u'L';
    double size = 0;
    if (!sizeText.empty()) {
        if (ReadCount(sizeText, size)) {
            record.SetSize(size);
        } else {
            std::u16string word;
            for (char16_t c : sizeText) word += Lower(c);
            // The word in place of a size means this is the folder layout, and Switch makes
            // XeFtpParseListing start over. Any other text is a failure.
            return word == u"folder" ? Xe_FtpLineResult::Switch : Xe_FtpLineResult::Failed;
        }
    }
    if (!dateText.empty()) record.m_WriteTime = XeFtpParseDate(W(dateText));
    const size_t arrow = namePart.find(u" -> ");
    // Plain files and directories keep " -> " as part of their name; for other kinds it separates
    // the link from its target.
    if (kind == u'-' || record.m_bDirectory || arrow == std::u16string::npos) {
        record.m_strName = W(namePart);
    } else {
        record.m_strName = W(namePart.substr(0, arrow));
        // The separator is four characters long, so "cur -> v2" gives the name "cur" and the
        // target "v2".
        record.m_strLinkTarget = W(namePart.substr(arrow + 4));
    }
    if (record.m_strName.IsEmpty()) return Xe_FtpLineResult::Malformed;
    return Xe_FtpLineResult::Taken;
}

// The mode, then three numbers (the second the size) or "folder" and one number,
// a date of three tokens and the name.
Xe_FtpLineResult Xe_FtpListParser::ParseFolderLine(const std::u16string& line,
                                                   Xe_FtpListRecord& record) {
    if (StartsNoCase(line, 0, "total")) return Xe_FtpLineResult::Skipped;
    if (line.size() < 10) return Xe_FtpLineResult::Malformed;
    // Token spans after the mode; the last one runs to the line's end.
    std::vector<std::pair<size_t, size_t>> spans;
    // Nine spans are the most ever needed: with the word at index 3 the date starts at 5 and the
    // name at 8.
    for (size_t pos = 10; spans.size() < 9;) {
        while (pos < line.size() && IsSpace(line[pos])) ++pos;
        if (pos >= line.size()) break;
        size_t end = pos;
        while (end < line.size() && !IsSpace(line[end])) {
            if (line[end] == 0) return Xe_FtpLineResult::Malformed;
            ++end;
        }
        spans.emplace_back(pos, end);
        pos = end;
    }
    auto token = [&](size_t i) {
        return line.substr(spans[i].first, spans[i].second - spans[i].first);
    };
    // The word may follow owner columns (the layout the Unix parser hands over).
    size_t folderAt = 4;
    for (size_t i = 0; i < 4 && i < spans.size(); ++i) {
        std::u16string word;
        for (char16_t c : token(i)) word += Lower(c);
        if (word == u"folder") {
            folderAt = i;
            break;
        }
    }
    const bool folder = folderAt < 4;
    // A folder has one number after the word, so its date starts two tokens on; a file has three
    // numbers first. "drwxrwxrwx folder 0 May 10 1996 pub" has its date at token 2 and its name at
    // token 5.
    const size_t dateAt = folder ? folderAt + 2 : 3;
    if (spans.size() < dateAt + 4) return Xe_FtpLineResult::Malformed;
    double size = 0, ignored = 0;
    if (folder) {
        // The number after the word is checked but not stored, so a folder keeps size 0.
        if (!ReadCount(token(folderAt + 1), ignored)) return Xe_FtpLineResult::Failed;
    } else if (!ReadCount(token(0), ignored) || !ReadCount(WithoutCommas(token(1)), size) ||
               !ReadCount(token(2), ignored)) {
        return Xe_FtpLineResult::Failed;
    }
    const std::u16string dateText =
        line.substr(spans[dateAt].first, spans[dateAt + 2].second - spans[dateAt].first);
    // Cut from the line rather than taken from the span, so a name with spaces inside stays whole.
    const std::u16string name = Trim(line.substr(spans[dateAt + 3].first));
    record.m_bDirectory = folder || line[0] == u'd' || line[0] == u'D';
    if (!folder) record.SetSize(size);
    record.m_WriteTime = XeFtpParseDate(W(dateText));
    record.m_strName = W(name);
    return Xe_FtpLineResult::Taken;
}

// "MM-DD-YY  HH:MMAM  <DIR>|size  name".
Xe_FtpLineResult Xe_FtpListParser::ParseDosLine(const std::u16string& line,
                                                Xe_FtpListRecord& record) {
    if (line.size() < 17) return Xe_FtpLineResult::Malformed;
    // The first usable line fixes the name column for the rest of the listing: after column 17 it
    // skips blanks, the size or "<DIR>", and blanks again. Later lines are cut at the same column.
    if (!m_nDosNameStart) {
        size_t pos = 17;
        while (pos < line.size() && IsSpace(line[pos])) ++pos;
        while (pos < line.size() && !IsSpace(line[pos])) ++pos;
        while (pos < line.size() && IsSpace(line[pos])) ++pos;
        if (pos >= line.size()) return Xe_FtpLineResult::Malformed;
        m_nDosNameStart = (int)pos;
    }
    if ((size_t)m_nDosNameStart >= line.size()) return Xe_FtpLineResult::Malformed;
    const std::u16string date = Trim(line.substr(0, 8));
    const std::u16string time = Trim(line.substr(10, 7));
    const std::u16string field = Trim(line.substr(17, m_nDosNameStart - 17));
    std::u16string name = line.substr(m_nDosNameStart);
    size_t lead = 0;
    while (lead < name.size() && IsSpace(name[lead])) ++lead;
    // Only leading blanks go; trailing ones stay part of the name.
    name.erase(0, lead);
    if (name.empty()) return Xe_FtpLineResult::Malformed;

    std::u16string upper;
    for (char16_t c : field) upper += (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (upper == u"<DIR>") {
        record.m_bDirectory = 1;
    } else {
        double size = 0;
        // A field that is neither "<DIR>" nor a number means the line doesn't fit this layout.
        if (!ReadCount(WithoutCommas(field), size)) return Xe_FtpLineResult::Malformed;
        record.SetSize(size);
    }
    record.m_strName = W(name);

    // Reads exactly two digits and checks the bounds itself, so the calls below can be chained
    // without testing lengths.
    auto two = [](const std::u16string& s, size_t at, int& out) {
        if (at + 1 >= s.size() || !IsDigit(s[at]) || !IsDigit(s[at + 1])) return false;
        out = (s[at] - u'0') * 10 + (s[at + 1] - u'0');
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    const size_t colon = time.find(u':');
    // A date or time that doesn't fit leaves the write time at its starting value; the entry
    // itself is still taken.
    if (two(date, 6, year) && two(date, 0, month) && two(date, 3, day) &&
        colon != std::u16string::npos && colon >= 2 && two(time, colon - 2, hour) &&
        two(time, colon + 1, minute)) {
        // Two-digit years from 70 up belong to the 1900s: 98 gives 1998, 69 gives 2069.
        year += year >= 70 ? 1900 : 2000;
        // 12 AM is midnight, 12 PM noon.
        const bool pm = colon + 3 < time.size() && Lower(time[colon + 3]) == u'p';
        // Turning 12 into 0 first makes one rule serve both halves: 12:05AM becomes 0:05 and
        // 12:05PM becomes 0 + 12 = 12:05.
        if (hour == 12) hour = 0;
        if (pm) hour += 12;
        Xe_DateTime when;
        if (when.SetDateTime(year, month, day, hour, minute, 0)) record.m_WriteTime = when;
    }
    return Xe_FtpLineResult::Taken;
}

// "+fact,fact,...\tname": "/" a directory, "m" seconds since 1970 UTC, "s" size.
Xe_FtpLineResult Xe_FtpListParser::ParseEplfLine(const std::u16string& line,
                                                 Xe_FtpListRecord& record) {
    const size_t tab = line.find(u'\t');
    if (line.empty() || line[0] != u'+' || tab == std::u16string::npos)
        return Xe_FtpLineResult::Malformed;
    size_t at = 1;
    // Facts end at the tab, so for "+s280,r,\tnotes.txt" the loop sees "s280" and "r" and stops
    // with at on the tab. Facts not known here, such as "r", are passed over.
    while (at < tab) {
        size_t end = line.find(u',', at);
        // A comma found beyond the tab belongs to the name, so the last fact ends at the tab
        // instead.
        if (end == std::u16string::npos || end > tab) end = tab;
        const std::u16string fact = line.substr(at, end - at);
        double value = 0;
        if (fact == u"/") {
            record.m_bDirectory = 1;
        } else if (!fact.empty() && fact[0] == u'm' && ReadCount(fact.substr(1), value)) {
            // Times past the end of the year 9999 are ignored, which also keeps the conversion to
            // int64_t and the multiplication by 1000 in range.
            if (value <= 253402300799.0) {
                SYSTEMTIME st;
                xeport::UnixMsToSystemTime((int64_t)value * 1000, false, &st);
                record.m_WriteTime =
                    Xe_DateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
            }
        } else if (!fact.empty() && fact[0] == u's' && ReadCount(fact.substr(1), value)) {
            record.SetSize(value);
        }
        at = end + 1;
    }
    // Everything after the tab is the name, blanks included, so nothing is trimmed.
    record.m_strName = W(line.substr(tab + 1));
    if (record.m_strName.IsEmpty()) return Xe_FtpLineResult::Malformed;
    return Xe_FtpLineResult::Taken;
}

// Reads no entries: the directory heading is skipped and every other line fails, so file lines
// need a script that supplies the record.
Xe_FtpLineResult Xe_FtpListParser::ParseVmsLine(const std::u16string& line, Xe_FtpListRecord&) {
    if (line.find(u"DISK$") != std::u16string::npos && line.find(u'[') != std::u16string::npos &&
        line.find(u']') != std::u16string::npos)
        return Xe_FtpLineResult::Skipped;
    return Xe_FtpLineResult::Failed;
}

// ---------------------------------------------------------------------------
// The listing

namespace {

// What the script's answer means: no opinion, a record, an array without items, leave the line
// out, or anything else.
enum class Say { None, Array, EmptyArray, Drop, Other };

// Integer 1 and the texts "1" and "TRUE" in any case mean Drop. Null and an empty string count as
// no answer, as does a script that didn't run; integer 0 is Other.
Say Judge(int ran, const Xe_Variant& result) {
    if (!ran) return Say::None;
    if (result.vt == XE_VAR_ARRAY) {
        const Xe_VariantList* items = result.GetConstArray();
        return items && items->Count() > 0 ? Say::Array : Say::EmptyArray;
    }
    if (result.vt == XE_VAR_NULL) return Say::None;
    if (result.vt == XE_VAR_INTEGER) return result.ToInteger() == 1 ? Say::Drop : Say::Other;
    const Xe_WString text = result.ToString();
    const WCHAR* p = text;
    if (!p || !*p) return result.vt == XE_VAR_STRING ? Say::None : Say::Other;
    if (xe_stricmp2W(p, u"TRUE") == 0 || xe_strcmp2W(p, u"1") == 0) return Say::Drop;
    return Say::Other;
}

// Item order is name, size, full path, directory flag, then access, write and create time. The
// reset discards whatever the parser had filled in before it gave up.
void FromArray(const Xe_VariantList& items, Xe_FtpListRecord& record) {
    record.Reset();
    record.m_strName = items.GetItemNN(0)->ToString();
    if (items.Count() > 1) record.SetSize(items.GetItemNN(1)->ToDouble());
    record.m_strFullPath = items.GetItemNN(2)->ToString();
    const Xe_WString dir = items.GetItemNN(3)->ToString();
    const WCHAR* d = dir;
    record.m_bDirectory = d && (xe_stricmp2W(d, u"TRUE") == 0 || xe_strcmp2W(d, u"1") == 0);
    Xe_DateTime* times[] = {&record.m_AccessTime, &record.m_WriteTime, &record.m_CreateTime};
    // Times are optional from the end: an array of six items sets access and write time and leaves
    // the create time at its starting value.
    for (int i = 0; i < 3; ++i)
        if (items.Count() > 4 + i) *times[i] = items.GetItemNN(4 + i)->ToDateTime();
}

} // namespace

// Appends to out, which may already hold records from elsewhere; only those added by this call are
// ever removed again.
LONG XeFtpParseListing(const Xe_WString& text, const Xe_WString& base, Xe_FtpListRecordList& out,
                       Xe_FtpListScript* script) {
    const WCHAR* raw = text;
    const std::u16string all(raw ? raw : u"", raw ? (size_t)text.GetLength() : 0);
    // Lines end in CR LF; a lone LF ends one too.
    std::vector<std::u16string> lines;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find(u'\n', at);
        if (end == std::u16string::npos) end = all.size();
        std::u16string line = all.substr(at, end - at);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        // Empty lines vanish here, so the index later passed to the script counts non-empty lines
        // only.
        if (!line.empty()) lines.push_back(std::move(line));
        at = end + 1;
    }
    Xe_WString dir = base;
    // Both "/pub" and "/pub/" give "/pub/", and an empty base gives "/".
    if (dir.IsEmpty() || dir[dir.GetLength() - 1] != u'/') dir += u'/';
    const int handled = script && script->IsHandled();

    Xe_FtpListParser parser;
    const size_t firstCr = all.find(u'\r');
    parser.GetListFormat(all.substr(0, firstCr));
    const int startCount = out.Count();
    bool switched = false, found = parser.HasFormat();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string& line = lines[i];
        Xe_FtpListRecord record;
        // If the start of the text showed no known layout, each line is tried until one does; that
        // format then holds for the lines after it.
        if (!parser.HasFormat()) parser.GetListFormat(line);
        Xe_FtpLineResult outcome = Xe_FtpLineResult::Malformed;
        if (parser.HasFormat()) {
            found = true;
            outcome = parser.ParseLine(line, record);
        }
        if (outcome == Xe_FtpLineResult::Switch) {
            if (!switched) {
                switched = true;
                while (out.Count() > startCount) out.Delete(out.Count() - 1, 1);
                parser.UseFolderFormat();
                // The loop's increment wraps this to 0, so reading restarts at the first line.
                // Lines already shown to the script are shown to it again.
                i = (size_t)-1;
                continue;
            }
            // Only one restart is allowed, which rules out an endless loop.
            outcome = Xe_FtpLineResult::Failed;
        }
        Xe_Variant answer;
        int ran = 0;
        const Xe_WString wline = W(line);
        if (handled) ran = script->OnLine(wline, (int)i, answer);
        const Say say = Judge(ran, answer);
        enum { Take, Drop, Warn, Stop } what = Drop;
        switch (outcome) {
        case Xe_FtpLineResult::Taken:
            // A script can veto a line that was read well; any answer other than Drop or an array
            // keeps the parsed record.
            what = say == Say::Drop ? Drop : Take;
            break;
        case Xe_FtpLineResult::Skipped:
            what = say == Say::Array ? Take : Drop;
            break;
        case Xe_FtpLineResult::Failed:
            // With no answer, a failed line ends the listing. An empty array or Drop lets the
            // reading go on without it.
            what = say == Say::Array                                ? Take
                   : say == Say::None || say == Say::Other          ? Stop
                                                                    : Drop;
            break;
        default:
            // A malformed line is milder than a failed one: with no answer or an empty array it
            // only causes a warning.
            what = say == Say::Array               ? Take
                   : say == Say::Other             ? Stop
                   : say == Say::Drop              ? Drop
                                                   : Warn;
            break;
        }
        if (what == Take && say == Say::Array) FromArray(*answer.GetConstArray(), record);
        if (what == Take) {
            // A full path supplied by the script is kept; otherwise it is built from the base and
            // the name.
            if (record.m_strFullPath.IsEmpty()) {
                record.m_strFullPath = dir;
                record.m_strFullPath += record.m_strName;
            }
            out.Add(record);
        } else if (what == Warn) {
            if (script) script->OnWarning(wline, 0);
        } else if (what == Stop) {
            if (script) script->OnWarning(wline, 1);
            // Records added before this line remain in out.
            return XE_FTP_PARSE_STOPPED;
        }
    }
    // The result is -1 only when no line ever matched a format; 0 doesn't promise that any record
    // was added.
    return found ? 0 : -1;
}
