// A dataset component receiving a partial answer: the bytes after the first two are a
// binary (second layout) or CSV stream, cut into parts whose sizes come from the second
// byte, handed on as an adapter and the cache manager do (first part through SetDSList,
// the rest through SetNextData). Nothing may crash; a broken stream must end (part kind
// 0 or a last kind, or phase 0xFFFF) and what waits in the job's answer for the next
// part never outgrows what has arrived.
#include <cstdint>
#include <cstdlib>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_Form.h"
#include "partial_answer.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

class QuietForm : public Xe_Form {
public:
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 65536) return 0;
    static QuietForm* form = new QuietForm;
    const bool csv = data[0] & 1;
    unsigned state = data[1] | 1u;
    Xe_Buffer stream;
    if (csv) stream.Set((const BYTE*)"CSV:utf-8\r\n", 11);
    stream.Append(data + 2, (LONG)(size - 2));

    Xe_DatasetComp ds;
    ds.SetID(u"ds");
    ds.Component.InitObject(form, u"");
    ds.Initialize(form);
    ds.FireFirstCount = data[0] >> 4;
    ds.FireNextCount = (data[0] >> 1) & 7;
    if (data[0] & 0x80) ds.ServiceDSetID = u"output";
    Xe_CommParam job;
    parttest::Delivery delivery(job);
    const int limit = 1 + (data[1] & 0x3F) * 8;
    delivery.Run(ds, stream, [&] {
        state = state * 214013u + 2531011u;
        const int n = 1 + (int)((state >> 16) % (unsigned)limit);
        return n;
    });
    // The unread rest is part of what arrived (text doubles it as UTF-16).
    Check(job.m_answer.GetLength() <= 2 * (stream.GetLength() + 16));
    ds.Component.FreeObject();
    return 0;
}
