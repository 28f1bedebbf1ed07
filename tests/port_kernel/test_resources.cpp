/*
 * Checks string lookup, custom resources, name enumeration and module handles against the test
 * program's own resources and those of a second module, then runs the resource compiler as a child
 * process. The fixture loads the second module before each of its tests and gives that reference
 * back afterwards, so the reference counts expected here start from one. The compiler tests do
 * without the fixture: they write scripts to disk, start the compiler that lies beside the test
 * program and judge it by its exit status and, where a script compiles, by the generated text.
 */
#include <xeport/module.h>
#include <xeport/resource.h>
#include <xeport/utf.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The buffer is prefilled with '?' and the result is cut by the returned count alone, so a count
// that is too high brings a terminator or a '?' into the comparison. A count of 0 gives an empty
// string.
std::u16string Load(HINSTANCE module, UINT id, int size = 256) {
    std::vector<WCHAR> buf((size_t)size + 1, u'?');
    const int n = LoadStringW(module, id, buf.data(), size);
    return std::u16string(buf.data(), (size_t)n);
}

struct ModuleResources : testing::Test {
    HMODULE module = nullptr;
    // The name asked for ends in .dll, yet the file found is XeKernelTestMod.so, as the file name
    // check further down shows. A failed load leaves module null, and TearDown then has nothing to
    // free.
    void SetUp() override { module = LoadLibraryW(u"XeKernelTestMod.dll"); }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
};

} // namespace

TEST_F(ModuleResources, StringsComeFromTheModuleAsked) {
    ASSERT_NE(module, nullptr);
    // A null handle means the program. Strings are stored in blocks of sixteen, numbered id / 16 +
    // 1: id 3 shares block 1 with id 1, while id 5000 would need block 313, so the two empty
    // answers come from different misses. Ids 3 and 17 each exist on one side only, which shows
    // that neither module falls back on the other.
    struct Case {
        HINSTANCE from;
        UINT id;
        std::u16string text;
    } cases[] = {
        {nullptr, 1, u"Program"},
        {nullptr, 17, u"Seventeen"},
        {nullptr, 4000, u"Far away 一"},
        {nullptr, 4001, u"Line\nbreak \"quoted\""},
        {nullptr, 3, u""}, // the block is there, the string is not
        {nullptr, 5000, u""},
        {module, 1, u"Module"},
        {module, 3, u"KestrovaMX 3.3U"},
        {module, 17, u""},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.from, c.id), c.text) << c.id;
    EXPECT_EQ(Load(GetModuleHandleW(nullptr), 1), u"Program");
}

TEST_F(ModuleResources, StringsAreCutToTheBufferOrLentInPlace) {
    WCHAR buf[4] = {u'x', u'x', u'x', u'x'};
    // Four units hold three characters and the terminator, and the count returned leaves the
    // terminator out.
    EXPECT_EQ(LoadStringW(nullptr, 17, buf, 4), 3);
    EXPECT_EQ(std::u16string(buf), u"Sev");
    const WCHAR* inPlace = nullptr;
    // With a size of 0 the buffer argument is taken as the address of a pointer, which is set to
    // the text inside the resource. That text is not promised a terminator, hence the comparison
    // over exactly 9 units.
    EXPECT_EQ(LoadStringW(nullptr, 17, (LPWSTR)&inPlace, 0), 9);
    ASSERT_NE(inPlace, nullptr);
    EXPECT_EQ(std::u16string(inPlace, 9), u"Seventeen");
    // A miss still writes a terminator, so the "Sev" left from the first call does not pass for an
    // answer.
    EXPECT_EQ(LoadStringW(nullptr, 5000, buf, 4), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(ModuleResources, FindsByTypeAndNameWithCodedErrors) {
    std::ifstream in(XE_RESOURCE_BLOB, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string blob = ss.str();
    // With an empty file the size and memcmp checks below would prove nothing.
    ASSERT_FALSE(blob.empty());
    // Names and types match without regard to case. "#7" is the number 7 written as text, and
    // MAKEINTRESOURCEW(2) carries the number 2 in the pointer itself. All four entries hold the
    // same bytes.
    const LPCWSTR names[] = {u"BLOB", u"blob", u"#7", MAKEINTRESOURCEW(2)};
    for (LPCWSTR name : names) {
        HRSRC r = FindResourceW(nullptr, name, u"TextFile");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(SizeofResource(nullptr, r), blob.size());
        const void* data = LockResource(LoadResource(nullptr, r));
        EXPECT_EQ(std::memcmp(data, blob.data(), blob.size()), 0);
    }
    // The error tells how far the search got: no table at all, a table without the type, or the
    // type without the name.
    struct Miss {
        HMODULE from;
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    } misses[] = {
        {nullptr, u"blob", u"OTHER", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {nullptr, u"nothing", u"TEXTFILE", ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, u"#0", u"TEXTFILE", ERROR_RESOURCE_NAME_NOT_FOUND},
        {module, u"blob", u"TEXTFILE", ERROR_RESOURCE_TYPE_NOT_FOUND},
        // The layer's own library has no table (the program's is not taken for it).
        {GetModuleHandleW(u"libXePortKernel.so"), u"blob", u"TEXTFILE", ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const Miss& m : misses) {
        // Cleared first, so that the code read below cannot be left over from the previous miss.
        SetLastError(0);
        EXPECT_EQ(FindResourceW(m.from, m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
    EXPECT_FALSE(FreeResource(nullptr));
}

TEST_F(ModuleResources, NamesAreListedTextsFirstThenNumbers) {
    std::vector<std::u16string> seen;
    EXPECT_TRUE(EnumResourceNamesW(
        nullptr, u"TEXTFILE",
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            // A lambda that captures nothing is needed to convert to the callback type, so the
            // list travels through the LONG_PTR parameter.
            auto* out = (std::vector<std::u16string>*)param;
            // A numeric name is a small number in place of a pointer and must not be read as text.
            out->push_back(IS_INTRESOURCE(name) ? u"#" + xeport::Utf8ToUtf16(std::to_string((ULONG_PTR)name))
                                                : std::u16string(name));
            // Returning false at the third name ends the listing before number 7, which also
            // exists. Stopping early still counts as success for the caller.
            return out->size() < 3;
        },
        (LONG_PTR)&seen));
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"ALPHA", u"BLOB", u"#2"}));
    EXPECT_FALSE(EnumResourceNamesW(nullptr, u"NONE", [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR) -> BOOL { return TRUE; }, 0));
}

TEST_F(ModuleResources, ModulesFindTheirOwnHandleAndFile) {
    ASSERT_NE(module, nullptr);
    auto self = reinterpret_cast<HMODULE (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "XeKernelTestSelf")));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self(), module);
    // The lookup ignores case and accepts the .dll ending for the loaded .so.
    EXPECT_EQ(GetModuleHandleW(u"xekerneltestmod.DLL"), module);
    EXPECT_EQ(xeport::ModuleRefCount(module), 1); // finding it took no reference

    HMODULE program = nullptr;
    // Load is compiled into the test program, so its address leads to the program's handle.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCWSTR)&Load, &program));
    EXPECT_EQ(program, GetModuleHandleW(nullptr));
    // The program's own handle reaches its exports as any module's does.
    EXPECT_EQ(GetProcAddress(program, "XeResourceTable"), GetProcAddress(GetModuleHandleW(nullptr), "XeResourceTable"));
    EXPECT_NE(GetProcAddress(program, "XeResourceTable"), nullptr);

    WCHAR file[512];
    const DWORD n = GetModuleFileNameW(module, file, 512);
    ASSERT_GT(n, 0u);
    const std::string path = xeport::Utf16ToUtf8(std::u16string(file, n));
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "XeKernelTestMod.so");
    EXPECT_EQ(path[0], '/');
    WCHAR shortBuf[5];
    // Five units take four characters and the terminator. A cut path returns the buffer size
    // itself, 5, so the error code is what tells it from a path that fits.
    EXPECT_EQ(GetModuleFileNameW(module, shortBuf, 5), 5u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(shortBuf), xeport::Utf8ToUtf16(path.substr(0, 4)));
    EXPECT_EQ(GetModuleFileNameW(nullptr, file, 512), (DWORD)xeport::Utf8ToUtf16(xeport::ProgramPath()).size());

    // A reference taken by address counts like LoadLibraryW's.
    HMODULE again = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCWSTR)self, &again));
    EXPECT_EQ(again, module);
    EXPECT_EQ(xeport::ModuleRefCount(module), 2);
    // Gives back the reference taken by address, which leaves one for TearDown to drop.
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(GetModuleHandleW(u"NoSuchModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
}

#include <xeport/process.h>

// The resource compiler beside the test program on a script: its exit status, 99
// when it did not end in time.
static DWORD CompileScript(const std::string& script, const std::string& output) {
    const std::u16string program =
        xeport::Utf8ToUtf16(xeport::ProgramPath().substr(0, xeport::ProgramPath().rfind('/') + 1) + "xe_rc");
    const std::u16string in = xeport::Utf8ToUtf16(script), out = xeport::Utf8ToUtf16(output);
    // The array only points into in and out, so both strings have to outlive the start of the
    // child.
    const LPCWSTR args[] = {in.c_str(), out.c_str()};
    xeport::ProcessHandle* p = xeport::ProcessStart(program.c_str(), args, 2);
    // 98 and 99 are never expected by a case, so a compiler that did not start or finish cannot
    // pass for one that refused its script.
    if (!p) return 98;
    DWORD code = 99;
    if (xeport::ProcessWait(p, 20000, &code) != 0) code = 99;
    xeport::ProcessClose(p);
    return code;
}

// The resource compiler stops the build on a script it cannot compile whole.
TEST(ResourceCompiler, RefusesWhatItCannotCompile) {
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME"));
    // Each script but the last has a reason to be refused. Where "s.rc" is named as the data file
    // it is the script itself, which exists, so the refusal is due to the id 0 or to the content
    // and not to a missing file. The last shows a defined name used as an id and in a sum, 5 + 1.
    struct Case {
        const char* script;
        DWORD exit;
    } cases[] = {
        {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_NOSUCH\nBEGIN\nEND\n", 1},
        {"STRINGTABLE\nBEGIN\n1 \"open\nEND\n", 1},
        {"1 BITMAP \"missing.bmp\"\n", 1},
        {"STRINGTABLE BEGIN 1 \"a\" 1 \"b\" END\n", 1},
        {"0 TEXTFILE \"s.rc\"\n", 1},
        {"1 MENU BEGIN END\n", 1},
        {"1 ICON \"s.rc\"\n", 1}, // no icon file
        {"/* never closed\n", 1},
        {"#define ID 5\nID MENU { MENUITEM \"x\", ID + 1 }\nSTRINGTABLE { ID \"five\" }\n", 0},
    };
    for (const Case& c : cases) {
        const std::string script = folder + "/s.rc";
        // The temporary stream is closed at the end of the statement, so the whole script is on
        // disk before the compiler starts.
        std::ofstream(script, std::ios::binary | std::ios::trunc) << c.script;
        EXPECT_EQ(CompileScript(script, folder + "/s.cpp"), c.exit) << c.script;
    }
}

// Another script's statements come in whole, its files named relative to it; a
// script that includes itself stops the build.
TEST(ResourceCompiler, CompilesAnIncludedScriptWhole) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")) / "include_rc";
    fs::create_directories(folder / "shared");
    // words.txt is named without its folder, so it is found only if names resolve against the
    // included script and not against main.rc.
    std::ofstream(folder / "shared" / "part.rc", std::ios::binary | std::ios::trunc)
        << "7 TEXTFILE \"words.txt\"\nSTRINGTABLE { 9 \"nine\" }\n";
    std::ofstream(folder / "shared" / "words.txt", std::ios::binary | std::ios::trunc) << "QZX";
    std::ofstream(folder / "loop.rc", std::ios::binary | std::ios::trunc) << "#include \"loop.rc\"\n";
    struct Case {
        const char* script;
        DWORD exit;
    } cases[] = {
        {"#include \"shared/part.rc\"\nSTRINGTABLE { 10 \"ten\" }\n", 0},
        {"#include \"loop.rc\"\n", 1},
        {"#include \"shared/none.rc\"\n", 1},
    };
    for (const Case& c : cases) {
        const fs::path script = folder / "main.rc", output = folder / "main.cpp";
        std::ofstream(script, std::ios::binary | std::ios::trunc) << c.script;
        // Output from an earlier case or run must not stand in for what this run generates.
        fs::remove(output);
        EXPECT_EQ(CompileScript(script.string(), output.string()), c.exit) << c.script;
        if (c.exit != 0) continue;
        std::ifstream generated(output);
        std::stringstream text;
        text << generated.rdbuf();
        // "QZX" as bytes, and both string blocks' texts.
        EXPECT_NE(text.str().find(" 81, 90, 88,"), std::string::npos);
        // Strings 9 and 10 come from different scripts, but 9 / 16 and 10 / 16 are both 0, so they
        // have to be merged into block 0 + 1 = 1.
        EXPECT_NE(text.str().find("{6, nullptr, 1,"), std::string::npos) << "strings 0-15 in one block";
    }
}
