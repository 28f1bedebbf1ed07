// Screen coordinates of a form's components and where the form's monitor lies
// relative to the primary one.
#include "XePlatformLib/Xe_Form.h"

#include "xeport/sysparams.h"
#include "xeport/user.h"

#include <set>
#include <vector>

namespace {

enum class Axis { X, Y };
enum class Way { ToScreen, ToClient };

// Without a window there is nothing to convert against: the value stays as given.
int Convert(Xe_Component* component, int value, Axis axis, Way way) {
    HWND hwnd = component ? component->GetHandle() : nullptr;
    if (!hwnd) return value;
    POINT pt{axis == Axis::X ? value : 0, axis == Axis::Y ? value : 0};
    const BOOL done = way == Way::ToScreen ? ::ClientToScreen(hwnd, &pt) : ::ScreenToClient(hwnd, &pt);
    if (!done) return value;
    return axis == Axis::X ? (int)pt.x : (int)pt.y;
}

struct MonitorRecord {
    HMONITOR monitor;
    RECT rect;
};

constexpr int kMaxMonitors = 63;
constexpr LONG kNoEdge = (LONG)0x80000000;

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* records = reinterpret_cast<std::vector<MonitorRecord>*>(data);
    if ((int)records->size() >= kMaxMonitors) return FALSE;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    MonitorRecord record{monitor, {kNoEdge, kNoEdge, kNoEdge, kNoEdge}};
    if (::GetMonitorInfoW(monitor, &info)) record.rect = info.rcMonitor;
    records->push_back(record);
    return TRUE;
}

// Whole monitors between the primary and the current one along one axis: positive
// after the primary, negative before it. The edges are (near, far) of each rectangle.
int Offset(const std::vector<MonitorRecord>& all, const RECT& current, const RECT& primary,
           LONG RECT::*nearEdge, LONG RECT::*farEdge) {
    const LONG at = current.*nearEdge;
    std::set<LONG> edges;
    if (at > 0) {
        for (const MonitorRecord& m : all) {
            if (m.rect.*nearEdge >= primary.*nearEdge && m.rect.*farEdge <= at)
                edges.insert(m.rect.*nearEdge);
        }
        return (int)edges.size();
    }
    if (at < 0) {
        for (const MonitorRecord& m : all) {
            if (m.rect.*farEdge <= primary.*farEdge && m.rect.*nearEdge >= current.*farEdge)
                edges.insert(m.rect.*farEdge);
        }
        return -(int)edges.size();
    }
    return 0;
}

} // namespace

int Xe_Form::ClientToScreenX(Xe_Component* component, int x) {
    return Convert(component, x, Axis::X, Way::ToScreen);
}

int Xe_Form::ClientToScreenY(Xe_Component* component, int y) {
    return Convert(component, y, Axis::Y, Way::ToScreen);
}

int Xe_Form::ScreenToClientX(Xe_Component* component, int x) {
    return Convert(component, x, Axis::X, Way::ToClient);
}

int Xe_Form::ScreenToClientY(Xe_Component* component, int y) {
    return Convert(component, y, Axis::Y, Way::ToClient);
}

// Vertical offset times 256 plus horizontal offset; 0 on the primary monitor.
int Xe_Form::GetCurrentMonitor() {
    HMONITOR own = ::MonitorFromWindow(GetHandle(), MONITOR_DEFAULTTONEAREST);
    std::vector<MonitorRecord> all;
    ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&all));
    const MonitorRecord* current = nullptr;
    const MonitorRecord* primary = nullptr;
    for (const MonitorRecord& m : all) {
        if (m.monitor == own && !current) current = &m;
        if (m.rect.left == 0 && m.rect.top == 0) primary = &m;
    }
    if (!current || !primary || current == primary) return 0;
    const int h = Offset(all, current->rect, primary->rect, &RECT::left, &RECT::right);
    const int v = Offset(all, current->rect, primary->rect, &RECT::top, &RECT::bottom);
    return v * 256 + h;
}
