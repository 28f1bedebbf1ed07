// A dataset object that records its events, shared by the dataset object's tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeClassLib/Xe_MessageList.h"
#include "script_doubles.h"

namespace xetest {

// Logs every event as text ("!" after a load event that carries an error or a
// message); the permission answers, the handlers' own writes and the system-log
// mode are set by the tests, and the system errors handed to it are kept.
class RecordingDataset : public Xe_ExprDataset {
public:
    explicit RecordingDataset(Xe_Dataset* d, Xe_ExprObject* parent = nullptr)
        : Xe_ExprDataset(d, parent) {
        SetFireEvent(1);
    }
    std::vector<std::string> log;
    // OnFail only stores the result here and does not call the base class, so a failure ends in
    // this list. systemErrors is filled in the same way.
    std::vector<Xe_Result> fails;
    std::vector<Xe_Result> systemErrors;
    int allowRowPos = 1;
    int allowColumn = 1;
    int hasErrorEvent = 1;
    int logMode = 1;
    std::function<void()> onCanColumnChange, onColumnChanged, onRowInserted;
    int innerAnswer = -99;
    // These hold the latest load event only; a cause of -1 means that no load event has set it
    // yet.
    int lastLoadError = 0, lastLoadCause = -1;

    // Only the error event can be reported as present; any other id gets 0, whatever hasErrorEvent
    // says.
    int IsExistsEvent(int id) override { return id == XE_DS_ERROR_EVENT && hasErrorEvent; }
    // The entry is written and the cause is read before the base class runs, so whatever the base
    // raises is logged after it. Reason 2 with a nonzero error gives "load 2!".
    void OnLoadCompleted(int error, const Xe_WString& message, int reason) override {
        log.push_back("load " + std::to_string(reason) + (error || !message.IsEmpty() ? "!" : ""));
        lastLoadError = error;
        lastLoadCause = GetNotifyCause();
        Xe_ExprDataset::OnLoadCompleted(error, message, reason);
    }
    void OnFail(const Xe_Result& r) override { fails.push_back(r); }
    int IsSystemLogMode() override { return logMode; }
    void OnSystemError(const Xe_Result& r) override { systemErrors.push_back(r); }
    // A change of amount from 10 to 20 in row 1 with p 0 logs "can amount 10>20 @1 p0". The hook
    // runs after the entry, so its own writes are logged later, and before the answer is read, so
    // it can still change allowColumn.
    int CanColumnChange(const Xe_WString& col, const Xe_Variant& o, const Xe_Variant& n, int row,
                        const Xe_Component*, int p) override {
        log.push_back("can " + Narrow(col) + " " + Narrow(o.ToString()) + ">" +
                      Narrow(n.ToString()) + " @" + std::to_string(row) + " p" +
                      std::to_string(p));
        if (onCanColumnChange) onCanColumnChange();
        return allowColumn;
    }
    void OnColumnChanged(const Xe_WString& col, const Xe_Variant& o, const Xe_Variant& n, int row,
                         const Xe_Component*, int p) override {
        // The event flag is read while the event is being handled, so the entry shows its value at
        // that moment, before the hook can alter it.
        log.push_back("changed " + Narrow(col) + " " + Narrow(o.ToString()) + ">" +
                      Narrow(n.ToString()) + " @" + std::to_string(row) + " p" +
                      std::to_string(p) + " flag" +
                      std::to_string(GetEventFlag(EV_ONCOLUMNCHANGED)));
        if (onColumnChanged) onColumnChanged();
    }
    int CanRowPosChange(int o, int n) override {
        log.push_back("canpos " + std::to_string(o) + ">" + std::to_string(n));
        return allowRowPos;
    }
    void OnRowPosChanged(int o, int n) override {
        log.push_back("pos " + std::to_string(o) + ">" + std::to_string(n));
    }
    void OnRowInserted(int r, int c) override {
        log.push_back("inserted " + std::to_string(r) + "," + std::to_string(c));
        if (onRowInserted) onRowInserted();
    }
    void OnRowDeleting(int r, int c) override {
        log.push_back("deleting " + std::to_string(r) + "," + std::to_string(c));
    }
    void OnRowDeleted(int r, int c) override {
        log.push_back("deleted " + std::to_string(r) + "," + std::to_string(c));
    }
    // Reading also empties the log, so each call returns just the events since the last one,
    // joined by "; ", or an empty string if there were none.
    std::string Log() {
        std::string s;
        for (auto& l : log) s += (s.empty() ? "" : "; ") + l;
        log.clear();
        return s;
    }
};

} // namespace xetest
