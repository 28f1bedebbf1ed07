// Resource numbers of the multi-window control module beside the frame's (128 and
// the frame's dialogs and pictures come from the desktop program's script).
#pragma once

#define IDB_KESTROVAMX 1
#define IDS_KESTROVAMX 3
#define IDS_KESTROVAMX_PPG 4
#define IDS_KESTROVAMX_PPG_CAPTION 200
#define IDD_PROPPAGE_KESTROVAMX 200
