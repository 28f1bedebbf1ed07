// What the shell's double counts across its instances, shared by the double and the
// tests that read it through the module's export XeNpDoubleCountsOf.
#pragma once

struct XeNpDoubleCounts {
    int made = 0;
    int ended = 0;
    int attaches = 0;
    int detaches = 0;
    bool failMake = false; // the next instance cannot be made
};

// The colour the double's child window fills the browser's window with (0x00RRGGBB).
constexpr unsigned kXeNpDoublePixel = 0x0080FF;
