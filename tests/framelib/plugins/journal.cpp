/*
 * Holds the one journal that the test plug-ins write to; it starts zeroed and a reset zeroes it
 * again.
 */
#include "journal.h"

#include <cstring>

XeTestJournal& XeJournal() {
    static XeTestJournal j{};
    return j;
}

void XeJournalReset() {
    std::memset(&XeJournal(), 0, sizeof(XeTestJournal));
}

XeTestService::~XeTestService() = default;
int XeTestService::Probe() {
    return 0;
}
XeTestWorker::~XeTestWorker() = default;
int XeTestWorker::Probe() {
    return 0;
}
