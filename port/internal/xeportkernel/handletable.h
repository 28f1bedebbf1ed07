// Objects behind 32-bit handles, shared by the kernel's and the window manager's
// tables: a 16-bit slot index and a 15-bit generation, so a stale handle misses
// instead of reaching the slot's next object. Freed slots are reused oldest first,
// which keeps generations turning over slowly. Handles are never 0 and never have
// the top bit set, so they read as positive 32-bit numbers wherever they travel.
// The table takes no lock: its owner guards it.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace xeport {

template <class T> class HandleTable {
public:
    // The handle of the object, 0 when every slot is taken.
    uint32_t Add(T* obj) {
        uint32_t index;
        if (!m_free.empty()) {
            index = m_free.front();
            m_free.pop_front();
        } else if (m_slots.size() <= 0xFFFF) {
            index = (uint32_t)m_slots.size();
            m_slots.push_back(Slot{});
        } else {
            return 0;
        }
        Slot& s = m_slots[index];
        s.gen = (uint16_t)(s.gen >= 0x7FFF ? 1 : s.gen + 1);
        s.obj = obj;
        ++m_count;
        return ((uint32_t)s.gen << 16) | index;
    }
    T* Get(uint32_t id) const {
        const uint32_t index = SlotOf(id);
        const uint32_t gen = id >> 16;
        if (index == 0 || index >= m_slots.size() || gen == 0 || gen > 0x7FFF) return nullptr;
        const Slot& s = m_slots[index];
        return s.gen == gen ? s.obj : nullptr;
    }
    void Remove(uint32_t id) {
        if (!Get(id)) return;
        m_slots[SlotOf(id)].obj = nullptr;
        m_free.push_back(SlotOf(id));
        --m_count;
    }
    size_t Count() const { return m_count; }
    // The slot a handle names, for owners that keep more per slot beside the table.
    static uint32_t SlotOf(uint32_t id) { return id & 0xFFFF; }

private:
    struct Slot {
        T* obj = nullptr;
        uint16_t gen = 0;
    };
    std::vector<Slot> m_slots{Slot{}}; // slot 0 is never handed out
    std::deque<uint32_t> m_free;
    size_t m_count = 0;
};

} // namespace xeport
