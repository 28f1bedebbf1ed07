/*
 * Implements a list of pointers and a list of ints as thin layers over one shared template, which
 * works on the single pointer each list keeps, m_pData. The template does the storage work, while
 * the code here adds moves, null handling and pairs. The int list can also be read as pairs laid
 * flat: pair p has its values at 2p and 2p + 1, and most pair members turn p into a value index
 * and then use the plain members. Pack, Reset, Reset2 and Add2 touch the values directly, the last
 * three only after the template has returned a buffer.
 */
#include "XeBaseLib/Xe_PtrList.h"

#include <climits>

#include "baselib/Xe_ValueList.h"

using PtrCore = xe_base::Xe_ValueList<void*>;
using IntCore = xe_base::Xe_ValueList<int>;

namespace {

// 2 x a pair index (plus k) as a value index; out-of-range pairs map to an index
// that no list holds, so the value members refuse them.
inline int ValueIndex(int pair, int k = 0) {
    // Formed in 64 bits because doubling can pass INT_MAX: pair 3 with k 1 gives 7, while pair
    // 1500000000 would give 3000000000 and comes out as INT_MAX.
    const long long v = 2LL * pair + k;
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v;
}

} // namespace

// ---------------------------------------------------------------------------------
// Xe_PtrList

Xe_PtrList::Xe_PtrList(const Xe_PtrList& other) : m_pData(nullptr) {
    PtrCore::Share(m_pData, other.m_pData);
}

Xe_PtrList& Xe_PtrList::operator=(Xe_PtrList&& other) noexcept {
    // Moving a list onto itself must do nothing, as Release would drop the data before it is
    // taken.
    if (this != &other) {
        Release();
        m_pData = other.m_pData;
        // The reference travels with the pointer and no count changes, so other has to forget it;
        // a later Release there would drop it a second time.
        other.m_pData = nullptr;
    }
    return *this;
}

Xe_PtrList& Xe_PtrList::AssignList(const Xe_PtrList& other) {
    PtrCore::Share(m_pData, other.m_pData);
    return *this;
}

Xe_PtrList& Xe_PtrList::AppendList(const Xe_PtrList& other) {
    PtrCore::Append(m_pData, other.m_pData);
    return *this;
}

int Xe_PtrList::Count() const {
    return PtrCore::Count(m_pData);
}

void* Xe_PtrList::Items(int index) const {
    return PtrCore::Items(m_pData, index, nullptr);
}

LONG Xe_PtrList::Set(int index, void* value) {
    return PtrCore::Set(m_pData, index, value);
}

int Xe_PtrList::Add(void* value) {
    return PtrCore::Add(m_pData, value);
}

int Xe_PtrList::Insert(int index, void* value) {
    return PtrCore::Insert(m_pData, index, value);
}

LONG Xe_PtrList::Delete(int index, int count) {
    return PtrCore::Delete(m_pData, index, count);
}

LONG Xe_PtrList::Exchange(int a, int b) {
    return PtrCore::Exchange(m_pData, a, b);
}

LONG Xe_PtrList::Move(int from, int to) {
    return PtrCore::Move(m_pData, from, to);
}

int Xe_PtrList::IndexOf(const void* value) const {
    // A search for null gives -1 even when the list holds null entries.
    return value ? PtrCore::IndexOf(m_pData, const_cast<void*>(value)) : -1;
}

void Xe_PtrList::Pack() {
    // Runs from the end because a deletion shifts later entries down. With A, null, null, B it
    // deletes index 2, then 1; a forward loop would step over the second null.
    for (int i = Count() - 1; i >= 0; --i)
        if (!m_pData[i]) Delete(i, 1);
}

Xe_PtrList Xe_PtrList::GetSubList(int start, int count) const {
    Xe_PtrList out;
    PtrCore::SubList(m_pData, out.m_pData, start, count, true);
    return out;
}

void** Xe_PtrList::GetBuffer(int n) {
    return PtrCore::GetBuffer(m_pData, n);
}

void Xe_PtrList::AllocBuffer(int n) {
    // The old data is let go first, so no earlier values carry over into the new buffer.
    Release();
    PtrCore::Alloc(m_pData, n);
}

Xe_PtrList::Xe_ListData* Xe_PtrList::GetListData() const {
    return PtrCore::Header(m_pData);
}

int Xe_PtrList::GetAllocLength() const {
    return PtrCore::Room(m_pData);
}

void Xe_PtrList::Release() {
    PtrCore::Release(m_pData);
}

void Xe_PtrList::Release(Xe_ListData* data) {
    // Drops one reference through the header alone and leaves m_pData as it is.
    if (data && data->Release() <= 0) FreeData(data);
}

void Xe_PtrList::FreeData(Xe_ListData* data) {
    Xe_BufferPool::FreeBuffer(data);
}

// ---------------------------------------------------------------------------------
// Xe_IntList

Xe_IntList::Xe_IntList(const Xe_IntList& other) : m_pData(nullptr) {
    IntCore::Share(m_pData, other.m_pData);
}

Xe_IntList& Xe_IntList::operator=(Xe_IntList&& other) noexcept {
    if (this != &other) {
        Release();
        m_pData = other.m_pData;
        other.m_pData = nullptr;
    }
    return *this;
}

Xe_IntList& Xe_IntList::AssignList(const Xe_IntList& other) {
    IntCore::Share(m_pData, other.m_pData);
    return *this;
}

Xe_IntList& Xe_IntList::AppendList(const Xe_IntList& other) {
    IntCore::Append(m_pData, other.m_pData);
    return *this;
}

LONG Xe_IntList::Set(int index, int value) {
    return IntCore::Set(m_pData, index, value);
}

int Xe_IntList::Add(int value) {
    return IntCore::Add(m_pData, value);
}

int Xe_IntList::Insert(int index, int value) {
    return IntCore::Insert(m_pData, index, value);
}

LONG Xe_IntList::Delete(int index, int count) {
    return IntCore::Delete(m_pData, index, count);
}

LONG Xe_IntList::Exchange(int a, int b) {
    return IntCore::Exchange(m_pData, a, b);
}

LONG Xe_IntList::Move(int from, int to) {
    return IntCore::Move(m_pData, from, to);
}

int Xe_IntList::IndexOf(int value) const {
    return IntCore::IndexOf(m_pData, value);
}

Xe_IntList Xe_IntList::GetSubList(int start, int count) const {
    Xe_IntList out;
    IntCore::SubList(m_pData, out.m_pData, start, count, false);
    return out;
}

void Xe_IntList::Reset(int n) {
    // Reset(4) leaves 0, 1, 2, 3; when Resize gives null nothing is written.
    if (int* d = IntCore::Resize(m_pData, n))
        for (int i = 0; i < n; ++i) d[i] = i;
}

void Xe_IntList::Reset2(int n, int second) {
    // Keeps 2 * n from passing kMax; a larger n leaves the list unchanged.
    if (n > IntCore::kMax / 2) return;
    if (int* d = IntCore::Resize(m_pData, 2 * n))
        for (int i = 0; i < n; ++i) {
            // Reset2(3, -1) gives 0, -1, 1, -1, 2, -1.
            d[2 * i] = i;
            d[2 * i + 1] = second;
        }
}

int Xe_IntList::Add2(int first, int second) {
    const int count = Count();
    // The largest count let through is kMax - 2, so count + 2 reaches kMax at most. The values are
    // written through m_pData only after GetBuffer, which may have moved them.
    if (count >= IntCore::kMax - 1 || !GetBuffer(count + 2)) return -1;
    m_pData[count] = first;
    m_pData[count + 1] = second;
    // This is the value index of the first half, not the pair index: adding to 6 values returns 6,
    // which is pair 3.
    return count;
}

int Xe_IntList::Insert2(int pair, int first, int second) {
    if (pair < 0) return -1;
    const int at = ValueIndex(pair);
    // With 4 values, pair 1 maps to 2 and is inserted there; pair 2 or 9 maps to 4 or 18, so the
    // new pair goes to the end.
    if (at < Count()) return IntCore::Insert2(m_pData, at, first, second);
    return Add2(first, second);
}

LONG Xe_IntList::Delete2(int pair, int count) {
    // Both numbers are doubled: Delete2(1, 2) becomes Delete(2, 4), removing pairs 1 and 2.
    return Delete(ValueIndex(pair), ValueIndex(count));
}

int Xe_IntList::GetItem2(int pair, int k) const {
    return Items(ValueIndex(pair, k));
}

int Xe_IntList::Set2(int pair, int k, int value) {
    return Set(ValueIndex(pair, k), value);
}

int* Xe_IntList::GetBuffer(int n) {
    return IntCore::GetBuffer(m_pData, n);
}

void Xe_IntList::AllocBuffer(int n) {
    Release();
    IntCore::Alloc(m_pData, n);
}

Xe_IntList::Xe_ListData* Xe_IntList::GetListData() const {
    return IntCore::Header(m_pData);
}

int Xe_IntList::GetAllocLength() const {
    return IntCore::Room(m_pData);
}

void Xe_IntList::Release() {
    IntCore::Release(m_pData);
}

void Xe_IntList::Release(Xe_ListData* data) {
    // A null header is skipped, and the data is freed once its count falls to zero or below.
    if (data && data->Release() <= 0) FreeData(data);
}

void Xe_IntList::FreeData(Xe_ListData* data) {
    Xe_BufferPool::FreeBuffer(data);
}
