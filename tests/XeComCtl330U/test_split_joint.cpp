// Splitter joints on a form built from its document: binding the bars their ids name,
// the limits of a joint between two bars, bars and joints following one another in a
// drag, script refusals, bars and joints destroyed while the others stay, and the pause
// before a dragged joint takes its place.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "split_fixtures.h"

namespace {

using namespace splittest;

const int kRefusedNow = (int)0x83b01030;
const int kNoComponent = (int)0x83b03005;
const int kWarning = (int)0x83b06000;

// A joint at 200,100 (6 by 6) where four bars meet: L and R move vertically, T and B
// horizontally. Extra attributes go to the joint.
std::u16string Cross(const std::u16string& jointAttributes = u"",
                     const std::u16string& ids = u"JointLeft='L' JointRight='R' JointTop='T' "
                                                 u"JointBottom='B'") {
    return u"<XeSplit Id='L' Direct='VERT' Left='0' Top='100' Width='200' Height='6'/>"
           u"<XeSplit Id='R' Direct='VERT' Left='206' Top='100' Width='294' Height='6'/>"
           u"<XeSplit Id='T' Left='200' Top='0' Width='6' Height='100'/>"
           u"<XeSplit Id='B' Left='200' Top='106' Width='6' Height='294'/>"
           u"<XeSplitJoint Id='J' Left='200' Top='100' Width='6' Height='6' " +
           ids + u" " + jointAttributes + u"/>";
}

using SplitJoint = SplitOnForm;

TEST_F(SplitJoint, AJointBetweenALeftAndARightBarOnlyMovesVertically) {
    ASSERT_EQ(0, form->Build(Cross(u"", u"JointLeft='L' JointRight='R'")));
    Xe_SplitJoint* joint = Joint(u"J");
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(Bar(u"L"), joint->BoundBar(XE_SPLIT_LEFT));
    EXPECT_EQ(Bar(u"R"), joint->BoundBar(XE_SPLIT_RIGHT));
    EXPECT_EQ(nullptr, joint->BoundBar(XE_SPLIT_TOP));

    const POINT start = Screen(joint, 3, 3);
    xeport::InputMouseMove(start.x, start.y);
    Pump();
    EXPECT_EQ(32645u, xeport::CursorResourceId(GetCursor())); // north-south
    Press(joint, 3, 3);
    MoveBy(start, 30, 20);
    WithClockRunning([&] { Release(); });
    EXPECT_EQ("200,120,206,126", Text(joint->GetRect()));
    // The bars keep their far ends and meet the joint where it went.
    EXPECT_EQ("0,120,200,126", Text(RectOf(u"L")));
    EXPECT_EQ("206,120,500,126", Text(RectOf(u"R")));
    EXPECT_EQ(0, form->Count(kNoComponent));
}

TEST_F(SplitJoint, DraggingABarMovesTheJointAndTheBarOppositeAndStretchesTheOthers) {
    ASSERT_EQ(0, form->Build(Cross(u"OnMove='jmove'")));
    Xe_Split* left = Bar(u"L");
    ASSERT_NE(nullptr, left);
    ASSERT_EQ(0, Put(left, u"MoveOnDrag", u"TRUE"));
    const POINT start = Screen(left, 50, 3);
    Press(left, 50, 3);
    MoveBy(start, 0, 20);
    EXPECT_EQ("200,120,206,126", Text(RectOf(u"J")));
    EXPECT_EQ("206,120,500,126", Text(RectOf(u"R")));
    EXPECT_EQ("200,0,206,120", Text(RectOf(u"T")));
    EXPECT_EQ("200,126,206,400", Text(RectOf(u"B")));
    Release();
    EXPECT_EQ("0,120,200,126", Text(RectOf(u"L")));
    EXPECT_EQ("200,120,206,126", Text(RectOf(u"J")));
    EXPECT_EQ((std::vector<std::string>{"jmove(203,103,203,123)"}), host.Of("jmove"));
    // Nothing is left dragging.
    for (const char16_t* id : {u"L", u"R", u"T", u"B"}) EXPECT_FALSE(Bar(id)->IsSplitDragging());
    EXPECT_FALSE(Joint(u"J")->IsSplitDragging());
}

TEST_F(SplitJoint, AJointWhoseCanMoveAnswersZeroStaysAtTheEndOfItsDrag) {
    ASSERT_EQ(0, form->Build(Cross(u"CanMove='jcan' OnEndMove='jend'")));
    Xe_SplitJoint* joint = Joint(u"J");
    ASSERT_NE(nullptr, joint);
    host.answers["jcan"] = u"0";
    Drag(joint, 3, 3, {{10, 10}, {20, 20}});
    EXPECT_EQ("200,100,206,106", Text(joint->GetRect()));
    for (const char16_t* id : {u"L", u"R", u"T", u"B"}) {
        SCOPED_TRACE(U8(id));
        EXPECT_FALSE(Bar(id)->IsSplitDragging());
    }
    EXPECT_EQ("0,100,200,106", Text(RectOf(u"L")));
    EXPECT_EQ("200,0,206,100", Text(RectOf(u"T")));
    EXPECT_EQ((std::vector<std::string>{"jcan(203,103,223,123)"}), host.Of("jcan"));
    EXPECT_EQ((std::vector<std::string>{"jend(223,123,0,0)"}), host.Of("jend"));

    // Answered otherwise, the joint and its four bars go there.
    host.answers.clear();
    Press(joint, 3, 3);
    MoveBy(Screen(joint, 3, 3), 20, 20);
    WithClockRunning([&] { Release(); });
    EXPECT_EQ("220,120,226,126", Text(joint->GetRect()));
    EXPECT_EQ("0,120,220,126", Text(RectOf(u"L")));
    EXPECT_EQ("226,120,500,126", Text(RectOf(u"R")));
    EXPECT_EQ("220,0,226,120", Text(RectOf(u"T")));
    EXPECT_EQ("220,126,226,400", Text(RectOf(u"B")));
}

TEST_F(SplitJoint, ABarOfTheOtherDirectionBindsWithAWarningAndAnUnknownIdIsRefused) {
    ASSERT_EQ(0, form->Build(Cross(u"", u"")));
    Xe_SplitJoint* joint = Joint(u"J");
    ASSERT_NE(nullptr, joint);
    // L moves vertically: a top bar should not.
    EXPECT_EQ(0, Put(joint, u"JointTop", u"L"));
    EXPECT_EQ(Bar(u"L"), joint->BoundBar(XE_SPLIT_TOP));
    EXPECT_EQ(0, Bar(u"L")->FindJointBinding(joint));
    const Reported* warning = form->First(kWarning);
    ASSERT_NE(nullptr, warning);
    EXPECT_EQ((std::vector<std::string>{"J", "Warning : JointTop may be setted to bind with split "
                                             "that might not be placed Top of Joint or not set "
                                             "\"direct\" property to HORZ."}),
              warning->args);
    // A bar where it belongs binds without a word.
    form->reports.clear();
    EXPECT_EQ(0, Put(joint, u"JointBottom", u"B"));
    EXPECT_TRUE(form->reports.empty());

    EXPECT_EQ(kRefusedNow, Put(joint, u"JointRight", u"nobody"));
    EXPECT_EQ("nobody", U8(Prop(joint, u"JointRight")));
    EXPECT_EQ(nullptr, joint->BoundBar(XE_SPLIT_RIGHT));
    ASSERT_NE(nullptr, form->First(kNoComponent));
    EXPECT_EQ((std::vector<std::string>{"nobody"}), form->First(kNoComponent)->args);
    ASSERT_NE(nullptr, form->First(kRefusedNow));
    EXPECT_EQ((std::vector<std::string>{"J", "JointRight"}), form->First(kRefusedNow)->args);

    // Another id lets the old bar go.
    EXPECT_EQ(0, Put(joint, u"JointTop", u"T"));
    EXPECT_EQ(Bar(u"T"), joint->BoundBar(XE_SPLIT_TOP));
    EXPECT_EQ(-1, Bar(u"L")->FindJointBinding(joint));
}

TEST_F(SplitJoint, ADestroyedBarLeavesItsIdAndANewBarOfThatIdBindsAgain) {
    ASSERT_EQ(0, form->Build(Cross()));
    Xe_SplitJoint* joint = Joint(u"J");
    ASSERT_NE(nullptr, joint);
    ASSERT_EQ(0, form->DestroyComponent(Xe_WString(u"L")));
    EXPECT_EQ(nullptr, joint->BoundBar(XE_SPLIT_LEFT));
    EXPECT_EQ("L", U8(Prop(joint, u"JointLeft")));
    // The joint still drags with the bars it has.
    Press(joint, 3, 3);
    MoveBy(Screen(joint, 3, 3), 0, 10);
    WithClockRunning([&] { Release(); });
    EXPECT_EQ("200,110,206,116", Text(joint->GetRect()));

    // As the script's Create makes it.
    Xe_VariantList args;
    args.Add(Xe_Variant(u"XeSplit"));
    args.Add(Xe_Variant(u"L"));
    args.Add(Xe_Variant(u"Direct='VERT' Left='0' Top='110' Width='200' Height='6' "
                        u"MoveOnDrag='TRUE'"));
    Xe_Variant created;
    ASSERT_EQ(0, form->Create(&args, created));
    Xe_Split* fresh = Bar(u"L");
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(fresh, joint->BoundBar(XE_SPLIT_LEFT));
    EXPECT_EQ(0, fresh->FindJointBinding(joint));
    Drag(fresh, 50, 3, {{0, 10}});
    EXPECT_EQ("200,120,206,126", Text(joint->GetRect()));
    EXPECT_EQ("206,120,500,126", Text(RectOf(u"R")));
}

TEST_F(SplitJoint, BarsOfADestroyedJointNoLongerReachIt) {
    ASSERT_EQ(0, form->Build(Cross()));
    for (const char16_t* id : {u"L", u"R", u"T", u"B"})
        ASSERT_EQ(1, Bar(id)->GetJointBindingCount());
    ASSERT_EQ(0, form->DestroyComponent(Xe_WString(u"J")));
    for (const char16_t* id : {u"L", u"R", u"T", u"B"}) {
        SCOPED_TRACE(U8(id));
        EXPECT_EQ(0, Bar(id)->GetJointBindingCount());
    }
    // Each bar drags alone now, with MoveOnDrag and without it, and by script.
    Xe_Split* left = Bar(u"L");
    ASSERT_EQ(0, Put(left, u"MoveOnDrag", u"TRUE"));
    Drag(left, 50, 3, {{0, 15}});
    EXPECT_EQ("0,115,200,121", Text(left->GetRect()));
    Drag(Bar(u"T"), 3, 50, {{12, 0}});
    EXPECT_EQ("212,0,218,100", Text(RectOf(u"T")));
    ASSERT_EQ(0, Put(Bar(u"R"), u"Top", u"300"));
    EXPECT_EQ("206,300,500,306", Text(RectOf(u"R")));
    EXPECT_EQ("200,106,206,400", Text(RectOf(u"B")));
}

// A joint dragged by itself waits 30 ms of the clock before it takes its place.
TEST_F(SplitJoint, ADraggedJointTakesItsPlaceThirtyMillisecondsAfterTheRelease) {
    ASSERT_EQ(0, form->Build(Cross(u"OnMove='jmove'")));
    Xe_SplitJoint* joint = Joint(u"J");
    ASSERT_NE(nullptr, joint);
    std::atomic<bool> asked{false}, moved{false}, released{false};
    uint64_t askedAt = 0, movedAt = 0;
    host.onEvent = [&](const std::string& function) {
        if (function != "jmove") return;
        askedAt = xeport::ClockTickMs();
        asked = true;
    };
    form->onMove = [&](const std::string& id, const RECT&) {
        if (id != "J") return;
        movedAt = xeport::ClockTickMs();
        moved = true;
    };
    Press(joint, 3, 3);
    MoveBy(Screen(joint, 3, 3), 0, 10);
    // The clock moves only from the moment the move was asked for, a millisecond at a
    // time, until the joint has moved.
    std::thread clock([&] {
        while (!moved.load() && !released.load()) {
            if (asked.load()) xeport::ClockAdvance(1);
            std::this_thread::yield();
        }
    });
    Release();
    released = true;
    clock.join();
    ASSERT_TRUE(asked.load());
    ASSERT_TRUE(moved.load());
    EXPECT_GE(movedAt - askedAt, 30u);
    EXPECT_EQ("200,110,206,116", Text(joint->GetRect()));
}

} // namespace
