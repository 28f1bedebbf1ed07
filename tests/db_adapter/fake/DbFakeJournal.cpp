// The record and script of the recording test driver.
#include "DbFakeJournal.h"

namespace {
// Holds the recorded calls and the queued answers in two function-local statics, created on first
// use and shared by the functions below. XeFakeReset empties both. XeFakeCalls and XeFakeAnswers
// hand out the live containers, while XeFakeCallsOf and XeFakeRunTexts return copies that outlast
// a reset.
std::vector<XeFakeCall>& Calls() {
    static std::vector<XeFakeCall> calls;
    return calls;
}
std::deque<XeFakeAnswer>& Answers() {
    static std::deque<XeFakeAnswer> answers;
    return answers;
}
} // namespace

void XeFakeReset() {
    Calls().clear();
    Answers().clear();
}

void XeFakeAnswerNext(const XeFakeAnswer& answer) {
    Answers().push_back(answer);
}

std::deque<XeFakeAnswer>& XeFakeAnswers() {
    return Answers();
}

std::vector<XeFakeCall>& XeFakeCalls() {
    return Calls();
}

std::vector<XeFakeCall> XeFakeCallsOf(const char* op) {
    std::vector<XeFakeCall> out;
    for (const XeFakeCall& c : Calls())
        if (c.op == op) out.push_back(c);
    return out;
}

std::vector<std::u16string> XeFakeRunTexts() {
    std::vector<std::u16string> out;
    for (const XeFakeCall& c : Calls())
        if (c.op == "Run") out.push_back(c.text);
    return out;
}
