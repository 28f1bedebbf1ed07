// The process-wide object table (xeport/objtable.h), on the handle scheme the
// window manager's tables use.
#include <xeport/objtable.h>

#include <mutex>
#include <vector>

#include <xeportkernel/handletable.h>

namespace {

struct Table {
    std::mutex mu;
    xeport::HandleTable<void> objects;
    std::vector<UINT32> kinds; // per slot, the kind of its live object
};

Table& T() {
    // Made once and never destroyed: ids may be removed by code that runs while the
    // process ends.
    static Table* t = new Table;
    return *t;
}

} // namespace

UINT32 XeObjectAdd(UINT32 kind, void* object) {
    if (!kind || !object) return 0;
    Table& t = T();
    std::lock_guard<std::mutex> hold(t.mu);
    const UINT32 id = t.objects.Add(object);
    if (!id) return 0;
    const UINT32 slot = xeport::HandleTable<void>::SlotOf(id);
    if (t.kinds.size() <= slot) t.kinds.resize(slot + 1);
    t.kinds[slot] = kind;
    return id;
}

void* XeObjectGet(UINT32 kind, UINT32 id) {
    if (!kind || !id) return nullptr;
    Table& t = T();
    std::lock_guard<std::mutex> hold(t.mu);
    void* object = t.objects.Get(id);
    if (!object || t.kinds[xeport::HandleTable<void>::SlotOf(id)] != kind) return nullptr;
    return object;
}

BOOL XeObjectRemove(UINT32 id) {
    Table& t = T();
    std::lock_guard<std::mutex> hold(t.mu);
    if (!t.objects.Get(id)) return FALSE;
    t.objects.Remove(id);
    return TRUE;
}
