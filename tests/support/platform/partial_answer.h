// Plays what a protocol adapter does with a partial answer, for tests, the scripted
// adapter module, fuzzing and benchmarks: raw bytes arrive in chunks of any size; the
// receive buffer (Xe_DataStream) hands on complete units; the first part is read by the
// stream reader of its format into the answer variables and datasets and its phase is
// recorded in the stream information (kind 34 binary, 49 CSV); what the reader did not
// take stays with the adapter and goes out in front of the next part; further parts
// carry the units (binary) or the text as UTF-16 (CSV). XML answers are read by the XML
// dataset reader as they come, part kinds 9, 10, 11.
//
// Feed answers whether a part is ready; the caller hands it on with the given part kind.
#pragma once

#include <memory>

#include "XePlatformLib/Xe_CommBase.h"
#include "XeClassLib/Xe_DataStream.h"

namespace parttest {

class Adapter {
public:
    // One chunk; last marks the end of the answer. True when a part is to be handed on,
    // with its kind, its bytes in out and, for the first part, variables and datasets.
    bool Feed(const unsigned char* data, int length, bool last, Xe_Buffer& out,
              Xe_VariableList& vars, Xe_DatasetList& datasets, Xe_StreamInfo_DatasetComm* info,
              int& kind) {
        out.Empty();
        if (length > 0) m_stream.AppendRawdata(data, length);
        if (last) m_stream.EndRawdata();
        if (m_stream.GetError()) {
            kind = m_started ? (m_csv ? 8 : m_xml ? 11 : 5) : 0;
            m_started = true;
            return true;
        }
        if (!m_started) {
            const int k = m_stream.m_nKind;
            if (k == XE_STREAM_UNKNOWN && !last) return false;
            m_csv = k == XE_STREAM_CSV;
            m_xml = k == XE_STREAM_XML;
            if (!m_csv && !m_xml && m_stream.GetDataSize() == 0 && !last) return false;
            m_started = true;
            return First(last, vars, datasets, info, kind);
        }
        if (m_xml) {
            ParseXml();
            if (m_xmlVars)
                for (int i = m_varsSent; i < m_xmlVars->Count(); ++i) vars.Add((*m_xmlVars)[i]);
            m_varsSent = m_xmlVars ? m_xmlVars->Count() : 0;
            kind = last ? 11 : 10;
            return true;
        }
        if (m_csv) {
            kind = last ? 8 : 7;
            const Xe_WString& text = m_stream.m_strText;
            out.Set(reinterpret_cast<const BYTE*>((const WCHAR*)text),
                    (LONG)(text.GetLength() * sizeof(WCHAR)));
            m_stream.CutData(text.GetLength());
            return true;
        }
        kind = last ? 5 : 4;
        out = m_stream.m_binData;
        m_stream.CutData(m_stream.GetDataSize());
        return true;
    }

private:
    bool First(bool last, Xe_VariableList& vars, Xe_DatasetList& datasets,
               Xe_StreamInfo_DatasetComm* info, int& kind) {
        if (m_xml) {
            if (!m_reader) {
                m_xmlVars = std::make_unique<Xe_VariableList>();
                m_reader =
                    std::make_unique<Xe_DataSAXCtxHandler>(nullptr, m_xmlVars.get(), &datasets);
                m_iterator = std::make_unique<Xe_SAXIterator>(m_reader.get());
            }
            ParseXml();
            // The first part goes out once the reader has reached a dataset.
            if (!last && datasets.Count() == 0) {
                m_started = false;
                return false;
            }
            vars.Append(m_xmlVars.get());
            m_varsSent = m_xmlVars->Count();
            kind = last ? 0 : 9;
            return true;
        }
        datasets.Clear();
        Xe_WString id;
        int phase = 1;
        int loaded;
        if (m_csv) {
            loaded = XeCsvStreamLoad(vars, datasets, m_stream.m_strText, id, phase);
        } else {
            loaded = XeBinStreamLoad2(vars, datasets, m_stream.m_binData, id, phase);
        }
        kind = last ? 0 : (m_csv ? 6 : 3);
        if (!info) return true;
        info->m_nStreamKind = m_csv ? 49 : 34;
        if ((m_csv && loaded < 0) || (!m_csv && loaded <= 0 && phase != 1)) phase = 0xFFFF;
        switch (phase) {
        case XE_PHASE_START:
        case XE_PHASE_VARLIST:
        case XE_PHASE_HEAD: info->m_nPhase = phase; break;
        case XE_PHASE_DATA:
            info->m_nPhase = phase;
            info->m_strReadDataset = id;
            break;
        case XE_PHASE_END:
            info->m_nPhase = phase;
            kind = 0;
            break;
        default:
            info->m_nPhase = XE_PHASE_ERROR;
            kind = 0;
            break;
        }
        // What the reader took is gone; a variable section not yet whole waits for more.
        if (phase != XE_PHASE_START)
            m_stream.CutData(m_csv ? (loaded > 0 ? loaded : 0) : m_stream.GetDataSize());
        return true;
    }

    void ParseXml() {
        for (;;) {
            const WCHAR* text = m_stream.m_strText;
            const int length = m_stream.m_strText.GetLength();
            if (!text || length <= 0 || !m_iterator) return;
            const int n = m_iterator->Parse(text, length);
            if (n <= 0) return;
            m_stream.CutData(n);
        }
    }

    Xe_DataStream m_stream;
    bool m_started = false;
    bool m_csv = false;
    bool m_xml = false;
    std::unique_ptr<Xe_VariableList> m_xmlVars;
    std::unique_ptr<Xe_DataSAXCtxHandler> m_reader;
    std::unique_ptr<Xe_SAXIterator> m_iterator;
    int m_varsSent = 0;
};

// Delivers a stream to a receiver in chunks of the given sizes (the last size repeats),
// as the cache manager does: the first part through SetDSList, further ones through
// SetNextData; a text part follows what the receiver left unread. The job is kept.
class Delivery {
public:
    explicit Delivery(Xe_CommParam& job) : m_job(job) {
        if (!m_job.m_pStreamInfo) m_job.m_pStreamInfo = new Xe_StreamInfo_DatasetComm;
    }
    template <typename NextSize>
    int Run(Xe_CommBase& receiver, const Xe_Buffer& stream, NextSize&& nextSize) {
        const int n = stream.GetLength();
        int at = 0, parts = 0;
        bool first = true;
        while (at < n || first) {
            int size = nextSize();
            if (size < 1) size = 1;
            if (size > n - at) size = n - at;
            const bool last = at + size >= n;
            Xe_Buffer out;
            Xe_VariableList vars;
            int kind = 0;
            const bool ready = m_adapter.Feed(stream.GetPtr(at), size, last, out, vars,
                                              m_job.m_datasets, m_job.m_pStreamInfo, kind);
            at += size;
            if (!ready) continue;
            m_job.m_nPartKind = kind;
            if (first || kind == 0) {
                m_job.m_answer = out;
                m_job.m_answerVars.Append(&vars);
                receiver.SetDSList(&m_job);
            } else {
                if (kind >= 6) m_job.m_answer.Append(out, out.GetLength());
                else m_job.m_answer = out;
                receiver.SetNextData(&m_job);
            }
            ++parts;
            const bool ended = m_job.m_nPartKind == 0 || m_job.m_nPartKind == 5 ||
                               m_job.m_nPartKind == 8 || m_job.m_nPartKind == 11;
            first = false;
            if (ended) break;
        }
        return parts;
    }

private:
    Xe_CommParam& m_job;
    Adapter m_adapter;
};

} // namespace parttest
