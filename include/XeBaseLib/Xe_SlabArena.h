// Pieces carved one after another from larger chunks, for owners that make many
// small objects at once (a dataset's rows). Taking a piece is a pointer bump with
// no lock; each chunk counts its live pieces and is emptied when the last one goes,
// on whatever thread that happens (the newest few emptied chunks wait for the next
// arena, the rest go back to the system). A piece is an ordinary pooled slot or compact
// buffer to everything else: its header carries a tag and names its chunk, and the
// usual Free calls recognise it.
//
// The arena itself is used by one thread at a time, like its owner. A freed piece
// is not reused: its chunk lives until every piece of it is gone.
#pragma once

#include <cstddef>

#include "XeBaseLib/Xe_BaseDefs.h"
#include "XeBaseLib/Xe_BufferPool.h"

class XE_BASE_API Xe_SlabArena {
public:
    // nReserved of a slot or buffer header that lies in a chunk.
    enum : int32_t { PIECE_TAG = 0x51AB0001 };
    // nReserved of a list's item buffer: a piece taken without a text's terminator.
    enum : int32_t { ITEMS_TAG = 0x51AB0002 };
    enum { CHUNK_BYTES = 32768, MAX_PIECE = 4096 };

    Xe_SlabArena() = default;
    // A copy starts empty: pieces belong to the chunks they were taken from.
    Xe_SlabArena(const Xe_SlabArena&) : Xe_SlabArena() {}
    Xe_SlabArena& operator=(const Xe_SlabArena&) { return *this; }
    ~Xe_SlabArena() { Reset(); }

    // An object slot (reference count 1, object bytes zero) or a compact buffer of
    // length bytes (as Xe_BufferPool::AllocCompactBuffer: zero-filled, length set);
    // null when the piece is too big for a chunk or memory is refused, and the
    // caller then takes the ordinary path.
    Xe_ObjBufData* TakeSlot(int objectBytes);
    Xe_BufferData* TakeCompactBuffer(int length);
    // A buffer for a list's items, of exactly length bytes: as TakeCompactBuffer
    // without the four zero bytes past the data that only a text reads, which a
    // dataset's rows would otherwise pay for once each. Never for a string.
    Xe_BufferData* TakeItemBuffer(int length);
    // The same buffer for a caller that writes all length bytes at once: only the
    // bytes past them are zero.
    Xe_BufferData* TakeBuffer(int length);

    // Lets go of the current chunk; its pieces stay valid.
    void Reset();

    static bool IsPiece(const Xe_ObjBufData* p) { return p && p->nReserved == PIECE_TAG; }
    static bool IsPiece(const Xe_BufferData* p) {
        return p && (p->nReserved == PIECE_TAG || p->nReserved == ITEMS_TAG);
    }
    // A piece's end: poisoned, and its chunk freed with the last one. A slot still
    // referenced or already free is left alone, as the pools do.
    static void FreeSlot(Xe_ObjBufData* p, int objectBytes);
    static void FreeBuffer(Xe_BufferData* p);

    struct Chunk;

private:
    void* Take(size_t bytes, void** chunk);

    Chunk* m_pChunk = nullptr; // current chunk, one reference held
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
};
