// The reader of an answer in parts. Each part is read from where the one before
// stopped, phase by phase: variables (text only), a dataset's head, its rows, the next
// head, until the answer is over. A head or a line cut by the end of a part stays in
// the answer buffer and is read again, whole, with the next part.
#include "XeClassLib/Xe_AnswerReader.h"

#include <cstring>

#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// What the head reader found at the position of a part.
enum class Head {
    More,     // the head, or its "dataset" line, goes on in the next part: nothing used
    Read,     // `head` holds the columns (text: and the id of its line); pos is after it
    Over,     // no further dataset: the answer ends here (text: a closing line end used)
    Trailing, // no further dataset, but bytes or text that end no answer
    Broken,   // the head cannot be read
};

// The answer buffer as UTF-16 text (its bytes need not be aligned for WCHAR).
Xe_WString AsText(const Xe_Buffer& buffer) {
    Xe_WString text;
    const int n = buffer.GetLength() / (int)sizeof(WCHAR);
    if (n <= 0) return text;
    if (WCHAR* p = text.GetSafeBuffer(n)) std::memcpy(p, buffer.GetPtr(0), (size_t)n * sizeof(WCHAR));
    return text;
}

// The unread rest of a text part stays in the buffer for the next part.
void KeepText(Xe_Buffer& buffer, const Xe_WString& text, int from) {
    const int n = text.GetLength() - from;
    if (n <= 0) {
        buffer.Empty();
        return;
    }
    buffer.Set(reinterpret_cast<const BYTE*>((const WCHAR*)text + from), (LONG)(n * sizeof(WCHAR)));
}

// The bytes used of a binary part leave the buffer.
void KeepBytes(Xe_Buffer& buffer, int used) {
    if (used <= 0) return;
    if (used >= buffer.GetLength())
        buffer.Empty();
    else
        buffer.Delete(0, used);
}

// Whether the text has a line beginning "dataset" (case ignored) at `pos`.
bool AtDataset(const Xe_WString& chars, int pos) {
    const WCHAR* p = chars;
    return p && chars.GetLength() - pos >= 7 && xe_strnicmp2W(p + pos, u"dataset", 7) == 0;
}

// The end of the whole lines from `pos`: a line cut by the end of a part is read with
// the next one, unless this is the last.
int WholeLinesEnd(const Xe_WString& chars, int pos, bool last) {
    const WCHAR* p = chars;
    int end = chars.GetLength();
    if (!last)
        while (end > pos && p[end - 1] != u'\n') --end;
    return end;
}

// The head of the next dataset of a part: binary (second layout) from `bytes`, text
// from `chars`, where a "dataset" or "dataset:id" line precedes the column line. A
// head cut by the end of a part waits for the next unless this is the last part.
Head ReadHead(Xe_Dataset& head, bool text, const Xe_WString& chars, const Xe_Buffer& bytes,
              int& pos, bool last) {
    if (!text) {
        const int next = head.LoadHead2(bytes, pos);
        if (next < 0) return Head::Broken;
        if (next > 0) {
            pos = next;
            return Head::Read;
        }
        if (!last) return Head::More;
        return pos >= bytes.GetLength() ? Head::Over : Head::Trailing;
    }
    const WCHAR* p = chars;
    const int n = chars.GetLength();
    if (!AtDataset(chars, pos)) {
        // Text that could still grow into "dataset" waits for the next part.
        const int left = n - pos;
        if (!last && left > 0 && left < 7 && xe_strnicmp2W(p + pos, u"dataset", left) == 0)
            return Head::More;
        // A part that brought no whole line yet ends nothing; only the last one does.
        if (pos >= n) return last ? Head::Over : Head::More;
        if (p[pos] == u'\n') {
            ++pos;
            return Head::Over;
        }
        if (p[pos] == u'\r' && pos + 1 < n && p[pos + 1] == u'\n') {
            pos += 2;
            return Head::Over;
        }
        return Head::Trailing;
    }
    int at = pos + 7;
    int lf = at;
    while (lf < n && p[lf] != u'\n') ++lf;
    // The "dataset" line and the column line after it must both be whole.
    if (lf >= n && !last) return Head::More;
    if (at < n && p[at] == u':') {
        int idEnd = lf;
        if (idEnd > at + 1 && p[idEnd - 1] == u'\r') --idEnd;
        head.SetId(p + at + 1, idEnd - at - 1);
    }
    at = lf < n ? lf + 1 : n;
    int headEnd = at;
    while (headEnd < n && p[headEnd] != u'\n') ++headEnd;
    if (headEnd >= n && !last) return Head::More;
    const int next = head.LoadCSVHead(chars, at);
    if (next < 0) return Head::Broken;
    pos = next;
    return Head::Read;
}

// The rows of a part read into `into` from `pos` with change tracking held off: a text
// part only up to its last whole line unless it is the last part. The next position;
// negative for a broken stream.
int ReadRows(Xe_Dataset& into, bool text, const Xe_WString& chars, const Xe_Buffer& bytes, int pos,
             bool last, int& count, int& ended) {
    const int tracking = into.SetUpdate(0);
    int next;
    if (text) {
        const int end = WholeLinesEnd(chars, pos, last);
        next = end == chars.GetLength()
                   ? into.LoadCSVNext(chars, pos, count, ended)
                   : into.LoadCSVNext(Xe_WString((const WCHAR*)chars, end), pos, count, ended);
    } else {
        next = into.LoadNext2(bytes, pos, count, ended);
    }
    into.SetUpdate(tracking);
    return next;
}

} // namespace

Xe_AnswerReader::Receiver::~Receiver() = default;

Xe_WString Xe_AnswerReader::Receiver::Unnamed(const Xe_DatasetList& received) {
    if (received.FindId(u"output") < 0) return Xe_WString(u"output");
    Xe_WString name;
    for (unsigned i = 0;; ++i) {
        name.Format(u"Transaction_Temporary_DataSet_ID_%08X", i);
        if (received.FindId(name) < 0) return name;
    }
}

bool Xe_AnswerReader::IsPartial(const Xe_StreamInfo* info) {
    const Xe_AnswerInfo* answer = info && info->GetType() == 1
                                      ? static_cast<const Xe_AnswerInfo*>(info)
                                      : nullptr;
    return answer && (answer->m_nStreamKind == XE_ANSWER_BINARY || IsText(answer->m_nStreamKind));
}

int Xe_AnswerReader::ReadWhole(int streamKind, const Xe_Buffer& bytes, const Xe_WString& text,
                               Xe_VariableList& variables, Xe_DatasetList& datasets,
                               Xe_WString& dataset, int& phase) {
    phase = 0;
    return IsText(streamKind) ? XeCsvStreamLoad(variables, datasets, text, dataset, phase)
                              : XeBinStreamLoad2(variables, datasets, bytes, dataset, phase);
}

void Xe_AnswerReader::Record(Xe_AnswerInfo& info, int streamKind, int phase,
                             const Xe_WString& dataset) {
    info.m_nStreamKind = streamKind;
    switch (phase) {
    case XE_PHASE_START:
    case XE_PHASE_VARLIST:
    case XE_PHASE_HEAD:
    case XE_PHASE_END: info.m_nPhase = phase; break;
    case XE_PHASE_DATA:
        info.m_nPhase = phase;
        info.m_strReadDataset = dataset;
        break;
    default: info.m_nPhase = XE_PHASE_ERROR; break;
    }
}

bool Xe_AnswerReader::Ended(const Xe_AnswerInfo& info) {
    return info.m_nPhase == XE_PHASE_END || info.m_nPhase == XE_PHASE_ERROR;
}

bool Xe_AnswerReader::BinaryEnded(int phase, int loaded, const Xe_DatasetList& datasets) {
    if (phase == XE_PHASE_END) return true;
    // Between datasets with none declared still to come (only variables, or the last
    // dataset's end mark just read).
    return phase == XE_PHASE_HEAD && loaded <= datasets.Count() + 1;
}

void Xe_AnswerReader::DropUnfinishedRow(Xe_WString& text) {
    const WCHAR* p = text;
    const int n = text.GetLength();
    if (!p || n == 0 || p[n - 1] == u'\n') return;
    int lineStart = n;
    while (lineStart > 0 && p[lineStart - 1] != u'\n') --lineStart;
    // Rows follow a "dataset" line and its column line; anything before is the
    // variable section, which ends with the text.
    int line = lineStart, rowsSeen = -1;
    while (line > 0) {
        int start = line - 1;
        while (start > 0 && p[start - 1] != u'\n') --start;
        ++rowsSeen;
        if (AtDataset(text, start)) {
            // The tail is the column line itself (rowsSeen 0) or a row after it.
            if (rowsSeen >= 1) text = Xe_WString(p, lineStart);
            return;
        }
        line = start;
    }
}

Xe_AnswerReader::Xe_AnswerReader(Xe_AnswerInfo& info, Xe_DatasetList& received, Xe_Buffer& answer,
                                 bool last)
    : m_info(info), m_received(received), m_answer(answer), m_last(last),
      m_text(IsText(info.m_nStreamKind)) {}

int Xe_AnswerReader::Length() const {
    return m_text ? m_chars.GetLength() : m_answer.GetLength();
}

bool Xe_AnswerReader::Fail(Receiver& receiver, Failure what, const Xe_WString& name) {
    m_info.m_nPhase = XE_PHASE_ERROR;
    receiver.OnFailure(what, name);
    return false;
}

void Xe_AnswerReader::Read(Receiver& receiver) {
    if (m_text) m_chars = AsText(m_answer);
    for (bool go = true; go;) {
        switch (m_info.m_nPhase) {
        case XE_PHASE_START:
            // The receiver reads the buffer whole; nothing of it is this reader's.
            receiver.OnWhole();
            return;
        case XE_PHASE_VARLIST:
            // Only text carries its variables on into later parts.
            go = m_text ? Variables(receiver) : Fail(receiver, XE_ANSWER_BAD_VARIABLES, Xe_WString());
            break;
        case XE_PHASE_HEAD: go = Head(receiver); break;
        case XE_PHASE_DATA: go = Rows(receiver); break;
        case XE_PHASE_END:
            receiver.OnEnd();
            go = false;
            break;
        default: go = false; break;
        }
        if (go && Left() <= 0 && m_info.m_nPhase != XE_PHASE_END) go = false;
    }
    if (m_text)
        KeepText(m_answer, m_chars, m_pos);
    else
        KeepBytes(m_answer, m_pos);
}

bool Xe_AnswerReader::Variables(Receiver& receiver) {
    const int end = WholeLinesEnd(m_chars, m_pos, m_last);
    if (end <= m_pos && !m_last) return false; // no whole line yet
    const WCHAR* p = m_chars;
    const Xe_WString lines(p ? p + m_pos : u"", end - m_pos);
    Xe_VariableList vars;
    int ended = 0;
    const int used = XeCsvVarListLoad(0, vars, lines, ended);
    if (used < 0) return Fail(receiver, XE_ANSWER_BAD_VARIABLES, Xe_WString());
    m_pos += used;
    const int next = receiver.OnVariables(vars, ended != 0, AtDataset(m_chars, m_pos));
    m_info.m_nPhase = next;
    return next == XE_PHASE_HEAD || next == XE_PHASE_END;
}

bool Xe_AnswerReader::Head(Receiver& receiver) {
    Xe_Dataset head;
    switch (ReadHead(head, m_text, m_chars, m_answer, m_pos, m_last)) {
    case Head::More: return false;
    case Head::Broken:
        m_info.m_strReadDataset.Empty();
        return Fail(receiver, XE_ANSWER_BAD_HEAD, m_text ? head.m_strId : Xe_WString());
    case Head::Over:
        // A binary stream that declared more datasets than came is cut short.
        if (!m_text && m_info.m_nDeclared > 0 && m_info.m_nHeads + 1 < m_info.m_nDeclared) {
            m_info.m_nPhase = XE_PHASE_HEAD;
            return false;
        }
        m_info.m_nPhase = XE_PHASE_END;
        receiver.OnOver();
        return true;
    case Head::Trailing: return Fail(receiver, XE_ANSWER_TRAILING, Xe_WString());
    case Head::Read: break;
    }
    if (head.m_strId.IsEmpty()) head.SetId(receiver.Unnamed(m_received));
    if (m_received.AddDataset(head.m_strId, &head) < 0)
        return Fail(receiver, XE_ANSWER_NO_DATASET, head.m_strId);
    m_info.m_strReadDataset = head.m_strId;
    m_info.m_nPhase = XE_PHASE_DATA;
    ++m_info.m_nHeads;
    if (Xe_Dataset* added = m_received.GetSafeItem((const WCHAR*)head.m_strId, 0))
        receiver.OnHead(*added);
    return true;
}

bool Xe_AnswerReader::Rows(Receiver& receiver) {
    const Xe_WString name = m_info.m_strReadDataset;
    if (name.IsEmpty()) return Fail(receiver, XE_ANSWER_NO_NAME, name);
    Xe_Dataset* received = m_received.GetSafeItem((const WCHAR*)name, 0);
    Xe_Dataset* appendTo = nullptr;
    Xe_Dataset* into = receiver.RowTarget(name, received, appendTo);
    if (!into) return Fail(receiver, XE_ANSWER_NO_TARGET, name);
    if (appendTo) {
        into->DeleteAll();
        into->ApplyChange();
    }
    int count = 0, ended = 0;
    // The last part's unfinished row line (no line end after it) was cut short: it is
    // no row.
    if (m_text && m_last) {
        const int whole = WholeLinesEnd(m_chars, m_pos, false);
        if (whole < m_chars.GetLength()) m_chars = Xe_WString((const WCHAR*)m_chars, whole);
    }
    const int next = ReadRows(*into, m_text, m_chars, m_answer, m_pos, m_last, count, ended);
    if (next < 0) return Fail(receiver, XE_ANSWER_BAD_ROWS, name);
    if (appendTo) {
        const int tracking = appendTo->SetUpdate(0);
        appendTo->Append(into, 1, 1);
        appendTo->SetUpdate(tracking);
    }
    m_pos = next > m_pos ? next : m_pos;
    // Binary rows end at their end mark only; text rows at the end of the text too.
    if (m_text && m_last && m_pos >= Length()) ended = 1;
    receiver.OnRows(name, ended != 0);
    if (!ended) return false;
    m_info.m_strReadDataset.Empty();
    m_info.m_nPhase = m_last && m_pos >= Length() ? XE_PHASE_END : XE_PHASE_HEAD;
    return true;
}
