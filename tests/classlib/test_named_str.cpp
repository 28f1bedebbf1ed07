/*
 * Checks lists of named values and of numbered texts: parsing, lookup, adding, copies that share
 * items, comparison and difference lists. Small helpers turn a list into plain vectors, so content
 * and order are checked in one step. Comparisons give 0 for equal, operator== between lists
 * included; a code pair compared with a bare number is the exception. A lookup that finds nothing
 * gives -1, null or a shared empty item, depending on the call. The constructor's flag makes a
 * list sorted or not, and with that decides whether adding an id twice replaces the pair or keeps
 * both.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_NamedStr.h"

namespace {

// Empty text is handled apart, so its pointer is never used to build a string.
std::u16string S(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s);
}

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

Pairs PairsOf(const Xe_NamedStrList& list) {
    Pairs out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(S(list.Id(i)), S(list.Str(i)));
    return out;
}

std::vector<int> CodesOf(const Xe_CodeStrList& list) {
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Code(i));
    return out;
}

} // namespace

// The result counts finished pairs and can be smaller than the list. "a =" leaves the pair a with
// an empty value but returns 0, while r="" has its quotes and is counted. Parentheses enclose a
// value as quotes do, and entities such as &lt; are decoded only when the flag is 1.
TEST(NamedStrList, ParseStrVectors) {
    struct Case {
        const char16_t* text;
        int decode;
        int count;
        Pairs pairs;
    };
    const Case cases[] = {
        {u"a=1 b = \"x y\" c= 'z'", 0, 3, {{u"a", u"1"}, {u"b", u"x y"}, {u"c", u"z"}}},
        {u"a b=1", 0, 0, {{u"a", u""}}}, // b=1 is skipped while "=" is awaited
        {u"x=&lt;1&gt;", 1, 1, {{u"x", u"<1>"}}},
        {u"x=&lt;1&gt;", 0, 1, {{u"x", u"&lt;1&gt;"}}},
        {u"", 0, 0, {}},
        {u" \t\r\n ", 0, 0, {}},
        {u"name=\"two words\"\tflag=(on) k =v",
         0,
         3,
         {{u"name", u"two words"}, {u"flag", u"on"}, {u"k", u"v"}}},
        {u"a =", 0, 0, {{u"a", u""}}},
        {u"a= ", 0, 0, {{u"a", u""}}},
        {u"q='a b' r=\"\"", 0, 2, {{u"q", u"a b"}, {u"r", u""}}},
        {u"a=1 A=2", 0, 2, {{u"a", u"1"}, {u"A", u"2"}}}, // an unsorted list keeps both
    };
    for (const Case& c : cases) {
        Xe_NamedStrList list;
        // Every case starts with an old pair, so the comparison below also proves that ParseStr
        // discards what the list held, even when the text is empty.
        list.AddStr(u"old", Xe_WString(u"gone"), 0);
        const Xe_AString utf8(c.text, -1, 65001);
        const std::string text = utf8.IsEmpty() ? "" : (const char*)utf8;
        EXPECT_EQ(list.ParseStr(c.text, c.decode), c.count) << text;
        EXPECT_EQ(PairsOf(list), c.pairs) << text;
    }
}

TEST(NamedStrList, IdsIgnoreCase) {
    Xe_NamedStrList list;
    list.AddStr(u"Id", Xe_WString(u"v"), 0);
    list.AddStr(u"other", 5, 0);
    list.AddStr(u"ratio", 1.5, 0);
    EXPECT_EQ(list.FindId(u"ID"), 0);
    EXPECT_EQ(list.FindId(u"missing"), -1);
    EXPECT_EQ(S(list.Str(u"OTHER")), u"5");
    EXPECT_EQ(S(list.Str(2)), u"1.5");
    EXPECT_EQ(S(list.Str(u"none")), u"");
    // An index out of range gives empty text, so a caller cannot tell it from a pair whose text is
    // empty.
    EXPECT_EQ(S(list.Id(9)), u"");

    // GetItemNN gives an empty pair where GetItem gives null. One object serves all misses, by
    // name and by index, so it must be treated as read-only.
    const Xe_NamedStr* missing = list.GetItemNN(u"missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->Id().IsEmpty());
    EXPECT_TRUE(missing->Str().IsEmpty());
    EXPECT_EQ(list.GetItemNN(u"missing"), missing); // the same shared pair
    EXPECT_EQ(list.GetItemNN(7), list.GetItemNN(8));
    EXPECT_EQ(list.GetItem(u"missing"), nullptr);
    EXPECT_EQ(&list[1], list.GetItem(1));

    EXPECT_EQ(list.DelStr(u"OTHER"), 1);
    EXPECT_EQ(list.DelStr(u"OTHER"), -1);
    EXPECT_EQ(list.DelStr(u""), -1);
    EXPECT_EQ(list.DelStr(nullptr), -1);
    EXPECT_EQ(PairsOf(list), (Pairs{{u"Id", u"v"}, {u"ratio", u"1.5"}}));
}

TEST(NamedStrList, AddModesOnSortedAndUnsortedLists) {
    // Both lists get the same calls. The unsorted one keeps "k" and "K" as two pairs; the sorted
    // one finds them equal and lets the second replace the first, spelling included.
    Xe_NamedStrList plain, sorted(1);
    for (Xe_NamedStrList* list : {&plain, &sorted}) {
        EXPECT_EQ(list->AddStr(u"k", Xe_WString(u"1"), 0), 0);
        list->AddStr(u"b", Xe_WString(u"x"), 0);
        list->AddStr(u"K", Xe_WString(u"2"), 0);
        EXPECT_EQ(list->AddStr(Xe_WString(), Xe_WString(u"v"), 0), -1);
        EXPECT_EQ(list->Add(Xe_NamedStr(u"", u"v"), 1), -1);
    }
    EXPECT_EQ(PairsOf(plain), (Pairs{{u"k", u"1"}, {u"b", u"x"}, {u"K", u"2"}}));
    EXPECT_EQ(PairsOf(sorted), (Pairs{{u"b", u"x"}, {u"K", u"2"}}));

    // Add keeps an existing id unless mode is 1.
    EXPECT_EQ(plain.Add(Xe_NamedStr(u"B", u"new"), 0), 1);
    // The index 1 came back although nothing was stored, so the result of Add does not tell a kept
    // pair from a new one.
    EXPECT_EQ(S(plain.Str(1)), u"x");
    EXPECT_EQ(plain.Add(Xe_NamedStr(u"B", u"new"), 1), 1);
    EXPECT_EQ(PairsOf(plain)[1], (std::pair<std::u16string, std::u16string>{u"B", u"new"}));
    EXPECT_EQ(sorted.Add(Xe_NamedStr(u"a", u"first"), 0), 0);
    // After "a" went in at the front the order is a, b, K, which puts the replaced pair at index
    // 2.
    EXPECT_EQ(sorted.Add(Xe_NamedStr(u"K", u"3"), 1), 2);
    EXPECT_EQ(S(sorted.Str(u"k")), u"3");

    // AddStr with mode 1 sets the value of an unsorted list's pair in place.
    EXPECT_EQ(plain.AddStr(u"k", Xe_WString(u"9"), 1), 0);
    // Only the first match is changed, and it keeps its own spelling "k"; the later "K" stays. On
    // the sorted list the same mode replaces the id too, so "b" becomes "B".
    EXPECT_EQ(PairsOf(plain), (Pairs{{u"k", u"9"}, {u"B", u"new"}, {u"K", u"2"}}));
    EXPECT_EQ(sorted.AddStr(u"B", Xe_WString(u"y"), 1), 1);
    EXPECT_EQ(PairsOf(sorted), (Pairs{{u"a", u"first"}, {u"B", u"y"}, {u"K", u"3"}}));
}

TEST(NamedStrList, CopiesShareUntilWritten) {
    Xe_NamedStrList a;
    a.AddStr(u"x", Xe_WString(u"1"), 0);
    Xe_NamedStrList b(a);
    // Equal pointers show that the copy took over the items and did not duplicate them.
    EXPECT_EQ(b.GetItem(0), a.GetItem(0));
    // GetSafeItem gives b an item of its own before it is written. Without that step the new value
    // would show up in a as well.
    b.GetSafeItem(u"X")->SetStr(u"2");
    EXPECT_EQ(S(a.Str(0)), u"1");
    EXPECT_EQ(S(b.Str(0)), u"2");
    // b is unsorted, so appending does not look for equal ids, and "x" is now in it twice.
    b += a;
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.Append(nullptr), 2);
    EXPECT_EQ(b.Assign(&a), 1);
    // The cast picks the assignment from a pointer. A null source changes nothing; it does not
    // empty the list.
    b = static_cast<const Xe_NamedStrList*>(nullptr);
    EXPECT_EQ(b.Count(), 1);
}

TEST(NamedStrList, CompareAndDifferences) {
    Xe_NamedStrList a, b;
    a.ParseStr(u"x=1 y=2", 0);
    // The same pairs in another order must compare as equal, so pairs are matched by id and not by
    // position.
    b.ParseStr(u"Y=2 x=1", 0);
    EXPECT_EQ(a.Compare(b), 0);
    EXPECT_EQ(a == b, 0); // 0 for equal lists
    Xe_NamedStrList shared(a);
    EXPECT_EQ(shared.Compare(a), 0);

    Xe_NamedStrList shorter, other;
    shorter.ParseStr(u"x=1", 0);
    // The number of pairs is compared before their content. With equal numbers, an id that the
    // other list lacks gives -1, as "y" does against "x=1 z=2".
    EXPECT_EQ(shorter.Compare(a), -1);
    EXPECT_EQ(a.Compare(shorter), 1);
    other.ParseStr(u"x=1 z=2", 0);
    EXPECT_EQ(a.Compare(other), -1);
    other.ParseStr(u"x=1 y=3", 0);
    // The sign is turned round for values, so this result is fit for telling lists apart but not
    // for ordering them by value.
    EXPECT_GT(a.Compare(other), 0); // other's "3" against this list's "2"

    Xe_NamedStrList diff;
    Xe_NamedStrList next;
    next.ParseStr(u"x=1 y=changed new=v", 0);
    // The difference holds what next adds or changes against a, with next's values and in its
    // order; the equal "x" is left out.
    EXPECT_EQ(diff.AppendDiffList(a, next), 2);
    EXPECT_EQ(PairsOf(diff), (Pairs{{u"y", u"changed"}, {u"new", u"v"}}));
}

TEST(NamedStrList, ListsOfListsKeepTheirItemsSortedAndShared) {
    Xe_NamedStrListHandler& h = Xe_NamedStrList::_XeNamedStrListHandler;
    Xe_ObjList lists(&h, 0);
    Xe_NamedStrList source;
    source.ParseStr(u"b=2 a=1", 0);
    // The outer list stores a list of its own that shares the items. Item 0 is still the source's
    // "b", so taking a list in does not reorder it, and adding to the stored list leaves the
    // source at 2.
    ASSERT_EQ(lists.Add(&source), 0);
    auto* held = static_cast<Xe_NamedStrList*>(lists.GetItem(0));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetItem(0), source.GetItem(0)); // items shared with the source
    EXPECT_EQ(h._CompareItem(held, &source), 0);
    held->AddStr(u"c", Xe_WString(u"3"), 0);
    EXPECT_EQ(source.Count(), 2);
    // A list made by the handler keeps itself sorted.
    auto* fresh = static_cast<Xe_NamedStrList*>(lists.GetSafeItem(1, 1));
    ASSERT_NE(fresh, nullptr);
    fresh->AddStr(u"b", Xe_WString(u"2"), 0);
    fresh->AddStr(u"a", Xe_WString(u"1"), 0);
    EXPECT_EQ(PairsOf(*fresh), (Pairs{{u"a", u"1"}, {u"b", u"2"}}));
}

TEST(NamedStr, Comparisons) {
    Xe_NamedStr p(u"Name", u"v");
    EXPECT_EQ(p.CompareId(u"NAME"), 0);
    // CompareId ignores case, but operator== and Compare do not, so "Name" and "NAME" are one id
    // for a lookup and two for a comparison.
    EXPECT_NE(p == u"NAME", 0);
    EXPECT_EQ(p == u"Name", 0);
    EXPECT_EQ(p.CompareStr(u"v"), 0);
    EXPECT_LT(p.CompareStr(u"w"), 0);
    EXPECT_EQ(p.Compare(Xe_NamedStr(u"Name", u"v")), 0);
    EXPECT_NE(p.Compare(Xe_NamedStr(u"name", u"v")), 0);
    EXPECT_GT(p.Compare(static_cast<const Xe_NamedStr*>(nullptr)), 0);
    Xe_NamedStr q;
    // The length 2 cuts "abc" to "ab"; -1 takes the text up to its end.
    q.SetId(u"abc", 2);
    q.SetStr(u"xyz", -1);
    EXPECT_EQ(S(q.Id()), u"ab");
    p = q;
    EXPECT_EQ(p.Compare(q), 0);
}

TEST(CodeStrList, SortedByCode) {
    Xe_CodeStrList list;
    list.AddStr(5, u"five");
    list.AddStr(1, Xe_WString(u"one"));
    list.Add(Xe_CodeStr(3, u"three"));
    EXPECT_EQ(CodesOf(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(list.FindCode(5), 2);
    EXPECT_EQ(list.FindCode(3), 1);
    EXPECT_EQ(list.FindCode(4), -1);
    EXPECT_EQ(S(list.StrByCode(1)), u"one");
    list.AddStr(3, u"THREE"); // assigns over the equal code
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(S(list.Str(1)), u"THREE");
    list.AddStr(-7, u"negative");
    EXPECT_EQ(list.Code(0), -7);

    // The flag 0 turns sorting off, so codes stay in the order they were added; without an
    // argument the list sorts.
    Xe_CodeStrList two(0);
    two.AddStr(9, u"a");
    two.AddStr(2, u"b");
    EXPECT_EQ(CodesOf(two), (std::vector<int>{9, 2}));
    // An index out of range gives code 0, which could also be a real code, so check it against
    // Count first.
    EXPECT_EQ(two.Code(7), 0);
    EXPECT_EQ(S(two.Str(7)), u"");
    EXPECT_EQ(&two.Str(7), &list.Str(-1)); // one shared empty text
    // The empty pair is shared between lists, not only within one.
    EXPECT_EQ(two.GetItemNN(7), list.GetItemNN(9));
    EXPECT_EQ(two.GetItemNN(7)->Code(), 0);
    // The argument is a code, not an index: the list holds two items, so an index of 2 would be
    // out of range.
    EXPECT_EQ(two.DelStr(2), 1);
    EXPECT_EQ(two.DelStr(2), -1);
}

TEST(CodeStrList, CompareAndDifferences) {
    Xe_CodeStrList a, b(0);
    a.AddStr(1, u"x");
    a.AddStr(2, u"y");
    b.AddStr(2, u"y");
    b.AddStr(1, u"x");
    EXPECT_EQ(a.Compare(b), 0);
    EXPECT_EQ(a == b, 0);
    // b is unsorted and holds code 2 at index 0, so this changes the text that a has as "y".
    b.GetSafeItem(0)->SetStr(u"z");
    EXPECT_GT(a.Compare(b), 0);

    Xe_CodeStrList diff;
    EXPECT_EQ(diff.AppendDiffList(a, b), 1);
    EXPECT_EQ(S(diff.StrByCode(2)), u"z");

    Xe_CodeStr c(4, u"t");
    // CompareCode gives 1 for an equal code, against the usual 0 for equal. Compare orders by code
    // first, 4 before 9, and by text only when the codes match.
    EXPECT_EQ(c.CompareCode(4), 1);
    EXPECT_EQ(c == 5, 0);
    EXPECT_LT(c.Compare(Xe_CodeStr(9, u"a")), 0);
    EXPECT_GT(c.Compare(Xe_CodeStr(4, u"a")), 0);
    EXPECT_GT(c.Compare(static_cast<const Xe_CodeStr*>(nullptr)), 0);
}
