// The ODBC set-up of a test program: a driver list of its own (odbcinst.ini in a
// temporary folder that ODBCSYSINI and ODBCINI name) with the SQLite driver, made
// once before any connection, and connection strings of fresh databases.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline const std::string& OdbcTestFolder() {
    // Never destroyed: the exit handler that removes the folder still reads it.
    static const std::string* folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/db-odbc-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        std::ofstream(pattern + "/odbcinst.ini")
            << "[SQLite3]\nDescription=SQLite 3\n"
               "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
               "[PostgreSQL Unicode]\nDescription=PostgreSQL\n"
               "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n";
        std::ofstream(pattern + "/odbc.ini") << "";
        setenv("ODBCSYSINI", pattern.c_str(), 1);
        setenv("ODBCINI", (pattern + "/odbc.ini").c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(OdbcTestFolder(), ec);
        });
        return new std::string(pattern);
    }();
    return *folder;
}

// A folder of its own below the program's.
inline std::string OdbcCaseFolder() {
    std::string pattern = OdbcTestFolder() + "/case-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

inline std::u16string OdbcSqliteString(const std::string& file, const std::string& extra = "") {
    const std::string s = "Driver=SQLite3;Database=" + file + ";" + extra;
    return std::u16string(s.begin(), s.end());
}
