// What the FTP and HTTP file-transfer components share: script arguments, local
// paths (UTF-8 here), the transfer-mode words, the local-file answers and the
// seven placement rows of their property tables.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>

#include <xeport/file.h>

#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

namespace xe_filetransfer {

inline int Count(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

inline Xe_WString Arg(const Xe_VariantList* args, int i) {
    return args ? args->GetItemNN(i)->ToString() : Xe_WString();
}

// A local path as the file system names it: UTF-8, "\" read as "/".
inline std::string LocalPath(const Xe_WString& path) {
    Xe_AString a;
    a.Set((const WCHAR*)path, -1, 65001);
    const char* p = a;
    std::string native = p ? p : "";
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

// 1 when text (of two or more characters) begins word, without regard to case.
inline bool Prefix(const Xe_WString& text, const char16_t* word) {
    const int n = text.GetLength();
    int i = 0;
    for (; i < n && word[i]; ++i) {
        WCHAR c = text[i];
        if (c >= u'a' && c <= u'z') c = WCHAR(c - 32);
        if (c != word[i]) return false;
    }
    return i == n;
}

// SetMode's word: 2 BINARY, 1 ASCII, 0 one character (nothing changes), -1 any
// other text.
inline int ModeOf(const Xe_WString& mode) {
    if (mode.IsEmpty()) return -1;
    if (mode.GetLength() == 1) return 0;
    if (Prefix(mode, u"BINARY")) return 2;
    if (Prefix(mode, u"ASCII")) return 1;
    return -1;
}

// ExistFileLocal: 0 when the file opens for reading, -2 for a missing file in a
// folder that is there, -1 otherwise (a missing folder, an empty name).
inline LONG LocalExists(const Xe_WString& path) {
    if (path.IsEmpty()) return -1;
    const std::string name = LocalPath(path);
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        std::fclose(f);
        return 0;
    }
    if (errno != ENOENT) return -1;
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    xeport::FileStatus st;
    return xeport::FileStatusOf(folder.c_str(), st) && st.folder ? -2 : -1;
}

// The local file's size, -1 when it cannot be queried.
inline double LocalSize(const Xe_WString& path) {
    xeport::FileStatus st;
    if (path.IsEmpty() || !xeport::FileStatusOf(LocalPath(path).c_str(), st)) return -1;
    return (double)st.size;
}

} // namespace xe_filetransfer

#define XE_FT_G(x) static_cast<Xe_Object::Xe_PropGetter>(&x)
#define XE_FT_S(x) static_cast<Xe_Object::Xe_PropSetter>(&x)
#define XE_FT_ROW(name, get, set, kind, def, flags, display) \
    {u"" name, get, set, -1, 0, 0, kind, u"", u"" def, 0, u"" display, flags}
// ID and the six placement rows of the component base.
#define XE_FT_PLACEMENT_ROWS                                                                       \
    XE_FT_ROW("ID", XE_FT_G(Xe_Component::get_ID), XE_FT_S(Xe_Component::set_ID), 1, "", 5,        \
              "ID Property"),                                                                      \
        XE_FT_ROW("Left", XE_FT_G(Xe_Component::get_Left), XE_FT_S(Xe_Component::set_Left), 0,     \
                  "0", 3, "Left Property"),                                                        \
        XE_FT_ROW("Top", XE_FT_G(Xe_Component::get_Top), XE_FT_S(Xe_Component::set_Top), 0, "0",   \
                  3, "Top Property"),                                                              \
        XE_FT_ROW("Right", XE_FT_G(Xe_Component::get_Right), XE_FT_S(Xe_Component::set_Right), 0,  \
                  "0", 3, "Right Property"),                                                       \
        XE_FT_ROW("Bottom", XE_FT_G(Xe_Component::get_Bottom), XE_FT_S(Xe_Component::set_Bottom),  \
                  0, "0", 3, "Bottom Property"),                                                   \
        XE_FT_ROW("Width", XE_FT_G(Xe_Component::get_Width), XE_FT_S(Xe_Component::set_Width), 0,  \
                  "0", 3, "Width Property"),                                                       \
        XE_FT_ROW("Height", XE_FT_G(Xe_Component::get_Height), XE_FT_S(Xe_Component::set_Height),  \
                  0, "0", 3, "Height Property")
// A method's outcome in its result; the engine gets 0.
#define XE_FT_RESULT(v)                                                                            \
    do {                                                                                           \
        result = (LONG)(v);                                                                        \
        return 0;                                                                                  \
    } while (0)
