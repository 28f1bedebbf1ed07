// The splitters' members without a window: their tables, the switches and limits they
// accept, the contents of a bar, what they write back to the form's document, and the
// arithmetic of the records that tie a bar to a joint.
#include <gtest/gtest.h>
#include <xeport/user.h>

#include <algorithm>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_Registry.h"
#include "components/XeSplit/Xe_Split.h"
#include "components/XeSplit/Xe_SplitJoint.h"
#include "table_fixtures.h"

namespace {

using xecomtest::ReportForm;
using xecomtest::U8;

// kBadArgument and kBadContents are checked twice below, as the value a setter returns and as the
// code of a report to the form. kBadXml and kWarning are looked for only among the reports: the
// setter then returns kBadContents or 0.
const int kBadArgument = (int)0x83b01008;
const int kBadContents = (int)0x83b01032;
const int kBadXml = (int)0x83b03001;
const int kWarning = (int)0x83b06000;
// Relative to the current user's root. SplitLimits writes DisableWarning under this key and
// deletes it when it is done.
const char16_t* const kSettings =
    u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings";

// A splitter of a form without a window, past its creation: setters act as at run
// time (or in design mode).
template <class T> struct Made {
    // Declared before part because the constructor hands its address to part. Members are
    // destroyed in reverse order, so the splitter goes first and the form is still there while it
    // does.
    ReportForm form;
    T part;
    // The three calls go from tying the splitter to its form, through creation with an empty
    // attribute list, to SetInit(0), which closes the creation phase. The design argument is
    // passed straight on to CreateComponent; the tests of limits and of the writer pass 1 there.
    // The id s1 given here is the name that reports carry as their first argument.
    explicit Made(int design = 0) {
        part.InitObject(&form, Xe_WString(u"split"));
        Xe_NamedStrList none;
        part.CreateComponent(Xe_WString(u"s1"), &none, nullptr, 10, design);
        part.SetInit(0);
    }
    // A failed read is recorded with the property's name but does not end the test, so the
    // comparison in the caller still runs and may add a second failure.
    std::string Get(const char16_t* name) {
        Xe_Variant v;
        EXPECT_EQ(0, part.GetProperty(Xe_WString(name), nullptr, v)) << U8(name);
        return U8(v.ToString());
    }
    // Hands back the setter's code without checking it, since several tests expect a refusal here.
    LONG Set(const char16_t* name, const char16_t* value) {
        return part.SetProperty(Xe_WString(name), nullptr, Xe_Variant(value));
    }
    // What the component writes for the form's document, "name=value" in order.
    std::vector<std::string> Written() {
        Xe_NamedStrList attributes;
        // The list keeps the order in which the component adds its values, and the tests compare
        // whole vectors, so a change in the writer's order fails them as much as a missing value.
        part.ReqCache(attributes);
        std::vector<std::string> out;
        for (int i = 0; i < attributes.Count(); ++i)
            out.push_back(U8(attributes.Id(i)) + "=" + U8(attributes.Str(i)));
        return out;
    }
};

// Both objects are only constructed, with no form, InitObject or CreateComponent. The table
// lookups, and the SetFocus call at the end, therefore have to work on a bare component.
TEST(SplitTables, BothClassesPublishTheirRowsAndTheStockMethodsAnswer) {
    Xe_Split bar;
    Xe_SplitJoint joint;
    // The casts give both list elements the same type; from two different pointer types the loop
    // could not deduce its initializer list.
    for (Xe_Component* c : {(Xe_Component*)&bar, (Xe_Component*)&joint}) {
        // The totals are equal although the rows are not: Contents belongs to the bar alone and
        // JointLeft to the joint alone. A row added to either class has to be counted here.
        EXPECT_EQ(25, c->GetObjPropMapCount());
        EXPECT_EQ(5, c->GetObjMethodMapCount());
        EXPECT_EQ(13, c->GetObjEventMapCount());
    }
    struct Row {
        Xe_Component* owner;
        const char16_t* name;
        int kind;
        // Holds the accepted words, separated by commas, for Border and Direct, and the component
        // type XeSplit for the properties that name a bar. The other rows expect it empty.
        const char* choices;
        const char* defaultText;
        const char* description;
        int group;
    } rows[] = {
        {&bar, u"Border", 15, "None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", "Default",
         "Border Property", 2},
        {&joint, u"Border", 15, "None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", "Default",
         "Border Property", 2},
        {&bar, u"MoveOnDrag", 2, "", "FALSE", "MoveOnDrag Property", 1},
        {&bar, u"Direct", 15, "HORZ,VERT", "HORZ", "Direct Property", 1},
        {&bar, u"MinPos", 0, "", "0", "MinPos Property", 1},
        {&bar, u"MaxPos", 0, "", "-1", "MaxPos Property", 1},
        {&bar, u"Contents", 10, "", "", "Contents Property", 1},
        {&bar, u"Left", 0, "", "0", "LEFT Property", 3},
        {&joint, u"Visible", 2, "", "TRUE", "VISIBLE Property", 1},
        {&joint, u"BkColor", 7, "", "-1", "BkColor Property", 2},
        {&joint, u"BorderColor", 7, "", "black", "BorderColor Property", 2},
        {&joint, u"Style", 21, "", "", "Style Property", 2},
        {&joint, u"JointLeft", 26, "XeSplit", "", "JointLeft Property", 1},
        {&joint, u"JointBottom", 26, "XeSplit", "", "JointBottom Property", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(U8(r.name));
        const _EXPR_OBJPROP_INFO* row = r.owner->FindObjPropInfo(Xe_WString(r.name));
        // An assertion rather than an expectation, because the row is dereferenced next. A missing
        // name ends the whole test, not just this turn of the loop.
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(r.kind, row->valueKind);
        EXPECT_EQ(r.choices, U8(row->choices));
        EXPECT_EQ(r.defaultText, U8(row->defaultText));
        EXPECT_EQ(r.description, U8(row->description));
        EXPECT_EQ(r.group, row->group);
        EXPECT_NE(nullptr, row->getter);
        EXPECT_NE(nullptr, row->setter);
    }
    // A lookup sees only the class's own table: a name that the other class publishes gives null,
    // as does Text, which the bar does not have.
    EXPECT_EQ(nullptr, joint.FindObjPropInfo(Xe_WString(u"Contents")));
    EXPECT_EQ(nullptr, bar.FindObjPropInfo(Xe_WString(u"JointLeft")));
    EXPECT_EQ(nullptr, bar.FindObjPropInfo(Xe_WString(u"Text")));

    // The events of both, by id; the two differ in two argument counts.
    struct Event {
        const char16_t* name;
        // The counts differ for OnMouseUp, 3 for the bar and 2 for the joint, and for OnMouseOut,
        // 0 and 2. They are compared with argWord as stored, which is not the number of names in
        // the usage text: OnMoving has 2 there while its usage lists obj and four values.
        int id, barArgs, jointArgs;
    } events[] = {{u"CanMove", 104, 2, 2},      {u"OnBeginMove", 100, 3, 3},
                  {u"OnEndMove", 101, 2, 2},    {u"OnMoving", 102, 2, 2},
                  {u"OnMove", 99924, 2, 2},     {u"OnMouseUp", 99919, 3, 2},
                  {u"OnMouseOut", 99932, 0, 2}, {u"OnRButtonDown", 99926, 2, 2}};
    for (const Event& e : events) {
        SCOPED_TRACE(U8(e.name));
        const _EXPR_OBJEVENT_INFO* b = bar.FindObjEventInfo(Xe_WString(e.name));
        const _EXPR_OBJEVENT_INFO* j = joint.FindObjEventInfo(Xe_WString(e.name));
        ASSERT_NE(nullptr, b);
        ASSERT_NE(nullptr, j);
        EXPECT_EQ(e.id, b->eventNo);
        EXPECT_EQ(e.id, j->eventNo);
        EXPECT_EQ(e.barArgs, b->argWord);
        EXPECT_EQ(e.jointArgs, j->argWord);
    }
    EXPECT_EQ("OnMoving(obj, nHPos, nVPos, nHDelta, nVDelta)",
              U8(joint.FindObjEventInfo(Xe_WString(u"OnMoving"))->usage));

    // Click takes a point; SetFocus has no row of its own but the stock row answers.
    const _EXPR_OBJMETHOD_INFO* click = bar.FindObjMethodInfo(Xe_WString(u"Click"));
    ASSERT_NE(nullptr, click);
    EXPECT_EQ(2, click->argCount);
    EXPECT_EQ("Click(nXPos,nYPos)", U8(click->usage));
    // A null row does not mean the call is refused. CallMethod still returns 0 for this name, so
    // code that wants to know whether a method can be called must not decide by the table alone.
    EXPECT_EQ(nullptr, bar.FindObjMethodInfo(Xe_WString(u"SetFocus")));
    Xe_Variant result;
    EXPECT_EQ(0, bar.CallMethod(Xe_WString(u"SetFocus"), nullptr, result));
}

TEST(SplitSwitches, MoveOnDragAndDirectReadTheirWords) {
    // One splitter serves all the cases, and the expected readings alternate. Each FALSE or HORZ
    // follows a TRUE or VERT, which shows that an unknown word such as yes or VERTICAL is accepted
    // with 0 and switches the property back, instead of leaving the earlier value.
    Made<Xe_Split> made;
    struct Case {
        const char16_t* property;
        const char16_t* value;
        const char* reads;
    } cases[] = {
        {u"MoveOnDrag", u"1", "TRUE"},    {u"MoveOnDrag", u"yes", "FALSE"},
        {u"MoveOnDrag", u"true", "TRUE"}, {u"MoveOnDrag", u"on", "FALSE"},
        {u"MoveOnDrag", u"TRUE", "TRUE"}, {u"MoveOnDrag", u"0", "FALSE"},
        {u"Direct", u"vert", "VERT"},     {u"Direct", u"VERTICAL", "HORZ"},
        {u"Direct", u"VERT", "VERT"},     {u"Direct", u"", "HORZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.property) + "=" + U8(c.value));
        EXPECT_EQ(0, made.Set(c.property, c.value));
        EXPECT_EQ(c.reads, made.Get(c.property));
    }
}

TEST(SplitLimits, NegativeLimitsAreRefusedAndCrossedOnesWarnOnlyInDesignMode) {
    struct Case {
        const char* what;
        int design, log;
        DWORD silenced;
        // Two warnings need all three conditions together: design mode, system-log mode and
        // DisableWarning at 0. Each of the last three rows changes one of them and expects none.
        int warnings;
    } cases[] = {
        {"design mode, system log", 1, 1, 0, 2},
        {"silenced by the setting", 1, 1, 1, 0},
        {"at run time", 0, 1, 0, 0},
        {"outside system-log mode", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The setting is stored before the splitter exists, so it is in place whenever the
            // splitter reads it. Each row writes its own value, which keeps the 1 of the second
            // row from silencing the rows after it.
            CRegistry key;
            ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, kSettings));
            ASSERT_TRUE(key.SetValue(u"DisableWarning", c.silenced));
        }
        // A new splitter and form for each row, so the limits start from their defaults and the
        // reports counted below come from this row only.
        Made<Xe_Split> made(c.design);
        made.form.log = c.log;
        // A refused value leaves the property as it was, hence the defaults 0 and -1 read back
        // next. For MaxPos the value tried is -2, because -1 is its own default.
        EXPECT_EQ(kBadArgument, made.Set(u"MinPos", u"-1"));
        EXPECT_EQ(kBadArgument, made.Set(u"MaxPos", u"-2"));
        EXPECT_EQ("0", made.Get(u"MinPos"));
        EXPECT_EQ("-1", made.Get(u"MaxPos"));
        // Crossed limits are taken, with a warning each way.
        EXPECT_EQ(0, made.Set(u"MaxPos", u"100"));
        // With MaxPos at 100, a MinPos of 150 crosses it and gives the first warning. The 120 that
        // follows is still below 150 and gives the second. Neither value is clamped or swapped:
        // 150 and 120 read back as given. Setting MaxPos to 100 warned of nothing, as MinPos was
        // still 0.
        EXPECT_EQ(0, made.Set(u"MinPos", u"150"));
        EXPECT_EQ(0, made.Set(u"MaxPos", u"120"));
        EXPECT_EQ("150", made.Get(u"MinPos"));
        EXPECT_EQ("120", made.Get(u"MaxPos"));
        std::vector<std::string> texts;
        // The two refusals above may be in the same list, so reports are picked by code. In a
        // warning, argument 0 is the component's id and argument 1 the text.
        for (const auto& r : made.form.reports)
            if (r.code == kWarning) texts.push_back(r.args.at(1));
        // Has to stop the test on a mismatch, since the texts are indexed next.
        ASSERT_EQ((size_t)c.warnings, texts.size());
        if (c.warnings) {
            EXPECT_EQ("Warning : MinPos have to smaller value then MaxPos.", texts[0]);
            EXPECT_EQ("Warning : MaxPos have to larger value then MinPos.", texts[1]);
            EXPECT_EQ("s1", made.form.reports.back().args.at(0));
        }
        // Refusals depend on system-log mode alone: both are reported at run time and with
        // warnings silenced. Outside that mode the setter still returns kBadArgument, and only the
        // report is left out.
        EXPECT_EQ(c.log ? 2 : 0,
                  (int)std::count_if(made.form.reports.begin(), made.form.reports.end(),
                                     [](const auto& r) { return r.code == kBadArgument; }));
    }
    // The registry outlives the test, so the value is removed and later tests do not run with a
    // setting made here.
    CRegistry key;
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, kSettings));
    key.DeleteValue(u"DisableWarning");
}

TEST(SplitContents, BadTextKeepsTheContentsAndEmptyTextClearsThem) {
    Made<Xe_Split> made;
    const char16_t* good = u"<Contents><LeftOrTop><Bind CompID='a' Offset='5'/></LeftOrTop>"
                           u"</Contents>";
    ASSERT_EQ(0, made.Set(u"Contents", good));
    // What the getter returns is not the text that was set: CompID was given in single quotes and
    // comes back in double ones. The comparisons after a refusal therefore use this string and not
    // the input.
    const std::string kept = made.Get(u"Contents");
    EXPECT_NE(std::string::npos, kept.find("CompID=\"a\"")) << kept;

    for (const char16_t* bad : {u"<Contents><LeftOrTop></Contents>", u"<a></b>"}) {
        SCOPED_TRACE(U8(bad));
        // Each bad text must add exactly two reports, and they are read by index, so those of the
        // previous text have to go first.
        made.form.reports.clear();
        EXPECT_EQ(kBadContents, made.Set(u"Contents", bad));
        EXPECT_EQ(kept, made.Get(u"Contents"));
        // The order matters too: first the XML error, carrying the rejected text, then the refusal
        // of the property, carrying the component's id. The setter returns the second code.
        ASSERT_EQ(2u, made.form.reports.size());
        EXPECT_EQ(kBadXml, made.form.reports[0].code);
        EXPECT_EQ(U8(bad), made.form.reports[0].args.at(0));
        EXPECT_EQ(kBadContents, made.form.reports[1].code);
        EXPECT_EQ("s1", made.form.reports[1].args.at(0));
    }
    EXPECT_EQ(0, made.Set(u"Contents", u""));
    EXPECT_EQ("", made.Get(u"Contents"));
}

TEST(SplitWriter, OnlyTheSplittersOwnValuesAreWrittenBesideTheCommonOnes) {
    // In design mode, where no limit moves the splitter.
    Made<Xe_Split> bar(1);
    // The position 0,0 does not show up in the written list; the size 5 by 100 does.
    bar.part.MoveWindow(0, 0, 5, 100);
    // Defaults throughout: the common writer's size only.
    EXPECT_EQ((std::vector<std::string>{"Width=5", "Height=100"}), bar.Written());

    // The table's own rows at other values than their defaults are not written.
    ASSERT_EQ(0, bar.Set(u"Border", u"flat"));
    ASSERT_EQ(0, bar.Set(u"MoveOnDrag", u"1"));
    ASSERT_EQ(0, bar.Set(u"Direct", u"vert"));
    ASSERT_EQ(0, bar.Set(u"MinPos", u"7"));
    ASSERT_EQ(0, bar.Set(u"MaxPos", u"300"));
    ASSERT_EQ(0, bar.Set(u"Redraw", u"false"));
    // Six values were set and five appear: Redraw is left out. Values are written in the
    // property's own spelling and not as typed, so flat becomes Flat, 1 becomes TRUE and vert
    // becomes VERT.
    EXPECT_EQ((std::vector<std::string>{"Width=5", "Height=100", "Border=Flat", "MoveOnDrag=TRUE",
                                        "Direct=VERT", "MinPos=7", "MaxPos=300"}),
              bar.Written());
    struct Case {
        const char16_t* border;
        const char* written; // empty: not written
    } borders[] = {{u"NONE", "None"},
                   {u"Sunken", "Sunken"},
                   {u"raised", "Raised"},
                   {u"SunkenEdge", "SunkenEdge"},
                   {u"RAISEDEDGE", "RaisedEdge"},
                   {u"Default", ""},
                   {u"bogus", ""}};
    // Border words are matched without regard to case and written in one spelling. Default and a
    // word that is not in the list are both accepted with 0 and leave no Border entry.
    for (const Case& c : borders) {
        SCOPED_TRACE(U8(c.border));
        ASSERT_EQ(0, bar.Set(u"Border", c.border));
        // Stays empty when no entry starts with the prefix. The equals sign belongs to the prefix
        // so that BorderColor could not match, and substr(7) skips those seven characters.
        std::string found;
        for (const std::string& w : bar.Written())
            if (w.rfind("Border=", 0) == 0) found = w.substr(7);
        EXPECT_EQ(c.written, found);
    }

    Made<Xe_SplitJoint> joint(1);
    joint.part.MoveWindow(0, 0, 5, 5);
    // Set in the order bottom, left, top, but expected as left, top, bottom: the writer follows
    // its own order. No bar with these ids exists on the form, and the ids are accepted and
    // written all the same.
    ASSERT_EQ(0, joint.Set(u"JointBottom", u"b"));
    ASSERT_EQ(0, joint.Set(u"JointLeft", u"l"));
    ASSERT_EQ(0, joint.Set(u"JointTop", u"t"));
    EXPECT_EQ((std::vector<std::string>{"Width=5", "Height=5", "JointLeft=l", "JointTop=t",
                                        "JointBottom=b"}),
              joint.Written());
}

// The offsets of a record carry a bar's move to the joint and back: each side gives back
// the rectangles it was measured on, and a bar that moved by d brings the joint along
// by d.
TEST(SplitRecords, EachSideGivesBackTheRectanglesItWasMeasuredOn) {
    // The joint is 10 by 10, and the bars lie at different gaps from it: 2 px on the left, 3 px
    // above and on the right, none below. An offset that was dropped or applied with the wrong
    // sign shows up as a shifted rectangle.
    const RECT joint{100, 100, 110, 110};
    struct Case {
        int side;
        RECT bar;
        RECT moved;      // the bar after a move
        RECT jointAfter; // the joint that keeps the offsets for the moved bar
    } cases[] = {
        // left: a horizontal bar ending 2 px before the joint, its edges 1 px inside
        {XE_SPLIT_LEFT, {0, 101, 98, 109}, {0, 121, 98, 129}, {100, 120, 110, 130}},
        {XE_SPLIT_TOP, {101, 0, 109, 97}, {131, 0, 139, 97}, {130, 100, 140, 110}},
        {XE_SPLIT_RIGHT, {113, 100, 300, 110}, {113, 90, 300, 100}, {100, 90, 110, 100}},
        {XE_SPLIT_BOTTOM, {100, 110, 110, 400}, {95, 110, 105, 400}, {95, 100, 105, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        XE_SPLITBIND record;
        record.Clear();
        // In the left row the bar's top, 101, is 1 px below the joint's top, 100. Once the bar is
        // moved to 121, the same offset puts the joint's top at 120. The bar still ends at 98, 2
        // px short of the joint, so the joint keeps 100 to 110 across.
        record.Measure(c.side, joint, c.bar);
        EXPECT_EQ(c.side, record.side);
        // The first rectangle is the one that leads, and the second is the present place of the
        // one that follows. With nothing moved, each direction must return its second argument
        // unchanged.
        const RECT back = record.JointRectFor(c.bar, joint);
        EXPECT_TRUE(EqualRect(&back, &joint)) << back.left << "," << back.top;
        const RECT same = record.BarRectFor(joint, c.bar);
        EXPECT_TRUE(EqualRect(&same, &c.bar)) << same.left << "," << same.top;
        const RECT after = record.JointRectFor(c.moved, joint);
        EXPECT_TRUE(EqualRect(&after, &c.jointAfter))
            << after.left << "," << after.top << "," << after.right << "," << after.bottom;
        // The bar follows the joint with its far end kept.
        const RECT follows = record.BarRectFor(c.jointAfter, c.bar);
        EXPECT_TRUE(EqualRect(&follows, &c.moved))
            << follows.left << "," << follows.top << "," << follows.right << "," << follows.bottom;
    }
    // A record without a bar or joint lets a drag begin and ignores the other steps.
    XE_SPLITBIND empty;
    empty.Clear();
    // The rectangle is only an argument here, as the record has nothing to move. The 1 matters
    // because a side without a bar must not keep the rest from being dragged.
    EXPECT_EQ(1, empty.MoveBarFromJoint(joint, XE_SPLIT_BEGIN));
    EXPECT_EQ(0, empty.MoveBarFromJoint(joint, XE_SPLIT_COMMIT));
    EXPECT_EQ(1, empty.MoveJointFromBar(joint, XE_SPLIT_BEGIN));
}

} // namespace
