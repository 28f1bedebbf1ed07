// The one reader of a server's answer in parts: the binary stream in its second layout,
// or CSV text, read as it arrives. A protocol adapter reads the first part whole, a
// receiver every later one; where reading stopped travels between them in an
// Xe_AnswerInfo. The reader parses; what the datasets and variables it finds mean to
// the form or the dataset component that receives them, the receiver decides.
#pragma once

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeBaseLib/Xe_WString.h"

// Where the reader of an answer stands between its parts.
class XE_CLASS_API Xe_AnswerInfo : public Xe_StreamInfo {
public:
    explicit Xe_AnswerInfo(int type) : Xe_StreamInfo(type) {}

    Xe_WString m_strReadDataset; // the dataset whose rows are being read
    int m_nStreamKind = -1;      // -1 until recorded; 34 binary second layout, 48-63 text
    int m_nPhase = 0xFFFF;       // XE_PHASE_*; 0xFFFF until recorded
    int m_nUnnamed = 0;          // datasets without id read so far (a form names them)
    // Binary: the datasets the stream declares (0 when not known) and the heads read so
    // far; an answer whose last part comes before all of them were read is cut short.
    int m_nDeclared = 0;
    int m_nHeads = 0;
    // The server sent the answer in framed parts: each part it completed stays applied
    // whatever becomes of the rest.
    int m_bFramedParts = 0;
};

// The stream kinds an adapter records for an answer read in parts: the binary stream's
// second layout, and CSV text (every kind 0x30 to 0x3F is text).
constexpr int XE_ANSWER_BINARY = 34;
constexpr int XE_ANSWER_CSV = 49;

class XE_CLASS_API Xe_AnswerReader {
public:
    // Why reading ended before the stream did (the phase is then XE_PHASE_ERROR).
    enum Failure {
        XE_ANSWER_BAD_VARIABLES, // the variable lines cannot be read
        XE_ANSWER_BAD_HEAD,      // a dataset's head cannot be read
        XE_ANSWER_NO_DATASET,    // the dataset of a head cannot be added to the list
        XE_ANSWER_NO_NAME,       // rows are due, but no dataset is being read
        XE_ANSWER_NO_TARGET,     // the rows have nothing to go into
        XE_ANSWER_BAD_ROWS,      // the rows cannot be read
        XE_ANSWER_TRAILING,      // no further dataset, but what follows ends no answer
    };

    // What the reader tells the one who receives the answer, and asks of it.
    class XE_CLASS_API Receiver {
    public:
        virtual ~Receiver();
        // The stream is to be read from its start (ReadWhole): its variables did not
        // all arrive with the parts so far. Reading this part ends here.
        virtual void OnWhole() = 0;
        // The variables of the lines of a text part. `ended`: the text ended with them;
        // `atDataset`: a "dataset" line follows. The phase to go on in:
        // XE_PHASE_HEAD or XE_PHASE_END go on, XE_PHASE_VARLIST waits for the next
        // part, XE_PHASE_ERROR ends the answer.
        virtual int OnVariables(Xe_VariableList& variables, bool ended, bool atDataset) = 0;
        // The name of a dataset that came without one; by default "output" while that
        // is free, else the first free "Transaction_Temporary_DataSet_ID_%08X".
        virtual Xe_WString Unnamed(const Xe_DatasetList& received);
        // A dataset's head has been read and added, under its name, to the list.
        virtual void OnHead(Xe_Dataset& received) = 0;
        // Where the rows of the dataset being read go: null for nowhere (the answer is
        // broken). `received` is the list's dataset of that name (may be null). When
        // `appendTo` is set, the rows are read into the returned dataset, emptied
        // first, and then appended to it with its layout kept.
        virtual Xe_Dataset* RowTarget(const Xe_WString& name, Xe_Dataset* received,
                                      Xe_Dataset*& appendTo) = 0;
        // Rows of the dataset have been read; `complete` once all of them have.
        virtual void OnRows(const Xe_WString& name, bool complete) = 0;
        // No further dataset follows: the answer is complete (phase XE_PHASE_END).
        virtual void OnOver() = 0;
        // The answer is complete: reached in this part, or in one before.
        virtual void OnEnd() = 0;
        // Reading failed; `name` is the dataset concerned, empty when none is known.
        virtual void OnFailure(Failure what, const Xe_WString& name) = 0;
    };

    // Whether the stream information describes an answer read in parts.
    static bool IsPartial(const Xe_StreamInfo* info);
    static bool IsText(int streamKind) { return (streamKind & 0xF0) == 0x30; }

    // A stream read from its start, as a first part is: its variables and the datasets
    // it holds so far, the loader's phase and the dataset it was reading. The result is
    // the loader's (the text position, the binary dataCount, negative for a broken
    // stream).
    static int ReadWhole(int streamKind, const Xe_Buffer& bytes, const Xe_WString& text,
                         Xe_VariableList& variables, Xe_DatasetList& datasets,
                         Xe_WString& dataset, int& phase);
    // Where a whole read stopped, kept for the next part: the phase (XE_PHASE_START while
    // the variables are not all there; any but a reading phase becomes XE_PHASE_ERROR)
    // and, while rows are due, the dataset being read.
    static void Record(Xe_AnswerInfo& info, int streamKind, int phase, const Xe_WString& dataset);
    // Whether a binary stream read whole by ReadWhole (its phase and result) reached its
    // end: every dataset it declares is there and complete.
    static bool BinaryEnded(int phase, int loaded, const Xe_DatasetList& datasets);
    // Whether reading has reached the end of the answer, or failed.
    static bool Ended(const Xe_AnswerInfo& info);
    // A text answer that ends inside a row line (no line end after it) loses that row:
    // the text is cut back to the line end before it. Variable and head lines stay.
    static void DropUnfinishedRow(Xe_WString& text);

    // Reads one later part: `answer` holds what the part before left unread and this
    // part behind it (text parts as UTF-16); what stays unread is left there.
    // `received` is the list the datasets read are added to; `last` says this is the
    // answer's last part.
    Xe_AnswerReader(Xe_AnswerInfo& info, Xe_DatasetList& received, Xe_Buffer& answer, bool last);
    Xe_AnswerReader(const Xe_AnswerReader&) = delete;
    Xe_AnswerReader& operator=(const Xe_AnswerReader&) = delete;

    void Read(Receiver& receiver);

    // A text answer's buffer as Read sees it (UTF-16), for a receiver that reads it whole.
    const Xe_WString& Text() const { return m_chars; }

private:
    bool Variables(Receiver& receiver);
    bool Head(Receiver& receiver);
    bool Rows(Receiver& receiver);
    bool Fail(Receiver& receiver, Failure what, const Xe_WString& name);
    int Length() const;
    int Left() const { return Length() - m_pos; }

    Xe_AnswerInfo& m_info;
    Xe_DatasetList& m_received;
    Xe_Buffer& m_answer;
    const bool m_last;
    const bool m_text;
    Xe_WString m_chars;
    int m_pos = 0; // bytes (binary) or characters (text)
};
