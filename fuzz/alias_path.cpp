// Paths with aliases as a form or script would give them, over registry values,
// folders and a user name that come from the same input. The first byte sets the
// system's answers (real mode, Windows 9x, Vista or later, NT 5.0); the rest is
// UTF-16LE text whose 0 units split the fields: the path, then the answers of the
// source in the order of kFields. Nothing is read from the system. The expansion
// must end, with a length bounded by its rounds, and leave a real absolute path
// without aliases unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <xeport/shlobj.h>
#include <xeport/sysinfo.h>

#include "XePlatformLib/Xe_PathAlias.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

enum Field {
    kPath,
    kExecPath,
    kSExecPath,
    kComponent,
    kUserName,
    kUserApp,
    kDesktopValue,
    kStartMenuValue,
    kProgramsValue,
    kPersonalValue,
    kFolderDesktop,
    kFolderPrograms,
    kFolderPersonal,
    kFolderStartMenu,
    kFolderAppData,
    kFolderLocalAppData,
    kFolderWindows,
    kFolderSystem,
    kFolderProgramFiles,
    kFolderProfile,
    kFields
};

// The longest text the table itself puts in for one alias, with room to spare.
constexpr int kTableText = 96;

class FuzzSource : public Xe_PathAliasSource {
public:
    FuzzSource(uint8_t flags, const std::vector<Xe_WString>& fields)
        : m_flags(flags), m_fields(fields) {}

    Xe_WString GetRegistryValue(const Xe_WString& name) override {
        if (name.CompareNoCase(u"ExecPath") == 0) return m_fields[kExecPath];
        if (name.CompareNoCase(u"SExecPath") == 0) return m_fields[kSExecPath];
        return Xe_WString();
    }
    Xe_WString GetComponentPath() override { return m_fields[kComponent]; }
    int IsRealMode() override { return m_flags & 1; }
    Xe_WString GetSpecialFolder(int csidl) override {
        switch (csidl) {
        case CSIDL_DESKTOP: return m_fields[kFolderDesktop];
        case CSIDL_PROGRAMS: return m_fields[kFolderPrograms];
        case CSIDL_PERSONAL: return m_fields[kFolderPersonal];
        case CSIDL_STARTMENU: return m_fields[kFolderStartMenu];
        case CSIDL_APPDATA: return m_fields[kFolderAppData];
        case CSIDL_LOCAL_APPDATA: return m_fields[kFolderLocalAppData];
        case CSIDL_WINDOWS: return m_fields[kFolderWindows];
        case CSIDL_SYSTEM: return m_fields[kFolderSystem];
        case CSIDL_PROGRAM_FILES: return m_fields[kFolderProgramFiles];
        case CSIDL_PROFILE: return m_fields[kFolderProfile];
        }
        Check(false);
        return Xe_WString();
    }
    Xe_WString GetShellFolderValue(const WCHAR* name) override {
        const Xe_WString n(name);
        if (n.Compare(u"Desktop") == 0) return m_fields[kDesktopValue];
        if (n.Compare(u"Start Menu") == 0) return m_fields[kStartMenuValue];
        if (n.Compare(u"Programs") == 0) return m_fields[kProgramsValue];
        if (n.Compare(u"Personal") == 0) return m_fields[kPersonalValue];
        Check(false);
        return Xe_WString();
    }
    Xe_WString GetUserAppFolder() override { return m_fields[kUserApp]; }
    Xe_WString GetUserName() override { return m_fields[kUserName]; }
    void GetVersion(DWORD& major, DWORD& minor, DWORD& platform) override {
        major = (m_flags & 8) ? 5 : 6;
        minor = (m_flags & 8) ? 0 : 1;
        platform = (m_flags & 16) ? VER_PLATFORM_WIN32_WINDOWS : VER_PLATFORM_WIN32_NT;
    }
    int IsWin98() override { return (m_flags >> 1) & 1; }
    int IsAfterVista() override { return (m_flags >> 2) & 1; }

private:
    uint8_t m_flags;
    const std::vector<Xe_WString>& m_fields;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<Xe_WString> fields(kFields);
    std::vector<WCHAR> text;
    size_t field = 0;
    int longest = 0;
    auto flush = [&] {
        text.push_back(0);
        fields[field] = Xe_WString(text.data());
        if (field > kPath && fields[field].GetLength() > longest)
            longest = fields[field].GetLength();
        text.clear();
    };
    for (size_t i = 1; i + 1 < size; i += 2) {
        const WCHAR c = (WCHAR)(data[i] | (data[i + 1] << 8));
        if (c != 0) {
            text.push_back(c);
            continue;
        }
        flush();
        if (++field == kFields) break;
    }
    if (field < kFields) flush();
    const Xe_WString& path = fields[kPath];

    FuzzSource source(data[0], fields);
    const Xe_WString real = Xe_ExpandPathAlias(path, source);

    // Each round adds at most one answer or one text of the table and two separators.
    const long growth = long(XE_PATH_ALIAS_ROUNDS) * (longest + kTableText + 2);
    Check(real.GetLength() <= path.GetLength() + 2 * growth);
    if (!path.IsEmpty() && path[0] == u'/' && path.Find(u'%') < 0) Check(real.Compare(path) == 0);
    return 0;
}
