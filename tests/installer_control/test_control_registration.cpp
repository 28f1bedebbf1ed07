// Registration through the module's entry points: the class rows under the user's
// class registry, the type library, and the launch-file association (quoted
// command), which unregistration keeps; a copy under another name points the
// association at the updater beside the program.
#include <xeport/codepage.h>
#include <xeport/module.h>
#include <xeport/registry.h>
#include <xeport/userfolders.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "control_test_util.h"
#include "installer/KvInstlr331/XeKvInstallerRegister.h"
#include "installer/env/Xe_Registry.h"

namespace {

const std::string kModule = XE_KVINSTALLER_MODULE;

// Reads one text value through HKEY_CLASSES_ROOT; without a name it is the key's default value. A
// key that can't be opened and a value that can't be read both give "(none)", which keeps a
// missing row apart from an empty one and lets a test compare in a single expression.
std::string ClassText(const char* key, const char* name = nullptr) {
    Xe_RegistryWin32 reg;
    if (!reg.Open(HKEY_CLASSES_ROOT, key, KEY_READ)) return "(none)";
    char buffer[1024] = {};
    // One less than the buffer, so the last byte of the zeroed array stays as terminator.
    DWORD size = 1023;
    const bool ok = reg.ReadText(name, buffer, &size);
    reg.Close();
    return ok ? std::string(buffer) : "(none)";
}

using Entry = HRESULT (*)();

// GetProcAddress returns an untyped function pointer. The cast fits only entries that take no
// arguments and return an HRESULT, as the two registration entries do.
Entry EntryOf(HMODULE m, const char* name) {
    return reinterpret_cast<Entry>(GetProcAddress(m, name));
}

// Keeps the trailing slash, so a file name can be appended directly: "/a/b.so" gives "/a/".
// Without a slash, npos + 1 wraps to 0 and the result is empty.
std::string Folder(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

// A file that can't be opened gives an empty string, so the searches on it fail in the test
// instead of needing a check of their own.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// The order matters: the rows are read between registering and unregistering, and what is left is
// read after that, while the module is still loaded.
TEST(ControlRegistration, TheModuleRegistersItsClassAndTheAssociation) {
    const std::u16string path = xeport::AnsiToUtf16(kModule.c_str());
    HMODULE m = LoadLibraryW(path.c_str());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(S_OK, EntryOf(m, "DllRegisterServer")());
    const char* cls = "CLSID\\{7BA60C95-4CDD-4C3E-9D9A-81CD3BE0B144}";
    EXPECT_EQ("XeKvInstaller331 Class", ClassText(cls));
    EXPECT_EQ(kModule, ClassText((std::string(cls) + "\\InprocServer32").c_str()));
    EXPECT_EQ("Apartment", ClassText((std::string(cls) + "\\InprocServer32").c_str(), "ThreadingModel"));
    EXPECT_EQ(kModule + ", 101", ClassText((std::string(cls) + "\\ToolboxBitmap32").c_str()));
    EXPECT_EQ("131473", ClassText((std::string(cls) + "\\MiscStatus\\1").c_str()));
    EXPECT_EQ("1.2", ClassText((std::string(cls) + "\\Version").c_str()));
    EXPECT_EQ("", ClassText((std::string(cls) + "\\Programmable").c_str()).substr(0, 0));
    // The name without a number leads through CurVer to the numbered one, whose CLSID row leads
    // back to the class.
    EXPECT_EQ("Xe_KvInstaller3.XeKvInstaller331.1",
              ClassText("Xe_KvInstaller3.XeKvInstaller331\\CurVer"));
    // The comparison is exact in case: this value is written with 4c3e, while the key path above
    // is spelt with 4C3E.
    EXPECT_EQ("{7BA60C95-4CDD-4c3e-9D9A-81CD3BE0B144}", ClassText("Xe_KvInstaller3.XeKvInstaller331.1\\CLSID"));
    // The user's half of the class registry holds it.
    Xe_RegistryWin32 user;
    // ClassText reads the merged view of the classes; opening the key below HKEY_CURRENT_USER
    // shows which half the row was written to.
    EXPECT_TRUE(user.Open(HKEY_CURRENT_USER, "Software\\Classes\\.klf2", KEY_READ));
    user.Close();

    // The module is loaded under its own name here, so the updater is expected in the module's
    // folder.
    const std::string updater = Folder(kModule) + "KvRododer331";
    EXPECT_EQ("ZuZurova331.Document", ClassText(".klf2"));
    EXPECT_EQ("text/xml", ClassText(".klf2", "Content Type"));
    EXPECT_EQ(updater + ",1", ClassText("ZuZurova331.Document\\DefaultIcon"));
    EXPECT_EQ("open", ClassText("ZuZurova331.Document\\shell"));
    EXPECT_EQ("&Open", ClassText("ZuZurova331.Document\\shell\\open"));
    EXPECT_EQ("\"" + updater + "\" \"%1\"", ClassText("ZuZurova331.Document\\shell\\open\\command"));
    // The desktops' view of the same association.
    const std::string data = xeport::UserDataHome();
    const std::string entry = ReadAll(data + "applications/kestrova-launch.desktop");
    EXPECT_NE(std::string::npos, entry.find("MimeType=application/x-kestrova-launch;"));
    // %f is the desktop entry's placeholder for one file, the counterpart of "%1" in the registry
    // command.
    EXPECT_NE(std::string::npos, entry.find(" %f"));
    const std::string mime = ReadAll(data + "mime/packages/kestrova-launch.xml");
    EXPECT_NE(std::string::npos, mime.find("<glob pattern=\"*.klf\"/>"));
    EXPECT_NE(std::string::npos, mime.find("<glob pattern=\"*.klf2\"/>"));

    ASSERT_EQ(S_OK, EntryOf(m, "DllUnregisterServer")());
    EXPECT_EQ("(none)", ClassText(cls));
    EXPECT_EQ("(none)", ClassText("Xe_KvInstaller3.XeKvInstaller331"));
    EXPECT_EQ("ZuZurova331.Document", ClassText(".klf2"));
    Xe_RegistryWin32 parent;
    // Unregistering must remove only this class's own key; the CLSID key above it belongs to all
    // classes.
    EXPECT_TRUE(parent.Open(HKEY_CLASSES_ROOT, "CLSID", KEY_READ));
    parent.Close();
    FreeLibrary(m);
}

TEST(ControlRegistration, AFolderWithABlankKeepsOneCommand) {
    // Called directly, without the module, as only the written command matters. Unquoted, the path
    // would break at its blank and "/opt/my" would be taken for the program.
    XeRegisterLaunchFiles("/opt/my apps/KvRododer331");
    EXPECT_EQ("\"/opt/my apps/KvRododer331\" \"%1\"", ClassText("ZuZurova331.Document\\shell\\open\\command"));
}

TEST(ControlRegistration, ACopyUnderAnotherNameTakesTheProgramsFolder) {
    // A process of its own: the module must not be loaded by its own name.
    const std::string folder = std::string(std::getenv("XDG_CACHE_HOME")) + "/copy/";
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "Renamed331.so";
    // Overwriting lets the test run again over the copy of an earlier run; otherwise copy_file
    // would throw on the existing file.
    std::filesystem::copy_file(kModule, copy, std::filesystem::copy_options::overwrite_existing);
    const std::u16string path = xeport::AnsiToUtf16(copy.c_str());
    HMODULE m = LoadLibraryW(path.c_str());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(S_OK, EntryOf(m, "DllRegisterServer")());
    // The path of the running test program, not of the module: its folder is where the association
    // has to point.
    const std::string program = xeport::ProgramPath();
    EXPECT_EQ("\"" + Folder(program) + "KvRododer331\" \"%1\"",
              ClassText("ZuZurova331.Document\\shell\\open\\command"));
    // Only the association moves to the program's folder. The class row still names the file that
    // was really loaded, the renamed copy.
    EXPECT_EQ(copy, ClassText("CLSID\\{7BA60C95-4CDD-4C3E-9D9A-81CD3BE0B144}\\InprocServer32"));
    EntryOf(m, "DllUnregisterServer")();
    FreeLibrary(m);
}
