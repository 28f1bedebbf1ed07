/*
 * Tests, creates, removes, renames and lists folders, and turns file names inside a property
 * string into full paths. The listing methods share ReadEntries, which filters names by pattern
 * and collects a status for each one kept; they differ in where the result goes, and GetList
 * filters by extension on top. A listing that breaks off returns -1, yet what was read until then
 * is already in the caller's list or dataset. Split cuts both the extension list and the property
 * string.
 */
#include "XeClassLib/Xe_Dir.h"

#include <ctime>
#include <string>
#include <vector>

#include <xeport/clock.h>
#include <xeport/file.h>

#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_DateTime.h"
#include "classlib/system/Xe_FileIO.h"

namespace {

using xe_class::FromNative;
using xe_class::NativePath;

bool Stat(const WCHAR* path, xeport::FileStatus& st) {
    if (!path || !*path) return false;
    std::string native = NativePath(path);
    if (xeport::FileStatusOf(native.c_str(), st)) return true;
    // The path is tried as written first, then once more without one trailing slash, for a system
    // that refuses "name/" for a plain file. The size test keeps "/" itself from becoming empty.
    if (native.size() > 1 && native.back() == '/') {
        native.pop_back();
        return xeport::FileStatusOf(native.c_str(), st);
    }
    return false;
}

WCHAR Fold(WCHAR c) {
    return (c >= u'A' && c <= u'Z') ? (WCHAR)(c + 32) : c;
}

// Wildcards as the system's directory search reads them: "*" any run, "?" one
// character, letters without regard to case; "*.*" matches every name.
bool Match(const WCHAR* p, const WCHAR* s) {
    // star remembers the last asterisk, resume the place in the name where its run ends for now.
    // On a mismatch the run grows by one character and matching restarts behind the asterisk. With
    // "*.txt" and "a.b.txt" the first dot fits, "t" against "b" fails, the run grows until it
    // covers "a.b", and the rest fits.
    const WCHAR* star = nullptr;
    const WCHAR* resume = nullptr;
    while (*s) {
        if (*p == u'*') {
            star = p++;
            resume = s;
        } else if (*p == u'?' || (*p && Fold(*p) == Fold(*s))) {
            ++p;
            ++s;
        } else if (star) {
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == u'*') ++p;
    return *p == 0;
}

// The catch-all patterns are answered here because Match takes a dot literally: "*.*" would
// otherwise miss a name such as "README".
bool MatchPattern(const Xe_WString& pattern, const Xe_WString& name) {
    if (pattern.IsEmpty() || pattern == Xe_WString(u"*.*") || pattern == Xe_WString(u"*")) return true;
    return Match(pattern, name);
}

struct Entry {
    Xe_WString name;
    xeport::FileStatus st;
};

// Entries of a directory but "." and ".."; false when the listing cannot start or
// fails part way (entries read until then are kept).
bool ReadEntries(const WCHAR* directory, const WCHAR* pattern, std::vector<Entry>& out) {
    if (!directory) return false;
    std::string native = NativePath(directory);
    if (native.empty()) native.push_back('.');
    std::vector<std::string> names;
    // The result is kept for the end, so that names read before a failure still go through the
    // filter and into out.
    const bool ok = xeport::FolderNames(native.c_str(), names);
    const Xe_WString pat(pattern ? pattern : u"*.*");
    for (const std::string& n : names) {
        Entry entry;
        entry.name = FromNative(n.c_str());
        if (!MatchPattern(pat, entry.name)) continue;
        const std::string full = native + (native.back() == '/' ? "" : "/") + n;
        if (!xeport::FileLinkStatus(full.c_str(), entry.st)) continue;
        // A link is described by what it points to, so a link to a folder lists as a folder. When
        // the target cannot be read, the link's own status stays.
        if (entry.st.link) {
            xeport::FileStatus target;
            if (xeport::FileStatusOf(full.c_str(), target)) entry.st = target;
        }
        out.push_back(entry);
    }
    return ok;
}

// Seconds since 1970 as a local date-time; none when the time cannot be converted.
bool LocalTime(int64_t t, Xe_Variant& out) {
    std::tm parts;
    if (!xeport::LocalTimeOf(t, parts)) return false;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give January 2024.
    out.SetDate(Xe_DateTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                            parts.tm_min, parts.tm_sec));
    return true;
}

// Splits at sep (runs merged), keeping quoted parts together; quotes kept unless
// unquote is set.
std::vector<Xe_WString> Split(const Xe_WString& text, WCHAR sep, bool unquote) {
    // quote holds the open quote character, or 0 outside quotes; the other kind of quote is plain
    // text meanwhile, and an unclosed quote runs to the end of the text. Cut at ";", the text
    // a;"b;c";;d gives a, "b;c" and d. Empty parts are dropped, and with unquote set a bare pair
    // of quotes is one of them.
    std::vector<Xe_WString> parts;
    Xe_WString cur;
    WCHAR quote = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const WCHAR c = text[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
                if (unquote) continue;
            }
            cur += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            if (!unquote) cur += c;
            continue;
        }
        if (c == sep) {
            if (!cur.IsEmpty()) parts.push_back(cur);
            cur.Empty();
            continue;
        }
        cur += c;
    }
    if (!cur.IsEmpty()) parts.push_back(cur);
    return parts;
}

} // namespace

Xe_Dir::~Xe_Dir() = default;

int Xe_Dir::IsExist(const WCHAR* path) {
    xeport::FileStatus st;
    return Stat(path, st) ? 1 : 0;
}

int Xe_Dir::IsDir(const WCHAR* path) {
    xeport::FileStatus st;
    return Stat(path, st) && st.folder ? 1 : 0;
}

int Xe_Dir::MakeDir(const WCHAR* path) {
    if (!path || !*path) return 0;
    return xeport::FolderMake(NativePath(path).c_str()) ? 1 : 0;
}

// With all set, the path is built up part by part and a missing level is made before the next one
// is looked at. "/data/x" splits into "", "data" and "x", so sofar runs through "", "/data" and
// "/data/x". A level that cannot be made ends the call with 0, and the levels made before it stay.
int Xe_Dir::MakeDir(const WCHAR* path, int all) {
    if (!path || !*path) return 0;
    if (IsExist(path)) return 1;
    if (!all) return MakeDir(path);
    Xe_WString norm(path);
    norm.Replace(u'\\', u'/');
    Xe_WString sofar;
    int start = 0;
    bool first = true;
    const int length = norm.GetLength();
    while (start <= length) {
        int end = norm.Find(u'/', start);
        if (end < 0) end = length;
        const Xe_WString part = norm.Mid(start, end - start);
        if (first) {
            sofar = part;
            first = false;
        } else {
            sofar += u'/';
            sofar += part;
            if (!part.IsEmpty() && !IsExist(sofar) && !MakeDir(sofar)) return 0;
        }
        start = end + 1;
    }
    return 1;
}

int Xe_Dir::DelDir(const WCHAR* path) {
    if (!path || !*path) return 0;
    return xeport::FolderRemove(NativePath(path).c_str()) ? 1 : 0;
}

int Xe_Dir::MoveDir(const WCHAR* from, const WCHAR* to) {
    if (!from || !*from || !to || !*to) return 0;
    return xeport::PathRename(NativePath(from).c_str(), NativePath(to).c_str()) ? 1 : 0;
}

// Names are added behind those already in list, and the count returned covers both.
int Xe_Dir::GetFileList(const WCHAR* directory, Xe_WStrList& list, const WCHAR* pattern) {
    std::vector<Entry> entries;
    const bool ok = ReadEntries(directory, pattern, entries);
    for (const Entry& e : entries) list.Add(e.name);
    return ok ? list.Count() : -1;
}

int Xe_Dir::GetFileList(const WCHAR* directory, Xe_Dataset* dataset, const WCHAR* pattern) {
    if (!dataset) return -1;
    // The dataset is cleared and given its columns before the folder is read, so a failed listing
    // still leaves the columns and the rows filled so far.
    dataset->ClearAll();
    static const struct {
        const WCHAR* id;
        short type, size, flags;
    } kColumns[] = {
        {u"FILE_NAME", XE_COL_STRING, 260, 3},  {u"SHORT_FILE_NAME", XE_COL_STRING, 14, 1},
        {u"FILE_SIZE", XE_COL_DECIMAL, 8, 1},   {u"CREATE_DATE", XE_COL_DATE, 4, 1},
        {u"UPDATE_DATE", XE_COL_DATE, 4, 1},    {u"ACCESS_DATE", XE_COL_DATE, 4, 1},
        {u"ATTR_ARCHIVE", XE_COL_INT, 4, 1},    {u"ATTR_SYSTEM", XE_COL_INT, 4, 1},
        {u"ATTR_HIDDEN", XE_COL_INT, 4, 1},     {u"ATTR_READONLY", XE_COL_INT, 4, 1},
        {u"ATTR_DIRECTORY", XE_COL_INT, 4, 1},
    };
    for (const auto& c : kColumns) dataset->AddColumn(c.id, c.type, c.size, c.flags);
    std::vector<Entry> entries;
    const bool ok = ReadEntries(directory, pattern, entries);
    for (const Entry& e : entries) {
        const int row = dataset->AppendRow(1);
        if (row < 0) continue;
        const bool isDir = e.st.folder;
        dataset->SetColumn(row, u"FILE_NAME", e.name);
        // No short names here: the name stands in for it.
        dataset->SetColumn(row, u"SHORT_FILE_NAME", e.name);
        dataset->SetColumn(row, u"FILE_SIZE", isDir ? 0.0 : (double)e.st.size);
        // The three dates share this variable. A time that cannot be converted leaves its cell
        // unset instead of repeating the date before it.
        Xe_Variant when;
        // No birth time in the status: the status-change time stands in for it.
        if (LocalTime(e.st.changed, when)) dataset->SetColumn(row, u"CREATE_DATE", &when);
        if (LocalTime(e.st.modified, when)) dataset->SetColumn(row, u"UPDATE_DATE", &when);
        if (LocalTime(e.st.accessed, when)) dataset->SetColumn(row, u"ACCESS_DATE", &when);
        // Attributes as the file system shows them: archive on every regular file,
        // hidden for a leading dot, read-only without the owner's write permission.
        dataset->SetColumn(row, u"ATTR_ARCHIVE", (LONG)(e.st.regular ? 1 : 0));
        dataset->SetColumn(row, u"ATTR_SYSTEM", (LONG)0);
        dataset->SetColumn(row, u"ATTR_HIDDEN", (LONG)(e.name.GetAt(0) == u'.' ? 1 : 0));
        dataset->SetColumn(row, u"ATTR_READONLY", (LONG)(e.st.ownerWritable ? 0 : 1));
        dataset->SetColumn(row, u"ATTR_DIRECTORY", (LONG)(isDir ? 1 : 0));
    }
    return ok ? dataset->GetRowCount() : -1;
}

int Xe_Dir::GetList(const WCHAR* directory, Xe_WStrList& list, const WCHAR* extensions) {
    std::vector<Xe_WString> wanted;
    if (extensions) {
        Xe_WString lower(extensions);
        lower.MakeLower();
        wanted = Split(lower, u';', true);
    }
    std::vector<Entry> entries;
    const bool ok = ReadEntries(directory, u"*.*", entries);
    for (const Entry& e : entries) {
        if (!wanted.empty()) {
            // The extension begins at the first dot: "a.tar.gz" has "tar.gz", so "gz" does not
            // select it. Names without a dot drop out while a filter is set.
            const int dot = e.name.Find(u'.');
            if (dot < 0) continue;
            Xe_WString ext = e.name.Mid(dot + 1);
            ext.MakeLower();
            bool hit = false;
            for (const Xe_WString& w : wanted) hit = hit || ext == w;
            if (!hit) continue;
        }
        list.Add(e.name);
    }
    return ok ? list.Count() : -1;
}

// A drive or scheme mark or a leading slash means full, a leading "./" or "../" relative. What
// remains is full when the part before its first "/" holds a dot, as a host name does: "a.b/c"
// gives 1, "data/x.txt" gives 0. The relative prefixes must be ruled out first, because their own
// dots would pass that last test.
int Xe_Dir::Is_FullPath(Xe_WString& path) {
    if (path.Find(u":\\") >= 0 || path.Find(u"://") >= 0 || path.Find(u":/") >= 0) return 1;
    const WCHAR c = path.GetAt(0);
    if (c == u'\\' || c == u'/') return 1;
    const Xe_WString head = path.Left(3);
    if (head == Xe_WString(u"..\\") || head == Xe_WString(u"../")) return 0;
    const Xe_WString two = path.Left(2);
    if (two == Xe_WString(u".\\") || two == Xe_WString(u"./")) return 0;
    const int slash = path.Find(u'/');
    if (slash < 0) return 0;
    return path.Left(slash).Find(u'.') >= 0 ? 1 : 0;
}

// Puts base before the values whose keys appear in names, unless a value is a full path already.
// "File=a.txt;Size=3" with names "File" and base "C:\data" becomes "File=C:\data\a.txt;Size=3;".
// Keys compare without regard to case, and items lacking a key or a value are dropped.
Xe_WString Xe_Dir::Convert_DirectoryProp_to_FullPath(Xe_WString properties, Xe_WString names,
                                                    Xe_WString base, int quote) {
    if (properties.IsEmpty()) return properties;
    properties.Trim();
    if (names.IsEmpty()) return properties;
    names.Trim();
    base.Trim();
    // Quotes stay on at this cut so that the later one, at "=", still sees them: in k="x=y" the
    // inner sign belongs to the value. That later cut removes them, and quote set to 1 puts double
    // quotes back.
    const std::vector<Xe_WString> items = Split(properties, u';', false);
    std::vector<Xe_WString> keys = Split(names, u';', false);
    for (Xe_WString& k : keys) k.Trim();
    if (base.GetLength() >= 2) {
        WCHAR sep = 0;
        if (base.Find(u'\\') >= 0) sep = u'\\';
        if (base.Find(u'/') >= 0) sep = u'/';
        if (sep && base.GetAt(base.GetLength() - 1) != sep) base += sep;
    }
    Xe_WString result;
    for (const Xe_WString& item : items) {
        const std::vector<Xe_WString> kv = Split(item, u'=', true);
        if (kv.size() < 2) continue;
        Xe_WString key = kv[0], value = kv[1];
        key.Trim();
        value.Trim();
        if (key.IsEmpty() || value.IsEmpty()) continue;
        bool named = false;
        for (const Xe_WString& k : keys) named = named || k.CompareNoCase(key) == 0;
        if (named && !Is_FullPath(value)) value = base + value;
        result += key;
        result += u'=';
        if (quote == 1) {
            result += u'"';
            result += value;
            result += u'"';
        } else {
            result += value;
        }
        result += u';';
    }
    return result;
}
