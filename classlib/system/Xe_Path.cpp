/*
 * Splits a path into drive, directory, name and extension and keeps the joined text beside the
 * parts. Set takes a whole path apart, the other setters replace single parts, and each setter
 * that stores something ends in SetFullPath, which rebuilds the joined path through GetPurePath. A
 * null or empty argument stores nothing, though Set has already cleared the object by then.
 * GetCompiledPath works on its argument alone and resolves "." and ".." in the text without asking
 * the file system.
 */
#include <vector>

#include "XeClassLib/Xe_File.h"

namespace {

bool IsSeparator(WCHAR c) { return c == u'/' || c == u'\\'; }

bool IsLetter(WCHAR c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A drive is only a leading letter and ":", so that colons inside native names
// stay part of them.
bool HasDrive(const WCHAR* path) { return path && IsLetter(path[0]) && path[1] == u':'; }

Xe_WString Native(const WCHAR* text, int n = -1) {
    Xe_WString out(text, n);
    out.Replace(u'\\', u'/');
    return out;
}

int LastSeparator(const WCHAR* text) {
    int last = -1;
    for (int i = 0; text[i]; ++i)
        if (IsSeparator(text[i])) last = i;
    return last;
}

} // namespace

void Xe_Path::Clear() {
    m_strDrive.Empty();
    m_strPath.Empty();
    m_strFileName.Empty();
    m_strFileExt.Empty();
    m_strFullPath.Empty();
}

// What follows the last separator is the name; without a separator the whole text counts as
// directory. "C:\docs\a.txt" gives drive "C", directory "/docs", name "a" and extension "txt". The
// argument must not point into this object's own strings, which Clear empties before it is read.
void Xe_Path::Set(const WCHAR* path) {
    Clear();
    if (!path || !*path) return;
    const WCHAR* rest = path;
    if (HasDrive(path)) {
        m_strDrive.Set(path, 1);
        rest = path + 2;
    }
    const int slash = LastSeparator(rest);
    if (slash < 0) {
        m_strPath = Native(rest);
    } else {
        m_strPath = Native(rest, slash);
        SplitName(rest + slash + 1);
    }
    SetFullPath();
}

// GetPurePath adds the colon, so the drive is passed as "C", without one.
void Xe_Path::SetDrive(const WCHAR* drive) {
    if (!drive || !*drive) return;
    m_strDrive = drive;
    SetFullPath();
}

void Xe_Path::SetPath(const WCHAR* directory) {
    if (!directory || !*directory) return;
    if (HasDrive(directory)) {
        m_strDrive.Set(directory, 1);
        m_strPath = Native(directory + 2);
    } else {
        m_strPath = Native(directory);
    }
    SetFullPath();
}

void Xe_Path::SplitName(const WCHAR* name) {
    const Xe_WString text(name);
    const int dot = text.ReverseFind(u'.');
    // The last dot splits: "a.tar.gz" gives "a.tar" and "gz". Without a dot m_strFileExt is left
    // alone, so it is empty after Set but still the earlier one after SetFileName.
    if (dot < 0) {
        m_strFileName = text;
    } else {
        m_strFileName = text.Left(dot);
        m_strFileExt = text.Mid(dot + 1);
    }
}

void Xe_Path::SetFileName(const WCHAR* name) {
    if (!name || !*name) return;
    SplitName(name);
    SetFullPath();
}

void Xe_Path::SetFileExt(const WCHAR* ext) {
    if (!ext || !*ext) return;
    m_strFileExt = ext;
    SetFullPath();
}

Xe_WString Xe_Path::GetPurePath() const {
    Xe_WString out;
    if (!m_strDrive.IsEmpty()) {
        out = m_strDrive;
        out += u':';
        if (m_strPath.IsEmpty() || !IsSeparator(m_strPath[0])) out += u'/';
    }
    out += m_strPath;
    return out;
}

void Xe_Path::SetFullPath() {
    m_strFullPath = GetPurePath();
    if (!m_strFileName.IsEmpty()) {
        const int n = m_strFullPath.GetLength();
        if (n == 0 || !IsSeparator(m_strFullPath[n - 1])) m_strFullPath += u'/';
        m_strFullPath += m_strFileName;
    }
    if (!m_strFileExt.IsEmpty()) {
        m_strFullPath += u'.';
        m_strFullPath += m_strFileExt;
    }
}

// One pass over the path. States: 0 inside a name, 1 just after a separator, 2 one
// dot, 3 two dots, 4 three dots. A segment ending in a separator is taken in state
// 0, the last taken one dropped after "..", nothing taken after "." or "...".
Xe_WString Xe_Path::GetCompiledPath(Xe_WString path) {
    struct Segment {
        int start, end; // end: index of its separator
    };
    std::vector<Segment> taken;
    const WCHAR* p = path;
    const int n = path.GetLength();
    int state = 0, start = 0;
    for (int i = 0; i < n; ++i) {
        const WCHAR c = p[i];
        if (IsSeparator(c)) {
            if (state == 0) {
                taken.push_back({start, i});
            } else if (state == 3) {
                // A ".." with nothing left to drop, as in "a/../../b", gives the whole path back
                // unresolved.
                if (taken.empty()) return path;
                taken.pop_back();
            }
            state = 1;
        } else if (c == u'.') {
            if (state == 1) {
                start = i;
                state = 2;
            } else if (state == 2) {
                state = 3;
            } else if (state == 3) {
                state = 4;
            }
        } else {
            if (state == 4) return path;
            // After one or two leading dots start already marks the first of them, so "a/.b" keeps
            // ".b" whole.
            if (state == 1) start = i;
            state = 0;
        }
    }
    if (state == 3) {
        if (taken.empty()) return path;
        taken.pop_back();
    }
    Xe_WString out;
    // Each segment carries its separator, hence the + 1: "/a/../b" takes "/" and "a/", drops "a/"
    // and comes out as "/b".
    for (const Segment& s : taken) out += Xe_WString(p + s.start, s.end - s.start + 1);
    if (state == 0 && start < n) out += Xe_WString(p + start, n - start);
    return out;
}
