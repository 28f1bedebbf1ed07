/*
 * Loads the ComLinkTcpU module through Xe_Module and lets two of its adapters talk to each other
 * over loopback TCP. A server thread runs WaitConnection, SetPeerSocketHandle, RecvReq and then
 * SendAns or SendFailAns, while the test thread runs SendReq and RecvAns and joins that thread
 * before it looks at what the server side saw. Adapters exist only while the module is loaded, so
 * they are given back with FreeFrameObject before TearDown unloads it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "plugins/ComLinkTcp/ComLinkTcp.h"
#include "XeFrameLib/Xe_Module.h"
#include "xe_bin_dir.h"

namespace {

std::string A(const Xe_WString& s) {
    std::string out;
    for (const WCHAR* p = s; p && *p; ++p) out += (char)*p;
    return out;
}

} // namespace

class ComLinkModule : public ::testing::Test {
protected:
    void SetUp() override {
        const std::u16string bin = XeBinDir();
        ASSERT_EQ(0, module.LoadFrameModule(bin.c_str(), u"ComLinkTcpU", 1000));
    }
    void TearDown() override { module.FreeFrameModule(); }
    // The cast goes through Xe_Service, the base type in which the module takes the object back in
    // FreeFrameObject; a refused kind stays null through both casts.
    ComLinkTcp* Make() {
        return static_cast<ComLinkTcp*>(
            static_cast<Xe_Service*>(module.CreateFrameObject(u"adaptorcom", u"")));
    }
    Xe_Module module;
};

TEST_F(ComLinkModule, AnswersItsKindOnly) {
    EXPECT_EQ(nullptr, module.CreateFrameObject(u"PLATFORMCOMPONENT", u""));
    ComLinkTcp* adapter = Make();
    ASSERT_NE(nullptr, adapter);
    EXPECT_EQ(0, adapter->ReservedOperation());
    EXPECT_EQ("BIN", A(adapter->GetStreamType()));
    EXPECT_EQ(1, module.FreeFrameObject(u"", static_cast<Xe_Service*>(adapter)));
    // Giving back null counts as success too.
    EXPECT_EQ(1, module.FreeFrameObject(u"", nullptr));
}

TEST_F(ComLinkModule, TwoAdaptersExchangeARequestAndAnAnswer) {
    ComLinkTcp* server = Make();
    ComLinkTcp* client = Make();
    ASSERT_TRUE(server && client);
    server->SetTimeout(10);
    ASSERT_EQ(0, server->OnLoadListen());
    // The port is read back only after OnLoadListen has succeeded, and both SendReq calls below
    // connect to it.
    const int port = server->GetListenPort();
    ASSERT_GT(port, 0);

    std::string seenName;
    // Starts at -1 so that a request that did not arrive differs from a dataset with no rows.
    LONG seenRows = -1;
    std::thread serving([&] {
        unsigned handle = 0;
        Xe_WString peer;
        if (server->WaitConnection(handle, peer) != 0) return;
        server->SetPeerSocketHandle(handle);
        Xe_VariableList vars;
        Xe_DatasetList sets;
        if (server->RecvReq(vars, sets) != 0) return;
        const Xe_Variable* name = vars.GetItem(u"name");
        seenName = name ? A(name->GetVar().ToString()) : "<none>";
        Xe_Dataset* in = sets.GetSafeItem(0, 0);
        seenRows = in ? in->GetRowCount() : -1;
        Xe_VariableList answer;
        answer.AddVariable(Xe_WString(u"greeting"), Xe_Variant(u"hello "));
        Xe_DatasetList out;
        // With 1 as the second argument the empty list supplies a dataset to fill; the calls with
        // 0 are checked for null instead.
        Xe_Dataset* ds = out.GetSafeItem(0, 1);
        ds->SetId(u"dsOut");
        ds->AddColumn(u"N", 2, 8, 0);
        for (LONG i = 0; i < 3; ++i) ds->SetColumn(ds->AppendRow(0), u"N", i * 10);
        LONG code = 0;
        server->SendAns(answer, out, code, 0);
    });

    Xe_VariableList vars;
    vars.AddVariable(Xe_WString(u"name"), Xe_Variant(u"kestrova"));
    Xe_DatasetList sets;
    Xe_Dataset* ds = sets.GetSafeItem(0, 1);
    ds->SetId(u"dsIn");
    ds->AddColumn(u"C", 1, 10, 0);
    ds->SetColumn(ds->AppendRow(0), u"C", Xe_WString(u"x"));
    ds->SetColumn(ds->AppendRow(0), u"C", Xe_WString(u"y"));
    ASSERT_EQ(0, client->SendReq(vars, sets, u"127.0.0.1", port, 1, 5, 0));
    Xe_VariableList answer;
    Xe_DatasetList got;
    // code and hasMessage start at values other than the expected ones, so the checks prove that
    // RecvAns wrote both.
    LONG code = -1;
    int hasMessage = 0;
    EXPECT_EQ(0, client->RecvAns(answer, got, code, hasMessage, 10));
    // The thread writes seenName and seenRows without a lock, so they may be read only after the
    // join.
    serving.join();
    EXPECT_EQ("kestrova", seenName);
    EXPECT_EQ(2, seenRows);
    EXPECT_EQ(0, code);
    EXPECT_EQ(1, hasMessage);
    ASSERT_NE(nullptr, answer.GetItem(u"greeting"));
    EXPECT_EQ("hello ", A(answer.GetItem(u"greeting")->GetVar().ToString()));
    // The serving thread added only greeting; ErrorMsg is put in by the adapters themselves.
    EXPECT_EQ("SUCC", A(answer.GetItem(u"ErrorMsg")->GetVar().ToString()));
    Xe_Dataset* back = got.GetSafeItem(0, 0);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(3, back->GetRowCount());

    // A failure answer carries its code and text.
    client->DestroyConnection();
    // Only the connections are dropped. The listener stays, since the second SendReq goes to the
    // same port.
    server->DestroyConnection();
    std::thread failing([&] {
        unsigned handle = 0;
        Xe_WString peer;
        if (server->WaitConnection(handle, peer) != 0) return;
        server->SetPeerSocketHandle(handle);
        Xe_VariableList v;
        Xe_DatasetList s;
        server->RecvReq(v, s);
        LONG sent = 0;
        server->SendFailAns(-7, Xe_WString(u"no such service"), sent);
    });
    ASSERT_EQ(0, client->SendReq(vars, sets, u"127.0.0.1", port, 1, 5, 0));
    Xe_VariableList failed;
    Xe_DatasetList none;
    // The code sent by SendFailAns comes back twice: as the return value and in code.
    EXPECT_EQ(-7, client->RecvAns(failed, none, code, hasMessage, 10));
    failing.join();
    EXPECT_EQ(-7, code);
    EXPECT_EQ("no such service", A(failed.GetItem(u"ErrorMsg")->GetVar().ToString()));

    // Bind information round trip on the open connection pair.
    EXPECT_EQ(0, client->SetBindInfo(7, "abc", 3));
    unsigned type = 0;
    void* data = nullptr;
    LONG length = 0;
    EXPECT_EQ(0, client->GetBindInfo(type, data, length));
    EXPECT_EQ(7u, type);
    EXPECT_EQ(3, length);
    // The data from GetBindInfo is released through the adapter, which must also leave the
    // caller's pointer null.
    client->FreeBindInfo(data);
    EXPECT_EQ(nullptr, data);

    module.FreeFrameObject(u"", static_cast<Xe_Service*>(client));
    module.FreeFrameObject(u"", static_cast<Xe_Service*>(server));
}
