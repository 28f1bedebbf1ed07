// What the month calendar tells the window that owns it, through WM_NOTIFY: the
// notification codes and their records. The record's dates follow the platform's
// header as it stands on this build (no fixed byte offsets: the header holds
// pointer-sized members).
#pragma once

#include <xeport/commctrl.h>

#include "XeClassLib/Xe_DateTime.h"

enum : int {
    XECALN_SELCHANGE = -751,   // the selection or the range changed
    XECALN_GETDAYSTATE = -752, // the shown months changed or the window was made
    XECALN_DROPDOWN = -753,    // the drop-down window was shown (dates not filled)
    XECALN_CLOSEUP = -754,     // the drop-down loop ended
    XECALN_DAYCLICK = -755,    // a day was clicked
};

// first and second: the range's earlier and later end, or the previous and the new
// selection, or the selection twice; both 0 without a valid selection.
struct XE_NMCALENDAR {
    NMHDR hdr;
    Xe_DateTime first;
    Xe_DateTime second;
};

struct XE_NMDAYSTATE {
    NMHDR hdr;
    int month; // 1-12
    int year;
    int dayState; // 0 when sent, written by the receiver
};
