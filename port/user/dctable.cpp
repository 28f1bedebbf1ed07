/*
 * Keeps device contexts as heap records in one handle table behind a mutex and hands out the
 * table's ids cast to HDC. Creating a context copies the caller's record and lets the make hook
 * attach a state to it; destroying one unlinks the record under the lock, then passes its state to
 * the destroy hook. The hooks and the region resolver are plain function pointers, null until set,
 * and a null one is skipped.
 */
#include <xeportui/dctable.h>

#include <mutex>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

struct DcTable {
    std::mutex mutex;
    HandleTable<DcRecord> table;
    DcState* (*make)(const DcRecord&) = nullptr;
    void (*destroy)(DcState*) = nullptr;
    bool (*resolve)(HRGN, RECT*, int, int*) = nullptr;
};

DcTable& Dcs() {
    static DcTable* t = new DcTable; // DCs may be released by late static destructors
    return *t;
}

} // namespace

HDC DcCreate(const DcRecord& record) {
    DcTable& t = Dcs();
    auto* rec = new DcRecord(record);
    if (t.make) rec->state = t.make(*rec);
    std::lock_guard<std::mutex> lock(t.mutex);
    const uint32_t id = t.table.Add(rec);
    // Id 0 means the table took no record, so the state and the copy are undone here.
    if (!id) {
        if (t.destroy && rec->state) t.destroy(rec->state);
        delete rec;
        return nullptr;
    }
    return (HDC)(uintptr_t)id;
}

bool DcRead(HDC dc, DcRecord* out) {
    DcTable& t = Dcs();
    std::lock_guard<std::mutex> lock(t.mutex);
    const uintptr_t v = (uintptr_t)dc;
    // Ids have 32 bits; a larger handle value would be cut and might match another record.
    DcRecord* rec = v <= 0xFFFFFFFFu ? t.table.Get((uint32_t)v) : nullptr;
    if (!rec) return false;
    if (out) *out = *rec;
    return true;
}

bool DcDestroy(HDC dc) {
    DcTable& t = Dcs();
    DcRecord* rec;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        const uintptr_t v = (uintptr_t)dc;
        rec = v <= 0xFFFFFFFFu ? t.table.Get((uint32_t)v) : nullptr;
        if (!rec) return false;
        t.table.Remove((uint32_t)v);
    }
    // The record can no longer be found, so the hook runs without the lock.
    if (t.destroy && rec->state) t.destroy(rec->state);
    delete rec;
    return true;
}

size_t DcCount() {
    DcTable& t = Dcs();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.table.Count();
}

void SetDcStateHooks(DcState* (*make)(const DcRecord&), void (*destroy)(DcState*)) {
    DcTable& t = Dcs();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.make = make;
    t.destroy = destroy;
}

void SetRegionResolver(bool (*resolve)(HRGN, RECT*, int, int*)) {
    DcTable& t = Dcs();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.resolve = resolve;
}

bool ResolveRegion(HRGN region, RECT* rects, int maxRects, int* count) {
    bool (*resolve)(HRGN, RECT*, int, int*);
    {
        DcTable& t = Dcs();
        std::lock_guard<std::mutex> lock(t.mutex);
        // Copied under the lock but called after its release, so a resolver can use this table
        // without deadlock.
        resolve = t.resolve;
    }
    return resolve && resolve(region, rects, maxRects, count);
}

} // namespace xeport::ui
