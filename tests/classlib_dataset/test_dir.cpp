/*
 * Runs Xe_Dir against real files, each test that touches the disk having a XeTempDir of its own;
 * the path-text test works on literals alone. Xe_Dir gets its paths as wide text from WPath, while
 * the POSIX calls that set up or check the disk take the narrow Path. Steps inside a test build on
 * the tree or dataset that earlier steps left, so their order matters.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "XeClassLib/Xe_Dir.h"
#include "xe_ds_test.h"
#include "xe_temp_dir.h"

TEST(Dir, ExistMakeRemoveMove) {
    XeTempDir tmp;
    tmp.Put("file.txt", "abc");
    EXPECT_EQ(Xe_Dir::IsExist(tmp.WPath() + u"/"), 1);
    EXPECT_EQ(Xe_Dir::IsExist(tmp.WPath() + u"\\"), 1);
    EXPECT_EQ(Xe_Dir::IsDir(tmp.WPath("file.txt")), 0);
    EXPECT_EQ(Xe_Dir::IsExist(u""), 0);
    EXPECT_EQ(Xe_Dir::IsExist(nullptr), 0);
    // With 0 a missing parent makes the call fail: "x" does not exist, so "x/y" is not made. With
    // 1 the whole chain a, b, c is created, and backslashes separate as slashes do.
    EXPECT_EQ(Xe_Dir::MakeDir(tmp.WPath("x/y"), 0), 0);
    EXPECT_EQ(Xe_Dir::MakeDir(tmp.WPath() + u"\\a\\b\\c", 1), 1);
    EXPECT_EQ(Xe_Dir::IsDir(tmp.WPath("a/b/c")), 1);
    // A directory that is already there counts as success.
    EXPECT_EQ(Xe_Dir::MakeDir(tmp.WPath("a"), 1), 1);
    // Only an empty directory goes.
    EXPECT_EQ(Xe_Dir::DelDir(tmp.WPath("a")), 0);
    EXPECT_EQ(Xe_Dir::DelDir(tmp.WPath("a/b/c")), 1);
    EXPECT_EQ(Xe_Dir::IsExist(tmp.WPath("a/b/c")), 0);
    // By now "a" holds only "b", and a move takes the contents along, unlike DelDir, which refused
    // the same directory.
    EXPECT_EQ(Xe_Dir::MoveDir(tmp.WPath("a"), tmp.WPath("moved")), 1);
    EXPECT_EQ(Xe_Dir::IsDir(tmp.WPath("moved/b")), 1);
    EXPECT_EQ(Xe_Dir::MoveDir(tmp.WPath("none"), tmp.WPath("x")), 0);
}

TEST(Dir, ListingIntoADataset) {
    XeTempDir tmp;
    tmp.Put("one.txt", "12345");
    tmp.Put("two.dat", "");
    ::mkdir(tmp.Path("sub").c_str(), 0755);
    ::chmod(tmp.Path("two.dat").c_str(), 0444);
    Xe_Dataset d;
    // An unrelated column and row, with update tracking on, show that the listing replaces the
    // dataset's layout and rows instead of adding to them.
    d.AddColumn(u"old", XE_COL_INT, 0, 1);
    d.AppendRow(0);
    d.SetUpdate(1);
    // "*.*" also takes "sub", which has no dot, hence 3.
    EXPECT_EQ(Xe_Dir::GetFileList(tmp.WPath(), &d, u"*.*"), 3);
    ASSERT_EQ(d.GetNormalCount(), 11);
    EXPECT_EQ(d.GetColIndex(u"old"), -1);
    EXPECT_EQ(d.GetColInfo(d.GetColIdxByOrder(0))->m_nSize, 260);
    EXPECT_EQ(d.GetColInfo(d.GetColIdxByOrder(0))->m_nFlags, 3);
    EXPECT_EQ(d.GetColIdxByOrder(10), d.GetColIndex(u"ATTR_DIRECTORY"));
    // Rows are matched by name because no listing order is assumed; the final count of 3 catches a
    // missing or misspelt name.
    int seen = 0;
    for (int r = 0; r < d.GetRowCount(); ++r) {
        EXPECT_EQ(d.GetRowType(r), XE_ROW_INSERT);
        const std::u16string name = Text(d.GetColumn(r, u"FILE_NAME"));
        EXPECT_EQ(Text(d.GetColumn(r, u"SHORT_FILE_NAME")), name);
        EXPECT_EQ(d.GetColumn(r, u"UPDATE_DATE")->vt, XE_VAR_DATE);
        const int dir = d.GetColumn(r, u"ATTR_DIRECTORY")->ToInteger();
        const int ro = d.GetColumn(r, u"ATTR_READONLY")->ToInteger();
        const double size = d.GetColumn(r, u"FILE_SIZE")->ToDouble();
        EXPECT_EQ(d.GetColumn(r, u"FILE_SIZE")->vt, XE_VAR_DECIMAL);
        if (name == u"sub") {
            EXPECT_EQ(dir, 1);
            EXPECT_EQ(size, 0.0);
            EXPECT_EQ(d.GetColumn(r, u"ATTR_ARCHIVE")->ToInteger(), 0);
            ++seen;
        } else if (name == u"one.txt") {
            EXPECT_EQ(dir, 0);
            EXPECT_EQ(size, 5.0);
            EXPECT_EQ(ro, 0);
            EXPECT_EQ(d.GetColumn(r, u"ATTR_ARCHIVE")->ToInteger(), 1);
            ++seen;
        } else if (name == u"two.dat") {
            EXPECT_EQ(ro, 1);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(Xe_Dir::GetFileList(tmp.WPath(), &d, u"*.TXT"), 1);
    // A directory that cannot be listed gives -1, distinct from 0 for no match.
    EXPECT_EQ(Xe_Dir::GetFileList(tmp.WPath("missing"), &d, u"*"), -1);
}

TEST(Dir, ListingIntoAStringListAndExtensions) {
    XeTempDir tmp;
    for (const char* n : {"a.jpg", "b.GIF", "c.Jpg", "d.png", "e", "f.tar.gz"}) tmp.Put(n, "x");
    Xe_WStrList all;
    // "e" is left out: here the dot in the pattern must be present in the name.
    EXPECT_EQ(Xe_Dir::GetFileList(tmp.WPath(), all, u"?.*"), 5);
    Xe_WStrList pics;
    EXPECT_EQ(Xe_Dir::GetList(tmp.WPath(), pics, u"JPG;gif"), 3);
    EXPECT_EQ(pics.Find(u"d.png"), -1);
    EXPECT_EQ(pics.Find(u"e"), -1);
    Xe_WStrList tar;
    // The extension runs from the first dot, so "f.tar.gz" answers to "tar.gz" and not to "gz".
    EXPECT_EQ(Xe_Dir::GetList(tmp.WPath(), tar, u"gz"), 0);
    EXPECT_EQ(Xe_Dir::GetList(tmp.WPath(), tar, u"tar.gz"), 1);
    Xe_WStrList every;
    EXPECT_EQ(Xe_Dir::GetList(tmp.WPath(), every, nullptr), 6);
    EXPECT_EQ(Xe_Dir::GetList(tmp.WPath("nope"), every, nullptr), -1);
}

TEST(Dir, FullPathsAndPropertyPaths) {
    const struct {
        const char16_t* path;
        int full;
    } cases[] = {{u"c:\\x", 1}, {u"\\x", 1},   {u"/x", 1},      {u"http://h/p", 1},
                 {u"h.com/x", 1}, {u"./x", 0}, {u"../x", 0},    {u"dir/x", 0},
                 {u"name", 0},  {u".\\x", 0}, {u"a:/b", 1}};
    for (const auto& c : cases) {
        Xe_WString p(c.path);
        EXPECT_EQ(Xe_Dir::Is_FullPath(p), c.full) << std::string(c.path, c.path + 0);
    }
    // Only the listed names are rebased: "a" is relative and gets the base, "b" is already full,
    // and "c" is not listed.
    EXPECT_EQ(Str(Xe_Dir::Convert_DirectoryProp_to_FullPath(u"a=img;b=c:\\data;c=x", u"a;b",
                                                            u"c:\\app", 0)),
              u"a=c:\\app\\img;b=c:\\data;c=x;");
    EXPECT_EQ(Str(Xe_Dir::Convert_DirectoryProp_to_FullPath(u"a=img;b=c:\\data;c=x", u"a;b",
                                                            u"c:\\app", 1)),
              u"a=\"c:\\app\\img\";b=\"c:\\data\";c=\"x\";");
    // Names match without regard to case, blanks are trimmed, entries lacking a name or a value
    // are dropped, and the separator added follows the base's style.
    EXPECT_EQ(Str(Xe_Dir::Convert_DirectoryProp_to_FullPath(u" a=img ;=x;y= ", u"A", u"/srv", 0)),
              u"a=/srv/img;");
    EXPECT_EQ(Str(Xe_Dir::Convert_DirectoryProp_to_FullPath(u" p=1 ", u"", u"/b", 0)), u"p=1");
}

TEST(Dir, NewDirectoriesKeepTheCreationMask) {
    XeTempDir tmp;
    // The mask belongs to the whole process, so it is put back before the ASSERT below can leave
    // the test early.
    const mode_t old = ::umask(022);
    EXPECT_EQ(Xe_Dir::MakeDir(tmp.WPath("m")), 1);
    ::umask(old);
    struct stat st;
    ASSERT_EQ(::stat(tmp.Path("m").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0002, 0u);
}
