// ExecProcEx's command line, the program name at its head, the argument vector
// and the search for a program by name in folders made for each case.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <xeport/utf.h>

#include "plugins/XeKvpApi/Xe_KvpCommandLine.h"
#include "xe_temp_dir.h"

namespace {

std::string U8(const std::u16string& s) {
    return xeport::Utf16ToUtf8(s);
}

TEST(KvpCommandLine, TheArgumentLineStandsWhenItNamesTheProgram) {
    struct Case {
        const char16_t* program;
        const char16_t* line;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"notepad.exe", u"notepad.exe x.txt", u"notepad.exe x.txt"},
        {u"C:\\Windows\\notepad.exe", u"-v", u"\"C:\\Windows\\notepad.exe\" -v"},
        {u"/usr/bin/argecho", u"ARGECHO x", u"ARGECHO x"},
        {u"argecho", u"argechoes x", u"\"argecho\" argechoes x"},
        {u"argecho", u"'argecho' x", u"'argecho' x"},
        {u"argecho", u"\"/bin/argecho\"", u"\"/bin/argecho\""},
        {u"argecho", u"\"/bin/argecho\"x", u"\"argecho\" \"/bin/argecho\"x"},
        {u"argecho", u"run argecho", u"run argecho"},
        // The search goes on behind an occurrence that is followed by anything else.
        {u"argecho", u"argechox argecho y", u"argechox argecho y"},
        {u"argecho", u"", u"\"argecho\" "},
        {u"a/b\\tool", u"tool -q", u"tool -q"},
        {u"a/b\\tool", u"tool\t-q", u"\"a/b\\tool\" tool\t-q"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(c.expected), U8(xekvp::CommandLineFor(c.program, c.line))) << U8(c.line);
    EXPECT_EQ("tool", U8(xekvp::ProgramFileName(u"C:\\x/y\\tool")));
    EXPECT_EQ("", U8(xekvp::ProgramFileName(u"C:\\x\\")));
}

TEST(KvpCommandLine, TheProgramNameAndTheArgumentsAfterIt) {
    struct Case {
        const char16_t* line;
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {u"argecho x.txt", "argecho", {"x.txt"}},
        {u"\"/a b/argecho\" -v \"two words\"", "/a b/argecho", {"-v", "two words"}},
        {u"\"unclosed -v", "unclosed -v", {}},
        {u"tab\tseparated  x", "tab", {"separated", "x"}},
        {u"", "", {}},
        {u"   ", "", {}},
        // A backslash before a quote in an argument, as a Windows program reads it.
        {u"p a\\\"b \"c d\"", "p", {"a\"b", "c d"}},
    };
    for (const Case& c : cases) {
        const xekvp::Launch l = xekvp::LaunchFor(c.line);
        EXPECT_EQ(c.name, U8(l.name)) << U8(c.line);
        std::vector<std::string> args;
        for (const std::u16string& a : l.args) args.push_back(U8(a));
        EXPECT_EQ(c.args, args) << U8(c.line);
    }
    // A NUL ends the line.
    const std::u16string withNul(u"a b\0c d", 7);
    const xekvp::Launch l = xekvp::LaunchFor(withNul);
    EXPECT_EQ("a", U8(l.name));
    ASSERT_EQ(1u, l.args.size());
    EXPECT_EQ("b", U8(l.args[0]));
}

class KvpSearch : public ::testing::Test {
protected:
    void SetUp() override {
        root = temp.Path();
        ASSERT_FALSE(root.empty());
        for (const char* d : {"/path1", "/path2", "/cur", "/cur/sub", "/cur/rel"})
            std::filesystem::create_directories(root + d);
    }
    void File(const std::string& rel, bool executable) {
        std::ofstream(root + rel) << "#!/bin/true\n";
        ::chmod((root + rel).c_str(), executable ? 0755 : 0644);
    }
    std::string Find(const std::string& program, const std::string& path) {
        xekvp::Places places = xekvp::ProcessPlaces();
        places.path = xeport::Utf8ToUtf16(path);
        places.current = xeport::Utf8ToUtf16(root + "/cur");
        const std::u16string found = xekvp::FindProgram(xeport::Utf8ToUtf16(program), places);
        return found.empty() ? "<none>" : U8(found).substr(0, root.size()) == root
                                              ? U8(found).substr(root.size())
                                              : U8(found);
    }
    XeTempDir temp;
    std::string root;
};

TEST_F(KvpSearch, PathRanksBeforeTheCurrentFolder) {
    File("/path2/tool", true);
    File("/cur/tool", true);
    File("/path1/data", false);
    File("/cur/data", true);
    File("/cur/sub/inner", true);
    File("/cur/rel/relative", true);
    const std::string path = root + "/missing::" + root + "/path1:" + root + "/path2/";
    EXPECT_EQ("/path2/tool", Find("tool", path));
    // A file that cannot run is passed over.
    EXPECT_EQ("/cur/data", Find("data", path));
    EXPECT_EQ("/cur/tool", Find("tool", ""));
    EXPECT_EQ("<none>", Find("nothing", path));
    EXPECT_EQ("<none>", Find("", path));
    // A path is not searched: taken from the current folder when relative, "\"
    // read as "/".
    EXPECT_EQ("/cur/sub/inner", Find("sub\\inner", path));
    EXPECT_EQ("<none>", Find("sub/tool", path));
    EXPECT_EQ("/path2/tool", Find(root + "\\path2\\tool", ""));
    // A relative folder of PATH is taken from the current folder.
    EXPECT_EQ("/cur/rel/relative", Find("relative", "rel"));
}

} // namespace
