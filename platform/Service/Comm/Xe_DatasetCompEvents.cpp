// The events of a dataset component: what it does with each of the nine dataset
// events (its own changes and those of its source), the script events it raises
// through its container, and the fan-out to the components and logical datasets
// bound to it; pushing a value into a bound property; the start of a form.
#include <xeport/user.h>
#include <xeport/winmsg.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "platform/Service/Comm/Xe_DatasetCompLoad.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Carries dataset events through three layers. The On and Can methods receive an event, drop or
// translate it for views, and pass it to the matching Fire method. That one updates the dataset's
// own state, tells the bound records through a CallComp method and then raises the script event on
// the form. A bound dataset is entered through its own event methods, so an event travels down a
// chain of views. Questions stop at the first refusal that counts, and the script is asked last.
// Bound properties get their values through SetDefaultValue.
constexpr const char* kSource = "Xe_DHandler";
constexpr int kErrEventFailed = XE_MSG_EVENT_FAILED;
constexpr int kErrNoTarget = XE_MSG_NO_TARGET_COMPONENT;
constexpr int kErrNoComponent = XE_MSG_NO_COMPONENT;
constexpr int kErrMethod = XE_MSG_METHOD_FAILED;
constexpr int kErrWarning = XE_MSG_TWO_LINES;
// The answer of the load script that makes FireOnLoadCompleted store the error and leave the form
// untold.
constexpr int kNotReady = XE_MSG_WARN_NOT_READY;

enum : int {
    kEvLoadCompleted = 99908,
    kEvError = 99909,
    kEvCanColumnChange = 99910,
    kEvColumnChanged = 99911,
    kEvRowPosChanged = 99913,
    kEvRowInserted = 99914,
    kEvRowDeleting = 99915,
    kEvCanRowPosChange = 99917,
    kEvRowDeleted = 99920,
};

// View types. The same numbers are compared with both the table's GetLogicalType and the
// component's DatasetTypeCode.
enum : int { kPivot = 33, kFilter = 34, kGroup = 35 };

// The name is also the key under which RaiseScript looks up the handler function, so it must match
// the key in EventHandlers exactly as that list compares it.
const WCHAR* EventName(int id) {
    switch (id) {
    case kEvLoadCompleted: return u"OnLoadCompleted";
    case kEvError: return u"OnError";
    case kEvCanColumnChange: return u"CanColumnChange";
    case kEvColumnChanged: return u"OnColumnChanged";
    case kEvRowPosChanged: return u"OnRowPosChanged";
    case kEvRowInserted: return u"OnRowInserted";
    case kEvRowDeleting: return u"OnRowDeleting";
    case kEvCanRowPosChange: return u"CanRowPosChange";
    // This case also takes ids that have no case above, so a new event id needs its own case or it
    // runs the OnRowDeleted handler.
    default: return u"OnRowDeleted";
    }
}

using xe_text::W;

// Load reasons after which a stored filter expression is applied again. Reason 7, sent to a group
// view when one of its pivot columns changes, is not among them.
bool ReasonRefilters(int reason) {
    return reason == 0 || reason == 2 || reason == 3 || reason == 4 || reason == 60;
}

// A refusal of a bound component: anything but 0 (allowed) and -2 (not handled).
bool Refuses(LONG answer) {
    return answer != 0 && answer != -2;
}

} // namespace

// ---------------------------------------------------------------- grids

HWND XeBoundGridWindow(Xe_Component* component) {
    if (!component) return nullptr;
    HWND hwnd = component->GetHandle();
    // A handle may outlive its window, so it is checked before the user data is read. That data is
    // then used as a text pointer, so a bound component's window must keep a valid text or null
    // there.
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    // Component windows carry a constant text naming their kind in their user data.
    const auto* tag = reinterpret_cast<const WCHAR*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return tag && xe_stricmp2W(tag, u"Grid") == 0 ? hwnd : nullptr;
}

// Switches off drawing in the visible bound grids. CallCompOnLoadCompleted is the counterpart: it
// sends each visible grid its component's own redraw setting, so a pause has to be followed by a
// load completion that reaches the bound records.
void XePauseBoundGrids(Xe_DatasetComp& dataset) {
    Xe_BindInfoList& records = dataset.GetBindInfoList();
    for (int i = 0, n = records.Count(); i < n; ++i) {
        const Xe_BindInfo* record = records.GetSafeItem(i);
        if (!record || record->IsDataset != 0 || !record->Target) continue;
        auto* component = static_cast<Xe_Component*>(record->Target);
        if (!component->GetVisible()) continue;
        if (HWND grid = XeBoundGridWindow(component)) SendMessageW(grid, WM_SETREDRAW, 0, 0);
    }
}

// ---------------------------------------------------------------- raising script events

namespace {

// The wrapper lowers the flag to 0 while an edit is written through to the bound source
// and restores it after; 1 means no write is under way.
bool WritingThrough(const Xe_DatasetComp& dataset) {
    return dataset.GetWriteThrough() == 0;
}

// Hands the event to the container; a failure is reported through the container's
// OnError. The container's answer, 0 without a container.
LONG RaiseScript(Xe_DatasetComp& dataset, int eventId, Xe_VariantList& args,
                 Xe_Variant* returned = nullptr) {
    // A dataset without a form raises nothing. The answer is then 0 and the caller's returned
    // variant keeps the value it came with.
    Xe_Container* form = XeDatasetCompForm(dataset);
    if (!form) return 0;
    XE_SENDMSG message;
    message.sender.SetObject(form, &dataset, &dataset);
    message.nEventId = eventId;
    message.strEventName = EventName(eventId);
    message.strFunction = dataset.EventHandlers.Str(EventName(eventId));
    // The message points to the caller's list, so the list must stay alive until FireEvent
    // returns.
    message.pArgs = &args;
    const LONG answer = form->FireEvent(message);
    // Copied before the failure check, so the caller gets the script's return value even when the
    // answer is negative.
    if (returned) *returned = message.returnValue;
    // A negative answer is reported to the form under this dataset's id, and still goes back to
    // the caller unchanged.
    if (answer < 0) {
        Xe_Result result;
        result.AddMsg(kErrEventFailed, kSource, __LINE__, W(dataset.GetID()), EventName(eventId),
                      (const WCHAR*)nullptr);
        form->FireOnError(dataset.GetID(), result);
    }
    return answer;
}

// A script answer allows unless it is the integer 0.
bool ScriptAllows(const Xe_Variant& returned) {
    // The type counts as well as the value: the integer 0 refuses, while the integer 1, a text "0"
    // or a return value of another type allows.
    return !(returned.vt == XE_VAR_INTEGER && returned.ToInteger() == 0);
}

// A logical table without a bound source is not a view here, and its events take the path of a
// plain dataset.
bool IsView(const Xe_DatasetComp& dataset) {
    return dataset.DataTable.IsLogical() && dataset.GetBindDataset();
}

// Recalculates a view after its source gained or lost rows; false when automatic
// recalculation is off (the view then raises nothing either).
bool RecalcView(Xe_DatasetComp& view) {
    // The kind of view decides what is rebuilt. Types other than pivot and group are treated as
    // filters, where the row mapping is rebuilt first and a stored filter expression is then
    // applied on top of it.
    Xe_Dataset& table = view.DataTable;
    if (!table.GetAutoRecalcStat()) return false;
    switch (table.GetLogicalType()) {
    case kPivot: table.RecalcPivot(); break;
    case kGroup: table.RecalcGroupLoc(); break;
    default:
        table.RecalcFilter();
        if (!table.GetFilterStr().IsEmpty()) view.ExprFilter(table.GetFilterStr(), 1);
        break;
    }
    return true;
}

// The id as the dataset writes the column, when it has it.
Xe_WString OwnColumnId(const Xe_DatasetComp& dataset, const Xe_WString& column) {
    // Listeners and scripts thus get the table's own spelling of the id. An id the table does not
    // find is passed on as it came.
    const int index = dataset.DataTable.GetColIndex(column);
    return index >= 0 ? dataset.DataTable.GetColID(index) : column;
}

} // namespace

// The order matters: filter, current row, bound records, script, form. Components read the current
// row while they are told, so the rows and the position must be final by then.
void Xe_DatasetComp::FireOnLoadCompleted(int code, const Xe_WString& message, int reason) {
    // Logical datasets are left out because OnLoadCompleted has already filtered a Filter view
    // before it gets here.
    if (!IsLogicalFlag && reason != 6 && reason != 9 && ReasonRefilters(reason)) {
        const Xe_WString filter = DataTable.GetFilterStr();
        if (!filter.IsEmpty() && ExprFilter(filter, 1)) SetRowPosition(0);
    }
    LoadedFlag = 1;
    // A loaded dataset with rows but no current row starts at row 0, so the bound properties have
    // a row to read from.
    if (GetRowPosition() < 0 && DataTable.GetRowCount() > 0) SetRowPosition(0);
    // IsFireEvent holds back the bound records alone; the script event below is raised whatever it
    // says.
    if (IsFireEvent()) CallCompOnLoadCompleted(code, message, reason);
    Xe_Container* form = XeDatasetCompForm(*this);
    if (!form) return;
    Xe_VariantList args;
    // The load event hands its code to the script as text, while FireOnFail hands it over as a
    // number. Existing scripts may depend on either form.
    args.Add(Xe_Variant(Xe_WString::FromInteger(code)));
    args.Add(Xe_Variant(message));
    args.Add(Xe_Variant((LONG)reason));
    // With this answer the code and message are kept as the dataset's error, and the form is not
    // told that the service has finished.
    if (RaiseScript(*this, kEvLoadCompleted, args) == kNotReady) {
        SetError(code, message);
        return;
    }
    // Tells the form, after the script has run, which service has finished loading for this
    // dataset.
    form->DatasetOnLoadComplete(ServiceID);
}

void Xe_DatasetComp::FireOnFail(int code, const Xe_WString& message, int flag) {
    // A failed load also counts as loaded: the flag says that an answer came, not that it was
    // good.
    LoadedFlag = 1;
    if (IsFireEvent()) CallCompOnFail(code, message, flag);
    Xe_Container* form = XeDatasetCompForm(*this);
    if (!form) return;
    // In system log mode the form gets the code and message as a system error first; the script's
    // OnError is raised in either case.
    if (form->IsSystemLogMode()) {
        Xe_Result result;
        result.AddMsg(kErrWarning, kSource, __LINE__, W(Xe_WString::FromInteger(code)), W(message),
                      (const WCHAR*)nullptr);
        form->OnSystemError(result);
    }
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)code));
    args.Add(Xe_Variant(message));
    RaiseScript(*this, kEvError, args);
}

void Xe_DatasetComp::FireCanColumnChange(const Xe_WString& column, const Xe_Variant& oldValue,
                                         const Xe_Variant& newValue, int row,
                                         const Xe_Component* by, int pivotIndex, int& allowed) {
    // The bound records are asked first and the script only when none of them refused, so allowed
    // must start at 1. Unlike the OnColumnChanged path, this question does not depend on
    // IsFireEvent.
    allowed = 1;
    CallCompCanColumnChange(column, oldValue, newValue, row, by, pivotIndex, allowed);
    if (!allowed) return;
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)row));
    args.Add(Xe_Variant(column));
    args.Add(oldValue);
    args.Add(newValue);
    args.Add(Xe_Variant((LONG)pivotIndex));
    Xe_Variant returned;
    RaiseScript(*this, kEvCanColumnChange, args, &returned);
    allowed = ScriptAllows(returned) ? 1 : 0;
}

void Xe_DatasetComp::FireOnColumnChanged(const Xe_WString& column, const Xe_Variant& oldValue,
                                         const Xe_Variant& newValue, int row,
                                         const Xe_Component* by, int pivotIndex) {
    if (IsFireEvent()) CallCompOnColumnChanged(column, oldValue, newValue, row, by, pivotIndex);
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)row));
    args.Add(Xe_Variant(column));
    args.Add(oldValue);
    args.Add(newValue);
    args.Add(Xe_Variant((LONG)pivotIndex));
    RaiseScript(*this, kEvColumnChanged, args);
}

void Xe_DatasetComp::FireCanRowPosChange(int oldRow, int newRow, int& allowed) {
    allowed = 1;
    // Same order as for a column change: one refusing component settles the matter and the script
    // is not asked.
    CallCompCanRowPosChange(oldRow, newRow, allowed);
    if (!allowed) return;
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)oldRow));
    args.Add(Xe_Variant((LONG)newRow));
    Xe_Variant returned;
    RaiseScript(*this, kEvCanRowPosChange, args, &returned);
    allowed = ScriptAllows(returned) ? 1 : 0;
}

namespace {

// Raises an event with two whole numbers, in the order the script receives them: old and new row
// for a position change, row and count for the insert and delete events.
void RaisePair(Xe_DatasetComp& dataset, int eventId, int first, int second) {
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)first));
    args.Add(Xe_Variant((LONG)second));
    RaiseScript(dataset, eventId, args);
}

} // namespace

void Xe_DatasetComp::FireOnRowPosChanged(int oldRow, int newRow) {
    if (IsFireEvent()) CallCompOnRowPosChanged(oldRow, newRow);
    RaisePair(*this, kEvRowPosChanged, oldRow, newRow);
}

void Xe_DatasetComp::FireOnRowInserted(int row, int count) {
    if (IsFireEvent()) CallCompOnRowInserted(row, count);
    RaisePair(*this, kEvRowInserted, row, count);
}

void Xe_DatasetComp::FireOnRowDeleting(int row, int count) {
    if (IsFireEvent()) CallCompOnRowDeleting(row, count);
    RaisePair(*this, kEvRowDeleting, row, count);
}

void Xe_DatasetComp::FireOnRowDeleted(int row, int count) {
    if (IsFireEvent()) CallCompOnRowDeleted(row, count);
    RaisePair(*this, kEvRowDeleted, row, count);
}

// ---------------------------------------------------------------- the dataset events

void Xe_DatasetComp::OnLoadCompleted(int code, const Xe_WString& message, int reason) {
    // These two reasons drop the stored filter before anything else, so the steps below find no
    // expression to apply.
    if (reason == 3 || reason == 4) DataTable.SetFilterStr(Xe_WString());
    // An XML-bound dataset reacts to reason 0 alone. It fills itself from its DataObject and
    // announces the load only when that returned 0, so a failed fill stays silent here.
    if (IsXmlBound) {
        if (reason != 0) return;
        if (DataObject.IsEmpty()) return;
        const LONG applied = ApplyDataFrmDataObject(1);
        SetRowPosition(0);
        if (applied == 0) FireOnLoadCompleted(code, message, 0);
        return;
    }
    // A logical dataset takes its rows from its DataObject too, and passes the reason on. With an
    // empty DataObject it stops after the flag and filter steps and announces nothing.
    if (IsLogicalFlag && reason != 6 && reason != 9) {
        if (reason == 0) LoadedFlag = 1;
        if (DatasetTypeCode == kFilter && ReasonRefilters(reason)) {
            const Xe_WString filter = DataTable.GetFilterStr();
            if (!filter.IsEmpty() && ExprFilter(filter, 1)) SetRowPosition(0);
        }
        if (DataObject.IsEmpty()) return;
        const LONG applied = ApplyDataFrmDataObject(1);
        SetRowPosition(0);
        if (applied == 0) FireOnLoadCompleted(code, message, reason);
        return;
    }
    // Logical datasets get this far just for reasons 6 and 9. While an edit is being written
    // through, a load event with one of these reasons is dropped.
    if ((IsLogicalFlag || reason == 6 || reason == 9) && WritingThrough(*this)) return;
    FireOnLoadCompleted(code, message, reason);
}

void Xe_DatasetComp::OnFail(const Xe_Result& result) {
    Xe_WString text;
    Xe_MsgView().GetMsgStr(XeGetLocaleCP(), text, &result, 0x1331, u',', 1, u'"');
    // Flag 1 makes a component with a bound property receive the current value instead of its
    // OnFail call; see CallCompOnFail.
    FireOnFail(result.GetLastCode(), text, 1);
}

int Xe_DatasetComp::CanColumnChange(const Xe_WString& column, const Xe_Variant& oldValue,
                                    const Xe_Variant& newValue, int row, const Xe_Component* by,
                                    int pivotIndex) {
    if (IsView(*this) && DataTable.GetLogicalType() == kPivot) {
        // The source asks back while the view's own edit is being written to it. The view agrees
        // at once, and neither its components nor its script are asked about that edit here.
        if (WritingThrough(*this)) return 1;
        // With the flag set, row is a source row and is turned into the pivot row and pivot column
        // that show it. A source row without a pivot cell concerns nobody here, so the change is
        // allowed.
        if (GetEventFlag(EV_CANCOLUMNCHANGE)) {
            int pivotRow = -1, pivotColumn = -1;
            if (!DataTable.GetPivotRowIndex(row, pivotRow, pivotColumn)) return 1;
            row = pivotRow;
            pivotIndex = pivotColumn;
        }
    }
    int allowed = 1;
    FireCanColumnChange(OwnColumnId(*this, column), oldValue, newValue, row, by, pivotIndex,
                        allowed);
    return allowed;
}

void Xe_DatasetComp::OnColumnChanged(const Xe_WString& column, const Xe_Variant& oldValue,
                                     const Xe_Variant& newValue, int row, const Xe_Component* by,
                                     int pivotIndex) {
    if (IsView(*this)) {
        const int type = DataTable.GetLogicalType();
        // A pivot view ignores the echo of its own write. Otherwise it translates the source row
        // as in CanColumnChange, and a row without a pivot cell raises nothing.
        if (type == kPivot) {
            if (WritingThrough(*this)) return;
            if (GetEventFlag(EV_ONCOLUMNCHANGED)) {
                int pivotRow = -1, pivotColumn = -1;
                if (!DataTable.GetPivotRowIndex(row, pivotRow, pivotColumn)) return;
                row = pivotRow;
                pivotIndex = pivotColumn;
            }
            // The pivot is rebuilt when automatic recalculation is on and the changed column has a
            // nonzero pivot type. This follows the row translation, so the row and pivot index
            // announced below are those found before the rebuild.
            const int index = DataTable.GetColIndex(column);
            if (DataTable.GetAutoRecalcStat() && index >= 0 && DataTable.GetPivotColType(index))
                DataTable.RecalcPivot();
        } else if (type == kGroup && WritingThrough(*this)) {
            return;
        }
    }
    FireOnColumnChanged(OwnColumnId(*this, column), oldValue, newValue, row, by, pivotIndex);
}

int Xe_DatasetComp::CanRowPosChange(int oldRow, int newRow) {
    // With this flag set a view agrees without asking its own components or script.
    // OnRowPosChanged stays silent for its flag in the same way.
    if (IsView(*this) && GetEventFlag(EV_CANROWPOSCHANGE)) return 1;
    int allowed = 1;
    FireCanRowPosChange(oldRow, newRow, allowed);
    return allowed;
}

void Xe_DatasetComp::OnRowPosChanged(int oldRow, int newRow) {
    if (IsView(*this) && GetEventFlag(EV_ONROWPOSCHANGED)) return;
    FireOnRowPosChanged(oldRow, newRow);
}

void Xe_DatasetComp::OnRowInserted(int row, int count) {
    if (IsView(*this)) {
        if (DataTable.GetLogicalType() == kPivot && WritingThrough(*this)) return;
        // The view is rebuilt before the event is raised, so its listeners find the new rows in
        // place. With automatic recalculation off nothing is rebuilt and nothing is announced.
        if (!RecalcView(*this)) return;
    }
    FireOnRowInserted(row, count);
}

void Xe_DatasetComp::OnRowDeleting(int row, int count) {
    // A view passes on no announcement of a coming deletion; its listeners hear once the rows are
    // gone, through OnRowDeleted.
    if (!IsView(*this)) FireOnRowDeleting(row, count);
}

void Xe_DatasetComp::OnRowDeleted(int row, int count) {
    // A view's own deletions were announced to its source already.
    if (!GetEventFlag(EV_ONROWDELETED)) return;
    // As with insertion, the view is rebuilt first and stays silent when automatic recalculation
    // is off.
    if (IsView(*this) && !RecalcView(*this)) return;
    FireOnRowDeleted(row, count);
}

// ---------------------------------------------------------------- the fan-out

namespace {

// The records in order; those without target are reported and passed over.
template <typename F>
LONG EachRecord(Xe_DatasetComp& dataset, F&& visit) {
    // A visit returns false to end the walk, and sets last when its record has an answer. The
    // result is the last answer set, or 0 when there was none. The count is read again on each
    // pass, so a visit that shortens the list does not send the loop past its end.
    Xe_BindInfoList& records = dataset.GetBindInfoList();
    LONG last = 0;
    for (int i = 0; i < records.Count(); ++i) {
        Xe_BindInfo* record = records.GetSafeItem(i);
        if (!record) continue;
        if (!record->Target) {
            XeDatasetCompReport(dataset, kErrNoTarget, u"unknown");
            continue;
        }
        if (!visit(*record, last)) break;
    }
    return last;
}

// The value of a record's column in the current row, pushed into its property.
LONG PushCurrent(Xe_DatasetComp& dataset, const Xe_BindInfo& record) {
    // The target must be a component, not a dataset, because of this cast. The component is then
    // looked up again by id in its own container, so the value reaches whatever that container
    // finds under the id.
    auto* component = static_cast<Xe_Component*>(record.Target);
    Xe_Variant value;
    dataset.GetColumn(record.ColumnID, value, -1);
    return dataset.SetDefaultValue(component->GetOwnerContainer(), component->GetID(),
                                   record.CompProp, value);
}

// The row of the source's changed record as the logical target sees it; false when the
// target does not take the event as a column change (a pivot column of a group view).
struct ViewRow {
    int row;
    int pivot;
    // True when the change must not be passed on as a column change: the question is skipped, and
    // the later event becomes a load completion with reason 7.
    bool regroup;
};

ViewRow ToView(const Xe_DatasetComp& source, Xe_DatasetComp& view, const Xe_WString& column,
               int row, int pivot) {
    // Views are searched by the source's stored index, not by its visible row. If row 2 of a
    // filtered source is stored as row 5, the view is asked where it shows 5.
    const int stored = source.DataTable.GetRowIndex(row);
    if (!view.IsLogicalFlag) return {stored, pivot, false};
    Xe_Dataset& table = view.DataTable;
    switch (view.DatasetTypeCode) {
    case kFilter: return {table.FindFilterBindRowPos(stored, 0, 0), table.FindFilterBindColPos(pivot, 0, 0), false};
    case kGroup: {
        const int index = table.GetColIndex(column);
        // Such a change goes back untranslated with regroup set, since the caller does not use the
        // row and pivot values in that case.
        if (index >= 0 && table.GetPivotColType(index)) return {stored, pivot, true};
        return {table.FindGroupBindRowPos(stored, 0, 0), table.FindGroupBindColPos(pivot, 0, 0), false};
    }
    default:
        // A pivot target maps the record to its pivot cell itself.
        return {stored, pivot, false};
    }
}

} // namespace

LONG Xe_DatasetComp::CallCompOnLoadCompleted(int code, const Xe_WString& message, int reason) {
    const Xe_WString id = GetID();
    return EachRecord(*this, [&](Xe_BindInfo& record, LONG& last) {
        // A bound dataset gets the same code and reason and handles the load itself. It leaves
        // last alone, so the result comes from the components.
        if (record.IsDataset) {
            static_cast<Xe_DatasetComp*>(record.Target)->OnLoadCompleted(code, message, reason);
            return true;
        }
        auto* component = static_cast<Xe_Component*>(record.Target);
        // Drawing is set back to the component's own setting before it is told of the load, which
        // ends a pause made by XePauseBoundGrids.
        if (component->GetVisible())
            if (HWND grid = XeBoundGridWindow(component))
                SendMessageW(grid, WM_SETREDRAW, (WPARAM)component->GetRedraw(), 0);
        last = component->OnLoadCompleted(id, code, message, reason);
        // The property is pushed after the component has dealt with the load, and its result
        // replaces the component's answer.
        if (!record.CompProp.IsEmpty()) last = PushCurrent(*this, record);
        return true;
    });
}

LONG Xe_DatasetComp::CallCompOnFail(int code, const Xe_WString& message, int flag) {
    const Xe_WString id = GetID();
    return EachRecord(*this, [&](Xe_BindInfo& record, LONG& last) {
        if (record.IsDataset) {
            // The message text is already built, so the bound dataset's FireOnFail is called
            // directly instead of OnFail, which would need a result to build it from.
            static_cast<Xe_DatasetComp*>(record.Target)->FireOnFail(code, message, flag);
            return true;
        }
        // With flag 1 a component with a bound property gets the current value and no OnFail call;
        // the others get OnFail.
        if (flag == 1 && !record.CompProp.IsEmpty())
            last = PushCurrent(*this, record);
        else
            last = static_cast<Xe_Component*>(record.Target)->OnFail(id, code, message);
        return true;
    });
}

LONG Xe_DatasetComp::CallCompCanColumnChange(const Xe_WString& column, const Xe_Variant& oldValue,
                                             const Xe_Variant& newValue, int row,
                                             const Xe_Component* by, int pivotIndex,
                                             int& allowed) {
    const Xe_WString id = GetID();
    return EachRecord(*this, [&](Xe_BindInfo& record, LONG& last) {
        // The component that makes the change is not asked about it. A null by skips nobody, since
        // records without a target never reach the visit.
        if (record.Target == by) return true;
        if (record.IsDataset) {
            auto* view = static_cast<Xe_DatasetComp*>(record.Target);
            const ViewRow at = ToView(*this, *view, column, row, pivotIndex);
            if (at.regroup) return true;
            // The view asks its own records and script in turn, so a refusal deep in a chain of
            // views comes back here and ends the walk.
            if (view->CanColumnChange(column, oldValue, newValue, at.row, by, at.pivot) == 0) {
                allowed = 0;
                last = 0;
                return false;
            }
            return true;
        }
        // Components get the row as the caller gave it; the stored index is used for bound
        // datasets alone.
        last = static_cast<Xe_Component*>(record.Target)
                   ->CanColumnChange(id, column, oldValue, newValue, row);
        if (Refuses(last)) {
            allowed = 0;
            last = 0;
            return false;
        }
        return true;
    });
}

LONG Xe_DatasetComp::CallCompOnColumnChanged(const Xe_WString& column, const Xe_Variant& oldValue,
                                             const Xe_Variant& newValue, int row,
                                             const Xe_Component* by, int pivotIndex) {
    const Xe_WString id = GetID();
    return EachRecord(*this, [&](Xe_BindInfo& record, LONG& last) {
        if (record.Target == by) return true;
        if (record.IsDataset) {
            auto* view = static_cast<Xe_DatasetComp*>(record.Target);
            const ViewRow at = ToView(*this, *view, column, row, pivotIndex);
            // The group view reacts as to a load, with this dataset's last error as code and
            // message.
            if (at.regroup)
                view->OnLoadCompleted(LastErrorCode, LastErrorMsg, 7);
            else
                view->OnColumnChanged(column, oldValue, newValue, at.row, by, at.pivot);
            return true;
        }
        auto* component = static_cast<Xe_Component*>(record.Target);
        last = component->OnColumnChanged(id, column, oldValue, newValue, row);
        const bool all = column.IsEmpty();
        // A component is told of changes in other rows too, but its property follows the current
        // row. With row 3 current and the property bound to "Price", a new price in row 3 is
        // pushed, while one in row 4 ends with the OnColumnChanged call.
        if (row == GetRowPosition() && !record.CompProp.IsEmpty() &&
            (all || xe_stricmp2W(column, W(record.ColumnID)) == 0)) {
            // An empty column id stands for all columns, so newValue cannot be taken as this
            // record's value and the column is read again. For a single column newValue is pushed
            // directly.
            if (all) {
                last = PushCurrent(*this, record);
            } else {
                last = SetDefaultValue(component->GetOwnerContainer(), component->GetID(),
                                       record.CompProp, newValue);
            }
        }
        return true;
    });
}

LONG Xe_DatasetComp::CallCompCanRowPosChange(int oldRow, int newRow, int& allowed) {
    const Xe_WString id = GetID();
    // The verdict is carried by allowed; the return value is 0 in all cases. A bound dataset is
    // called, but its answer is not used, so a refusal here comes from a component.
    EachRecord(*this, [&](Xe_BindInfo& record, LONG&) {
        if (record.IsDataset) {
            static_cast<Xe_DatasetComp*>(record.Target)->CanRowPosChange(oldRow, newRow);
            return true;
        }
        if (Refuses(static_cast<Xe_Component*>(record.Target)->CanRowPosChange(id, oldRow, newRow))) {
            allowed = 0;
            return false;
        }
        return true;
    });
    return 0;
}

LONG Xe_DatasetComp::CallCompOnRowPosChanged(int oldRow, int newRow) {
    const Xe_WString id = GetID();
    return EachRecord(*this, [&](Xe_BindInfo& record, LONG& last) {
        if (record.IsDataset) {
            static_cast<Xe_DatasetComp*>(record.Target)->OnRowPosChanged(oldRow, newRow);
            return true;
        }
        last = static_cast<Xe_Component*>(record.Target)->OnRowPosChanged(id, oldRow, newRow);
        // PushCurrent reads the current row, so the position must have moved before this event is
        // raised or the old row's value would be pushed.
        if (!record.CompProp.IsEmpty()) last = PushCurrent(*this, record);
        return true;
    });
}

LONG Xe_DatasetComp::CallCompOnRowInserted(int row, int count) {
    const Xe_WString id = GetID();
    // The three row events pass row and count on unchanged and push no property values.
    return EachRecord(*this, [&](Xe_BindInfo& record, LONG& last) {
        if (record.IsDataset)
            static_cast<Xe_DatasetComp*>(record.Target)->OnRowInserted(row, count);
        else
            last = static_cast<Xe_Component*>(record.Target)->OnRowInserted(id, row, count);
        return true;
    });
}

LONG Xe_DatasetComp::CallCompOnRowDeleting(int row, int count) {
    const Xe_WString id = GetID();
    return EachRecord(*this, [&](Xe_BindInfo& record, LONG& last) {
        if (record.IsDataset)
            static_cast<Xe_DatasetComp*>(record.Target)->OnRowDeleting(row, count);
        else
            last = static_cast<Xe_Component*>(record.Target)->OnRowDeleting(id, row, count);
        return true;
    });
}

LONG Xe_DatasetComp::CallCompOnRowDeleted(int row, int count) {
    const Xe_WString id = GetID();
    return EachRecord(*this, [&](Xe_BindInfo& record, LONG& last) {
        if (record.IsDataset)
            static_cast<Xe_DatasetComp*>(record.Target)->OnRowDeleted(row, count);
        else
            last = static_cast<Xe_Component*>(record.Target)->OnRowDeleted(id, row, count);
        return true;
    });
}

// ---------------------------------------------------------------- pushing values

LONG Xe_DatasetComp::SetDefaultValue(Xe_Container* container, const Xe_WString& componentId,
                                     const Xe_WString& property, const Xe_Variant& value) {
    // Without a container there is nobody to look up, and the error code goes back without a
    // report, unlike the case of an unknown id below.
    if (!container) return kErrNoComponent;
    // The mark is raised while the property is being set, and both exits below restore the earlier
    // value rather than 0. A push made inside another push thus leaves the outer one still marked.
    // A new exit must restore it too.
    const int kept = container->GetBindUpdate();
    container->SetBindUpdate(1);
    Xe_ExprObject* target = nullptr;
    if (Xe_ComponentWrapper* wrapper = container->FindComponent(componentId))
        target = wrapper->GetComponent();
    // Components come first; a dataset of that id is the target when no component was found, so an
    // id shared by both reaches the component.
    if (!target) target = container->GetDatasetComp(componentId);
    if (target) {
        const LONG result = target->SetProperty(property, nullptr, value);
        container->SetBindUpdate(kept);
        return result;
    }
    XeDatasetCompReport(*this, kErrNoComponent, W(componentId));
    XeDatasetCompReport(*this, kErrMethod, W(componentId),
                        property.IsEmpty() ? u"NULL" : W(property));
    container->SetBindUpdate(kept);
    return kErrNoComponent;
}

// ---------------------------------------------------------------- rows, views, form start

void Xe_DatasetComp::DeleteAllRows() {
    // SetUpdate returns the earlier setting, which the last line puts back. Both the deletion and
    // ApplyChange must run in between, while tracking is off.
    const int tracking = DataTable.SetUpdate(0);
    DataTable.DeleteAll();
    DataTable.ApplyChange();
    DataTable.SetUpdate(tracking);
}

LONG Xe_DatasetComp::OnStartEventForComponent(const Xe_VariantList*, Xe_Variant*) {
    const bool contents = Contents.Count() > 0;
    // A dataset takes part in the form start when it has contents of its own, or a service id
    // together with Auto equal to 1. One with a service id but Auto 0 and no contents leaves here,
    // unless the exception below holds.
    if (!contents && (ServiceID.IsEmpty() || Auto != 1)) {
        // A Filter view over a dataset of the application's global form starts as well.
        Xe_Container* sourceForm =
            SourceDataset ? XeDatasetCompForm(*SourceDataset) : nullptr;
        Xe_Container* form = XeDatasetCompForm(*this);
        Xe_Container* global = form ? static_cast<Xe_Container*>(form->GetPlatformGlobal())
                                    : nullptr;
        // The check of sourceForm matters: without a form both it and global are null and would
        // compare equal.
        if (!(DatasetTypeCode == kFilter && sourceForm && sourceForm == global)) return 0;
    }
    LoadedFlag = 1;
    if (GetRowPosition() < 0 && DataTable.GetRowCount() > 0) SetRowPosition(0);
    // The bound records see an ordinary load with reason 0 and the last known error. The script's
    // OnLoadCompleted is not raised from here, but the form is still told that the service is
    // done.
    if (IsFireEvent()) CallCompOnLoadCompleted(LastErrorCode, LastErrorMsg, 0);
    if (Xe_Container* form = XeDatasetCompForm(*this)) form->DatasetOnLoadComplete(ServiceID);
    return 0;
}
