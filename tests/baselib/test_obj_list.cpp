/*
 * Checks two reference-counted lists: one stores pointers to separately counted items, the other
 * stores objects by value in a single buffer. Both create, release, assign and compare their
 * elements through a handler, which must outlive the lists; the tests therefore declare it first.
 * Copies share an array until one of them writes, so many tests compare array addresses and
 * reference counts before and after a change. In the pointer list items can be shared between
 * different arrays as well, and the handler's count of live objects shows whether each was
 * released exactly once.
 */
#include "XeBaseLib/Xe_ObjList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_WString.h"

namespace {

// Items with a sort key and a payload, counting the live objects so that leaks and
// double frees of items show.
struct Item {
    int key;
    // Not part of the comparison, so it reveals whether an item with an equal key was replaced.
    int value;
};

class ItemHandler : public Xe_ListObjHandler {
public:
    ItemHandler() : Xe_ListObjHandler("Item", (int)sizeof(Item), 4) {}
    // Receives raw memory and must leave a valid item there, since _AssignItem may write to it
    // afterwards.
    void* _InitItem(void* m) override {
        ++live;
        *static_cast<Item*>(m) = Item{0, 0};
        return m;
    }
    void _FreeItem(void* o) override {
        --live;
        // A recognisable key makes a read of a released item stand out in a failed comparison.
        static_cast<Item*>(o)->key = -999;
    }
    void _AssignItem(void* t, const void* s) override {
        *static_cast<Item*>(t) = *static_cast<const Item*>(s);
    }
    int _CompareItem(const void* a, const void* b) override {
        // Only the sign counts for ordering. The subtraction cannot overflow with the small keys
        // used here.
        return static_cast<const Item*>(a)->key - static_cast<const Item*>(b)->key;
    }
    int live = 0;
};

// Exposes the protected members the tests look at.
class List : public Xe_ObjList {
public:
    using Xe_ObjList::AppendList;
    using Xe_ObjList::GetListData;
    using Xe_ObjList::Xe_ObjList;
    List(const List&) = default;
    List& operator=(const List&) = default;

    // Gives the counted block that owns the item, not the item itself, so that tests can read its
    // reference count.
    Xe_ObjBufData* Slot(int i) const { return m_pItems[i]; }
    // Sorted Add never stores equal keys twice; tests with duplicates build the
    // items in order and then declare the list sorted.
    void MarkSorted() { m_bSorted = 1; }
    int Key(int i) const { return static_cast<Item*>(GetItem(i))->key; }
    std::vector<int> Keys() const {
        std::vector<int> k;
        // An empty slot is reported as -1, which is why -1 in the expected vectors means a null
        // item and not a key.
        for (int i = 0; i < Count(); ++i) k.push_back(GetItem(i) ? Key(i) : -1);
        return k;
    }
};

// A negative key adds an empty slot. With the sorted flag the list orders the keys itself and
// refuses empty items.
List Make(ItemHandler& h, std::vector<int> keys, int sorted = 0) {
    List l(&h, sorted);
    for (int k : keys) {
        Item it{k, k * 10};
        l.Add(k < 0 ? nullptr : &it);
    }
    return l;
}

} // namespace

TEST(ObjList, CountsItemsNotBytes) {
    ItemHandler h;
    {
        List l = Make(h, {1, 2, 3});
        EXPECT_EQ(l.Count(), 3);
        // The stored length is in bytes, one pointer for each item, while Count divides it down to
        // items.
        EXPECT_EQ(l.GetListData()->nDataLength, 3 * (int)sizeof(void*));
        EXPECT_EQ(l.Key(2), 3);
        EXPECT_EQ(l.GetItem(3), nullptr);
        EXPECT_EQ(l.GetItem(-1), nullptr);
        EXPECT_EQ(h.live, 3);
    }
    // The inner block has destroyed the list by now, so a nonzero count would be a leaked or
    // doubly released item.
    EXPECT_EQ(h.live, 0);
}

TEST(ObjList, SortedAddReplacesAnEqualKeyAndKeepsOrder) {
    ItemHandler h;
    List l(&h, 1);
    Item a{5, 50};
    EXPECT_EQ(l.Add(&a), 0);
    for (int k : {3, 9, 1, 7}) {
        Item it{k, k};
        l.Add(&it);
    }
    EXPECT_EQ(l.Keys(), (std::vector<int>{1, 3, 5, 7, 9}));
    Item again{5, 51};
    // The key 5 already sits at index 2 of {1, 3, 5, 7, 9}. Add returns that index and replaces
    // the contents, so the count stays at 5.
    EXPECT_EQ(l.Add(&again), 2);
    EXPECT_EQ(l.Count(), 5);
    EXPECT_EQ(static_cast<Item*>(l.GetItem(2))->value, 51);
    EXPECT_EQ(l.Add(nullptr), -1);
    // Insert ignores the index in a sorted list.
    Item four{4, 4};
    EXPECT_EQ(l.Insert(0, &four), 2);
    EXPECT_EQ(l.Keys(), (std::vector<int>{1, 3, 4, 5, 7, 9}));
    EXPECT_EQ(h.live, 6);
}

TEST(ObjList, SortedListRefusesPlacementByIndex) {
    ItemHandler h;
    List l = Make(h, {1, 2, 3}, 1);
    Item x{0, 0};
    // Refused even though key 0 would be in order at the front: the position in a sorted list
    // comes from the key alone.
    EXPECT_EQ(l.Set(0, &x, 0), -1);
    EXPECT_EQ(l.SetLink(0, l.GetItem(1), 0), -1);
    // Exchange and Move report 0 here yet change nothing, so their result does not tell whether
    // the order changed.
    EXPECT_EQ(l.Exchange(0, 2), 0);
    EXPECT_EQ(l.Move(0, 2), 0);
    EXPECT_EQ(l.Keys(), (std::vector<int>{1, 2, 3}));
}

TEST(ObjList, SearchAndFind) {
    ItemHandler h;
    List sorted = Make(h, {1, 3, 3, 5});
    sorted.MarkSorted();
    ASSERT_EQ(sorted.Keys(), (std::vector<int>{1, 3, 3, 5}));
    struct Case {
        // SearchItem gives the first index whose key is not smaller, which may equal the count: 4
        // gives 3 and 9 gives 4 in {1, 3, 3, 5}. FindItem gives -1 for a missing key. A find of -2
        // marks the duplicate key, where index 1 or 2 is accepted.
        int key, search, find;
    } cases[] = {{3, 1, -2}, {0, 0, -1}, {9, 4, -1}, {1, 0, 0}, {5, 3, 3}, {4, 3, -1}, {6, 4, -1}};
    for (const Case& c : cases) {
        Item k{c.key, 0};
        EXPECT_EQ(sorted.SearchItem(&k), c.search) << c.key;
        if (c.find == -2) {
            const int f = sorted.FindItem(&k);
            EXPECT_TRUE(f == 1 || f == 2) << f;
        } else {
            EXPECT_EQ(sorted.FindItem(&k), c.find) << c.key;
        }
    }
    Item k{3, 0};
    EXPECT_EQ(sorted.SearchItem(nullptr), -1);
    List unsorted = Make(h, {5, -1, 3, 3});
    // SearchItem needs a sorted list and otherwise returns -1. FindItem falls back to scanning
    // from the front, passes over the empty slot and stops at the first 3.
    EXPECT_EQ(unsorted.SearchItem(&k), -1);
    EXPECT_EQ(unsorted.FindItem(&k), 2);
    List empty(&h, 1);
    // An empty list gives -1 and not the insertion index 0.
    EXPECT_EQ(empty.SearchItem(&k), -1);
    EXPECT_EQ(empty.FindItem(&k), -1);
    // Without a handler nothing can be compared or created, so both calls fail with -1.
    List noHandler(nullptr, 1);
    EXPECT_EQ(noHandler.FindItem(&k), -1);
    EXPECT_EQ(noHandler.Add(&k), -1);
}

TEST(ObjList, SortedSearchAgreesWithALinearScan) {
    ItemHandler h;
    for (int n = 0; n < 12; ++n) {
        std::vector<int> keys;
        // Integer division makes the runs: i from 0 to 5 gives 0, 0, 1, 2, 3, 3. The largest key
        // is 8, so the probes from -1 to 10 also fall before and behind the list.
        for (int i = 0; i < n; ++i) keys.push_back(i * 3 / 4); // runs of equal keys
        List l = Make(h, keys);
        l.MarkSorted();
        for (int key = -1; key <= 10; ++key) {
            int lower = 0;
            while (lower < l.Count() && l.Key(lower) < key) ++lower;
            Item k{key, 0};
            // Skipped for an empty list, where SearchItem returns -1 while the scan gives 0.
            if (l.Count()) {
                EXPECT_EQ(l.SearchItem(&k), lower) << n << " " << key;
            }
            const int f = l.FindItem(&k);
            if (lower < l.Count() && l.Key(lower) == key) {
                ASSERT_GE(f, 0);
                EXPECT_EQ(l.Key(f), key);
            } else {
                EXPECT_EQ(f, -1);
            }
        }
    }
}

TEST(ObjList, CopiesShareUntilOneWrites) {
    ItemHandler h;
    List a = Make(h, {1, 2, 3});
    List b(a);
    EXPECT_EQ(a.GetListData(), b.GetListData());
    EXPECT_EQ(a.GetListData()->nRefs, 2);
    Item x{7, 70};
    // The write gives b its own array first. Only slot 1 gets a new item; the other two are still
    // counted once for each list.
    EXPECT_EQ(b.Set(1, &x, 0), 0);
    EXPECT_NE(a.GetListData(), b.GetListData());
    EXPECT_EQ(a.Keys(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(b.Keys(), (std::vector<int>{1, 7, 3}));
    // Untouched items are shared by both arrays.
    EXPECT_EQ(a.Slot(0), b.Slot(0));
    EXPECT_EQ(a.Slot(0)->nRefs, 2);
    // The items 1, 2 and 3 and the new 7. Item 2 now belongs to a alone, so clearing a releases
    // just that one.
    EXPECT_EQ(h.live, 4);
    a.Clear();
    EXPECT_EQ(h.live, 3);
    EXPECT_EQ(b.Slot(0)->nRefs, 1);
}

TEST(ObjList, LinkedItemsAreReplacedWhenWritten) {
    ItemHandler h;
    List a = Make(h, {1, 2});
    List b(&h, 0);
    // AddLink stores a second reference to the same item instead of a copy, as the equal addresses
    // below confirm.
    EXPECT_EQ(b.AddLink(a.GetItem(0)), 0);
    EXPECT_EQ(b.AddLink(a.GetItem(1)), 1);
    EXPECT_EQ(b.GetItem(0), a.GetItem(0));
    EXPECT_EQ(a.Slot(0)->nRefs, 2);

    Item x{9, 90};
    b.Set(0, &x, 0);
    EXPECT_NE(b.GetItem(0), a.GetItem(0));
    EXPECT_EQ(a.Key(0), 1);
    EXPECT_EQ(a.Slot(0)->nRefs, 1);

    // GetSafeItem returns an item that may be written: one shared with another list is first
    // replaced by a private copy, so key 42 does not reach a.
    auto* w = static_cast<Item*>(b.GetSafeItem(1, 0));
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w, a.GetItem(1));
    w->key = 42;
    EXPECT_EQ(a.Key(1), 2);
    EXPECT_EQ(h.live, 4);

    // Past the end GetSafeItem creates only when asked to.
    EXPECT_EQ(b.GetSafeItem(4, 0), nullptr);
    // Creating index 4 in a list of two items also makes the slots 2 and 3, which stay null.
    EXPECT_NE(b.GetSafeItem(4, 1), nullptr);
    EXPECT_EQ(b.Count(), 5);
    EXPECT_EQ(b.GetItem(3), nullptr);
    EXPECT_EQ(b.GetSafeItem(-1, 1), nullptr);
}

TEST(ObjList, SetGrowInsertAndEmptyItems) {
    ItemHandler h;
    List l(&h, 0);
    Item x{4, 0};
    EXPECT_EQ(l.Set(2, &x, 0), -1);
    // The last argument allows growing. The skipped slots 0 and 1 become empty.
    EXPECT_EQ(l.Set(2, &x, 1), 0);
    EXPECT_EQ(l.Keys(), (std::vector<int>{-1, -1, 4}));
    EXPECT_EQ(l.Set(-1, &x, 1), -1);
    Item y{8, 0};
    EXPECT_EQ(l.Insert(1, &y), 1);
    // An index past the end is clamped to the count, so the item is appended at 4; a negative
    // index is refused.
    EXPECT_EQ(l.Insert(99, &y), 4);
    EXPECT_EQ(l.Insert(-1, &y), -1);
    EXPECT_EQ(l.Keys(), (std::vector<int>{-1, 8, -1, 4, 8}));
    // Setting null releases the item but keeps its slot, which leaves the two items with key 8
    // alive.
    EXPECT_EQ(l.Set(3, nullptr, 0), 0);
    EXPECT_EQ(l.GetItem(3), nullptr);
    EXPECT_EQ(h.live, 2);
    // AllocItems only grows here: asking for 3 leaves the five items alone and returns the present
    // count.
    EXPECT_EQ(l.AllocItems(3), 5);
    EXPECT_EQ(l.AllocItems(7), 7);
    EXPECT_EQ(l.Count(), 7);
    // Setting an item to itself keeps it.
    EXPECT_EQ(l.Set(1, l.GetItem(1), 0), 0);
    EXPECT_EQ(l.Key(1), 8);
}

TEST(ObjList, DeleteExchangeMove) {
    ItemHandler h;
    struct Case {
        // A count beyond the end is clamped and a count of 0 succeeds without change, but the
        // index must name an existing item: 5 fails in a list of five.
        int index, count, result;
        std::vector<int> left;
    } deletes[] = {
        {2, 100, 0, {0, 1}},
        {5, 1, -1, {0, 1, 2, 3, 4}},
        {-1, 1, -1, {0, 1, 2, 3, 4}},
        {1, 0, 0, {0, 1, 2, 3, 4}},
        {0, 5, 0, {}},
        {1, 2, 0, {0, 3, 4}},
    };
    for (const Case& c : deletes) {
        List l = Make(h, {0, 1, 2, 3, 4});
        EXPECT_EQ(l.Delete(c.index, c.count), c.result) << c.index << "," << c.count;
        EXPECT_EQ(l.Keys(), c.left) << c.index << "," << c.count;
        EXPECT_EQ(h.live, (int)c.left.size());
    }
    EXPECT_EQ(List(&h, 0).Delete(0, 1), -1);

    List l = Make(h, {0, 1, 2, 3, 4});
    // Shares the array with l, so each reordering below must work on a separate array; the last
    // line checks that this copy kept its order.
    List keep(l);
    EXPECT_EQ(l.Exchange(0, 4), 0);
    EXPECT_EQ(l.Exchange(0, 5), -1);
    EXPECT_EQ(l.Keys(), (std::vector<int>{4, 1, 2, 3, 0}));
    // Move takes the item out and inserts it so that it ends up at the target index: 4 leaves the
    // front, 1 and 2 close up, and 4 lands at index 2.
    EXPECT_EQ(l.Move(0, 2), 0);
    EXPECT_EQ(l.Keys(), (std::vector<int>{1, 2, 4, 3, 0}));
    EXPECT_EQ(l.Move(4, 1), 0);
    EXPECT_EQ(l.Keys(), (std::vector<int>{1, 0, 2, 4, 3}));
    // A target past the end is clamped to the last position, while a source past the end is an
    // error.
    EXPECT_EQ(l.Move(1, 99), 0);
    EXPECT_EQ(l.Keys(), (std::vector<int>{1, 2, 4, 3, 0}));
    EXPECT_EQ(l.Move(5, 0), -1);
    EXPECT_EQ(keep.Keys(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ObjList, PackRemovesEmptyItems) {
    ItemHandler h;
    List l = Make(h, {0, -1, 2, -1, 4});
    l.Pack();
    EXPECT_EQ(l.Keys(), (std::vector<int>{0, 2, 4}));
    List full = Make(h, {0, 1});
    List copy(full);
    full.Pack();
    EXPECT_EQ(full.GetListData(), copy.GetListData()); // nothing to pack: still shared
}

TEST(ObjList, SubListsShareItems) {
    ItemHandler h;
    List l = Make(h, {0, 1, 2, 3});
    List whole(&h, 0), part(&h, 0);
    // Asking for the whole range shares the array itself; a part gets its own array with
    // references to the same items.
    EXPECT_EQ(l.GetSubList(whole, 0, 4), 4);
    EXPECT_EQ(whole.GetListData(), l.GetListData());
    EXPECT_EQ(l.GetSubList(part, 1, 2), 2);
    EXPECT_EQ(part.GetItem(0), l.GetItem(1));
    EXPECT_EQ(part.GetItem(1), l.GetItem(2));
    // The count is cut to the one item left, and what part held before is dropped.
    EXPECT_EQ(l.GetSubList(part, 3, 9), 1);
    EXPECT_EQ(part.Keys(), (std::vector<int>{3}));
    EXPECT_EQ(l.GetSubList(part, 4, 1), 0);
    EXPECT_EQ(part.Count(), 0);
    // Source and target are one list, so the wanted items have to be kept before the old array is
    // let go.
    EXPECT_EQ(l.GetSubList(l, 1, 2), 2);
    EXPECT_EQ(l.Keys(), (std::vector<int>{1, 2}));
    EXPECT_EQ(h.live, 4); // items 0 and 3 still live in whole
}

TEST(ObjList, AppendList) {
    ItemHandler h;
    List other = Make(h, {5, 1, 3});
    List empty(&h, 0);
    // An empty unsorted list can take over the other array as it is.
    empty.AppendList(other);
    EXPECT_EQ(empty.GetListData(), other.GetListData());

    List sortedFull = Make(h, {2, 4}, 1);
    sortedFull.AppendList(other);
    // A sorted target places each linked item by its key, so the order of the source does not
    // matter.
    EXPECT_EQ(sortedFull.Keys(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(sortedFull.GetItem(0), other.GetItem(1)); // linked, not copied

    List sortedEmpty(&h, 1);
    // The source is not in order, so an empty sorted list cannot adopt its array and builds one of
    // its own.
    sortedEmpty.AppendList(other);
    EXPECT_EQ(sortedEmpty.Keys(), (std::vector<int>{1, 3, 5}));
    EXPECT_NE(sortedEmpty.GetListData(), other.GetListData());

    List unsorted = Make(h, {9});
    unsorted.AppendList(other);
    EXPECT_EQ(unsorted.Keys(), (std::vector<int>{9, 5, 1, 3}));
    EXPECT_EQ(unsorted.GetItem(1), other.GetItem(0));
    unsorted.AppendList(unsorted); // one array: nothing
    EXPECT_EQ(unsorted.Count(), 4);
    EXPECT_EQ(h.live, 6); // 5, 1, 3 shared by all; 2, 4 and 9 of their own
}

TEST(ObjList, AssignmentSharesAndTakesTheSortedFlag) {
    ItemHandler h;
    List a = Make(h, {3, 1}, 0);
    List b(&h, 1);
    b = a;
    EXPECT_EQ(b.IsSorted(), 0);
    EXPECT_EQ(b.GetListData(), a.GetListData());
    const List& same = b;
    // Assigning a list to itself must not drop the last reference or count one too many; the two
    // references are a and b.
    b = same;
    EXPECT_EQ(b.GetListData()->nRefs, 2);
}

TEST(ObjList, WideStringItems) {
    Xe_ObjList l(&Xe_WString::_XeWStringHandler, 1);
    for (const char16_t* s : {u"pear", u"apple", u"fig", u"apple"}) {
        const Xe_WString w(s);
        // The string w ends with each pass, so the list has to hold its own copy. The second
        // "apple" replaces the first, which leaves three items.
        l.Add(&w);
    }
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(*static_cast<Xe_WString*>(l.GetItem(0)), u"apple");
    EXPECT_EQ(*static_cast<Xe_WString*>(l.GetItem(2)), u"pear");
    const Xe_WString key(u"fig");
    EXPECT_EQ(l.FindItem(&key), 1);
}

// ---------------------------------------------------------------------------------

namespace {

class BufList : public Xe_ObjBufList {
public:
    using Xe_ObjBufList::AppendList;
    using Xe_ObjBufList::GetListData;
    BufList() : Xe_ObjBufList(&Xe_WString::_XeWStringHandler, (int)sizeof(Xe_WString)) {}
    BufList(const BufList&) = default;

    // Returns a reference into the list's buffer, valid only until the buffer moves; the index
    // must exist.
    Xe_WString& At(int i) const { return *static_cast<Xe_WString*>(GetItem(i)); }
    std::string Text() const {
        std::string s;
        for (int i = 0; i < Count(); ++i) {
            if (i) s += ',';
            // The conversion of an empty string may give null, so p is tested first. Such an
            // element shows as nothing between two commas.
            for (const char16_t* p = At(i); p && *p; ++p) s += (char)*p;
        }
        return s;
    }
    void AddAll(std::initializer_list<const char16_t*> items) {
        for (const char16_t* t : items) {
            const Xe_WString w(t);
            Add(&w);
        }
    }
};

} // namespace

TEST(ObjBufList, HoldsObjectsByValue) {
    BufList l;
    l.AddAll({u"a", u"b", u"c"});
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetItemSize(), (int)sizeof(Xe_WString));
    EXPECT_EQ(l.Text(), "a,b,c");
    const Xe_WString x(u"x");
    EXPECT_EQ(l.Insert(1, &x), 1);
    EXPECT_EQ(l.Text(), "a,x,b,c");
    EXPECT_EQ(l.Delete(2, 100), 0);
    EXPECT_EQ(l.Text(), "a,x");
    EXPECT_EQ(l.Delete(2, 1), -1);
    // Growing to index 3 fills the gap at 2 with an empty string. By value there are no null
    // slots, unlike in the pointer list.
    EXPECT_EQ(l.Set(3, &x, 1), 0);
    EXPECT_EQ(l.Count(), 4);
    EXPECT_TRUE(l.At(2).IsEmpty());
    EXPECT_EQ(l.Set(9, &x, 0), -1);
    EXPECT_EQ(l.Exchange(0, 3), 0);
    EXPECT_EQ(l.Text(), "x,x,,a");
    EXPECT_EQ(l.Move(3, 0), 0);
    EXPECT_EQ(l.Text(), "a,x,x,");
    EXPECT_EQ(l.FindItem(&x), 1);
    // Null resets the element to an empty string and leaves the count unchanged.
    EXPECT_EQ(l.Set(1, nullptr, 0), 0);
    EXPECT_EQ(l.Text(), "a,,x,");
}

TEST(ObjBufList, CopyOnWriteAndSubLists) {
    BufList a;
    a.AddAll({u"one", u"two", u"three"});
    BufList b(a);
    EXPECT_EQ(a.GetListData(), b.GetListData());
    // GetSafeItem separates the shared buffer before handing out the pointer, so the write changes
    // b alone.
    static_cast<Xe_WString*>(b.GetSafeItem(0, 0))->Set(u"uno");
    EXPECT_EQ(a.Text(), "one,two,three");
    EXPECT_EQ(b.Text(), "uno,two,three");

    BufList part;
    EXPECT_EQ(a.GetSubList(part, 1, 5), 2);
    EXPECT_EQ(part.Text(), "two,three");
    // The full range again shares the buffer instead of copying the strings.
    EXPECT_EQ(a.GetSubList(part, 0, 3), 3);
    EXPECT_EQ(part.GetListData(), a.GetListData());

    BufList empty;
    empty.AppendList(a);
    EXPECT_EQ(empty.GetListData(), a.GetListData());
    // Appending a list to itself doubles it, whereas the pointer list ignores an append of its own
    // array. The source count must be fixed before the buffer grows.
    b.AppendList(b);
    EXPECT_EQ(b.Text(), "uno,two,three,uno,two,three");
}

TEST(ObjBufList, SourcesInsideTheListStayValid) {
    BufList l;
    l.AddAll({u"first", u"second"});
    for (int i = 0; i < 20; ++i) l.Add(l.GetItem(0)); // the buffer moves on every add
    EXPECT_EQ(l.Count(), 22);
    EXPECT_EQ(l.At(21), u"first");
    // The source lies in the buffer whose elements are shifted to make room, so its value must be
    // secured before the shift.
    l.Insert(0, l.GetItem(1));
    EXPECT_EQ(l.At(0), u"second");
    // Growing far past the end forces a larger buffer while the source still points into the old
    // one.
    l.Set(40, l.GetItem(0), 1);
    EXPECT_EQ(l.At(40), u"second");
}
