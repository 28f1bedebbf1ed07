#include "XeBaseLib/Xe_SlabArena.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_WString.h"

#if defined(__SANITIZE_ADDRESS__)
#define TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_ASAN 1
#endif
#endif
#ifdef TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

struct Cell {
    int64_t value;
    int64_t spare;
};

// Counts live cells, so that a list's items made in an arena are seen to be made
// and destroyed exactly once.
class CellHandler : public Xe_ListObjHandler {
public:
    CellHandler() : Xe_ListObjHandler("Cell", (int)sizeof(Cell), 4) {}
    void* _InitItem(void* m) override {
        ++live;
        *static_cast<Cell*>(m) = Cell{-1, 0};
        return m;
    }
    void _FreeItem(void*) override { --live; }
    void _AssignItem(void* t, const void* s) override { *static_cast<Cell*>(t) = *static_cast<const Cell*>(s); }
    int _CompareItem(const void* a, const void* b) override {
        return (int)(static_cast<const Cell*>(a)->value - static_cast<const Cell*>(b)->value);
    }
    std::atomic<int> live{0};
};

class Cells : public Xe_ObjBufList {
public:
    explicit Cells(CellHandler& h) : Xe_ObjBufList(&h, (int)sizeof(Cell)) {}
    Cell* At(int i) const { return static_cast<Cell*>(GetItem(i)); }
    const void* Data() const { return m_pItems; }
    int32_t Tag() const { return m_pItems ? (reinterpret_cast<const Xe_BufferData*>(m_pItems) - 1)->nReserved : 0; }
};

TEST(SlabArena, PiecesAreZeroTaggedAndSideBySide) {
    Xe_SlabArena arena;
    Xe_ObjBufData* a = arena.TakeSlot(32);
    Xe_BufferData* b = arena.TakeCompactBuffer(10);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->nRefs, 1);
    EXPECT_TRUE(Xe_SlabArena::IsPiece(a));
    EXPECT_TRUE(Xe_SlabArena::IsPiece(b));
    EXPECT_EQ(a->pBlock, b->pBlock);
    EXPECT_EQ((uintptr_t)a % 16, 0u);
    EXPECT_EQ((uintptr_t)b->data() % 16, 0u);
    // The buffer follows the slot and its 32 object bytes.
    EXPECT_EQ((char*)b, (char*)(a + 1) + 32);
    EXPECT_EQ(b->nAllocLength, 12);
    EXPECT_EQ(b->nDataLength, 10);
    EXPECT_EQ(b->nRefs, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b->data()[i], 0) << i;
    const BYTE* object = static_cast<const BYTE*>(a->object());
    for (int i = 0; i < 32; ++i) EXPECT_EQ(object[i], 0) << i;

    // Ordinary buffers and pool slots are no pieces.
    Xe_BufferData* plain = Xe_BufferPool::AllocCompactBuffer(10);
    EXPECT_FALSE(Xe_SlabArena::IsPiece(plain));
    Xe_BufferPool::FreeCompactBuffer(plain);

    // A second Free is ignored, as the pools do.
    a->Release(nullptr);
    Xe_SlabArena::FreeSlot(a, 32);
    EXPECT_EQ(a->nRefs, -1);
    Xe_SlabArena::FreeSlot(a, 32);
    Xe_BufferPool::FreeCompactBuffer(b);
}

#ifdef TEST_ASAN
constexpr bool kPoisons = true;
bool Poisoned(const void* p) {
    return __asan_address_is_poisoned(p) != 0;
}
#else
constexpr bool kPoisons = false;
bool Poisoned(const void*) {
    return false;
}
#endif

// A list's item buffer ends where its items end: the next piece follows at the next
// 16-byte boundary, where a text's buffer of the same length keeps four zero bytes
// for its terminator. Freeing each poisons what it took and not its neighbour (the
// sanitizer sees the end of a piece only where it falls on 8 bytes).
TEST(SlabArena, ItemBuffersTakeNoTerminator) {
    const int lengths[] = {0, 1, 12, 16, 100, 144};
    for (const int length : lengths) {
        SCOPED_TRACE(length);
        Xe_SlabArena arena;
        Xe_BufferData* items = arena.TakeItemBuffer(length);
        Xe_BufferData* text = arena.TakeCompactBuffer(length);
        Xe_BufferData* last = arena.TakeCompactBuffer(1);
        ASSERT_TRUE(items && text && last);
        EXPECT_TRUE(Xe_SlabArena::IsPiece(items));
        EXPECT_EQ(items->nReserved, Xe_SlabArena::ITEMS_TAG);
        EXPECT_EQ(items->nAllocLength, length);
        EXPECT_EQ(items->nDataLength, length);
        EXPECT_EQ(items->nRefs, 1);
        for (int i = 0; i < length; ++i) ASSERT_EQ(items->data()[i], 0) << i;
        EXPECT_EQ((BYTE*)text, items->data() + ((length + 15) & ~15));
        const int withTerminator = ((length + 3) & ~3) + 4;
        EXPECT_EQ((BYTE*)last, text->data() + ((withTerminator + 15) & ~15));

        // Through the pools' Free, as lists and strings let go of them.
        Xe_BufferPool::FreeBuffer(items);
        if (kPoisons && length && length % 8 == 0) {
            EXPECT_TRUE(Poisoned(items->data() + length - 1));
        }
        EXPECT_FALSE(Poisoned(text));
        EXPECT_EQ(text->nRefs, 1);
        Xe_BufferPool::FreeBuffer(text);
        if (kPoisons && withTerminator % 8 == 0) {
            EXPECT_TRUE(Poisoned(text->data() + withTerminator - 1));
        }
        EXPECT_FALSE(Poisoned(last));
        EXPECT_EQ(last->nRefs, 1);
        Xe_BufferPool::FreeBuffer(last);
        // A second Free is seen and ignored.
        Xe_BufferPool::FreeBuffer(items);
        EXPECT_EQ(items->nRefs, -1);
    }
}

TEST(SlabArena, TooBigPiecesAreRefusedAndFullChunksAreLeft) {
    Xe_SlabArena arena;
    EXPECT_EQ(arena.TakeCompactBuffer(Xe_SlabArena::MAX_PIECE), nullptr);
    EXPECT_EQ(arena.TakeSlot(-1), nullptr);
    EXPECT_EQ(arena.TakeCompactBuffer(-1), nullptr);
    std::vector<Xe_BufferData*> pieces;
    for (int i = 0; i < 2 * Xe_SlabArena::CHUNK_BYTES / 1024; ++i) pieces.push_back(arena.TakeCompactBuffer(1000));
    int chunks = 1;
    for (size_t i = 1; i < pieces.size(); ++i) {
        ASSERT_TRUE(pieces[i]);
        if (pieces[i]->pBlock != pieces[i - 1]->pBlock) ++chunks;
    }
    EXPECT_GE(chunks, 2);
    // The arena goes first; its chunks stay while their pieces live.
    arena.Reset();
    for (Xe_BufferData* p : pieces) {
        p->data()[0] = 7;
        Xe_BufferPool::FreeCompactBuffer(p);
    }
}

TEST(SlabArena, PiecesMayEndOnAnotherThread) {
    CellHandler h;
    std::vector<Xe_ObjList> lists(4, Xe_ObjList(&h));
    {
        Xe_SlabArena arena;
        for (int i = 0; i < 4000; ++i) {
            Xe_ObjList& l = lists[(size_t)i % lists.size()];
            const int at = l.InsertNew(l.Count(), arena);
            ASSERT_GE(at, 0);
            static_cast<Cell*>(l.GetItem(at))->value = i;
        }
    }
    EXPECT_EQ(h.live, 4000);
    // Each list's items are spread over the same chunks; the lists end at once.
    std::vector<int> wrong(lists.size(), 0);
    std::vector<std::thread> threads;
    for (size_t k = 0; k < lists.size(); ++k)
        threads.emplace_back([&lists, &wrong, k] {
            Xe_ObjList& l = lists[k];
            for (int i = 0; i < l.Count(); ++i)
                if (static_cast<Cell*>(l.GetItem(i))->value != (int64_t)(i * lists.size() + k)) ++wrong[k];
            l.Clear();
        });
    for (std::thread& t : threads) t.join();
    for (int w : wrong) EXPECT_EQ(w, 0);
    EXPECT_EQ(h.live, 0);
}

TEST(SlabArena, ListItemsAndBuffersFromTheArenaBehaveAsPooledOnes) {
    CellHandler h;
    Xe_ObjList list(&h);
    Xe_SlabArena arena;
    // Insert keeps order at the front, in the middle and past the end.
    ASSERT_EQ(list.InsertNew(0, arena), 0);
    ASSERT_EQ(list.InsertNew(5, arena), 1);
    ASSERT_EQ(list.InsertNew(1, arena), 1);
    for (int i = 0; i < 3; ++i) static_cast<Cell*>(list.GetItem(i))->value = i;
    EXPECT_EQ(list.InsertNew(-1, arena), -1);
    Xe_ObjList sorted(&h, 1);
    EXPECT_EQ(sorted.InsertNew(0, arena), -1);

    // Shared with a copy, then written: the copy keeps the old item.
    Xe_ObjList copy(list);
    static_cast<Cell*>(list.GetSafeItem(1, 0))->value = 42;
    EXPECT_EQ(static_cast<Cell*>(copy.GetItem(1))->value, 1);
    EXPECT_EQ(static_cast<Cell*>(list.GetItem(1))->value, 42);
    list.Delete(0, 1);
    copy.Clear();
    EXPECT_EQ(h.live, 2);

    Cells cells(h);
    EXPECT_EQ(cells.AllocItemsIn(arena, 3), 3);
    EXPECT_EQ(cells.Tag(), Xe_SlabArena::ITEMS_TAG);
    EXPECT_EQ(cells.At(2)->value, -1);
    cells.At(0)->value = 5;
    // A list that has items grows the ordinary way.
    EXPECT_EQ(cells.AllocItemsIn(arena, 4), 4);
    EXPECT_EQ(cells.At(0)->value, 5);
    EXPECT_EQ(cells.At(3)->value, -1);

    // ResetItems keeps an unshared buffer of the same count and replaces a shared one.
    const void* before = cells.Data();
    cells.At(1)->value = 9;
    EXPECT_EQ(cells.ResetItems(4), 4);
    EXPECT_EQ(cells.Data(), before);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cells.At(i)->value, -1) << i;
    Cells other(h);
    other = cells;
    EXPECT_EQ(cells.ResetItems(4), 4);
    EXPECT_NE(cells.Data(), other.Data());
    EXPECT_EQ(cells.ResetItems(2), 2);
    EXPECT_EQ(cells.Count(), 2);
    cells.Clear();
    other.Clear();
    list.Clear();
    EXPECT_EQ(h.live, 0);
}

TEST(SlabArena, ACopyStartsItsOwnChunk) {
    Xe_SlabArena a;
    Xe_BufferData* p = a.TakeCompactBuffer(8);
    Xe_SlabArena b(a);
    Xe_BufferData* q = b.TakeCompactBuffer(8);
    Xe_BufferData* r = a.TakeCompactBuffer(8);
    ASSERT_TRUE(p && q && r);
    EXPECT_NE(p->pBlock, q->pBlock);
    EXPECT_EQ(p->pBlock, r->pBlock);
    b = a; // assignment keeps the arena's own chunk
    Xe_BufferData* s = b.TakeCompactBuffer(8);
    EXPECT_EQ(s->pBlock, q->pBlock);
    for (Xe_BufferData* x : {p, q, r, s}) Xe_BufferPool::FreeCompactBuffer(x);
}

} // namespace

namespace {

TEST(SlabArena, AnEmptiedChunkServesTheNextArena) {
    void* chunk = nullptr;
    {
        Xe_SlabArena first;
        Xe_BufferData* p = first.TakeCompactBuffer(100);
        chunk = p->pBlock;
        Xe_BufferPool::FreeCompactBuffer(p);
    }
    Xe_SlabArena next;
    Xe_BufferData* q = next.TakeCompactBuffer(100);
    EXPECT_EQ(q->pBlock, chunk);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(q->data()[i], 0) << i;
    Xe_BufferPool::FreeCompactBuffer(q);
}

// A chunk's count of live pieces must hold while the arena still carves it: pieces
// that end before the arena lets go of the chunk (here, on this thread, or on another
// one, meanwhile) neither free it early nor keep it once the last piece is gone.
TEST(SlabArena, PiecesEndingWhileTheirChunkIsCarvedKeepItUntilTheLast) {
    auto nextChunkOf = [] {
        Xe_SlabArena probe;
        Xe_BufferData* q = probe.TakeCompactBuffer(16);
        void* chunk = q->pBlock;
        Xe_BufferPool::FreeCompactBuffer(q);
        return chunk;
    };
    {
        // All pieces end while the chunk is current: it stays the arena's.
        Xe_SlabArena arena;
        Xe_BufferData* a = arena.TakeCompactBuffer(40);
        Xe_BufferData* b = arena.TakeCompactBuffer(40);
        void* chunk = a->pBlock;
        Xe_BufferPool::FreeCompactBuffer(a);
        Xe_BufferPool::FreeCompactBuffer(b);
        Xe_BufferData* c = arena.TakeCompactBuffer(40);
        EXPECT_EQ(c->pBlock, chunk);
        EXPECT_EQ((char*)c, (char*)b + ((char*)b - (char*)a));
        Xe_BufferPool::FreeCompactBuffer(c);
        arena.Reset();
        // The arena let go with nothing alive: the chunk is free for the next one.
        EXPECT_EQ(nextChunkOf(), chunk);
    }
    {
        // The arena lets go first; the chunk waits for its last piece.
        Xe_SlabArena arena;
        Xe_BufferData* a = arena.TakeCompactBuffer(40);
        Xe_BufferData* b = arena.TakeCompactBuffer(40);
        void* chunk = a->pBlock;
        Xe_BufferPool::FreeCompactBuffer(a);
        arena.Reset();
        EXPECT_NE(nextChunkOf(), chunk);
        b->data()[0] = 1;
        Xe_BufferPool::FreeCompactBuffer(b);
        EXPECT_EQ(nextChunkOf(), chunk);
    }
    // Another thread ends pieces while this one carves on; every piece keeps what
    // was written in it until it ends.
    std::atomic<Xe_BufferData*> handed{nullptr};
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread ender([&] {
        for (;;) {
            Xe_BufferData* p = handed.exchange(nullptr);
            if (!p) {
                if (done.load()) break;
                continue;
            }
            if (p->data()[0] != (BYTE)p->nDataLength) ++wrong;
            Xe_BufferPool::FreeCompactBuffer(p);
        }
    });
    {
        Xe_SlabArena arena;
        for (int i = 0; i < 20000; ++i) {
            Xe_BufferData* p = arena.TakeCompactBuffer(16 + i % 200);
            ASSERT_NE(p, nullptr);
            p->data()[0] = (BYTE)p->nDataLength;
            Xe_BufferData* expected = nullptr;
            while (!handed.compare_exchange_weak(expected, p)) expected = nullptr;
        }
    }
    done = true;
    ender.join();
    if (Xe_BufferData* p = handed.exchange(nullptr)) Xe_BufferPool::FreeCompactBuffer(p);
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace

namespace {

bool InArena(const Xe_WString& s) {
    const WCHAR* p = s;
    return p && Xe_SlabArena::IsPiece(reinterpret_cast<const Xe_BufferData*>(p) - 1);
}

TEST(SlabArena, StringsFromTheArenaReadAndWriteAsPooledOnes) {
    const struct {
        const char16_t* text;
        int n;
    } cases[] = {
        {u"plain", -1},         {u"a &amp; b &lt;c&gt; &#x41;&#66;", -1}, {u"&unknown; &", -1},
        {u"cut &#0; here", -1}, {u"abc", 2},                               {u"", 0},
        {nullptr, 3},
    };
    Xe_SlabArena arena;
    for (const auto& c : cases) {
        const WCHAR* t = (const WCHAR*)c.text;
        Xe_WString set, setIn, decoded, decodedIn;
        set.Set(t, c.n);
        setIn.SetIn(t, c.n, &arena);
        decoded.DecodeXml(t, c.n);
        decodedIn.DecodeXmlIn(t, c.n, &arena);
        EXPECT_TRUE(set == setIn) << (c.text ? "text" : "null");
        EXPECT_EQ(set.GetLength(), setIn.GetLength());
        EXPECT_TRUE(decoded == decodedIn);
        EXPECT_EQ(decoded.GetLength(), decodedIn.GetLength());
        EXPECT_EQ(InArena(setIn), set.GetLength() > 0);
        EXPECT_EQ(InArena(decodedIn), decoded.GetLength() > 0);
    }
    // Without an arena, or too long for a chunk, the pools serve.
    Xe_WString pooled, big;
    pooled.SetIn((const WCHAR*)u"x", 1, nullptr);
    const std::u16string longText(Xe_SlabArena::MAX_PIECE, u'q');
    big.SetIn((const WCHAR*)longText.data(), (int)longText.size(), &arena);
    EXPECT_FALSE(InArena(pooled));
    EXPECT_FALSE(InArena(big));
    EXPECT_EQ(big.GetLength(), (int)longText.size());

    // Written alone it stays in place; shared or grown it moves to the pools.
    Xe_WString s;
    s.SetIn((const WCHAR*)u"abcd", 4, &arena);
    const WCHAR* at = s;
    s.SetAt(0, u'A');
    s.Delete(3, 1);
    EXPECT_EQ((const WCHAR*)s, at);
    Xe_WString copy(s);
    copy.SetAt(1, u'B');
    EXPECT_TRUE(s == (const WCHAR*)u"Abc");
    EXPECT_TRUE(copy == (const WCHAR*)u"ABc");
    EXPECT_FALSE(InArena(copy));
    s += (const WCHAR*)u"-more";
    EXPECT_TRUE(s == (const WCHAR*)u"Abc-more");
    EXPECT_FALSE(InArena(s));
    // Text taken from itself.
    s.SetIn((const WCHAR*)s + 4, 4, &arena);
    EXPECT_TRUE(s == (const WCHAR*)u"more");

    // The arena goes first; the last copy lets go on another thread.
    Xe_WString kept;
    kept.DecodeXmlIn((const WCHAR*)u"&lt;kept&gt;", -1, &arena);
    Xe_WString shared(kept);
    arena.Reset();
    std::thread([moved = std::move(shared)]() mutable {
        EXPECT_TRUE(moved == (const WCHAR*)u"<kept>");
        moved.Empty();
    }).join();
    EXPECT_TRUE(kept == (const WCHAR*)u"<kept>");
}

} // namespace

namespace {

class Items : public Xe_ObjList {
public:
    explicit Items(CellHandler& h) : Xe_ObjList(&h) {}
    bool ArrayInArena() const {
        return m_pItems && Xe_SlabArena::IsPiece(reinterpret_cast<const Xe_BufferData*>(m_pItems) - 1);
    }
    int Capacity() const { return GetAllocLength(); }
    int32_t Tag() const { return m_pItems ? (reinterpret_cast<const Xe_BufferData*>(m_pItems) - 1)->nReserved : 0; }
    int64_t At(int i) const { return static_cast<Cell*>(GetItem(i))->value; }
};

TEST(SlabArena, ItemArraysGrowIntoTheArena) {
    CellHandler h;
    Xe_SlabArena arena;
    Items list(h);
    EXPECT_EQ(list.ReserveIn(arena, 0), 0);
    EXPECT_FALSE(list.ArrayInArena());
    // Appending with room reserved first: geometric sizes, items and count kept.
    int grown = 0, last = 0;
    for (int i = 0; i < 100; ++i) {
        const int room = list.ReserveIn(arena, list.Count() + 1);
        EXPECT_GE(room, i + 1);
        if (room != last) ++grown, last = room;
        ASSERT_EQ(list.InsertNew(list.Count(), arena), i);
        static_cast<Cell*>(list.GetItem(i))->value = i;
        ASSERT_EQ(list.Count(), i + 1);
    }
    EXPECT_LE(grown, 8);
    EXPECT_TRUE(list.ArrayInArena());
    EXPECT_EQ(list.Tag(), Xe_SlabArena::ITEMS_TAG);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(list.At(i), i);

    // A shared array is made the list's own first; the copy keeps its items.
    Items copy(h);
    static_cast<Xe_ObjList&>(copy) = list;
    list.ReserveIn(arena, 200);
    EXPECT_TRUE(list.ArrayInArena());
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(copy.Count(), 100);
    EXPECT_EQ(copy.At(99), 99);
    copy.Clear();

    // Beyond what a chunk piece holds the array stays as it is, and the ordinary
    // growth takes over from the arena's array.
    const int before = list.Capacity();
    EXPECT_EQ(list.ReserveIn(arena, 100000), before);
    for (int i = 100; i < 1000; ++i) ASSERT_EQ(list.InsertNew(list.Count(), arena), i);
    EXPECT_FALSE(list.ArrayInArena());
    EXPECT_EQ(list.At(50), 50);
    arena.Reset();
    list.Clear();
    EXPECT_EQ(h.live, 0);
}

} // namespace
