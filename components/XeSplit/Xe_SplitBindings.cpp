// The splitter registry, through which joints find the bars of their form, and the
// binding records that carry a move from a bar to a joint and back.
#include <mutex>

#include "components/XeSplit/Xe_SplitComp.h"
#include "components/XeSplit/Xe_Split.h"
#include "components/XeSplit/Xe_SplitJoint.h"
#include "components/XeSplit/Xe_SplitGeometry.h"

using namespace xe_split;

namespace {

// One registered splitter with the form and the kind it had when it came, so that a
// walk never reads the objects of forms on other threads.
struct Entry {
    Xe_SplitComp* splitter;
    Xe_Container* form;
    int kind;
};

// Made when the library loads, freed when it unloads; the lock guards the list only.
struct Registry {
    std::mutex lock;
    std::vector<Entry> entries;
};
Registry g_registry;

} // namespace

// ---- the registry

void Xe_SplitComp::Register() {
    {
        std::lock_guard<std::mutex> hold(g_registry.lock);
        for (const Entry& e : g_registry.entries)
            if (e.splitter == this) return;
        g_registry.entries.push_back(Entry{this, m_pContainer, m_nKind});
    }
    if (m_nKind != 0) return;
    // A new bar takes the sides of the form's joints that name it.
    for (Xe_SplitComp* joint : RegisteredOf(m_pContainer, 1))
        if (IsRegistered(joint))
            static_cast<Xe_SplitJoint*>(joint)->OfferBar(static_cast<Xe_Split*>(this));
}

void Xe_SplitComp::Unregister() {
    Xe_Container* form = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_registry.lock);
        auto& list = g_registry.entries;
        auto at = list.begin();
        while (at != list.end() && at->splitter != this) ++at;
        if (at == list.end()) return;
        form = at->form;
        list.erase(at);
    }
    // Only pointers are compared from here: a splitter deleted without being destroyed
    // comes here from its base's destructor.
    if (m_nKind == 0) {
        for (Xe_SplitComp* joint : RegisteredOf(form, 1))
            if (IsRegistered(joint)) static_cast<Xe_SplitJoint*>(joint)->ForgetBar(this);
        return;
    }
    // The bars keep copies of the joint's records: none may reach the joint once it is
    // gone.
    for (Xe_SplitComp* bar : RegisteredOf(form, 0))
        if (IsRegistered(bar)) bar->RemoveJointBinding(this);
}

Xe_SplitComp* Xe_SplitComp::FindRegistered(Xe_Container* form, const Xe_WString& id, int kind) {
    if (id.IsEmpty()) return nullptr;
    // The entries of one form belong to the calling thread, so their ids can be read.
    std::lock_guard<std::mutex> hold(g_registry.lock);
    for (const Entry& e : g_registry.entries)
        if (e.form == form && e.kind == kind && e.splitter->GetID().CompareNoCase(id) == 0)
            return e.splitter;
    return nullptr;
}

bool Xe_SplitComp::IsRegistered(const Xe_SplitComp* splitter) {
    std::lock_guard<std::mutex> hold(g_registry.lock);
    for (const Entry& e : g_registry.entries)
        if (e.splitter == splitter) return true;
    return false;
}

std::vector<Xe_SplitComp*> Xe_SplitComp::RegisteredOf(Xe_Container* form, int kind) {
    std::vector<Xe_SplitComp*> found;
    std::lock_guard<std::mutex> hold(g_registry.lock);
    for (const Entry& e : g_registry.entries)
        if (e.form == form && e.kind == kind) found.push_back(e.splitter);
    return found;
}

// ---- a bar's copies of the joints' records

int Xe_SplitComp::FindJointBinding(const Xe_SplitJoint* joint) const {
    for (int i = 0; i < m_jointBindings.Count(); ++i)
        if (GetJointBinding(i)->joint == joint) return i;
    return -1;
}

int Xe_SplitComp::AddJointBinding(const XE_SPLITBIND& record) {
    const int at = FindJointBinding(record.joint);
    if (at >= 0) return at;
    return m_jointBindings.Add(new XE_SPLITBIND(record));
}

void Xe_SplitComp::RemoveJointBinding(const Xe_SplitComp* joint) {
    int at = -1;
    for (int i = 0; i < m_jointBindings.Count() && at < 0; ++i)
        if (static_cast<const Xe_SplitComp*>(GetJointBinding(i)->joint) == joint) at = i;
    if (at < 0) return;
    delete static_cast<XE_SPLITBIND*>(m_jointBindings.Items(at));
    m_jointBindings.Delete(at, 1);
}

// ---- the records

void XE_SPLITBIND::Clear() {
    *this = XE_SPLITBIND{0, 0, 0, 0, nullptr, nullptr};
}

void XE_SPLITBIND::Measure(int onSide, const RECT& j, const RECT& b) {
    side = onSide;
    switch (onSide) {
    case XE_SPLIT_LEFT:
        gap = Diff(j.left, b.right);
        break;
    case XE_SPLIT_TOP:
        gap = Diff(j.top, b.bottom);
        break;
    case XE_SPLIT_RIGHT:
        gap = Diff(j.right, b.left);
        break;
    default:
        gap = Diff(j.bottom, b.top);
        break;
    }
    if (onSide == XE_SPLIT_LEFT || onSide == XE_SPLIT_RIGHT) {
        crossStart = Diff(j.top, b.top);
        crossEnd = Diff(j.bottom, b.bottom);
    } else {
        crossStart = Diff(j.left, b.left);
        crossEnd = Diff(j.right, b.right);
    }
}

RECT XE_SPLITBIND::JointRectFor(const RECT& b, const RECT& current) const {
    const int width = Diff(current.right, current.left);
    const int height = Diff(current.bottom, current.top);
    RECT r = b;
    // A box of the joint's size against the bar's near end, shifted by the offsets.
    switch (side) {
    case XE_SPLIT_LEFT:
        r.left = b.right;
        r.right = Sum(b.right, width);
        break;
    case XE_SPLIT_TOP:
        r.top = b.bottom;
        r.bottom = Sum(b.bottom, height);
        break;
    case XE_SPLIT_RIGHT:
        r.left = Diff(b.left, width);
        r.right = b.left;
        break;
    default:
        r.top = Diff(b.top, height);
        r.bottom = b.top;
        break;
    }
    if (side == XE_SPLIT_LEFT || side == XE_SPLIT_RIGHT) {
        r.left = Sum(r.left, gap);
        r.right = Sum(r.right, gap);
        r.top = Sum(r.top, crossStart);
        r.bottom = Sum(r.bottom, crossEnd);
    } else {
        r.left = Sum(r.left, crossStart);
        r.right = Sum(r.right, crossEnd);
        r.top = Sum(r.top, gap);
        r.bottom = Sum(r.bottom, gap);
    }
    return r;
}

RECT XE_SPLITBIND::BarRectFor(const RECT& j, const RECT& current) const {
    RECT r = current;
    switch (side) {
    case XE_SPLIT_LEFT:
        r.right = Diff(j.left, gap);
        break;
    case XE_SPLIT_TOP:
        r.bottom = Diff(j.top, gap);
        break;
    case XE_SPLIT_RIGHT:
        r.left = Diff(j.right, gap);
        break;
    default:
        r.top = Diff(j.bottom, gap);
        break;
    }
    if (side == XE_SPLIT_LEFT || side == XE_SPLIT_RIGHT) {
        r.top = Diff(j.top, crossStart);
        r.bottom = Diff(j.bottom, crossEnd);
    } else {
        r.left = Diff(j.left, crossStart);
        r.right = Diff(j.right, crossEnd);
    }
    return r;
}

namespace {

// Begin, end and cancel are told even when nothing moved.
bool AlwaysTold(int step) {
    return step == XE_SPLIT_BEGIN || step == XE_SPLIT_END || step == XE_SPLIT_CANCEL;
}

} // namespace

int XE_SPLITBIND::MoveJointFromBar(const RECT& barRect, int step) const {
    if (!joint) return step == XE_SPLIT_BEGIN ? 1 : 0;
    const RECT current = joint->GetRect();
    const RECT to = JointRectFor(barRect, current);
    if (!AlwaysTold(step) && Same(to, current)) return 0;
    return joint->OnBarMove(side, to, step);
}

int XE_SPLITBIND::MoveBarFromJoint(const RECT& jointRect, int step) const {
    if (!bar) return step == XE_SPLIT_BEGIN ? 1 : 0;
    const RECT current = bar->GetRect();
    const RECT to = BarRectFor(jointRect, current);
    if (!AlwaysTold(step) && Same(to, current)) return 0;
    return bar->OnJointMove(joint, to, step);
}
