// Bindings of components to dataset columns and form variables, and the datasets of a
// form: the edit check, write-back without echo, datasets made from the document and
// found up the chain of forms, and bind records that never outlive their component.
#include <gtest/gtest.h>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_RegExp.h"
#include "event_fixtures.h"

namespace {

// The codes have the top bit set, so the cast makes them negative ints that compare directly with
// the LONG results and the reported codes.
const int kNoDatasetToBind = (int)0x83b03038;
const int kNoVariableToBind = (int)0x83b0302b;
const int kNoVariableToUnbind = (int)0x83b0302a;
const int kNoDatasetToUnbind = (int)0x83b03039;
const int kNoScriptDataset = (int)0x83b03150;

// A bound component that records its enable calls.
class BoundPart : public EventPart {
public:
    using EventPart::EventPart;
    // Does not pass the call on to the base, so the tests see the requested state and nothing else
    // happens. The last entry is the newest request.
    LONG OnSetEnable(int enable) override {
        enables.push_back(enable);
        return 0;
    }
    std::vector<int> enables;
};

// Each test gets a new form with one dataset "ds" that has no columns or rows yet. The dataset
// belongs to the form; the pointer here is borrowed and ends with it.
struct Binding : ::testing::Test {
    EventForm form{u"f"};
    Xe_DatasetComp* dataset = nullptr;
    void SetUp() override {
        form.AddDataset(Xe_WString(u"ds"), nullptr, nullptr);
        dataset = form.GetDatasetComp(u"ds");
        ASSERT_NE(nullptr, dataset);
    }
    // Gives the dataset a "name" column and the given number of rows, each holding "alpha". The
    // column comes before the rows so that SetColumn finds it, and the position is set last, when
    // row 0 exists, so bound parts have a current row.
    void Fill(int rows) {
        Xe_Dataset* table = dataset->GetSafeDataset();
        table->AddColumn(u"name", 1, 64, 0);
        for (int r = 0; r < rows; ++r) {
            table->InsertRow(r, 0);
            dataset->SetColumn(r, Xe_WString(u"name"), &value, nullptr, -1);
        }
        dataset->SetRowPosition(0);
    }
    Xe_Variant value{u"alpha"};
};

// Walks one binding through the states that decide whether an edit may start. FireOnRequestEdit
// answers 0 for yes and -1 for no, and GetNotRequestEdit keeps the refusal.
TEST_F(Binding, EditCheckFollowsTheDatasetState) {
    BoundPart part(&form, u"e");
    part.SetBindEditable(1);
    part.set_Column(nullptr, Xe_Variant(u"name"));
    part.set_BindDataset(nullptr, Xe_Variant(u"ds"));
    const Xe_WString text(u"text");
    EXPECT_EQ(-1, part.FireOnRequestEdit(text));
    EXPECT_EQ(1, part.GetNotRequestEdit());
    // The id comes in other case than the bound "ds" and must still match. The dataset has no row,
    // so the part is asked to disable itself.
    part.OnRowPosChanged(Xe_WString(u"DS"), 0, -1);
    ASSERT_FALSE(part.enables.empty());
    EXPECT_EQ(0, part.enables.back());

    Fill(2);
    EXPECT_EQ(0, part.FireOnRequestEdit(text));
    part.OnRowPosChanged(Xe_WString(u"ds"), -1, 0);
    EXPECT_EQ(1, part.enables.back());

    // A subtotal row refuses; so does a dataset linked by XPath that is not Editable.
    dataset->GetSafeDataset()->SetRowType(0, 16);
    EXPECT_EQ(-1, part.FireOnRequestEdit(text));
    // The row type goes back to 0 first, so that the next refusal can only come from the XPath.
    dataset->GetSafeDataset()->SetRowType(0, 0);
    dataset->XPath = u"/a/b";
    EXPECT_EQ(-1, part.FireOnRequestEdit(text));
    dataset->Editable = 1;
    EXPECT_EQ(0, part.FireOnRequestEdit(text));

    // The same id in other case only runs the check again.
    part.enables.clear();
    // With the XPath still set, this makes the check refuse again. The refusal shows only in
    // GetNotRequestEdit: set_BindDataset still returns 0.
    dataset->Editable = 0;
    EXPECT_EQ(0, part.set_BindDataset(nullptr, Xe_Variant(u"DS")));
    EXPECT_EQ("DS", Text(part.GetDatasetID()));
    EXPECT_EQ(1, part.GetNotRequestEdit());
    EXPECT_EQ(std::vector<int>({1}), part.enables); // OnSetEnable(Enable) on the change
}

// An edit of the part's text travels through the binding into the current row of the dataset, and
// a value written under m_bSuppressChange stays in the part.
TEST_F(Binding, EditsGoBackAndPushedValuesDoNot) {
    // The row exists before the part is bound, so completing the binding shows "alpha" without any
    // further event.
    Fill(1);
    BoundPart part(&form, u"e");
    part.SetBindEditable(1);
    part.set_Column(nullptr, Xe_Variant(u"name"));
    part.set_BindDataset(nullptr, Xe_Variant(u"ds"));
    EXPECT_EQ("alpha", Text(part.GetText()));

    EXPECT_EQ(0, part.set_Text(nullptr, Xe_Variant(u"beta")));
    Xe_Variant now;
    // The read with -1 returns the value of row 0, the position that Fill left.
    dataset->GetColumn(Xe_WString(u"name"), now, -1);
    EXPECT_EQ("beta", Text(now.ToString()));

    // A push while the container writes into the property does not come back.
    form.m_bSuppressChange = 1;
    part.set_Text(nullptr, Xe_Variant(u"pushed"));
    // Reset before the later calls, so that their -1 comes from the failed lookups and not from
    // suppression.
    form.m_bSuppressChange = 0;
    dataset->GetColumn(Xe_WString(u"name"), now, -1);
    EXPECT_EQ("beta", Text(now.ToString()));

    // A column the dataset lacks: refused by the dataset, -1.
    EXPECT_EQ(-1, form.FireOnChanged(&part, Xe_WString(u"ds"), Xe_WString(u"nope"), value));
    EXPECT_EQ(-1, form.FireOnChanged(&part, Xe_WString(u"absent"), Xe_WString(u"name"), value));
}

// Binds to a form variable instead of a dataset. The part must show the value on binding, write
// edits to the variable, and not receive its own edit again.
TEST_F(Binding, VariableBindShowsAtOnceAndWritesWithoutEcho) {
    form.Script(u"var x = \"one\";\n");
    // Declared before the part, which keeps a pointer to it, so it is destroyed after the part.
    std::vector<std::string> writes;
    struct Recording : BoundPart {
        Recording(Xe_Container* f, std::vector<std::string>* log) : BoundPart(f, u"v"), m_log(log) {}
        // Logs before forwarding, so a write counts even if the base refuses it. Any echo through
        // SetProperty would appear here.
        LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                         const Xe_Variant& v) override {
            m_log->push_back(Text(name) + "=" + Text(v.ToString()));
            return BoundPart::SetProperty(name, args, v);
        }
        std::vector<std::string>* m_log;
    } part(&form, &writes);
    part.SetBindEditable(1);
    // This reserved dataset id makes the column name stand for a form variable. The binding is
    // complete once the column "x" is set.
    part.set_BindDataset(nullptr, Xe_Variant(u"__VARBIND__"));
    part.set_Column(nullptr, Xe_Variant(u"x"));
    EXPECT_EQ("one", Text(part.GetText()));
    // The first display may have gone through SetProperty; clearing leaves only writes caused by
    // the edit below.
    writes.clear();
    EXPECT_EQ(0, part.set_Text(nullptr, Xe_Variant(u"two")));
    EXPECT_EQ("two", form.Var(u"x"));
    EXPECT_TRUE(writes.empty()); // no echo into the component

    // Another binding of the same variable follows the change.
    Xe_Variant three(u"three");
    EXPECT_EQ(0, form.SetCtxVar(Xe_WString(u"x"), three, 0));
    EXPECT_EQ("three", Text(part.GetText()));
}

TEST_F(Binding, FailuresAsWrittenAndSilentAtDesignTime) {
    BoundPart part(&form, u"p");
    // The empty id makes every binding of this part malformed, which separates that failure from a
    // dataset that is merely absent.
    BoundPart nameless(&form, u"");
    const Xe_WString text(u"text");
    // A dataset nobody has: an empty value, 0; a malformed binding: 0x83b03038.
    part.set_Text(nullptr, Xe_Variant(u"old"));
    EXPECT_EQ(0, form.AddBind(Xe_WString(u"absent"), Xe_WString(u"c"), &part, text, 0));
    EXPECT_EQ("", Text(part.GetText()));
    form.codes.clear();
    EXPECT_EQ(kNoDatasetToBind,
              form.AddBind(Xe_WString(u"absent"), Xe_WString(u"c"), &nameless, text, 0));
    // A missing variable is reported under its own code, but AddBind returns the dataset code.
    // DeleteBind below returns the variable code itself.
    EXPECT_EQ(kNoDatasetToBind,
              form.AddBind(Xe_WString(u"__VARBIND__"), Xe_WString(u"nov"), &part, text, 0));
    EXPECT_EQ(1, form.Reported(kNoVariableToBind));
    EXPECT_EQ(kNoVariableToUnbind,
              form.DeleteBind(Xe_WString(u"__VARBIND__"), Xe_WString(u"nov"), &part, text, 0));
    EXPECT_EQ(kNoDatasetToUnbind,
              form.DeleteBind(Xe_WString(u"absent"), Xe_WString(u"c"), &part, text, 0));
    EXPECT_EQ(kNoScriptDataset,
              form.SetColumn(Xe_WString(u"absent"), 0, Xe_WString(u"c"), value));
    EXPECT_EQ("absent", form.ArgOf(kNoScriptDataset));
    // A dataset that is found gives 0 here even though "ds" has neither rows nor a column "c".
    EXPECT_EQ(0, form.SetColumn(Xe_WString(u"ds"), 0, Xe_WString(u"c"), value));

    // At design time the same calls return 0, because a document being edited may name datasets
    // and variables that do not exist yet.
    form.SetDesignTime(1);
    EXPECT_EQ(0, form.AddBind(Xe_WString(u"absent"), Xe_WString(u"c"), &nameless, text, 0));
    EXPECT_EQ(0, form.AddBind(Xe_WString(u"__VARBIND__"), Xe_WString(u"nov"), &part, text, 0));
    EXPECT_EQ(0, form.DeleteBind(Xe_WString(u"absent"), Xe_WString(u"c"), &part, text, 0));
}

TEST(BindingText, AfterTextOfAKey) {
    EventForm form{u"f"};
    EventPart part(&form, u"p");
    // Selection, key and expected text for "abc". With 1 to 2 selected, 'x' replaces "b" and gives
    // "axc". With the caret at 1, key 8 removes the character before it ("bc") and key 46 the one
    // after it ("ac"); at the matching end of the text they change nothing. A reversed selection,
    // 2 to 1, counts as 1 to 2.
    struct Case {
        int start, end;
        UINT key;
        const char* after;
    } cases[] = {{1, 2, 'x', "axc"}, {1, 1, 8, "bc"}, {1, 1, 46, "ac"}, {0, 0, 8, "abc"},
                 {3, 3, 46, "abc"},  {0, 3, 8, ""},   {2, 1, 'y', "ayc"}};
    for (const Case& c : cases) {
        // GetAfterText changes its argument in place, so every case starts from a new copy.
        Xe_WString text(u"abc");
        part.GetAfterText(text, c.key, c.start, c.end);
        EXPECT_EQ(c.after, Text(text)) << c.start << "-" << c.end << " key " << c.key;
    }
    Xe_WString text(u"abc");
    part.GetAfterText(text, 'z', -1, -1); // no window: an empty selection at 0
    EXPECT_EQ("zabc", Text(text));
}

// A component destroyed while bound, with or without default binding, leaves nothing
// in the bind lists of the datasets of its chain (ASan sees any later touch); a failing
// destroy hook or unbind is still reported with the component's id.
TEST(BindingLifetime, DestroyedComponentLeavesNoRecord) {
    // Opens the binding members so a test can set them directly, without set_BindDataset making a
    // real binding, and lets the destroy hook return a chosen result.
    struct Failing : EventPart {
        using EventPart::EventPart;
        LONG OnDestroyComponent() override { return hook; }
        using EventPart::m_strColumn;
        using EventPart::m_strDatasetID;
        LONG hook = 0;
    };
    struct Case {
        int defaultBind;
        LONG hook;
        const char16_t* boundTo; // the dataset its default bind names
        LONG result;
    };
    // The last case has a working hook, so its result comes from the unbind alone. In the fourth,
    // the hook's 3 is what DestroyComponent returns.
    for (const Case& c : {Case{0, 0, u"inner", 0}, Case{1, 0, u"inner", 0}, Case{0, 3, u"", 3},
                          Case{1, 3, u"outer", 3}, Case{1, 0, u"absent", kNoDatasetToUnbind}}) {
        SCOPED_TRACE(::testing::Message() << c.defaultBind << c.hook << Text(c.boundTo));
        EventForm top{u"top"};
        // Declared after top, so the embedded form is destroyed before the form it is embedded in.
        EventForm div{u"div", 1};
        div.Embed(&top);
        top.AddDataset(Xe_WString(u"outer"), nullptr, nullptr);
        div.AddDataset(Xe_WString(u"inner"), nullptr, nullptr);
        auto* part = new Failing(&div, u"p");
        part->SetUseDefaultBind(c.defaultBind);
        part->hook = c.hook;
        part->m_strDatasetID = c.boundTo;
        part->m_strColumn = u"c";
        // Both datasets get a record of the part although its default bind names at most one, so
        // removal has to search the whole chain.
        for (Xe_DatasetComp* d : {top.GetDatasetComp(u"outer"), div.GetDatasetComp(u"inner")}) {
            Xe_BindInfo record;
            record.Target = part;
            record.CompProp = u"text";
            record.ColumnID = u"c";
            d->GetBindInfoList().Add(&record);
            // A second record with another target must survive, which shows that records are
            // removed by target and the list is not simply emptied.
            Xe_BindInfo other;
            other.Target = &top;
            other.CompProp = u"text";
            d->GetBindInfoList().Add(&other);
        }
        div.Hold(part, u"p");
        EXPECT_EQ(c.result, part->DestroyComponent());
        EXPECT_EQ(c.result ? 1 : 0, div.Reported((int)0x83b01022));
        if (c.result) {
            EXPECT_EQ("p", div.ArgOf((int)0x83b01022));
        }
        for (Xe_DatasetComp* d : {top.GetDatasetComp(u"outer"), div.GetDatasetComp(u"inner")}) {
            ASSERT_EQ(1, d->GetBindInfoList().Count());
            EXPECT_EQ(&top, d->GetBindInfoList()[0].Target);
        }
        // The part was destroyed directly, but div still lists it, so destroying it by id has to
        // succeed as well.
        EXPECT_EQ(1, div.DestroyComponent(Xe_WString(u"p")) >= 0);
    }
}

// Datasets with a DataObject are placed after the others: the document order bound, plain, third
// becomes plain, third, bound. Tags match without regard to case, and other elements are skipped.
TEST(FormDatasets, DocumentOrderChainAndRemoval) {
    EventForm top{u"top"};
    ASSERT_EQ(0, top.Build(Xe_WString(
                     u"<Window><Form Id=\"top\"><Datasets>"
                     u"<Dataset Id=\"bound\" DataObject=\"xml1\"/><Other Id=\"skip\"/>"
                     u"<Dataset Id=\"plain\"><Contents/></Dataset><dataset Id=\"third\"/>"
                     u"</Datasets></Form></Window>")));
    Xe_DatasetCompList& list = top.GetDatasetList();
    ASSERT_EQ(3, list.Count());
    EXPECT_EQ("plain", Text(list.GetItem(0)->Component.GetID()));
    EXPECT_EQ("third", Text(list.GetItem(1)->Component.GetID()));
    EXPECT_EQ("bound", Text(list.GetItem(2)->Component.GetID()));

    EventForm div{u"div", 1};
    div.Embed(&top);
    EXPECT_EQ(list.GetItem(0), div.GetDatasetComp(u"PLAIN"));
    EXPECT_EQ(list.GetItem(0), div.GetChildDataset(Xe_WString(u"plain")));
    EXPECT_EQ(nullptr, div.GetDatasetComp(u"none"));
    // Detaching through div takes the dataset out of the parent's list and hands the same object
    // to the caller, who must attach or free it.
    Xe_DatasetComp* detached = div.DetachDataset(Xe_WString(u"third"));
    ASSERT_NE(nullptr, detached);
    EXPECT_EQ(2, list.Count());
    EXPECT_EQ(0, div.AttachDataset(detached) >= 0 ? 0 : 1);
    EXPECT_EQ(detached, div.GetDatasetComp(u"third"));
    EXPECT_EQ(0, div.DeleteDataset(Xe_WString(u"bound")));
    // The count falls from 2 to 1, so the parent keeps only "plain": the reattached "third" went
    // into div's own list.
    EXPECT_EQ(1, list.Count());
    EXPECT_EQ(-1, div.DeleteDataset(Xe_WString(u"bound")));
    EXPECT_EQ(nullptr, div.DetachDataset(Xe_WString(u"bound")));
}

} // namespace

namespace {

// A design-time form that records the data and web-service objects it is told about.
class ObjectForm : public EventForm {
public:
    ObjectForm() : EventForm(u"f") { SetDesignTime(1); }
    // Records one line per object. Either pointer may be null: missing attributes give an empty id
    // and missing contents give "none".
    void CreateDataObjInfo(Xe_DataObject*, const Xe_NamedStrList* attributes,
                           const Xe_DOMElement* contents) override {
        made.push_back("data:" + Text(attributes ? attributes->Str(u"Id") : Xe_WString()) + ":" +
                       (contents ? Text(contents->GetTag()) : "none"));
    }
    void CreateWebSvcObjInfo(Xe_WebSvcObject*, const Xe_NamedStrList* attributes,
                             const Xe_DOMElement* contents) override {
        made.push_back("svc:" + Text(attributes ? attributes->Str(u"Id") : Xe_WString()) + ":" +
                       (contents ? Text(contents->GetTag()) : "none"));
    }
    std::vector<std::string> made;
};

// Contents are passed on only when they are the first child, so "b", whose Schema comes first, is
// recorded with "none". Each group takes only its own element: the DataObject among the
// ServiceObjects is ignored.
TEST(FormDataObjects, OnlyNamedChildrenAndLeadingContents) {
    ObjectForm form;
    ASSERT_EQ(0, form.Build(Xe_WString(
                     u"<Window><Form Id=\"f\"><DataObjects>"
                     u"<DataObject Id=\"a\"><Contents/></DataObject><Other Id=\"x\"/>"
                     u"<dataobject Id=\"b\"><Schema/><Contents/></dataobject>"
                     u"</DataObjects><ServiceObjects><ServiceObject Id=\"s\"><contents/>"
                     u"</ServiceObject><DataObject Id=\"y\"/></ServiceObjects></Form></Window>")));
    EXPECT_EQ(std::vector<std::string>(
                  {"data:a:Contents", "data:b:none", "svc:s:contents"}),
              form.made);
}

TEST(FormDataObjects, BindingAndRegExp) {
    EventForm form{u"f"};
    Xe_DatasetComp dataset;
    EXPECT_EQ((int)0x83b01527, form.AddBindDataObject(Xe_WString(u"none"), &dataset));
    EXPECT_EQ((int)0x83b01528, form.DeleteBindDataObject(Xe_WString(u"none"), &dataset));
    EXPECT_EQ("none", form.ArgOf((int)0x83b01527));
    EXPECT_EQ(-1, form.DeleteDataObject(Xe_WString(u"none")));
    form.SetDesignTime(1);
    // Cleared so that the empty list below covers only the design-time calls.
    form.codes.clear();
    EXPECT_EQ(0, form.AddBindDataObject(Xe_WString(u"none"), &dataset));
    EXPECT_EQ(0, form.DeleteBindDataObject(Xe_WString(u"none"), &dataset));
    EXPECT_TRUE(form.codes.empty());
    form.SetDesignTime(0);

    Xe_VariantList args;
    args.Add(Xe_Variant(u"a"));
    Xe_Variant result;
    ASSERT_EQ(0, form.CreateRegExp(&args, result));
    // The result holds a wrapper around the script object, so the expression is reached in two
    // steps and its type is checked by the cast.
    Xe_ObjectHolder* holder = result.GetObjectW();
    ASSERT_NE(nullptr, holder);
    auto* expression = dynamic_cast<Xe_RegExp_Object*>(holder->GetObjectW());
    ASSERT_NE(nullptr, expression);
    EXPECT_EQ("a", Text(expression->GetPattern()));
    EXPECT_FALSE(expression->IsGlobal());
    EXPECT_FALSE(expression->IsIgnoreCase());

    // Only the pattern was needed above. No argument and three arguments are both wrong counts,
    // and a null list is treated the same way.
    Xe_VariantList none, three;
    for (const char16_t* t : {u"a", u"g", u"x"}) three.Add(Xe_Variant(t));
    for (Xe_VariantList* wrong : {&none, &three}) {
        form.codes.clear();
        form.args.clear();
        EXPECT_EQ((int)0x83b01008, form.CreateRegExp(wrong, result));
        EXPECT_EQ("CreateRegExp", form.ArgOf((int)0x83b01008));
    }
    EXPECT_EQ((int)0x83b01008, form.CreateRegExp(nullptr, result));
}

} // namespace
