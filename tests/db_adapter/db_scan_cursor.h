// A cursor of no driver: the adapter base's scan and binding alone, for the
// tests, the fuzz target and the benchmark of the base.
#pragma once

#include "XeAdapterDB/Xe_AdapterDB.h"

class DbScanCursor : public Xe_AdapterDBCursor {
public:
    int Prepare(Xe_Provider*, const Xe_WString&) override { return 0; }
    int Execute(Xe_Provider*, Xe_VariableListChain*, const Xe_Dataset*, int, int) override {
        return 0;
    }
    int Fetch(Xe_Dataset*, int) override { return XE_DB_NO_DATA; }
};
