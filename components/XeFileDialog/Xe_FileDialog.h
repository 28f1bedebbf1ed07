// Xe_FileDialog: the file dialog component ("XeFileDialog"). Open shows the Open,
// Save As or folder dialog that Type names and keeps what the user chose in
// FileName, FilePath, FileNameList and FilterIndex; GetFileList lists a folder into
// a dataset of the form. It has no window and no events.
#pragma once

#include <memory>

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeClassLib/Xe_Variant.h"

class Xe_FileDialogWin32;

// The filter the component starts with: all files, then text files.
extern const WCHAR* const XE_FILEDIALOG_DEFAULT_FILTER;

class Xe_FileDialog : public Xe_Component {
public:
    Xe_FileDialog();
    ~Xe_FileDialog() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();

    const WCHAR* GetDefaultProp() const override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;

    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)
    XE_COM_UNHANDLED_OPERATION(Reserved3)

    // Shows the dialog from the starting folder; 1 when the user confirmed, with the
    // properties then holding the choice. changeFolder 0 keeps the working folder.
    int RunDialog(const Xe_WString& startFolder, int changeFolder);
    // The folder of "%PELL%", "%SYSTEM%", "%WINDOW%" or "%PROGRAMFILES%" with a final
    // "/"; empty when the system has none.
    Xe_WString GetSpecialFolder(int kind);

    const Xe_WString& GetFilter() const { return m_strFilter; }
    const Xe_WString& GetTypeText() const { return m_strType; }
    const Xe_WString& GetFileName() const { return m_strFileName; }
    const Xe_WString& GetFilePath() const { return m_strFilePath; }
    int GetMultiSelect() const { return m_nMultiSelect; }
    int GetFilterIndex() const { return m_nFilterIndex; }
    int GetAppendExtDefault() const { return m_nAppendExt; }
    Xe_VariantList& GetNameList() { return m_nameList; }
    Xe_FileDialogWin32* GetDialogObject() const { return m_pDialog; }
    // The dialog object the next Open makes (tests put their own in its place).
    virtual Xe_FileDialogWin32* MakeDialogObject();
    // 1 while the component lives, 0 once it is destroyed. A dialog's loop runs
    // the form's messages, whose scripts may destroy the component meanwhile.
    std::shared_ptr<const int> GetLife() const { return m_life; }

    XE_COM_DECLARE_GET(FileNameList);
    XE_COM_DECLARE_SET(FileNameList);
    XE_COM_DECLARE_GET(AppendExtDefault);
    XE_COM_DECLARE_SET(AppendExtDefault);
    XE_COM_DECLARE_METHOD(Open);
    XE_COM_DECLARE_METHOD(GetFileList);

private:
    // Reports the argument error of GetFileList to the form in system-log mode.
    LONG BadFileListArgument();

    Xe_WString m_strFileName;
    Xe_WString m_strFilePath;
    Xe_WString m_strFilter;
    Xe_WString m_strType;
    int m_nMultiSelect = 0;
    Xe_VariantList m_nameList;
    int m_nFilterIndex = 0;
    int m_nAppendExt = 0;
    Xe_FileDialogWin32* m_pDialog = nullptr; // owned; made by each Open
    std::shared_ptr<int> m_life = std::make_shared<int>(1);
};
