// Resource numbers of the base control module (read by the resource compiler).
#pragma once

#define IDS_KESTROVABASE330 1
#define IDS_KESTROVABASE330_PPG 2
#define IDB_KESTROVABASE330 1
#define IDD_PROPPAGE_KESTROVABASE330 200
#define IDS_KESTROVABASE330_PPG_CAPTION 200

