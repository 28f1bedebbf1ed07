// Forms that reach a local SQLite database through "ldb" transactions: the start
// document names the local-database adapter with the ODBC adapter and a SQLite
// file; service documents come from the "sales" URL group of a loopback server.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <xeport/threadid.h>


#include "XeClassLib/Xe_Variant.h"
#include "XePlatformLib/Xe_MainForm.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeScriptLib/Xe_Script.h"
#include "db_odbc_env.h"
#include "ldb_served_app.h"
#include "plugins/XeLiteDBAdp/Xe_LiteDBAdp.h"
#include "xe_main_road.h"

namespace {

using namespace xemainroad;
namespace fs = std::filesystem;

// As an int each of these codes is negative, and the script's log shows it as a signed decimal:
// 0x83b10011 appears as -2085552111.
constexpr int kBadScript = (int)0x83b10011;
constexpr int kRunFailed = (int)0x83b10006;
constexpr int kDbError = (int)0x81a50130;

// Turns each byte into one UTF-16 unit, which is right for ASCII only, so names, URLs and paths
// passed here must be ASCII.
std::u16string W(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// An empty string is answered apart, without using its pointer. Other texts are copied up to their
// first zero unit.
std::u16string Str(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const char16_t*)s);
}

// Makes the parent folders first, so svc/ comes into being with the first document written there.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The load handler sets ready, which SetUp waits for. go starts a transaction whose callback adds
// "id|code|message;" to log, where Run picks it up. dsIn holds a free id, 4, followed by the taken
// id 1, so that an insert fails at its second row. edit expects the orders 1, 2 and 3 to be
// loaded: it renames row 0, deletes row 2 (id 3) and adds id 9.
const char kForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Variables>
    <Var Id="log" Type="Local" Value=""/>
    <Var Id="total" Type="Local" Value="none"/>
    <Var Id="ready" Type="Local" Value=""/>
    <Var Id="DBErrorCode" Type="Local" Value="none"/>
    <Var Id="DBErrorMsg" Type="Local" Value="none"/>
  </Variables>
  <Form Id="f" Title="Ldb" Width="300" Height="200" OnLoadCompleted="f_OnLoadCompleted"
      OnError="f_OnError">
    <Datasets>
      <Dataset Id="dsOrders"/>
      <Dataset Id="dsIn">
        <Contents>
          <colinfo id="id" type="INT" size="4"/>
          <colinfo id="name" type="STRING" size="20"/>
          <record><id>4</id><name>four</name></record>
          <record><id>1</id><name>dup</name></record>
        </Contents>
      </Dataset>
    </Datasets>
  </Form>
  <Script><![CDATA[
function f_OnLoadCompleted(obj) { ready = "yes"; }
function f_OnError(obj, nErrorCode, strErrorMsg) { return 1; }
function go(id, url, ins, outs, args) { Transaction(id, url, ins, outs, args, "fnDone"); }
function edit() {
    dsOrders.SetColumn(0, "name", "uno");
    dsOrders.DeleteRow(2);
    var r = dsOrders.AddRow();
    dsOrders.SetColumn(r, "id", 9);
    dsOrders.SetColumn(r, "name", "nine");
}
function fnDone(strSvcID, nErrorCode, strErrorMsg) {
    log = log + strSvcID + "|" + nErrorCode + "|" + strErrorMsg + ";";
}
function prop(name) { return Protocol("ldb").GetProperty(name); }
]]></Script>
</Window>
)";

// The output variable total starts as "none" and becomes "counted" in OnEnd, so the form can tell
// that the service's script ran. The SQL stands in a CDATA section and must not contain its end
// mark; extra goes in as raw XML between the member variables.
std::string SelectService(const std::string& sql, const std::string& extra = "") {
    return "<Class2 template=\"Select\"><Member_Var><m id=\"Select_Sql\" type=\"Sql\"><![CDATA[" +
           sql + "]]></m><m id=\"total\" type=\"STRING\" IO=\"OUTPUT\">none</m>" + extra +
           "</Member_Var><Source><![CDATA[function OnEnd() { SetVar(\"total\", \"counted\"); }"
           "]]></Source></Class2>";
}

class LdbTest : public ::testing::Test {
protected:
    // The order matters: the ODBC module, the database and the documents are in place before the
    // server starts, and the server before the road, which needs its URL.
    void SetUp() override {
        ASSERT_TRUE(env.Ok());
        OdbcTestFolder();
        std::error_code ec;
        // copy_file without options fails if the target exists, so each test needs a component
        // folder that doesn't have this module yet.
        fs::copy_file(XE_LDB_ODBC_MODULE, fs::path(env.ComponentFolder()) / "DbLinkOdbcU.so", ec);
        ASSERT_FALSE(ec) << ec.message();
        folder = fs::path(env.Root()) / "served";
        database = (fs::path(env.Root()) / "shop.db").string();
        Exec("CREATE TABLE orders(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
             "INSERT INTO orders VALUES(1,'one'),(2,'two'),(3,'three');");
        Write(folder / "start.xml", LdbStartDocument(database));
        Write(folder / "form.xml", kForm);
        Write(folder / "svc/GetOrders.xml", SelectService("select id, name from orders order by id"));
        // Same name as the service under svc/ but a different query, so the rows show which group
        // answered: three rows from sales, row 2 alone from the default group.
        Write(folder / "GetOrders.xml", SelectService("select id, name from orders where id = 2"));
        Write(folder / "svc/AddOrder.xml",
              "<Class2 template=\"SimpleTransaction\"><Member_Var><m id=\"Sql\" type=\"Sql\">"
              "<![CDATA[insert into orders(id, name) values(:id, :name)]]></m></Member_Var>"
              "<Source><![CDATA[]]></Source></Class2>");
        server = std::make_unique<FolderServer>(folder.string(), [](const std::string& line) {
            if (getenv("LDB_TRACE")) fprintf(stderr, "%s\n", line.c_str());
        });
        road = std::make_unique<Road>(env, [](const std::string& line) {
            if (getenv("LDB_TRACE")) fprintf(stderr, "%s\n", line.c_str());
        });
        ASSERT_EQ(0, road->Start(server->Url("start.xml")));
        // Later helpers call functions of the form's script, so no test may begin before the form
        // has loaded.
        ASSERT_TRUE(road->RunUntil([&] { return Var("ready") == "yes"; }, 10000));
    }
    void TearDown() override {
        // The road goes first, while the server it asks for documents is still there.
        road.reset();
        server.reset();
    }
    // Uses a connection of its own, closed before returning, so none stays open beside the
    // adapter's. Opening creates the file if it is missing, which is how SetUp gets its database.
    void Exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(database.c_str(), &db));
        char* error = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error))
            << (error ? error : "");
        // Freeing a null message does nothing, so success needs no case of its own.
        sqlite3_free(error);
        sqlite3_close(db);
    }
    int Count(const std::string& where) {
        sqlite3* db = nullptr;
        sqlite3_open(database.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        // Stays -1 if the query can't be prepared or gives no row, so a failure can't pass for a
        // count of 0.
        int n = -1;
        if (sqlite3_prepare_v2(db, ("select count(*) from orders " + where).c_str(), -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }
    Xe_Container* Form() const { return road->FormOf(""); }
    // Gives an empty text while there is no road or no form yet, so it can be polled during
    // loading. Form() has no such guard for the road.
    std::string Var(const std::string& name) const {
        Xe_Container* form = road ? road->FormOf("") : nullptr;
        return form ? Road::Var(form, name) : std::string();
    }
    // Passes each argument as a string variant. The form must be loaded, as its script is used
    // without a check.
    Xe_Variant Call(const char16_t* function, const std::vector<std::string>& args) {
        std::vector<Xe_Variant> values;
        for (const std::string& a : args) values.emplace_back(Xe_WString(W(a).c_str()));
        Xe_Variant result;
        Form()->GetScript()->ExecFunc(function, (int)values.size(), values.data(), result);
        return result;
    }
    // Runs one transaction and waits for its callback; the callback's line.
    std::string Run(const std::string& id, const std::string& url, const std::string& ins,
                    const std::string& outs, const std::string& args = "") {
        // The log is never cleared, so its old length marks where the new line begins. If the
        // callback doesn't come within 15 seconds, the line is empty and the caller's comparison
        // fails.
        const size_t before = Var("log").size();
        Call(u"go", {id, url, ins, outs, args});
        road->RunUntil([&] { return Var("log").size() > before; }, 15000);
        std::string line = Var("log").substr(before);
        if (!line.empty() && line.back() == ';') line.pop_back();
        return line;
    }
    std::vector<std::string> Requested() const {
        std::vector<std::string> out;
        for (const ServedRequest& r : server->Log()) out.push_back(r.path);
        return out;
    }
    // Builds what Run returns for a callback: Line("t1", 0, "SUCCESS") is "t1|0|SUCCESS".
    static std::string Line(const std::string& id, int code, const std::string& message) {
        return id + "|" + std::to_string(code) + "|" + message;
    }

    // Declared first and so destroyed last, after the server and the road that work in its
    // folders.
    Environment env;
    fs::path folder;
    std::string database;
    std::unique_ptr<FolderServer> server;
    std::unique_ptr<Road> road;
};

// Only the first pair of colons splits, so a::b::c keeps b::c as its name. A name beginning with
// dbm_svc_ in either case gets _system_, even if the URL names another path such as x. dbm_svc
// without the last underscore is an ordinary name.
TEST(LdbNames, TheUrlIsSplitAtTheFirstPairOfColonsAndBuiltinsGetTheSystemPath) {
    struct Case {
        const char16_t* url;
        const char16_t* path;
        const char16_t* name;
    } cases[] = {
        {u"sales::GetOrders", u"sales", u"GetOrders"},
        {u"GetOrders", u"", u"GetOrders"},
        {u"a::b::c", u"a", u"b::c"},
        {u"dbm_svc_select", u"_system_", u"dbm_svc_select"},
        {u"x::DBM_SVC_modify_rec", u"_system_", u"DBM_SVC_modify_rec"},
        {u"dbm_svc", u"", u"dbm_svc"},
    };
    for (const Case& c : cases) {
        Xe_WString path, name;
        Xe_LiteDBAdpObject::SplitService(c.url, path, name);
        EXPECT_EQ(std::u16string(c.path), Str(path));
        EXPECT_EQ(std::u16string(c.name), Str(name));
    }
}

// Two dots are refused as a whole path segment, with either slash, but allowed inside a name, as
// in a..b.xml. Leading slashes, drive letters and schemes are refused too. The last case holds a
// zero character, so it is built with its length of 3; otherwise it would end after the a and
// count as plain.
TEST(LdbNames, OnlyNamesInsideTheirUrlGroupAreFetched) {
    struct Case {
        Xe_WString text;
        bool plain;
    } cases[] = {
        {u"", true},           {u"GetOrders.xml", true}, {u"sub/x.xml", true},
        {u"a..b.xml", true},   {u"../x", false},         {u"sub/../../x", false},
        {u"..\\x", false},     {u"sub\\..", false},      {u"/etc/x", false},
        {u"\\x", false},       {u"C:x", false},          {u"http://127.0.0.1:1/x", false},
        {u"file:///x", false}, {Xe_WString(u"a\0b", 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.plain, Xe_LiteDBWorker::IsPlainName(c.text)) << c.text.GetLength();
}

TEST_F(LdbTest, ASelectServiceFillsTheBoundDatasetAndItsOutputVariableReachesTheForm) {
    // In the URL, db is the data group with the ldb protocol, and the rest, sales::GetOrders,
    // names the service. The third argument binds the result to dsOrders.
    EXPECT_EQ(Line("t1", 0, "SUCCESS"), Run("t1", "db::sales::GetOrders", "", "dsOrders=output"));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1", "one"}, {"2", "two"}, {"3", "three"}}),
              Road::Rows(Form(), "dsOrders"));
    EXPECT_EQ("counted", Var("total"));
    const std::vector<std::string> asked = Requested();
    // The sales group adds svc/ to the server's address, so this path shows that the document came
    // from that group.
    EXPECT_NE(std::find(asked.begin(), asked.end(), "/svc/GetOrders.xml"), asked.end());
}

TEST_F(LdbTest, TheServicePathComesFromTheUrlAndNamesOutsideTheirGroupAreNeverFetched) {
    struct Case {
        const char* url;
        int code;
        const char* requested; // "" none
    } cases[] = {
        {"db::GetOrders", 0, "/GetOrders.xml"},
        {"db::dbm_svc_select", kRunFailed, ""},
        {"db::sales::../x", kBadScript, ""},
        {"db::sales::sub\\..\\..\\x", kBadScript, ""},
        {"db::sales::/etc/x", kBadScript, ""},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the requests checked below belong to this transaction alone.
        server->ClearLog();
        const std::string line = Run("t", c.url, "", "dsOrders=output");
        // The id is one character, so a search from position 2 skips the first bar and finds the
        // one after the code. What is left is "t|code", without the message.
        EXPECT_EQ("t|" + std::to_string(c.code), line.substr(0, line.find('|', 2))) << c.url;
        // An unknown built-in name fails as a service that cannot be loaded.
        if (c.code == kRunFailed) EXPECT_NE(std::string::npos, line.find("83b10001")) << line;
        // A refused name and an unknown built-in both fail before the server is asked. asked[0] is
        // evaluated only if the check fails, and then the list isn't empty.
        const std::vector<std::string> asked = Requested();
        if (*c.requested)
            EXPECT_EQ(std::vector<std::string>{c.requested}, asked) << c.url;
        else
            EXPECT_TRUE(asked.empty()) << c.url << " " << asked[0];
    }
    // The service without a path is the one of the default group: only row 2.
    EXPECT_EQ(Line("t", 0, "SUCCESS"), Run("t", "db::GetOrders", "", "dsOrders=output"));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"2", "two"}}), Road::Rows(Form(), "dsOrders"));
}

TEST_F(LdbTest, AFailingStatementAnswersTheDatabaseErrorAndRollsTheJobBack) {
    // The rows of dsIn go in one after the other: id 4 is accepted, then id 1 breaks the primary
    // key. The counts below show that the accepted row went away with the failed one, leaving the
    // three orders from SetUp.
    const std::string line = Run("add", "db::sales::AddOrder", "input=dsIn:A", "dsOrders=output");
    // The search starts behind "add|", which is 4 characters long, and the second bar is kept, so
    // the code is compared in full.
    EXPECT_EQ("add|" + std::to_string(kDbError) + "|", line.substr(0, line.find('|', 4) + 1));
    EXPECT_NE(std::string::npos, line.find("UNIQUE constraint failed")) << line;
    EXPECT_NE("none", Var("DBErrorCode"));
    // The form also gets a database error number in DBErrorCode. It is positive, unlike the
    // transaction's own code, which is negative as an int.
    EXPECT_GT(0, std::stoi(Var("DBErrorCode")));
    EXPECT_NE(std::string::npos, Var("DBErrorMsg").find("UNIQUE")) << Var("DBErrorMsg");
    EXPECT_EQ(0, Count("where id = 4")) << "the first insert was rolled back";
    EXPECT_EQ(3, Count(""));
    EXPECT_TRUE(Road::Rows(Form(), "dsOrders").empty());
}

// The first run fetches the document and leaves it in the cache. After Stop it can't be fetched
// again, so success of the second run means the cached one was used. The rows still come from the
// database, which is a local file.
TEST_F(LdbTest, AFetchedServiceIsCachedSoItRunsAgainWithTheServerDown) {
    EXPECT_EQ(Line("t1", 0, "SUCCESS"), Run("t1", "db::sales::GetOrders", "", "dsOrders=output"));
    server->Stop();
    EXPECT_EQ(Line("t2", 0, "SUCCESS"), Run("t2", "db::sales::GetOrders", "", "dsOrders=output"));
    EXPECT_EQ(3u, Road::Rows(Form(), "dsOrders").size());
}

TEST_F(LdbTest, BuiltinServicesWriteAScriptsEditsAndListTheColumns) {
    // The orders must be loaded first, since edit addresses them by row number and the service
    // writes the differences back.
    ASSERT_EQ(Line("t1", 0, "SUCCESS"), Run("t1", "db::sales::GetOrders", "", "dsOrders=output"));
    Call(u"edit", {});
    // One call carries all three kinds of change: id 1 is updated to uno, id 3 is deleted and id 9
    // is inserted. TBLNAME tells the service which table to write.
    EXPECT_EQ(Line("m", 0, "SUCCESS"),
              Run("m", "db::dbm_svc_modify_rec", "input=dsOrders:U", "", "TBLNAME=orders"));
    EXPECT_EQ(1, Count("where id = 1 and name = 'uno'"));
    EXPECT_EQ(0, Count("where id = 3"));
    EXPECT_EQ(1, Count("where id = 9 and name = 'nine'"));
    EXPECT_EQ(Line("c", 0, "SUCCESS"),
              Run("c", "db::dbm_svc_get_collist", "", "dsOrders=output", "TBLNAME=orders"));
    const auto rows = Road::Rows(Form(), "dsOrders");
    std::string names;
    for (const auto& r : rows) names += r.empty() ? "?" : r[0] + ",";
    // One row for each column of orders: id and name.
    EXPECT_EQ(2u, rows.size()) << names;
}

TEST_F(LdbTest, ScriptsCannotReadThePasswordNorChangeTheCacheUseOrTheWorkersFilePathFlag) {
    Xe_ProtocolAdpWrapMng* protocols = road->Global()->GetProtocolMng();
    Xe_ProtocolAdpWrap* wrap = protocols->GetSafeItem(protocols->FindComponent(u"ldb"));
    ASSERT_TRUE(wrap);
    // The cast isn't checked at run time. It holds because the start document gives the protocol
    // ldb the module XeLiteDBAdp.
    auto* adapter = static_cast<Xe_LiteDBAdp*>(wrap->GetAdapter());
    auto get = [&](const char16_t* name) {
        Xe_Variant v;
        adapter->GetProperty(Xe_WString(name), nullptr, v);
        return Str(v.ToString());
    };
    // The start document's string ends with a PWD entry. What comes back is the same text without
    // it, ending at the semicolon after the database.
    EXPECT_EQ(u"Driver=SQLite3;Database=" + W(database) + u";", get(u"ConnectionString"));
    // Reading DBPass gives an empty text even right after it has been set.
    adapter->SetProperty(Xe_WString(u"DBPass"), nullptr, Xe_Variant(Xe_WString(u"hidden")));
    EXPECT_EQ(u"", get(u"DBPass"));
    EXPECT_EQ(u"DbLinkOdbc", get(u"Driver_Name"));
    EXPECT_EQ(u"1", get(u"UseCache"));
    // The value is ignored without an error, so UseCache still reads 1 afterwards.
    adapter->SetProperty(Xe_WString(u"UseCache"), nullptr, Xe_Variant(Xe_WString(u"FALSE")));
    EXPECT_EQ(u"1", get(u"UseCache"));
    EXPECT_EQ(u"FALSE", get(u"IsFilePath"));
    // The property takes the new value, but the worker keeps its own, so a script can change what
    // it reads back and not how the worker acts.
    adapter->SetProperty(Xe_WString(u"IsFilePath"), nullptr, Xe_Variant(Xe_WString(u"TRUE")));
    EXPECT_EQ(u"TRUE", get(u"IsFilePath"));
    EXPECT_EQ(u"FALSE", Str(adapter->Worker().GetEnvText(u"IsFilePath")));
    EXPECT_EQ(u"1", get(u"Connected"));
}

// A request object that notes the thread its transaction runs on.
class ThreadProbe : public Xe_LiteDBAdpObject {
public:
    using Xe_LiteDBAdpObject::Xe_LiteDBAdpObject;
    int CallBackFromMainWnd(void* data) override {
        // Noted before the transaction runs, while done is set after it has returned. Whoever sees
        // done true can therefore rely on thread and on the finished answer.
        thread = GetCurrentThreadId();
        const int r = Xe_LiteDBAdpObject::CallBackFromMainWnd(data);
        done = true;
        return r;
    }
    // Both are atomic because the test reads them while the transaction may be running on another
    // thread.
    std::atomic<DWORD> thread{0};
    std::atomic<bool> done{false};
};

// The record points at the lists in this same object, so a Request must outlive the GetDataset
// call that uses it and must not be copied, as the copy's record would still point at the first
// one's lists.
struct Request {
    Xe_VariableList in, answer;
    Xe_DatasetList datasets;
    XE_PROTOCOLPARAM record;
    explicit Request(DWORD creator) {
        record.strAddress = u"sales::GetOrders";
        record.pInVars = &in;
        record.pAnswerVars = &answer;
        record.pDatasets = &datasets;
        record.nCreatorThread = (int)creator;
    }
    // Empty until the transaction has written its answer, which the test uses to see that nothing
    // has run yet.
    std::string Code() const { return Utf8(answer.Var(u"ErrorCode").ToString()); }
};

// Runs the same request twice, each time from a thread of its own, with this thread standing in
// for the form's. The probe tells where the transaction ran: on the asking thread with DBSyncCall
// off, on this one with it on.
TEST_F(LdbTest, TransactionsWaitForTheOneRunningAndRunOnTheFormsThreadOnlyWithDBSyncCall) {
    Xe_ProtocolAdpWrapMng* protocols = road->Global()->GetProtocolMng();
    auto* adapter = static_cast<Xe_LiteDBAdp*>(
        protocols->GetSafeItem(protocols->FindComponent(u"ldb"))->GetAdapter());
    ASSERT_TRUE(adapter);
    const DWORD ui = GetCurrentThreadId();

    // Without DBSyncCall: on the thread that asked, and not while another
    // transaction holds the adapter.
    adapter->SetProperty(Xe_WString(u"DBSyncCall"), nullptr, Xe_Variant(Xe_WString(u"FALSE")));
    {
        ThreadProbe probe(adapter, &adapter->Worker());
        Request request(ui);
        DWORD asker = 0;
        // Taken before the thread starts, so the request is bound to find the adapter busy.
        adapter->TransactionLock().Lock();
        std::thread t([&] {
            asker = GetCurrentThreadId();
            probe.GetDataset(&request.record);
        });
        // Gives the other thread time to reach the lock. If it were slower the checks below would
        // still pass, so the delay can't cause a false failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_FALSE(probe.done) << "ran while another transaction held the adapter";
        EXPECT_EQ("", request.Code());
        adapter->TransactionLock().Unlock();
        // The service document comes through the platform, which may need this
        // thread's messages.
        EXPECT_TRUE(road->RunUntil([&] { return probe.done.load(); }, 15000));
        // asker is a plain variable written by the other thread, so it may be read only after the
        // join.
        t.join();
        EXPECT_TRUE(probe.done);
        EXPECT_EQ(asker, probe.thread.load());
        EXPECT_EQ("0", request.Code());
        EXPECT_EQ(1, request.datasets.Count());
    }
    // With it: on the user-interface thread of the form that asked, while the
    // communication thread waits.
    adapter->SetProperty(Xe_WString(u"DBSyncCall"), nullptr, Xe_Variant(Xe_WString(u"TRUE")));
    {
        ThreadProbe probe(adapter, &adapter->Worker());
        Request request(ui);
        std::atomic<bool> returned{false};
        std::thread t([&] {
            probe.GetDataset(&request.record);
            returned = true;
        });
        // Here the waiting does the work: RunUntil handles this thread's messages, and the
        // transaction runs within it. A bare join would block for good, each thread waiting for
        // the other. It waits for returned and not for done, because GetDataset still has to come
        // back after the callback.
        EXPECT_TRUE(road->RunUntil([&] { return returned.load(); }, 15000));
        t.join();
        EXPECT_EQ(ui, probe.thread.load());
        EXPECT_EQ("0", request.Code());
    }
}

} // namespace
