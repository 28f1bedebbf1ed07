// Error reports: the message of an id from the module's table (in the user's
// language) or from the IResource document, the text of the failure code, the
// bracketed name, ErrorCode and ErrorMsg, and the OnError event; the events' firing
// with answers that come back through references.
#include <xeport/codepage.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "control_test_util.h"

using namespace controltest;

namespace {

std::u16string Msg(const Control& c) {
    return c.Get(&IXeKvInstaller321::get_ErrorMsg);
}
// Reads through the dual interface, so it gives what a client of the control sees and not the
// member itself.
LONG Code(const Control& c) {
    LONG n = 0;
    c.Dual()->get_ErrorCode(&n);
    return n;
}

// The stream is a temporary that ends with its statement, so the file is flushed and closed before
// the path is returned to a caller that loads it.
std::string TempFile(const char* name, const std::string& text) {
    const char* base = std::getenv("XDG_CACHE_HOME");
    const std::string path = std::string(base ? base : "/tmp") + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

// Takes one control through a series of reports, each building on the state the last one left. The
// last argument of ReportError decides about the event: of the first two reports only the second
// passes 1, and one event is heard.
TEST(ControlReports, IdAndCodeMakeTheMessageLines) {
    Sink sink; // outlives the control, which lets it go when it goes
    Control c;
    Connect(c, sink);
    // A mark to recognise: a report with neither id nor code must set the text to SUCC but leave
    // this 7 alone.
    c->m_nErrorCode = 7;
    c->ReportError("x", 0, 0, 0);
    EXPECT_EQ(u"SUCC", Msg(c));
    EXPECT_EQ(7, Code(c));

    // With id, code and name the message has three lines in that order; 0x80070002 supplies the
    // middle one through its low 16 bits, system error 2.
    c->ReportError("http://127.0.0.1/a.xml", 102, (HRESULT)0x80070002, 1);
    EXPECT_EQ(u"Failure bring update information because of network or server error.\n"
              u"The system cannot find the file specified.\n[http://127.0.0.1/a.xml]",
              Msg(c));
    // When both are given, ErrorCode is the id and not the failure code.
    EXPECT_EQ(102, Code(c));
    ASSERT_EQ(1u, sink.heard.size());
    EXPECT_EQ(XE_EVENT_ONERROR, sink.heard[0].id);
    // The event carries the id's text alone.
    EXPECT_EQ((std::vector<std::u16string>{u"http://127.0.0.1/a.xml", u"102",
                                           u"Failure bring update information because of network or "
                                           u"server error."}),
              sink.heard[0].args);

    // No name: no bracketed line; a code alone sets the code and keeps the text.
    c->ReportError("", 123, 0, 0);
    EXPECT_EQ(u"Update information has not been set.", Msg(c));
    // With id 0 the failure code itself becomes ErrorCode, while the text of report 123 stays, so
    // code and text no longer belong together.
    c->ReportError("", 0, (HRESULT)0x80004005, 0);
    EXPECT_EQ((LONG)0x80004005, Code(c));
    EXPECT_EQ(u"Update information has not been set.", Msg(c));
}

TEST(ControlReports, ExtraLinesAndCodeTextsFollowTheirRules) {
    Control c;
    // The extra text goes between the line of the code and the bracketed name. The code line reads
    // "Unknown Error : 800c0005" although InternetErrorText knows this code: the message is built
    // with the general code texts, not the internet ones.
    c->ReportErrorText("f.cab", 105, (const char*)XeKvText(u"detail"), INET_E_RESOURCE_NOT_FOUND, 0);
    EXPECT_EQ(u"Failure in receive the update file during receiving, because of network or server error.\n"
              u"Unknown Error : 800c0005\ndetail\n[f.cab]",
              Msg(c));
    EXPECT_STREQ("File not found.\nThe file could not be found at the specified URL.\nPlease make sure the URL "
                 "is correct.",
                 CXeKvInstaller3::InternetErrorText(INET_E_RESOURCE_NOT_FOUND));
    EXPECT_STREQ(CXeKvInstaller3::InternetErrorText(INET_E_OBJECT_NOT_FOUND),
                 CXeKvInstaller3::InternetErrorText(INET_E_RESOURCE_NOT_FOUND));
    EXPECT_STREQ("Unknown Error!\n Request A/S Center", CXeKvInstaller3::InternetErrorText(0x800C0001));
    struct Case {
        HRESULT code;
        const char* text;
    } cases[] = {
        {0, ""},
        {(HRESULT)0x80070005, "Access is denied."},
        {(HRESULT)0x8008000D, "The data is invalid."},
        {(HRESULT)0x8018048F, "The device is not connected."},
        {(HRESULT)0x80070000 | 60000, "Unknown error."},
        {(HRESULT)0x800F0001, "Unknown Error : 800f0001"},
        {2, "The system cannot find the file specified."},
    };
    // Facilities 7, 8 and 0x18 are looked up by their low 16 bits: 0x8008000D gives 13 and
    // 0x8018048F gives 1167. 60000 is in such a range but has no text, 0x800F0001 is shown in hex,
    // and a plain 2 is taken as it is.
    for (const Case& k : cases) {
        const Xe_AString text = CXeKvInstaller3::CodeText(k.code);
        EXPECT_STREQ(k.text, text.IsEmpty() ? "" : (const char*)text) << std::hex << k.code;
    }
    // The message table's misspellings are its own.
    EXPECT_STREQ("Update information was not setting. lease try after setting update information.",
                 c->LoadMessage(101, 260));
    // The size counts the terminating zero: 11 leaves room for the ten characters of "Update inf".
    EXPECT_STREQ("Update inf", c->LoadMessage(101, 11));
}

TEST(ControlReports, AMessageDocumentReplacesTheTable) {
    const std::string doc = TempFile("messages.xml",
                                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><params/>\n"
                                     "<dataset id=\"m\"><colinfo id=\"CODE\" type=\"STRING\" size=\"8\"/>"
                                     "<colinfo id=\"MESSAGE\" type=\"STRING\" size=\"80\"/>"
                                     "<record><CODE>102</CODE><MESSAGE>Our own text.</MESSAGE></record>"
                                     "</dataset></root>\n");
    Sink sink; // outlives the control, which lets it go when it goes
    Control c;
    Connect(c, sink);
    c->InitOnce();
    const std::u16string path = xeport::AnsiToUtf16(doc.c_str());
    // From here on the ids are looked up in the document's CODE column, and the module's own table
    // no longer answers, not even for an id that the document lacks.
    c.Put(&IXeKvInstaller321::put_IResource, path.c_str());
    // Code 0 adds no line, so the document's text is followed directly by the bracketed name.
    c->ReportError("n", 102, 0, 1);
    EXPECT_EQ(u"Our own text.\n[n]", Msg(c));
    // An id the document lacks: the code changes, the text stays, the event is empty.
    c->ReportError("n", 123, 0, 1);
    EXPECT_EQ(123, Code(c));
    EXPECT_EQ(u"Our own text.\n[n]", Msg(c));
    ASSERT_EQ(2u, sink.heard.size());
    // The third argument is the message. The event reports the failed lookup as empty, although
    // ErrorMsg still holds the text of the report before.
    EXPECT_EQ(u"", sink.heard[1].args[2]);
}

TEST(ControlReports, TheUsersLanguageChoosesTheTable) {
    const char* before = std::getenv("LANG");
    // Copied into a string because the pointer from getenv may not survive the setenv that
    // follows.
    const std::string saved = before ? before : "";
    setenv("LANG", "ko_KR.UTF-8", 1);
    // LANG alone is not enough: the locale is reloaded after each change of it, here and when the
    // old value is put back.
    xeport::ReloadSystemLocale();
    Control c;
    c->ReportError("", 123, 0, 0);
    EXPECT_EQ(u"업데이트 정보가 설정되지 않았습니다.", Msg(c));
    c->ReportError("", 125, 0, 0);
    // Finding the text at position 0 means that the message starts with it. The %s marks are still
    // there, as ReportError doesn't fill them in.
    EXPECT_EQ(0u, Msg(c).find(u"대상파일인 %s가 다음 프로그램들에 의해 사용중입니다.%s\n"));
    if (saved.empty()) unsetenv("LANG");
    else setenv("LANG", saved.c_str(), 1);
    xeport::ReloadSystemLocale();
    // The same control now answers in English, so the table is chosen at each report and not once
    // when the control is made. This relies on the restored language having no table of its own
    // here.
    c->ReportError("", 123, 0, 0);
    EXPECT_EQ(u"Update information has not been set.", Msg(c));
}

TEST(ControlEvents, ArgumentsArriveInOrderAndAnswersComeBack) {
    // Declared before the control and so destroyed after it, since both sinks may still be
    // connected when it goes.
    Sink first, second;
    Control c;
    Connect(c, first);
    // Only the second sink's cookie is kept, as it is the only one disconnected by hand at the
    // end.
    const DWORD cookie = Connect(c, second);
    c->FireOnStartDownLoad("v.xml", "f.dll", 1, 4, 2);
    ASSERT_EQ(1u, first.heard.size());
    EXPECT_EQ(XE_EVENT_ONSTARTDOWNLOAD, first.heard[0].id);
    EXPECT_EQ((std::vector<std::u16string>{u"v.xml", u"f.dll", u"1", u"4", u"2"}), first.heard[0].args);
    EXPECT_EQ(1u, second.heard.size());

    // Starts as 0, so the non-zero value below can only have come back through the reference. The
    // sink notes such an argument as "byref" and not by its value.
    BOOL answer = 0;
    c->FireOnConfirm(1, &answer);
    EXPECT_NE(0, answer);
    EXPECT_EQ((std::vector<std::u16string>{u"1", u"byref"}), first.heard.back().args);

    // Only the second sink replies. The first still hears the original "asked", while the caller's
    // string ends up as "changed".
    second.reply = u"changed";
    VARIANT info;
    VariantInit(&info);
    info.vt = VT_I4;
    info.lVal = 9;
    Xe_AString message = "asked";
    c->FireOnConfirmEx("KILL", info, message);
    EXPECT_STREQ("changed", message);
    EXPECT_EQ((std::vector<std::u16string>{u"KILL", u"9", u"asked"}), first.heard.back().args);

    // Progress stays quiet in the proxy phase of the downloads.
    const size_t heard = first.heard.size();
    // The same call is made in both phases, so the phase alone decides whether the count grows.
    c->SetProxyPhase(1);
    c->FireOnProgress("item", 1, 2, "s");
    EXPECT_EQ(heard, first.heard.size());
    c->SetProxyPhase(0);
    c->FireOnProgress("item", 1, 2, "s");
    EXPECT_EQ(heard + 1, first.heard.size());

    IConnectionPointContainer* points = c.Query<IConnectionPointContainer>(IID_IConnectionPointContainer);
    IConnectionPoint* point = nullptr;
    points->FindConnectionPoint(DIID_XeKvInstaller321Events, &point);
    // Ends the second connection only; the cookie is valid just for the point that gave it out.
    point->Unadvise(cookie);
    // Released before the variable is reused for the next point, otherwise this reference would be
    // lost.
    point->Release();
    // The property-change point is offered too.
    EXPECT_EQ(S_OK, points->FindConnectionPoint(IID_IPropertyNotifySink, &point));
    point->Release();
    points->Release();
}
