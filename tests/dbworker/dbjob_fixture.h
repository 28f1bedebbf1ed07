// Jobs of real service documents, for the tests of the job types and of the
// script context.
#pragma once

#include <sqlite3.h>

#include <map>

#include "dbworker_fixture.h"

// Jobs of real documents on a worker of the recording driver (SQLite when
// asked), with debug tracing on so that the scripts' Trace calls are kept.
class JobTest : public DbwTest {
protected:
    void SetUp() override {
        DbwTest::SetUp();
        shared.traceMode = 1;
    }
    DbwWorker* Start(bool sqlite = false) {
        if (sqlite) {
            db = (dir / "shop.sqlite").string();
            env.SetEnvStr(u"ConnectionString", U16("sqlite:" + db).c_str());
        }
        DbwWorker* w = Worker();
        EXPECT_EQ(0, w->InitObject(0, u""));
        return w;
    }
    void Exec(const std::string& sql) {
        sqlite3* h = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(db.c_str(), &h));
        char* error = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error)) << error;
        sqlite3_free(error);
        sqlite3_close(h);
    }
    // The first column of every row, joined with ",".
    std::string Query(const std::string& sql) {
        sqlite3* h = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_open(db.c_str(), &h));
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr));
        std::string out;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            if (!out.empty()) out += ",";
            const unsigned char* t = sqlite3_column_text(st, 0);
            out += t ? (const char*)t : "null";
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        return out;
    }
    // The texts the scripts traced with "ev:", without the mark and the blank.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (const std::u16string& t : shared.traces) {
            std::string s = U8(t);
            if (s.rfind("ev:", 0) != 0) continue;
            s = s.substr(3);
            while (!s.empty() && s.back() == ' ') s.pop_back();
            out.push_back(s);
        }
        return out;
    }
    // A service document: the template, SQL members and the script.
    void Service(const std::string& name, const std::string& templ,
                 const std::vector<std::pair<std::string, std::string>>& sql,
                 const std::string& script) {
        std::string doc = "<Class2 template=\"" + templ + "\"><Member_Var>";
        for (const auto& m : sql)
            doc += "<m id=\"" + m.first + "\" type=\"Sql\"><![CDATA[" + m.second + "]]></m>";
        doc += "</Member_Var><Source><![CDATA[" + script + "]]></Source></Class2>";
        Doc(name + ".xml", doc);
    }
    // Event functions that trace their names, and return what the map says.
    static std::string Events(const std::vector<std::string>& names,
                              const std::map<std::string, std::string>& bodies = {}) {
        std::string out;
        for (const std::string& n : names) {
            out += "function " + n + "() { Trace(\"ev:" + n + "\");";
            auto b = bodies.find(n);
            if (b != bodies.end()) out += " " + b->second;
            out += " }\n";
        }
        return out;
    }
    static Xe_Dataset Input(const std::vector<std::vector<const WCHAR*>>& rows,
                            bool withStatus = false) {
        std::vector<std::pair<const WCHAR*, short>> cols = {{u"id", XE_COL_INT}};
        if (withStatus) cols.push_back({u"_RowStatus_", XE_COL_STRING});
        return DbTable(cols, rows);
    }
    static std::vector<int> RowsOf(const char* op, std::vector<int>* flags = nullptr) {
        std::vector<int> out;
        for (const XeFakeCall& c : XeFakeCallsOf(op)) {
            out.push_back(c.row);
            if (flags) flags->push_back(c.flag);
        }
        return out;
    }

    std::string db;
};
