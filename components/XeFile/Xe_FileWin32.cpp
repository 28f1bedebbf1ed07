// The file object of the file access component: opening by mode, text read and
// written in code pages with their byte order marks, bytes, and the operations on
// whole files and folders.
#include "components/XeFile/Xe_FileWin32.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include <xeport/file.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "components/XeFile/Xe_ComFile.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PathAlias.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr const char* kSource = "Xe_FileWin32";
constexpr LONG kNoMemory = XE_MSG_VIRTUAL_MEMORY;
constexpr LONG kReadFailed = XE_MSG_FILE_READ;
constexpr unsigned kUnicode = 1200;

std::string Native(const Xe_WString& path) {
    if (path.IsEmpty()) return std::string();
    Xe_AString bytes((const WCHAR*)path, -1, 65001);
    std::string out((const char*)bytes, (size_t)bytes.GetLength());
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool RemoveTree(const std::string& folder) {
    std::vector<std::string> names;
    if (!xeport::FolderNames(folder.c_str(), names)) return false;
    for (const std::string& name : names) {
        const std::string full = folder + "/" + name;
        xeport::FileStatus st;
        if (!xeport::FileLinkStatus(full.c_str(), st)) return false;
        // A link is an entry of this folder, whatever it points to: following it
        // would empty a folder that lies elsewhere.
        const bool removed =
            (st.folder && !st.link) ? RemoveTree(full) : xeport::FileRemove(full.c_str());
        if (!removed) return false;
    }
    return xeport::FolderRemove(folder.c_str());
}

} // namespace

Xe_WString XeDecodeFileText(const char* bytes, int count, bool atStart, unsigned int codePage) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    int mark = 0;
    bool bigEndian = false;
    if (atStart && count >= 2 &&
        ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        codePage = kUnicode;
        mark = 2;
        bigEndian = b[0] == 0xFE;
    } else if (atStart && count >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        codePage = 65001;
        mark = 3;
    }
    const int skip = count > mark ? mark : 0;
    Xe_WString text;
    if (codePage == kUnicode) {
        const int units = (count - skip) / 2;
        std::u16string out((size_t)units, u'\0');
        for (int i = 0; i < units; ++i) {
            const unsigned char first = b[skip + 2 * i];
            const unsigned char second = b[skip + 2 * i + 1];
            out[(size_t)i] =
                bigEndian ? (char16_t)((first << 8) | second) : (char16_t)((second << 8) | first);
        }
        text.Set(out.data(), units);
        return text;
    }
    const char* start = bytes + skip;
    const char* end = std::find(start, bytes + count, '\0');
    text.Set(start, (int)(end - start), codePage);
    return text;
}

Xe_FileWin32::Xe_FileWin32(Xe_ComFile* owner) : m_pOwner(owner) {}

Xe_FileWin32::~Xe_FileWin32() = default;

int Xe_FileWin32::IsOpen() {
    return m_nOpen;
}

int Xe_FileWin32::OpenFile(const Xe_WString& mode) {
    const Xe_AString letters((const WCHAR*)mode, -1, 0);
    if (m_nOpen) CloseFile();
    const Xe_WString& name = m_pOwner->GetFileName();
    m_nOpen = Open((const WCHAR*)name, letters.IsEmpty() ? "" : (const char*)letters) == 0 ? 1 : 0;
    return m_nOpen;
}

int Xe_FileWin32::CloseFile() {
    if (m_nOpen) {
        Close();
        m_nOpen = 0;
    }
    return 1;
}

int Xe_FileWin32::SeekFrom(int offset, const Xe_WString& origin) {
    Seek_Op from = Seek_Cur;
    if (origin.CompareNoCase(u"BEGIN") == 0)
        from = Seek_Set;
    else if (origin.CompareNoCase(u"END") == 0)
        from = Seek_End;
    if (!Xe_File::IsOpen()) return -1;
    return Seek(offset, from);
}

void Xe_FileWin32::Report(LONG code, const WCHAR* argument) {
    Xe_Container* form = m_pOwner ? m_pOwner->GetOwnerContainer() : nullptr;
    if (!form || !form->IsSystemLogMode()) return;
    Xe_Result result;
    result.AddMsg(code, kSource, __LINE__, argument, (const WCHAR*)nullptr);
    form->OnSystemError(result);
}

int Xe_FileWin32::MeasuredSize() {
    const double length = MeasureLength(m_pOwner->GetFileName());
    // A file that cannot be measured reads as empty.
    if (length < 0) return 0;
    return (int)(DWORD)(unsigned long long)length;
}

LONG Xe_FileWin32::BytesLeft() {
    xeport::FileStatus st;
    const int64_t position = xeport::FileSeek(m_hFile, 0, xeport::FILE_FROM_CURRENT);
    if (position < 0 || !xeport::FileStatusOf(m_hFile, st)) return 0;
    if ((int64_t)st.size <= position) return 0;
    return (LONG)std::min<int64_t>((int64_t)st.size - position, 0x7FFFFFFE);
}

Xe_Variant Xe_FileWin32::ReadValue(int size, bool asText, unsigned int codePage) {
    Xe_Variant value;
    try {
        // Never more room than the file still holds, whatever the script asks for.
        int count = (int)std::min<LONG>(size, BytesLeft());
        Xe_Buffer buffer;
        if (!buffer.GetSafeBuffer((LONG)count + 1)) {
            Report(kNoMemory, nullptr);
            return value;
        }
        const int position = SeekFrom(0, Xe_WString(u"CURRENT"));
        char* bytes = reinterpret_cast<char*>(buffer.GetSafePtr(0));
        if (Read(bytes, count, -1) < 0 || count <= 0) return value;
        if (asText) {
            const Xe_WString text = XeDecodeFileText(bytes, count, position == 0, codePage);
            value.SetStr((const WCHAR*)text, text.GetLength());
        } else {
            value.SetBinary(Xe_Buffer(buffer.GetPtr(0), count));
        }
    } catch (const std::bad_alloc&) {
        Report(kNoMemory, nullptr);
        value.Clear();
    } catch (...) {
        Report(kReadFailed, (const WCHAR*)GetPath());
        value.Clear();
    }
    return value;
}

Xe_Variant Xe_FileWin32::ReadText(int size, int codePage) {
    const unsigned page = codePage == 0 ? XeGetLocaleCP() : (unsigned)codePage;
    if (!m_nOpen) return Xe_Variant();
    if (size < 0) size = MeasuredSize();
    if (size < 0) return Xe_Variant();
    return ReadValue(size, true, page);
}

Xe_Variant Xe_FileWin32::ReadBinary(int size) {
    if (!m_nOpen) return Xe_Variant();
    if (size < 0) size = MeasuredSize();
    if (size <= 0) {
        // A size of 0, or a measured length beyond 2 GB, gets no buffer.
        if (size != -1) Report(kNoMemory, nullptr);
        return Xe_Variant();
    }
    return ReadValue(size, false, 0);
}

int Xe_FileWin32::WriteText(const Xe_Variant* value, int size, int codePage) {
    if (!value || !m_nOpen) return -1;
    const unsigned page = codePage == 0 ? XeGetLocaleCP() : (unsigned)codePage;
    const Xe_WString text = value->ToString();
    if (page == kUnicode) {
        // The mark belongs to the start of the file only: written in the middle it
        // would come back as a character of the text.
        const bool atStart = SeekFrom(0, Xe_WString(u"CURRENT")) == 0;
        std::string bytes;
        if (atStart) bytes = "\xFF\xFE";
        const WCHAR* units = (const WCHAR*)text;
        for (int i = 0; i < text.GetLength(); ++i) {
            bytes.push_back((char)(units[i] & 0xFF));
            bytes.push_back((char)(units[i] >> 8));
        }
        return Write(bytes.data(), (int)bytes.size(), -1);
    }
    const Xe_AString bytes((const WCHAR*)text, -1, page);
    const int length = bytes.GetLength();
    if (length == 0) return -1;
    int count = length;
    if (size >= 0 && size < text.GetLength()) count = std::min(size, length);
    return Write((const char*)bytes, count, -1);
}

int Xe_FileWin32::WriteBinary(const Xe_Variant* value, int size) {
    if (!value || !m_nOpen) return -1;
    if (value->vt == XE_VAR_BLOB) {
        const Xe_Buffer* block = const_cast<Xe_Variant*>(value)->GetBinary();
        const int length = block ? (int)block->GetLength() : 0;
        if (length == 0) return -1;
        const int count = size < 0 ? length : std::min(size, length);
        return Write((const char*)*block, count, -1);
    }
    const Xe_AString bytes = value->ToAString(0);
    const int length = bytes.GetLength();
    if (length == 0) return -1;
    const int count = size < 0 ? length : std::min(size, length);
    return Write((const char*)bytes, count, -1);
}

Xe_WString Xe_FileAliasSource::GetRegistryValue(const Xe_WString& name) {
    return m_pForm ? m_pForm->GetRegistryValue(name) : Xe_WString();
}

Xe_WString Xe_FileAliasSource::GetComponentPath() {
    Xe_PlatformGlobal* global = m_pForm ? m_pForm->GetPlatformGlobal() : nullptr;
    return global ? global->m_strComponentPath : Xe_WString();
}

Xe_WString Xe_FileAliasSource::GetRoamingBelowProfile() {
    return Xe_WString(u"AppData/Roaming/");
}

Xe_WString Xe_FileWin32::ExpandPathAlias(const Xe_WString& path) {
    Xe_FileAliasSource source(m_pOwner ? m_pOwner->GetOwnerContainer() : nullptr);
    return Xe_ExpandPathAlias(path, source);
}

double Xe_FileWin32::MeasureLength(const Xe_WString& path) {
    const std::string native = Native(path);
    if (native.empty()) return -1;
    const int fd = xeport::FileOpen(native.c_str(), xeport::FILE_OPEN_READ);
    if (fd < 0) return -1;
    xeport::FileStatus st;
    const bool known = xeport::FileStatusOf(fd, st) && !st.folder;
    xeport::FileClose(fd);
    return known ? (double)st.size : -1;
}

int Xe_FileWin32::RemoveFile(const Xe_WString& path) {
    return Xe_File::Delete((const WCHAR*)path) ? 1 : 0;
}

int Xe_FileWin32::RenameFile(const Xe_WString& from, const Xe_WString& to) {
    const std::string source = Native(from);
    const std::string target = Native(to);
    if (source.empty() || target.empty()) return 0;
    return xeport::PathMove(source.c_str(), target.c_str()) ? 1 : 0;
}

int Xe_FileWin32::CopyFile(const Xe_WString& from, const Xe_WString& to) {
    const std::string source = Native(from);
    const std::string target = Native(to);
    if (source.empty() || target.empty()) return 0;
    const int in = xeport::FileOpen(source.c_str(), xeport::FILE_OPEN_READ);
    if (in < 0) return 0;
    xeport::FileStatus st;
    if (!xeport::FileStatusOf(in, st) || st.folder) {
        xeport::FileClose(in);
        return 0;
    }
    // An existing target is kept: the copy fails instead.
    const int out =
        xeport::FileOpen(target.c_str(), xeport::FILE_OPEN_WRITE | xeport::FILE_OPEN_CREATE |
                                             xeport::FILE_OPEN_EXCLUSIVE);
    if (out < 0) {
        xeport::FileClose(in);
        return 0;
    }
    bool ok = true;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const int64_t n = xeport::FileRead(in, chunk.data(), chunk.size());
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (xeport::FileWrite(out, chunk.data(), (size_t)n) != n) {
            ok = false;
            break;
        }
    }
    ok = ok && xeport::FileSetMode(out, st.mode) && xeport::FileFlush(out);
    xeport::FileClose(out);
    xeport::FileClose(in);
    // A copy that did not finish leaves nothing half-written behind.
    if (!ok) xeport::FileRemove(target.c_str());
    return ok ? 1 : 0;
}

int Xe_FileWin32::RemoveFolder(const Xe_WString& path, bool withContents) {
    std::string folder = Native(path);
    if (folder.empty()) return 0;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    xeport::FileStatus st;
    if (!xeport::FileLinkStatus(folder.c_str(), st)) return 0;
    // A link to a folder goes as a link; the folder it names stays as it is.
    if (st.link) {
        xeport::FileStatus target;
        return xeport::FileStatusOf(folder.c_str(), target) && target.folder &&
                       xeport::FileRemove(folder.c_str())
                   ? 1
                   : 0;
    }
    if (!st.folder) return 0;
    if (!withContents) return xeport::FolderRemove(folder.c_str()) ? 1 : 0;
    return RemoveTree(folder) ? 1 : 0;
}
