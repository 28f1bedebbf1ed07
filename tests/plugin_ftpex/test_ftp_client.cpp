/*
 * Tests the FTP client layer in two parts: XeFtpReadReply on replies held in memory, and
 * CFtpConnection against a live server on loopback. The fixture owns one server and one
 * CInternetSession; a test connects through Connect, checks IsValid and deletes the connection
 * itself. After refused commands and after an aborted download a NOOP must get its own 200, which
 * shows that commands and replies are still paired.
 */
#include <gtest/gtest.h>

#include "ftp_test_text.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "plugins/XeFtpEx/Xe_FtpInet.h"
#include "xe_ftp_server.h"
#include "xe_replace_temps.h"

using namespace xeftp;

namespace {

// Lines cut from a text, as a socket would give them.
struct TextLines : Xe_FtpLineSource {
    std::string text;
    size_t at = 0;
    // Gives one line with its line feed and returns 1, or 0 at the end of the text. A line longer
    // than max is cut and its rest comes with the next call. For "ab\ncd" the calls give "ab\n",
    // "cd" and then 0, with at going from 0 to 3 to 5.
    int ReadLine(std::string& line, size_t max) override {
        if (at >= text.size()) return 0;
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (end - at > max) end = at + max;
        line = text.substr(at, end - at);
        at = end;
        return 1;
    }
};

} // namespace

TEST(FtpReply, ReadsSingleAndMultiLineReplies) {
    // 0 is a whole reply, -1 a text that ends before the reply does, -2 a first line that is not
    // three digits followed by a space, a dash or the line end. A reply opened by "211-" ends only
    // at "211 ", so "211-not yet" is part of it, and reading stops there: "230 next" is left for
    // the following call.
    struct Case {
        const char* text;
        int rc;
        int code;
        const char* reply;
    } cases[] = {
        {"220 ready\r\n", 0, 220, "220 ready\r\n"},
        {"215 UNIX Type: L8\r\n230 next\r\n", 0, 215, "215 UNIX Type: L8\r\n"},
        {"211-Features:\r\n MDTM\r\n211-not yet\r\n211 End\r\n", 0, 211,
         "211-Features:\r\n MDTM\r\n211-not yet\r\n211 End\r\n"},
        {"200\r\n", 0, 200, "200\r\n"},
        {"230-a\r\n", -1, 0, ""},
        {"", -1, 0, ""},
        {"hello\r\n", -2, 0, ""},
        {"22 short\r\n", -2, 0, ""},
        {"220x\r\n", -2, 0, ""},
    };
    for (const auto& c : cases) {
        TextLines lines;
        lines.text = c.text;
        Xe_FtpReply reply;
        EXPECT_EQ(c.rc, XeFtpReadReply(lines, reply)) << c.text;
        EXPECT_EQ(c.code, reply.code) << c.text;
        if (c.rc == 0) {
            EXPECT_EQ(c.reply, reply.text) << c.text;
        }
    }
    TextLines big;
    big.text = "211-x\r\n";
    // 10000 lines of 7 bytes after a 7-byte opening make 70007 bytes with no closing "211 " line.
    // The size limit has to end the reading with -3 before the text runs out, which would give -1.
    for (int i = 0; i < 10000; ++i) big.text += " line\r\n";
    Xe_FtpReply reply;
    EXPECT_EQ(-3, XeFtpReadReply(big, reply));
}

class FtpClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.Ok()) GTEST_SKIP() << "python3-pyftpdlib is not installed";
    }
    // The constructor connects and logs in. A failed login still yields an object, with IsValid
    // false, which the caller must delete like a good one.
    CFtpConnection* Connect(int passive = 1, const char16_t* password = u"secret") {
        auto* c = new CFtpConnection(&session, u"127.0.0.1", u"user", password, server.Port(),
                                     passive);
        return c;
    }
    XeTestFtpServer server;
    CInternetSession session{u"XeFtpEx"};
};

TEST_F(FtpClient, LogsInAndKeepsTheLastReply) {
    CFtpConnection* c = Connect();
    ASSERT_TRUE(c->IsValid());
    EXPECT_TRUE(c->IsConnected());
    Xe_WString dir;
    ASSERT_TRUE(c->GetCurrentDirectory(dir));
    EXPECT_EQ("/", A(dir));
    EXPECT_TRUE(FtpCommandW(c, 0, FTP_TRANSFER_TYPE_ASCII, u"SYST", nullptr));
    EXPECT_EQ(215, c->GetLastCode());
    EXPECT_EQ(0u, A(InternetGetLastResponseInfo(c)).find("215 UNIX"));
    delete c;

    CFtpConnection* wrong = Connect(1, u"bad");
    EXPECT_FALSE(wrong->IsValid());
    EXPECT_FALSE(wrong->IsConnected());
    delete wrong;
}

TEST_F(FtpClient, RefusesCommandsThatWouldSplitTheControlLine) {
    CFtpConnection* c = Connect();
    ASSERT_TRUE(c->IsValid());
    server.WriteFile("keep", "x");
    // Sent as it stands, the first name would end its command line early and make the server run
    // "DELE keep" as a command of its own. A lone line feed and a lone carriage return must be
    // refused as well.
    for (const char16_t* name : {u"keep\r\nDELE keep", u"keep\nDELE keep", u"a\rb"}) {
        EXPECT_FALSE(c->Remove(name));
        EXPECT_FALSE(c->CreateDirectory(name));
        EXPECT_FALSE(FtpCommandW(c, 0, FTP_TRANSFER_TYPE_ASCII, name, nullptr));
        EXPECT_EQ(nullptr, c->OpenFile(name, GENERIC_READ, FTP_TRANSFER_TYPE_BINARY));
    }
    EXPECT_TRUE(server.Exists("keep"));
    // The connection is still in step: the next command gets its own reply.
    EXPECT_TRUE(FtpCommandW(c, 0, FTP_TRANSFER_TYPE_ASCII, u"NOOP", nullptr));
    EXPECT_EQ(200, c->GetLastCode());
    delete c;
}

TEST_F(FtpClient, MovesFilesOverPassiveAndActiveDataConnections) {
    std::string payload;
    // 70000 bytes are more than 64 KiB, so a transfer that ended after one such block would show
    // up. The 26-letter cycle also exposes a block that is shifted or repeated, unless by a
    // multiple of 26.
    for (int i = 0; i < 70000; ++i) payload += (char)('a' + i % 26);
    for (int passive : {1, 0}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        CFtpConnection* c = Connect(passive);
        ASSERT_TRUE(c->IsValid());
        // The file lies outside the server's root, so it does not turn up in the NLST output.
        const std::string local = server.Root() + "/../" + "local-" + std::to_string(passive);
        {
            std::ofstream out(local, std::ios::binary);
            out << payload;
        }
        ASSERT_TRUE(c->PutFile(W(local), u"up.bin", FTP_TRANSFER_TYPE_BINARY));
        EXPECT_EQ(payload.size(), server.ReadFile("up.bin").size());
        EXPECT_TRUE(payload == server.ReadFile("up.bin"));
        // Removed so that GetFile has to create the file and the comparison cannot pass on the
        // uploaded copy.
        std::remove(local.c_str());
        ASSERT_TRUE(c->GetFile(u"up.bin", W(local), 0, FTP_TRANSFER_TYPE_BINARY));
        EXPECT_TRUE(payload == ReadAll(local));

        CInternetFile* list = nullptr;
        // With 1 as the second argument the command opens a data connection and hands it back as a
        // file, which the caller reads to the end, closes and deletes.
        ASSERT_TRUE(FtpCommandW(c, 1, FTP_TRANSFER_TYPE_ASCII, u"NLST", &list));
        ASSERT_NE(nullptr, list);
        std::string names;
        char buf[256];
        for (int n; (n = list->Read(buf, sizeof buf)) > 0;) names.append(buf, (size_t)n);
        EXPECT_TRUE(list->Close());
        delete list;
        EXPECT_NE(std::string::npos, names.find("up.bin"));

        // A download left early is aborted and the connection stays usable.
        CInternetFile* part = c->OpenFile(u"up.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY);
        ASSERT_NE(nullptr, part);
        // At most 100 of the 70000 bytes are read, so Close meets a transfer that is still under
        // way.
        EXPECT_GT(part->Read(buf, 100), 0);
        part->Close();
        delete part;
        EXPECT_TRUE(FtpCommandW(c, 0, FTP_TRANSFER_TYPE_ASCII, u"NOOP", nullptr));
        EXPECT_EQ(200, c->GetLastCode());
        std::remove(local.c_str());
        delete c;
    }
}

TEST_F(FtpClient, FailedDownloadLeavesTheLocalFileAlone) {
    CFtpConnection* c = Connect();
    ASSERT_TRUE(c->IsValid());
    // The server's port in the name keeps runs on different ports apart.
    const std::string local = server.Root() + "/../keep-" + std::to_string(server.Port());
    {
        std::ofstream out(local, std::ios::binary);
        out << "old contents";
    }
    EXPECT_FALSE(c->GetFile(u"missing.bin", W(local), 0, FTP_TRANSFER_TYPE_BINARY));
    EXPECT_EQ("old contents", ReadAll(local));
    EXPECT_EQ(0, XeTempsBeside(local));
    EXPECT_FALSE(c->GetFile(u"missing.bin", W(local), 1, FTP_TRANSFER_TYPE_BINARY));
    std::remove(local.c_str());
    delete c;
}

TEST_F(FtpClient, DirectoriesAndRenames) {
    CFtpConnection* c = Connect();
    ASSERT_TRUE(c->IsValid());
    EXPECT_TRUE(c->CreateDirectory(u"pub"));
    EXPECT_TRUE(c->SetCurrentDirectory(u"pub"));
    Xe_WString dir;
    EXPECT_TRUE(c->GetCurrentDirectory(dir));
    EXPECT_EQ("/pub", A(dir));
    // A failed change leaves the current directory alone: the relative names a and b below still
    // resolve inside /pub.
    EXPECT_FALSE(c->SetCurrentDirectory(u"/nowhere"));
    server.WriteFile("pub/a", "1");
    EXPECT_TRUE(c->Rename(u"a", u"b"));
    EXPECT_TRUE(server.Exists("pub/b"));
    EXPECT_TRUE(c->Remove(u"b"));
    // The directory is emptied and left before it is removed, because removal needs an empty
    // directory.
    EXPECT_TRUE(c->SetCurrentDirectory(u"/"));
    EXPECT_TRUE(c->RemoveDirectory(u"pub"));
    EXPECT_FALSE(server.Exists("pub"));
    delete c;
}
