// Reading the further parts of a partial answer, shared by a dataset component and by
// its form.
#pragma once

#include "Xe_DatasetComp.h"

// The answer buffer as UTF-16 text (its bytes need not be aligned for WCHAR).
Xe_WString XeAnswerText(const Xe_Buffer& buffer);
// The unread rest of a text part stays in the buffer for the next part.
void XeAnswerKeepText(Xe_Buffer& buffer, const Xe_WString& text, int from);
// The bytes used of a binary part leave the buffer.
void XeAnswerKeepBytes(Xe_Buffer& buffer, int used);
// The rows of a part read into `into` from `pos` with change tracking held off: a text
// part (`chars`) only up to its last whole line unless it is the last part, a binary one
// from `bytes`. The next position; negative for a broken stream.
int XeAnswerReadRows(Xe_Dataset& into, bool text, const Xe_WString& chars,
                     const Xe_Buffer& bytes, int pos, bool last, int& count, int& ended);
// Whether the text has a line beginning "dataset" (case ignored) at `pos`.
bool XeAnswerAtDataset(const Xe_WString& chars, int pos);
// What the head reader found at the position of a part.
enum class XeAnswerHead {
    More,     // the head, or its "dataset" line, goes on in the next part: nothing used
    Read,     // `head` holds the columns (text: and the id of its line); pos is after it
    Over,     // no further dataset: the answer ends here (text: a closing line end used)
    Trailing, // no further dataset, but bytes or text that end no answer
    Broken,   // the head cannot be read
};
// Reads the head of the next dataset of a part: binary (second layout) from `bytes`,
// text from `chars`, where a "dataset" or "dataset:id" line precedes the column line. A
// head cut by the end of a part waits for the next unless this is the last part.
XeAnswerHead XeAnswerReadHead(Xe_Dataset& head, bool text, const Xe_WString& chars,
                              const Xe_Buffer& bytes, int& pos, bool last);
// The load-completed event of a component after a part's rows: reason 0 once its dataset
// is complete, else the threshold reason when one is due.
void XeAnswerNotifyRows(Xe_DatasetComp& component, bool complete);
// A name for a received dataset without id: "output" while that is free, else the first
// free "Transaction_Temporary_DataSet_ID_%08X".
Xe_WString XeAnswerFreeName(const Xe_DatasetList& received);
