// Joining a base location and a name, and splitting a location into folder and file.
// Local paths are native: "/" separates and is written when joining; "\" is read as a
// separator too.
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

bool IsAlnum(WCHAR c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// A local folder: an absolute path, or one written with "\".
bool IsLocal(const Xe_WString& s) {
    return !s.IsEmpty() && (s[0] == u'/' || s.Find(u'\\') >= 0);
}

} // namespace

int Xe_AppendPath(Xe_WString& scheme, Xe_WString& location, const Xe_WString& base,
                  const Xe_WString& name) {
    const WCHAR sep = u'/';
    location = base;
    if (!name.IsEmpty()) {
        const int p = name.Find(u"://");
        if (p > 0) {
            scheme = name.Left(p);
            location = name.Mid(p + 3);
            if (xe_stricmp2W(scheme, u"file") == 0) location.Replace(u'\\', u'/');
            return 0;
        }
        // A name rooted with "\" is a local path of its own.
        if (name[0] == u'\\') {
            scheme = u"file";
            location = name;
            location.Replace(u'\\', u'/');
            return 0;
        }
    }
    if (location.IsEmpty()) return 0;
    const int p = location.Find(u"://");
    if (p > 0) {
        scheme = location.Left(p);
        location = location.Mid(p + 3);
    } else if (IsLocal(location)) {
        scheme = u"file";
    }
    if (!name.IsEmpty()) {
        const int n = location.GetLength();
        const WCHAR last = n ? location[n - 1] : 0;
        bool added = false;
        if (last != sep && IsAlnum(last)) {
            location += sep;
            added = true;
        }
        const WCHAR first = name[0];
        if ((first == sep || first == u'?') && added) {
            location.SetAt(location.GetLength() - 1, first);
            location += name.Mid(1);
        } else {
            location += name;
        }
    }
    if (xe_stricmp2W(scheme, u"file") == 0) location.Replace(u'\\', u'/');
    return 0;
}

int Xe_SeperatePath(const Xe_WString& path, Xe_WString& folder, Xe_WString& file, int* kind) {
    const int slash = path.Find(u'/', 1);
    if (kind) *kind = slash > 0 ? 2 : 1;
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        const WCHAR c = path[i];
        if (c == u'\\' || c == u'/' || c == u'=' || c == u'&' || c == u'?') {
            folder = path.Left(i + 1);
            file = path.Mid(i + 1);
            return 1;
        }
    }
    return 0;
}
