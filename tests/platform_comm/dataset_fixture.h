// A form for dataset component tests: it records its system-log reports, and its host
// records every script event with its arguments and answers what a test scripted.
// Components bound to datasets record the dataset notifications they get and the
// properties pushed into them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_Form.h"
#include "recording_host.h"

namespace dstest {

// Lets a test watch a dataset from three sides: the script events it raises, the errors its form
// is told about, and the notifications that bound components get. DsForm registers its own
// EventHost as event handler, and Attach ties a dataset to the form, so it comes before anything a
// test expects in that host's record. Hold does the like for bound components, which log into
// their own list. The recorders only append, so a test reads one growing history. The functions at
// the end build sample rows and write datasets as streams. Text is kept as UTF-8, with null read
// as an empty string.
inline std::string U8(const WCHAR* s) {
    const Xe_AString a(s ? s : u"", -1, 65001);
    const char* p = a;
    return p ? p : "";
}

struct Event {
    std::string dataset;
    std::string name;
    std::vector<std::string> args; // after obj
};

class EventHost : public RecordingHost {
public:
    // Records the event first and then looks up a scripted answer by event name. Without an entry
    // in answers the message keeps the returnValue it came with, so a test scripts only the events
    // whose answer matters.
    LONG OnCallEvent(XE_SENDMSG& message, Xe_Container*) override {
        Event e;
        e.name = U8(message.strEventName);
        const Xe_ObjectHolder* holder = message.sender.GetConstObject();
        Xe_Object* sender = holder ? holder->GetObjectW() : nullptr;
        // A sender that is no dataset leaves the name empty. Of then lists the event only when it
        // is asked for all datasets.
        if (auto* ds = dynamic_cast<Xe_DatasetComp*>(sender)) e.dataset = U8(ds->GetID());
        for (int i = 0; message.pArgs && i < message.pArgs->Count(); ++i)
            e.args.push_back(U8((*message.pArgs)[i].ToString()));
        events.push_back(e);
        auto it = answers.find(e.name);
        if (it != answers.end()) message.returnValue = it->second;
        return 0;
    }
    // Events of a dataset (all when empty), as "name:arg,arg".
    std::vector<std::string> Of(const std::string& dataset = "",
                                const std::string& name = "") const {
        std::vector<std::string> out;
        for (const Event& e : events) {
            if (!dataset.empty() && e.dataset != dataset) continue;
            if (!name.empty() && e.name != name) continue;
            std::string line = e.name + ":";
            // The comma goes before every argument but the first: arguments 0 and 1 give
            // "OnRowPosChanged:0,1", while an event without arguments keeps its bare colon.
            for (size_t i = 0; i < e.args.size(); ++i) line += (i ? "," : "") + e.args[i];
            out.push_back(line);
        }
        return out;
    }
    // The reasons of the OnLoadCompleted events of a dataset, in order.
    std::vector<int> Reasons(const std::string& dataset) const {
        std::vector<int> out;
        // The reason is read as the third argument, so an event with any other number of arguments
        // is passed over instead of being indexed out of range.
        for (const Event& e : events)
            if (e.dataset == dataset && e.name == "OnLoadCompleted" && e.args.size() == 3)
                out.push_back(std::stoi(e.args[2]));
        return out;
    }
    std::vector<Event> events;
    std::map<std::string, Xe_Variant> answers; // by event name
};

class DsForm : public Xe_Form {
public:
    DsForm() {
        SetID(u"form");
        SetEventHandler(&host);
        m_nLoadState = XE_CONTAINER_STARTED;
    }
    // Empties both lists while the wrappers still exist: m_wrappers is destroyed after this body
    // but before the Xe_Form base, which would otherwise be left with pointers to freed wrappers.
    // The qualified call runs the plain pointer list's Clear, as the datasets belong to the tests.
    ~DsForm() override {
        m_components.Clear();
        m_datasets.Xe_PtrList::Clear();
    }
    int IsSystemLogMode() override { return log; }
    // Keeps each report twice: flat in codes for counting, and as its own entry in results, so
    // that codes reported together can be told from codes reported one by one. A report without
    // messages still adds an empty entry.
    void OnSystemError(const Xe_Result& result) override {
        results.emplace_back();
        for (int i = 0; i < result.Count(); ++i) {
            codes.push_back(result.GetMessageW(i)->GetCode());
            results.back().push_back(result.GetMessageW(i)->GetCode());
        }
    }
    // Sums over all reports so far, repeats included: recorded codes 5, 7, 5 give 2 for code 5.
    int Reported(int code) const {
        int n = 0;
        for (int c : codes) n += c == code;
        return n;
    }
    // A dataset component of this form with handlers for every event.
    void Attach(Xe_DatasetComp& ds, const WCHAR* id) {
        ds.SetID(id);
        ds.Component.InitObject(this, u"");
        ds.Initialize(this);
        // Each handler is the event name with "_fn" added, such as "OnError_fn". An event missing
        // from this list gets no handler here, so a new event to be tested has to be added.
        for (const WCHAR* e : {u"OnLoadCompleted", u"OnError", u"CanColumnChange",
                               u"OnColumnChanged", u"OnRowPosChanged", u"OnRowInserted",
                               u"OnRowDeleting", u"CanRowPosChange", u"OnRowDeleted"})
            ds.EventHandlers.AddStr(e, Xe_WString(e) + u"_fn", 0);
        // The list gets the address of the caller's dataset, so the dataset must stay alive until
        // Detach or the end of the form.
        m_datasets.Add(&ds);
    }
    void Detach(Xe_DatasetComp& ds) {
        // A dataset that is not in the list is ignored, so detaching twice does no harm.
        const int at = m_datasets.IndexOf(&ds);
        if (at >= 0) m_datasets.Xe_PtrList::Delete(at, 1);
    }
    // A component wrapper of this form holding the component (not owned).
    void Hold(Xe_Component& component, const WCHAR* id) {
        component.SetID(id);
        component.InitObject(this, u"");
        auto* wrapper = new Xe_ComponentWrapper;
        wrapper->m_pComponent = &component;
        wrapper->m_pContainer = this;
        wrapper->SetID(id);
        // Ownership stays here while m_components gets only the raw pointer. The wrapper keeps its
        // address when the vector grows, because the vector moves just the unique_ptr.
        m_wrappers.push_back(std::unique_ptr<Xe_ComponentWrapper>(wrapper));
        m_components.Add(wrapper);
    }

    EventHost host;
    int log = 1;
    std::vector<int> codes;
    std::vector<std::vector<int>> results; // the codes of each report

private:
    std::vector<std::unique_ptr<Xe_ComponentWrapper>> m_wrappers;
};

// A bound component that records its notifications and the properties pushed into it.
class BoundComponent : public Xe_Component {
public:
    LONG OnLoadCompleted(const Xe_WString&, int, const Xe_WString&, int reason) override {
        calls.push_back("OnLoadCompleted:" + std::to_string(reason));
        return 0;
    }
    LONG OnFail(const Xe_WString&, int code, const Xe_WString&) override {
        calls.push_back("OnFail:" + std::to_string(code));
        return 0;
    }
    LONG CanColumnChange(const Xe_WString&, const Xe_WString& column, const Xe_Variant&,
                         const Xe_Variant& value, int row) override {
        // Written as column=value@row, for example "CanColumnChange:name=x@0". The value is the
        // second of the two variants passed; the first is left out of the record.
        calls.push_back("CanColumnChange:" + U8(column) + "=" + U8(value.ToString()) + "@" +
                        std::to_string(row));
        return refuse;
    }
    LONG OnColumnChanged(const Xe_WString&, const Xe_WString& column, const Xe_Variant&,
                         const Xe_Variant& value, int row) override {
        calls.push_back("OnColumnChanged:" + U8(column) + "=" + U8(value.ToString()) + "@" +
                        std::to_string(row));
        return 0;
    }
    LONG CanRowPosChange(const Xe_WString&, int from, int to) override {
        calls.push_back("CanRowPosChange:" + std::to_string(from) + ">" + std::to_string(to));
        return refuse;
    }
    LONG OnRowPosChanged(const Xe_WString&, int from, int to) override {
        calls.push_back("OnRowPosChanged:" + std::to_string(from) + ">" + std::to_string(to));
        return 0;
    }
    LONG OnRowInserted(const Xe_WString&, int row, int count) override {
        calls.push_back("OnRowInserted:" + std::to_string(row) + "," + std::to_string(count));
        return 0;
    }
    LONG OnRowDeleting(const Xe_WString&, int row, int count) override {
        calls.push_back("OnRowDeleting:" + std::to_string(row) + "," + std::to_string(count));
        return 0;
    }
    LONG OnRowDeleted(const Xe_WString&, int row, int count) override {
        calls.push_back("OnRowDeleted:" + std::to_string(row) + "," + std::to_string(count));
        return 0;
    }
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList*, const Xe_Variant& value) override {
        calls.push_back("set " + U8(name) + "=" + U8(value.ToString()));
        return 0;
    }
    HWND GetHandle() override { return window; }

    std::vector<std::string> calls;
    // Returned by the two Can... notifications alone; the other recorded calls answer 0 whatever
    // it holds.
    LONG refuse = 0;
    HWND window = nullptr;
};

// A dataset of rows (id INT, name STRING, amount DECIMAL) named id.
inline Xe_Dataset Rows(const WCHAR* id, int count, int from = 0) {
    Xe_Dataset d(id);
    d.AddColumn(u"id", 2, 4, 0);
    d.AddColumn(u"name", 1, 20, 0);
    d.AddColumn(u"amount", 4, 8, 0);
    // The values follow from the row number, so a test can compute what it expects: count 2 and
    // from 10 give (10, "n10", 15) and (11, "n11", 16.5). A count of 0 leaves just the columns.
    for (int i = 0; i < count; ++i) {
        const int row = d.AppendRow(0);
        d.SetColumn(row, u"id", from + i);
        Xe_WString name;
        name.Format(u"n%d", from + i);
        d.SetColumn(row, u"name", name);
        d.SetColumn(row, u"amount", (from + i) * 1.5);
    }
    d.SetUpdate(0);
    return d;
}

// Adds the datasets in the order given, each under its own m_strId, so the pointers must not be
// null. The text is written as UTF-8 (code page 65001).
inline Xe_Buffer BinaryStream(const Xe_VariableList& vars, std::vector<const Xe_Dataset*> sets) {
    Xe_DatasetList list(0);
    for (const Xe_Dataset* d : sets) list.AddDataset(d->m_strId, d);
    Xe_Buffer out;
    XeBinStreamSave(vars, list, out, 65001, 4000);
    return out;
}

// Takes the same input as BinaryStream, so one set of rows can be compared across formats; the
// encoding is passed both as code page and as name.
inline Xe_Buffer CsvStream(const Xe_VariableList& vars, std::vector<const Xe_Dataset*> sets) {
    Xe_DatasetList list(0);
    for (const Xe_Dataset* d : sets) list.AddDataset(d->m_strId, d);
    Xe_Buffer out;
    XeCsvStreamSave(vars, list, out, 65001, u"utf-8", 0);
    return out;
}

inline Xe_Buffer XmlStream(const Xe_VariableList& vars, std::vector<const Xe_Dataset*> sets) {
    Xe_DatasetList list(0);
    for (const Xe_Dataset* d : sets) list.AddDataset(d->m_strId, d);
    Xe_Buffer out;
    XeXmlStreamSave(vars, list, out, 65001, u"utf-8", 0);
    return out;
}

} // namespace dstest
