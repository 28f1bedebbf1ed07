#include "XeBaseLib/Xe_SlabArena.h"

#include <climits>
#include <cstring>
#include <mutex>

#include <xeport/interlocked.h>
#include <xeport/taskmem.h>

#include "baselib/Xe_PoolCore.h"
#include "baselib/Xe_Sanitizer.h"

// While a chunk is an arena's current one its count holds a bias instead of the
// arena's pieces: taking a piece only counts it in nTaken, which the arena's own
// thread alone touches, and letting go of the chunk trades the bias for that count
// in one step. Frees meanwhile (on any thread) only lower the bias.
struct Xe_SlabArena::Chunk {
    LONG nLive;      // pieces alive, plus kBias while it is an arena's current chunk
    int32_t nTaken;  // pieces taken while current
    int64_t nPad;
};
static_assert(sizeof(Xe_SlabArena::Chunk) % 16 == 0, "pieces stay 16-byte aligned");

namespace {

constexpr size_t kChunkHead = sizeof(Xe_ObjBufData); // room for Chunk, kept 16-aligned
// Above any count of pieces a chunk can hold.
constexpr LONG kBias = 1 << 30;
static_assert(Xe_SlabArena::CHUNK_BYTES / 16 < kBias, "the bias stays above every count");

// A few emptied chunks wait for the next arena instead of going back at once. Besides
// saving the system calls, the last chunks a dataset frees are usually its newest,
// at the top of the heap: kept, they stop the C library from handing the whole
// emptied heap back to the system, only to fault it in page by page for the next
// dataset of the same size.
struct Spares {
    enum { MAX = 8 };
    std::mutex lock;
    int count = 0;
    Xe_SlabArena::Chunk* chunks[MAX];
};

Spares& TheSpares() {
    // Never destroyed: chunks may end after the library's statics are gone.
    static Spares* s = new Spares;
    return *s;
}

Xe_SlabArena::Chunk* NewChunk() {
    Spares& s = TheSpares();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.count > 0)
            return s.chunks[--s.count];
    }
    return static_cast<Xe_SlabArena::Chunk*>(CoTaskMemAlloc(Xe_SlabArena::CHUNK_BYTES));
}

// A chunk whose last piece went, back to the spares or the system.
void Release(Xe_SlabArena::Chunk* c) {
    XE_UNPOISON(c, Xe_SlabArena::CHUNK_BYTES);
    // The newest chunks stay; the oldest spare makes room.
    Spares& s = TheSpares();
    Xe_SlabArena::Chunk* out = nullptr;
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.count == Spares::MAX) {
            out = s.chunks[0];
            std::memmove(s.chunks, s.chunks + 1, sizeof(s.chunks[0]) * (Spares::MAX - 1));
            --s.count;
        }
        s.chunks[s.count++] = c;
    }
    if (out)
        CoTaskMemFree(out);
}

// The pieces of one chunk this thread ended and has not yet taken off its count:
// a document or dataset ends its pieces chunk after chunk, so most ends cost no
// locked instruction. They are taken off in one step when a piece of another chunk
// ends, when an arena of this thread takes a new chunk or lets go of one, and when
// the thread ends; until then the chunk stays, at most one per thread.
struct PendingEnds {
    Xe_SlabArena::Chunk* chunk = nullptr;
    LONG count = 0;
    void Flush() {
        Xe_SlabArena::Chunk* c = chunk;
        const LONG n = count;
        chunk = nullptr;
        count = 0;
        if (c && InterlockedExchangeAdd(&c->nLive, -n) == n)
            Release(c);
    }
    void ReturnAll() { Flush(); }
};

void FlushEnds() {
    if (PendingEnds* t = Xe_ThreadCache<PendingEnds>::Get())
        t->Flush();
}

void Drop(void* chunk) {
    auto* c = static_cast<Xe_SlabArena::Chunk*>(chunk);
    PendingEnds* t = Xe_ThreadCache<PendingEnds>::Get();
    if (!t) {
        if (InterlockedDecrement(&c->nLive) == 0)
            Release(c);
        return;
    }
    if (t->chunk != c) {
        t->Flush();
        t->chunk = c;
    }
    ++t->count;
}

// The end of a slot or buffer's life, marked as the pools mark it: its holder was
// the last, so a plain read and write do. False when it was free already (a second
// free) or still referenced.
bool MarkFree(LONG* refs, bool referencedToo) {
    const LONG was = __atomic_load_n(refs, __ATOMIC_ACQUIRE);
    if (was == -1)
        return false;
    __atomic_store_n(refs, -1, __ATOMIC_RELAXED);
    return referencedToo || was == 0;
}

} // namespace

void* Xe_SlabArena::Take(size_t bytes, void** chunk) {
    bytes = (bytes + 15) & ~(size_t)15;
    if (bytes > MAX_PIECE)
        return nullptr;
    if (!m_pChunk || (size_t)(m_pEnd - m_pNext) < bytes) {
        // A chunk this thread emptied may serve at once.
        FlushEnds();
        Chunk* c = NewChunk();
        if (!c)
            return nullptr;
        c->nLive = kBias;
        c->nTaken = 0;
        c->nPad = 0;
        Reset();
        m_pChunk = c;
        m_pNext = reinterpret_cast<char*>(c) + kChunkHead;
        m_pEnd = reinterpret_cast<char*>(c) + CHUNK_BYTES;
        XE_POISON(m_pNext, (size_t)(m_pEnd - m_pNext));
    }
    char* p = m_pNext;
    m_pNext += bytes;
    ++m_pChunk->nTaken;
    XE_UNPOISON(p, bytes);
    // Each kind of piece clears what its callers do not write themselves.
    *chunk = m_pChunk;
    return p;
}

void Xe_SlabArena::Reset() {
    Chunk* c = m_pChunk;
    m_pChunk = nullptr;
    m_pNext = m_pEnd = nullptr;
    if (!c)
        return;
    FlushEnds();
    if (InterlockedExchangeAdd(&c->nLive, c->nTaken - kBias) + (c->nTaken - kBias) == 0)
        Release(c);
}

namespace {
// Text buffers and item lists differ only in their tag and in how much lies past
// the data; the header of a piece reads the same for both.
void InitBufferPiece(Xe_BufferData* p, int allocLength, int dataLength, int32_t tag, void* chunk) {
    p->nRefs = 1;
    p->nAllocLength = allocLength;
    p->nDataLength = dataLength;
    p->nReserved = tag;
    p->pNextFree = nullptr;
    p->pBlock = chunk;
}
} // namespace

Xe_ObjBufData* Xe_SlabArena::TakeSlot(int objectBytes) {
    if (objectBytes < 0)
        return nullptr;
    void* chunk = nullptr;
    auto* s = static_cast<Xe_ObjBufData*>(Take(sizeof(Xe_ObjBufData) + (size_t)objectBytes, &chunk));
    if (!s)
        return nullptr;
    s->nRefs = 1;
    s->nReserved = PIECE_TAG;
    s->pBlock = chunk;
    std::memset(s->object(), 0, (size_t)objectBytes);
    return s;
}

Xe_BufferData* Xe_SlabArena::TakeBuffer(int length) {
    if (length < 0 || length > INT_MAX - 64)
        return nullptr;
    const int capacity = (int)(((unsigned)length + 3u) & ~3u);
    void* chunk = nullptr;
    auto* p = static_cast<Xe_BufferData*>(Take(sizeof(Xe_BufferData) + (size_t)capacity + 4, &chunk));
    if (!p)
        return nullptr;
    InitBufferPiece(p, capacity, length, PIECE_TAG, chunk);
    std::memset(p->data() + length, 0, (size_t)(capacity - length) + 4);
    return p;
}

Xe_BufferData* Xe_SlabArena::TakeCompactBuffer(int length) {
    Xe_BufferData* p = TakeBuffer(length);
    if (p)
        std::memset(p->data(), 0, (size_t)length);
    return p;
}

Xe_BufferData* Xe_SlabArena::TakeItemBuffer(int length) {
    if (length < 0 || length > INT_MAX - 64)
        return nullptr;
    void* chunk = nullptr;
    auto* p = static_cast<Xe_BufferData*>(Take(sizeof(Xe_BufferData) + (size_t)length, &chunk));
    if (!p)
        return nullptr;
    InitBufferPiece(p, length, length, ITEMS_TAG, chunk);
    std::memset(p->data(), 0, (size_t)length);
    return p;
}

void Xe_SlabArena::FreeSlot(Xe_ObjBufData* p, int objectBytes) {
    if (!IsPiece(p) || !MarkFree(&p->nRefs, false))
        return;
    // The header stays readable, so that a second Free is seen and ignored.
    void* chunk = p->pBlock;
    XE_POISON(p + 1, (size_t)(objectBytes > 0 ? objectBytes : 0));
    Drop(chunk);
}

void Xe_SlabArena::FreeBuffer(Xe_BufferData* p) {
    if (!IsPiece(p) || !MarkFree(&p->nRefs, true))
        return;
    void* chunk = p->pBlock;
    // Only a text's buffer was taken with its terminator.
    const size_t terminator = p->nReserved == ITEMS_TAG ? 0 : 4;
    XE_POISON(p->data(), (size_t)p->nAllocLength + terminator);
    Drop(chunk);
}
