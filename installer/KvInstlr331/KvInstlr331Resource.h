// Resource numbers of the installer control's module.
#pragma once

#define IDS_PROJNAME 100
#define IDB_XEKVINSTALLER 101
