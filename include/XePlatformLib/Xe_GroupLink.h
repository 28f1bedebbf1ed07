// Xe_GroupLink: a job's hold on a group transaction that may be destroyed before the
// job ends. The group owns one cell; every link shares it, and the group empties it
// first thing in its destructor, so a link then reads as null instead of pointing
// at freed memory.
#pragma once

#include <memory>
#include <mutex>

#include "Xe_PlatformDefs.h"

class Xe_GroupTransactionObject;

class XE_PLATFORM_API Xe_GroupLink {
public:
    struct Cell {
        explicit Cell(Xe_GroupTransactionObject* g) : group(g) {}
        std::mutex lock;
        Xe_GroupTransactionObject* group; // null once the group is gone
    };

    Xe_GroupLink() = default;
    Xe_GroupLink(Xe_GroupTransactionObject* group) { *this = group; }
    // Shares the group's cell; null lets go.
    Xe_GroupLink& operator=(Xe_GroupTransactionObject* group);

    // The group while it lives, else null. For the group's own user-interface thread.
    Xe_GroupTransactionObject* Get() const;
    operator Xe_GroupTransactionObject*() const { return Get(); }
    Xe_GroupTransactionObject* operator->() const { return Get(); }

    // Runs the action on the group under the cell's lock, so the group cannot end
    // while it runs; nothing when the group is gone. For any thread.
    template <class Action> void With(Action action) const {
        if (!m_cell) return;
        std::lock_guard<std::mutex> hold(m_cell->lock);
        if (m_cell->group) action(*m_cell->group);
    }

private:
    std::shared_ptr<Cell> m_cell;
};
