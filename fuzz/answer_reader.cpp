// The answer reader on its own: arbitrary bytes as a CSV (read as text) or binary
// second-layout answer, read whole first and then part by part in sizes the input
// chooses, with a receiver that takes every dataset into the received list. The reader
// keeps to its contract: the phase is always one of the reader's, a failure always
// ends the answer, rows are told only of a dataset of the list, and what the buffer
// keeps never exceeds what came.
#include <cstdint>
#include <cstdlib>

#include "XeClassLib/Xe_AnswerReader.h"
#include "fuzz_parts.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool IsPhase(int phase) {
    switch (phase) {
    case XE_PHASE_START:
    case XE_PHASE_VARLIST:
    case XE_PHASE_HEAD:
    case XE_PHASE_DATA:
    case XE_PHASE_END:
    case XE_PHASE_ERROR: return true;
    default: return false;
    }
}

class Taker : public Xe_AnswerReader::Receiver {
public:
    Taker(Xe_AnswerInfo& info, Xe_DatasetList& received, Xe_VariableList& variables,
          Xe_Buffer& answer)
        : m_info(info), m_received(received), m_variables(variables), m_answer(answer) {}

    void OnWhole() override {
        Xe_WString name;
        int phase = 0;
        Xe_WString text;
        if (Xe_AnswerReader::IsText(m_info.m_nStreamKind)) text = Chars();
        Xe_AnswerReader::ReadWhole(m_info.m_nStreamKind, m_answer, text, m_variables, m_received,
                                   name, phase);
        if (phase == XE_PHASE_START) return;
        Xe_AnswerReader::Record(m_info, m_info.m_nStreamKind, phase, name);
        m_answer.Empty();
    }
    int OnVariables(Xe_VariableList& vars, bool ended, bool atDataset) override {
        m_variables.Append(&vars);
        return ended || atDataset ? XE_PHASE_HEAD : XE_PHASE_VARLIST;
    }
    void OnHead(Xe_Dataset& received) override {
        Check(m_received.FindId(received.m_strId) >= 0);
    }
    Xe_Dataset* RowTarget(const Xe_WString& name, Xe_Dataset* received,
                          Xe_Dataset*& appendTo) override {
        Check(!name.IsEmpty());
        // Every other dataset goes through the received one into a copy, as a dataset
        // keeping its layout does.
        if (received && (++m_rows & 1)) {
            appendTo = &m_copy;
            return received;
        }
        return received;
    }
    void OnRows(const Xe_WString& name, bool) override {
        Check(m_received.FindId(name) >= 0);
    }
    void OnOver() override { Check(m_info.m_nPhase == XE_PHASE_END); }
    void OnEnd() override { Check(m_info.m_nPhase == XE_PHASE_END); }
    void OnFailure(Xe_AnswerReader::Failure, const Xe_WString&) override {
        Check(m_info.m_nPhase == XE_PHASE_ERROR);
        ++failures;
    }
    int failures = 0;

private:
    Xe_WString Chars() const {
        const int n = m_answer.GetLength() / 2;
        Xe_WString text;
        if (n > 0)
            if (WCHAR* p = text.GetSafeBuffer(n))
                for (int i = 0; i < n; ++i)
                    p[i] = (WCHAR)(m_answer.GetPtr(0)[2 * i] | (m_answer.GetPtr(0)[2 * i + 1] << 8));
        return text;
    }

    Xe_AnswerInfo& m_info;
    Xe_DatasetList& m_received;
    Xe_VariableList& m_variables;
    Xe_Buffer& m_answer;
    Xe_Dataset m_copy;
    int m_rows = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int flags = data[0];
    const bool text = (flags & 1) != 0;
    Xe_AnswerInfo info(1);
    info.m_nStreamKind = text ? XE_ANSWER_CSV : XE_ANSWER_BINARY;
    info.m_nPhase = (flags & 4) ? XE_PHASE_HEAD : XE_PHASE_START;
    Xe_DatasetList received;
    Xe_VariableList variables;
    Xe_Buffer answer;
    Taker taker(info, received, variables, answer);

    FuzzEachPart(data + 1, size - 1, flags, text, answer, [&](bool last) {
        const int failures = taker.failures;
        Xe_AnswerReader reader(info, received, answer, last);
        reader.Read(taker);
        Check(IsPhase(info.m_nPhase));
        Check(taker.failures <= failures + 1);
        Check(answer.GetLength() <= (LONG)(2 * (size - 1) + 16));
        return info.m_nPhase != XE_PHASE_ERROR && info.m_nPhase != XE_PHASE_END;
    });
    return 0;
}
