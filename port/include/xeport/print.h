// Printing: the print dialog, printer device contexts and print jobs.
//
// There is no real printer. The one printer is "Kestrova PDF": an A4 page at 300
// dots per inch (HORZRES 2480, VERTRES 3508, LOGPIXELSX and LOGPIXELSY 300, no
// unprintable margin), drawn by the layer's own GDI code into a 32-bit page and
// written, through Cairo, as one PDF per document (each page an image at its full
// resolution) or, by setting, as one PNG per page. Files go to the print folder
// (a setting; by default $XDG_DATA_HOME/kestrova/print/) named after the
// document: the document name with "/", "\", control characters and leading
// dots replaced by "_" (at most 100 characters; "Document" when empty), then "-"
// and the first number that names no file yet; PNG pages add "-p" and the page
// number. A document is written to a temporary file and renamed when it ends, so
// it is never half-written; AbortDoc leaves nothing.
//
// PrintDlgW with PD_RETURNDEFAULT answers the printer without showing anything;
// otherwise the dialog is a host's service (SetPrintDialogService), and without
// one it is cancelled (FALSE, CommDlgExtendedError 0).
#pragma once

#include <string>
#include <vector>

#include "xeport/globalmem.h"
#include "xeport/wingdi.h"

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_NONETWORKBUTTON 0x00200000
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000

#define SP_ERROR (-1)
#define DMORIENT_PORTRAIT 1
#define DMPAPER_A4 9
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_COPIES 0x00000100L
#define DM_PRINTQUALITY 0x00000400L
#define DM_YRESOLUTION 0x00002000L
#define DM_COLLATE 0x00008000L

typedef UINT_PTR(CALLBACK* LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGW {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPPRINTHOOKPROC lpfnSetupHook;
    LPCWSTR lpPrintTemplateName;
    LPCWSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
typedef PRINTDLGW* LPPRINTDLGW;

// Offsets (in characters) of NUL-terminated texts after the record.
struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};

// The printer part of Windows' device mode.
struct DEVMODEW {
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    WCHAR dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};

struct DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput; // not used: documents go to the print folder
    LPCWSTR lpszDatatype;
    DWORD fwType;
};

XE_PORT_UI_API BOOL PrintDlgW(LPPRINTDLGW pd);
XE_PORT_UI_API DWORD CommDlgExtendedError();
// A printer DC of "Kestrova PDF" (the driver, when given, must be "WINSPOOL").
XE_PORT_UI_API HDC CreatePrinterDC(LPCWSTR device);
// A job id above 0, or SP_ERROR; one document at a time per DC.
XE_PORT_UI_API int StartDocW(HDC dc, const DOCINFOW* info);
XE_PORT_UI_API int StartPage(HDC dc);
XE_PORT_UI_API int EndPage(HDC dc);
XE_PORT_UI_API int EndDoc(HDC dc);
XE_PORT_UI_API int AbortDoc(HDC dc);

namespace xeport {

struct PrintSettings {
    std::string folder; // empty: $XDG_DATA_HOME/kestrova/print/
    bool png = false;   // PNG pages instead of one PDF
};
XE_PORT_UI_API void SetPrintSettings(const PrintSettings& settings);
XE_PORT_UI_API PrintSettings GetPrintSettings();
// The files the calling thread's last finished document wrote (UTF-8 paths).
XE_PORT_UI_API std::vector<std::string> LastPrintedFiles();

// The host's print dialog: answers TRUE when the user confirmed (it may change
// the copies and pages of pd); null removes it.
using PrintDialogService = BOOL (*)(LPPRINTDLGW pd);
XE_PORT_UI_API void SetPrintDialogService(PrintDialogService service);

} // namespace xeport
