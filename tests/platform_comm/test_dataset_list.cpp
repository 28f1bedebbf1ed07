// A container's dataset components: lookup, load state, deletion order and views whose
// source goes first; the bind records of a dataset and of a data object.
#include <gtest/gtest.h>

#include "XePlatformLib/Xe_BindInfo.h"
#include "XePlatformLib/Xe_DatasetComp.h"

namespace {

// The component is made on the heap because the list it is added to takes it over; no test here
// deletes one itself.
Xe_DatasetComp* Make(const WCHAR* id, int typeCode = 1) {
    auto* d = new Xe_DatasetComp;
    d->SetID(id);
    d->DatasetTypeCode = typeCode;
    return d;
}

// A Filter view over the source, linked both ways as the form links them.
Xe_DatasetComp* MakeView(Xe_DatasetComp* source, const WCHAR* id) {
    Xe_DatasetComp* view = Make(id, 34);
    view->IsLogicalFlag = 1;
    // The view takes its source's name from GetID, so the source must have its id before this
    // call.
    view->DataObject = source->GetID();
    view->SourceDataset = source;
    view->SetBindDataset(source);
    Xe_BindInfo record;
    record.Target = view;
    record.IsDataset = 1;
    source->AddBind(record);
    return view;
}

// FindId and FindDataset give a position counted from 0, or -1 when there is no match, while
// GetItem gives nullptr. Case is ignored in the search, but the id itself keeps the case it was
// set with.
TEST(DatasetCompList, FindsByIdWithoutCaseAndByPointer) {
    Xe_DatasetCompList list;
    Xe_DatasetComp* a = Make(u"Orders");
    Xe_DatasetComp* b = Make(u"Lines");
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(b, list.GetItem(Xe_WString(u"LINES")));
    EXPECT_EQ(b, list.GetItem(u"lines"));
    EXPECT_EQ(0, list.FindId(u"orders"));
    EXPECT_EQ(-1, list.FindId(u"nope"));
    EXPECT_EQ(nullptr, list.GetItem(Xe_WString(u"nope")));
    EXPECT_EQ(1, list.FindDataset(b));
    EXPECT_EQ(-1, list.FindDataset(nullptr));
    EXPECT_EQ(u"Orders", std::u16string((const WCHAR*)a->GetID()));
}

TEST(DatasetCompList, LoadCompletedWaitsForAutoDatasets) {
    Xe_DatasetCompList list;
    Xe_DatasetComp* a = Make(u"a");
    Xe_DatasetComp* b = Make(u"b");
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(0, list.IsLoadCompleted());
    a->LoadedFlag = 1;
    // The second dataset is still not loaded. It stops counting because it is no longer automatic,
    // and the list is complete with the first one alone.
    b->Auto = 0;
    EXPECT_EQ(1, list.IsLoadCompleted());
}

TEST(DatasetCompList, DeleteOfAnUnknownIdChangesNothing) {
    Xe_DatasetCompList list;
    // An empty list and a list without that id answer with the same code.
    EXPECT_EQ((LONG)0x83b03006, list.Delete(u"a", 1));
    list.Add(Make(u"a"));
    EXPECT_EQ((LONG)0x83b03006, list.DeleteDataset(u"b"));
    EXPECT_EQ(1, list.Count());
    EXPECT_EQ(0, list.DeleteDataset(u"A"));
    EXPECT_EQ(0, list.Count());
}

TEST(DatasetCompList, ASourceDeletedBeforeItsViewLeavesTheViewNoLink) {
    Xe_DatasetCompList list;
    Xe_DatasetComp* source = Make(u"src");
    Xe_DatasetComp* view = MakeView(source, u"flt");
    list.Add(source);
    list.Add(view);
    ASSERT_EQ(0, list.DeleteDataset(u"src"));
    // Only the source has been destroyed, so the view can still be read. Both of its links must be
    // null by now, or its own deletion would follow a pointer to the destroyed source.
    EXPECT_EQ(nullptr, view->SourceDataset);
    EXPECT_EQ(nullptr, view->GetBindDataset());
    EXPECT_EQ(0, list.DeleteDataset(u"flt"));
}

TEST(DatasetCompList, ClearDestroysViewsBeforeTheirSources) {
    Xe_DatasetCompList list;
    Xe_DatasetComp* source = Make(u"src");
    Xe_DatasetComp* view = MakeView(source, u"grp");
    view->DatasetTypeCode = 35;
    list.Add(view);
    list.Add(source);
    // One view stands before the source and one after it, of types 35 and 34. Neither walking the
    // list forwards nor backwards would destroy both views first, so Clear has to choose by kind.
    list.Add(MakeView(source, u"flt"));
    list.Clear();
    EXPECT_EQ(0, list.Count());
}

TEST(BindRecords, AddKeepsDuplicatesAndDeleteTakesTheFirstOfThatTargetAndProperty) {
    Xe_DatasetComp dataset;
    // The address of an int will do as a target, since these calls compare it and send it nothing.
    int component = 0;
    Xe_BindInfo record;
    record.Target = &component;
    record.CompProp = u"Text";
    record.ColumnID = u"c1";
    EXPECT_EQ(0, dataset.AddBind(record));
    record.ColumnID = u"c2";
    // AddBind returns the position of the new record, so the second one for the same target and
    // property gets 1 and does not replace the first.
    EXPECT_EQ(1, dataset.AddBind(record));
    Xe_BindInfo probe;
    probe.Target = &component;
    probe.CompProp = u"TEXT";
    // The probe has no column, and the property differs in case. Target and property alone decide,
    // so the record at 0 with c1 goes and the one with c2 moves up.
    EXPECT_EQ(0, dataset.DeleteBind(probe));
    ASSERT_EQ(1, dataset.GetBindInfoList().Count());
    EXPECT_EQ(u"c2", std::u16string((const WCHAR*)dataset.GetBindInfoList()[0].ColumnID));
    probe.CompProp = u"Value";
    EXPECT_EQ(-1, dataset.DeleteBind(probe));
}

TEST(BindRecords, DataObjectRecordsCompareByDatasetThenText) {
    Xe_DatasetComp a, b;
    Xe_BindDSInfoList list;
    Xe_BindDSInfo r;
    r.Target = &a;
    list.Add(&r);
    // The same record object is changed and added again. That works because the list keeps its own
    // copy, as the different targets at 0 and 1 show below.
    r.Target = &b;
    list.Add(&r);
    ASSERT_EQ(2, list.Count());
    Xe_BindDSInfo probe;
    probe.Target = &b;
    EXPECT_EQ(0, probe.Compare(list.GetSafeItem(1)));
    EXPECT_NE(0, probe.Compare(list.GetSafeItem(0)));
    EXPECT_EQ(1, list.Delete(&probe));
    EXPECT_EQ(&a, list[0].Target);
    // A position past the end gives a record without a target and not a failure.
    EXPECT_EQ(nullptr, list[5].Target);
    Xe_BindDSInfoList copy;
    EXPECT_EQ(1, copy.Assign(&list));
}

} // namespace
