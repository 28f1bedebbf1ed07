/*
 * Drives the HTTP file component through its named methods and properties, as a script would,
 * against a local test server that picks its answer by the request target. Stepwise transfers run
 * OpenFile, then ReadFile or WriteFile until nothing is left, then CloseFile; GetFile and PutFile
 * do the same work in one call. The results are checked on both sides: the bytes in a temporary
 * local file and the requests the server recorded. The last test reaches the component through a
 * form document and its script.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "XeClassLib/Xe_ClassSettings.h"
#include "plugins/XeHttpFile/Xe_HttpFile.h"
#include "document_form.h"
#include "xe_bin_dir.h"
#include "xe_http_server.h"
#include "xe_replace_temps.h"

using xetest::HttpAnswer;
using xetest::HttpRequestSeen;
using xetest::TestHttpServer;

namespace {

// Each unit is cut down to one char, so this suits ASCII texts alone. A null string gives an empty
// one.
std::string A(const Xe_WString& s) {
    std::string out;
    for (const WCHAR* p = s; p && *p; ++p) out += (char)*p;
    return out;
}

Xe_Variant V(const std::string& s) {
    return Xe_Variant(Xe_WString(s.c_str(), -1, 0));
}

// Binary mode keeps the bytes as they are. A file that cannot be opened also reads as empty, so an
// empty result does not prove that the file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Opening truncates the file, and the stream closes on return, so the bytes are written out before
// the component opens the file.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The repeating alphabet makes a wrong offset visible: byte 100 is 'w' and byte 1000 is 'm', so a
// resume from a neighbouring position does not match.
std::string Body() {
    std::string body;
    for (int i = 0; i < 3000; ++i) body += (char)('a' + i % 26);
    return body;
}

} // namespace

// Each test gets its own server and component, so cookies, parsed parts and request counts start
// fresh.
class HttpFile : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // The process id and the test name keep tests that run at the same time from sharing a
        // file. An unset or empty TMPDIR falls back to /tmp.
        local = std::string(tmp && *tmp ? tmp : "/tmp") + "/httpfile-" + std::to_string(getpid()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        server.SetHandler([](const HttpRequestSeen& r) {
            HttpAnswer a;
            if (r.target == "/file.bin") {
                a.body = Body();
                // 3000 bytes in pieces of 700 make four full pieces and one of 200, which do not
                // line up with the 512-byte reads used below.
                a.piece = 700;
            } else if (r.target == "/nolength") {
                a.body = "unseen";
                // The end of the connection marks the end of this body, so no length is declared.
                // The tests expect size 0 and an empty file for it.
                a.framing = HttpAnswer::CLOSE;
            } else if (r.target == "/endless") {
                a.body = Body();
                a.piece = 700;
                a.framing = HttpAnswer::CHUNKED;
                // The answer never finishes by itself; a download of it ends only when the client
                // stops.
                a.endless = true;
            } else if (r.target == "/upload") {
                a.body = "got " + std::to_string(r.body.size());
                // The size in the body and the new cookie let an upload be followed both ways: the
                // component must take over FileParam from the answer.
                a.headers.push_back({"Set-Cookie", "FileParam=next; Path=/"});
            } else if (r.target == "/conflict") {
                a.status = 409;
                a.reason = "Conflict";
            } else {
                a.status = 404;
                a.reason = "Not Found";
            }
            return a;
        });
    }
    void TearDown() override { std::remove(local.c_str()); }
    // Two results are kept apart: CallMethod must return 0, meaning the method was carried out,
    // while the value handed back is the method's own code, which may be -1 or -2.
    LONG Int(const char16_t* method, std::initializer_list<Xe_Variant> args = {}) {
        Xe_VariantList list;
        for (const auto& a : args) list.Add(a);
        Xe_Variant result;
        EXPECT_EQ(0, file.CallMethod(method, &list, result));
        return result.ToInteger();
    }
    std::string Prop(const char16_t* name) {
        Xe_Variant v;
        EXPECT_EQ(0, file.GetProperty(name, nullptr, v));
        return A(v.ToString());
    }
    TestHttpServer server;
    Xe_HttpFile file;
    std::string local;
};

// The mode word is compared without regard to case and as a whole: BINARY passes, binaryx does
// not. The short form b is accepted too.
TEST_F(HttpFile, SetModeChoosesTheTransferMode) {
    struct Case {
        const char16_t* mode;
        LONG rc;
    } cases[] = {{u"bin", 0}, {u"asc", 0}, {u"b", 0}, {u"text", -1}, {u"", -1}, {u"BINARY", 0},
                 {u"binaryx", -1}};
    for (const auto& c : cases) EXPECT_EQ(c.rc, Int(u"SetMode", {Xe_Variant(c.mode)}));
}

TEST_F(HttpFile, SizesAndPresence) {
    EXPECT_EQ(3000, Int(u"GetFileSize", {V(server.Url("/file.bin"))}));
    EXPECT_EQ("200", Prop(u"StatCode"));
    EXPECT_EQ("OK", Prop(u"StatText"));
    // Without a declared length the size is 0, the same value an empty file would give.
    EXPECT_EQ(0, Int(u"GetFileSize", {V(server.Url("/nolength"))}));
    EXPECT_EQ(0, Int(u"ExistFile", {V(server.Url("/file.bin"))}));
    // -2 is kept for an answer of 404. Other failures give -1: another error status, a refused
    // connection, a scheme that is not handled, an empty address.
    EXPECT_EQ(-2, Int(u"ExistFile", {V(server.Url("/missing"))}));
    EXPECT_EQ("Not Found", Prop(u"StatText"));
    EXPECT_EQ(-1, Int(u"ExistFile", {V(server.Url("/conflict"))}));
    // The server sends "Conflict" as its reason, so this shows that StatText comes from the
    // component's own table by status code, which has no entry for 409.
    EXPECT_EQ("Unknown Error", Prop(u"StatText"));
    EXPECT_EQ(-1, Int(u"ExistFile", {V("http://127.0.0.1:1/x")}));
    EXPECT_EQ(-1, Int(u"ExistFile", {V("ftp://127.0.0.1/x")}));
    EXPECT_EQ(-1, Int(u"ExistFile", {V("")}));
    EXPECT_EQ("continue", A(Xe_HttpFile::StatusText(100)));
    EXPECT_EQ("Unknown Error", A(Xe_HttpFile::StatusText(409)));
    EXPECT_EQ("Unknown Error", A(Xe_HttpFile::StatusText(0)));
}

TEST_F(HttpFile, GetFileMovesTheWholeAnswer) {
    EXPECT_EQ(0, Int(u"GetFile", {V(server.Url("/file.bin")), V(local)}));
    EXPECT_TRUE(Body() == ReadAll(local));
    // No length: size 0, an empty file.
    EXPECT_EQ(0, Int(u"GetFile", {V(server.Url("/nolength")), V(local)}));
    // The file held 3000 bytes from the first download, so an empty one shows that it was replaced
    // and not left alone.
    EXPECT_EQ("", ReadAll(local));
    // A failed download leaves the old file as it was.
    WriteAll(local, "old");
    EXPECT_EQ(-1, Int(u"GetFile", {V(server.Url("/missing")), V(local)}));
    EXPECT_EQ("old", ReadAll(local));
    // The failed download must not leave its temporary file beside the target either.
    EXPECT_EQ(0, XeTempsBeside(local));
}

TEST_F(HttpFile, OpenFileResumesOrStartsAfresh) {
    const std::string body = Body();
    // extra holds the arguments after the method word: the resume flag and, if given, the offset.
    // Its elements live as long as the cases array; a Case copied to outlive that array would
    // point at dead elements.
    struct Case {
        std::string before;
        std::initializer_list<Xe_Variant> extra;
        std::string after;
    };
    // With the flag and no offset, the 1000 bytes present set the start: the x's stay and bytes
    // 1000 to 2999 follow. An offset of 100 with an empty file gives the last 2900 bytes. With
    // flag 0 the offset is ignored, the stale text goes and the whole body is written.
    const Case cases[] = {
        {std::string(1000, 'x'), {Xe_Variant((LONG)1)}, std::string(1000, 'x') + body.substr(1000)},
        {"", {Xe_Variant((LONG)1), Xe_Variant((LONG)100)}, body.substr(100)},
        {"stale", {Xe_Variant((LONG)0), Xe_Variant((LONG)100)}, body},
    };
    for (const auto& c : cases) {
        WriteAll(local, c.before);
        // The list is built by hand because the number of arguments differs by case, which the
        // braces of Int cannot express.
        Xe_VariantList list;
        list.Add(V(server.Url("/file.bin")));
        list.Add(V(local));
        list.Add(Xe_Variant(u"GET"));
        for (const auto& e : c.extra) list.Add(e);
        Xe_Variant r;
        ASSERT_EQ(0, file.CallMethod(u"OpenFile", &list, r));
        ASSERT_EQ(0, r.ToInteger());
        // Asking for 0 bytes returns 0 like the end of the data, but the transfer stays open. A
        // negative count fails and does not end it either, as the loop below still gets
        // everything.
        EXPECT_EQ(0, Int(u"ReadFile", {Xe_Variant((LONG)0)}));
        EXPECT_EQ(-1, Int(u"ReadFile", {Xe_Variant((LONG)-5)}));
        LONG got;
        while ((got = Int(u"ReadFile", {Xe_Variant((LONG)512)})) > 0) {
        }
        // The loop stops at 0 and at -1 alike, so this check tells a finished transfer from a
        // failed one.
        EXPECT_EQ(0, got);
        Int(u"CloseFile");
        EXPECT_TRUE(c.after == ReadAll(local)) << c.before;
    }
    // After CloseFile there is no transfer to read from, so the call fails.
    EXPECT_EQ(-1, Int(u"ReadFile", {Xe_Variant((LONG)10)}));
}

TEST_F(HttpFile, UploadsWithPostAndKeepsTheCookie) {
    WriteAll(local, "0123456789");
    file.SetProperty(Xe_WString(u"CookieParam"), nullptr, Xe_Variant(u"first"));
    file.SetProperty(Xe_WString(u"SessionID"), nullptr, Xe_Variant(u"s1"));
    // The method word names the direction, not the HTTP verb: "POST" is refused, while "put" is
    // accepted in lower case and goes out as a POST.
    EXPECT_EQ(-1, Int(u"OpenFile", {V(server.Url("/upload")), V(local), Xe_Variant(u"POST")}));
    ASSERT_EQ(0, Int(u"OpenFile", {V(server.Url("/upload")), V(local), Xe_Variant(u"put")}));
    EXPECT_EQ(4, Int(u"WriteFile", {Xe_Variant((LONG)4)}));
    // WriteFile returns the bytes taken from the local file: 4, then the 6 that remain although
    // 100 are asked, then 0 at the end.
    EXPECT_EQ(6, Int(u"WriteFile", {Xe_Variant((LONG)100)}));
    EXPECT_EQ(0, Int(u"WriteFile", {Xe_Variant((LONG)100)}));
    Int(u"CloseFile");
    // A count of one also shows that the refused OpenFile above sent nothing.
    ASSERT_EQ(1u, server.RequestCount());
    const HttpRequestSeen seen = server.Requests()[0];
    EXPECT_EQ("POST", seen.method);
    EXPECT_EQ("0123456789", seen.body);
    // CookieParam travels under the name FileParam, and SessionID under the default session name
    // JSESSIONID.
    EXPECT_NE(std::string::npos, seen.Header("Cookie").find("FileParam=first"));
    EXPECT_NE(std::string::npos, seen.Header("Cookie").find("JSESSIONID=s1"));
    // The Set-Cookie of the answer has replaced "first", so later requests carry the new value.
    EXPECT_EQ("next", Prop(u"CookieParam"));
    // PutFile takes the local path first and the address second, the reverse of GetFile.
    EXPECT_EQ(0, Int(u"PutFile", {V(local), V(server.Url("/upload"))}));
    EXPECT_EQ(-1, Int(u"PutFile", {V(local), V(server.Url("/conflict"))}));
    EXPECT_EQ(-1, Int(u"PutFile", {V(local + "-none"), V(server.Url("/upload"))}));
}

TEST_F(HttpFile, ASecondOpenEndsTheFirst) {
    ASSERT_EQ(0, Int(u"OpenFile", {V(server.Url("/file.bin")), V(local), Xe_Variant(u"GET")}));
    // The first transfer is still open and unread here. The file must end up holding the body
    // once, with nothing left over from the first.
    ASSERT_EQ(0, Int(u"OpenFile", {V(server.Url("/file.bin")), V(local), Xe_Variant(u"GET")}));
    LONG got;
    while ((got = Int(u"ReadFile", {Xe_Variant((LONG)4096)})) > 0) {
    }
    Int(u"CloseFile");
    EXPECT_TRUE(Body() == ReadAll(local));
}

TEST_F(HttpFile, GetFileBuffReadsTheFirstBytes) {
    Xe_VariantList list;
    list.Add(V(server.Url("/file.bin")));
    list.Add(Xe_Variant((LONG)30));
    Xe_Variant r;
    EXPECT_EQ(0, file.CallMethod(u"GetFileBuff", &list, r));
    EXPECT_EQ(Body().substr(0, 30), A(r.ToString()));
    Xe_VariantList missing;
    missing.Add(V(server.Url("/missing")));
    missing.Add(Xe_Variant((LONG)30));
    // A failed fetch is still a completed call, and its result is an empty text. The same r is
    // used again, so this also shows that the earlier 30 characters are overwritten.
    EXPECT_EQ(0, file.CallMethod(u"GetFileBuff", &missing, r));
    EXPECT_EQ("", A(r.ToString()));
}

TEST_F(HttpFile, TransfersStopAtTheirLimits) {
    Xe_ClassSettings& settings = Xe_ClassSettings::Get();
    // The settings are shared by the whole program. The setter hands back the former limit, which
    // is kept so that it can be put back.
    const int64_t transfers = settings.SetFileTransferLimit(2000);
    // Declared past the limit: refused before a byte is written; the old file stays.
    WriteAll(local, "old");
    // The declared 3000 bytes exceed the limit of 2000.
    EXPECT_EQ(-1, Int(u"GetFile", {V(server.Url("/file.bin")), V(local)}));
    EXPECT_EQ("old", ReadAll(local));
    // Without end: the download fails once the limit is reached.
    ASSERT_EQ(0, Int(u"OpenFile", {V(server.Url("/endless")), V(local), Xe_Variant(u"GET")}));
    LONG got, total = 0;
    while ((got = Int(u"ReadFile", {Xe_Variant((LONG)512)})) > 0) total += got;
    // Three full reads of 512 make 1536 and a fourth would make 2048, past the limit. The end must
    // be -1, not 0, so that a cut download does not pass for a complete one.
    EXPECT_EQ(-1, got);
    EXPECT_LE(total, 2000);
    Int(u"CloseFile");
    EXPECT_LE(ReadAll(local).size(), 2000u);
    settings.SetFileTransferLimit(transfers);
    // A text read into memory is bounded by the answer limit, whatever the script asks.
    const LONG bodies = settings.SetHttpBodyLimit(100);
    Xe_VariantList list;
    list.Add(V(server.Url("/file.bin")));
    list.Add(Xe_Variant((LONG)1 << 30));
    Xe_Variant r;
    // Here the limit shortens the result instead of failing the call: 1 << 30 characters are
    // asked, the body has 3000, and the first 100 come back.
    EXPECT_EQ(0, file.CallMethod(u"GetFileBuff", &list, r));
    EXPECT_EQ(Body().substr(0, 100), A(r.ToString()));
    settings.SetHttpBodyLimit(bodies);
}

TEST_F(HttpFile, ParseUrlSplitsEveryPart) {
    EXPECT_EQ(0, Int(u"ParseUrl", {V("https://ann:pw@files.example.org:8443/dir/a.bin?x=1")}));
    EXPECT_EQ("https", Prop(u"parseProtocol"));
    EXPECT_EQ("files.example.org", Prop(u"parseIp"));
    EXPECT_EQ("8443", Prop(u"parsePort"));
    EXPECT_EQ("ann", Prop(u"parseUser"));
    EXPECT_EQ("pw", Prop(u"parsePass"));
    // The object part keeps the query string together with the path.
    EXPECT_EQ("/dir/a.bin?x=1", Prop(u"parseObject"));
    EXPECT_EQ(0, Int(u"ParseUrl", {V("http://h/")}));
    EXPECT_EQ("http", Prop(u"parseProtocol"));
    // The address names no port, so the usual one of its protocol is filled in.
    EXPECT_EQ("80", Prop(u"parsePort"));
    EXPECT_EQ(0, Int(u"ParseUrl", {V("ftp://h/")}));
    // For ftp the call succeeds but the protocol stays empty; the port is still set, to 21, as
    // checked below.
    EXPECT_EQ("", Prop(u"parseProtocol"));
    EXPECT_EQ(-1, Int(u"ParseUrl"));
    // Read-only properties keep their values.
    file.SetProperty(Xe_WString(u"parsePort"), nullptr, Xe_Variant(u"1"));
    // 21 comes from the ftp address parsed last. Neither the ParseUrl call without an argument nor
    // the attempt to set the property has changed it.
    EXPECT_EQ("21", Prop(u"parsePort"));
    file.SetProperty(Xe_WString(u"TimeOut"), nullptr, Xe_Variant((LONG)-3));
    // A negative time-out is raised to 0.
    EXPECT_EQ("0", Prop(u"TimeOut"));
    EXPECT_EQ("JSESSIONID", Prop(u"SessionIDName"));
}

TEST_F(HttpFile, LocalFiles) {
    WriteAll(local, "abc");
    EXPECT_EQ(3, Int(u"GetFileSizeLocal", {V(local)}));
    EXPECT_EQ(-1, Int(u"GetFileSizeLocal", {V(local + "-none")}));
    EXPECT_EQ(0, Int(u"ExistFileLocal", {V(local)}));
    // -2 means that the file is absent from an existing folder. A path that leads through
    // something that does not exist gives -1, as does an empty path.
    EXPECT_EQ(-2, Int(u"ExistFileLocal", {V(local + "-none")}));
    EXPECT_EQ(-1, Int(u"ExistFileLocal", {V(local + "-none/x")}));
    EXPECT_EQ(-1, Int(u"ExistFileLocal", {V("")}));
}

// The HTTP file component of a form built from its document, driven by the form's
// script by its id: a size asked, a file fetched, one sent back with the cookie the
// component keeps.
TEST_F(HttpFile, AFormDocumentsScriptMovesFiles) {
    xetest::DocumentApp app(u"<Component Id='HttpFile' Name='HttpFile' Module='XeHttpFile' "
                            u"Path='" + XeBinDir() + u"'/>");
    xetest::DocumentForm& form = *app.form;
    ASSERT_EQ(0, form.Build(u"<Window><Form><HttpFile Id='http' CookieParam='first'/>"
                            u"</Form></Window>"));
    ASSERT_NE(nullptr, form.Part(u"http"));
    // Codes gathered while the form was built are dropped, so the check at the end covers the
    // script alone.
    form.codes.clear();
    form.Script(u"var log = \"\";\n"
                u"function go(from, to, local) {\n"
                u"  log = http.GetFileSize(from) + \";\" + http.GetFile(from, local) + \";\";\n"
                u"  log = log + http.PutFile(local, to) + \";\" + http.CookieParam;\n"
                u"}\n");
    EXPECT_EQ(0, form.Run(u"go", {V(server.Url("/file.bin")), V(server.Url("/upload")), V(local)}));
    // The log holds the size, the two return codes, and the cookie as the upload's answer left it.
    EXPECT_EQ("3000;0;0;next", form.Var(u"log"));
    EXPECT_TRUE(Body() == ReadAll(local));
    // The script sends the file last, so the last recorded request is the upload.
    const HttpRequestSeen sent = server.Requests().back();
    EXPECT_EQ("/upload", sent.target);
    EXPECT_TRUE(Body() == sent.body);
    // The request still carried "first" from the document; "next" arrived only with its answer.
    EXPECT_NE(std::string::npos, sent.Header("Cookie").find("FileParam=first"));
    EXPECT_EQ(std::vector<int>{}, form.codes);
}
