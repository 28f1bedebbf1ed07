// The record and the script of the recording test driver DbLinkFakeU. The
// module writes into it and the test programs read it; it lives in a library of
// its own so that it outlives the module.
//
// Every call the driver receives is one XeFakeCall; every run of a statement (a
// cursor's Execute, once per row of an input dataset) is one more call of the
// operation "Run" holding the text sent, the display text and the parameters as
// bound. A run takes the first queued answer whose match is empty or found in
// its statement; without one it succeeds, touching one row (none for a select,
// which answers an empty result) -- unless the driver is connected to a SQLite
// database, which then answers.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"

struct XeFakeParam {
    std::u16string name; // the placeholder's name; empty for a text parameter
    int type = 0;        // the value's type code (Xe_Variant)
    std::u16string text; // its text; empty for null
};

struct XeFakeCall {
    std::string op;
    std::u16string cursor;
    std::u16string statement; // as handed in
    std::u16string text;      // a run: the text sent (prepared or substituted)
    std::u16string display;   // a run: the text with its text parameters quoted
    std::u16string input;     // input dataset name
    std::u16string output;    // output dataset names
    int row = -1;
    int flag = 0;  // from-deleted-rows flag
    int count = 0; // FetchCursor's row count
    int create = 0;
    int chain = 0; // lists in the variable chain
    std::vector<XeFakeParam> params;
};

struct XeFakeAnswer {
    int code = 0;     // 0 success; else the run fails with this driver status
    int affected = 1; // rows the run touched
    std::vector<Xe_Dataset> results;
    std::u16string message; // the driver's message of a failure
    std::u16string match;   // answers only a run whose statement holds it
};

XE_VISIBLE void XeFakeReset();
XE_VISIBLE void XeFakeAnswerNext(const XeFakeAnswer& answer);
XE_VISIBLE std::deque<XeFakeAnswer>& XeFakeAnswers();
XE_VISIBLE std::vector<XeFakeCall>& XeFakeCalls();
// The calls of one operation, in order.
XE_VISIBLE std::vector<XeFakeCall> XeFakeCallsOf(const char* op);
// The texts of the runs, in order.
XE_VISIBLE std::vector<std::u16string> XeFakeRunTexts();
