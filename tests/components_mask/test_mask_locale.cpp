// Number formats of locales, and the owner that chooses one for its engines: what
// the settings mean, that they are read once per owner, and that engines of
// different owners never take each other's separators, also on other threads.
#include <thread>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "mask_test_util.h"

namespace {

// Follows a number format from its source to the text an engine shows. The first tests load or set
// a Xe_MaskNumberFormat directly; the later ones let a TestOwner choose it from two settings and
// the form's locale, and build engines on that owner. The owner hands the same chosen format to
// its engines and counts its reads, while clones must keep the format of the engine they came
// from. Separators are turned into strings before comparing, because comparing the pointers would
// compare addresses.
std::u16string Sep(const WCHAR* s) {
    return std::u16string(s);
}

TEST(MaskNumberFormat, LoadReadsTheLocale) {
    struct Case {
        LCID lcid;
        const char16_t* decimal;
        const char16_t* thousand;
    } cases[] = {
        {1033, u".", u","}, {1031, u",", u"."}, {1036, u",", u"\u00a0"}, {1042, u".", u","}};
    for (const auto& c : cases) {
        // A new format for each locale, so that a failed load cannot pass with what the previous
        // one left behind.
        Xe_MaskNumberFormat f;
        EXPECT_NE(0, f.Load(c.lcid)) << c.lcid;
        EXPECT_EQ(c.lcid, f.GetLcid());
        EXPECT_EQ(c.decimal, Sep(f.GetDecimalSep())) << c.lcid;
        EXPECT_EQ(c.thousand, Sep(f.GetThousandSep())) << c.lcid;
        EXPECT_EQ(3u, f.GetRecord().Grouping) << c.lcid; // "3;0"
        EXPECT_EQ(1u, f.GetRecord().NegativeOrder);
        EXPECT_EQ(2u, f.GetRecord().NumDigits);
        EXPECT_EQ(1u, f.GetRecord().LeadingZero);
        // Here the addresses are compared on purpose: the record has to point at the format's own
        // separator buffer.
        EXPECT_EQ(f.GetDecimalSep(), f.GetRecord().lpDecimalSep);
    }
}

// The group sizes are joined as decimal digits. A closing 0 means that the last group repeats and
// is dropped, while a list without it gets a 0 appended: "3;2;0" gives 32, "3;2" gives 320. Eight
// groups are kept at most, so the list of nine ends at 12345678.
TEST(MaskNumberFormat, GroupingText) {
    struct Case {
        const char16_t* text;
        UINT grouping;
    } cases[] = {{u"3;0", 3},
                 {u"3", 30},
                 {u"3;2;0", 32},
                 {u"3;2", 320},
                 {u"0", 0},
                 {u"", 0},
                 {u"1;2;3;4;5;6;7;8;9;0", 12345678}};
    for (const auto& c : cases)
        EXPECT_EQ(c.grouping, Xe_MaskNumberFormat::GroupingOfText(c.text)) << c.grouping;
}

// The record holds raw pointers to the separators. Copied as they are, they would still lead into
// the source's buffers, so both copy construction and assignment must set them anew.
TEST(MaskNumberFormat, CopiesPointAtTheirOwnBuffers) {
    Xe_MaskNumberFormat a;
    a.Load(1031);
    Xe_MaskNumberFormat b(a), c;
    c = a;
    EXPECT_EQ(b.GetDecimalSep(), b.GetRecord().lpDecimalSep);
    EXPECT_EQ(c.GetThousandSep(), c.GetRecord().lpThousandSep);
    EXPECT_EQ(u",", Sep(c.GetRecord().lpDecimalSep));
}

TEST(MaskNumberFormat, FormatAndUnformat) {
    Xe_MaskNumberFormat german;
    ASSERT_NE(0, german.Load(1031));
    // A digits value of -1 keeps the fraction as it is, 2 fills "1234.5" up to ",50", and 0 leaves
    // the fraction out. Grouping 0 drops the thousand separators even though the locale has them.
    // Text that is no number gives an empty result.
    struct FormatCase {
        const char16_t* plain;
        int grouping, digits;
        const char16_t* text;
    } formats[] = {
        {u"-1234.5", 1, 2, u"-1.234,50"},
        {u"-1234.5", 0, 2, u"-1234,50"},
        {u"1234.5678", 1, -1, u"1.234,5678"},
        {u"1234", 1, -1, u"1.234"},
        {u"0.125", 1, -1, u"0,125"},
        {u"+12", 1, 0, u"12"},
        {u"abc", 1, 2, u""},
    };
    for (const auto& c : formats)
        EXPECT_EQ(c.text, german.Format(c.plain, c.grouping, c.digits)) << c.digits;

    // The fraction kept as it is stays inside the sign decoration of any order.
    Xe_MaskNumberFormat parens;
    // Arrays rather than literals, because NUMBERFMTW takes pointers to writable text.
    WCHAR dot[] = u".", comma[] = u",";
    parens.Set(1033, NUMBERFMTW{2, 1, 3, dot, comma, 0});
    // The record asks for two digits, but -1 overrides it: all five stay, and the closing
    // parenthesis comes after them.
    EXPECT_EQ(u"(1,234.56789)", parens.Format(u"-1234.56789", 1, -1));
    parens.Set(1033, NUMBERFMTW{2, 1, 3, dot, comma, 3});
    EXPECT_EQ(u"0.5-", parens.Format(u"-0.5", 1, -1));

    // The sign is understood in front, behind or as parentheses, whatever order the format itself
    // uses; a plus and outer spaces go away. Nothing is validated: the x of "1,2x" passes through,
    // so callers must check the result themselves.
    struct UnformatCase {
        const char16_t* text;
        const char16_t* plain;
    } unformats[] = {
        {u"-1.234,5", u"-1234.5"}, {u"(1.234,5)", u"-1234.5"},
        {u"1.234,5-", u"-1234.5"}, {u"1.234,5 -", u"-1234.5"},
        {u" 12 ", u"12"},          {u"+5", u"5"},
        {u"- 7", u"-7"},           {u"", u""},
        {u"1,2x", u"1.2x"},
    };
    for (const auto& c : unformats) EXPECT_EQ(c.plain, german.Unformat(c.text));
}

// The first setting is a switch such as "1" or "2", or a list that must name maskeditnumber; case
// and spaces do not matter. The second is a locale id or name, with "-1" for the form's locale.
// The id is kept even when the switch is off, but then nothing is loaded. An empty locale gives id
// 0 and loads nothing although the flag is 1.
TEST(MaskNumberOwner, SettingsChooseTheFormat) {
    struct Case {
        const char16_t* use;
        const char16_t* locale;
        LCID form;
        int flag;
        LCID lcid;
        int loaded;
        char16_t decimal;
    } cases[] = {
        {u"maskeditnumber", u"1031", 1033, 1, 1031, 1, u','},
        {u"MaskEditNumber", u"1031", 1033, 1, 1031, 1, u','},
        {u"grid, mask edit number", u"1031", 1033, 1, 1031, 1, u','},
        {u"grid,calendar", u"1031", 1033, 0, 1031, 0, u'.'},
        {u"1", u"-1", 1036, 1, 1036, 1, u','},
        {u"2", u"de-DE", 1033, 2, 1031, 1, u','},
        {u" 0 ", u"1031", 1033, 0, 1031, 0, u'.'},
        {u"1", u"", 1031, 1, 0, 0, u'.'},
        {u"", u"1031", 1031, 0, 1031, 0, u'.'},
        {u"1", u"1033", 1031, 1, 1033, 1, u'.'},
    };
    for (const auto& c : cases) {
        TestOwner owner(c.use, c.locale, c.form);
        const auto chosen = owner.GetNumberLocale();
        EXPECT_EQ(c.flag, chosen->nUseLocale) << c.lcid;
        EXPECT_EQ(c.lcid, chosen->lcid) << c.lcid;
        EXPECT_EQ(c.loaded, chosen->nLoaded) << c.lcid;
        Xe_MENumLogic e(&owner);
        // With nothing loaded the engine stays at its default point, even where the id says 1031.
        EXPECT_EQ(c.decimal, e.GetDecimalSep()) << c.lcid;
    }
    TestOwner user(u"1", u"-9");
    // The expected id is asked from the system, so the test holds under any user locale.
    EXPECT_EQ(GetUserDefaultLCID(), user.GetNumberLocale()->lcid);
}

TEST(MaskNumberOwner, GermanSeparators) {
    TestOwner owner(u"maskeditnumber", u"1031");
    Xe_MENumLogic e(&owner);
    EXPECT_EQ(u',', e.GetDecimalSep());
    EXPECT_EQ(u'.', e.GetGroupingSep());
    e.SetValue(u"1234567.5");
    // Eleven characters with both grouping dots, hence the caret at 11 for the next key.
    EXPECT_EQ(u"1.234.567,5", Display(e));
    EXPECT_EQ(u"-1234.5", e.GetNumberLocale().format.Unformat(u"-1.234,5"));
    // Typing goes through the same separators; the value stays plain.
    e.SetSel(11, 11);
    EXPECT_EQ("1", Type(e, u"8"));
    EXPECT_EQ(u"1.234.567,58", Display(e));
    EXPECT_EQ(u"1234567.58", Value(e));
}

// The eighth key of the long rows is a separator that is not the decimal one of that locale. It is
// refused with 0 and the digit behind it still goes in, so "12345,6.7" ends as 12345.67.
TEST(MaskNumberOwner, TypingInTheOwnersFormat) {
    struct Case {
        const char16_t* locale;
        const char16_t* keys;
        const char* results;
        const char16_t* display;
        const char16_t* plain;
    } cases[] = {
        {u"1031", u"12345,6.7", "111111101", u"12.345,67", u"12345.67"},
        {u"1036", u"12345,6.7", "111111101", u"12\u00a0345,67", u"12345.67"},
        {u"1033", u"12345.6,7", "111111101", u"12,345.67", u"12345.67"},
        {u"1031", u"-1,5", "1111", u"-1,5", u"-1.5"},
    };
    for (const auto& c : cases) {
        TestOwner owner(u"maskeditnumber", c.locale);
        Xe_MENumLogic e(&owner);
        EXPECT_EQ(c.results, Type(e, c.keys));
        EXPECT_EQ(c.display, Display(e));
        EXPECT_EQ(c.plain, Value(e));
        // Deleting and undoing read the display in the same format.
        e.SetSel(0, 0);
        e.OnKeyDown(XE_MASK_KEY_DELETE, 0, 0, 0);
        // Undo has to work out the value from the display it restores. Read with the default
        // separators, "12.345,67" would not give 12345.67.
        e.OnKeyDown(XE_MASK_KEY_Z, 1, 0, 0);
        EXPECT_EQ(c.display, Display(e));
        EXPECT_EQ(c.plain, Value(e));
    }
}

TEST(MaskNumberOwner, ReadOnceAndSharedByClones) {
    TestOwner owner(u"maskeditnumber", u"1031");
    Xe_MENumLogic first(&owner);
    // Two reads are one for each setting. The count must stay there when the engine is cloned or a
    // second one is built.
    EXPECT_EQ(2, owner.reads);
    auto clone = first.Clone();
    Xe_MENumLogic second(&owner);
    EXPECT_EQ(2, owner.reads);
    // Compares addresses: both engines refer to one format object, not to equal copies.
    EXPECT_EQ(&first.GetNumberLocale(), &second.GetNumberLocale());
    EXPECT_EQ(u',', static_cast<Xe_MENumLogic&>(*clone).GetDecimalSep());

    // Off a form nothing is read, and the reading waits for the form.
    TestOwner loose(u"maskeditnumber", u"1031", 1033, 0);
    Xe_MENumLogic off(&loose);
    EXPECT_EQ(0, loose.reads);
    EXPECT_EQ(u'.', off.GetDecimalSep());
    // Ownerless engines keep the defaults and read their own display back.
    Xe_MENumLogic none;
    EXPECT_EQ(u'.', none.GetDecimalSep());
    EXPECT_EQ(u',', none.GetGroupingSep());
    EXPECT_EQ(1, none.GetNegativeOrder());
    EXPECT_EQ(3, none.GetGrouping());
    none.SetValue(u"1234.5");
    none.SetSel(0, 1);
    // Removes the "1" of "1,234.5"; the comma left in front must be read as grouping, not as part
    // of the number.
    none.DeleteSelection();
    EXPECT_EQ(u"234.5", Value(none));
}

// Types an amount key by key as the window does: a clone per key, put in place of
// the engine when the key was applied.
void TypeCloned(std::unique_ptr<Xe_MaskEditLogic>& engine, const char16_t* keys) {
    for (const char16_t* k = keys; *k; ++k) {
        const int caret = engine->GetDisplayText().GetLength();
        // Undo text and caret are set before cloning, since the clone takes both over. The caret
        // is measured anew for each key because regrouping lengthens the display.
        engine->SetUndoText(engine->GetDisplayText());
        engine->SetSel(caret, caret);
        auto clone = engine->Clone();
        clone->OnChar(*k);
        engine = std::move(clone);
    }
}

TEST(MaskNumberOwner, TwoOwnersKeepTheirSeparators) {
    TestOwner german(u"maskeditnumber", u"-1", 1031), english(u"maskeditnumber", u"-1", 1033);
    std::unique_ptr<Xe_MaskEditLogic> a = std::make_unique<Xe_MENumLogic>(&german);
    std::unique_ptr<Xe_MaskEditLogic> b = std::make_unique<Xe_MENumLogic>(&english);
    const char16_t* keysA = u"1234,5";
    const char16_t* keysB = u"9876.5";
    // The keys of the two owners alternate, so a separator kept in common state would show up in
    // the other engine. Both key texts must have the same length, as the loop ends by the first
    // alone.
    for (int i = 0; keysA[i]; ++i) {
        const char16_t ka[2] = {keysA[i], 0}, kb[2] = {keysB[i], 0};
        TypeCloned(a, ka);
        TypeCloned(b, kb);
    }
    EXPECT_EQ(u"1.234,5", Display(*a));
    EXPECT_EQ(u"1234.5", Value(*a));
    EXPECT_EQ(u"9,876.5", Display(*b));
    EXPECT_EQ(u"9876.5", Value(*b));
}

TEST(MaskNumberOwner, TwoOwnersOnTwoThreads) {
    TestOwner german(u"maskeditnumber", u"-1", 1031), english(u"maskeditnumber", u"-1", 1033);
    // Each thread writes just its own entry, and the counts are read after both joins, so they
    // need no lock.
    struct Run {
        TestOwner* owner;
        const char16_t* keys;
        const char16_t* display;
        int wrong = 0;
    } runs[] = {{&german, u"1234567,25", u"1.234.567,25"},
                {&english, u"7654321.75", u"7,654,321.75"}};
    auto work = [](Run* run) {
        // A new engine each round repeats the taking of the owner's format while the other thread
        // does the same with its own.
        for (int round = 0; round < 200; ++round) {
            std::unique_ptr<Xe_MaskEditLogic> e = std::make_unique<Xe_MENumLogic>(run->owner);
            TypeCloned(e, run->keys);
            if (Display(*e) != run->display) ++run->wrong;
        }
    };
    std::thread first(work, &runs[0]), second(work, &runs[1]);
    first.join();
    second.join();
    EXPECT_EQ(0, runs[0].wrong);
    EXPECT_EQ(0, runs[1].wrong);
}

} // namespace
