// Ids of the window layer's test resources.
#define IDD_PLAIN 100
#define IDD_OLD 101
#define IDR_MAIN 128
#define IDI_TWO 200
#define IDB_GREEN 1
#define ID_FILE_OPEN 101
#define ID_RECENT_ONE 111
#define ID_RECENT_TWO 112
#define ID_EXIT 1012
#define ID_HELP_ABOUT 200
