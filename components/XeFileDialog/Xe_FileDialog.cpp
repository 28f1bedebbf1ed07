// The file dialog component: its member tables, its properties, Open with its
// starting folder and GetFileList into a dataset, the values it saves.
#include "components/XeFileDialog/Xe_FileDialog.h"

#include <new>

#include <xeport/shlobj.h>
#include <xeport/sysdir.h>

#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_Dir.h"
#include "components/XeFileDialog/Xe_FileDialogWin32.h"
#include "XeClassLib/Xe_MsgCodes.h"

// Holds the dialog's values between showings and offers them to scripts as properties. Open works
// out a starting folder and hands it to RunDialog, which shows a fresh Xe_FileDialogWin32 and, on
// confirmation, writes the choice back with SetProperty. GetFileList takes the stored folder as
// its default, checks its arguments, fills a dataset and then fires the load event.
// OnDefaultProperty and OnReqCache work as a pair: of the dialog's own values, the second saves
// those that differ from what the first sets.
const WCHAR* const XE_FILEDIALOG_DEFAULT_FILTER = u"All(*.*)|*.*|Text File(*.txt)|*.txt|";

namespace {

constexpr const char* kSource = "Xe_FileDialog";
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr int kMaxPath = 260;

enum SpecialFolder { kPell, kSystem, kWindow, kProgramFiles };

// The empty u"" literal joins the stringized name, so the whole property name becomes a u""
// literal.
#define OWN_PROP(name, kind, choices, def, description)                                            \
    XeComOwnProp(u"" #name, XE_COM_GET(Xe_FileDialog, name), XE_COM_SET(Xe_FileDialog, name),      \
                 kind, choices, def, description, 1)

} // namespace

// The dialog has no window of its own until Open: its values wait for the next Open.
std::vector<Xe_ComWrittenProp> Xe_FileDialog::WrittenProps() {
    std::vector<Xe_ComWrittenProp> rows =
        XeComBaseProps({u"ID", XeComRowsOf::Place, u"UserData", u"TabOrder"});
    rows.push_back(
        XE_COM_FIELD(Xe_FileDialog, Type, m_strType, Text, 15, u"Open,Save,Dir", u"OPEN", 1));
    rows.push_back(XE_COM_FIELD(Xe_FileDialog, Filter, m_strFilter, Text, 1, u"",
                                XE_FILEDIALOG_DEFAULT_FILTER, 1));
    rows.push_back(XE_COM_FIELD(Xe_FileDialog, FileName, m_strFileName, Text, 9, u"", u"", 1));
    rows.push_back(XE_COM_FIELD(Xe_FileDialog, FilePath, m_strFilePath, Text, 8, u"", u"", 1));
    rows.push_back(
        XE_COM_FIELD(Xe_FileDialog, MultiSelect, m_nMultiSelect, Number, 2, u"", u"FALSE", 1));
    // This row and AppendExtDefault go through get_ and set_ functions because their values need
    // converting; the other dialog rows name their member directly.
    rows.push_back(OWN_PROP(FileNameList, 8, u"", u"", u"FileNameList Property"));
    // The description keeps its own spelling.
    rows.push_back(XeComField<&Xe_FileDialog::m_nFilterIndex, Xe_ComParse::Number>(
        u"FilterIndex", 0, u"", u"0", u"FileterIndex Property", 1));
    rows.push_back(OWN_PROP(AppendExtDefault, 2, u"", u"FALSE", u"AppendExtDefault Property"));
    return rows;
}

#undef OWN_PROP

namespace {

std::vector<Xe_ComWrittenMethod> DialogMethods() {
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        XeComOwnMethod(u"Open", XE_COM_METHOD(Xe_FileDialog, Open), 0, 1, u"Open([strPath])"),
        XeComOwnMethod(u"GetFileList", XE_COM_METHOD(Xe_FileDialog, GetFileList), 1, 1,
                       u"GetFileList(objDataset[,strPath[,strFileMask]])\n"
                       u"GetFileList(strDatasetID[,strPath[,strFileMask]])"),
    };
}

// Built during static initialisation, so WrittenProps may use only what is ready by then. The
// default filter qualifies because it is a constant pointer to a literal.
Xe_ComPropTable s_props("Xe_FileDialog properties", 17, Xe_ComDefaults::Common,
                        Xe_FileDialog::WrittenProps());
Xe_ComMethodTable s_methods("Xe_FileDialog methods", 5, DialogMethods());

// A null list counts as no arguments. Check the count before calling Item, which dereferences the
// list without a test.
int Count(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

const Xe_Variant& Item(const Xe_VariantList* args, int index) {
    return *args->GetItemNN(index);
}

// An empty folder stays empty, so that "no folder" does not turn into the root "/". "/data"
// becomes "/data/", and "/data/" is left as it is.
Xe_WString WithSlash(Xe_WString folder) {
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != u'/') folder += u"/";
    return folder;
}

Xe_WString ShellFolder(int csidl) {
    WCHAR buffer[kMaxPath] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return Xe_WString();
    return Xe_WString(buffer);
}

// The items of the list joined by ",".
Xe_WString Joined(Xe_VariantList& list) {
    Xe_WString text;
    for (int i = 0; i < list.Count(); ++i) {
        if (i) text += u",";
        text += list.GetItemNN(i)->ToString();
    }
    return text;
}

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_FileDialog, s_props, s_methods)

Xe_FileDialog::Xe_FileDialog() = default;

// The flag drops to 0 first, and RunDialog, which may still be on the stack, reads it through its
// own reference after this object's memory is gone. The dialog being shown is held by RunDialog
// and not by m_pDialog, so the delete does not reach it.
Xe_FileDialog::~Xe_FileDialog() {
    *m_life = 0;
    delete m_pDialog;
}

const WCHAR* Xe_FileDialog::GetDefaultProp() const {
    return u"filename";
}

CWnd* Xe_FileDialog::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    SetUseDefaultBind(0);
    SetComponentStyle(XE_COMSTYLE_NONVISUAL);
    CreateComponent((CWnd*)nullptr);
    return nullptr;
}

// An attribute left out stands for the default, so the tests here must stay in step with the
// values OnDefaultProperty sets. Coordinates of 0 or less are left out too.
LONG Xe_FileDialog::OnReqCache(Xe_NamedStrList& attributes) {
    if (GetLeft() > 0) XeComSave(attributes, u"Left", GetLeft());
    if (GetTop() > 0) XeComSave(attributes, u"Top", GetTop());
    if (GetRight() > 0) XeComSave(attributes, u"Right", GetRight());
    if (GetBottom() > 0) XeComSave(attributes, u"Bottom", GetBottom());
    if (!XeComIs(m_strFilter, XE_FILEDIALOG_DEFAULT_FILTER))
        XeComSave(attributes, u"Filter", m_strFilter);
    if (!XeComIs(m_strType, u"OPEN")) XeComSave(attributes, u"Type", m_strType);
    if (!m_strFileName.IsEmpty()) XeComSave(attributes, u"FileName", m_strFileName);
    if (!m_strFilePath.IsEmpty()) XeComSave(attributes, u"FilePath", m_strFilePath);
    if (m_nMultiSelect) XeComSave(attributes, u"MultiSelect", Xe_WString(u"TRUE"));
    // Saved as one text such as "a,b", the form that set_FileNameList splits back into items.
    if (m_nameList.Count() > 0) XeComSave(attributes, u"FileNameList", Joined(m_nameList));
    if (m_nFilterIndex) XeComSave(attributes, u"FilterIndex", m_nFilterIndex);
    if (m_nAppendExt) XeComSave(attributes, u"AppendExtDefault", Xe_WString(u"TRUE"));
    return 0;
}

LONG Xe_FileDialog::OnDefaultProperty() {
    delete m_pDialog;
    // The pointer must be cleared because RunDialog and the destructor delete it again.
    m_pDialog = nullptr;
    m_strFilter = XE_FILEDIALOG_DEFAULT_FILTER;
    m_strType = u"OPEN";
    m_strFileName.Empty();
    m_strFilePath.Empty();
    m_nMultiSelect = 0;
    m_nameList.Clear();
    m_nFilterIndex = 0;
    m_nAppendExt = 0;
    return 0;
}

// The caller owns the result. A failed allocation gives null instead of an exception, and
// RunDialog treats that as a dialog not confirmed.
Xe_FileDialogWin32* Xe_FileDialog::MakeDialogObject() {
    return new (std::nothrow) Xe_FileDialogWin32(this);
}

Xe_WString Xe_FileDialog::GetSpecialFolder(int kind) {
    WCHAR buffer[kMaxPath] = {};
    Xe_WString folder;
    // A kind without a case leaves the folder empty, the same answer as a failed lookup.
    switch (kind) {
    case kPell:
        folder = ShellFolder(CSIDL_LOCAL_APPDATA);
        // The subfolder is added only to a folder that was found; otherwise the result would be a
        // relative path. "/u/local" becomes "/u/local/Pellmora", and the return adds the final
        // slash.
        if (!folder.IsEmpty()) {
            folder = WithSlash(folder);
            folder += u"Pellmora";
        }
        break;
    case kSystem:
        // When the system directory cannot be had, the Windows directory stands in for it.
        if (GetSystemDirectoryW(buffer, kMaxPath))
            folder = buffer;
        else if (GetWindowsDirectoryW(buffer, kMaxPath))
            folder = buffer;
        break;
    case kWindow:
        if (GetWindowsDirectoryW(buffer, kMaxPath)) folder = buffer;
        break;
    case kProgramFiles:
        folder = ShellFolder(CSIDL_PROGRAM_FILES);
        break;
    }
    return WithSlash(folder);
}

int Xe_FileDialog::RunDialog(const Xe_WString& startFolder, int changeFolder) {
    delete m_pDialog;
    m_pDialog = nullptr;
    // The dialog object is held here while it is shown: a script run meanwhile may
    // destroy the component, which would otherwise delete it under its own loop.
    std::unique_ptr<Xe_FileDialogWin32> shown(MakeDialogObject());
    // A copy of the shared pointer, taken before the loop runs, keeps the flag readable even if
    // the component is destroyed meanwhile.
    const std::shared_ptr<const int> life = m_life;
    const int confirmed = shown ? shown->ShowDialog(startFolder, changeFolder) : 0;
    // This test must come before any use of a member, since the object may no longer exist. On
    // this return the unique_ptr frees the dialog.
    if (!*life) return 0;
    // The component takes the dialog over even after a cancel, and keeps it until the next
    // RunDialog, OnDefaultProperty or the destructor.
    m_pDialog = shown.release();
    // After a cancel the properties keep their earlier values.
    if (!confirmed) return 0;
    const Xe_VariantList none;
    SetProperty(Xe_WString(u"FilterIndex"), &none,
                Xe_Variant((LONG)m_pDialog->GetChosenFilterIndex()));
    SetProperty(Xe_WString(u"FileName"), &none, Xe_Variant(m_pDialog->GetChosenName()));
    Xe_WString path = m_pDialog->GetChosenPath();
    // A folder dialog's path is already the folder. For a file the name is cut off: "/home/a.txt"
    // has its last slash at 5 and gives "/home". A path without a slash is stored unchanged.
    if (!XeComIs(m_strType, u"DIR")) {
        const int slash = path.ReverseFind(u'/');
        // A file directly in "/" keeps "/" as its folder.
        if (slash > 0)
            path = path.Left(slash);
        else if (slash == 0)
            path = u"/";
    }
    SetProperty(Xe_WString(u"FilePath"), &none, Xe_Variant(path));
    return 1;
}

LONG Xe_FileDialog::get_FileNameList(const Xe_VariantList*, Xe_Variant& result) {
    // Design mode gets the comma-joined text, or a cleared value for an empty list; at run time
    // the result is assigned from the list itself.
    if (IsDesignTime()) {
        result.Clear();
        if (m_nameList.Count() > 0) result = Joined(m_nameList);
        return 0;
    }
    result = m_nameList;
    return 0;
}

// The old list is dropped whatever the value's type, so a value that is neither text nor array
// leaves it empty.
LONG Xe_FileDialog::set_FileNameList(const Xe_VariantList*, const Xe_Variant& value) {
    m_nameList.Clear();
    if (value.vt == XE_VAR_STRING) {
        const Xe_WString text = value.ToString();
        int from = 0;
        // Each part is added before the test for the last comma, so empty parts count: "a,,b"
        // gives "a", "" and "b", and an empty text gives one empty item.
        for (;;) {
            const int comma = text.Find(u',', from);
            const Xe_WString part = comma < 0 ? text.Mid(from) : text.Mid(from, comma - from);
            m_nameList.Add(Xe_Variant(part));
            if (comma < 0) break;
            from = comma + 1;
        }
    } else if (value.vt == XE_VAR_ARRAY) {
        Xe_VariantList* items = const_cast<Xe_Variant&>(value).GetArray();
        for (int i = 0; items && i < items->Count(); ++i) m_nameList.AddLink(items->GetItemNN(i));
    }
    return 0;
}

LONG Xe_FileDialog::get_AppendExtDefault(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nAppendExt);
}

LONG Xe_FileDialog::set_AppendExtDefault(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // Empty text, "FALSE" and "0" switch the option off; any other text, even "no", switches it
    // on.
    m_nAppendExt = text.IsEmpty() || XeComIs(text, u"FALSE") || XeComIs(text, u"0") ? 0 : 1;
    return 0;
}

LONG Xe_FileDialog::method_Open(const Xe_VariantList* args, Xe_Variant& result) {
    Xe_WString start;
    // The working folder may change unless the second argument is "false" or "0".
    int changeFolder = 1;
    if (Count(args) >= 1) {
        start = Item(args, 0).ToString();
        static const struct {
            const WCHAR* alias;
            int kind;
        } kAliases[] = {{u"%SYSTEM%", kSystem},
                        {u"%WINDOW%", kWindow},
                        {u"%PROGRAMFILES%", kProgramFiles},
                        {u"%PELL%", kPell}};
        for (const auto& a : kAliases)
            if (XeComIs(start, a.alias)) {
                const Xe_WString folder = GetSpecialFolder(a.kind);
                if (!folder.IsEmpty()) start = folder;
                break;
            }
    }
    if (Count(args) >= 2) {
        const Xe_WString flag = Item(args, 1).ToString();
        if (XeComIs(flag, u"false") || XeComIs(flag, u"0")) changeFolder = 0;
    }
    // Tested after the arguments are read, so an empty first argument falls back to the stored
    // FilePath just as a missing one does.
    if (start.IsEmpty()) start = m_strFilePath;
    // A script run during the dialog may have destroyed the component, so nothing after this call
    // may touch a member; result belongs to the caller.
    result = (LONG)RunDialog(start, changeFolder);
    return 0;
}

// Returns the code it reports, so that each failed check in method_GetFileList can report and
// leave in one statement.
LONG Xe_FileDialog::BadFileListArgument() {
    XeComReportInLogMode(GetOwnerContainer(), kBadArgument, kSource, __LINE__,
                         (const WCHAR*)m_strID, u"GetFileList");
    return kBadArgument;
}

// All arguments are checked before the dataset is touched, so a bad call leaves it unchanged.
// Without the optional ones, the folder is FilePath and the mask "*".
LONG Xe_FileDialog::method_GetFileList(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = Count(args);
    if (count < 1) return BadFileListArgument();
    Xe_WString folder = m_strFilePath;
    Xe_WString mask = u"*";
    Xe_DatasetComp* dataset = nullptr;
    const Xe_Variant& first = Item(args, 0);
    // The dataset comes either as an object or as an ID looked up in the owning form. An object of
    // another class makes the dynamic_cast give null, which the check below reports as a bad
    // argument.
    if (first.vt == XE_VAR_OBJECT) {
        const Xe_ObjectHolder* holder = first.GetConstObject();
        if (holder && holder->IsValid())
            dataset = dynamic_cast<Xe_DatasetComp*>(holder->GetObjectW());
    } else if (Xe_Container* form = GetOwnerContainer()) {
        dataset = form->GetDatasetComp(first.ToString());
    }
    if (!dataset) return BadFileListArgument();
    if (count >= 2) {
        // A value of another type is refused, not converted to text; the mask follows the same
        // rule.
        if (Item(args, 1).vt != XE_VAR_STRING) return BadFileListArgument();
        folder = Item(args, 1).ToString();
    }
    if (count >= 3) {
        if (Item(args, 2).vt != XE_VAR_STRING) return BadFileListArgument();
        mask = Item(args, 2).ToString();
    }
    const int n = Xe_Dir::GetFileList(folder, dataset->GetDataset(), mask);
    // The event fires only after the dataset is filled, and also when no file matched (n is 0). A
    // negative n skips it but still reaches the script as the result.
    if (n >= 0) dataset->FireOnLoadCompleted(0, Xe_WString(u"SUCC"), 0);
    result = (LONG)n;
    return 0;
}
