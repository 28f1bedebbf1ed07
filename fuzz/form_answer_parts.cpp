// Partial transaction answers handed to a form's SetNextData: arbitrary bytes as a CSV
// (read as text) or binary second-layout answer, cut into parts of sizes the input
// chooses. The first byte picks the format, the cache level and the cut seed. Every code
// added to the job carries a code, the callback runs at most once and only with the last
// part, the answer ends in a final phase, and what the job keeps stays within what came.
#include <cstdint>
#include <cstdlib>

#include <xeport/msgbox.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_MessageList.h"
#include "fuzz_form.h"
#include "fuzz_parts.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

class FuzzForm : public FuzzDataForm {
public:
    FuzzForm() : FuzzDataForm({}, {u"a", u"b"}) {}
    LONG Call_CallBack(const Xe_WString&, const Xe_WString&, int, const Xe_WString&,
                       Xe_CommParam* job) override {
        Check(job->m_nPartKind == 5 || job->m_nPartKind == 8);
        ++callbacks;
        return 0;
    }
    int callbacks = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    xeport::MessageBoxScript boxes;
    const int flags = data[0];
    const bool text = (flags & 1) != 0;
    FuzzForm form;

    Xe_CommParam job;
    job.m_nJobType = XE_JOB_TRANSACTION;
    job.m_strRequestId = u"svc";
    job.m_strCallback = u"cb";
    job.m_strOutDatasets = u"a=output b=Transaction_Temporary_DataSet_ID_00000000 c=X";
    job.m_nCacheLevel = (flags & 2) ? 1 : 0;
    job.m_pStreamInfo = new Xe_StreamInfo_DatasetComm;
    job.m_pStreamInfo->m_outMap.SetStr(job.m_strOutDatasets);
    job.m_pStreamInfo->m_nStreamKind = text ? 0x30 : 34;
    job.m_pStreamInfo->m_nPhase = (flags & 4) ? XE_PHASE_HEAD : (text ? XE_PHASE_VARLIST : XE_PHASE_START);

    FuzzEachPart(data + 1, size - 1, flags, text, job.m_answer, [&](bool last) {
        job.m_nPartKind = text ? (last ? XE_PART_CSV_LAST : XE_PART_CSV_NEXT)
                               : (last ? XE_PART_BIN_LAST : XE_PART_BIN_NEXT);
        const int before = form.callbacks;
        form.SetNextData(&job);
        Check(form.callbacks <= 1);
        if (form.callbacks > before) Check(job.m_nPartKind == 5 || job.m_nPartKind == 8);
        Check(job.m_answer.GetLength() <= (LONG)(2 * (size - 1) + 16));
        return form.callbacks == 0; // the answer ended; later parts are ignored
    });
    Check(form.callbacks == 1 || (job.m_pStreamInfo->m_nPhase != XE_PHASE_ERROR &&
                                   job.m_pStreamInfo->m_nPhase != XE_PHASE_END));
    for (int i = 0; i < job.m_result.Count(); ++i)
        Check(job.m_result.GetMessageW(i)->GetCode() != 0);
    form.Clear();
    return 0;
}
