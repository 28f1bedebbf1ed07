// The file access component through its methods on real files in a scratch folder:
// opening modes, text in code pages with their marks, bytes, the operations by path,
// removal of folders with links inside, and the argument errors it reports.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "components/XeFile/Xe_ComFile.h"
#include "components/XeFile/Xe_FileWin32.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "shape_fixtures.h"
#include "table_fixtures.h"

namespace {

using namespace xecomtest;

// CallMethod returns this when the arguments themselves cannot be used. An operation that ran and
// failed shows instead in the result, as 0, -1 or null, so most tests look at both values.
constexpr LONG kBadArgument = (LONG)0x83b01008;

// Binary mode brings zero bytes and line ends back unchanged. A missing file gives an empty string
// as well, so an empty answer does not prove that the file exists.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// component's next call. An existing file is replaced, and zero bytes survive because the string
// carries its length.
void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// 65001 is the UTF-8 code page. U8 goes the other way when the tests compare names and texts.
Xe_WString W(const std::string& s) {
    return Xe_WString(s.c_str(), -1, 65001);
}

// A form whose runtime settings the test writes.
class SettingsForm : public ReportForm {
public:
    // Names match exactly, case included. A setting that was not written answers with an empty
    // string, and find keeps the lookup from adding an entry for it.
    Xe_WString GetRegistryValue(const Xe_WString& name) override {
        auto it = settings.find(std::u16string((const WCHAR*)name));
        return it == settings.end() ? Xe_WString() : Xe_WString(it->second.c_str());
    }
    std::map<std::u16string, std::u16string> settings;
};

// gtest makes a new fixture for each test, so each one starts with its own folder, form and
// component, and with no file name set.
class FileAccess : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the name it chose over the six X, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/xe_comfile_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
        file.InitObject(&form, u"XeComFile");
        const Xe_NamedStrList none;
        // The property list is empty, so FileName starts out empty too; tests of the missing name
        // that come before any call of Name rely on that.
        ASSERT_EQ(0, file.CreateComponent(u"f1", &none, nullptr, 10, 0));
    }
    void TearDown() override {
        // A test may end with its file still open, so the component is destroyed before the folder
        // is removed. The quotes in the command hold because dir comes from the fixed pattern
        // above and contains none.
        file.OnDestroyComponent();
        (void)!system(("rm -rf '" + dir + "'").c_str());
    }

    std::string At(const char* name) const { return dir + "/" + name; }

    // Calls a method with the arguments, the result into last.
    LONG Call(const WCHAR* name, std::initializer_list<Xe_Variant> args) {
        Xe_VariantList list;
        for (const Xe_Variant& a : args) list.Add(a);
        // Clearing first matters for methods that leave the result alone: the checks for
        // XE_VAR_NULL would otherwise see the value of the call before.
        last.Clear();
        return file.CallMethod(Xe_WString(name), &list, last);
    }
    // Passes no list at all, which is not the same as Call with {}, where a list without items
    // arrives. Open, for one, answers 0 in the result for the empty list and leaves the result
    // null here.
    LONG CallWithout(const WCHAR* name) {
        last.Clear();
        return file.CallMethod(Xe_WString(name), nullptr, last);
    }
    // Setting the name also closes a file that is open, and an empty path leaves the component
    // without a file. A failed ASSERT in this helper leaves the helper, not the test that called
    // it.
    void Name(const std::string& path) { ASSERT_EQ(0, Put(file, u"FileName", W(path))); }
    // Two checks are needed: the return value 0 says that the call was accepted, the 1 in last
    // says that the file really opened.
    void OpenAs(const std::string& path, const WCHAR* mode) {
        Name(path);
        ASSERT_EQ(0, Call(u"Open", {Xe_Variant(mode)}));
        ASSERT_EQ(1, last.ToInteger()) << U8(mode);
    }
    std::string Text() const { return U8(last.ToString()); }

    std::string dir;
    // Declared before file because members are destroyed in reverse order: the component, which
    // was given a pointer to this form, goes first.
    SettingsForm form;
    Xe_ComFile file;
    Xe_Variant last;
};

TEST_F(FileAccess, TablesHoldTheFileRowsAndNoWindowIsMade) {
    // Both counts are exact, so a property or method added to the component's tables has to be
    // counted here too.
    EXPECT_EQ(10, file.GetObjPropMapCount());
    EXPECT_EQ(19, file.GetObjMethodMapCount());
    // The lower-case spelling has to find the property that the other tests set as FileName.
    const _EXPR_OBJPROP_INFO* name = file.FindObjPropInfo(u"filename");
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(9, name->valueKind);
    EXPECT_EQ("FileName Property", U8(name->description));
    EXPECT_EQ(1, name->group);
    for (const WCHAR* m : {u"Open", u"ReName", u"RemoveDir", u"AliasToRealPath", u"GetType"})
        EXPECT_NE(nullptr, file.FindObjMethodInfo(m)) << U8(m);
    EXPECT_EQ(XE_COMSTYLE_NONVISUAL, file.GetComponentStyle());
    EXPECT_EQ(0, file.GetUseDefaultBind());
    EXPECT_EQ("filename", U8(file.GetDefaultProp()));
}

// A refused mode must leave the file alone: "wa" contains a w, yet "old" is still there
// afterwards. Of the accepted ones "rw" empties the file just as "w" does, while "r" and "a+" keep
// its bytes. The order of letters counts, so "+r" is refused.
TEST_F(FileAccess, ModesOpenOrRefuseAsWritten) {
    struct Case {
        const WCHAR* mode;
        int opened;
        const char* after; // the file's bytes once opened
    } cases[] = {
        {u"r", 1, "old"},    {u"rw", 1, ""},    {u"w", 1, ""},
        {u"a+", 1, "old"},   {u"wa", 0, "old"}, {u"tb", 0, "old"},
        {u"rtb+", 0, "old"}, {u"x", 0, "old"},  {u"+r", 0, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.mode));
        // Written anew in each round because an accepted "w" or "rw" in the round before has
        // emptied the file.
        Spit(At("m.txt"), "old");
        Name(At("m.txt"));
        ASSERT_EQ(0, Call(u"Open", {Xe_Variant(c.mode)}));
        EXPECT_EQ(c.opened, last.ToInteger());
        EXPECT_EQ(c.opened, file.GetFileObject()->IsOpen());
        EXPECT_EQ(c.after, Slurp(At("m.txt")));
        // Close answers 1 in the refused cases too, where no file was open.
        Call(u"Close", {});
        EXPECT_EQ(1, last.ToInteger());
    }
    // Without a name nothing opens; without a list nothing is even tried.
    Name("");
    Call(u"Open", {});
    EXPECT_EQ(0, last.ToInteger());
    EXPECT_EQ(0, CallWithout(u"Open"));
    EXPECT_EQ(XE_VAR_NULL, last.vt);
}

TEST_F(FileAccess, SettingTheNameAgainClosesTheFile) {
    Spit(At("a.txt"), "abc");
    OpenAs(At("a.txt"), u"r");
    // The same path is set on purpose: the file closes even though the name does not change.
    Name(At("a.txt"));
    EXPECT_EQ(0, file.GetFileObject()->IsOpen());
    Call(u"Read", {});
    EXPECT_EQ(XE_VAR_NULL, last.vt);
    // With an empty list Open falls back to a mode that reads and keeps the contents, and reading
    // starts at the first byte again.
    Call(u"Open", {});
    Call(u"Read", {});
    EXPECT_EQ("abc", Text());
}

TEST_F(FileAccess, UnicodeTextKeepsOneMarkAtTheStart) {
    OpenAs(At("u.txt"), u"w");
    // 1200 is UTF-16 with the low byte first. Two characters take 4 bytes and the mark FF FE takes
    // 2, which makes the 6 reported; the later "!" counts 2, as no mark goes with it.
    Call(u"Write", {Xe_Variant(u"h\u00e9"), Xe_Variant((LONG)-1), Xe_Variant((LONG)1200)});
    EXPECT_EQ(6, last.ToInteger());
    // A second write in the middle of the file adds its text alone.
    Call(u"Write", {Xe_Variant(u"!"), Xe_Variant((LONG)-1), Xe_Variant((LONG)1200)});
    EXPECT_EQ(2, last.ToInteger());
    EXPECT_EQ(std::string("\xFF\xFEh\0\xE9\0!\0", 8), Slurp(At("u.txt")));
    // Opens again over the file still open for writing, without Close or a new name. Read then
    // gets no code page, so the mark has to select UTF-16, and it must not show up in the text.
    Call(u"Open", {Xe_Variant(u"r")});
    Call(u"Read", {});
    EXPECT_EQ("h\xC3\xA9!", Text());
}

TEST_F(FileAccess, MarksAtTheStartChooseTheCodePage) {
    // A mark beats the code page asked for: EF BB BF C3 A9 gives one character although 1252 is
    // asked, and FF FE wins over "utf-8". Without a mark the argument decides, so E9 becomes
    // U+00E9 under 1252. Text ends at the first zero byte, which turns "ab", zero, "cd" into "ab".
    struct Case {
        std::string bytes;
        std::vector<Xe_Variant> args;
        const char* expected; // UTF-8; null for the null value
    } cases[] = {
        {"\xEF\xBB\xBF\xC3\xA9", {}, "\xC3\xA9"},
        {"\xEF\xBB\xBF\xC3\xA9", {Xe_Variant((LONG)-1), Xe_Variant((LONG)1252)}, "\xC3\xA9"},
        {"\xEF\xBB\xBF", {}, "\xEF\xBB\xBF"}, // the mark alone is the character
        {std::string("\xFF\xFE\x41\x00", 4), {Xe_Variant((LONG)4), Xe_Variant((LONG)1200)}, "A"},
        {std::string("\xFE\xFF\x00\x41\x00\xE9", 6), {}, "A\xC3\xA9"},
        {std::string("\xFF\xFE\xE9\x00", 4),
         {Xe_Variant((LONG)-1), Xe_Variant(u"utf-8")},
         "\xC3\xA9"},
        {"\xE9t\xE9", {Xe_Variant((LONG)-1), Xe_Variant((LONG)1252)}, "\xC3\xA9t\xC3\xA9"},
        {std::string("ab\0cd", 5), {Xe_Variant((LONG)-1), Xe_Variant((LONG)1252)}, "ab"},
        {"", {}, nullptr},
        // A size far beyond the file reads what is there.
        {"ten bytes!", {Xe_Variant((LONG)2000000000)}, "ten bytes!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Spit(At("b.txt"), c.bytes);
        OpenAs(At("b.txt"), u"r");
        Xe_VariantList list;
        for (const Xe_Variant& a : c.args) list.Add(a);
        // Calls the component directly, since the arguments sit in a vector and Call takes a
        // braced list. last is not cleared here and still holds the 1 from Open, so for the empty
        // file Read has to set the null itself.
        ASSERT_EQ(0, file.CallMethod(Xe_WString(u"Read"), &list, last));
        if (!c.expected) {
            EXPECT_EQ(XE_VAR_NULL, last.vt);
        } else {
            EXPECT_EQ(c.expected, Text());
        }
    }
    // Past the start the asked code page holds: the mark's bytes are text.
    Spit(At("b.txt"), "\xEF\xBB\xBF\xE9");
    OpenAs(At("b.txt"), u"r");
    // Offset 3 skips EF BB BF and leaves the single byte E9, which is a letter in 1252 but not
    // valid UTF-8 by itself. The expected letter therefore shows that the skipped mark no longer
    // counts.
    Call(u"Seek", {Xe_Variant(u"3"), Xe_Variant(u"BEGIN")});
    EXPECT_EQ(1, last.ToInteger());
    Call(u"Read", {Xe_Variant((LONG)-1), Xe_Variant((LONG)1252)});
    EXPECT_EQ("\xC3\xA9", Text());
}

TEST_F(FileAccess, EightBitWritesCountCodeUnits) {
    // The size is an upper limit: 2 of "abc" writes "ab", 10 stops at the 3 there are, and -1
    // takes the whole text. Zero writes nothing and reports 0, whereas an empty text reports -1.
    // In 1252 each of these characters takes one byte.
    struct Case {
        const WCHAR* text;
        LONG size;
        int written;
        const char* bytes;
    } cases[] = {
        {u"abc", 2, 2, "ab"},
        {u"abc", 10, 3, "abc"},
        {u"", -1, -1, ""},
        {u"a", 0, 0, ""},
        {u"\u00e9t\u00e9", -1, 3, "\xE9t\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        OpenAs(At("w.txt"), u"w");
        Call(u"Write", {Xe_Variant(c.text), Xe_Variant(c.size), Xe_Variant((LONG)1252)});
        EXPECT_EQ(c.written, last.ToInteger());
        // Closed before the file is read back, so that bytes still held in a buffer reach the
        // disk.
        Call(u"Close", {});
        EXPECT_EQ(c.bytes, Slurp(At("w.txt")));
    }
    // No file, or no value: nothing is written.
    Name("");
    Call(u"Write", {Xe_Variant(u"x")});
    EXPECT_EQ(-1, last.ToInteger());
    // A missing list is an argument error for Write, while Open accepts the same call with 0.
    EXPECT_EQ(kBadArgument, CallWithout(u"Write"));
}

TEST_F(FileAccess, BytesReadAndWriteAtThePosition) {
    Spit(At("d.bin"), std::string("0123456789ABCDEFGHIJ", 20));
    OpenAs(At("d.bin"), u"r");
    // From position 10 of 20 bytes a request for 100 returns the 10 that remain. The blob's length
    // tells how much was read, not the size asked for.
    Call(u"Seek", {Xe_Variant(u"10"), Xe_Variant(u"begin")});
    Call(u"ReadBinary", {Xe_Variant((LONG)100)});
    ASSERT_EQ(XE_VAR_BLOB, last.vt);
    EXPECT_EQ(10, last.GetBinary()->GetLength());
    EXPECT_EQ(0, memcmp("ABCDEFGHIJ", (const char*)*last.GetBinary(), 10));
    Call(u"Seek", {Xe_Variant(u"0"), Xe_Variant(u"BEGIN")});
    // A size of 0 gives the null value and not a blob of length zero, even though bytes are there
    // to read.
    Call(u"ReadBinary", {Xe_Variant((LONG)0)});
    EXPECT_EQ(XE_VAR_NULL, last.vt);

    OpenAs(At("e.bin"), u"wb");
    Xe_Variant block;
    // The length is passed because the block starts with a zero byte, which would end it if it
    // were taken as text.
    block.SetBinary(Xe_Buffer((const BYTE*)"\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10));
    Call(u"WriteBinary", {block, Xe_Variant((LONG)1000)});
    EXPECT_EQ(10, last.ToInteger());
    // A text value is written one byte for each of these characters, so size 2 of "xyz" adds "xy".
    // It lands behind the 10 bytes of the block, which gives the 12 compared below.
    Call(u"WriteBinary", {Xe_Variant(u"xyz"), Xe_Variant((LONG)2)});
    EXPECT_EQ(2, last.ToInteger());
    Call(u"Close", {});
    EXPECT_EQ(std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09xy", 12), Slurp(At("e.bin")));

    form.reports.clear();
    EXPECT_EQ(kBadArgument, Call(u"WriteBinary", {}));
    ASSERT_EQ(1u, form.reports.size());
    // The report carries the method's name and its usage text, and both are compared letter for
    // letter.
    EXPECT_EQ((std::vector<std::string>{"WriteBinary", "WriteBinary(buff,legnth)"}),
              form.reports[0].args);
}

TEST_F(FileAccess, SeekMovesFromEachOrigin) {
    Call(u"Seek", {Xe_Variant(u"0")});
    EXPECT_EQ(0, last.ToInteger()); // no file open
    Spit(At("s.txt"), "0123456789");
    OpenAs(At("s.txt"), u"r");
    Call(u"Seek", {Xe_Variant(u"2"), Xe_Variant(u"BEGIN")});
    // Without an origin the move counts from the current position: 2 from the start plus 5 gives
    // 7, where the digit 7 stands.
    Call(u"Seek", {Xe_Variant(u"5")});
    Call(u"Read", {Xe_Variant((LONG)1)});
    EXPECT_EQ("7", Text());
    // The origin's name is read in any case. Offset 0 from the end is position 10, a valid place
    // to stand, but nothing is left there and Read gives null.
    Call(u"Seek", {Xe_Variant(u"0"), Xe_Variant(u"eNd")});
    EXPECT_EQ(1, last.ToInteger());
    Call(u"Read", {});
    EXPECT_EQ(XE_VAR_NULL, last.vt);
    EXPECT_EQ(kBadArgument, CallWithout(u"Seek"));
}

TEST_F(FileAccess, PathOperationsNeverReplaceATarget) {
    Spit(At("src.txt"), "source");
    Spit(At("dst.txt"), "kept");
    Call(u"Copy", {Xe_Variant(W(At("src.txt"))), Xe_Variant(W(At("dst.txt")))});
    EXPECT_EQ(0, last.ToInteger());
    Call(u"Move", {Xe_Variant(W(At("src.txt"))), Xe_Variant(W(At("dst.txt")))});
    EXPECT_EQ(0, last.ToInteger());
    EXPECT_EQ("kept", Slurp(At("dst.txt")));
    EXPECT_EQ("source", Slurp(At("src.txt")));

    Call(u"Copy", {Xe_Variant(W(At("src.txt"))), Xe_Variant(W(At("copy.txt")))});
    EXPECT_EQ(1, last.ToInteger());
    EXPECT_EQ("source", Slurp(At("copy.txt")));
    Name(At("copy.txt"));
    // With one argument the source is the current FileName, here copy.txt, and the argument is the
    // target.
    Call(u"Move", {Xe_Variant(W(At("moved.txt")))});
    EXPECT_EQ(1, last.ToInteger());
    EXPECT_EQ("source", Slurp(At("moved.txt")));
    EXPECT_EQ(U8(W(At("copy.txt"))), U8(file.GetFileName())); // Move keeps the name

    // ReName takes the new name, also when the current file was another one.
    Name(At("dst.txt"));
    // With two arguments the first is the source. FileName was dst.txt, which takes no part in the
    // rename, and still changes to renamed.txt.
    Call(u"ReName", {Xe_Variant(W(At("moved.txt"))), Xe_Variant(W(At("renamed.txt")))});
    EXPECT_EQ(1, last.ToInteger());
    EXPECT_EQ(U8(W(At("renamed.txt"))), U8(file.GetFileName()));
    // Onto an existing file it fails and the name stays.
    Call(u"ReName", {Xe_Variant(W(At("dst.txt")))});
    EXPECT_EQ(0, last.ToInteger());
    EXPECT_EQ(U8(W(At("renamed.txt"))), U8(file.GetFileName()));
    EXPECT_EQ("kept", Slurp(At("dst.txt")));

    // With no current name a single argument leaves these methods without a source, which is an
    // argument error. An empty source passed explicitly, as in the last call, counts as given and
    // simply fails with 0.
    Name("");
    for (const WCHAR* m : {u"Copy", u"Move", u"ReName"})
        EXPECT_EQ(kBadArgument, Call(m, {Xe_Variant(W(At("x")))})) << U8(m);
    EXPECT_EQ(kBadArgument, Call(u"Copy", {}));
    Call(u"Copy", {Xe_Variant(u""), Xe_Variant(W(At("x")))});
    EXPECT_EQ(0, last.ToInteger());
}

TEST_F(FileAccess, LengthExistenceAndDeletion) {
    Spit(At("five.txt"), "12345");
    // For GetLength a failure shows twice, as -1 returned by the call and -1 in the result. A
    // folder counts as no file, just like a path that does not exist.
    struct Case {
        std::string path;
        LONG returned;
        double length;
    } cases[] = {
        {At("five.txt"), 0, 5},
        {At("none.txt"), -1, -1},
        {"", -1, -1},
        {dir, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.returned, Call(u"GetLength", {Xe_Variant(W(c.path))}));
        EXPECT_EQ(c.length, last.ToDouble());
    }
    EXPECT_EQ(kBadArgument, Call(u"GetLength", {})); // no name to fall back to
    Call(u"IsExistFile", {Xe_Variant(W(dir))});
    EXPECT_EQ(0, last.ToInteger());
    // Without an argument or a current name this method returns 0 and a null result, where
    // GetLength reports a bad argument.
    EXPECT_EQ(0, Call(u"IsExistFile", {}));
    EXPECT_EQ(XE_VAR_NULL, last.vt);

    // A file another component holds open for writing still exists.
    Xe_ComFile writer;
    // A second component on the same form keeps held.txt open, so the existence check has to work
    // without exclusive access to the file.
    writer.InitObject(&form, u"XeComFile");
    const Xe_NamedStrList none;
    ASSERT_EQ(0, writer.CreateComponent(u"f2", &none, nullptr, 11, 0));
    ASSERT_EQ(0, Put(writer, u"FileName", W(At("held.txt"))));
    Xe_VariantList mode;
    mode.Add(Xe_Variant(u"w"));
    Xe_Variant opened;
    writer.CallMethod(Xe_WString(u"Open"), &mode, opened);
    ASSERT_EQ(1, opened.ToInteger());
    Call(u"IsExistFile", {Xe_Variant(W(At("held.txt")))});
    EXPECT_EQ(1, last.ToInteger());
    writer.OnDestroyComponent();

    Name(At("five.txt"));
    // Delete takes the current FileName and leaves it set, so the next IsExistFile asks about the
    // same path and now answers 0.
    Call(u"Delete", {});
    EXPECT_EQ(1, last.ToInteger());
    Call(u"IsExistFile", {});
    EXPECT_EQ(0, last.ToInteger());
}

TEST_F(FileAccess, RemoveDirTakesContentsOnlyWhenAskedAndNeverFollowsLinks) {
    const std::string outside = At("outside");
    ASSERT_EQ(0, mkdir(outside.c_str(), 0700));
    Spit(outside + "/keep.txt", "keep");
    const std::string tree = At("tree");
    // Neither tree nor sub exists yet, so MakeDir has to create the missing parents as well.
    Call(u"MakeDir", {Xe_Variant(W(tree + "/sub/deeper"))});
    ASSERT_EQ(1, last.ToInteger());
    Spit(tree + "/sub/a.txt", "a");
    ASSERT_EQ(0, symlink(outside.c_str(), (tree + "/sub/link").c_str()));
    ASSERT_EQ(0, symlink((outside + "/keep.txt").c_str(), (tree + "/filelink").c_str()));

    // None of these texts counts as true, so the folder with contents is refused, just as when the
    // flag is left out. Accepted below are "tRuE", in any case, and "1".
    for (const WCHAR* with : {u"", u"yes", u"0", u"true1"}) {
        Call(u"RemoveDir", {Xe_Variant(W(tree)), Xe_Variant(with)});
        EXPECT_EQ(0, last.ToInteger()) << U8(with);
    }
    Call(u"RemoveDir", {Xe_Variant(W(tree))});
    EXPECT_EQ(0, last.ToInteger());
    Call(u"RemoveDir", {Xe_Variant(W(tree)), Xe_Variant(u"tRuE")});
    EXPECT_EQ(1, last.ToInteger());
    EXPECT_NE(0, access(tree.c_str(), F_OK));
    // The tree held a link to this folder and one to this very file. Both went with the tree, and
    // what they point to has to remain.
    EXPECT_EQ("keep", Slurp(outside + "/keep.txt"));

    // A link named itself goes as a link.
    ASSERT_EQ(0, symlink(outside.c_str(), At("direct").c_str()));
    // Even with the flag for contents set, removing the link must not empty the folder behind it.
    Call(u"RemoveDir", {Xe_Variant(W(At("direct"))), Xe_Variant(u"1")});
    EXPECT_EQ(1, last.ToInteger());
    EXPECT_EQ("keep", Slurp(outside + "/keep.txt"));
    Call(u"RemoveDir", {Xe_Variant(W(outside + "/"))});
    EXPECT_EQ(0, last.ToInteger()); // not empty
}

TEST_F(FileAccess, WrongArgumentCountsAreReportedWithTheId) {
    struct Case {
        const WCHAR* method;
        const char* name;
    } cases[] = {{u"RemoveDir", "RemoveDir"}, {u"AliasToRealPath", "AliasToRealPath"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reports.clear();
        EXPECT_EQ(kBadArgument, CallWithout(c.method));
        // A missing list is too few and three values are too many for either method. Each of the
        // two calls makes a report of its own, hence the 2 expected below.
        EXPECT_EQ(kBadArgument,
                  Call(c.method, {Xe_Variant(u"a"), Xe_Variant(u"b"), Xe_Variant(u"c")}));
        ASSERT_EQ(2u, form.reports.size());
        EXPECT_EQ(kBadArgument, form.reports[0].code);
        EXPECT_EQ((std::vector<std::string>{"f1", c.name}), form.reports[0].args);
    }
    // Turning the log off silences the report, but the caller still gets the error code.
    form.log = 0;
    form.reports.clear();
    EXPECT_EQ(kBadArgument, CallWithout(u"RemoveDir"));
    EXPECT_TRUE(form.reports.empty());
    EXPECT_EQ(kBadArgument, CallWithout(u"MakeDir"));
}

TEST_F(FileAccess, AliasesExpandAsTheFormExpandsThem) {
    const Xe_WString kestrova = form.AliasToRealPath(Xe_WString(u"%KESTROVA%"));
    ASSERT_FALSE(kestrova.IsEmpty());
    for (const WCHAR* path : {u"%system%drivers/etc", u"%KESTROVA%a.txt", u"%NOSUCH%\\a.txt",
                              u"/data/x.txt", u"%USERAPP%logs/"}) {
        SCOPED_TRACE(U8(path));
        ASSERT_EQ(0, Call(u"AliasToRealPath", {Xe_Variant(path)}));
        EXPECT_EQ(U8(form.AliasToRealPath(Xe_WString(path))), Text());
    }
    // A relative name lands under the system's own folder.
    Call(u"AliasToRealPath", {Xe_Variant(u"notes/a.txt")});
    EXPECT_EQ(U8(kestrova) + "notes/a.txt", Text());
    Call(u"AliasToRealPath", {Xe_Variant(u"/data/x.txt")});
    EXPECT_EQ("/data/x.txt", Text());
}

// What the system answers for a folder, with a final "/".
std::string SystemFolder(int csidl) {
    std::string folder = U8(Xe_PathAliasSource().GetSpecialFolder(csidl));
    // An empty answer stays empty, so that the callers' ASSERT_FALSE checks notice a folder the
    // system did not give; a lone "/" would hide that.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

TEST_F(FileAccess, AliasesGiveTheSystemsFoldersJoinedWithOneSlash) {
    const std::string system = SystemFolder(0x25), local = SystemFolder(0x1c);
    const std::string user = U8(Xe_PathAliasSource().GetUserName());
    ASSERT_FALSE(system.empty());
    ASSERT_FALSE(local.empty());
    ASSERT_FALSE(user.empty());
    const std::string home = local + "Pellmora/Kestrova330U/";
    // A replaced alias is set off by exactly one slash on each side, whether the text has one or
    // not: "/data%USER%x.txt" and "/data/%USER%/x.txt" end up alike. An unknown alias vanishes
    // together with the backslash behind it, a single percent sign stays as it is, and a result
    // that is not absolute goes under home.
    struct Case {
        const WCHAR* path;
        std::string expected;
    } cases[] = {
        {u"%system%drivers/etc", system + "drivers/etc"},
        {u"%SYSTEM%", system},
        {u"/data/%USER%/x.txt", "/data/" + user + "/x.txt"},
        {u"/data%USER%x.txt", "/data/" + user + "/x.txt"},
        {u"%NOSUCH%\\a.txt", home + "a.txt"},
        {u"%KESTROVA%", home},
        {u"notes/a.txt", home + "notes/a.txt"},
        {u"%USER%", home + user + "/"},
        {u"50%off.txt", home + "50%off.txt"},
        {u"/data/x.txt", "/data/x.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.path));
        ASSERT_EQ(0, Call(u"AliasToRealPath", {Xe_Variant(c.path)}));
        EXPECT_EQ(c.expected, Text());
    }
}

TEST_F(FileAccess, TheRunPathFollowsTheModeAndASelfReferenceEnds) {
    form.settings[u"ExecPath"] = u"/opt/run";
    form.settings[u"SExecPath"] = u"/opt/sim";
    // The mode outlives this test, so it is saved here and put back once both paths have been
    // checked.
    const int mode = IsRealMode();
    SetRealMode(1);
    Call(u"AliasToRealPath", {Xe_Variant(u"%EXECPATH%x")});
    EXPECT_EQ("/opt/run/x", Text());
    SetRealMode(0);
    Call(u"AliasToRealPath", {Xe_Variant(u"%EXECPATH%x")});
    EXPECT_EQ("/opt/sim/x", Text());
    SetRealMode(mode);

    // A setting naming its own alias would expand for ever: the expansion stops, and
    // what it gives stays a bounded path under the setting's folder.
    form.settings[u"ExecPath"] = u"/r/%EXECPATH%";
    // Both settings refer to themselves, because the restored mode may be either one and decides
    // which of them is read.
    form.settings[u"SExecPath"] = u"/r/%EXECPATH%";
    ASSERT_EQ(0, Call(u"AliasToRealPath", {Xe_Variant(u"%EXECPATH%")}));
    EXPECT_EQ(0u, Text().rfind("/r/", 0));
    // One round can add "/r/" and a joining slash, four characters, so the length is bounded by
    // four times the number of rounds, with two more as slack.
    EXPECT_LT(Text().size(), 4u * (XE_PATH_ALIAS_ROUNDS + 2));
}

// The system's folders, with the roaming and local data folders left out.
class ProfileOnly : public Xe_FileAliasSource {
public:
    ProfileOnly() : Xe_FileAliasSource(nullptr) {}
    Xe_WString GetSpecialFolder(int csidl) override {
        // 0x28 is the profile folder in the shell's numbering. An empty answer for every other
        // folder forces the expansion onto its fallbacks.
        return csidl == 0x28 ? Xe_WString(u"/home/ann") : Xe_WString();
    }
    Xe_WString GetShellFolderValue(const WCHAR*) override { return Xe_WString(); }
    Xe_WString GetUserName() override { return Xe_WString(u"ann"); }
    int IsAfterVista() override { return vista; }
    int vista = 1;
};

TEST(FileAliases, WithoutTheRoamingFolderTheProfileGivesWindowsOwnName) {
    // The roaming and local folders are built from the profile, /home/ann. %PROGRAMS% is built
    // from the user name instead and so begins with /Users/ann.
    ProfileOnly source;
    EXPECT_EQ("/home/ann/AppData/Roaming/",
              U8(Xe_ExpandPathAlias(Xe_WString(u"%APPDATAROM%"), source)));
    EXPECT_EQ("/home/ann/AppData/Local/x",
              U8(Xe_ExpandPathAlias(Xe_WString(u"%APPDATA%x"), source)));
    // Without the registry's and the shell's programs folder: the start menu's.
    EXPECT_EQ("/Users/ann/Start Menu/Programs/",
              U8(Xe_ExpandPathAlias(Xe_WString(u"%PROGRAMS%"), source)));
    source.vista = 0;
    EXPECT_EQ("/home/ann/Application Data/",
              U8(Xe_ExpandPathAlias(Xe_WString(u"%APPDATAROM%"), source)));
    // The platform's own expansion keeps the spelling its settings were stored under.
    EXPECT_EQ("AppData/Romaing/", U8(Xe_PathAliasSource().GetRoamingBelowProfile()));
}

TEST_F(FileAccess, SavesPositionAndNameAndEmptiesThemForDefaults) {
    Name(At("saved.txt"));
    Xe_NamedStrList saved;
    // FindId gives a negative number for a name that is not in the list, so the checks below tell
    // a saved property from one left out.
    file.OnReqCache(saved);
    const int at = saved.FindId(u"FileName");
    ASSERT_GE(at, 0);
    EXPECT_EQ(U8(W(At("saved.txt"))), U8(saved.Str(at)));
    EXPECT_LT(saved.FindId(u"Left"), 0);
    file.OnDefaultProperty();
    EXPECT_TRUE(file.GetFileName().IsEmpty());
}

} // namespace
