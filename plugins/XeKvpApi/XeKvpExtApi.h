// The script extension module's one service: fourteen functions that form scripts
// and local service scripts call by name (digests, window flashing, process start,
// the single-instance rule, automation objects, the migration-list broadcast, the
// handheld functions that do nothing on the desktop, and the Export object's
// factory).
#pragma once

#include "XeFrameLib/Xe_ExtAPIService.h"

class XeKvpExtApi : public Xe_ExtAPIService {
public:
    XeKvpExtApi() = default;
    ~XeKvpExtApi() override;

    int GetExtApiMapCount() override;
    // Sorted by name the first time it is asked for, once, whichever thread asks.
    _EXPR_EXTAPI_INFO* GetExtApiMap() override;
    _EXPR_EXTAPI_INFO* FindExtApiInfo(const Xe_WString& name) override;
};

namespace xekvp {

// The record ShowMigrationList broadcasts: two texts of the process code page,
// each as its length in bytes plus 1 (little-endian) and at most 259 bytes of it
// with a terminator, in 260 bytes; 528 bytes in all.
enum : int { kMigrationRecordSize = 528, kMigrationTextSize = 260 };
void MigrationRecord(const char* start, int startLength, const char* list, int listLength,
                     unsigned char* record);

} // namespace xekvp
