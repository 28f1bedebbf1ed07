// Directory operations: existence, creating, removing and moving, listings into a
// string list or a dataset, full-path tests and property paths. Paths are native:
// "/" separates and "\" is read as "/" too.
#pragma once

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Dataset;

class XE_CLASS_API Xe_Dir {
public:
    Xe_Dir() = default;
    Xe_Dir(const Xe_Dir&) = default;
    virtual ~Xe_Dir();

    static int IsExist(const WCHAR* path);
    static int IsDir(const WCHAR* path);
    static int MakeDir(const WCHAR* path);
    // With all set, every missing directory along the path.
    static int MakeDir(const WCHAR* path, int all);
    // Removes an empty directory only.
    static int DelDir(const WCHAR* path);
    static int MoveDir(const WCHAR* from, const WCHAR* to);
    // Entries matching the pattern ("*" and "?", without regard to case), but "."
    // and "..": the list's new count or the number of rows, -1 when the listing
    // fails.
    static int GetFileList(const WCHAR* directory, Xe_WStrList& list, const WCHAR* pattern);
    static int GetFileList(const WCHAR* directory, Xe_Dataset* dataset, const WCHAR* pattern);
    // Every entry, or those whose part after the first dot is one of the
    // ";"-separated extensions.
    static int GetList(const WCHAR* directory, Xe_WStrList& list, const WCHAR* extensions);
    static int Is_FullPath(Xe_WString& path);
    static Xe_WString Convert_DirectoryProp_to_FullPath(Xe_WString properties, Xe_WString names,
                                                        Xe_WString base, int quote);
};
