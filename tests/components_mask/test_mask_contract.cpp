// What every mask engine honours: selections, clones, the undo key and settings by
// name, checked over the number and the string engine alike.
#include <functional>

#include <gtest/gtest.h>

#include "mask_test_util.h"

namespace {

// Runs one set of checks over a number engine showing "123" and a string engine showing "1-2",
// both driven through Xe_MaskEditLogic. Each kind carries a factory, so tests build their own
// engines and a change made in one test cannot reach another. The expected positions rest on both
// displays being three characters long. Where the kinds answer differently, a test finds the kind
// by dynamic_cast and chooses between two expectations.
struct EngineKind {
    const char* name;
    // An engine showing a three-character text.
    std::function<std::unique_ptr<Xe_MaskEditLogic>()> make;
    const char16_t* shown;
};

const EngineKind kKinds[] = {
    {"number",
     [] {
         auto e = std::make_unique<Xe_MENumLogic>();
         e->SetValue(u"123");
         return std::unique_ptr<Xe_MaskEditLogic>(std::move(e));
     },
     u"123"},
    {"string",
     [] {
         auto e = StringEngine(u"#-#");
         e->SetValue(u"12");
         return std::unique_ptr<Xe_MaskEditLogic>(std::move(e));
     },
     u"1-2"},
};

class MaskContract : public testing::TestWithParam<EngineKind> {};

// Start and end are bounded separately and their order is kept. A negative position or one past
// the end becomes the display length, 3: (5, 2) gives 3 and 2, and (0, -1) selects the whole text.
TEST_P(MaskContract, SetSelKeepsPositionsOnTheDisplay) {
    struct Case {
        int start, end, wantStart, wantEnd;
    } cases[] = {
        {5, 2, 3, 2}, {0, -1, 0, 3}, {-2, 1, 3, 1}, {1, 1, 1, 1}, {3, 0, 3, 0}, {4, 4, 3, 3},
    };
    auto e = GetParam().make();
    ASSERT_EQ(GetParam().shown, Display(*e));
    for (const Case& c : cases) {
        e->SetSel(c.start, c.end);
        EXPECT_EQ(c.wantStart, e->GetSelStart()) << c.start << "," << c.end;
        EXPECT_EQ(c.wantEnd, e->GetSelEnd()) << c.start << "," << c.end;
    }
}

TEST_P(MaskContract, CloneCarriesEverythingAndStandsAlone) {
    auto e = GetParam().make();
    SetInt(*e, u"TrimType", 3);
    SetInt(*e, u"MaxLength", 7);
    e->SetSel(1, 2);
    e->SetUndoText(u"undo");
    auto c = e->Clone();
    ASSERT_TRUE(c);
    // The engines are dereferenced so that typeid compares the real engine classes, not the common
    // base.
    EXPECT_EQ(typeid(*e), typeid(*c));
    EXPECT_EQ(Display(*e), Display(*c));
    EXPECT_EQ(Value(*e), Value(*c));
    EXPECT_EQ(u"undo", Text(c->GetUndoText()));
    EXPECT_EQ(1, c->GetSelStart());
    EXPECT_EQ(2, c->GetSelEnd());
    // Names of both engines are asked of each kind. Whatever the engine answers for a name, the
    // clone must answer the same.
    for (const char16_t* name : {u"TrimType", u"MaxLength", u"Mask", u"DecimalLen"})
        EXPECT_EQ(0, e->GetProperty(name).Compare(c->GetProperty(name))) << (char)name[0];

    // A key on the clone leaves the engine it came from as it was.
    c->SetSel(0, 3);
    c->OnKeyDown(XE_MASK_KEY_DELETE, 0, 0, 0);
    EXPECT_NE(Display(*e), Display(*c));
    EXPECT_EQ(GetParam().shown, Display(*e));
    EXPECT_EQ(1, e->GetSelStart());
}

TEST_P(MaskContract, OnlyCtrlAloneUndoes) {
    struct Case {
        int ctrl, alt, shift;
    } others[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0}, {1, 1, 1}};
    for (const Case& c : others) {
        auto e = GetParam().make();
        e->SetUndoText(u"9");
        e->SetSel(1, 1);
        // The answer is 1 here as well, just as for a real undo, so the result alone cannot tell
        // them apart. Display, undo text and caret show that nothing was undone.
        EXPECT_EQ(1, e->OnKeyDown(XE_MASK_KEY_Z, c.ctrl, c.alt, c.shift));
        EXPECT_EQ(GetParam().shown, Display(*e));
        EXPECT_EQ(u"9", Text(e->GetUndoText()));
        EXPECT_EQ(1, e->GetSelStart());
    }
    auto e = GetParam().make();
    const std::u16string before = Display(*e);
    e->SetUndoText(u"9");
    EXPECT_EQ(1, e->OnKeyDown(XE_MASK_KEY_Z, 1, 0, 0));
    // Only a change is asked for, since each engine shows the undo text "9" in its own way.
    EXPECT_NE(before, Display(*e));
}

// An answer of 0 tells the caller that the engine did not take the key.
TEST_P(MaskContract, KeysOutsideTheEngineAreNotItsOwn) {
    auto e = GetParam().make();
    for (int key : {0x25, 0x27, 0x24, 0x23, 0x0D, 0x41, 0x2D})
        EXPECT_EQ(0, e->OnKeyDown(key, 0, 0, 0)) << key;
    // Ctrl+Z as the character the window hands over (0x1A) is no undo.
    e->SetUndoText(u"9");
    EXPECT_EQ(0, e->OnKeyDown(0x1A, 1, 0, 0));
    EXPECT_EQ(GetParam().shown, Display(*e));
    // Control characters are for OnKeyDown, not OnChar.
    for (WCHAR ch : {(WCHAR)8, (WCHAR)9, (WCHAR)0x1A, (WCHAR)13}) EXPECT_EQ(0, e->OnChar(ch));
    EXPECT_EQ(GetParam().shown, Display(*e));
}

TEST_P(MaskContract, SettingsByNameWithoutRegardToCase) {
    auto e = GetParam().make();
    SetInt(*e, u"tRIMtYPE", 2);
    SetInt(*e, u"MAXLENGTH", 4);
    const bool number = dynamic_cast<Xe_MENumLogic*>(e.get()) != nullptr;
    // Each kind holds just its own setting: the number engine reads TrimType back as 0 after the
    // 2, the string engine MaxLength as 0 after the 4.
    EXPECT_EQ(number ? 0 : 2, e->GetProperty(u"trimtype").ToInteger());
    EXPECT_EQ(number ? 4 : 0, e->GetProperty(u"maxlength").ToInteger());
    // Unknown names are ignored and answered with null.
    SetInt(*e, u"NoSuchSetting", 1);
    EXPECT_EQ(XE_VAR_NULL, e->GetProperty(u"NoSuchSetting").vt);
    // A name short by one letter must not match, so names are compared to their end.
    EXPECT_EQ(XE_VAR_NULL, e->GetProperty(u"TrimTyp").vt);
    EXPECT_EQ(XE_VAR_NULL, e->GetProperty(u"").vt);
}

TEST_P(MaskContract, DisplayProperties) {
    auto e = GetParam().make();
    const bool number = dynamic_cast<Xe_MENumLogic*>(e.get()) != nullptr;
    struct Case {
        const char16_t* name;
        int asNumber, asString;
    } cases[] = {
        {u"DisplayComma", 1, 0},    {u"MaxLength", 1, 0},     {u"DecimalLen", 1, 0},
        {u"DigitLen", 1, 0},        {u"decimalminlen", 1, 0}, {u"DisplayMaskChar", 0, 1},
        {u"displaymaskCHAR", 0, 1}, {u"Mask", 0, 0},          {u"FillMaskChar", 0, 0},
        {u"TrimType", 0, 0},        {u"Value", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number ? c.asNumber : c.asString, e->IsDisplayProperty(c.name))
            << (number ? "number " : "string ") << (char)c.name[0];
}

// The kind's name becomes the end of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothEngines, MaskContract, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<EngineKind>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
