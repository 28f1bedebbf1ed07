// The ODBC adapter DbLinkOdbcU, loaded by name as the worker loads it, over
// unixODBC with the SQLite driver and with the PostgreSQL driver against a server
// of the program's own: connection settings and login, the transaction, binding,
// the statement and query runs, the result layout and the fetch, the anonymous
// cursors and the schema lists.
#include <filesystem>
#include <string>

#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Variable.h"
#include "db_odbc_env.h"
#include "db_pg_server.h"
#include "db_test_util.h"
#include "plugins/DbLinkOdbc/Xe_ODBCConnText.h"

namespace {

// Loads the ODBC adapter by its module name and runs the same cases over SQLite and over
// PostgreSQL. The fixture gives a case its own folder and database, loads the service, connects
// it, and afterwards disconnects before it frees the provider and removes the folder. Cases pass
// SQL through db; the provider holds the variables and datasets that feed the placeholders, and
// receives the results and the error reports. Where the two engines describe columns or treat a
// failed transaction differently, a case asks Pg() for the expected answer. A last fixture adds a
// case that runs on SQLite alone.
struct OdbcEngine {
    const char* name;
    bool postgres;
};
// GoogleTest finds this by the argument's type, so it has to stay in the namespace of OdbcEngine;
// failures then show the engine's name instead of raw bytes.
void PrintTo(const OdbcEngine& e, std::ostream* os) {
    *os << e.name;
}

// The pointer db is borrowed from the service that the provider made, and the fixture never
// deletes it.
class OdbcAdapter : public testing::TestWithParam<OdbcEngine> {
protected:
    // For SQLite, user and password stay empty. An ASSERT that fails here skips the case body, but
    // TearDown still runs, which is why it tests db for null.
    void SetUp() override {
        folder = OdbcCaseFolder();
        if (Pg()) {
            PgServer& server = PgServer::Get();
            ASSERT_TRUE(server.Running()) << server.error;
            // All cases of the program share one server, so a running number keeps their database
            // names apart.
            static int cases = 0;
            const std::string name = "case" + std::to_string(++cases);
            ASSERT_TRUE(server.CreateDatabase(name)) << "createdb " << name;
            // Texts up to 4000 characters are described as varchar, not as long texts.
            connection = server.ConnectionString(name) + u"MaxVarcharSize=4000;";
            user = u"kestrova";
            password = PgServer::kPassword;
        } else {
            file = folder + "/t.db";
            connection = OdbcSqliteString(file);
        }
        db = Load(connection);
        ASSERT_NE(nullptr, db);
        ASSERT_EQ(0, db->Connect(user.c_str(), password.c_str()))
            << std::hex << db->GetErrorCode() << " " << U8(Str(db->GetErrorMsg()));
    }
    // The order matters: the session ends first, then the provider lets go of its services, and
    // the folder with the SQLite file goes last. The error_code form keeps a failed removal from
    // throwing.
    void TearDown() override {
        if (db) db->DisConnect();
        provider.FreeAll();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    bool Pg() const { return GetParam().postgres; }
    // Makes a service but does not connect it. The connection string is put into the provider's
    // environment first, where the new service finds it; services made earlier keep their own, so
    // db can connect again after another Load. A second service in the same case takes an id of
    // its own. Null means the module did not load, is of another type, or refused its settings.
    Xe_AdapterDB* Load(const std::u16string& connection, const WCHAR* id = u"db") {
        provider.SetEnvStr(u"ConnectionString", connection.c_str());
        Xe_SvcWrapper* wrapper = nullptr;
        const std::u16string dir = U16(DbBinDir());
        if (provider.CreateFrameService(dir.c_str(), u"DbLinkOdbc", u"DbLinkOdbc", u"AdaptDB",
                                        XE_ADAPTERDB_VERSION, id, wrapper, 1) != 0 ||
            !wrapper)
            return nullptr;
        auto* service = dynamic_cast<Xe_AdapterDB*>(wrapper->GetService());
        if (service && service->InitConnection() != 0) return nullptr;
        return service;
    }
    // Returns the driver's code instead of failing the case, so that expected failures can be
    // checked. With an input dataset, row -1 stands for all its rows, and fromDeleted = 1 takes
    // the row from the deleted ones.
    int Sql(const std::u16string& text, Xe_VariableListChain* chain = nullptr,
            const WCHAR* input = u"", int row = -1, int fromDeleted = 0) {
        return db->ExecuteSQL(&provider, Xe_WString(text.c_str()), chain, Xe_WString(input), row,
                              fromDeleted);
    }
    // Every call fills the same dataset "out", as does Scalar, so read a result before running the
    // next query.
    const Xe_Dataset* Query(const std::u16string& text) {
        if (db->ExecuteQuery(&provider, Xe_WString(text.c_str()), nullptr, Xe_WString(), -1,
                             u"out", 0) != 0)
            return nullptr;
        return provider.GetDataset(u"out");
    }
    std::u16string Scalar(const std::u16string& text) {
        const Xe_Dataset* ds = Query(text);
        if (!ds || ds->GetRowCount() < 1) return u"<none>";
        return Str(ds->GetColumnNN(0, 0).ToString());
    }
    // Rows are (k, "n<k>", k * 1.5). Nothing is committed here, so a case that rolls back must
    // commit first or lose the table too.
    void MakeEmp(int count) {
        ASSERT_EQ(0, Sql(u"create table emp (id integer primary key, name varchar(40), "
                         u"amount decimal(10,2))"));
        for (int k = 1; k <= count; ++k) {
            provider.SetVar(u"id", Xe_Variant((LONG)k));
            provider.SetVar(u"amount", Xe_Variant(k * 1.5));
            Xe_WString name;
            name.Format(u"n%d", k);
            provider.SetVar(u"name", Xe_Variant(name));
            ASSERT_EQ(0, Sql(u"insert into emp (id, name, amount) values (:id, :name, :amount)"));
        }
    }

    std::string folder, file;
    std::u16string connection, user, password;
    DbProvider provider;
    Xe_AdapterDB* db = nullptr;
};

TEST_P(OdbcAdapter, ConnectionSettingsAndTheOracleFlag) {
    const std::u16string base = u"/apps";
    // With the flag "True" the relative path gets the base folder in front and the text a closing
    // ";". With "no", or without a base, the text comes back unchanged.
    EXPECT_EQ(u"DBQ=/apps/data/sales.db;",
              xe_odbc::ConnectionFromSettings(u"DBQ=data/sales.db", u"True", &base));
    EXPECT_EQ(u"DBQ=data/sales.db", xe_odbc::ConnectionFromSettings(u"DBQ=data/sales.db", u"no", &base));
    EXPECT_EQ(u"DBQ=data/sales.db", xe_odbc::ConnectionFromSettings(u"DBQ=data/sales.db", u"true", nullptr));
    // The word is looked for anywhere in the text and without regard to case, so a file name is
    // enough; "orac" is not.
    EXPECT_EQ(1, xe_odbc::NamesOracle(u"Driver=x;Database=/x/ORACLE.db"));
    EXPECT_EQ(0, xe_odbc::NamesOracle(u"Driver=x;Database=/x/orac.db"));

    // The service reads them: the flag comes with the text and stays.
    EXPECT_EQ(0, db->IsOracle());
    // This service never connects, so the path need not exist: the flag comes from the text alone.
    Xe_AdapterDB* other = Load(u"Driver=SQLite3;Database=/x/oracle.db", u"other");
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(1, other->IsOracle());
    EXPECT_EQ(0, other->IsConnected());
    // Loading the second service must leave the first one's session working.
    EXPECT_EQ(0, db->BeginTr());
    EXPECT_EQ(1, db->IsConnected());
}

TEST_P(OdbcAdapter, LoginPairsAndFailedConnects) {
    // What Connect sends: the login appended as its own pairs.
    struct Case {
        const char16_t* connection;
        const char16_t* user;
        const char16_t* password;
        const char16_t* sent;
    } cases[] = {
        {u"DSN=x", u"scott", u"tiger", u"DSN=x;UID=scott;PWD=tiger"},
        {u"DSN=x;uid=a", u"scott", u"tiger", u"DSN=x;uid=a"},
        {u"DSN=x", u"", u"tiger", u"DSN=x"},
        {u"DSN=x;GUID=1", u"scott", u"t", u"DSN=x;GUID=1;UID=scott;PWD=t"},
        {u"DSN=x", u"scott", u"a;b", u"DSN=x;UID=scott;PWD={a;b}"},
        {u"DSN=x", u"scott", u"}{ ", u"DSN=x;UID=scott;PWD={}}{ }"},
    };
    // A UID already there, in any case, keeps the whole login out, and so does an empty user. GUID
    // does not count as UID, because whole keys are compared. A ";" puts the password in braces,
    // and a "}" inside them is doubled: the password "}{ " is sent as "{}}{ }".
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(c.sent), xe_odbc::AppendLogin(c.connection, c.user, c.password))
            << U8(c.connection);
    // Keys are trimmed but values keep their blanks. Inside braces a ";" does not split and "}}"
    // stands for one "}". The empty piece between ";;" is skipped, while "B" without "=" still
    // counts, which makes three.
    const auto pairs = xe_odbc::ParsePairs(u"A = 1 ;PWD={x;}}y};;B");
    ASSERT_EQ(3u, pairs.size());
    EXPECT_EQ(u"A", pairs[0].first);
    EXPECT_EQ(u" 1 ", pairs[0].second);
    EXPECT_EQ(u"x;}y", pairs[1].second);
    EXPECT_EQ(u"B", pairs[2].first);

    // A driver that is not there: 0x81a50131, no handle, no password in any message.
    provider.reports.clear();
    Xe_AdapterDB* other = Load(u"Driver=NoSuchDriver;Database=/nowhere", u"other");
    ASSERT_NE(nullptr, other);
    // Load succeeds, since the driver is first needed at Connect. The return value names the step
    // that failed, and GetErrorCode below gives the cause.
    EXPECT_EQ(XE_DBERR_CONNECT, other->Connect(u"scott", u"s3cr3t-pw"));
    EXPECT_EQ(0, other->IsConnected());
    EXPECT_EQ(XE_DBERR_DRIVER, other->GetErrorCode());
    EXPECT_EQ(std::u16string::npos, Str(other->GetErrorMsg()).find(u"s3cr3t"));
    // Without a report the loop below would pass with nothing checked.
    ASSERT_FALSE(provider.reports.empty());
    for (const DbReport& r : provider.reports)
        for (const auto& a : r.args) EXPECT_EQ(std::u16string::npos, a.find(u"s3cr3t"));
    // A second Connect ends the first and works.
    EXPECT_EQ(0, db->Connect(user.c_str(), password.c_str()));
    EXPECT_EQ(1, db->IsConnected());
    EXPECT_EQ(0, db->DisConnect());
    EXPECT_EQ(0, db->IsConnected());
    EXPECT_EQ(0, db->Connect(user.c_str(), password.c_str()));
    // The rest needs a server that checks passwords; the SQLite run ends here.
    if (!Pg()) return;
    // The server checks the password: the braced "a;b" logged on above, a wrong
    // one is refused without showing itself.
    provider.reports.clear();
    // The same database and user as the fixture's, so the password alone can be the reason for the
    // refusal.
    Xe_AdapterDB* wrong = Load(connection, u"wrong");
    ASSERT_NE(nullptr, wrong);
    EXPECT_EQ(XE_DBERR_CONNECT, wrong->Connect(user.c_str(), u"s3cr3t-wrong"));
    EXPECT_EQ(0, wrong->IsConnected());
    EXPECT_EQ(std::u16string::npos, Str(wrong->GetErrorMsg()).find(u"s3cr3t"));
    for (const DbReport& r : provider.reports)
        for (const auto& a : r.args) EXPECT_EQ(std::u16string::npos, a.find(u"s3cr3t"));
}

TEST_P(OdbcAdapter, TransactionsRunsAndAffectedRows) {
    MakeEmp(3);
    // Without this commit the rollback below would take the table and its three rows along with id
    // 10.
    ASSERT_EQ(0, db->Commit());
    EXPECT_EQ(0, db->BeginTr());
    ASSERT_EQ(0, Sql(u"insert into emp (id, name) values (10, 'x')"));
    EXPECT_EQ(1, db->GetAffectedRows());
    ASSERT_EQ(0, db->Rollback());
    EXPECT_EQ(u"3", Scalar(u"select count(*) from emp"));

    // One text, one prepared statement: the cursor stays and binds anew.
    const std::u16string update = u"update emp set name = :name where id = :id";
    provider.SetVar(u"id", Xe_Variant((LONG)1));
    provider.SetVar(u"name", Xe_Variant(Xe_WString(u"first")));
    ASSERT_EQ(0, Sql(update));
    // The name is worked out from the statement text, so the case can address the cursor the
    // driver opened for it.
    const Xe_WString cursor = Xe_AdapterDB::AnonymousCursorName(Xe_WString(update.c_str()));
    provider.SetVar(u"name", Xe_Variant(Xe_WString(u"second")));
    ASSERT_EQ(0, Sql(update));
    EXPECT_EQ(u"second", Scalar(u"select name from emp where id = 1"));
    // Success shows that the cursor was still open after both runs.
    EXPECT_EQ(0, db->CloseCursor(&provider, cursor));

    // Updating three rows counts three.
    ASSERT_EQ(0, Sql(u"update emp set amount = 0"));
    EXPECT_EQ(3, db->GetAffectedRows());

    // Three input rows, the second failing (a duplicate key): stops with 0x81a50138.
    Xe_Dataset in = DbTable({{u"k", XE_COL_INT}, {u"nm", XE_COL_STRING}},
                            {{u"20", u"a"}, {u"1", u"b"}, {u"21", u"c"}});
    // Id 1 is already in the table from MakeEmp, so the row with k = 20 goes in, the second fails
    // and the third is never tried.
    provider.AddDataset(u"in", &in);
    EXPECT_EQ(XE_DBERR_EXECUTE, Sql(u"insert into emp (id, name) values (:k, :nm)", nullptr,
                                    u"in", -1));
    // The server ends a transaction at its first failure: what ran before it goes.
    if (Pg()) {
        // Until the rollback PostgreSQL refuses further statements. The table outlives it thanks
        // to the commit at the start.
        ASSERT_EQ(0, db->Rollback());
    }
    // SQLite undoes just the failed statement, so row 20 is still there.
    EXPECT_EQ(Pg() ? u"0" : u"1", Scalar(u"select count(*) from emp where id = 20"));
    EXPECT_EQ(u"0", Scalar(u"select count(*) from emp where id = 21"));
    Xe_Dataset ok = DbTable({{u"k", XE_COL_INT}, {u"nm", XE_COL_STRING}},
                            {{u"30", u"a"}, {u"31", u"b"}, {u"32", u"c"}});
    provider.AddDataset(u"ok", &ok);
    EXPECT_EQ(0, Sql(u"insert into emp (id, name) values (:k, :nm)", nullptr, u"ok", -1));
    // The count covers the whole run over the dataset, not its last row.
    EXPECT_EQ(3, db->GetAffectedRows());
}

TEST_P(OdbcAdapter, BindingOfOriginalsNullsAndDates) {
    ASSERT_EQ(0, Sql(u"create table t (k integer, s varchar(10), i integer, d varchar(30))"));
    // total_old: the original value of total; with the flag, the deleted row's.
    Xe_Dataset ds = DbTable({{u"total", XE_COL_INT}}, {{u"5"}, {u"7"}});
    // Row 0 now holds 50 with 5 as its original, and the row with 7 moves to the deleted ones.
    ds.SetColumn(0, 0, (LONG)50);
    ds.DeleteRow(1);
    provider.AddDataset(u"in", &ds);
    ASSERT_EQ(0, Sql(u"insert into t (k, i) values (1, :total_old)", nullptr, u"in", 0));
    // Index 0 counts among the deleted rows here, so this binds 7.
    ASSERT_EQ(0, Sql(u"insert into t (k, i) values (2, :total_old)", nullptr, u"in", 0, 1));
    EXPECT_EQ(u"5", Scalar(u"select i from t where k = 1"));
    EXPECT_EQ(u"7", Scalar(u"select i from t where k = 2"));

    // A null STRING cell binds "", a null INT SQL NULL.
    Xe_Dataset nulls = DbTable({{u"s", XE_COL_STRING}, {u"i", XE_COL_INT}}, {{nullptr, nullptr}});
    provider.AddDataset(u"nulls", &nulls);
    ASSERT_EQ(0, Sql(u"insert into t (k, s, i) values (3, :s, :i)", nullptr, u"nulls", 0));
    // In SQL, s = '' is not true for a null, so the count is 1 only when the text arrived empty
    // and the number arrived null.
    EXPECT_EQ(u"1", Scalar(u"select count(*) from t where k = 3 and s = '' and i is null"));

    // Midnight is a date, a minute later a timestamp.
    Xe_Variant midnight, later;
    midnight.SetDate(2024, 3, 1, 0, 0, 0);
    later.SetDate(2024, 3, 1, 0, 1, 0);
    provider.SetVar(u"d", midnight);
    ASSERT_EQ(0, Sql(u"insert into t (k, d) values (4, :d)"));
    provider.SetVar(u"d", later);
    ASSERT_EQ(0, Sql(u"insert into t (k, d) values (5, :d)"));
    EXPECT_EQ(u"2024-03-01", Scalar(u"select d from t where k = 4"));
    // rfind from position 0 tests for a prefix; what follows the seconds, such as a fraction, is
    // left open.
    EXPECT_EQ(0u, Scalar(u"select d from t where k = 5").rfind(u"2024-03-01 00:01:00", 0));

    // A value with no variable or column: 0x81a50115 and nothing run.
    EXPECT_EQ(XE_DBERR_EXECUTE, Sql(u"insert into t (k) values (:nothere)"));
    // As with Connect, the return value says which step failed and the error code says why.
    EXPECT_EQ(XE_DBERR_BIND, db->GetErrorCode());
    // This needs no rollback on PostgreSQL either: the statement never reached the server, so the
    // transaction is still good.
    EXPECT_EQ(u"0", Scalar(u"select count(*) from t where k is null"));
}

TEST_P(OdbcAdapter, ResultLayout) {
    // The binary type is the one difference: bytea for PostgreSQL, blob for SQLite.
    ASSERT_EQ(0, Sql(Pg() ? u"create table w (v varchar(4000), n decimal(38), i integer, "
                            u"t timestamp, b bytea)"
                          : u"create table w (v varchar(4000), n decimal(38), i integer, "
                            u"t timestamp, b blob)"));
    ASSERT_EQ(0, Sql(u"insert into w (v, n, i) values ('a', 1, 2)"));
    struct Want {
        const char16_t* name;
        short type;
        // A size of -1 is not checked.
        int size;
    };
    // The server describes varchar(4000) and decimal(38) as they are declared; the
    // SQLite driver gives the first as a long text and the second as text. A name
    // the server leaves empty is "Compu_" and the position; SQLite takes "" for one.
    const std::vector<Want> want =
        Pg() ? std::vector<Want>{{u"v", XE_COL_STRING, 1024}, {u"n", XE_COL_DECIMAL, 32},
                                 {u"i", XE_COL_INT, -1},      {u"i_4", XE_COL_INT, -1},
                                 {u"t", XE_COL_DATE, 0},      {u"b", XE_COL_BLOB, 0}}
             : std::vector<Want>{{u"Compu_0", XE_COL_INT, -1}, {u"v", XE_COL_LONG, 0},
                                 {u"n", XE_COL_STRING, 38},    {u"i", XE_COL_INT, -1},
                                 {u"i_5", XE_COL_INT, -1},     {u"t", XE_COL_DATE, 0},
                                 {u"b", XE_COL_BLOB, 0}};
    // Column i is selected twice. The second one gets its position, counted from 1, as a suffix:
    // i_4 in the first list and i_5 in the other, which has one more column in front. The number
    // in Compu_0 counts from 0.
    const Xe_Dataset* ds = Query(Pg() ? u"select v, n, i, i, t, b from w"
                                      : u"select 1 as \"\", v, n, i, i, t, b from w");
    ASSERT_NE(nullptr, ds) << U8(Str(db->GetErrorMsg()));
    // An ASSERT, because the loop below goes by the length of want and would otherwise ask for
    // columns that are not there.
    ASSERT_EQ((int)want.size(), ds->GetNormalCount());
    for (int k = 0; k < (int)want.size(); ++k) {
        // The position in the select list is turned into the dataset's own column index first; do
        // not take the two for the same.
        const Xe_ColInfo* c = ds->GetColInfo(ds->GetColIdxByOrder(k));
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(std::u16string(want[k].name), Str(c->GetId())) << k;
        EXPECT_EQ(want[k].type, c->GetType()) << k;
        if (want[k].size >= 0) {
            EXPECT_EQ(want[k].size, c->GetSize()) << k;
        }
    }
    // The renamed column must carry its value too, not just a new name.
    EXPECT_EQ(u"2", Str(ds->GetColumnNN(0, ds->GetColIndex(Pg() ? u"i_4" : u"i_5")).ToString()));
}

TEST_P(OdbcAdapter, CursorsQueriesAndSelectInto) {
    MakeEmp(25);
    Xe_AdapterDBCursor* c = db->OpenCursor(&provider, u"c1", u"select id, name from emp");
    ASSERT_NE(nullptr, c);
    ASSERT_EQ(0, db->ExecuteCursor(&provider, u"c1", nullptr, nullptr, -1, 0));
    // No rows are asked for yet: this lays out "rows" with its two columns.
    ASSERT_EQ(0, db->FetchCursor(&provider, u"c1", u"rows", 0, 1));
    const Xe_Dataset* rows = provider.GetDataset(u"rows");
    ASSERT_NE(nullptr, rows);
    EXPECT_EQ(2, rows->GetNormalCount());
    EXPECT_EQ(0, rows->GetRowCount());
    EXPECT_EQ(0, db->FetchCursor(&provider, u"c1", u"rows", 10, 0));
    EXPECT_EQ(0, db->FetchCursor(&provider, u"c1", u"rows", 10, 0));
    // The batches bring 10, 10 and 5 rows. The short one already returns XE_DB_NO_DATA although it
    // adds its five, so a caller must use the rows before it stops on that code.
    EXPECT_EQ(XE_DB_NO_DATA, db->FetchCursor(&provider, u"c1", u"rows", 10, 0));
    EXPECT_EQ(25, provider.GetDataset(u"rows")->GetRowCount());
    EXPECT_EQ(0, db->CloseCursor(&provider, u"c1"));

    const Xe_Dataset* q = Query(u"select id from emp order by id");
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(25, q->GetRowCount());
    // A statement without a result set is refused as a query, and the count below shows that the
    // update did not run.
    EXPECT_EQ(XE_DBERR_NOT_QUERY, db->ExecuteQuery(&provider, u"update emp set name = 'z'",
                                                   nullptr, u"", -1, u"out", 0));
    EXPECT_EQ(u"0", Scalar(u"select count(*) from emp where name = 'z'"));

    EXPECT_EQ(XE_DBERR_EXECUTE, Sql(u"select name into :a from emp where id = 999"));
    // Ids 7 to 25 match, and the first row supplies the variable.
    ASSERT_EQ(0, Sql(u"select name into :a from emp where id >= 7 order by id"));
    const Xe_Variant* a = provider.GetVar(u"a");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(u"n7", Str(a->ToString()));

    // Both are cleared so that the checks below see the effect of CloseCursor alone.
    provider.reports.clear();
    db->ClearError();
    // Closing an unknown cursor is told by the return value only: the error state stays 0 and
    // nothing is reported.
    EXPECT_EQ(XE_DBERR_BAD_CURSOR, db->CloseCursor(&provider, u"nosuch"));
    EXPECT_EQ(0, db->GetErrorCode());
    EXPECT_TRUE(provider.reports.empty());
}

TEST_P(OdbcAdapter, LongTextsBlobsAndNonLatinText) {
    ASSERT_EQ(0, Sql(Pg() ? u"create table big (k integer, t text, s varchar(20), b bytea)"
                          : u"create table big (k integer, t text, s varchar(20), b blob)"));
    std::u16string text(100000, u'x');
    // Every seventh character is replaced. 7 leaves 3 when divided by 4, so the index runs 0, 3,
    // 2, 1 and all four characters occur. In UTF-8 they take one to three bytes, so characters and
    // bytes do not line up when the text is moved in pieces.
    for (size_t i = 0; i < text.size(); i += 7) text[i] = u"aé中\u0416"[i % 4];
    std::string bytes(1 << 20, '\0');
    // 131 is odd, so the pattern runs through all 256 byte values, zero included; a read that
    // stops at a zero byte would come back short.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (char)(i * 131 + 7);
    provider.SetVar(u"t", Xe_Variant(Xe_WString(text.c_str(), (int)text.size())));
    provider.SetVar(u"s", Xe_Variant(Xe_WString(u"Łódź 東京 \U0001F600")));
    Xe_Variant blob;
    blob.SetBinary(reinterpret_cast<const unsigned char*>(bytes.data()), (int)bytes.size());
    provider.SetVar(u"b", blob);
    ASSERT_EQ(0, Sql(u"insert into big values (1, :t, :s, :b)"));
    const Xe_Dataset* ds = Query(u"select t, s, b from big");
    ASSERT_NE(nullptr, ds);
    ASSERT_EQ(1, ds->GetRowCount());
    EXPECT_EQ(XE_COL_LONG, ds->GetColInfo(ds->GetColIndex(u"t"))->GetType());
    // A plain comparison keeps a failure from printing 100000 characters.
    EXPECT_TRUE(text == Str(ds->GetColumnNN(0, ds->GetColIndex(u"t")).ToString()));
    EXPECT_EQ(u"Łódź 東京 \U0001F600", Str(ds->GetColumnNN(0, ds->GetColIndex(u"s")).ToString()));
    const Xe_Buffer* back = ds->GetColumnNN(0, ds->GetColIndex(u"b")).GetConstBinary();
    ASSERT_NE(nullptr, back);
    // The lengths have to match before memcmp reads that many bytes from the result.
    ASSERT_EQ((LONG)bytes.size(), back->GetLength());
    EXPECT_EQ(0, std::memcmp(bytes.data(), (const char*)*back, bytes.size()));
}

TEST_P(OdbcAdapter, AnonymousCursorsAreBounded) {
    ASSERT_EQ(0, Sql(u"create table a (k integer)"));
    for (int k = 0; k < 80; ++k) {
        Xe_WString s;
        // The number makes each text a different one, so the driver cannot reuse a statement and
        // has to open a new anonymous cursor.
        s.Format(u"insert into a values (%d)", k);
        ASSERT_EQ(0, Sql(Str(s))) << k;
    }
    EXPECT_EQ(u"80", Scalar(u"select count(*) from a"));
    // The oldest texts were closed, the newest kept.
    EXPECT_EQ(XE_DBERR_BAD_CURSOR,
              db->CloseCursor(&provider, Xe_AdapterDB::AnonymousCursorName(u"insert into a values (0)")));
    EXPECT_EQ(0, db->CloseCursor(&provider,
                                 Xe_AdapterDB::AnonymousCursorName(u"insert into a values (79)")));

    // Two texts with one CRC-32 (the comment's last two characters make it so):
    // each runs its own statement, the second under the name with "_2".
    const std::u16string first = u"insert into a values (1001) --\u4141\u4141";
    const std::u16string second = u"insert into a values (1002) --\ufa42\uaa76";
    const Xe_WString name = Xe_AdapterDB::AnonymousCursorName(Xe_WString(first.c_str()));
    // This secures the premise: if the two names differed, the rest would not test a clash at all.
    ASSERT_EQ(Str(name), Str(Xe_AdapterDB::AnonymousCursorName(Xe_WString(second.c_str()))));
    ASSERT_EQ(0, Sql(first));
    ASSERT_EQ(0, Sql(second));
    // The repeat must find the statement under "_2" again. If it ran the first text by mistake, k
    // = 1001 would count 2 and k = 1002 only 1.
    ASSERT_EQ(0, Sql(second));
    EXPECT_EQ(u"1", Scalar(u"select count(*) from a where k = 1001"));
    EXPECT_EQ(u"2", Scalar(u"select count(*) from a where k = 1002"));
    EXPECT_EQ(0, db->CloseCursor(&provider, Xe_WString((Str(name) + u"_2").c_str())));
}

TEST_P(OdbcAdapter, CatalogLists) {
    // Looks a column up by name, so the checks do not depend on the order of the list's columns.
    auto cell = [](const Xe_Dataset* d, int r, const WCHAR* c) {
        return Str(d->GetColumnNN(r, d->GetColIndex(c)).ToString());
    };
    ASSERT_EQ(0, Sql(u"create table a_b (id integer primary key, price decimal(10,2) not null, "
                     u"note varchar(20))"));
    // In ODBC catalog calls "_" can stand for any one character. Taken as a pattern, a_b would
    // also match axb, and its column would make four rows instead of three.
    ASSERT_EQ(0, Sql(u"create table axb (other integer)"));
    ASSERT_EQ(0, Sql(u"create view v1 as select id from a_b"));
    ASSERT_EQ(0, db->Commit());
    ASSERT_EQ(0, db->GetColumnList(&provider, u"a_b", u"cols"));
    const Xe_Dataset* cols = provider.GetDataset(u"cols");
    ASSERT_NE(nullptr, cols);
    ASSERT_EQ(3, cols->GetRowCount());
    EXPECT_EQ(u"id", cell(cols, 0, u"NAME"));
    EXPECT_EQ(u"SQL_INTEGER", cell(cols, 0, u"TYPE"));
    if (Pg()) {
        EXPECT_EQ(u"10", cell(cols, 0, u"LEN"));
        EXPECT_EQ(u"SQL_NUMERIC", cell(cols, 1, u"TYPE"));
        // The LEN cell joins size and digits with a comma; the integer above has the size alone.
        EXPECT_EQ(u"10,2", cell(cols, 1, u"LEN"));
        EXPECT_EQ(u"20", cell(cols, 2, u"LEN"));
    } else {
        // The SQLite driver reports every column with DECIMAL_DIGITS 10 and a
        // decimal column as SQL_VARCHAR: the size, "," and the digits as it tells.
        EXPECT_EQ(u"9,10", cell(cols, 0, u"LEN"));
        EXPECT_EQ(u"SQL_VARCHAR", cell(cols, 2, u"TYPE"));
        EXPECT_EQ(u"20,10", cell(cols, 2, u"LEN"));
    }
    // price is declared not null and note is not, hence 0 and 1.
    EXPECT_EQ(u"0", cell(cols, 1, u"NULLABLE"));
    EXPECT_EQ(u"1", cell(cols, 2, u"NULLABLE"));
    // The driver's working dataset must be gone from the provider once the list is made.
    EXPECT_EQ(nullptr, provider.GetDataset(u"_ColList_1"));
    // The next list takes the next number.
    ASSERT_EQ(0, db->GetColumnList(&provider, u"a_b", u"cols2"));

    ASSERT_EQ(0, db->GetTableSchema(&provider, u"a_b", u"schema"));
    const Xe_Dataset* schema = provider.GetDataset(u"schema");
    ASSERT_NE(nullptr, schema);
    ASSERT_EQ(3, schema->GetRowCount());
    // The schema says NO and YES where the column list says 0 and 1.
    EXPECT_EQ(u"NO", cell(schema, 1, u"NULLABLE"));
    EXPECT_EQ(u"YES", cell(schema, 2, u"NULLABLE"));
    EXPECT_EQ(u"", cell(schema, 2, u"DEFAULT"));

    ASSERT_EQ(0, db->GetTableList(&provider, u"tables"));
    const Xe_Dataset* tables = provider.GetDataset(u"tables");
    ASSERT_NE(nullptr, tables);
    // The rows are joined into one text, so neither their order nor further tables the engine
    // lists can upset the check. The blank after the second colon shows an empty comment.
    std::u16string seen;
    for (int r = 0; r < tables->GetRowCount(); ++r)
        seen += cell(tables, r, u"TABLE_NAME") + u":" + cell(tables, r, u"TABLE_TYPE") + u":" +
                cell(tables, r, u"COMMENTS") + u" ";
    EXPECT_NE(std::u16string::npos, seen.find(u"a_b:TABLE: ")) << U8(seen);
    EXPECT_NE(std::u16string::npos, seen.find(u"v1:VIEW: ")) << U8(seen);
    // The number in the working name grows with use, so a range of names is tried for leftovers.
    for (int k = 0; k < 10; ++k) {
        Xe_WString temp;
        temp.Format(u"_TableList_%d", k);
        EXPECT_EQ(nullptr, provider.GetDataset(temp));
    }

    Xe_WStrList keys;
    ASSERT_EQ(0, db->GetPriKeyColList(&provider, u"a_b", keys));
    ASSERT_EQ(1, keys.Count());
    EXPECT_EQ(u"id", Str(*keys.GetItem(0)));

    // A statement that returns no rows is not an error here; it simply makes no dataset.
    ASSERT_EQ(0, db->MakeVariables(&provider, u"insert into axb values (1)", u"vars"));
    EXPECT_EQ(nullptr, provider.GetDataset(u"vars"));
    ASSERT_EQ(0, db->MakeVariables(&provider, u"select id, note from a_b", u"vars"));
    const Xe_Dataset* vars = provider.GetDataset(u"vars");
    ASSERT_NE(nullptr, vars);
    // One row for each column of the select list.
    ASSERT_EQ(2, vars->GetRowCount());
    EXPECT_EQ(u"Integer", cell(vars, 0, u"VAR_TYPE"));
    EXPECT_EQ(u"String", cell(vars, 1, u"VAR_TYPE"));
}

// The dictionary extension loads into SQLite connections only.
class OdbcSqliteAdapter : public OdbcAdapter {};

TEST_P(OdbcSqliteAdapter, OracleDialectOverTheDictionaryExtension) {
    const std::string ext = DbBinDir() + "/xe_oradict.so";
    // The file name contains "oracle", which is what switches the service to the Oracle dialect;
    // LoadExt names the extension for the driver to load on connecting.
    Xe_AdapterDB* ora = Load(OdbcSqliteString(folder + "/oracle.db", "LoadExt=" + ext), u"ora");
    ASSERT_NE(nullptr, ora);
    ASSERT_EQ(1, ora->IsOracle());
    ASSERT_EQ(0, ora->Connect(u"", u"")) << U8(Str(ora->GetErrorMsg()));
    ASSERT_EQ(0, ora->ExecuteSQL(&provider, u"create table emp (id number(10), sys_x number(5), "
                                            u"name varchar2(20))",
                                 nullptr, u"", -1, 0));
    ASSERT_EQ(0, ora->ExecuteSQL(&provider, u"create unique index emp_k on emp (id, sys_x)",
                                 nullptr, u"", -1, 0));
    ASSERT_EQ(0, ora->Commit());
    // The close succeeds, so in this dialect Commit ran a "commit" statement through an anonymous
    // cursor.
    EXPECT_EQ(0, ora->CloseCursor(&provider, Xe_AdapterDB::AnonymousCursorName(u"commit")));

    ASSERT_EQ(0, ora->GetColumnList(&provider, u"emp", u"cols")) << U8(Str(ora->GetErrorMsg()));
    const Xe_Dataset* cols = provider.GetDataset(u"cols");
    ASSERT_NE(nullptr, cols);
    EXPECT_EQ(3, cols->GetRowCount());
    // Only the presence of these columns is checked, not their values.
    for (const WCHAR* c : {u"NAME", u"TYPE", u"LEN", u"NULLABLE"})
        EXPECT_LE(0, cols->GetColIndex(c)) << U8(c);

    Xe_WStrList keys;
    ASSERT_EQ(0, ora->GetPriKeyColList(&provider, u"emp", keys)) << U8(Str(ora->GetErrorMsg()));
    // The table has no declared primary key. The answer comes from the unique index on id and
    // sys_x, and of the two only ID is returned, in upper case.
    ASSERT_EQ(1, keys.Count());
    EXPECT_EQ(u"ID", Str(*keys.GetItem(0)));
    // The SQLite driver keeps its own account of the transaction, which a "commit"
    // statement does not end: "begin" puts SQLite back where the driver thinks it
    // is, so that the end of the session can roll it back and close.
    ASSERT_EQ(0, ora->ExecuteSQL(&provider, u"begin", nullptr, u"", -1, 0));
    // TearDown disconnects db alone, so this session is ended here, before the folder with its
    // file is removed.
    ora->DisConnect();
    EXPECT_EQ(0, ora->IsConnected());
}

// The result becomes part of the test's name, where GoogleTest takes letters and digits but no
// blanks or punctuation; engine names must keep to that.
std::string EngineName(const testing::TestParamInfo<OdbcEngine>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Engines, OdbcAdapter,
                         testing::Values(OdbcEngine{"Sqlite", false}, OdbcEngine{"Postgres", true}),
                         EngineName);
// Cases belong to the fixture class they name, so those of OdbcAdapter are not run again for this
// derived one.
INSTANTIATE_TEST_SUITE_P(Engines, OdbcSqliteAdapter, testing::Values(OdbcEngine{"Sqlite", false}),
                         EngineName);

} // namespace
