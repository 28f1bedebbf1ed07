/*
 * Feeds listing texts to the FTP listing parser and checks the names, sizes, dates, links and
 * paths of the resulting records. GetListFormat is tried alone on single lines; the other tests go
 * through Parse, which hands the text, a base path and an optional script to XeFtpParseListing.
 * The Script stub records the lines and warnings it is given, and its answer function decides
 * whether a line is replaced, skipped or left to the parser. Return values separate a finished
 * listing (0), an unknown format (-1) and a stopped one (XE_FTP_PARSE_STOPPED).
 */
#include <gtest/gtest.h>

#include "ftp_test_text.h"

#include <functional>
#include <string>
#include <vector>
#include <xeport/clock.h>

#include "plugins/XeFtpEx/Xe_FtpListParser.h"

namespace {

std::string When(const Xe_DateTime& t) {
    return A(t.ToString(u"yyyy-MM-dd HH:mm:ss"));
}

// A script handler that answers each line through a function.
struct Script : Xe_FtpListScript {
    // While this is empty IsHandled gives 0, and OnLine must not be called then, since calling an
    // empty std::function throws. Warnings are recorded either way.
    std::function<void(int index, Xe_Variant& result)> answer;
    std::vector<std::string> lines, warnings;
    int IsHandled() override { return answer ? 1 : 0; }
    int OnLine(const Xe_WString& line, int index, Xe_Variant& result) override {
        // The line is noted before the answer is made, so lines also holds those the function
        // leaves unanswered.
        lines.push_back(A(line));
        answer(index, result);
        return 1;
    }
    void OnWarning(const Xe_WString& line, int stop) override {
        // The prefix keeps the two outcomes apart: "drop:" when only this line is lost, "stop:"
        // when the listing ends here.
        warnings.push_back((stop ? "stop:" : "drop:") + A(line));
    }
};

struct Parsed {
    LONG rc;
    Xe_FtpListRecordList list;
};

// The base path is put before each name to form m_strFullPath, so with the default "docs" becomes
// "/pub/docs".
LONG Parse(const char* text, Xe_FtpListRecordList& list, Xe_FtpListScript* script = nullptr,
           const char* base = "/pub") {
    return XeFtpParseListing(W(text), W(base), list, script);
}

std::vector<std::string> Names(const Xe_FtpListRecordList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(A(list.GetItem(i)->m_strName));
    return out;
}

} // namespace

TEST(FtpListFormat, IsChosenByTheFirstMatchingRule) {
    // 0 means that no rule matched. Small differences decide: a space after "drwxrwxrwx" gives 3
    // but a plus sign gives 5, a leading plus needs a tab further on to give 8, and "9-26-08"
    // fails where "09-26-08" gives 7 because the month needs two digits.
    struct Case {
        const char* line;
        int format;
    } cases[] = {
        {"+i8388621.48594,m825718503,r,s280,\tdjb.html", 8},
        {"+no tab here", 0},
        {"- [RWCEAFMS] user 1234 Jan 01 2008 name", 4},
        {"drwxr-xr-x 2 u g 4096 Jan 1 2008 docs", 3},
        {"-rw-r--r--   1 u g 12 Jan 1 2008 f", 3},
        {"drwxrwxrwx folder 2 May 10 1996 net", 3},
        {"drwxrwxrwx+folder 2 May 10 1996 net", 5},
        {"total 12", 3},
        {"TOTAL 12", 3},
        {"Directory DISK$USER:[ME]", 6},
        {"FILE.TXT;1 2 1-JAN-2008 [ME] (RWED)", 6},
        {"09-26-08  02:43PM       <DIR>          docs", 7},
        {"9-26-08  02:43PM", 0},
        {"hello", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        Xe_FtpListParser parser;
        std::u16string line;
        for (const char* p = c.line; *p; ++p) line += (char16_t)*p;
        EXPECT_EQ(c.format, parser.GetListFormat(line)) << c.line;
    }
}

TEST(FtpListParse, UnixListingWithTotalLineAndLink) {
    Xe_FtpListRecordList list;
    // The total line makes no record, so four lines give three. The comma in "1,234" is dropped
    // from the size, and a name runs to the end of its line, blanks included.
    ASSERT_EQ(0, Parse("total 12\r\n"
                       "drwxr-xr-x   2 user  group     4096 Jan  1  2008 docs\r\n"
                       "-rw-r--r--   1 user  group  1,234 Feb 29  2008 my file.txt\r\n"
                       "lrwxrwxrwx 1 u g 7 Jan 1 2008 www -> htdocs\r\n",
                       list));
    ASSERT_EQ(3, list.Count());
    const Xe_FtpListRecord* dir = list.GetItem(0);
    EXPECT_EQ("docs", A(dir->m_strName));
    EXPECT_TRUE(dir->m_bDirectory);
    EXPECT_EQ(4096, dir->m_nSize);
    EXPECT_EQ("/pub/docs", A(dir->m_strFullPath));
    EXPECT_EQ("2008-01-01 00:00:00", When(dir->m_WriteTime));
    const Xe_FtpListRecord* file = list.GetItem(1);
    EXPECT_EQ("my file.txt", A(file->m_strName));
    EXPECT_EQ(1234, file->m_nSize);
    EXPECT_EQ(1234.0, file->m_dDecSize);
    EXPECT_EQ("2008-02-29 00:00:00", When(file->m_WriteTime));
    const Xe_FtpListRecord* link = list.GetItem(2);
    // The text is split at the arrow, with the name before it and the target after it.
    EXPECT_EQ("www", A(link->m_strName));
    EXPECT_EQ("htdocs", A(link->m_strLinkTarget));
    EXPECT_TRUE(link->m_bLink);
    // A listing line does not tell what the target is, so a link is not marked as a directory.
    EXPECT_FALSE(link->m_bDirectory);
    // The listing has no access time, and the field stays at the start of the Unix epoch.
    EXPECT_EQ("1970-01-01 00:00:00", When(link->m_AccessTime));
}

TEST(FtpListParse, DatesWithoutYearTakeTheClocksYear) {
    // The line carries a time of day in place of a year. The pinned clock supplies 2027, which
    // makes the result independent of the day of the run.
    xeport::ClockPin(0, 1814400000000LL); // 2027-06-30
    Xe_FtpListRecordList list;
    EXPECT_EQ(0, Parse("-rw-r--r-- 1 u g 5 Mar 3 14:05 new\r\n", list));
    // Unpinned before the first ASSERT, so that a failure there cannot leave later tests with a
    // fixed clock.
    xeport::ClockUnpin();
    ASSERT_EQ(1, list.Count());
    EXPECT_EQ("2027-03-03 14:05:00", When(list.GetItem(0)->m_WriteTime));
}

TEST(FtpListParse, SizesAbove32BitsShowTheLargestSize) {
    Xe_FtpListRecordList list;
    EXPECT_EQ(0, Parse("-rw-r--r-- 1 u g 5000000000 Jan 1 2008 big\r\n", list));
    ASSERT_EQ(1, list.Count());
    // 5000000000 is above 2147483647, so m_nSize stops at that limit and m_nSizeHigh stays 0
    // instead of taking the upper half. The exact size is found only in m_dDecSize.
    EXPECT_EQ(0x7FFFFFFF, list.GetItem(0)->m_nSize);
    EXPECT_EQ(0u, list.GetItem(0)->m_nSizeHigh);
    EXPECT_EQ(5000000000.0, list.GetItem(0)->m_dDecSize);
}

TEST(FtpListParse, DosLines) {
    Xe_FtpListRecordList list;
    // Two-digit years fall in both centuries: 08 and 69 become 2008 and 2069, while 99 becomes
    // 1999. On the 12-hour clock 12:05AM is 00:05 and 12:30PM stays 12:30.
    ASSERT_EQ(0, Parse("09-26-08  02:43PM       <DIR>          docs\r\n"
                       "01-02-99  12:05AM                1,024 old file.bin\r\n"
                       "01-02-69  12:30PM                   10 noon.txt\r\n",
                       list, nullptr, "/"));
    ASSERT_EQ(3, list.Count());
    EXPECT_EQ("docs", A(list.GetItem(0)->m_strName));
    EXPECT_TRUE(list.GetItem(0)->m_bDirectory);
    EXPECT_EQ("2008-09-26 14:43:00", When(list.GetItem(0)->m_WriteTime));
    // A base of "/" already ends in a slash, and no second one is added.
    EXPECT_EQ("/docs", A(list.GetItem(0)->m_strFullPath));
    EXPECT_EQ("old file.bin", A(list.GetItem(1)->m_strName));
    EXPECT_EQ(1024, list.GetItem(1)->m_nSize);
    EXPECT_EQ("1999-01-02 00:05:00", When(list.GetItem(1)->m_WriteTime));
    EXPECT_EQ("2069-01-02 12:30:00", When(list.GetItem(2)->m_WriteTime));
}

TEST(FtpListParse, EplfLine) {
    Xe_FtpListRecordList list;
    // The facts stand before the tab, separated by commas, and the name follows it. A leading m
    // gives the time in seconds since 1970, s the size, and a lone slash marks a directory.
    ASSERT_EQ(0, Parse("+i8388621.48594,m825718503,r,s280,\tdjb.html\r\n"
                       "+i8388621.50690,m824255907,/,\t514\r\n",
                       list));
    ASSERT_EQ(2, list.Count());
    EXPECT_EQ("djb.html", A(list.GetItem(0)->m_strName));
    EXPECT_EQ(280, list.GetItem(0)->m_nSize);
    EXPECT_EQ("1996-03-01 22:15:03", When(list.GetItem(0)->m_WriteTime));
    EXPECT_FALSE(list.GetItem(0)->m_bDirectory);
    EXPECT_EQ("514", A(list.GetItem(1)->m_strName));
    EXPECT_TRUE(list.GetItem(1)->m_bDirectory);
}

TEST(FtpListParse, FolderLayoutRestartsTheListingOnce) {
    Xe_FtpListRecordList list;
    // The word folder, in either case, marks this layout. Its file lines have three columns before
    // the date where a Unix line has four, so they need their own reading. Three lines must give
    // exactly three records, which shows that the restart leaves no duplicate behind.
    ASSERT_EQ(0, Parse("drwxrwxrwx 1 owner group FOLDER 2 May 10 1996 network\r\n"
                       "-rw-r--r-- 0 1234 1234 Jan 01 2008 file one\r\n"
                       "dr-xr-xr-x folder 3 May 11 1996 apps\r\n",
                       list));
    ASSERT_EQ(3, list.Count());
    EXPECT_EQ("network", A(list.GetItem(0)->m_strName));
    EXPECT_TRUE(list.GetItem(0)->m_bDirectory);
    EXPECT_EQ("1996-05-10 00:00:00", When(list.GetItem(0)->m_WriteTime));
    EXPECT_EQ("file one", A(list.GetItem(1)->m_strName));
    EXPECT_EQ(1234, list.GetItem(1)->m_nSize);
    EXPECT_FALSE(list.GetItem(1)->m_bDirectory);
    EXPECT_EQ("apps", A(list.GetItem(2)->m_strName));
    EXPECT_TRUE(list.GetItem(2)->m_bDirectory);
}

TEST(FtpListParse, BadLinesAreDroppedOrStopTheListing) {
    Script script;
    {
        Xe_FtpListRecordList list;
        // The second line ends before its size and date. It is dropped with a warning, and b after
        // it is still read.
        EXPECT_EQ(0, Parse("-rw-r--r-- 1 u g 5 Jan 1 2008 a\r\n"
                           "-rw-r--r-- 1 u g\r\n"
                           "-rw-r--r-- 1 u g 6 Jan 1 2008 b\r\n",
                           list, &script));
        EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names(list));
        EXPECT_EQ((std::vector<std::string>{"drop:-rw-r--r-- 1 u g"}), script.warnings);
    }
    script.warnings.clear();
    {
        Xe_FtpListRecordList list;
        // A size that is no number ends the listing: a, read before it, is kept, and c after it is
        // not reached.
        EXPECT_EQ(XE_FTP_PARSE_STOPPED, Parse("-rw-r--r-- 1 u g 5 Jan 1 2008 a\r\n"
                                              "-rw-r--r-- 1 u g big Jan 1 2008 b\r\n"
                                              "-rw-r--r-- 1 u g 6 Jan 1 2008 c\r\n",
                                              list, &script));
        EXPECT_EQ((std::vector<std::string>{"a"}), Names(list));
        EXPECT_EQ((std::vector<std::string>{"stop:-rw-r--r-- 1 u g big Jan 1 2008 b"}),
                  script.warnings);
    }
    {
        Xe_FtpListRecordList list;
        EXPECT_EQ(-1, Parse("hello\r\nworld\r\n", list));
        EXPECT_EQ(0, list.Count());
    }
    {
        Xe_FtpListRecordList list;
        // The format is recognised, as the table above shows with 6, but without a script to read
        // its lines the listing is stopped.
        EXPECT_EQ(XE_FTP_PARSE_STOPPED, Parse("Directory DISK$USER:[ME]\r\n"
                                              "FILE.TXT;1 2 1-JAN-2008 [ME] (RWED)\r\n",
                                              list));
    }
}

TEST(FtpListParse, ScriptAnswersDecideEachLine) {
    // The index handed to the script counts the total line too: 0 is the total, 1 is a, 2 has the
    // bad size and 3 is too short.
    const char* listing = "total 3\r\n"
                          "-rw-r--r-- 1 u g 5 Jan 1 2008 a\r\n"
                          "-rw-r--r-- 1 u g big Jan 1 2008 b\r\n"
                          "-rw-r--r-- 1 u g\r\n";
    // TRUE in either case, or the integer 1, settles a line without an entry. Another text or no
    // answer leaves the line to the parser, which stops at index 2. Answering TRUE just there
    // skips the bad size, so the listing ends with 0 and a. An empty array also keeps a but does
    // not stop.
    struct Case {
        const char* what;
        std::function<void(int, Xe_Variant&)> answer;
        LONG rc;
        std::vector<std::string> names;
    } cases[] = {
        {"TRUE empties it", [](int, Xe_Variant& r) { r = u"TRUE"; }, 0, {}},
        {"integer 1 empties it", [](int, Xe_Variant& r) { r = (LONG)1; }, 0, {}},
        {"abc keeps the parser's entries", [](int, Xe_Variant& r) { r = u"abc"; },
         XE_FTP_PARSE_STOPPED, {"a"}},
        {"no answer acts as no handler", [](int, Xe_Variant&) {}, XE_FTP_PARSE_STOPPED, {"a"}},
        {"TRUE only for the bad size", [](int i, Xe_Variant& r) { if (i == 2) r = u"true"; }, 0,
         {"a"}},
        {"an array for every line",
         [](int i, Xe_Variant& r) {
             // The array is read by position: name first, size second, directory flag fourth. For
             // index 3 it gives the name "3", size 30 and a directory at "/pub/3", though the
             // parser itself would have dropped that line.
             Xe_VariantList items;
             items.Add(Xe_Variant(Xe_WString::FromInteger(i)));
             items.Add(Xe_Variant((LONG)(i * 10)));
             items.Add(Xe_Variant(u""));
             items.Add(Xe_Variant(u"1"));
             r = Xe_Variant(items);
         },
         0, {"0", "1", "2", "3"}},
        {"an empty array", [](int, Xe_Variant& r) { r = Xe_Variant(Xe_VariantList()); }, 0, {"a"}},
    };
    for (auto& c : cases) {
        Script script;
        script.answer = c.answer;
        Xe_FtpListRecordList list;
        EXPECT_EQ(c.rc, Parse(listing, list, &script)) << c.what;
        EXPECT_EQ(c.names, Names(list)) << c.what;
        // Only the case with an array for every line yields four names.
        if (c.names.size() == 4) {
            EXPECT_EQ(30, list.GetItem(3)->m_nSize);
            EXPECT_TRUE(list.GetItem(3)->m_bDirectory);
            EXPECT_EQ("/pub/3", A(list.GetItem(3)->m_strFullPath));
        }
    }
}

TEST(FtpListParse, ScriptParsesVmsLines) {
    Script script;
    script.answer = [](int i, Xe_Variant& r) {
        // The heading is left unanswered; it yields no record and does not stop the listing.
        if (i == 0) return;
        // Name and size are enough; the later positions may be absent.
        Xe_VariantList items;
        items.Add(Xe_Variant(u"FILE.TXT"));
        items.Add(Xe_Variant((LONG)2));
        r = Xe_Variant(items);
    };
    Xe_FtpListRecordList list;
    EXPECT_EQ(0, Parse("Directory DISK$USER:[ME]\r\nFILE.TXT;1 2 1-JAN-2008 [ME] (RWED)\r\n",
                       list, &script));
    EXPECT_EQ((std::vector<std::string>{"FILE.TXT"}), Names(list));
    EXPECT_EQ((std::vector<std::string>{"Directory DISK$USER:[ME]",
                                        "FILE.TXT;1 2 1-JAN-2008 [ME] (RWED)"}),
              script.lines);
}
