// Forms on two user-interface threads make components of every class at once: each
// table of the library is sorted once, and both threads find the same rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "components/XeMultiLineTab/XeMultiLineTabPage.h"
#include "components/XeTab/XeTabPage.h"
#include "components/XeButton/Xe_Button.h"
#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "components/XeCheckBox/Xe_CheckBox.h"
#include "components/XeColorDialog/Xe_ColorDialog.h"
#include "components/XeFile/Xe_ComFile.h"
#include "components/XeDiv/Xe_Div.h"
#include "components/XeEdit/Xe_Edit.h"
#include "components/XeImage/Xe_Image.h"
#include "components/XeFileDialog/Xe_FileDialog.h"
#include "components/XeListBox/Xe_ListBox.h"
#include "components/XeMaskEdit/Xe_MaskEdit.h"
#include "components/XePie/Xe_Pie.h"
#include "components/XeMultiLineTab/Xe_MultiLineTab.h"
#include "components/XePopupDiv/Xe_PopupDiv.h"
#include "components/XeProgressBar/Xe_ProgressBar.h"
#include "components/XeRadio/Xe_Radio.h"
#include "components/XeShape/Xe_Shape.h"
#include "components/XeSign/Xe_Sign.h"
#include "components/XeSpin/Xe_Spin.h"
#include "components/XeCombo/Xe_Combo.h"
#include "components/XeSplit/Xe_Split.h"
#include "components/XeSplit/Xe_SplitJoint.h"
#include "components/XeStatic/Xe_Static.h"
#include "components/XeTab/Xe_Tab.h"
#include "components/XeTextArea/Xe_TextArea.h"
#include "table_fixtures.h"

namespace {

using xecomtest::U8;

// Every class of the library with member tables.
const std::vector<std::function<Xe_Component*()>>& Classes() {
    static const std::vector<std::function<Xe_Component*()>> classes = {
        [] { return new Xe_Div; },          [] { return new Xe_PopupDiv; },
        [] { return new Xe_Tab; },          [] { return new XeTabPage; },
        [] { return new Xe_MultiLineTab; }, [] { return new XeMultiLineTabPage; },
        [] { return new Xe_Shape; },        [] { return new Xe_Edit; },
        [] { return new Xe_Split; },        [] { return new Xe_SplitJoint; },
        [] { return new Xe_Button; },       [] { return new Xe_CheckBox; },
        [] { return new Xe_ProgressBar; },  [] { return new Xe_CalendarEx; },
        [] { return new Xe_Sign; },         [] { return new Xe_Static; },
        [] { return new Xe_Pie; },          [] { return new Xe_Radio; },
        [] { return new Xe_Spin; },         [] { return new Xe_Combo; },
        [] { return new Xe_MaskEdit; },     [] { return new Xe_ComFile; },
        [] { return new Xe_Image; },
        [] { return new Xe_FileDialog; },   [] { return new Xe_ColorDialog; },
        [] { return new Xe_ListBox; },
        [] { return new Xe_TextArea; },
    };
    return classes;
}

// What one thread found: for each class, the row of each asked name (or null), and
// how many rows of its tables their own name did not find.
struct Found {
    std::vector<const void*> rows;
    int lost = 0;
};

const WCHAR* const kAsked[] = {u"Left",     u"LEFT",      u"ID",        u"OnClick",
                               u"oninit",   u"GetType",   u"SetFont",   u"Click",
                               u"Contents", u"keephoriz", u"tabcount",  u"TrackPopup",
                               u"Lef",      u"OnCloseUp", u"OnHScroll", u"WorkArea"};

template <class Row, class Find> int Lost(const Row* rows, int count, Find find) {
    int lost = 0;
    for (int i = 0; i < count; ++i) lost += find(rows[i].name) != &rows[i];
    return lost;
}

Found Use(std::latch& start) {
    Found found;
    // Made first, so that both threads reach the first lookups together.
    std::vector<std::unique_ptr<Xe_Component>> made;
    for (const auto& make : Classes()) made.emplace_back(make());
    start.arrive_and_wait();
    for (const std::unique_ptr<Xe_Component>& c : made) {
        for (const WCHAR* name : kAsked) {
            found.rows.push_back(c->FindObjPropInfo(name));
            found.rows.push_back(c->FindObjMethodInfo(name));
            found.rows.push_back(c->FindObjEventInfo(name));
        }
        found.lost += Lost(c->GetObjPropertyMap(), c->GetObjPropMapCount(),
                           [&](const WCHAR* n) { return c->FindObjPropInfo(n); });
        found.lost += Lost(c->GetObjMethodMap(), c->GetObjMethodMapCount(),
                           [&](const WCHAR* n) { return c->FindObjMethodInfo(n); });
        found.lost += Lost(c->GetObjEventMap(), c->GetObjEventMapCount(),
                           [&](const WCHAR* n) { return c->FindObjEventInfo(n); });
    }
    return found;
}

// The race in a fresh process, where no table was used before; each fault is told
// on the error stream and counted in the exit code.
int Race() {
    int faults = 0;
    auto fault = [&](const std::string& what) {
        std::fprintf(stderr, "fault: %s\n", what.c_str());
        ++faults;
    };
    for (const Xe_ComTableInfo* table : Xe_ComTableInfo::All())
        if (table->SortCount() != 0) fault(std::string("used before the race: ") + table->Owner());

    // Two threads are the case; more of them make the first uses meet more often.
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<Found> found(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { found[i] = Use(start); });
    for (std::thread& t : threads) t.join();
    const Found& first = found[0];

    for (const Xe_ComTableInfo* table : Xe_ComTableInfo::All())
        if (table->SortCount() != 1)
            fault(std::string(table->Owner()) + " sorted " + std::to_string(table->SortCount()) +
                  " times");
    for (const Found& other : found) {
        if (other.rows != first.rows) fault("the threads found different rows");
        if (other.lost) fault("rows their own name does not find");
    }
    // And as one thread alone finds them afterwards.
    std::latch alone(1);
    const Found after = Use(alone);
    if (after.rows != first.rows) fault("found otherwise after the race");
    if (after.lost) fault("rows lost after the race");
    return faults;
}

TEST(TableThreadsDeathTest, TwoThreadsSortEachTableOnceAndAgree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(Race()), testing::ExitedWithCode(0), "");
}

} // namespace
