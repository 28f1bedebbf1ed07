#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "xe_ds_test.h"

namespace {

std::u16string Dump(const Xe_VariableList& list) {
    std::u16string s;
    for (int i = 0; i < list.Count(); ++i) {
        if (i) s += u";";
        s += Str(list.Id(i)) + u"=" + Str(list.Var(i).GetTypeString()) + u":" +
             Str(list.Var(i).ToString());
    }
    return s;
}

Xe_Buffer Bytes(std::initializer_list<int> b) {
    Xe_Buffer out;
    for (int x : b) {
        const BYTE c = (BYTE)x;
        out.Append(&c, 1);
    }
    return out;
}

} // namespace

TEST(VariableList, SortedAddsReplaceByIdWithoutRegardToCase) {
    Xe_VariableList list;
    list.AddVariable(u"Name", Xe_Variant((LONG)1));
    list.AddVariable(u"NAME", Xe_Variant((LONG)2));
    EXPECT_EQ(Dump(list), u"Name=INTEGER:2");
    list.Add(Xe_Variable(Xe_WString(u"NAME"), Xe_Variant((LONG)3)));
    EXPECT_EQ(Dump(list), u"NAME=INTEGER:3");
    EXPECT_EQ(list.AddVariable(u"", Xe_Variant((LONG)1)), -1);
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.SetVariant(4, Xe_Variant((LONG)1)), -1);
    EXPECT_EQ(&list.Var(u"missing"), &Xe_Variant::_XeNullVariant);
    EXPECT_TRUE(list.Id(7).IsEmpty());
}

TEST(VariableList, UnsortedListsKeepDuplicatesAndFindTheFirst) {
    Xe_VariableList list(0);
    list.Add(Xe_Variable(Xe_WString(u"z"), Xe_Variant((LONG)1)));
    list.Add(Xe_Variable(Xe_WString(u"a"), Xe_Variant((LONG)2)));
    list.Add(Xe_Variable(Xe_WString(u"Z"), Xe_Variant((LONG)3)));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FindId(u"z"), 0);
    EXPECT_EQ(list.Var(u"Z").ToInteger(), 1);
    EXPECT_EQ(list.AddVariable(u"Z", Xe_Variant((LONG)9)), 0);
    EXPECT_EQ(list.Count(), 3);
}

TEST(VariableList, ArgumentTexts) {
    const struct {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"a=1 b=2.5 c='x y' d", u"a=INTEGER:1;b=DECIMAL:2.5;c=STRING:x y;d=STRING:"},
        {u"a = \"q\"", u"a=STRING:q"},
        {u"n=-7", u"n=INTEGER:-7"},
        {u"n=\"7\"", u"n=STRING:7"},
        {u"a b=1", u"a=STRING:"},
        {u"s='it\\'s'", u"s=STRING:it's"},
        {u"u='ab'cd", u"u=STRING:ab"},
        {u"t=\"a\\tb\"", u"t=STRING:a\tb"},
        {u"   ", u""},
        {u" x=1\t\r\ny=2", u"x=INTEGER:1;y=INTEGER:2"},
        {u"k= v", u"k=STRING:v"},
        {u"k =v", u"k=STRING:v"},
        {u"w=", u"w=STRING:"},
        {u"p='a b\" c'", u"p=STRING:a b\" c"},
    };
    for (const auto& c : cases) {
        Xe_VariableList list;
        const int n = list.SetStr(c.text);
        EXPECT_EQ(Dump(list), std::u16string(c.expected)) << std::string(c.text, c.text + 0);
        EXPECT_EQ(n, list.Count());
    }
    Xe_VariableList list;
    list.AddVariable(u"old", Xe_Variant((LONG)1));
    EXPECT_EQ(list.SetStr((const WCHAR*)nullptr), -1);
    EXPECT_EQ(list.Count(), 0);
}

TEST(VariableList, FirstLayoutCodePageByVersion) {
    Xe_VariableList list;
    list.AddVariable(u"\uD55C", Xe_Variant(u"\uAE00"));
    Xe_Buffer v3000, v3100;
    list.Save(v3000, 949, 3000);
    list.Save(v3100, 949, 3100);
    // 3000 has no code-page field: the count follows the version.
    EXPECT_EQ(v3000.GetAt(4), 0);
    EXPECT_EQ(v3000.GetAt(5), 1);
    EXPECT_EQ((v3100.GetAt(4) << 8) | v3100.GetAt(5), 949);
    Xe_VariableList back;
    EXPECT_EQ(back.Load(v3000, 0, 949), v3000.GetLength());
    EXPECT_EQ(Dump(back), u"\uD55C=STRING:\uAE00");
    // The block's own code page wins over the caller's.
    EXPECT_EQ(back.Load(v3100, 0, 1252), v3100.GetLength());
    EXPECT_EQ(Dump(back), u"\uD55C=STRING:\uAE00");
}

TEST(VariableList, FirstLayoutFailures) {
    Xe_VariableList list;
    list.AddVariable(u"a", Xe_Variant((LONG)7));
    Xe_Buffer block;
    list.Save(block, 1252, 3100);
    Xe_VariableList back;
    EXPECT_EQ(back.Load(Xe_Buffer(), 0, 0), 0);
    EXPECT_EQ(back.Load(Bytes({0x12, 0x34, 0, 0}), 0, 0), -1);
    // Cut inside the id: treated as cut short.
    const Xe_Buffer cut(block.GetPtr(0), 10);
    EXPECT_EQ(back.Load(cut, 0, 0), 10);
    // An empty id skips itself and the four bytes after its length.
    const Xe_Buffer skip = Bytes({0xFF, 0x10, 0x0B, 0xB8, 0, 1, 0, 0, 1, 2, 3, 4});
    EXPECT_EQ(back.Load(skip, 0, 0), 12);
    EXPECT_EQ(back.Count(), 0);
}

TEST(VariableList, SecondLayoutLengthForms) {
    // The body's length without the text: measured once, then the text is sized to
    // put the body at exactly 0x7FFF and 0x8000 bytes.
    const auto blockFor = [](int textLength) {
        Xe_VariableList list;
        list.AddVariable(u"id", Xe_Variant(Xe_WString(u'x', textLength)));
        Xe_Buffer b;
        list.Save2(b, 0, 3100);
        return b;
    };
    const int fixed = blockFor(10).GetLength() - 6 - 10;
    const Xe_Buffer small = blockFor(0x7FFF - fixed);
    EXPECT_EQ((small.GetAt(4) << 8) | small.GetAt(5), 0x7FFF);
    EXPECT_EQ(small.GetLength(), 6 + 0x7FFF);
    const Xe_Buffer large = blockFor(0x8000 - fixed);
    EXPECT_EQ(large.GetAt(4), 0x80);
    EXPECT_EQ((large.GetAt(6) << 8) | large.GetAt(7), 0x8000);
    EXPECT_EQ(large.GetLength(), 8 + 0x8000);
    for (const Xe_Buffer* b : {&small, &large}) {
        Xe_VariableList back;
        EXPECT_EQ(back.Load2(*b, 0, 0), b->GetLength());
        ASSERT_EQ(back.Count(), 1);
        EXPECT_EQ(back.Var(u"id").ToString().GetLength(), b == &small ? 0x7FFF - fixed : 0x8000 - fixed);
    }
}

TEST(VariableList, SecondLayoutPartialAndBroken) {
    Xe_VariableList list;
    list.AddVariable(u"a", Xe_Variant((LONG)1));
    list.AddVariable(u"b", Xe_Variant(u"text"));
    Xe_Buffer block;
    list.Save2(block, 0, 3100);
    Xe_VariableList back;
    for (int n = 0; n < block.GetLength(); ++n) {
        const Xe_Buffer part(block.GetPtr(0), n);
        EXPECT_EQ(back.Load2(part, 0, 0), 0) << n;
        EXPECT_EQ(back.Count(), 0);
    }
    EXPECT_EQ(back.Load2(block, 0, 0), block.GetLength());
    EXPECT_EQ(Dump(back), u"a=INTEGER:1;b=STRING:text");
    EXPECT_EQ(back.Load2(Bytes({0xFF, 0x10, 0, 0, 0, 0}), 0, 0), -1);
    // A count that the body cannot hold.
    EXPECT_EQ(back.Load2(Bytes({0xFE, 0x10, 0, 0, 0, 2, 0, 3}), 0, 0), -1);
    // An id that runs past the body.
    EXPECT_EQ(back.Load2(Bytes({0xFE, 0x10, 0, 0, 0, 4, 0, 1, 0, 9}), 0, 0), -1);
    // A lone zero id is skipped.
    EXPECT_EQ(back.Load2(Bytes({0xFE, 0x10, 0, 0, 0, 4, 0, 1, 0, 0}), 0, 0), 10);
}

TEST(VariableList, ParamsXml) {
    Xe_VariableList list(0);
    list.AddVariable(u"n", Xe_Variant((LONG)5));
    list.AddVariable(u"nothing", (const Xe_Variant*)nullptr);
    list.AddVariable(u"money", Xe_Variant(Xe_Currency(12.5)));
    list.AddVariable(u"when", Xe_Variant(Xe_DateTime(2026, 12, 17, 1, 2, 3)));
    list.AddVariable(u"x", Xe_Variant(2.25));
    Xe_DOMElement root;
    EXPECT_EQ(list.SaveXml(root, 1), 5);
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.GetChildItem(0)->GetKind(), XE_DOM_DECL);
    const Xe_DOMElement* params = root.GetChildItem(1);
    EXPECT_EQ(Str(params->GetTag()), u"params");
    ASSERT_EQ(params->GetChildCount(), 5);
    const Xe_DOMElement* null = params->GetChildItem(1);
    EXPECT_EQ(null->GetKind(), XE_DOM_EMPTY);
    EXPECT_EQ(Str(null->GetAttrStr(u"type")), u"null");

    Xe_VariableList back;
    EXPECT_EQ(back.LoadXml(*params, 1), 5);
    EXPECT_EQ(back.Var(u"n").vt, XE_VAR_INTEGER);
    EXPECT_EQ(back.Var(u"x").vt, XE_VAR_DECIMAL);
    EXPECT_EQ(back.Var(u"nothing").vt, XE_VAR_STRING);
    EXPECT_TRUE(back.Var(u"nothing").ToString().IsEmpty());
    EXPECT_EQ(back.Var(u"money").vt, XE_VAR_STRING);
    EXPECT_EQ(Str(back.Var(u"money").ToString()), Str(Xe_Variant(Xe_Currency(12.5)).ToString()));
    EXPECT_EQ(back.Var(u"when").vt, XE_VAR_STRING);

    // Through text: the document reads back what was written.
    Xe_Buffer text;
    EXPECT_GT(list.SaveXml(text, 1, 65001), 0);
    Xe_XmlDOM doc(65001);
    doc.LoadXML(text);
    const Xe_DOMElement* read = doc.GetItem(u"params", 0);
    ASSERT_NE(read, nullptr);
    Xe_VariableList again;
    EXPECT_EQ(again.LoadXml(*read, 1), 5);
    EXPECT_EQ(again.Var(u"n").ToInteger(), 5);
    Xe_VariableList empty;
    EXPECT_EQ(empty.SaveXml(text, 1, 0), 0);
    EXPECT_EQ(text.GetLength(), 0);
}

TEST(VariableListChain, FirstListWins) {
    Xe_VariableList a, b;
    a.AddVariable(u"k", Xe_Variant((LONG)1));
    b.AddVariable(u"k", Xe_Variant((LONG)2));
    b.AddVariable(u"only", Xe_Variant((LONG)3));
    Xe_VariableListChain chain(&a);
    EXPECT_EQ(chain.Add(&b), 1);
    EXPECT_EQ(chain.Add(&a), 0);
    EXPECT_EQ(chain.Count(), 2);
    EXPECT_EQ(chain.Add(nullptr), -1);
    EXPECT_EQ(chain.GetVar(u"K")->ToInteger(), 1);
    EXPECT_EQ(chain.GetVar(u"only")->ToInteger(), 3);
    EXPECT_EQ(chain.GetVar(u"none"), nullptr);
    Xe_VariableList shared(b);
    chain.GetSafeVar(u"only")->Set((LONG)4);
    EXPECT_EQ(b.Var(u"only").ToInteger(), 4);
    EXPECT_EQ(shared.Var(u"only").ToInteger(), 3);
}

// Names found through the sorted search answer as a scan with the system's own
// case-insensitive compare does: the folded ASCII part, units past ASCII, names past
// any short buffer, and neighbours that sort between the cases ('[', '_').
TEST(VariableList, FindIdAgreesWithTheCaseInsensitiveScan) {
    const std::u16string longName(70, u'n');
    std::u16string longOther = longName;
    longOther[66] = u'M';
    std::u16string longWide = longName;
    longWide[64] = u'\u00c9';
    const std::u16string names[] = {u"a",       u"ab",      u"abc",     u"B",      u"b_",
                                    u"_x",      u"[",       u"Zeta",    u"\u00c4pfel",
                                    u"stra\u00dfe", u"x\u00e9y", longName, longOther, longWide};
    Xe_VariableList list;
    for (const auto& n : names) list.AddVariable(n.c_str(), Xe_Variant((LONG)1));
    ASSERT_GT(list.Count(), 10);
    auto scan = [&](const WCHAR* id) {
        for (int i = 0; i < list.Count(); ++i)
            if (xe_stricmp2W(Str(list.Id(i)).c_str(), id) == 0) return i;
        return -1;
    };
    std::vector<std::u16string> probes = {u"A",      u"AB",     u"aBC",        u"b",
                                          u"B_",     u"_X",     u"[",          u"zETA",
                                          u"\u00e4PFEL", u"STRA\u00dfE", u"X\u00c9Y", u"abd",
                                          u"",       u"zeta2",  u"\u00c4",     u"ab\u00e9"};
    for (std::u16string n : {longName, longOther, longWide}) {
        probes.push_back(n);
        for (auto& c : n) c = c == u'n' ? u'N' : c;
        probes.push_back(n);
        probes.push_back(n.substr(0, 65));
        probes.push_back(n + u"n");
    }
    for (size_t k = 0; k < probes.size(); ++k) {
        const std::u16string& p = probes[k];
        const int at = list.FindId(p.c_str());
        EXPECT_EQ(at, scan(p.c_str())) << "probe " << k;
    }
}

// ---- lookups of a list that is read far more than it changes

namespace {

// A list looked up often answers from its index; a copy that shares its items but has
// never been looked up answers from its own search. Both must agree, whatever happened
// to the items in between.
int Hot(const Xe_VariableList& list, const WCHAR* id) {
    int at = -2;
    for (int i = 0; i < 64; ++i) at = list.FindId(id);
    return at;
}

int Cold(const Xe_VariableList& list, const WCHAR* id) {
    const Xe_VariableList copy(list);
    return copy.FindId(id);
}

void ExpectSame(const Xe_VariableList& list, const std::vector<std::u16string>& probes) {
    for (size_t k = 0; k < probes.size(); ++k)
        EXPECT_EQ(Hot(list, probes[k].c_str()), Cold(list, probes[k].c_str())) << "probe " << k;
}

Xe_VariableList Numbered(int sorted, int count) {
    Xe_VariableList list(sorted);
    for (int i = 0; i < count; ++i) {
        const std::u16string id = u"v" + std::u16string(1, (char16_t)(u'a' + i / 10)) +
                                  std::u16string(1, (char16_t)(u'0' + i % 10));
        list.Add(Xe_Variable(Xe_WString(id.c_str()), Xe_Variant((LONG)i)));
    }
    return list;
}

const std::vector<std::u16string> kProbes = {u"va0", u"VA5", u"vB3", u"vb9", u"w", u"W",
                                             u"va", u"va55", u"", u"zz", u"Renamed", u"RENAMED"};

} // namespace

TEST(VariableListIndex, AnswersAsTheSearchInEitherOrder) {
    for (int sorted : {1, 0}) {
        Xe_VariableList list = Numbered(sorted, 20);
        EXPECT_EQ(Hot(list, u"VB3"), 13);
        EXPECT_EQ(Hot(list, u"vb33"), -1);
        ExpectSame(list, kProbes);
    }
    // Every id of lists of every length around the index's threshold, in both cases,
    // and the names just beside each one.
    for (int count = 1; count <= 40; ++count) {
        const Xe_VariableList list = Numbered(1, count);
        for (int i = 0; i < count; ++i) {
            std::u16string id = Str(list.Id(i));
            EXPECT_EQ(Hot(list, id.c_str()), i) << count << " " << i;
            for (auto& c : id) c = c >= u'a' && c <= u'z' ? c - 32 : c;
            EXPECT_EQ(Hot(list, id.c_str()), i) << count << " " << i;
            EXPECT_EQ(Hot(list, (id + u"!").c_str()), -1) << count << " " << i;
            EXPECT_EQ(Hot(list, id.substr(0, 2).c_str()), -1) << count << " " << i;
        }
    }
}

// An id changed through a variable the list handed out, in place: the list keeps its
// place for it (a sorted list may now be out of order), and lookups must see the new
// id and stop seeing the old one.
TEST(VariableListIndex, SeesIdsChangedInPlace) {
    const struct {
        const char16_t* to;
        int found; // where the new id is found; -2: as the search finds it
    } renames[] = {{u"va55", 5}, {u"VA5", 5}, {u"Renamed", -2}, {u"va0", -2}, {u"", -2}};
    for (int sorted : {1, 0}) {
        for (const auto& r : renames) {
            Xe_VariableList list = Numbered(sorted, 20);
            ASSERT_EQ(Hot(list, u"va5"), 5);
            const unsigned before = list.GetGeneration();
            list.GetSafeItem(5)->SetId(r.to);
            EXPECT_NE(list.GetGeneration(), before);
            if (Xe_WString(r.to).CompareNoCase(u"va5") != 0) {
                EXPECT_EQ(Hot(list, u"va5"), -1);
            }
            if (r.found != -2) {
                EXPECT_EQ(Hot(list, r.to), r.found);
            }
            ExpectSame(list, kProbes);
            // Renamed back by assignment.
            *list.GetSafeItem(5) = Xe_Variable(Xe_WString(u"va5"), Xe_Variant((LONG)5));
            EXPECT_EQ(Hot(list, u"VA5"), 5);
            ExpectSame(list, kProbes);
        }
    }
}

TEST(VariableListIndex, FollowsDeletesAndAddsAgain) {
    for (int sorted : {1, 0}) {
        Xe_VariableList list = Numbered(sorted, 20);
        ASSERT_EQ(Hot(list, u"vb0"), 10);
        list.Delete(3);
        EXPECT_EQ(Hot(list, u"va3"), -1);
        EXPECT_EQ(Hot(list, u"vb0"), 9);
        ExpectSame(list, kProbes);
        const int back = list.AddVariable(u"VA3", Xe_Variant((LONG)33));
        EXPECT_EQ(back, sorted ? 3 : 19);
        EXPECT_EQ(Hot(list, u"va3"), back);
        EXPECT_EQ(list.Var(u"va3").ToInteger(), 33);
        ExpectSame(list, kProbes);
        list.Clear();
        EXPECT_EQ(Hot(list, u"va0"), -1);
    }
}

// Equal ids of an unsorted list: the first is found, and the next one once the first
// changes its id.
TEST(VariableListIndex, FirstOfEqualIdsInAnUnsortedList) {
    Xe_VariableList list = Numbered(0, 12);
    list.Add(Xe_Variable(Xe_WString(u"Dup"), Xe_Variant((LONG)1)));
    list.Add(Xe_Variable(Xe_WString(u"DUP"), Xe_Variant((LONG)2)));
    list.Add(Xe_Variable(Xe_WString(u"dup"), Xe_Variant((LONG)3)));
    EXPECT_EQ(Hot(list, u"dUp"), 12);
    list.GetSafeItem(12)->SetId(u"gone");
    EXPECT_EQ(Hot(list, u"dup"), 13);
    EXPECT_EQ(Hot(list, u"GONE"), 12);
    ExpectSame(list, {u"dup", u"Dup", u"gone", u"va1"});
}

// Ids past ASCII and lists whose items make the sorted search stumble are answered by
// that search, whatever it finds.
TEST(VariableListIndex, IdsPastAsciiAndDisorderedLists) {
    Xe_VariableList list = Numbered(1, 16);
    list.AddVariable(u"\u00c4pfel", Xe_Variant((LONG)1));
    list.AddVariable(u"x\u212ay", Xe_Variant((LONG)2));
    ExpectSame(list, {u"\u00e4PFEL", u"xky", u"XKY", u"x\u212aY", u"va4", u"vb5"});
    Xe_VariableList disordered = Numbered(1, 16);
    ASSERT_EQ(Hot(disordered, u"va2"), 2);
    disordered.GetSafeItem(2)->SetId(u"vb0");  // now equal to item 10
    disordered.GetSafeItem(12)->SetId(u"a");   // now below every item
    ExpectSame(disordered, {u"vb0", u"a", u"va2", u"vb2", u"va9", u"vb5"});
}

// A variable shared by two lists (a link, or the items of a copy) changes its id through
// a pointer the other side kept: the indexed list sees it as well.
TEST(VariableListIndex, SharedVariablesRenamedElsewhere) {
    Xe_VariableList owner(0);
    owner.AddVariable(u"shared", Xe_Variant((LONG)7));
    Xe_Variable* kept = owner.GetSafeItem(0);
    Xe_VariableList list = Numbered(1, 16);
    list.AddLink(kept);
    const int at = Hot(list, u"SHARED");
    ASSERT_GE(at, 0);
    kept->SetId(u"moved");
    EXPECT_EQ(Hot(list, u"shared"), Cold(list, u"shared"));
    EXPECT_EQ(Hot(list, u"moved"), Cold(list, u"moved"));
    EXPECT_EQ(Hot(list, u"vb5"), 16);

    // A copy that changes its own items leaves the original's answers alone.
    Xe_VariableList original = Numbered(1, 16);
    ASSERT_EQ(Hot(original, u"va7"), 7);
    Xe_VariableList copy(original);
    copy.GetSafeItem(7)->SetId(u"va7x");
    copy.Delete(0);
    EXPECT_EQ(Hot(original, u"va7"), 7);
    EXPECT_EQ(Hot(copy, u"VA7X"), 6);
    EXPECT_EQ(Hot(copy, u"va7"), -1);
    ExpectSame(original, kProbes);
    ExpectSame(copy, kProbes);
}

TEST(VariableListIndex, ReplacedContents) {
    Xe_VariableList list = Numbered(1, 16);
    ASSERT_EQ(Hot(list, u"va1"), 1);
    Xe_VariableList other = Numbered(0, 10);
    list = other;
    EXPECT_EQ(Hot(list, u"vb5"), -1);
    EXPECT_EQ(Hot(list, u"va9"), 9);
    EXPECT_EQ(list.SetStr(u"a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8 i=9"), 9);
    EXPECT_EQ(Hot(list, u"va9"), -1);
    EXPECT_EQ(Hot(list, u"H"), 7);
    list += Numbered(1, 12);
    EXPECT_EQ(Hot(list, u"VB1"), Cold(list, u"vb1"));
    EXPECT_GE(Hot(list, u"vb1"), 0);
}

// Lookups of one unchanging list from several threads at once.
TEST(VariableListIndex, LookupsFromSeveralThreads) {
    const Xe_VariableList list = Numbered(1, 40);
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
                if (list.FindId(i % 2 ? u"VC5" : u"vd9") != (i % 2 ? 25 : 39)) ++wrong[t];
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
