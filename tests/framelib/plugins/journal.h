// What the test plug-ins did, kept in a small library of its own that the test
// program links, so that it outlives every plug-in the tests unload.
#pragma once

#include "XeFrameLib/Xe_Service.h"
#include "XeFrameLib/Xe_Worker.h"

#define XE_JOURNAL_API __attribute__((visibility("default")))

struct XeTestJournal {
    int create1;    // CreateFrameObject calls
    int create2;    // CreateFrameObject2 calls
    int free1;      // FreeFrameObject calls
    int free2;      // FreeFrameObject2 calls
    int destroyed;  // objects whose destructor ran
    int svcInit;    // InitService calls
    int svcFree;    // FreeService calls
    int workerInit; // InitWorker calls
    int workerFree; // FreeWorker calls
    int runs;
    int stops;
    char16_t lastKind[64];
    char16_t lastId[64];
};

XE_JOURNAL_API XeTestJournal& XeJournal();
XE_JOURNAL_API void XeJournalReset();

// The services and workers of the plug-ins: Probe answers the maker's version.
class XE_JOURNAL_API XeTestService : public Xe_Service {
public:
    ~XeTestService() override;
    virtual int Probe();
};

class XE_JOURNAL_API XeTestWorker : public Xe_Worker {
public:
    XeTestWorker() : Xe_Worker(nullptr, nullptr) {}
    ~XeTestWorker() override;
    virtual int Probe();
};
