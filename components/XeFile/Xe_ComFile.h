// Xe_ComFile: the file access component ("XeComFile", also "XeFile"). Scripts open
// one current file, named by FileName, with a C-style mode, read and write it as text
// in a code page or as bytes at a movable position, work on files and folders by path
// and turn paths with aliases into real ones. It has no window and no events.
#pragma once

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"

class Xe_FileWin32;

class Xe_ComFile : public Xe_Component {
public:
    Xe_ComFile();
    ~Xe_ComFile() override;

    XE_COM_PROPERTY_METHOD_TABLES;

    const WCHAR* GetDefaultProp() const override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;

    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)
    XE_COM_UNHANDLED_OPERATION(Reserved3)

    const Xe_WString& GetFileName() const { return m_strFileName; }
    Xe_FileWin32* GetFileObject() const { return m_pFile; }
    // Reports a message with its arguments to the form in system-log mode.
    void Report(LONG code, const WCHAR* first, const WCHAR* second);

    XE_COM_DECLARE_GET(FileName);
    XE_COM_DECLARE_SET(FileName);
    XE_COM_DECLARE_METHOD(Open);
    XE_COM_DECLARE_METHOD(Close);
    XE_COM_DECLARE_METHOD(Read);
    XE_COM_DECLARE_METHOD(Write);
    XE_COM_DECLARE_METHOD(ReadBinary);
    XE_COM_DECLARE_METHOD(WriteBinary);
    XE_COM_DECLARE_METHOD(IsExistFile);
    XE_COM_DECLARE_METHOD(Delete);
    XE_COM_DECLARE_METHOD(ReName);
    XE_COM_DECLARE_METHOD(MakeDir);
    XE_COM_DECLARE_METHOD(GetLength);
    XE_COM_DECLARE_METHOD(Seek);
    XE_COM_DECLARE_METHOD(Copy);
    XE_COM_DECLARE_METHOD(Move);
    XE_COM_DECLARE_METHOD(RemoveDir);
    XE_COM_DECLARE_METHOD(AliasToRealPath);

private:
    // The source and target of ReName, Copy and Move: two arguments, or the current
    // file and one argument. 0, 0x83b01008 without a current file, 1 for another count.
    LONG TakePaths(const Xe_VariantList* args, Xe_WString& from, Xe_WString& to) const;
    // Copy and Move share their arguments.
    LONG CopyOrMove(const Xe_VariantList* args, Xe_Variant& result, bool move);

    Xe_WString m_strFileName;
    Xe_FileWin32* m_pFile = nullptr; // owned; made by OnCreateComponent
};
