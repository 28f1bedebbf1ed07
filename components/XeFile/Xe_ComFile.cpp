// The file access component: its member tables, the current file and its methods,
// the values it saves.
#include "components/XeFile/Xe_ComFile.h"

#include "XeBaseLib/Xe_CodePage.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "components/XeFile/Xe_FileWin32.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr const char* kSource = "Xe_ComFile";
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
// TakePaths: neither one nor two arguments.
constexpr LONG kOtherCount = 1;

// Takes the shared rows from the base helper and adds the one property of this component behind
// them.
std::vector<Xe_ComWrittenProp> FileProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const Xe_ComWrittenProp& row :
         XeComBaseProps({u"ID", XeComRowsOf::Place, u"UserData", u"TabOrder"}))
        rows.push_back(row);
    rows.push_back(XeComOwnProp(u"FileName", XE_COM_GET(Xe_ComFile, FileName),
                                XE_COM_SET(Xe_ComFile, FileName), 9, u"", u"", u"FileName Property",
                                1));
    return rows;
}

// The empty u"" in front of the stringized name makes the joined literal a UTF-16 one. One name
// thus gives both the script's spelling and the method it calls, so the two cannot drift apart.
#define OWN(name, args, usage)                                                                     \
    XeComOwnMethod(u"" #name, XE_COM_METHOD(Xe_ComFile, name), args, 1, usage)

std::vector<Xe_ComWrittenMethod> FileMethods() {
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        OWN(Open, 1, u"Open([strOpenFlag])"),
        OWN(Close, 0, u"Close()"),
        OWN(Read, 1, u"Read([nReadSize[,nCodePage]])"),
        OWN(Write, 2, u"Write(strWriteBuf[,nWriteSize[,nCodePage]])"),
        OWN(ReadBinary, 1, u"ReadBinary([nReadSize])"),
        OWN(WriteBinary, 2, u"WriteBinary(varWriteBuf[,nWriteSize])"),
        OWN(IsExistFile, 1, u"IsExistFile([strFileName])"),
        OWN(Delete, 1, u"Delete([strFileName])"),
        OWN(ReName, 2, u"ReName([strOldFileName,]strNewFileName)"),
        OWN(MakeDir, 1, u"MakeDir(strPath)"),
        OWN(GetLength, 1, u"GetLength([strFileName])"),
        OWN(Seek, 1, u"Seek(nOffset[,strOrigin])"),
        OWN(Copy, 2, u"Copy([strSrcName,]strDestName)"),
        OWN(Move, 2, u"Move([strSrcName,]strDestName)"),
        OWN(RemoveDir, 2, u"RemoveDir(strPath[,bWithFile])"),
        OWN(AliasToRealPath, 1, u"AliasToRealPath(strPath)"),
    };
}

#undef OWN

Xe_ComPropTable s_props("Xe_ComFile properties", 10, Xe_ComDefaults::Common, FileProps());
// 19 is the number of rows FileMethods returns: three from the base and sixteen of its own.
Xe_ComMethodTable s_methods("Xe_ComFile methods", 19, FileMethods());

// A missing list counts as empty, so a method can test the count without testing the pointer
// first.
int Count(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

// Dereferences the list unchecked: call it only with an index below what Count returned.
const Xe_Variant& Item(const Xe_VariantList* args, int index) {
    return *args->GetItemNN(index);
}

Xe_WString Text(const Xe_VariantList* args, int index) {
    return Item(args, index).ToString();
}

// A code page given as a number, or by the name of its charset (0 when unknown).
int CodePageOf(const Xe_Variant& value) {
    // The test is made on the text, so the number 949 and the string 949 give the same code page;
    // other text is looked up as a charset name.
    const Xe_WString text = value.ToString();
    if (text.IsNumber()) return (int)value.ToInteger();
    return (int)xe_findcodepageW((const WCHAR*)text);
}

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_ComFile, s_props, s_methods)

Xe_ComFile::Xe_ComFile() = default;

Xe_ComFile::~Xe_ComFile() {
    delete m_pFile;
}

const WCHAR* Xe_ComFile::GetDefaultProp() const {
    return u"filename";
}

// Makes the file object but no window: the component is nonvisual, is created with a null window
// and returns null. The object is kept if one exists already. If the allocation fails m_pFile
// stays null, which the methods using it test for.
CWnd* Xe_ComFile::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    SetUseDefaultBind(0);
    SetComponentStyle(XE_COMSTYLE_NONVISUAL);
    if (!m_pFile) m_pFile = new (std::nothrow) Xe_FileWin32(this);
    if (m_pFile) CreateComponent((CWnd*)nullptr);
    return nullptr;
}

LONG Xe_ComFile::OnDestroyComponent() {
    delete m_pFile;
    // Cleared because the destructor deletes the pointer as well, and a later creation makes a new
    // object only when it is null.
    m_pFile = nullptr;
    return 0;
}

LONG Xe_ComFile::OnReqCache(Xe_NamedStrList& attributes) {
    // Only positive coordinates are saved; a zero or negative one leaves no attribute.
    if (GetLeft() > 0) XeComSave(attributes, u"Left", GetLeft());
    if (GetTop() > 0) XeComSave(attributes, u"Top", GetTop());
    if (GetRight() > 0) XeComSave(attributes, u"Right", GetRight());
    if (GetBottom() > 0) XeComSave(attributes, u"Bottom", GetBottom());
    if (!m_strFileName.IsEmpty()) XeComSave(attributes, u"FileName", m_strFileName);
    return 0;
}

// Back to the default means no file: the open one is closed before its name is dropped.
LONG Xe_ComFile::OnDefaultProperty() {
    if (m_pFile && !m_strFileName.IsEmpty()) {
        m_pFile->CloseFile();
        m_strFileName.Empty();
    }
    return 0;
}

void Xe_ComFile::Report(LONG code, const WCHAR* first, const WCHAR* second) {
    XeComReportInLogMode(GetOwnerContainer(), code, kSource, __LINE__, first, second);
}

LONG Xe_ComFile::get_FileName(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strFileName;
    return 0;
}

LONG Xe_ComFile::set_FileName(const Xe_VariantList*, const Xe_Variant& value) {
    // The open file belongs to the old name, so it is closed before the name changes, even when
    // the same name is assigned again.
    if (m_pFile && m_pFile->IsOpen()) m_pFile->CloseFile();
    m_strFileName = value.ToString();
    return 0;
}

LONG Xe_ComFile::method_Open(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args) return 0;
    // The flag is taken only when exactly one argument is given; otherwise the file is opened with
    // r.
    const Xe_WString mode = Count(args) == 1 ? Text(args, 0) : Xe_WString(u"r");
    // Without a file name or a file object the answer is 0 and nothing is opened.
    result = (LONG)(m_strFileName.IsEmpty() || !m_pFile ? 0 : m_pFile->OpenFile(mode));
    return 0;
}

LONG Xe_ComFile::method_Close(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)(m_pFile ? m_pFile->CloseFile() : 0);
    return 0;
}

LONG Xe_ComFile::method_Read(const Xe_VariantList* args, Xe_Variant& result) {
    // A size of -1 and a code page of 0 stand for arguments not given and are passed on as such.
    int size = -1;
    int codePage = 0;
    if (Count(args) >= 1) size = (int)Item(args, 0).ToInteger();
    if (Count(args) >= 2) codePage = CodePageOf(Item(args, 1));
    // Cleared first, so that a read without a file name or file object leaves an empty result.
    result.Clear();
    if (!m_strFileName.IsEmpty() && m_pFile) result = m_pFile->ReadText(size, codePage);
    return 0;
}

LONG Xe_ComFile::method_Write(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args) return kBadArgument;
    const int count = Count(args);
    // A wrong number of arguments is passed over without an error, and the result is left as it
    // was. WriteBinary below reports it instead.
    if (count < 1 || count > 3) return 0;
    const int size = count >= 2 ? (int)Item(args, 1).ToInteger() : -1;
    const int codePage = count == 3 ? CodePageOf(Item(args, 2)) : 0;
    // -1 tells the script that there was no file to write to. The first argument goes on as a
    // variant, not as text.
    result = (LONG)(m_strFileName.IsEmpty() || !m_pFile
                        ? -1
                        : m_pFile->WriteText(&Item(args, 0), size, codePage));
    return 0;
}

LONG Xe_ComFile::method_ReadBinary(const Xe_VariantList* args, Xe_Variant& result) {
    const int size = Count(args) >= 1 ? (int)Item(args, 0).ToInteger() : -1;
    result.Clear();
    if (!m_strFileName.IsEmpty() && m_pFile) result = m_pFile->ReadBinary(size);
    return 0;
}

LONG Xe_ComFile::method_WriteBinary(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args) return kBadArgument;
    const int count = Count(args);
    if (count != 1 && count != 2) {
        Report(kBadArgument, u"WriteBinary", u"WriteBinary(buff,legnth)");
        return kBadArgument;
    }
    // As in Write, -1 stands for a size that was not given.
    const int size = count == 2 ? (int)Item(args, 1).ToInteger() : -1;
    result =
        (LONG)(m_strFileName.IsEmpty() || !m_pFile ? -1
                                                   : m_pFile->WriteBinary(&Item(args, 0), size));
    return 0;
}

LONG Xe_ComFile::method_IsExistFile(const Xe_VariantList* args, Xe_Variant& result) {
    // With one argument that path is tested, whatever the component's own file is; an empty path
    // answers 0. With any other count the current file is tested.
    if (Count(args) == 1) {
        const Xe_WString path = Text(args, 0);
        result = (LONG)(!path.IsEmpty() && Xe_File::IsExist((const WCHAR*)path) ? 1 : 0);
        return 0;
    }
    // With no file name set there is nothing to test: an argument list gets a quiet 0 with the
    // result untouched, a missing list the error code.
    if (m_strFileName.IsEmpty()) return args ? 0 : kBadArgument;
    result = (LONG)(Xe_File::IsExist((const WCHAR*)m_strFileName) ? 1 : 0);
    return 0;
}

LONG Xe_ComFile::method_Delete(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) == 1) {
        result = (LONG)Xe_FileWin32::RemoveFile(Text(args, 0));
        return 0;
    }
    // The same rule as in IsExistFile. When the current file is deleted, m_strFileName keeps its
    // name.
    if (m_strFileName.IsEmpty()) return args ? 0 : kBadArgument;
    result = (LONG)Xe_FileWin32::RemoveFile(m_strFileName);
    return 0;
}

// Fills the two paths for ReName, Copy and Move. Two arguments are source and target; a single one
// is the target, and the current file is the source. With the current file a.txt and the argument
// b.txt, from is a.txt and to is b.txt. The wrong count has its own code because the callers treat
// it differently.
LONG Xe_ComFile::TakePaths(const Xe_VariantList* args, Xe_WString& from, Xe_WString& to) const {
    if (Count(args) == 2) {
        from = Text(args, 0);
        to = Text(args, 1);
        return 0;
    }
    if (Count(args) != 1) return kOtherCount;
    if (m_strFileName.IsEmpty()) return kBadArgument;
    from = m_strFileName;
    to = Text(args, 0);
    return 0;
}

LONG Xe_ComFile::method_ReName(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args) return kBadArgument;
    Xe_WString from;
    Xe_WString to;
    const LONG taken = TakePaths(args, from, to);
    // A wrong count ends quietly with the result untouched, whereas CopyOrMove turns it into an
    // error.
    if (taken == kOtherCount) return 0;
    if (taken != 0) return taken;
    const int renamed = Xe_FileWin32::RenameFile(from, to);
    // With a single argument the current file itself was renamed, so the component has to follow
    // it for later calls to find it. After a failure the old name stays.
    if (renamed) m_strFileName = to;
    result = (LONG)renamed;
    return 0;
}

LONG Xe_ComFile::method_MakeDir(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) < 1) return kBadArgument;
    const Xe_WString path = Text(args, 0);
    // MakeDir returns 0 on success, which is turned round here so that the script gets 1 for
    // success and 0 for failure or an empty path.
    result = (LONG)(!path.IsEmpty() && Xe_File::MakeDir((const WCHAR*)path) == 0 ? 1 : 0);
    return 0;
}

LONG Xe_ComFile::method_GetLength(const Xe_VariantList* args, Xe_Variant& result) {
    Xe_WString path;
    if (Count(args) >= 1) {
        path = Text(args, 0);
    } else {
        if (m_strFileName.IsEmpty()) return kBadArgument;
        path = m_strFileName;
    }
    // The length is a double, which holds file sizes beyond the 2,147,483,647 that a LONG can
    // take. A negative value means it could not be measured.
    const double length = path.IsEmpty() ? -1 : Xe_FileWin32::MeasureLength(path);
    if (length < 0) {
        // A failure shows twice: -1 as the script's result and -1 as the method's return code.
        result = (LONG)-1;
        return -1;
    }
    result = length;
    return 0;
}

LONG Xe_ComFile::method_Seek(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args) return kBadArgument;
    const int count = Count(args);
    if (count != 1 && count != 2) return 0;
    const int offset = Text(args, 0).ToInteger();
    // Without an origin the offset counts from the current position.
    const Xe_WString origin = count == 2 ? Text(args, 1) : Xe_WString(u"CURRENT");
    const int position = m_pFile ? m_pFile->SeekFrom(offset, origin) : -1;
    // The script learns only whether the move worked, not where it ended. A new position of 0 is a
    // success; only -1 is a failure.
    result = (LONG)(position == -1 ? 0 : 1);
    return 0;
}

// The common body of Copy and Move. Any trouble with the arguments, a wrong count included,
// becomes the error code, while an empty path is no error and simply answers 0.
LONG Xe_ComFile::CopyOrMove(const Xe_VariantList* args, Xe_Variant& result, bool move) {
    Xe_WString from;
    Xe_WString to;
    const LONG taken = TakePaths(args, from, to);
    if (taken != 0) return kBadArgument;
    if (from.IsEmpty() || to.IsEmpty()) {
        result = (LONG)0;
        return 0;
    }
    // A move is done as a rename, but unlike ReName it leaves m_strFileName as it is.
    result = (LONG)(move ? Xe_FileWin32::RenameFile(from, to) : Xe_FileWin32::CopyFile(from, to));
    return 0;
}

LONG Xe_ComFile::method_Copy(const Xe_VariantList* args, Xe_Variant& result) {
    return CopyOrMove(args, result, false);
}

LONG Xe_ComFile::method_Move(const Xe_VariantList* args, Xe_Variant& result) {
    return CopyOrMove(args, result, true);
}

LONG Xe_ComFile::method_RemoveDir(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = Count(args);
    if (count != 1 && count != 2) {
        Report(kBadArgument, (const WCHAR*)m_strID, u"RemoveDir");
        return kBadArgument;
    }
    const Xe_WString path = Text(args, 0);
    bool withContents = false;
    if (count == 2) {
        const Xe_WString with = Text(args, 1);
        // The argument is compared as text: true in any letter case or 1 removes the contents too.
        // Anything else, such as yes, counts as false.
        withContents = with.CompareNoCase(u"TRUE") == 0 || with == Xe_WString(u"1");
    }
    // An empty path answers 0 without calling RemoveFolder.
    result = (LONG)(path.IsEmpty() ? 0 : Xe_FileWin32::RemoveFolder(path, withContents));
    return 0;
}

LONG Xe_ComFile::method_AliasToRealPath(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1) {
        Report(kBadArgument, (const WCHAR*)m_strID, u"AliasToRealPath");
        return kBadArgument;
    }
    if (m_pFile) {
        result = m_pFile->ExpandPathAlias(Text(args, 0));
    } else {
        // Before creation or after destruction there is no file object, so a temporary one
        // resolves the alias and is gone at the end of the block.
        Xe_FileWin32 resolver(this);
        result = resolver.ExpandPathAlias(Text(args, 0));
    }
    return 0;
}
