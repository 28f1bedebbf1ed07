// Desktop Entry files: arguments quoted and escaped so that a desktop's reader gets
// them back whole; texts no entry can carry refused.
#include <xeport/desktopentry.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Returns the raw value of the Exec line, with its escapes still in place, or an empty string when
// there is none. The line break in the search text ties the match to a line start, so a key that
// merely ends in Exec= is not taken.
std::string ExecOf(const std::string& text) {
    const size_t at = text.find("\nExec=");
    if (at == std::string::npos) return std::string();
    // The match is 6 characters long, and the search for the line's end starts one past its
    // leading line break so as not to find that one again. For "A\nExec=/k\n" the match is at 1
    // and the end at 9, which gives a length of 9 - 1 - 6 = 2.
    return text.substr(at + 6, text.find('\n', at + 1) - at - 6);
}

// Sends argument lists through the writer and then the reader, so a change to the quoting rules on
// one side alone fails here.
TEST(DesktopEntry, ArgumentsComeBackWhole) {
    // The lists mix plain paths with blanks, quotes, shell characters, an empty argument and a
    // literal "%f", which must come back as text and not be taken for a field code.
    const std::vector<std::vector<std::string>> cases = {
        {"/opt/k/Kestrova330"},
        {"/opt/my programs/k", "-K", "Demo;0"},
        {"/k", "a b", "\"q\"", "x;rm -rf y", "$HOME", "`id`", "100%", "%f", "back\\slash", ""},
        {"/k", "tab\tand\nline", "'single'", "a=b", "~user", "#x", "(y)", "*?"},
        {"/k", "\\\\", "\\\"", "ünïcödé"},
    };
    for (const auto& exec : cases) {
        xeport::DesktopEntry e;
        e.exec = exec;
        std::string text;
        ASSERT_TRUE(xeport::DesktopEntryText(e, text));
        std::vector<std::string> back;
        ASSERT_TRUE(xeport::DesktopExecArguments(ExecOf(text), back)) << ExecOf(text);
        EXPECT_EQ(exec, back) << ExecOf(text);
        // One entry per line: no raw line break inside a value.
        EXPECT_EQ(std::string::npos, ExecOf(text).find('\n'));
    }
}

TEST(DesktopEntry, TextsNoEntryCanCarryAreRefused) {
    xeport::DesktopEntry e;
    std::string text;
    EXPECT_FALSE(xeport::DesktopEntryText(e, text)); // no program
    // The literal is split because a hex escape takes in all hex digits that follow: "\x01b" would
    // be one character.
    e.exec = {"/k", std::string("a\x01" "b")};
    EXPECT_FALSE(xeport::DesktopEntryText(e, text));
    e.exec = {"/k"};
    // These bytes are not valid UTF-8. The program was made valid just before, so the name is the
    // sole cause of the refusal.
    e.name = "\xFF\xFE";
    EXPECT_FALSE(xeport::DesktopEntryText(e, text));
    // Unlike the control character above, a leading space and a line break have escapes, \s and
    // \n, so this name is accepted.
    e.name = " leading\nand line";
    ASSERT_TRUE(xeport::DesktopEntryText(e, text));
    EXPECT_NE(std::string::npos, text.find("\nName=\\sleading\\nand line\n"));
    std::vector<std::string> argv;
    EXPECT_FALSE(xeport::DesktopExecArguments("\"open", argv));
    EXPECT_FALSE(xeport::DesktopExecArguments("a$b", argv)); // reserved outside quotes
    EXPECT_TRUE(xeport::DesktopExecArguments("k %U", argv)); // field codes stand for nothing
    // The same vector went through two failed parses, so this also shows that nothing from them is
    // left in front of "k".
    EXPECT_EQ(std::vector<std::string>{"k"}, argv);
}

// The environment must name an existing folder in XDG_RUNTIME_DIR. No name is set in the entry,
// yet a Name line is expected: the file's stem and the program's file name are both "k".
TEST(DesktopEntry, WrittenWholeAsALauncher) {
    const std::string folder = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = folder + "/k.desktop";
    xeport::DesktopEntry e;
    e.exec = {"/opt/k"};
    e.path = "/opt";
    e.icon = "/opt/k.png";
    e.comment = "Kestrova";
    ASSERT_TRUE(xeport::WriteDesktopEntry(path, e));
    std::ifstream in(path);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("[Desktop Entry]\nType=Application\nVersion=1.0\nName=k\nComment=Kestrova\n"
              "Exec=/opt/k\nPath=/opt\nIcon=/opt/k.png\n",
              text);
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    // The entry gets execute bits, unlike the MIME package further down, which is expected with
    // 0644.
    EXPECT_EQ(0755u, st.st_mode & 0777);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(std::string::npos, entry.path().string().find(".new-")); // nothing left behind
    e.exec = {"/k", "\x02"};
    // The text is refused before a file appears under the final name, which the next check
    // confirms.
    EXPECT_FALSE(xeport::WriteDesktopEntry(folder + "/bad.desktop", e));
    EXPECT_FALSE(std::filesystem::exists(folder + "/bad.desktop"));
}

TEST(DesktopEntry, DocumentOpenersAndTheirMimeTypes) {
    xeport::DesktopEntry e;
    e.name = "Opener";
    e.exec = {"/opt/my apps/open"};
    e.takesFile = true;
    e.mimeTypes = {"application/x-k", "text/xml"};
    e.noDisplay = true;
    std::string text;
    ASSERT_TRUE(xeport::DesktopEntryText(e, text));
    // The path needs quotes for its blank, while the %f added for takesFile has to stay outside
    // them to work as a field code.
    EXPECT_NE(std::string::npos, text.find("Exec=\"/opt/my apps/open\" %f\n"));
    EXPECT_NE(std::string::npos, text.find("MimeType=application/x-k;text/xml;\n"));
    EXPECT_NE(std::string::npos, text.find("NoDisplay=true\n"));
    // One type without a slash makes the whole entry fail; it is not dropped from the list.
    e.mimeTypes = {"no slash"};
    EXPECT_FALSE(xeport::DesktopEntryText(e, text));

    xeport::MimeTypeInfo m;
    m.type = "application/x-k";
    m.comment = "K & co";
    m.subClassOf = "application/xml";
    m.globs = {"*.k", "*.k2"};
    ASSERT_TRUE(xeport::MimePackageText(m, text));
    EXPECT_NE(std::string::npos, text.find("<mime-type type=\"application/x-k\">"));
    EXPECT_NE(std::string::npos, text.find("<comment>K &amp; co</comment>"));
    EXPECT_NE(std::string::npos, text.find("<sub-class-of type=\"application/xml\"/>"));
    EXPECT_NE(std::string::npos, text.find("<glob pattern=\"*.k2\"/>"));
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/k.xml";
    ASSERT_TRUE(xeport::WriteMimePackage(path, m));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 0777);
    // Just the type changes here; the comment, parent and globs are those accepted above. Markup
    // characters, an empty half and a second slash are each refused.
    for (const char* bad : {"a/b\"", "x<y/z", "/z", "a/", "a/b/c"}) {
        m.type = bad;
        EXPECT_FALSE(xeport::MimePackageText(m, text)) << bad;
    }
}

} // namespace
