// The small rules of the tab window's input that do not need a window: which systems
// give the control the left button's release, the button Ctrl+Tab goes to, and the
// modifier word a recorded key carries.
#pragma once

namespace xe_tab {

// The system's tab control reacts to the release of the left button properly from
// version 5.2.20757 on; on older systems the release is swallowed. The version is
// compared as one number: a later major version with a lower minor one (6.0, 6.1)
// is a later system too.
inline bool ReleaseReachesControl(unsigned major, unsigned minor, unsigned build) {
    if (major != 5) return major > 5;
    if (minor != 2) return minor > 2;
    return build >= 20757;
}

// The button Ctrl+Tab selects after the pending one: the next, the first after the last.
inline int NextButton(int pending, int count) {
    if (count <= 0) return -1;
    return pending + 1 >= count || pending + 1 < 0 ? 0 : pending + 1;
}

// The modifier word of a recorded key: 4 with Ctrl, plus 1 with Shift, plus 2 when the
// key flags (the high word of the key data) carry Alt.
inline int KeyModifiers(bool control, bool shift, unsigned keyFlags) {
    return (control ? 4 : 0) + (shift ? 1 : 0) + ((keyFlags & 0x2000) ? 2 : 0);
}

} // namespace xe_tab
