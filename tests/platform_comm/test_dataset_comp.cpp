// The dataset component as scripts see it: its tables, property reads and writes with
// what each recomputes, its methods, initialisation from a form element, saving back,
// re-initialisation and the end of a dataset bound to a data object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_Registry.h"

namespace {

// The codes have their top bit set, so they do not fit an int as written; the cast gives the same
// negative value that the component's LONG results carry, and the two compare equal.
constexpr int kEmptyName = (int)0x83b01002;
constexpr int kNoMember = (int)0x83b01004;
constexpr int kLogicalProperty = (int)0x83b01531;
constexpr int kKeyCollision = (int)0x83b01533;
constexpr int kLogicalExec = (int)0x83b01534;
constexpr int kWarning = (int)0x83b06000;
constexpr int kNoDataObjectToUnbind = (int)0x83b01528;

// Gives the text as UTF-8 (code page 65001) so that it compares with plain literals and prints in
// failure messages. An empty string is passed on as u"" and a null conversion result becomes "",
// so a std::string is never built from a null pointer.
std::string U8(const Xe_WString& s) {
    const Xe_AString utf8(s.IsEmpty() ? u"" : (const WCHAR*)s, -1, 65001);
    const char* bytes = utf8;
    return bytes ? bytes : "";
}

// A form that records what reaches its OnSystemError: each code with its texts.
class Form : public Xe_Form {
public:
    Form() { SetID(u"f"); }
    // Answers what the test put in logMode. With 0 the component still returns its codes but sends
    // no report here, which EmptyAndUnknownNames and the UpdateControl warning cases rely on.
    int IsSystemLogMode() override { return logMode; }
    void OnSystemError(const Xe_Result& result) override {
        // One result can hold several messages; each becomes a report of its own, in order, so
        // Reported counts messages and not calls.
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            std::vector<std::string> texts;
            for (int a = 0; a < m->GetArgCount(); ++a) texts.push_back(U8(*m->GetArg(a)));
            reports.push_back({m->GetCode(), texts});
        }
    }
    // Counts over everything recorded since the form was made or reports was last cleared, so
    // expected numbers add up along a test.
    int Reported(int code) const {
        int n = 0;
        for (const auto& r : reports) n += r.code == code;
        return n;
    }
    // Answers the first report with that code. A test that wants the texts of a later one with the
    // same code must clear reports first. With no such report the list is empty.
    std::vector<std::string> TextsOf(int code) const {
        for (const auto& r : reports)
            if (r.code == code) return r.texts;
        return {};
    }
    struct Report {
        int code;
        std::vector<std::string> texts;
    };
    std::vector<Report> reports;
    int logMode = 1;
};

// Records the load-completed reasons the component raises.
class Recorded : public Xe_DatasetComp {
public:
    // Only notes the reason and does not call the base, so what the base raiser does itself, such
    // as setting LoadedFlag, does not happen through this call. Tests of that effect use a plain
    // Xe_DatasetComp.
    void OnLoadCompleted(int, const Xe_WString&, int reason) override { reasons.push_back(reason); }
    std::vector<int> reasons;
};

// The dataset is handed the form's address in Init, so form is declared first: members end in
// reverse order and ds goes while the form still exists.
struct DatasetComp : ::testing::Test {
    Form form;
    std::unique_ptr<Recorded> ds{new Recorded};

    void SetUp() override {
        // The id is given before Init, which gets neither attributes nor an element here. Reports
        // about this dataset carry "ds" as their first text.
        ds->SetDataset(Xe_WString(u"ds"));
        ds->Init(&form, nullptr, nullptr);
    }
    // Hands back the raw result code, since many tests expect a refusal.
    LONG Set(const char16_t* name, const Xe_Variant& value) {
        return ds->SetProperty(Xe_WString(name), nullptr, value);
    }
    // Expects the read to succeed and compares as text, so numbers and flags come back as "100" or
    // "1". A read that should fail has to call GetProperty directly.
    std::string Get(const char16_t* name) {
        Xe_Variant v;
        EXPECT_EQ(0, ds->GetProperty(Xe_WString(name), nullptr, v)) << U8(Xe_WString(name));
        return U8(v.ToString());
    }
    // The dataset as a view of that type over a source of two columns.
    void MakeView(Xe_DatasetComp& source, int code) {
        // Builds the link field by field, because after Init a write to DatasetType is refused
        // outside design mode. The type code goes both to the component and to its table, and the
        // table is bound to the source's table once that has its columns a and b.
        Xe_Dataset* table = source.GetSafeDataset();
        table->AddColumn(u"a", 1, 16, 0);
        table->AddColumn(u"b", 2, 4, 0);
        ds->DatasetTypeCode = code;
        ds->GetSafeDataset()->SetLogicalType(code);
        ds->GetSafeDataset()->SetBindDataSet(table);
        ds->SourceDataset = &source;
        ds->IsLogicalFlag = 1;
        // The other direction of the link: the source keeps a record of its view. ResetProperty on
        // a source works through such records to release the views.
        Xe_BindInfo record;
        record.Target = ds.get();
        record.IsDataset = 1;
        source.AddBind(record);
    }
};

TEST(DatasetCompTables, RowsAreFoundWithoutCaseAndEveryPropertyHasBothAccessors) {
    Xe_DatasetComp ds;
    // The counts are fixed here, so adding or removing a property, method or event row means
    // changing these numbers too.
    ASSERT_EQ(24, ds.GetObjPropMapCount());
    ASSERT_EQ(6, ds.GetObjMethodMapCount());
    ASSERT_EQ(9, ds.GetObjEventMapCount());
    const _EXPR_OBJPROP_INFO* props = ds.GetObjPropertyMap();
    for (int i = 0; i < 24; ++i) {
        EXPECT_TRUE(props[i].getter && props[i].setter) << i;
        EXPECT_EQ(-1, props[i].id);
        // Neighbours must be strictly ascending when compared without case, which also rules out
        // two names differing only in case. The first row has no predecessor to compare with.
        if (i) {
            EXPECT_LT(xe_stricmp2W(props[i - 1].name, props[i].name), 0);
        }
    }
    const _EXPR_OBJPROP_INFO* type = ds.FindObjPropInfo(Xe_WString(u"datasettype"));
    ASSERT_NE(nullptr, type);
    EXPECT_EQ(15, type->valueKind);
    EXPECT_EQ(u"Dataset,WebService,Pivot,Filter,Group", std::u16string(type->choices));
    EXPECT_EQ(nullptr, ds.FindObjPropInfo(Xe_WString(u"Nope")));
    ASSERT_NE(nullptr, ds.FindObjMethodInfo(Xe_WString(u"loadfromdataobject")));
    const _EXPR_OBJEVENT_INFO* error = ds.FindObjEventInfo(Xe_WString(u"onerror"));
    ASSERT_NE(nullptr, error);
    EXPECT_EQ(99909, error->eventNo);
    // Looking an event up by name and by number must lead to the same index; an unknown number or
    // name gives -1.
    EXPECT_EQ(ds.FindEvent(u"CanColumnChange"), ds.FindEvent(99910));
    EXPECT_EQ(-1, ds.FindEvent(12345));
    EXPECT_EQ(-1, ds.FindEvent(u"OnClick"));
}

TEST(DatasetCompTables, InfoComesFromTheWrapperFirstThenTheTable) {
    Xe_DatasetComp ds;
    int info = 7;
    Xe_Object::Xe_PropGetter getter = nullptr;
    Xe_Object::Xe_PropSetter setter = nullptr;
    ASSERT_EQ(1, ds.GetPropertyInfo(Xe_WString(u"rowpos"), info, getter, setter));
    EXPECT_TRUE(getter && setter);
    // 7 is a marker: the check for 0 below then proves that the call wrote info rather than
    // leaving it alone.
    info = 7;
    ASSERT_EQ(1, ds.GetPropertyInfo(Xe_WString(u"ServiceID"), info, getter, setter));
    EXPECT_EQ(0, info);
    EXPECT_EQ(0, ds.GetPropertyInfo(Xe_WString(u"Nope"), info, getter, setter));
    Xe_Object::Xe_MethodFunc method = nullptr;
    EXPECT_EQ(1, ds.GetMethodInfo(Xe_WString(u"Load"), method));
    EXPECT_EQ(1, ds.GetMethodInfo(Xe_WString(u"AddRow"), method));
    EXPECT_EQ(0, ds.GetMethodInfo(Xe_WString(u"Nope"), method));
}

TEST_F(DatasetComp, EmptyAndUnknownNames) {
    Xe_Variant v;
    EXPECT_EQ(kEmptyName, ds->GetProperty(Xe_WString(), nullptr, v));
    EXPECT_EQ(kEmptyName, ds->SetProperty(Xe_WString(), nullptr, v));
    // An empty name returns its code without a report; the unknown names below are reported with
    // the dataset's id and the name asked for.
    EXPECT_TRUE(form.reports.empty());
    EXPECT_EQ(kNoMember, ds->GetProperty(Xe_WString(u"Nope"), nullptr, v));
    EXPECT_EQ((std::vector<std::string>{"ds", "Nope"}), form.TextsOf(kNoMember));
    EXPECT_EQ(kNoMember, ds->CallMethod(Xe_WString(u"Nope"), nullptr, v));
    // A read-only wrapper property is no target of a write.
    EXPECT_EQ(kNoMember, ds->SetProperty(Xe_WString(u"rowcount"), nullptr, Xe_Variant((LONG)3)));
    // Three so far: the unknown read, the unknown method and the write to rowcount.
    EXPECT_EQ(3, form.Reported(kNoMember));
    // With log mode off the caller still gets the code, but the count stays at 3.
    form.logMode = 0;
    EXPECT_EQ(kNoMember, ds->GetProperty(Xe_WString(u"Nope"), nullptr, v));
    EXPECT_EQ(3, form.Reported(kNoMember));
}

TEST_F(DatasetComp, WrapperPropertiesAndEventHandlersByName) {
    // Without rows the position is -1; a dataset that loaded rows in Init starts at 0.
    EXPECT_EQ("-1", Get(u"rowpos"));
    EXPECT_EQ("", Get(u"OnLoadCompleted"));
    // Handler names match without case, so the second write replaces the first and one entry
    // remains.
    EXPECT_EQ(0, Set(u"onloadcompleted", Xe_Variant(u"first")));
    EXPECT_EQ(0, Set(u"OnLoadCompleted", Xe_Variant(u"second")));
    EXPECT_EQ("second", Get(u"OnLoadCompleted"));
    EXPECT_EQ(1, ds->EventHandlers.Count());
    // An unknown event name is not an error for the caller: the call answers 0, yet nothing is
    // stored and the read gives an empty text.
    EXPECT_EQ(0, ds->SetEventFunction(Xe_WString(u"OnClick"), Xe_WString(u"f")));
    EXPECT_EQ("", U8(ds->GetEventFunction(Xe_WString(u"OnClick"))));
    // "ID" passes the wrapper's read-only "id" and renames both ids.
    EXPECT_EQ(0, Set(u"ID", Xe_Variant(u"orders")));
    EXPECT_EQ("orders", U8(ds->GetID()));
    EXPECT_EQ("orders", U8(ds->Component.GetID()));
}

TEST_F(DatasetComp, PlainPropertiesStoreWhatTheyAreGiven) {
    struct Case {
        const char16_t* name;
        Xe_Variant value;
        const char* read;
    };
    const Case cases[] = {
        {u"ServiceID", Xe_Variant(u"svc::list.do"), "svc::list.do"},
        {u"ServiceDSetID", Xe_Variant(u"out2"), "out2"},
        {u"Argument", Xe_Variant(u"a=1"), "a=1"},
        {u"XPath", Xe_Variant(u"/r/row"), "/r/row"},
        {u"SchemaInfo", Xe_Variant(u"s"), "s"},
        {u"NameSpaceInfo", Xe_Variant(u"x=urn:x"), "x=urn:x"},
        {u"Auto", Xe_Variant(u"yes"), "0"},
        {u"Auto", Xe_Variant(u"True"), "1"},
        {u"Editable", Xe_Variant(u"1"), "1"},
        {u"FireFirstCount", Xe_Variant(u"100"), "100"},
        {u"FireNextCount", Xe_Variant((LONG)50), "50"},
        {u"AutoRecalc", Xe_Variant(u"false"), "0"},
        {u"LastLoadDataOnly", Xe_Variant(u"TRUE"), "1"},
        {u"UseClientLayout", Xe_Variant(u"1"), "1"},
        {u"CodePage", Xe_Variant(u"utf-8"), "65001"},
        {u"CodePage", Xe_Variant((LONG)949), "949"},
    };
    // All cases run on the same dataset, so the checks after the loop see the last value written
    // for each name. Flags take "1" and "true" in any case as on, while "yes" reads back as "0"; a
    // code page may be given by name, "utf-8" reading back as 65001.
    for (const Case& c : cases) {
        EXPECT_EQ(0, Set(c.name, c.value)) << U8(Xe_WString(c.name));
        EXPECT_EQ(c.read, Get(c.name)) << U8(Xe_WString(c.name));
    }
    // FireFirstCount also sets the row of the next firing: 100 from its case, unchanged by the
    // FireNextCount of 50 written after it.
    EXPECT_EQ(100, ds->NextFireRow);
    // Editable and UseClientLayout do not stay in the component alone; they reach the table's own
    // flags.
    EXPECT_EQ(1, ds->GetSafeDataset()->GetEditableFlag());
    EXPECT_EQ(1, ds->GetSafeDataset()->GetKeepLayout());
    // LastLoadDataOnly picks the priority rule: "LastNew" while on, "Normal" once off.
    EXPECT_EQ("LastNew", U8(ds->PriorityRule));
    EXPECT_EQ(0, Set(u"LastLoadDataOnly", Xe_Variant(u"0")));
    EXPECT_EQ("Normal", U8(ds->PriorityRule));
    EXPECT_TRUE(ds->reasons.empty());
    EXPECT_TRUE(form.reports.empty());
}

TEST_F(DatasetComp, FireEventRaisesReasonNineOnlyWhenItTurnsOn) {
    // Firing is on from the start, so writing 1 changes nothing. Only the step from off to on
    // raises reason 9, and the repeated "TRUE" at the end adds no second one.
    EXPECT_EQ("true", Get(u"FireEvent"));
    EXPECT_EQ(0, Set(u"FireEvent", Xe_Variant((LONG)1)));
    EXPECT_TRUE(ds->reasons.empty());
    EXPECT_EQ(0, Set(u"FireEvent", Xe_Variant((LONG)0)));
    EXPECT_EQ("false", Get(u"FireEvent"));
    EXPECT_TRUE(ds->reasons.empty());
    EXPECT_EQ(0, Set(u"FireEvent", Xe_Variant(u"true")));
    EXPECT_EQ(std::vector<int>{9}, ds->reasons);
    // The notify cause is back at 0 once the raise is over.
    EXPECT_EQ(0, ds->GetNotifyCause());
    EXPECT_EQ(0, Set(u"FireEvent", Xe_Variant(u"TRUE")));
    EXPECT_EQ(std::vector<int>{9}, ds->reasons);
}

TEST(DatasetCompEvents, FireEventAndFilterReachTheLoadCompletedRaiser) {
    Form form;
    // A plain component rather than Recorded, so that the base's own raiser runs and its effect on
    // LoadedFlag can be seen.
    auto ds = std::make_unique<Xe_DatasetComp>();
    ds->Init(&form, nullptr, nullptr);
    ASSERT_EQ(0, ds->LoadedFlag);
    ds->SetProperty(Xe_WString(u"FireEvent"), nullptr, Xe_Variant((LONG)0));
    ds->SetProperty(Xe_WString(u"FireEvent"), nullptr, Xe_Variant(u"true"));
    // The raiser marks the dataset loaded: reason 9 got through.
    EXPECT_EQ(1, ds->LoadedFlag);
}

TEST_F(DatasetComp, UpdateControlOnAFilterViewIsRefused) {
    Xe_DatasetComp source;
    MakeView(source, 34);
    // Updating is switched off first; otherwise a refused write of TRUE could not be told from one
    // that went through.
    ds->GetSafeDataset()->SetUpdate(0);
    EXPECT_EQ(kLogicalProperty, Set(u"UpdateControl", Xe_Variant(u"TRUE")));
    EXPECT_EQ(0, ds->GetSafeDataset()->GetUpdate());
    EXPECT_EQ(std::vector<std::string>{"UpdateControl"}, form.TextsOf(kLogicalProperty));
    // Only the component's type code changes here, from 34 to 35, while the link to the source
    // stays. The same write now succeeds, so the refusal depends on the Filter type and not on
    // being a view.
    ds->DatasetTypeCode = 35;
    EXPECT_EQ(0, Set(u"UpdateControl", Xe_Variant(u"TRUE")));
    EXPECT_EQ(1, ds->GetSafeDataset()->GetUpdate());
}

TEST_F(DatasetComp, UpdateControlWarnsWhenTurnedBackOnInLogModeUnlessDisabled) {
    // The setting is read from the current user's registry, so the test works on the real key and
    // must be able to create or open it before the cases write to it.
    CRegistry key;
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser,
                              u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings"));
    struct Case {
        int logMode;
        int disable; // -1 no value
        int warned;
    };
    // A warning needs log mode on and DisableWarning either absent or 0. The last case removes the
    // 1 left by the case before it, so log mode alone keeps the warning away there.
    const Case cases[] = {{1, -1, 1}, {1, 0, 1}, {1, 1, 0}, {0, -1, 0}};
    for (const Case& c : cases) {
        form.reports.clear();
        form.logMode = c.logMode;
        if (c.disable < 0)
            key.DeleteValue(u"DisableWarning");
        else
            ASSERT_TRUE(key.SetValue(u"DisableWarning", (DWORD)c.disable));
        // Turning it off first makes the next write a real change from off to on, the only step
        // that warns.
        EXPECT_EQ(0, Set(u"UpdateControl", Xe_Variant(u"false")));
        EXPECT_EQ("0", Get(u"UpdateControl"));
        EXPECT_EQ(0, Set(u"UpdateControl", Xe_Variant(u"1")));
        EXPECT_EQ("1", Get(u"UpdateControl"));
        EXPECT_EQ(c.warned, form.Reported(kWarning)) << c.logMode << " " << c.disable;
        if (c.warned) {
            const std::vector<std::string> texts = form.TextsOf(kWarning);
            // The report carries a title and a message; the message is only searched for the
            // property name, so its wording may change.
            ASSERT_EQ(2u, texts.size());
            EXPECT_EQ("Warning", texts[0]);
            EXPECT_NE(std::string::npos, texts[1].find("UpdateControl"));
        }
        // Already on: no warning.
        EXPECT_EQ(0, Set(u"UpdateControl", Xe_Variant(u"1")));
        EXPECT_EQ(c.warned, form.Reported(kWarning));
    }
    key.DeleteValue(u"DisableWarning");
    EXPECT_TRUE(ds->reasons.empty());
}

TEST_F(DatasetComp, PivotKeyOnlyStoresOnAPlainDatasetAndRecalculatesAPivot) {
    // Code 1 is a plain dataset: the key is kept as text and read back, but no reason is raised
    // and the table never receives it.
    ds->DatasetTypeCode = 1;
    EXPECT_EQ(0, Set(u"PivotKey", Xe_Variant(u"a")));
    EXPECT_EQ("a", Get(u"PivotKey"));
    EXPECT_TRUE(ds->reasons.empty());
    EXPECT_TRUE(ds->GetSafeDataset()->GetPivotKeyStr().IsEmpty());

    Xe_DatasetComp source;
    MakeView(source, 33);
    EXPECT_EQ(0, Set(u"PivotKey", Xe_Variant(u"a")));
    // Column "a" exists in the source, so the pivot is recalculated with reason 70 and no key is
    // reported.
    EXPECT_EQ(std::vector<int>{70}, ds->reasons);
    EXPECT_EQ(0, form.Reported(kKeyCollision));
    // A pivot counts the group keys it cannot use.
    EXPECT_EQ(0, Set(u"GroupKey", Xe_Variant(u"missing")));
    // The second text names the property just written and the third the key that could not be
    // used; the first names the other key property. Writing PivotKey below swaps the first two.
    EXPECT_EQ((std::vector<std::string>{"PivotKey", "GroupKey", "missing"}),
              form.TextsOf(kKeyCollision));
    // TextsOf answers the first report of a code, so the GroupKey one has to go before the
    // PivotKey one can be read.
    form.reports.clear();
    EXPECT_EQ(0, Set(u"PivotKey", Xe_Variant(u"zz")));
    // The list covers all three writes to the pivot: 70 from the first PivotKey, then 7 and 70
    // from the two writes with unusable keys. A bad key is reported but the write still answers 0.
    EXPECT_EQ((std::vector<int>{70, 7, 70}), ds->reasons);
    EXPECT_EQ((std::vector<std::string>{"GroupKey", "PivotKey", "zz"}),
              form.TextsOf(kKeyCollision));
}

TEST_F(DatasetComp, GroupKeyAlwaysRaisesSevenAndReverseSubSumOnlyOnChange) {
    ds->GetSafeDataset()->AddColumn(u"a", 1, 16, 0);
    EXPECT_EQ(0, Set(u"GroupKey", Xe_Variant(u"a")));
    EXPECT_EQ("a", Get(u"GroupKey"));
    // A key that names no column is accepted as well and raises 7 again, hence two entries.
    EXPECT_EQ(0, Set(u"GroupKey", Xe_Variant(u"missing")));
    EXPECT_EQ((std::vector<int>{7, 7}), ds->reasons);
    ds->reasons.clear();
    // ReverseSubSum is already off, so this write is no change and raises nothing.
    EXPECT_EQ(0, Set(u"ReverseSubSum", Xe_Variant(u"false")));
    EXPECT_TRUE(ds->reasons.empty());
    EXPECT_EQ(0, Set(u"ReverseSubSum", Xe_Variant(u"true")));
    EXPECT_EQ("1", Get(u"ReverseSubSum"));
    EXPECT_EQ(std::vector<int>{7}, ds->reasons);
}

TEST_F(DatasetComp, DatasetTypeIsFixedOnceInitialisationEnds) {
    // The refusal answers a bare -1, while the reason goes to the form as a report.
    EXPECT_EQ(-1, Set(u"DatasetType", Xe_Variant(u"Filter")));
    EXPECT_EQ(std::vector<std::string>{"Modifying 'DatasetType' is not allowed on script."},
              form.TextsOf(kLogicalExec));
    // This check has to stand before the read below, because reading the type settles the code: it
    // goes from 0 to 1.
    EXPECT_EQ(0, ds->DatasetTypeCode);
    EXPECT_TRUE(ds->reasons.empty());
    // Unset, the type follows what the dataset is linked to.
    EXPECT_EQ("Dataset", Get(u"DatasetType"));
    EXPECT_EQ(1, ds->DatasetTypeCode);
}

TEST(DatasetCompType, DerivedFromTheLinkWhenUnset) {
    Xe_DatasetComp source;
    struct Case {
        const char16_t* pivotKey;
        const char16_t* groupKey;
        const char* type;
        int code;
    };
    // With a source linked, a pivot key makes the type Pivot, a group key makes it Group, and
    // neither makes it Filter. The read also stores the matching code in the view.
    const Case cases[] = {{u"a", u"", "Pivot", 33}, {u"", u"a", "Group", 35}, {u"", u"", "Filter", 34}};
    for (const Case& c : cases) {
        Xe_DatasetComp view;
        view.SourceDataset = &source;
        view.PivotKey = c.pivotKey;
        // The pivot key is a field of the component, but the group key lives in its table.
        view.GetSafeDataset()->SetGroupStr(Xe_WString(c.groupKey));
        Xe_Variant v;
        ASSERT_EQ(0, view.GetProperty(Xe_WString(u"DatasetType"), nullptr, v));
        EXPECT_EQ(c.type, U8(v.ToString()));
        EXPECT_EQ(c.code, view.DatasetTypeCode);
        // The link was set by hand and source holds no record of it, so it is also taken off by
        // hand before the view ends.
        view.SourceDataset = nullptr;
    }
}

TEST(DatasetCompInit, AttributesApplyInDocumentOrderAndTheElementGivesRows) {
    Form form;
    auto ds = std::make_unique<Recorded>();
    Xe_XmlDOM doc;
    ASSERT_TRUE(doc.LoadXML(Xe_WString(
        u"<Contents><colinfo id='name' type='STRING' size='20'/>"
        u"<record><name>x</name></record><record><name>y</name></record></Contents>")));
    Xe_NamedStrList attributes;
    attributes.AddStr(Xe_WString(u"id"), Xe_WString(u"flt"), 0);
    // The same write that is refused after Init is accepted as an attribute, because
    // initialisation has not ended yet.
    attributes.AddStr(Xe_WString(u"DatasetType"), Xe_WString(u"Filter"), 0);
    attributes.AddStr(Xe_WString(u"serviceID"), Xe_WString(u"svc::a"), 0);
    attributes.AddStr(Xe_WString(u"OnLoadCompleted"), Xe_WString(u"done"), 0);
    attributes.AddStr(Xe_WString(u"Auto"), Xe_WString(u"false"), 0);
    EXPECT_EQ(1, ds->Init(&form, &attributes, doc.GetItem(0)));
    EXPECT_EQ("flt", U8(ds->GetID()));
    EXPECT_EQ(34, ds->DatasetTypeCode);
    // No source could be found: the type alone makes no view.
    EXPECT_EQ(0, ds->IsLogicalFlag);
    // The change of type is the only thing that raised a reason during Init.
    EXPECT_EQ(std::vector<int>{80}, ds->reasons);
    EXPECT_EQ("svc::a", U8(ds->ServiceID));
    EXPECT_EQ(0, ds->Auto);
    EXPECT_EQ("done", U8(ds->GetEventFunction(Xe_WString(u"onloadcompleted"))));
    EXPECT_EQ(&form, ds->Component.GetOwnerContainer());
    EXPECT_EQ(&form, ds->GetContext());
    EXPECT_EQ(1, ds->GetSafeDataset()->GetRecalcSwitch());
    // A Filter takes no rows of its own from the element.
    EXPECT_EQ(0, ds->LoadedFlag);
    Xe_DatasetComp alone;
    // Init also answers 1 without a form, but the OnLoadCompleted attribute then leaves no handler
    // behind.
    EXPECT_EQ(1, alone.Init(nullptr, &attributes, nullptr));
    EXPECT_EQ(0, alone.EventHandlers.Count());

    // The same element given to a dataset without a type: its two records become two rows, the
    // position moves to the first, and the dataset counts as loaded.
    auto plain = std::make_unique<Recorded>();
    EXPECT_EQ(1, plain->Init(&form, nullptr, doc.GetItem(0)));
    EXPECT_EQ(2, plain->RowCount());
    EXPECT_EQ(1, plain->LoadedFlag);
    EXPECT_EQ(0, plain->GetRowPosition());
    Xe_WString text;
    EXPECT_EQ(0, plain->GetContents(text));
    EXPECT_NE(std::string::npos, U8(text).find("<Contents>"));
    Xe_Variant value;
    EXPECT_EQ(0, plain->GetProperty(Xe_WString(u"Contents"), nullptr, value));
    EXPECT_EQ(U8(text), U8(value.ToString()));
    // After initialisation the type is fixed.
    EXPECT_EQ(-1, plain->SetProperty(Xe_WString(u"DatasetType"), nullptr, Xe_Variant(u"Group")));
    EXPECT_EQ(1, form.Reported(kLogicalExec));
}

TEST(DatasetCompInit, DesignModeLetsTheTypeChangeLater) {
    Form form;
    // Design time is set before Init, and the type can then still be written once Init has ended.
    form.SetDesignTime(1);
    auto ds = std::make_unique<Recorded>();
    ds->Init(&form, nullptr, nullptr);
    EXPECT_EQ(0, ds->SetProperty(Xe_WString(u"DatasetType"), nullptr, Xe_Variant(u"Group")));
    EXPECT_EQ(35, ds->DatasetTypeCode);
    // Names of types compare without case, so "group" is no change after "Group" and reason 80
    // stays a single entry.
    EXPECT_EQ(0, ds->SetProperty(Xe_WString(u"DatasetType"), nullptr, Xe_Variant(u"group")));
    EXPECT_EQ(std::vector<int>{80}, ds->reasons);
    // An unknown type name is stored as text and answers 0, but the code keeps the last known
    // type, 35.
    EXPECT_EQ(0, ds->SetProperty(Xe_WString(u"DatasetType"), nullptr, Xe_Variant(u"Odd")));
    EXPECT_EQ(35, ds->DatasetTypeCode);
    EXPECT_EQ("Odd", U8(ds->DatasetType));
}

TEST_F(DatasetComp, MethodsOfTheTableThenOfTheWrapper) {
    Xe_Variant result;
    ASSERT_EQ(0, ds->CallMethod(Xe_WString(u"GetType"), nullptr, result));
    EXPECT_EQ("Dataset", U8(result.ToString()));
    ASSERT_EQ(0, ds->CallMethod(Xe_WString(u"iscomposite"), nullptr, result));
    EXPECT_EQ(0, result.ToInteger());
    ASSERT_EQ(0, ds->CallMethod(Xe_WString(u"GetForm"), nullptr, result));
    ASSERT_EQ(XE_VAR_OBJECT, result.vt);
    // The result wraps the form as an object; the pointer inside must be the form given to Init.
    EXPECT_EQ(&form, result.GetConstObject()->GetObjectW());
    ASSERT_EQ(0, ds->CallMethod(Xe_WString(u"GetRowCount"), nullptr, result));
    EXPECT_EQ(0, result.ToInteger());
    Xe_VariantList args;
    args.Add(Xe_Variant(u"svc::other"));
    // Load takes the service and requests it; this form has no platform global, so the
    // request fails with that code.
    EXPECT_EQ((LONG)0x83b03050, ds->CallMethod(Xe_WString(u"Load"), &args, result));
    EXPECT_EQ("svc::other", U8(ds->ServiceID));
    Xe_Variant logical;
    EXPECT_EQ(0, ds->method_IsLogical(nullptr, logical));
    EXPECT_EQ(0, logical.ToInteger());
    Xe_DatasetComp alone;
    // The "x" is a marker: without a form the method answers 0 and leaves the result as it was, so
    // a caller cannot tell from the code that there is none.
    Xe_Variant untouched(u"x");
    EXPECT_EQ(0, alone.method_GetForm(nullptr, untouched));
    EXPECT_EQ("x", U8(untouched.ToString()));
}

TEST_F(DatasetComp, SavedElementCarriesIdTypeHandlersAndChangedSettings) {
    Set(u"OnRowPosChanged", Xe_Variant(u"moved"));
    Xe_DOMElement parent;
    ASSERT_EQ(0, ds->SaveXML(parent, u"Dataset"));
    ASSERT_EQ(1, parent.GetChildCount());
    const Xe_DOMElement* saved = parent.GetChildItem(0);
    EXPECT_EQ("Dataset", U8(saved->GetTag()));
    // Exactly the id, the type and the handler; settings still at their defaults are left out. The
    // type was never set and is written as the derived "Dataset".
    ASSERT_EQ(3, saved->GetAttrCount());
    EXPECT_EQ("ds", U8(saved->GetAttrStr(u"Id")));
    EXPECT_EQ("Dataset", U8(saved->GetAttrStr(u"DataSetType")));
    EXPECT_EQ("moved", U8(saved->GetAttrStr(u"OnRowPosChanged")));
    EXPECT_EQ(0, saved->GetChildCount());

    Set(u"Auto", Xe_Variant(u"0"));
    Set(u"UpdateControl", Xe_Variant(u"0"));
    Set(u"FireNextCount", Xe_Variant((LONG)5));
    Set(u"ServiceID", Xe_Variant(u"svc::x"));
    Set(u"UseClientLayout", Xe_Variant(u"true"));
    Xe_NamedStrList attributes;
    ds->OnReqCache(attributes);
    // The spellings are compared exactly, and they differ: "false" for Auto, "False" for
    // UpdateControl and "1" for UseClientLayout.
    EXPECT_EQ("false", U8(attributes.Str(u"Auto")));
    EXPECT_EQ("False", U8(attributes.Str(u"UpdateControl")));
    EXPECT_EQ("5", U8(attributes.Str(u"FireNextCount")));
    EXPECT_EQ("svc::x", U8(attributes.Str(u"serviceID")));
    EXPECT_EQ("1", U8(attributes.Str(u"UseClientLayout")));
    // serviceID comes first although it was set after three of the others, so the order of the
    // saved attributes does not follow the order of the writes.
    EXPECT_EQ("serviceID", U8(attributes.Id(0)));
}

TEST(DatasetCompSave, InlineContentsAreWrittenBackAsTheChild) {
    Form form;
    auto ds = std::make_unique<Xe_DatasetComp>();
    Xe_XmlDOM doc;
    ASSERT_TRUE(doc.LoadXML(
        Xe_WString(u"<Contents><colinfo id='n' type='STRING' size='4'/></Contents>")));
    ds->Init(&form, nullptr, doc.GetItem(0));
    Xe_DOMElement parent;
    ds->SaveXML(parent, u"Dataset");
    // The element held only a column and no records, and it is still written back as a child.
    ASSERT_EQ(1, parent.GetChildItem(0)->GetChildCount());
    EXPECT_EQ("Contents", U8(parent.GetChildItem(0)->GetChildItem(0)->GetTag()));
}

TEST_F(DatasetComp, ResetPropertyStartsAgainFromTheElement) {
    Set(u"ServiceID", Xe_Variant(u"svc::x"));
    Set(u"Argument", Xe_Variant(u"a"));
    // These three are moved away from the values expected after the reset, so the checks below
    // show that each was really restored.
    ds->LoadedFlag = 1;
    ds->LastErrorCode = 0;
    ds->GetSafeDataset()->SetUpdate(0);
    // The view is linked both ways: it points at ds as source and bound dataset, and ds holds a
    // bind record for it. The reset must undo both sides.
    Recorded view;
    view.SourceDataset = ds.get();
    view.SetBindDataset(ds.get());
    Xe_BindInfo record;
    record.Target = &view;
    record.IsDataset = 1;
    ds->AddBind(record);

    Xe_DOMElement element;
    element.SetTag(u"Dataset");
    element.AddAttrStr(Xe_WString(u"id"), Xe_WString(u"renamed"), 0);
    EXPECT_EQ(0, ds->ResetProperty(&element));
    EXPECT_EQ("renamed", U8(ds->GetID()));
    // The element has only an id, so settings it does not mention are emptied rather than kept.
    EXPECT_TRUE(ds->ServiceID.IsEmpty());
    EXPECT_TRUE(ds->Argument.IsEmpty());
    EXPECT_EQ(0, ds->LoadedFlag);
    EXPECT_EQ(1, ds->LastErrorCode);
    EXPECT_EQ(1, ds->GetSafeDataset()->GetUpdate());
    // The records are dropped and the view's two pointers are nulled, so the view no longer points
    // at a dataset that has started over.
    EXPECT_EQ(0, ds->GetBindInfoList().Count());
    EXPECT_EQ(nullptr, view.SourceDataset);
    EXPECT_EQ(nullptr, view.GetBindDataset());
}

TEST(DatasetCompEnd, ADatasetBoundToADataObjectUnregistersFromIt) {
    Form form;
    auto ds = std::make_unique<Xe_DatasetComp>();
    ds->Init(&form, nullptr, nullptr);
    // The binding is set by hand, without registering with the form, so the form has no record to
    // drop. Its complaint is the proof that the ending dataset asked.
    ds->DataObject = u"xml1";
    ds->IsXmlBound = 1;
    // Ends the dataset here instead of at the end of the scope, so the form can still be checked
    // for what the destructor reported.
    ds.reset();
    // The form was asked to drop the record (it knows no data object of that id).
    EXPECT_EQ(1, form.Reported(kNoDataObjectToUnbind));
}

TEST(DatasetCompList, LoadAllDataOfAnEmptyListAnswersZero) {
    Xe_DatasetCompList list;
    EXPECT_EQ(0, list.LoadAllData());
}

} // namespace
