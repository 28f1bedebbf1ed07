// Resources of the control tests.
#pragma once

#define IDB_STRIP3 601
#define IDS_TOOLBAR_TEXTS 602
