// Cache files and the session key file: where a request's cached answer lies, the
// 64-byte header in front of its compressed body, and the whole-file reads and writes.
//
// Names stay short and readable, so two requests can land on one file (the name fold
// keeps only low bytes; documents keep only their last path component). The header
// therefore carries a 24-bit check of the request (bytes 3, 62 and 63, 0 in files
// written before it existed); a file whose check differs is no cached copy of this
// request, and the fresh answer replaces it.
#include <string>
#include <vector>

#include "XePlatformLib/Xe_AppGroup.h"
#include "XeBaseLib/Xe_BaseUtil.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XeClassLib/Xe_Compress.h"
#include "XeClassLib/Xe_Digest.h"
#include "XeClassLib/Xe_File.h"
#include "XeClassLib/Xe_MsgCodes.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "xeport/file.h"
#include "xeport/lasterror.h"
#include "xeport/msgbox.h"
#include "xeport/user.h"
#include "xeport/userfolders.h"
#include "xeport/utf.h"

namespace {

// Turns a request into a path below the cache root, wraps the compressed body in a fixed header,
// and moves whole files in and out. WriteCacheFile, ReadCacheFile and DeleteCacheFile build their
// path from the same pair, GetCacheFolder and GetCacheFileName, so a change to either leaves
// existing files unreachable. In real mode a write runs Encode, SetCacheInfo, SaveFile, and a read
// runs LoadFile, GetCacheInfo, the request check, Decode. Init must set the root first, and
// InitSessionFiles must set m_nSessionSerial before files are stamped with it. SaveFile and
// InitSessionFile share m_fileLock.
constexpr int kHeaderSize = 64;
constexpr WORD kCacheMagic = 0x0F0F;
// Follows the header when the version does not fit its field. Stored low byte first, it lies in
// the file as 10 FE.
constexpr WORD kContinuationMagic = 0xFE10;
constexpr int kVersionField = 24; // 23 bytes and the terminator
// The fields abut: the version starts at byte 8 and fills 24 bytes up to 32, and the date fills 30
// bytes up to 62, where the upper two check bytes begin. Moving or widening one field moves the
// rest and makes existing files unreadable.
constexpr int kDateOffset = 32;
constexpr int kDateField = 30;
// Counted in UTF-8 bytes, not characters: a name of 100 three-byte characters has 300 bytes and is
// already too long.
constexpr int kMaxNameBytes = 255;

std::string Native(const Xe_WString& path) {
    return xeport::Utf16ToUtf8(std::u16string_view(path, path.GetLength()));
}

std::string Utf8(const Xe_WString& text) {
    return xeport::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

Xe_WString JoinPath(const Xe_WString& folder, const Xe_WString& name) {
    // An empty folder gives the bare name, because a separator put in front would turn it into a
    // path from the file system's root. The name is not checked here; callers escape or refuse
    // outside text first.
    if (folder.IsEmpty()) return name;
    Xe_WString out = folder;
    const WCHAR last = folder[folder.GetLength() - 1];
    if (last != u'/' && last != u'\\') out += u'/';
    out += name;
    return out;
}

// The part after the last "/" or "\" (the whole text when it has neither).
Xe_WString LastComponent(const Xe_WString& path) {
    // Stays -1 when there is no separator. A path that ends in one has an empty last component:
    // "a/b/" cuts at 3, and Mid(4) is empty.
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == u'/' || path[i] == u'\\') cut = i;
    return cut < 0 ? path : path.Mid(cut + 1);
}

// A URL group's prefix names one folder below the cache root, nothing else.
bool IsPlainFolderName(const Xe_WString& name) {
    // An empty name or "." would mean the parent folder itself, and ".." would climb out of it.
    if (name.IsEmpty() || name == u"." || name == u"..") return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const WCHAR c = name[i];
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Writes the low byte alone, which is enough for the characters passed here: separators, control
// characters, "%" and ".", all below 0x80. "/" (0x2F) becomes "%2F".
void AppendEscaped(Xe_WString& out, WCHAR c) {
    static const char kHex[] = "0123456789ABCDEF";
    out += u'%';
    out += (WCHAR)kHex[(c >> 4) & 0xF];
    out += (WCHAR)kHex[c & 0xF];
}

// Outside text inside a file name: nothing in it may leave the folder.
Xe_WString EscapeNamePart(const Xe_WString& text, bool escapePercent) {
    // With escapePercent, a "%" already in the text becomes "%25", so the text "a%2Fb" gives
    // "a%252Fb" and stays apart from "a/b", which gives "a%2Fb".
    Xe_WString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const WCHAR c = text[i];
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F || (escapePercent && c == u'%'))
            AppendEscaped(out, c);
        else
            out += c;
    }
    return out;
}

void PutLE16(BYTE* p, unsigned v) {
    // Bits above the low 16 are dropped, so callers keep the value within 0xFFFF.
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
}

void PutLE32(BYTE* p, DWORD v) {
    // Written byte by byte, so the file layout depends neither on the machine's byte order nor on
    // alignment: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) p[i] = (BYTE)(v >> (8 * i));
}

unsigned GetLE16(const BYTE* p) {
    return p[0] | (p[1] << 8);
}

DWORD GetLE32(const BYTE* p) {
    // Each byte is widened to DWORD before its shift; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

// 8-bit text in the process code page.
Xe_Buffer ToCodePage(const Xe_WString& text) {
    Xe_Buffer out;
    if (!text.IsEmpty()) out.AppendStr(text, text.GetLength(), 0);
    return out;
}

// A zero-terminated field of at most room bytes.
Xe_WString FieldText(const BYTE* p, int room) {
    // Stops at room as well as at a zero, so a field filled to its last byte is read without
    // running into the next one.
    int n = 0;
    while (n < room && p[n]) ++n;
    return Xe_WString(reinterpret_cast<const char*>(p), n, 0);
}

Xe_WString SessionKeyPath(const Xe_WString& root) {
    return JoinPath(root, u"Sessionkey");
}

// A header this session's serial may be written into: magic, level 3 or 1.
bool IsSessionHeader(const Xe_Buffer& data) {
    // The length test must stay first, since the level and the magic are read straight from the
    // bytes.
    if (data.GetLength() < kHeaderSize) return false;
    const BYTE* p = data;
    const int level = p[2];
    return GetLE16(p) == kCacheMagic && (level == 3 || level == 1);
}

// The script of a split form: its CDATA section must survive a "]]>" inside it.
void AppendScript(Xe_Buffer& out, const Xe_Buffer& script) {
    const BYTE* p = script;
    const LONG n = script.GetLength();
    LONG from = 0;
    for (LONG i = 0; i + 2 < n; ++i) {
        // The marker is split over two CDATA sections: "]]" closes the first and ">" opens the
        // second. For "a]]>b" the match is at i = 1, so "a" is copied, the replacement is written,
        // and from becomes 4, giving "a]]]]><![CDATA[>b". The parser reads the original text back.
        if (p[i] == ']' && p[i + 1] == ']' && p[i + 2] == '>') {
            out.Append(p + from, i - from);
            out.AppendStr("]]]]><![CDATA[>");
            from = i + 3;
            i += 2;
        }
    }
    if (n > from) out.Append(p + from, n - from);
}

// The assembled document of a split form: its body without the root element and a
// script file.
void AssembleSplitForm(Xe_Buffer& out, const Xe_WString& charset, const Xe_Buffer& body,
                       const Xe_Buffer& script) {
    // The output is emptied before the body is read, so body and script must not be the same
    // object as out.
    out.Empty();
    out.AppendStr("<?xml version=\"1.0\" encoding=\"");
    if (!charset.IsEmpty()) out.AppendStr(charset, charset.GetLength(), 0);
    out.AppendStr("\" ?>\n<window>\n");
    if (body.GetLength() > 0) out.Append(body, body.GetLength());
    // Without a script the whole section is left out, but the root element is still closed. The
    // result is therefore not empty even when the body is.
    if (script.GetLength() > 0) {
        out.AppendStr("\n<script>\n<![CDATA[\n");
        AppendScript(out, script);
        out.AppendStr("\n]]>\n</script>\n</window>\n");
    } else {
        out.AppendStr("\n</window>\n");
    }
}

// The folder of a path, separator kept; empty when it has none.
Xe_WString FolderOf(const Xe_WString& path) {
    const Xe_WString last = LastComponent(path);
    return path.Left(path.GetLength() - last.GetLength());
}

bool HasDot(const Xe_WString& path) {
    return LastComponent(path).Find(u'.') >= 0;
}

} // namespace

// ---- set-up

Xe_Result Xe_CacheMng::Init(Xe_ProtocolAdpWrapMng* protocols, const Xe_WString& cacheName,
                            const Xe_WString& startUrl, const Xe_WString& cacheBase,
                            const Xe_WString& scriptPath, int retry, int timeOut,
                            const Xe_WString& device, int screenWidth, int screenHeight,
                            int noFolder) {
    // The cache name (the application's key or instance name) is one folder below the
    // cache base: a name that would lead out of it is refused, and nothing is made.
    if (!cacheName.IsEmpty() && !IsPlainFolderName(cacheName)) {
        Xe_Result refused;
        refused.AddMsg(XE_MSG_CACHE_WRITE, "Service\\Comm\\Xe_CacheFiles", __LINE__, (const WCHAR*)cacheName,
                       (const WCHAR*)nullptr);
        return refused;
    }
    Xe_WString folder, file;
    int kind = 0;
    // A start URL that cannot be split ends the set-up here, before a member has been changed.
    if (!Xe_SeperatePath(startUrl, folder, file, &kind)) return Xe_Result(-1);
    m_strBaseURL = folder;
    // The hash goes into the root folder's name, so two start URLs under one cache name get
    // separate roots unless their folds happen to match. The "%" signs of its URL encoding become
    // "_" to suit a folder name.
    Xe_WString hash = MakeHashString(m_strBaseURL);
    hash.Replace(u'%', u'_');
    const Xe_WString base = cacheBase.IsEmpty()
                                ? Xe_WString(xeport::Utf8ToUtf16(xeport::UserCacheFolder()).c_str())
                                : cacheBase;
    m_strCacheRoot = JoinPath(base, cacheName + u"_" + hash);
    // A failure is not reported here; WriteCacheFile makes the folder it needs again before each
    // write.
    if (!noFolder) MakeDir(m_strCacheRoot);
    m_strScriptPath = scriptPath;
    m_pProtocols = protocols;
    m_nTimeOut = timeOut;
    m_nRetry = retry;
    Xe_WString screen;
    screen.Format(u"%ldx%ld", (long)screenWidth, (long)screenHeight);
    SetDeviceInfo(device, screen);
    return Xe_Result(0);
}

// The agent text is derived from the other two, so all three are set together. The device also
// names the folder of script files in GetCacheFolder: setting another device makes later reads
// look in a different folder.
void Xe_CacheMng::SetDeviceInfo(const Xe_WString& device, const Xe_WString& screen) {
    m_strDevice = device;
    m_strScreen = screen;
    m_strAgent = Xe_WString(u"Kestrova 3.3;") + device + u";" + screen;
}

// Keeps the pointer, not a copy. Document requests resolve their names through it later, so the
// group must live for as long as it is set here.
void Xe_CacheMng::SetAppGroup(Xe_AppGroup* group) {
    m_pAppGroup = group;
}

// Until a list is set, GetDataset and GetDatasetObject refuse their requests with the missing
// group error.
void Xe_CacheMng::SetDataGroupList(Xe_AppGroupList* groups) {
    m_pDataGroups = groups;
}

Xe_AppGroup* Xe_CacheMng::GetDataGroupFromPrefix(const Xe_WString& prefix) const {
    return m_pDataGroups ? m_pDataGroups->GetGroupFromPrefix(prefix) : nullptr;
}

// ---- names

Xe_WString Xe_CacheMng::MakeHashString(const Xe_WString& text) {
    // Seven slots take the low bytes of the text in turn by XOR; the eighth byte stays 0. "A"
    // (0x41) changes slot 0 from 0xFF to 0xBE. Characters seven places apart share a slot, so
    // swapping them gives the same hash, which is one reason the header carries its own check.
    BYTE fold[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 0; i < text.GetLength(); ++i) fold[i % 7] ^= (BYTE)(text[i] & 0xFF);
    // A slot becomes 0 when its characters XOR to 0xFF. It is put back to 0xFF, the value of an
    // untouched slot, so that the seven bytes are non-zero.
    for (int i = 0; i < 7; ++i)
        if (fold[i] == 0) fold[i] = 0xFF;
    const Xe_AString base64 = Xe_Buffer(fold, 8).EncodeBase64();
    return Xe_WString((const char*)base64, base64.GetLength(), 0).EncodeUrl();
}

DWORD Xe_CacheMng::GetCacheKeyCheck(const Xe_WString& cacheFolder, const Xe_WString& requestName,
                                    const Xe_WString& argument) {
    // The line breaks keep the parts apart: without them folder "ab" with name "c" would give the
    // same key as folder "a" with name "bc".
    const std::string key = Utf8(cacheFolder) + "\n" + Utf8(requestName) + "\n" + Utf8(argument);
    // Cut to 24 bits because the header has three bytes for it; the comparison in ReadCacheFile
    // needs both sides cut alike.
    const DWORD check =
        xe_crc32(0, reinterpret_cast<const BYTE*>(key.data()), (int)key.size()) & 0xFFFFFF;
    // 0 is reserved for files without a check, which are accepted for any request, so a checksum
    // whose low 24 bits are 0 is stored as 1.
    return check ? check : 1;
}

int Xe_CacheMng::GetCacheFolder(const Xe_WString& cacheFolder, int scriptFlag,
                                Xe_WString& folder) const {
    folder = m_strCacheRoot;
    // A request without a folder lies in the root itself, with no device folder even for scripts.
    if (cacheFolder.IsEmpty()) return 1;
    // On refusal the output already holds the root, so callers must test the return value and not
    // use the folder.
    if (!IsPlainFolderName(cacheFolder)) return 0;
    folder = JoinPath(folder, cacheFolder);
    // The screen decides whether the device folder is used but is not part of the path. Both must
    // be known.
    if (scriptFlag && !m_strDevice.IsEmpty() && !m_strScreen.IsEmpty())
        folder = JoinPath(folder, m_strDevice);
    return 1;
}

Xe_WString Xe_CacheMng::GetCacheFileName(const Xe_WString& requestName, const Xe_WString& extension,
                                         const Xe_WString& argument, int dataFlag) {
    Xe_WString name;
    if (dataFlag) {
        // The request name is folded but the argument stays readable, with "%" escaped too, so
        // requests that differ in their argument get different names.
        name = MakeHashString(requestName) + EscapeNamePart(argument, true);
        name += u'.';
        name += EscapeNamePart(extension, true);
    } else {
        // The argument and the extension of a name that has its own are left out: "forms/main.sjs"
        // gives "main.sjs", while "forms/main" with extension "xml" gives "main.xml". Documents of
        // the same name in different source folders are told apart by the header check.
        name = EscapeNamePart(LastComponent(requestName), false);
        if (name.Find(u'.') < 0) {
            name += u'.';
            name += EscapeNamePart(extension, true);
        }
    }
    // A request name ending in a separator, with an empty extension, leaves just "." here. It is
    // written as "%2E", since the plain form would mean the folder itself.
    if (name == u"." || name == u"..") {
        Xe_WString escaped;
        for (int i = 0; i < name.GetLength(); ++i) AppendEscaped(escaped, name[i]);
        name = escaped;
    }
    const std::string bytes = Utf8(name);
    if ((int)bytes.size() > kMaxNameBytes) {
        // Too long for one folder entry: a digest of the name, the extension kept so
        // extension filters still find the file.
        Xe_WString digest;
        Xe_SHA1Digest::Digest(digest, reinterpret_cast<const BYTE*>(bytes.data()), 0,
                              (int)bytes.size());
        Xe_WString tail = EscapeNamePart(extension, true);
        name = Xe_WString(u"~") + digest;
        // A long extension is dropped, as it could push the name over the limit again. The digest
        // then stands without a dot, and DeleteFiles with an extension list skips such a file.
        if (!tail.IsEmpty() && tail.GetLength() <= 32 && tail != u"." && tail != u"..") {
            name += u'.';
            name += tail;
        }
    }
    return name;
}

Xe_WString Xe_CacheMng::GetCacheFilePath(Xe_CommParam* job) {
    if (!job) return Xe_WString();
    // A local file is its own answer, so its address is given back instead of a path in the cache.
    if (xe_stricmp2W(job->m_strScheme, u"file") == 0)
        return job->m_strScheme + u"://" + job->m_strAddress;
    Xe_WString folder;
    if (!GetCacheFolder(job->m_strCacheFolder, job->m_bScriptAnswer, folder)) return Xe_WString();
    return JoinPath(folder, GetCacheFileName(job->m_strRequestName, job->m_strCacheExt,
                                             job->m_strArgument, job->m_bDataAnswer));
}

// ---- header

int Xe_CacheMng::SetCacheInfo(const Xe_Buffer& body, int level, const Xe_WString& version,
                              DWORD serial, const Xe_WString& date, Xe_Buffer& data,
                              DWORD keyCheck) {
    data.Empty();
    // Level 0 means that nothing is to be cached: data stays empty and 0 is returned.
    if (level == 0) return 0;
    const Xe_Buffer versionBytes = ToCodePage(version);
    const Xe_Buffer dateBytes = ToCodePage(date);
    // Zeroed as a whole, which ends the version and date fields and clears the bytes that are not
    // written below.
    BYTE header[kHeaderSize] = {};
    PutLE16(header, kCacheMagic);
    header[2] = (BYTE)level;
    // The check is spread over the bytes left free between the other fields: 0xABCDEF puts EF in
    // byte 3, CD in byte 62 and AB in byte 63. GetCacheInfo joins them in the same order.
    header[3] = (BYTE)keyCheck;
    PutLE32(header + 4, serial);
    const LONG versionLength = versionBytes.GetLength();
    const LONG inHeader = versionLength < kVersionField - 1 ? versionLength : kVersionField - 1;
    for (LONG i = 0; i < inHeader; ++i) header[8 + i] = versionBytes[i];
    // Longer dates are cut to the field; the dates written are 29-byte HTTP dates.
    const LONG dateLength =
        dateBytes.GetLength() < kDateField - 1 ? dateBytes.GetLength() : kDateField - 1;
    for (LONG i = 0; i < dateLength; ++i) header[kDateOffset + i] = dateBytes[i];
    header[62] = (BYTE)(keyCheck >> 8);
    header[63] = (BYTE)(keyCheck >> 16);
    data.Append(header, kHeaderSize);
    // What does not fit the header follows it in a record of its own. A 30-byte version keeps 23
    // bytes in the header, then come 10 FE, the length 07 00 and the last 7 bytes, so the body
    // starts at 64 + 4 + 7 = 75.
    if (versionLength > inHeader) {
        LONG rest = versionLength - inHeader;
        // The record's length has 16 bits, so a version is cut after 23 + 65535 bytes.
        if (rest > 0xFFFF) rest = 0xFFFF;
        BYTE record[4];
        PutLE16(record, kContinuationMagic);
        PutLE16(record + 2, (unsigned)rest);
        data.Append(record, 4);
        data.Append(versionBytes.GetPtr(inHeader), rest);
    }
    if (body.GetLength() > 0) data.Append(body, body.GetLength());
    return 1;
}

int Xe_CacheMng::GetCacheInfo(const Xe_Buffer& data, int& level, Xe_WString& version, DWORD& serial,
                              Xe_WString& date, Xe_Buffer& body, DWORD* keyCheck) {
    body.Empty();
    if (keyCheck) *keyCheck = 0;
    const LONG length = data.GetLength();
    if (length < kHeaderSize) return 0;
    const BYTE* p = data;
    // A file without the magic is taken whole as the body. The level is left as the caller set it,
    // which is why ReadCacheFile fills it in beforehand.
    if (GetLE16(p) != kCacheMagic) {
        version.Empty();
        date.Empty();
        serial = 0;
        body = data;
        return 1;
    }
    LONG start = kHeaderSize;
    Xe_WString text = FieldText(p + 8, kVersionField);
    if (length >= kHeaderSize + 4 && GetLE16(p + kHeaderSize) == kContinuationMagic) {
        const LONG rest = GetLE16(p + kHeaderSize + 2);
        // A record that claims more bytes than the file holds means a truncated file. It is
        // refused before level, serial, version and date are touched.
        if (rest > length - kHeaderSize - 4) return 0;
        Xe_Buffer whole = ToCodePage(text);
        whole.Append(p + kHeaderSize + 4, rest);
        text = Xe_WString((const char*)whole, whole.GetLength(), 0);
        start = kHeaderSize + 4 + rest;
    }
    level = p[2];
    serial = GetLE32(p + 4);
    version = text;
    date = FieldText(p + kDateOffset, kDateField);
    if (keyCheck) *keyCheck = (DWORD)p[3] | ((DWORD)p[62] << 8) | ((DWORD)p[63] << 16);
    // A header with nothing behind it is still accepted; the body is then empty.
    if (length > start) body.Set(p + start, length - start);
    return 1;
}

// ---- files

int Xe_CacheMng::GetFileData(const Xe_WString& path, Xe_Buffer& buffer) {
    buffer.Empty();
    if (path.IsEmpty()) return -1;
    const int n = Xe_File::ReadFile(path, buffer);
    if (n < 0) buffer.Empty(); // the reader leaves its error text there
    return n < 0 ? -1 : buffer.GetLength();
}

int Xe_CacheMng::SaveFile(const Xe_WString& path, const Xe_Buffer& buffer, int length) {
    // A negative or too large length stands for the whole buffer, so the write cannot read past
    // its end.
    if (length < 0 || length > buffer.GetLength()) length = buffer.GetLength();
    // Shared with InitSessionFile, which reads a file, changes it and writes it back. Without the
    // lock it could put an old body over one saved in between.
    Xe_MutexLock lock(m_fileLock);
    // A cache file is replaced whole but not forced to the disk: one lost in a crash
    // reads as missing or empty and is downloaded again. It is the cache's own: a link
    // planted in its place is replaced, never written through.
    return Xe_File::WriteOwnFile(path, (const char*)buffer, length, 0);
}

int Xe_CacheMng::LoadFile(const Xe_WString& path, const Xe_WString& charset, Xe_Buffer& buffer,
                          int plain) {
    buffer.Empty();
    // -2 tells an empty path from -1, a file that is missing or cannot be read; otherwise the
    // length is returned, which may be 0.
    if (path.IsEmpty()) return -2;
    if (Xe_File::IsExist(path)) {
        if (GetFileData(path, buffer) < 0) return -1;
        if (path.Find(u".sxml", 1) > 0) {
            const Xe_WString file = LastComponent(path);
            const int dot = file.Find(u'.');
            Xe_Buffer script;
            // The script lies beside the body and is named up to the first dot: "f/main.sxml"
            // looks for "f/main.js". If it cannot be read, the form is assembled without a script.
            GetFileData(FolderOf(path) + (dot >= 0 ? file.Left(dot) : file) + u".js", script);
            // The body needs an object of its own, because the assembly empties its output first.
            const Xe_Buffer body = buffer;
            AssembleSplitForm(buffer, charset, body, script);
        }
        return buffer.GetLength();
    }
    // Only the last path component decides whether the name has an extension: folders
    // with dots in them are common here.
    if (!plain && !HasDot(path)) {
        const Xe_WString split = path + u".sxml";
        if (Xe_File::IsExist(split)) {
            Xe_Buffer body, script;
            GetFileData(split, body);
            // Here the script comes from the script path given to Init, not from the body's folder
            // as in the branch above.
            GetFileData(JoinPath(m_strScriptPath, LastComponent(path) + u".js"), script);
            AssembleSplitForm(buffer, charset, body, script);
            return buffer.GetLength();
        }
    }
    // A name that has an extension is not tried again as ".xml".
    if (HasDot(path)) return -1;
    const Xe_WString xml = path + u".xml";
    if (!Xe_File::IsExist(xml) || GetFileData(xml, buffer) < 0) return -1;
    return buffer.GetLength();
}

Xe_WString Xe_CacheMng::GetFileDateString(const Xe_WString& path) {
    static const WCHAR* const kDays[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    static const WCHAR* const kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                           u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    xeport::FileStatus status;
    if (path.IsEmpty() || !xeport::FileStatusOf(Native(path).c_str(), status)) return Xe_WString();
    int64_t t = status.modified;
    // Rounds down for times before 1970 too: t = -1 gives day -1 and second 86399, where plain
    // division would give day 0 and a negative second.
    int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    const int64_t secs = t - days * 86400;
    // The remainder can be negative, and adding 11 keeps the sum positive: day 0 gives 11 % 7 = 4,
    // Thursday, and day -1 gives 10 % 7 = 3, Wednesday.
    const int weekday = (int)(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    // Civil date from days since 1970-01-01.
    days += 719468;
    // Days are now counted from 1 March of year 0, in eras of 400 years or 146097 days. With years
    // starting in March the leap day comes last and does not shift the other months.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. For 1970-01-01 the steps give era 4, yoe 369 and doy 306, then
    // mp 10, day 306 - 306 + 1 = 1, month 1 and year 369 + 1600 + 1 = 1970; January and February
    // belong to the next civil year.
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = (int)(doy - (153 * mp + 2) / 5 + 1);
    const int month = (int)(mp < 10 ? mp + 3 : mp - 9);
    const int year = (int)(yoe + era * 400 + (month <= 2));
    Xe_WString out;
    out.Format(u"%s, %d %s %d %02d:%02d:%02d GMT", kDays[weekday], day, kMonths[month - 1], year,
               (int)(secs / 3600), (int)(secs / 60 % 60), (int)(secs % 60));
    return out;
}

// ---- reading and writing cache files

int Xe_CacheMng::WriteCacheFile(const Xe_WString& requestName, const Xe_WString& cacheFolder,
                                const Xe_WString& extension, const Xe_WString& argument,
                                const Xe_Buffer& body, int dataFlag, int scriptFlag, int level,
                                const Xe_WString& version, DWORD serial, const Xe_WString& date,
                                int compress) {
    Xe_WString folder;
    if (!GetCacheFolder(cacheFolder, scriptFlag, folder)) return 0; // no cache file
    // Level 1 marks a file of the root folder. ReadCacheFile does not hand it on but leaves the
    // caller's level in place.
    const int headerLevel = cacheFolder.IsEmpty() ? 1 : level;
    MakeDir(folder);
    const Xe_WString path =
        JoinPath(folder, GetCacheFileName(requestName, extension, argument, dataFlag));
    // An empty answer overwrites the old copy with an empty file, which ReadCacheFile reports as
    // no copy.
    if (body.GetLength() == 0) return SaveFile(path, Xe_Buffer(), 0);
    if (!IsRealMode()) return SaveFile(path, body, body.GetLength());
    // A non-zero serial says the body came from the cache file itself. With session 8, serial 8
    // leaves the file alone, serial 7 just has its header moved on to 8, and serial 0, a fresh
    // answer, goes on to the full write.
    if (serial != 0) {
        if (serial == m_nSessionSerial) return 1;
        if (serial < m_nSessionSerial) {
            InitSessionFile(path, m_nSessionSerial);
            return body.GetLength();
        }
    }
    if (!compress) return SaveFile(path, body, body.GetLength());
    Xe_Buffer packed;
    Xe_Compress().Encode(body, packed, 1, 0);
    Xe_Buffer data;
    // Stamped with the current session's serial, not with the one passed in, so the file counts as
    // fresh for the rest of this session.
    SetCacheInfo(packed, headerLevel, version, m_nSessionSerial, date, data,
                 GetCacheKeyCheck(cacheFolder, requestName, argument));
    return SaveFile(path, data, data.GetLength());
}

int Xe_CacheMng::ReadCacheFile(const Xe_WString& requestName, const Xe_WString& charset,
                               const Xe_WString& cacheFolder, const Xe_WString& extension,
                               const Xe_WString& argument, Xe_Buffer& body, Xe_WString& date,
                               int dataFlag, int scriptFlag, int& level, Xe_WString& version,
                               DWORD& serial) {
    body.Empty();
    Xe_WString folder;
    if (!GetCacheFolder(cacheFolder, scriptFlag, folder)) return 0;
    const Xe_WString path =
        JoinPath(folder, GetCacheFileName(requestName, extension, argument, dataFlag));
    Xe_Buffer content;
    const int n = LoadFile(path, charset, content, 1);
    if (n <= 0) return n;
    // Mirrors WriteCacheFile, which outside real mode stores the body without header or
    // compression.
    if (!IsRealMode()) {
        serial = 0;
        body = content;
        return body.GetLength();
    }
    // Starts from the caller's level, because GetCacheInfo sets none for a file without the magic.
    int fileLevel = level;
    Xe_WString fileVersion, fileDate;
    DWORD fileSerial = 0, check = 0;
    Xe_Buffer packed;
    if (!GetCacheInfo(content, fileLevel, fileVersion, fileSerial, fileDate, packed, &check))
        return 0;
    // Another request's file under the same name is no copy of this one.
    if (check != 0 && check != GetCacheKeyCheck(cacheFolder, requestName, argument)) return 0;
    Xe_Buffer plainBody;
    if (Xe_Compress().Decode(packed, plainBody) < 0) return 0;
    // The outputs are set from here on, after the check and the decoding have passed, so a refused
    // file leaves the caller's level, version, date and serial as they were.
    if (fileLevel != 1) level = fileLevel;
    version = fileVersion;
    date = fileDate;
    serial = fileSerial;
    body = plainBody;
    return body.GetLength();
}

void Xe_CacheMng::DeleteCacheFile(const Xe_WString& requestName, const Xe_WString& cacheFolder,
                                  const Xe_WString& extension, const Xe_WString& argument,
                                  int dataFlag, int scriptFlag) {
    // Both flags must be those the file was written with; they choose the folder and the name, and
    // a different value points at another path.
    Xe_WString folder;
    if (!GetCacheFolder(cacheFolder, scriptFlag, folder)) return;
    Xe_File::Delete(JoinPath(folder, GetCacheFileName(requestName, extension, argument, dataFlag)));
}

// ---- folders

LONG Xe_CacheMng::MakeDir(const Xe_WString& folder) {
    if (folder.IsEmpty()) return -1;
    return Xe_File::MakeDir(folder) == 0 ? 0 : -1;
}

LONG Xe_CacheMng::DeleteFiles(Xe_AppGroup* group, int scriptFlag) {
    if (!group) return -1;
    Xe_WString extensions = group->m_strExt;
    // The extension "log" clears the filter, so every file in the group's folder is deleted.
    if (extensions.CompareNoCase(u"log") == 0) extensions.Empty();
    Xe_WString folder = m_strCacheRoot;
    if (!group->m_strPrefix.IsEmpty()) {
        if (!IsPlainFolderName(group->m_strPrefix)) return -1;
        folder = JoinPath(folder, group->m_strPrefix);
        if (scriptFlag == 1 && !m_strDevice.IsEmpty() && !m_strScreen.IsEmpty())
            folder = JoinPath(folder, m_strDevice);
    }
    return DeleteFiles(folder, extensions, 0);
}

LONG Xe_CacheMng::DeleteFiles(const Xe_WString& folder, const Xe_WString& extensions, int) {
    if (folder.IsEmpty()) return -1;
    const std::string base = Native(folder);
    std::vector<std::string> names;
    // A folder that cannot be listed counts as done, since there is nothing to delete.
    if (!xeport::FolderNames(base.c_str(), names)) return 0;
    // Semicolons on both sides make the search match whole entries: "js" is found in ";xml;js;",
    // but "s" is not.
    const Xe_WString list = Xe_WString(u";") + extensions + u";";
    for (const std::string& name : names) {
        const std::string full = base + "/" + name;
        xeport::FileStatus status;
        if (!xeport::FileLinkStatus(full.c_str(), status) || (status.folder && !status.link))
            continue;
        if (!extensions.IsEmpty()) {
            // The extension runs from the first dot, so "a.b.js" has the extension "b.js" and does
            // not match "js".
            const size_t dot = name.find('.');
            if (dot == std::string::npos) continue;
            const Xe_WString ext(xeport::Utf8ToUtf16(name.substr(dot + 1)).c_str());
            if (list.Findi(Xe_WString(u";") + ext + u";") < 0) continue;
        }
        xeport::FileRemove(full.c_str());
    }
    return 0;
}

namespace {

// Links are removed as entries, never followed: the cache root must not reach out.
void EmptyFolder(const std::string& base) {
    std::vector<std::string> names;
    if (!xeport::FolderNames(base.c_str(), names)) return;
    for (const std::string& name : names) {
        const std::string full = base + "/" + name;
        xeport::FileStatus status;
        if (!xeport::FileLinkStatus(full.c_str(), status)) continue;
        // The contents go first, because a folder must be empty before it can be removed.
        if (status.folder && !status.link) {
            EmptyFolder(full);
            xeport::FolderRemove(full.c_str());
        } else {
            xeport::FileRemove(full.c_str());
        }
    }
}

} // namespace

LONG Xe_CacheMng::DeleteDirnFiles(const Xe_WString& folder) {
    if (folder.IsEmpty()) return -1;
    std::string base = Native(folder);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    EmptyFolder(base);
    return 0;
}

// ---- the session key

DWORD Xe_CacheMng::ReadSessionKeyFile(const Xe_WString& cacheRoot) {
    Xe_Buffer data;
    // Covers a missing file (-1) and a short one alike; 0 means that there is no key.
    if (GetFileData(SessionKeyPath(cacheRoot), data) < 4) return 0;
    return GetLE32(data);
}

int Xe_CacheMng::WriteSessionKeyFile(const Xe_WString& cacheRoot, DWORD serial) {
    BYTE bytes[4];
    PutLE32(bytes, serial);
    // Durable, unlike the cache files: a key that fell back to an older serial after a
    // crash would make the files of the last session pass for this one's.
    return Xe_File::WriteOwnFile(SessionKeyPath(cacheRoot), (const char*)bytes, 4, 1) == 4 ? 1 : 0;
}

int Xe_CacheMng::IsSessionFile(const Xe_WString& path) {
    Xe_Buffer data;
    if (GetFileData(path, data) < kHeaderSize) return 0;
    return IsSessionHeader(data) ? 1 : 0;
}

int Xe_CacheMng::InitSessionFile(const Xe_WString& path, DWORD serial) {
    // The whole file is written again through a new file, so a reader never sees a
    // header half-updated.
    Xe_MutexLock lock(m_fileLock);
    Xe_Buffer data;
    // Files of other levels or without a header are left untouched. The write below goes straight
    // to Xe_File, because SaveFile would take the lock already held here.
    if (GetFileData(path, data) < kHeaderSize || !IsSessionHeader(data)) return 0;
    PutLE32(data.GetSafePtr(4), serial);
    return Xe_File::WriteOwnFile(path, (const char*)data, data.GetLength(), 0) ==
                   data.GetLength()
               ? 1
               : 0;
}

LONG Xe_CacheMng::InitSessionFiles(const Xe_WString& cacheRoot) {
    if (cacheRoot.IsEmpty()) {
        MessageBoxW(nullptr, u"Cache Root Dir is NULL!\nSee RegistryInfo!", nullptr, MB_OK);
        return -1;
    }
    // Each start takes the next serial: a stored 7 makes this session 8, and session files stamped
    // 7 are no longer fresh. Without a key, old stamps cannot be compared with anything, so in
    // real mode the cache is emptied and counting starts at 1.
    DWORD serial = ReadSessionKeyFile(cacheRoot);
    if (serial != 0) {
        ++serial;
    } else if (IsRealMode()) {
        DeleteDirnFiles(cacheRoot);
        serial = 1;
    }
    m_nSessionSerial = serial;
    MakeDir(cacheRoot);
    if (WriteSessionKeyFile(cacheRoot, serial)) return 0;
    // Fetched at once, before another call can overwrite it.
    const DWORD error = GetLastError();
    if (error == 112 || error == 39) // ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL
        MessageBoxW(nullptr, u"Fail to Write Session Key File!\n Check disk space!", nullptr,
                    MB_OK);
    else if (error == 5) // ERROR_ACCESS_DENIED
        MessageBoxW(nullptr, u"Fail to Write Session Key File!\n Access denied!\n", nullptr, MB_OK);
    // Ends the program whatever the error was. With the old key left in place, the next start
    // would take the same serial again and accept this session's files as its own.
    PostQuitMessage(0);
    return -1;
}
