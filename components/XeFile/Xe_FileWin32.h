// Xe_FileWin32: the file object of the file access component. One current file is
// opened with a mode text and read and written as text in a code page or as bytes;
// the operations on whole files and folders by path need no open file.
#pragma once

#include "XeClassLib/Xe_File.h"
#include "XePlatformLib/Xe_PathAlias.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_ComFile;
class Xe_Container;

// The folders behind the path aliases of the file object: the form's settings and
// the component path of its platform global, the rest from the system. Below the
// profile the roaming data folder is "AppData/Roaming/", as Windows names it.
class Xe_FileAliasSource : public Xe_PathAliasSource {
public:
    explicit Xe_FileAliasSource(Xe_Container* form) : m_pForm(form) {}
    Xe_WString GetRegistryValue(const Xe_WString& name) override;
    Xe_WString GetComponentPath() override;
    Xe_WString GetRoamingBelowProfile() override;

private:
    Xe_Container* m_pForm; // not owned; may be null
};

// The text of bytes read from a file. At the start of a file a byte order mark
// chooses the code page (FF FE little-endian UTF-16, FE FF big-endian UTF-16,
// EF BB BF UTF-8) and is skipped when more than the mark was read; elsewhere the
// given code page holds. 8-bit code pages stop at the first zero byte.
Xe_WString XeDecodeFileText(const char* bytes, int count, bool atStart, unsigned int codePage);

class Xe_FileWin32 : public Xe_File {
public:
    explicit Xe_FileWin32(Xe_ComFile* owner);
    ~Xe_FileWin32() override;

    // 1 from a successful OpenFile until CloseFile.
    virtual int IsOpen();

    // 1 when the owner's file is open afterwards, else 0; an open file is closed first.
    int OpenFile(const Xe_WString& mode);
    // 1 in every case.
    int CloseFile();
    // The new position, or -1; origin "BEGIN", "END" or anything else for the current
    // position, without regard to case.
    int SeekFrom(int offset, const Xe_WString& origin);
    // The text or byte block read at the position, or the null value. A negative
    // size reads to the end.
    Xe_Variant ReadText(int size, int codePage);
    Xe_Variant ReadBinary(int size);
    // The bytes written, or -1.
    int WriteText(const Xe_Variant* value, int size, int codePage);
    int WriteBinary(const Xe_Variant* value, int size);
    // The real path of a path with aliases, with the folders of Xe_FileAliasSource
    // for the owner's form.
    Xe_WString ExpandPathAlias(const Xe_WString& path);

    // ---- whole files and folders; "\" separates as "/" does
    // The size of the file, or -1 when it is missing or cannot be opened for reading.
    static double MeasureLength(const Xe_WString& path);
    static int RemoveFile(const Xe_WString& path);
    // Renames and moves never replace what is at the target; across file systems a
    // move copies, then removes the source. Non-zero on success.
    static int RenameFile(const Xe_WString& from, const Xe_WString& to);
    static int CopyFile(const Xe_WString& from, const Xe_WString& to);
    // An empty folder, or with contents the folder and everything below it. Links
    // found inside are removed as links: what they point to stays.
    static int RemoveFolder(const Xe_WString& path, bool withContents);

private:
    // Reports a message of the file object through its owner's form.
    void Report(LONG code, const WCHAR* argument);
    // The length of the current file by its name, low 32 bits as a signed number.
    int MeasuredSize();
    // Up to size bytes at the position, as text in the code page or as a byte block;
    // the null value when nothing was read.
    Xe_Variant ReadValue(int size, bool asText, unsigned int codePage);
    // The bytes left between the position and the end of the open file.
    LONG BytesLeft();

    int m_nOpen = 0;
    Xe_ComFile* m_pOwner; // not owned
};
