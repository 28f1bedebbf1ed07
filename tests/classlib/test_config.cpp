/*
 * Runs Xe_Config through its text file form, its binary stream form and direct edits in memory.
 * Most checks turn the whole object into one string with Dump and compare that, so section order,
 * item order and the stored case of ids are checked along with the values. FillSample and
 * kSampleDump belong together: the first builds the sample and the second is its expected dump, so
 * a change to one needs the same change to the other. Tests that touch files take a ConfigTest
 * fixture with a temporary directory; the plain tests at the end need no disk.
 */
#include <string>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_Config.h"
#include "xe_temp_dir.h"

namespace {

std::string U8(const Xe_WString& s) {
    return XeUtf8(s);
}

// GetItem returns null for a missing item; this overload turns that into visible text, so a failed
// lookup shows as a mismatch instead of a null dereference.
std::string U8(const Xe_WString* s) {
    return s ? XeUtf8(*s) : std::string("<null>");
}

// Every section as "[id]k=v;k=v;" in list order.
std::string Dump(const Xe_Config& config) {
    std::string out;
    for (int i = 0; i < config.GetSectionCount(); ++i) {
        const Xe_ConfigSection* s = config.GetSection(i);
        out += "[" + U8(s->GetId()) + "]";
        for (int k = 0; k < s->m_Items.Count(); ++k)
            out += U8(s->m_Items.Id(k)) + "=" + U8(s->m_Items.Str(k)) + ";";
    }
    return out;
}

// The two-section sample: one section with several items, keys in mixed case,
// a value holding "=", text beyond ASCII (in the locale code page, 1252 here); one
// with a single item.
void FillSample(Xe_Config& config) {
    config.SetItem(u"Server", u"Host", u"example.test");
    config.SetItem(u"Server", u"Port", 8080);
    config.SetItem(u"Server", u"Query", u"a=b&c=d");
    config.SetItem(u"Server", u"Name", u"caf\u00E9");
    config.SetItem(u"client", u"Ratio", 0.25);
}

// The bytes C3 A9 are the UTF-8 form of U+00E9, because Dump converts through XeUtf8 whatever
// encoding the file or stream used.
const char* const kSampleDump = "[Server]Host=example.test;Port=8080;Query=a=b&c=d;Name=caf\xC3\xA9;"
                                "[client]Ratio=0.25;";

// gtest builds a new fixture for each test, so files put into dir by one test do not reach the
// next through this member.
class ConfigTest : public ::testing::Test {
protected:
    XeTempDir dir;
};

TEST_F(ConfigTest, TextFileRulesOfTheSample) {
    // Each line covers one rule: k2=w stands before any header and is dropped, both comment styles
    // and the line without "=" are skipped, blanks and the carriage return around k = v are
    // trimmed, and j=1 counts although no line break follows it.
    dir.Put("a.ini", "k2=w\n# comment\n[A]\n k = v \r\n// also a comment\nnoequals\n\n[b]\nj=1");
    Xe_Config config;
    EXPECT_EQ(config.Load(dir.WPath("a.ini")), 2);
    EXPECT_EQ(Dump(config), "[A]k=v;[b]j=1;");
    EXPECT_EQ(U8(config.GetItem(u"a", u"K")), "v") << "ids and keys without regard to case";
    EXPECT_EQ(U8(config.GetPath()), dir.Path("a.ini"));
}

TEST_F(ConfigTest, SampleRoundTripsThroughFileAndStream) {
    Xe_Config config;
    FillSample(config);
    ASSERT_EQ(Dump(config), kSampleDump);

    EXPECT_EQ(config.Save(dir.WPath("s.ini")), 2);
    // 23 characters are the header (8), the line break (1), "Host=" (5) and nine letters of the
    // value. The check pins a bare \n as line end and nothing written before the first header.
    EXPECT_EQ(dir.Get("s.ini").substr(0, 23), "[Server]\nHost=example.t");
    Xe_Config fromFile;
    EXPECT_EQ(fromFile.Load(dir.WPath("s.ini")), 2);
    EXPECT_EQ(Dump(fromFile), kSampleDump);
    // Saving again without a path writes where it was loaded from.
    fromFile.SetItem(u"client", u"Extra", u"1");
    EXPECT_EQ(fromFile.Save(), 2);
    Xe_Config again;
    again.Load(dir.WPath("s.ini"));
    EXPECT_EQ(U8(again.GetItem(u"client", u"extra")), "1");

    Xe_Buffer stream;
    EXPECT_EQ(config.SaveToStream(stream), 2);
    Xe_Config fromStream;
    // The buffer just written is loaded directly, with no rewind in between.
    EXPECT_EQ(fromStream.LoadFromStream(stream), 2);
    EXPECT_EQ(Dump(fromStream), kSampleDump);
}

TEST_F(ConfigTest, StreamLayoutIsBigEndianLengthsAndLittleEndianText) {
    Xe_Config config;
    config.SetItem(u"S", u"k", u"\u00E9");
    Xe_Buffer stream;
    config.SaveToStream(stream);
    // One section, then id length 1 and "S", then item length 3 and "k=é". Lengths count UTF-16
    // units, not bytes: 4 + 4 + 2 + 4 + 6 = 20 bytes. The explicit 20 is needed because the
    // literal holds zeros and would otherwise end at its first byte.
    const std::string expected("\0\0\0\x01"
                               "\0\0\0\x01S\0"
                               "\0\0\0\x03k\0=\0\xE9\0",
                               20);
    EXPECT_EQ(std::string((const char*)stream, (size_t)stream.GetLength()), expected);
}

TEST_F(ConfigTest, TruncatedStreamsKeepWhatWasRead) {
    Xe_Config config;
    FillSample(config);
    Xe_Buffer full;
    config.SaveToStream(full);
    const int size = full.GetLength();
    int lastCount = 0;
    // Tries every cut from the empty stream to the full one. One more byte may complete a section
    // but must not lose one, so the count can only stay or grow, up to 2.
    for (int n = 0; n <= size; ++n) {
        Xe_Buffer part(full.GetPtr(0), n);
        Xe_Config loaded;
        const int count = loaded.LoadFromStream(part);
        EXPECT_GE(count, lastCount) << n;
        EXPECT_LE(count, 2);
        lastCount = count;
    }
    EXPECT_EQ(lastCount, 2);

    // Cut inside the fourth item of the first section: three items were read.
    Xe_Config first;
    // These are the first three items of FillSample, so the stream of this object is as long as
    // the part of the full stream that ends before the fourth item. They must stay equal to
    // FillSample for the cut below to land there.
    first.SetItem(u"Server", u"Host", u"example.test");
    first.SetItem(u"Server", u"Port", 8080);
    first.SetItem(u"Server", u"Query", u"a=b&c=d");
    Xe_Buffer prefix;
    first.SaveToStream(prefix);
    // Six bytes further are the four length bytes of "Name=café" and its first character, so the
    // item is announced but incomplete.
    Xe_Buffer cut(full.GetPtr(0), prefix.GetLength() + 6);
    Xe_Config loaded;
    // The partly read section still counts, and its complete items stay.
    EXPECT_EQ(loaded.LoadFromStream(cut), 1);
    EXPECT_EQ(loaded.GetSection(0)->m_Items.Count(), 3);
}

TEST_F(ConfigTest, StreamLengthsBeyondTheDataStopTheLoad) {
    const std::string bytes("\0\0\0\x02"
                            "\0\0\0\x01T\0"
                            "\0\0\0\x03k\0=\0v\0"
                            "\x7f\xff\xff\xff",
                            22);
    Xe_Buffer stream(reinterpret_cast<const BYTE*>(bytes.data()), (LONG)bytes.size());
    Xe_Config config;
    // The count in front announces two sections, but only T with k=v is complete, so the result is
    // 1 and not the announced number.
    EXPECT_EQ(config.LoadFromStream(stream), 1);
    EXPECT_EQ(Dump(config), "[T]k=v;");
}

TEST_F(ConfigTest, SectionsWithoutIdRoundTripThroughTheStream) {
    Xe_Config config;
    config.SetItem(u"named", u"a", u"1");
    // An empty id is a section of its own, unlike a null id, which SetItem refuses with -1. It
    // follows a named section so that folding b=2 into "named" would show.
    config.SetItem(u"", u"b", u"2");
    Xe_Buffer stream;
    ASSERT_EQ(config.SaveToStream(stream), 2);
    Xe_Config back;
    EXPECT_EQ(back.LoadFromStream(stream), 2);
    EXPECT_EQ(Dump(back), "[named]a=1;[]b=2;");
}

TEST_F(ConfigTest, ZeroCharactersInStreamTextsAreKept) {
    Xe_Config config;
    // The length 2 is passed because the text starts with a zero character; measured up to the
    // terminator it would be empty.
    config.SetItem(u"z", u"k", Xe_WString(u"\0v", 2));
    Xe_Buffer stream;
    config.SaveToStream(stream);
    Xe_Config back;
    ASSERT_EQ(back.LoadFromStream(stream), 1);
    const Xe_WString* value = back.GetItem(u"z", u"k");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetLength(), 2);
    EXPECT_EQ((*value)[1], u'v');
}

TEST_F(ConfigTest, LongLinesAreReadWhole) {
    // With a line of more than 5000 characters, reading in smaller pieces would shorten the value
    // or turn its rest into lines of their own, hence the item count below.
    const std::string value(5000, 'x');
    dir.Put("long.ini", "[L]\nkey=" + value + "\nnext=1\n");
    Xe_Config config;
    ASSERT_EQ(config.Load(dir.WPath("long.ini")), 1);
    EXPECT_EQ(U8(config.GetItem(u"L", u"key")), value);
    EXPECT_EQ(U8(config.GetItem(u"L", u"next")), "1");
    EXPECT_EQ(config.GetSection(0)->m_Items.Count(), 2);
}

TEST_F(ConfigTest, LineBreaksInTextsAreRefusedOnSave) {
    dir.Put("keep.ini", "[K]\na=1\n");
    // In the text form a break would split one item over two lines: "a=two" and then "lines",
    // which has no "=" and would be dropped on loading. Save returns -1 instead, and must find
    // this out before it touches the existing file.
    for (const char16_t* bad : {u"two\nlines", u"carriage\rreturn"}) {
        Xe_Config config;
        config.SetItem(u"K", u"a", bad);
        EXPECT_EQ(config.Save(dir.WPath("keep.ini")), -1);
        EXPECT_EQ(dir.Get("keep.ini"), "[K]\na=1\n") << "the old file stays";
    }
    Xe_Config config;
    // Section ids fall under the same rule, as a break would tear the header apart.
    config.SetItem(u"K\nX", u"a", u"1");
    EXPECT_EQ(config.Save(dir.WPath("keep.ini")), -1);
}

TEST_F(ConfigTest, ARepeatedHeaderFillsItsOwnSection) {
    // The third header differs from the second only in case, so c=3 joins [second] behind b=2.
    // Load returns the number of sections, 2, not the number of headers, 3.
    dir.Put("rep.ini", "[first]\na=1\n[second]\nb=2\n[SECOND]\nc=3\n");
    Xe_Config config;
    EXPECT_EQ(config.Load(dir.WPath("rep.ini")), 2);
    EXPECT_EQ(Dump(config), "[first]a=1;[second]b=2;c=3;");
}

TEST_F(ConfigTest, MissingFileKeepsTheSystemError) {
    Xe_Config config;
    EXPECT_EQ(config.Load(dir.WPath("none.ini")), -1);
    // The system's error code stays readable after the failed load until Clear resets it to 0.
    EXPECT_EQ(config.GetLoadError(), 2);
    EXPECT_EQ(config.Load(u""), -1);
    EXPECT_EQ(config.Save(u""), -1);
    config.Clear();
    EXPECT_EQ(config.GetLoadError(), 0);
}

TEST(Config, ItemsBySectionAndKey) {
    Xe_Config config;
    EXPECT_EQ(config.SetItem(u"S", u"K", u'x'), 0);
    EXPECT_EQ(U8(config.GetItem(u"S", u"K")), "x");
    EXPECT_EQ(config.SetItem(u"s", u"k", 12), 0) << "replaces the value of K";
    EXPECT_EQ(U8(config.GetItem(u"S", u"K")), "12");
    EXPECT_EQ(config.GetSection(u"S")->m_Items.Count(), 1);
    // AddItem appends without looking for the key, where SetItem replaces. From here on the
    // section holds K twice, with 12 and 13.
    config.GetSafeSection(u"S")->AddItem(Xe_WString(u"K"), Xe_WString(u"13"));
    EXPECT_EQ(config.GetSection(u"S")->m_Items.Count(), 2) << "AddItem keeps both";
    EXPECT_EQ(config.SetItem(nullptr, u"K", u"v"), -1);

    EXPECT_TRUE(config.GetItemNN(u"S", u"none").IsEmpty());
    EXPECT_TRUE(config.GetItemNN(u"none", u"K").IsEmpty());
    // Lookups that miss return a reference to one shared empty string, so equal addresses are
    // expected, even for different ids.
    EXPECT_EQ(&config.GetItemNN(u"none", u"K"), &config.GetItemNN(u"x", u"y"));
    EXPECT_TRUE(config.GetItemNN(5, 5).IsEmpty());
    EXPECT_EQ(config.GetSafeItem(u"S", u"none"), nullptr);
    EXPECT_EQ(config.GetItem(u"none", u"K"), nullptr);

    // With K stored twice the lookup finds the first one, which is why the write through this
    // pointer shows up at item 0 of section 0.
    Xe_WString* value = config.GetSafeItem(u"S", u"K");
    ASSERT_NE(value, nullptr);
    *value = u"changed";
    EXPECT_EQ(U8(config.GetItem(0, 0)), "changed");
}

TEST(Config, RenamingAndDeleting) {
    Xe_Config config;
    config.SetItem(u"A", u"one", u"1");
    config.SetItem(u"A", u"two", u"2");
    config.SetItem(u"B", u"x", u"y");
    EXPECT_EQ(config.ChangeSectionId(u"a", u"Alpha"), 0);
    EXPECT_EQ(config.ChangeItemId(u"alpha", u"ONE", u"uno"), 0);
    // Renaming in a missing section returns 0 like a rename that worked, so the result does not
    // tell whether anything changed. Deletions below behave alike.
    EXPECT_EQ(config.ChangeItemId(u"none", u"x", u"z"), 0);
    EXPECT_EQ(Dump(config), "[Alpha]uno=1;two=2;[B]x=y;");
    EXPECT_EQ(config.DelItem(u"Alpha", u"two"), 0);
    EXPECT_EQ(config.DelItem(u"Alpha", u"two"), 0) << "nothing to delete";
    EXPECT_EQ(config.DelSection(u"b"), 0);
    EXPECT_EQ(config.DelSection(u"none"), 0);
    EXPECT_EQ(Dump(config), "[Alpha]uno=1;");

    // Copies share the sections until one writes.
    Xe_Config copy(config);
    // The write must give the copy its own section first; otherwise the original would show "one"
    // as well.
    copy.SetItem(u"Alpha", u"uno", u"one");
    EXPECT_EQ(Dump(config), "[Alpha]uno=1;");
    EXPECT_EQ(Dump(copy), "[Alpha]uno=one;");
    Xe_Config assigned;
    EXPECT_EQ(assigned.Assign(config), 1);
    EXPECT_EQ(Dump(assigned), "[Alpha]uno=1;");
}

TEST(Config, SectionListAddSectionReportsAnExistingIdAsZero) {
    Xe_ConfigSectionList list;
    EXPECT_EQ(list.AddSection(Xe_WString(u"a")), 0);
    EXPECT_EQ(list.AddSection(Xe_WString(u"b")), 1);
    // "B" matches "b" at index 1, yet the result is 0, the same value the very first addition
    // gives. A caller that needs the index has to ask FindId.
    EXPECT_EQ(list.AddSection(Xe_WString(u"B")), 0);
    EXPECT_EQ(list.FindId(u"B"), 1);
    // Positions beyond the end give one shared empty section instead of null.
    EXPECT_EQ(list.GetItemNN(9)->m_Items.Count(), 0);
    EXPECT_EQ(list.GetItemNN(9), list.GetItemNN(10));
}

} // namespace
