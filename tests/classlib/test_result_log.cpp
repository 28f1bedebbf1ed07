/*
 * Checks the text forms of messages: lines for display, the saved form that can be loaded back,
 * the log files, and the lists that read log lines again. Messages are raised with a pinned clock
 * and fixed process and thread numbers, so whole lines can be compared. Expected wording is built
 * from the library's own templates, which leaves the tests independent of the exact text. Much of
 * the work is round trips, where quotes, commas, backslashes and double-byte characters in
 * arguments must come back as they were. Server mode decides whether place and time appear and
 * whether log files are written.
 */
#include <string>

#include <gtest/gtest.h>

#include <xeport/clock.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_Date.h"
#include "XeClassLib/Xe_ErrorMsg.h"
#include "XeClassLib/Xe_MessageList.h"
#include "xe_temp_dir.h"

namespace {

const int kLoadXml = (int)0x83B03001;   // one "%s"
const int kOpenLog = (int)0x81000106;   // two "%s"
// A code without a template, used for the paths where no message text can be found.
const int kNoTemplate = 0x7ABCDEF0;

class ServerMode {
public:
    explicit ServerMode(int on) { SetServerMode(on); }
    ~ServerMode() { SetServerMode(0); }
};

// The text is taken by length, with a null pointer replaced by an empty literal, since std::string
// may not be built from null.
std::string A(const Xe_AString& s) {
    return std::string((const char*)s ? (const char*)s : "", (size_t)s.GetLength());
}

std::string U8(const Xe_WString& s) {
    return XeUtf8(s);
}

// A code without a template gives an empty string here.
std::string Template(int code) {
    const WCHAR* text = Xe_ErrorMsg().GetMsgPtr(1252, code);
    return text ? XeUtf8(text) : std::string();
}

// The template with its "%s" places filled in order.
std::string Filled(int code, std::initializer_list<const char*> args) {
    std::string text = Template(code);
    // Each pass fills the first "%s" still left, so an argument must not contain "%s" itself. More
    // arguments than places make find return npos, and replace then throws.
    for (const char* a : args) text.replace(text.find("%s"), 2, a);
    return text;
}

// A missing message or argument also reads as empty, so tests that expect an empty argument check
// GetArgCount as well.
std::string Arg(const Xe_Message* m, int i) {
    const Xe_WString* a = m ? m->GetArg(i) : nullptr;
    return a ? U8(*a) : std::string();
}

// A message as raised in server mode at a known time, thread and place.
void RaiseAt(Xe_Result& r, int code, const char* file, int line, int64_t unixMs,
             std::initializer_list<const WCHAR*> args) {
    xeport::ClockPin(1000, unixMs);
    // The list cannot be spread over a variadic call, so each size has its own call ending in a
    // null pointer. Two arguments are the limit; a third would be dropped silently.
    switch (args.size()) {
    case 0: r.AddMsg(code, file, line, nullptr); break;
    case 1: r.AddMsg(code, file, line, args.begin()[0], nullptr); break;
    default: r.AddMsg(code, file, line, args.begin()[0], args.begin()[1], nullptr); break;
    }
    xeport::ClockUnpin();
    // Process and thread differ from run to run, so they are overwritten through the writable item
    // after raising.
    Xe_Message* m = r.GetSafeMessage(r.Count() - 1);
    m->m_nProcessId = 4321;
    m->m_nThreadId = 77;
}

// ---------------------------------------------------------------- display lines

TEST(MsgView, DecimalCodeAndColonBeforeTheText) {
    Xe_Result r;
    r.AddMsg(kLoadXml, __FILE__, __LINE__, u"a.xml", nullptr);
    Xe_MsgView view;
    Xe_WString out;
    // A last hex digit of 2 in the flags writes the code as a signed decimal, so 0x83B03001
    // appears as -2085605375. The separator stands between the code and the text.
    ASSERT_EQ(view.GetMsgStr(1252, out, r.GetMessageW(0), 2, u':', 0, u'"'), 1);
    EXPECT_EQ(U8(out), "-2085605375:" + Filled(kLoadXml, {"a.xml"}));
    EXPECT_NE(U8(out).find("\n(a.xml)"), std::string::npos);
}

TEST(MsgView, FlagsGiveQuotedColumns) {
    ServerMode server(1);
    Xe_Result r;
    RaiseAt(r, kLoadXml, "src/forms/Xe_Form.cpp", 12, 1700000000123, {u"b.xml"});
    Xe_MsgView view;
    Xe_WString out;
    // These flags give four columns: date and time, process with thread, the code in hex, and the
    // text. The 1 after the separator turns on the quotes, which keep the comma between date and
    // time inside one column.
    ASSERT_EQ(view.GetMsgStr(1252, out, r.GetMessageW(0), 0x1331, u',', 1, u'"'), 1);
    EXPECT_EQ(U8(out), "\"2023-11-14,22:13:20.123\",\"4321:77\",\"0x83b03001\",\"" +
                           Filled(kLoadXml, {"b.xml"}) + "\"");

    // This combination shortens the path to the file name and adds the line, while the next one
    // keeps the full path and writes only the milliseconds of the time.
    ASSERT_EQ(view.GetMsgStr(1252, out, r.GetMessageW(0), 0x60001, u'|', 0, u'"'), 1);
    EXPECT_EQ(U8(out), "Xe_Form.cpp|12|0x83b03001|" + Filled(kLoadXml, {"b.xml"}));
    ASSERT_EQ(view.GetMsgStr(1252, out, r.GetMessageW(0), 0x10200, u' ', 0, u'"'), 1);
    EXPECT_EQ(U8(out), "123 src/forms/Xe_Form.cpp " + Filled(kLoadXml, {"b.xml"}));
}

TEST(MsgView, MissingArgumentsAndTemplates) {
    Xe_Result r;
    r.AddMsg(kOpenLog, __FILE__, __LINE__, u"/var/log", nullptr);
    r.AddMsg(kNoTemplate, __FILE__, __LINE__, nullptr);
    Xe_MsgView view;
    Xe_WString out(u"kept");
    // A null message leaves the output untouched, while a message without a template empties it.
    // Both return 0, so the output alone does not tell success.
    EXPECT_EQ(view.GetMsgStr(1252, out, (const Xe_Message*)nullptr, 2, u':', 0, u'"'), 0);
    EXPECT_EQ(U8(out), "kept");
    EXPECT_EQ(view.GetMsgStr(1252, out, r.GetMessageW(1), 2, u':', 0, u'"'), 0);
    EXPECT_TRUE(out.IsEmpty());

    // For a whole result each message gets a line of its own. A missing argument and a missing
    // template both appear as "(null)", and the call still returns 1.
    EXPECT_EQ(view.GetMsgStr(1252, out, &r, 0, u':', 0, u'"'), 1);
    EXPECT_EQ(U8(out), Filled(kOpenLog, {"/var/log", "(null)"}) + "\n(null)\n");
    Xe_Result none;
    EXPECT_EQ(view.GetMsgStr(1252, out, &none, 0, u':', 0, u'"'), 0);
    EXPECT_EQ(view.GetMsgStr(1252, out, (const Xe_MessageList*)nullptr, 0, u':', 0, u'"'), 0);
}

// ---------------------------------------------------------------- layout S

TEST(ResultLog, SaveOutsideServerModeAndLoadBack) {
    Xe_Result r;
    r.AddMsg(5, __FILE__, __LINE__, u"a", u"b", nullptr);
    Xe_AString text;
    const int length = r.Save(text, 1252);
    EXPECT_EQ(length, text.GetLength());
    // Place and time come first, as an empty file and five zeros, then the code in decimal. Each
    // argument ends in a doubled quote before its closing quote, which marks where it stops.
    EXPECT_EQ(A(text), "\"\",\"0\",\"0\",\"0\",\"0\",\"0\",\"5\",\"a\"\"\",\"b\"\"\",");

    Xe_Result back;
    EXPECT_EQ(back.Load(text, 1, 1252), 1);
    const Xe_Message* m = back.GetMessageW(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetCode(), 5);
    ASSERT_EQ(m->GetArgCount(), 2);
    EXPECT_EQ(Arg(m, 0), "a");
    EXPECT_EQ(Arg(m, 1), "b");

    Xe_Result empty;
    EXPECT_EQ(empty.Save(text, 1252), 0);
    // Lines that do not fit the layout are skipped, and when none fits no list is created.
    EXPECT_EQ(empty.Load("\"too\",\"short\"\nplain text\n", 0, 1252), 0);
    EXPECT_EQ(empty.GetMessageList(), nullptr);
}

TEST(ResultLog, AwkwardTextsSurviveSaveAndLoad) {
    const char16_t* texts[] = {u"say \"hi\"", u"a,b,,c", u"C:\\dir\\new", u"", u"two\nlines",
                               u"tail\\", u"\uD55C\uAE00"};
    Xe_Result r;
    // The empty second argument shows that a last empty column is kept and counted.
    for (const char16_t* t : texts) r.AddMsg(kLoadXml, __FILE__, __LINE__, t, u"", nullptr);
    r.AddMsg(-1, __FILE__, __LINE__, nullptr);
    Xe_AString text;
    ASSERT_GT(r.Save(text, 65001), 0);

    Xe_Result back;
    // Seven texts and the message without arguments make 8. The line break inside one text must
    // not split its message in two.
    ASSERT_EQ(back.Load(text, 1, 65001), 8);
    for (int i = 0; i < 7; ++i) {
        const Xe_Message* m = back.GetMessageW(i);
        ASSERT_EQ(m->GetArgCount(), 2) << i;
        EXPECT_EQ(Arg(m, 0), XeUtf8(texts[i])) << i;
        EXPECT_EQ(Arg(m, 1), "") << i;
        EXPECT_EQ(m->GetCode(), kLoadXml);
    }
    EXPECT_EQ(back.GetMessageW(7)->GetCode(), -1);
    EXPECT_EQ(back.GetMessageW(7)->GetArgCount(), 0);
}

// Code page 932 has trail bytes equal to a backslash ("ソ" is 83 5C, "表" 95 5C):
// escaping works on characters, so such a byte is neither doubled nor read as one.
TEST(ResultLog, DoubleByteTrailBackslashesSurvive) {
    const char16_t* texts[] = {u"\u30BD", u"\u8868\\\"", u"a\u30BD\u30BDb"};
    Xe_Result r;
    for (const char16_t* t : texts) r.AddMsg(kLoadXml, __FILE__, __LINE__, t, nullptr);
    Xe_AString text;
    ASSERT_GT(r.Save(text, 932), 0);
    // The two bytes of the character are followed directly by the closing marks. Escaping byte by
    // byte would have put a second 5C in between.
    EXPECT_NE(A(text).find("\"\x83\x5C\"\"\","), std::string::npos) << "no doubled trail byte";

    Xe_Result back;
    ASSERT_EQ(back.Load(text, 1, 932), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Arg(back.GetMessageW(i), 0), XeUtf8(texts[i])) << i;

    XeTempDir dir;
    ServerMode server(1);
    // Write takes no code page as Save does, so the locale's code page is switched for the call.
    // It is put back before any check that could leave the test early.
    const unsigned int previous = XeSetLocaleCP(932);
    Xe_Result w;
    w.AddMsg(kLoadXml, "x.cpp", 1, u"\u30BD\"", nullptr);
    w.Write(dir.WPath("logs"), u"app", 100000, 0);
    XeSetLocaleCP(previous);
    WCHAR today[16] = {};
    ASSERT_TRUE(xe_todayW(today));
    const std::string log = dir.Get("logs/app/" + XeUtf8(Xe_WString(today, 8)) + "_0.log");
    // After 83 comes the 5C that belongs to the character, then a 5C that escapes the quote, the
    // quote itself and the closing quote.
    EXPECT_NE(log.find(",\"\x83\x5C\\\"\"\n"), std::string::npos) << log;
}

TEST(ResultLog, ServerModeCarriesPlaceAndTime) {
    ServerMode server(1);
    Xe_Result r;
    RaiseAt(r, kLoadXml, "x.cpp", 10, 1700000000123, {u"a"});
    Xe_AString text;
    r.Save(text, 1252);
    EXPECT_EQ(A(text), "\"x.cpp\",\"10\",\"4321\",\"77\",\"1700000000\",\"123\",\"-2085605375\",\"a\"\"\",");

    Xe_Result back;
    back.AddMsg(1, __FILE__, __LINE__, nullptr);
    // Load returns the number of messages now in the result, not the number read: one was there
    // and one was added.
    EXPECT_EQ(back.Load(text, 0, 1252), 2) << "appends without clear";
    const Xe_Message* m = back.GetMessageW(1);
    EXPECT_EQ(U8(m->m_strFile), "x.cpp");
    EXPECT_EQ(m->m_nLine, 10);
    EXPECT_EQ(m->m_nProcessId, 4321);
    EXPECT_EQ(m->m_nThreadId, 77);
    EXPECT_EQ(m->m_tTime, 1700000000);
    EXPECT_EQ(m->m_wMillis, 123);
}

// ---------------------------------------------------------------- layouts W, A, F

TEST(ResultLog, WriteAppendsAndMovesOnAtTheMaximumSize) {
    XeTempDir dir;
    ServerMode server(1);
    xeport::ClockPin(1000, 1700000000123); // 2023-11-14 22:13:20 UTC
    Xe_Result r;
    r.AddMsg(kLoadXml, "src/x.cpp", 7, u"say \"hi\"", nullptr);
    xeport::ClockUnpin();
    r.GetSafeMessage(0)->m_nProcessId = 4321;
    r.GetSafeMessage(0)->m_nThreadId = 77;

    const std::string expected =
        "\"0x83b03001\",\"4321\",\"77\",\"2023-11-14 22:13:20.123\",\"src/x.cpp\",\"7\",\"1\","
        "\"say \\\"hi\\\"\"\n";
    // The clock is pinned again while writing so that the day in the file name is known.
    xeport::ClockPin(1000, 1700000000123);
    r.Write(dir.WPath("logs"), u"app", 100, 0);
    EXPECT_EQ(dir.Get("logs/app/20231114_0.log"), expected);

    // The file now has 150 bytes, over the maximum of 100, so writing moves on to number 1. One
    // line is 84 bytes, still below 100, and the second write therefore goes into the same file
    // and takes it to 168. The size is checked before writing, so a file may end up larger than
    // the maximum.
    dir.Put("logs/app/20231114_0.log", std::string(150, '#'));
    r.Write(dir.WPath("logs"), u"app", 100, 0);
    r.Write(dir.WPath("logs"), u"app", 100, 0);
    xeport::ClockUnpin();
    EXPECT_EQ(dir.Get("logs/app/20231114_0.log"), std::string(150, '#'));
    EXPECT_EQ(dir.Get("logs/app/20231114_1.log"), expected + expected);

    SetServerMode(0);
    r.Write(dir.WPath("other"), u"app", 100, 0);
    EXPECT_FALSE(dir.Exists("other")) << "nothing outside server mode";
}

TEST(ResultLog, AddressLayoutAndFormattedLayout) {
    ServerMode server(1);
    Xe_Result r;
    RaiseAt(r, kOpenLog, "/build/src/Xe_Log.cpp", 33, 1700000000005, {u"p", u"c,\"d\""});
    // The two numbers are passed after the address but written before it. The source is cut down
    // to its name without directory or extension.
    EXPECT_EQ(U8(r.GetMessageStr("10.0.0.1", 7, 8)),
              "\"7\",\"8\",\"10.0.0.1\",\"0x81000106\",\"4321\",\"77\",\"2023-11-14 22:13:20.005\","
              "\"Xe_Log\",\"33\",\"2\",\"p\",\"c,\\\"d\\\"\"\n");
    EXPECT_EQ(U8(r.GetMessageStr(nullptr, 0, 0)).substr(0, 21), "\"0\",\"0\",\"0.0.0.0\",\"0x");
    // Here all arguments share the last column, joined by commas, so a comma inside an argument
    // can no longer be told from a separator.
    EXPECT_EQ(U8(r.GetMsgWithFormat(0)),
              "\"2023-11-14 22:13:20.005\",\"0x81000106\",\"4321\",\"77\",\"Xe_Log\",\"33\","
              "\"p,c,\\\"d\\\"\"\n");

    // A raiser may give no source file.
    Xe_Result anonymous;
    RaiseAt(anonymous, 1, nullptr, 0, 1700000000005, {});
    EXPECT_EQ(U8(anonymous.GetMessageStr("h", 1, 2)),
              "\"1\",\"2\",\"h\",\"0x1\",\"4321\",\"77\",\"2023-11-14 22:13:20.005\",\"\",\"0\",\"0\"\n");

    SetServerMode(0);
    // Outside server mode the address layout gives nothing, while the formatted one still gives a
    // line with unset values: time 0, process and thread 0, no file and line -1. The message
    // itself has not changed.
    EXPECT_TRUE(r.GetMessageStr("10.0.0.1", 7, 8).IsEmpty());
    EXPECT_EQ(U8(r.GetMsgWithFormat(0)),
              "\"1970-01-01 00:00:00.000\",\"0x81000106\",\"0\",\"0\",\"\",\"-1\",\"p,c,\\\"d\\\"\"\n");
}

// ---------------------------------------------------------------- log lists

TEST(LogMsgList, ReadsTheAddressLayoutAndPairsEntries) {
    ServerMode server(1);
    Xe_Result r;
    RaiseAt(r, kOpenLog, "/src/Xe_Log.cpp", 33, 1700000000005, {u"/var/log", u"full"});
    Xe_WString first = r.GetMessageStr("10.0.0.1", 7, 8);
    Xe_WString other = r.GetMessageStr("10.0.0.2", 9, 9);
    // Each layout line brings its own line break, so this makes five lines: first, other, an empty
    // one, a short one, and first again.
    Xe_WString text = first + other + u"\n" + u"short,line\r\n" + first;
    Xe_AString bytes(text, -1, 0);
    Xe_Buffer buffer(reinterpret_cast<const BYTE*>((const char*)bytes), bytes.GetLength());

    Xe_LogMsgList list(1252);
    ASSERT_EQ(list.Load(buffer, 1), 5);
    const Xe_LogMsg& e = list[0];
    EXPECT_EQ(U8(e.m_strKey1), "7");
    EXPECT_EQ(U8(e.m_strKey2), "8");
    EXPECT_EQ(U8(e.m_strAddress), "10.0.0.1");
    EXPECT_EQ(U8(e.m_strCode), "0x81000106");
    EXPECT_EQ(U8(e.m_strProcessId), "4321");
    EXPECT_EQ(U8(e.m_strThreadId), "77");
    EXPECT_EQ(U8(e.m_strDate), "2023-11-14 22:13:20.005");
    EXPECT_EQ(U8(e.m_strSrcFile), "Xe_Log");
    EXPECT_EQ(U8(e.m_strLine), "33");
    EXPECT_EQ(U8(e.m_strMessage), Filled(kOpenLog, {"/var/log", "full"}));
    // Equal entries point at each other by index, 0 to 4 and 4 to 0; an entry without a partner
    // has -1.
    EXPECT_EQ(e.m_nPair, 4);
    EXPECT_EQ(list[4].m_nPair, 0);
    EXPECT_EQ(list[1].m_nPair, -1);
    EXPECT_TRUE(list[2].m_strMessage.IsEmpty()) << "an empty line is an empty entry";
    // A line that does not fit the layout is kept whole as the message, with its other fields
    // empty.
    EXPECT_EQ(U8(list[3].m_strMessage), "short,line");
    EXPECT_TRUE(list[3].m_strCode.IsEmpty());
    EXPECT_EQ(list.GetItemNN(99), list.GetItemNN(100));
    EXPECT_EQ(list.GetItems(99), nullptr);

    Xe_LogMsgList dropped;
    EXPECT_EQ(dropped.Load(buffer, 3), 2) << "long lines have no layout 3";
}

// Arguments written with their quotes, commas and backslashes escaped read back as
// they were raised, in the entry's message text.
TEST(LogMsgList, EscapedArgumentsOfTheAddressLayoutReadBackAsRaised) {
    ServerMode server(1);
    Xe_Result r;
    // The second argument contains a quote followed by a comma, which would end its column if the
    // quote were not escaped.
    RaiseAt(r, kOpenLog, "/src/a.cpp", 1, 1700000000005, {u"C:\\logs\\x", u"say \"hi\", then"});
    const Xe_WString text = r.GetMessageStr("h", 1, 2);
    const Xe_AString bytes(text, -1, 0);
    Xe_Buffer buffer(reinterpret_cast<const BYTE*>((const char*)bytes), bytes.GetLength());

    Xe_LogMsgList list(1252);
    ASSERT_EQ(list.Load(buffer, 1), 1);
    EXPECT_EQ(U8(list[0].m_strCode), "0x81000106");
    EXPECT_EQ(U8(list[0].m_strMessage), Filled(kOpenLog, {"C:\\logs\\x", "say \"hi\", then"}));
}

TEST(LogMsgList, ComposesMessagesFromColumns) {
    Xe_WStrList columns;
    for (const char16_t* c : {u"x", u"y", u"only"}) columns.Add(c);
    Xe_WString out;
    // The third parameter is the first column to use and the fourth the number of arguments.
    // Column 2 gives "only", and the second place has no argument left and becomes "(?)".
    Xe_LogMsgList::GetErrorMsg(1252, kOpenLog, 2, 1, columns, out);
    EXPECT_EQ(U8(out), Filled(kOpenLog, {"only", "(?)"}));
    // Without a template the arguments themselves, joined by commas, make up the message.
    Xe_LogMsgList::GetErrorMsg(1252, kNoTemplate, 1, 2, columns, out);
    EXPECT_EQ(U8(out), "y,only");
    // With no arguments the template is returned with its "%s" still in place.
    Xe_LogMsgList::GetErrorMsg(1252, kLoadXml, 3, 0, columns, out);
    EXPECT_EQ(U8(out), Template(kLoadXml));

    // Codes are read as hex with or without the prefix, in either case. Values above the int range
    // wrap, so 0x83b03001 comes back as the negative code; empty and null give -1.
    EXPECT_EQ(Xe_LogMsgList::GetErrCodeAsInt(u"0x1A"), 26);
    EXPECT_EQ(Xe_LogMsgList::GetErrCodeAsInt(u"1a"), 26);
    EXPECT_EQ(Xe_LogMsgList::GetErrCodeAsInt(u"0X83b03001"), kLoadXml);
    EXPECT_EQ(Xe_LogMsgList::GetErrCodeAsInt(u""), -1);
    EXPECT_EQ(Xe_LogMsgList::GetErrCodeAsInt(nullptr), -1);
}

TEST(LogMsgList, FourthLayoutAndEntryCopies) {
    // This layout starts with an extra column and has the code, the argument count and the
    // arguments after the source line.
    const std::string text = "\"e3\",\"2024-01-02 03:04:05.006\",\"f\",\"9\",\"0x83b03001\",\"1\",\"z.xml\"\n";
    Xe_Buffer buffer(reinterpret_cast<const BYTE*>(text.data()), (LONG)text.size());
    Xe_LogMsgList list;
    ASSERT_EQ(list.Load(buffer, 4), 1);
    EXPECT_EQ(U8(list[0].m_strExtra3), "e3");
    EXPECT_EQ(U8(list[0].m_strMessage), Filled(kLoadXml, {"z.xml"}));

    Xe_LogMsgList copy(list);
    EXPECT_EQ(copy.GetCodePage(), list.GetCodePage());
    Xe_LogMsgList more;
    more.Load(buffer, 4);
    // Append returns the new total, 1 + 1, but 0 for a null list, so that 0 does not mean the list
    // is empty.
    EXPECT_EQ(copy.Append(&more), 2);
    EXPECT_EQ(copy.Append(nullptr), 0);
    Xe_LogMsg entry(list[0]);
    entry.Clear();
    EXPECT_TRUE(entry.m_strMessage.IsEmpty());
    EXPECT_EQ(entry.m_nPair, -1);
    // The two entries were loaded separately, so they are equal by content and not by address.
    EXPECT_EQ(Xe_LogMsg::_Xe_LogMsgHandler._CompareItem(&list[0], &copy[1]), 0);
    EXPECT_EQ(Xe_LogMsg::_Xe_LogMsgHandler._CompareItem(&list[0], &entry), 1);
}

} // namespace
