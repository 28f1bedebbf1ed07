// Shared pieces of the adapter base's tests: a provider that keeps what it is
// told, a cursor with nothing of a driver, the recording driver loaded by name,
// and small datasets.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "DbFakeJournal.h"
#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeFrameLib/Xe_Provider.h"
#include "db_scan_cursor.h"

inline std::string DbBinDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? (size_t)n : 0);
    return p.substr(0, p.rfind('/'));
}

inline std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}
inline std::string U8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80)
            out += (char)c;
        else {
            char buf[16];
            snprintf(buf, sizeof buf, "\\u%04x", (unsigned)c);
            out += buf;
        }
    }
    return out;
}
// The text of a string (empty for the null string).
inline std::u16string Str(const Xe_WString& s) {
    return std::u16string((const WCHAR*)s ? (const WCHAR*)s : u"", (size_t)s.GetLength());
}
inline std::string U8(const WCHAR* s) {
    return U8(std::u16string(s ? s : u""));
}

// One report to OnSystemError: each message's code and first argument.
struct DbReport {
    std::vector<int> codes;
    std::vector<std::u16string> args;
};

// The environment of a provider, made before it and gone after it.
struct DbEnvHolder {
    Xe_EnvProvider env;
};

// A provider with an environment of its own that keeps what reaches
// OnSystemError, in system-log mode or not as the test sets.
class DbProvider : private DbEnvHolder, public Xe_Provider {
public:
    DbProvider() : Xe_Provider(&env, nullptr) {}
    ~DbProvider() override { FreeAll(); }
    int IsSystemLogMode() override { return logMode; }
    void OnSystemError(const Xe_Result& r) override {
        DbReport report;
        for (int i = 0; i < r.Count(); ++i) {
            report.codes.push_back(r[i].GetCode());
            const Xe_WString* a = r[i].GetArg(0);
            report.args.push_back(a ? std::u16string((const WCHAR*)*a) : std::u16string());
        }
        reports.push_back(report);
    }
    int logMode = 1;
    std::vector<DbReport> reports;
};

// The recording driver, made through the frame library as the worker makes it.
inline Xe_AdapterDB* LoadFakeDriver(Xe_Provider& provider, const WCHAR* name = u"db") {
    Xe_SvcWrapper* wrapper = nullptr;
    const std::u16string dir = U16(DbBinDir());
    if (provider.CreateFrameService(dir.c_str(), u"DbLinkFake", u"DbLinkFake", u"AdaptDB",
                                    XE_ADAPTERDB_VERSION, name, wrapper, 1) != 0 ||
        !wrapper)
        return nullptr;
    return dynamic_cast<Xe_AdapterDB*>(wrapper->GetService());
}

// A dataset of string columns from rows of texts (nullptr: a null cell); rows
// stored as normal rows, change tracking then switched on.
inline Xe_Dataset DbTable(const std::vector<std::pair<const WCHAR*, short>>& columns,
                          const std::vector<std::vector<const WCHAR*>>& rows) {
    Xe_Dataset ds(0, 0);
    for (const auto& c : columns) ds.AddColumn(c.first, c.second, 64, 0);
    ds.SetUpdate(0);
    for (const auto& r : rows) {
        const int at = ds.AppendRow(0);
        for (size_t k = 0; k < r.size(); ++k)
            if (r[k]) ds.SetColumn(at, (int)k, Xe_WString(r[k]));
    }
    ds.SetUpdate(1);
    return ds;
}
