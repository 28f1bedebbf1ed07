// Dialogs built from in-memory templates: creation, the default dialog
// procedure, dialog units.
//
// A template is Windows' DLGTEMPLATE layout: the header, then the menu, class and
// title (each 0x0000 for none, 0xFFFF and an ordinal, or a NUL-terminated UTF-16
// text), the point size and face name when DS_SETFONT is set, then each control
// aligned on 4 bytes: DLGITEMTEMPLATE, class, title, and a WORD count of creation
// bytes followed by them. DialogTemplateBuilder writes one. DLGTEMPLATEEX is read
// too (version 1, signature 0xFFFF, help ids, 32-bit control ids, the font's
// weight, italic flag and character set), as the resource compiler writes it for
// DIALOGEX.
//
// Dialog units: a horizontal unit is a quarter of the dialog font's average
// character width (the width of "A".."Z" "a".."z" / 26, halved and rounded), a
// vertical unit an eighth of its character height (tmHeight). The font of
// DS_SETFONT is made at the screen's LOGPIXELSY; without DS_SETFONT the system
// font's units apply (GetDialogBaseUnits).
//
// The default procedure calls the dialog procedure first (its non-zero answer
// means handled; the result is then DWLP_MSGRESULT, except for WM_INITDIALOG,
// WM_CTLCOLOR* and the item messages, which answer it directly). Otherwise:
// WM_CLOSE becomes WM_COMMAND IDCANCEL; DM_GETDEFID answers the id DM_SETDEFID
// set, else the first child answering DLGC_DEFPUSHBUTTON, else 0 (Enter then sends
// IDOK, Escape IDCANCEL, through IsDialogMessageW); WM_SETFONT/WM_GETFONT keep the
// dialog's font; WM_ERASEBKGND fills with the WM_CTLCOLORDLG brush (COLOR_3DFACE
// when none); WM_CTLCOLOR* answer as DefWindowProcW does (the window colour for edits
// and lists, COLOR_3DFACE for the rest) with their colours set;
// WM_SETFOCUS and WM_ACTIVATE keep the focus on the control that had it last;
// WM_NEXTDLGCTL moves it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xeport/user.h"

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L

#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + (int)sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + (int)sizeof(void*))
#define DLGWINDOWEXTRA 30

// The class of dialogs made without a class name in their template.
#define WC_DIALOG MAKEINTRESOURCEW(0x8002)

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

XE_PORT_UI_API HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tpl, HWND parent,
                                               DLGPROC proc, LPARAM init);
// The module's RT_DIALOG resource (xeport/resource.h), else a template registered
// with xeport::RegisterDialogTemplate, by id (MAKEINTRESOURCEW) or name.
XE_PORT_UI_API HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                                       LPARAM init);
// Modal dialogs: the dialog is made (owned by the parent's top-level window, which
// is disabled meanwhile), shown unless WM_INITDIALOG ended it, and runs its own
// loop until EndDialog; then it is destroyed and the EndDialog result answered (-1
// when the dialog cannot be made). The owner gets WM_ENTERIDLE (MSGF_DIALOGBOX, the
// dialog) each time the queue runs empty. With a dialog-box service installed the
// service sees the dialog first, and the loop then runs only while messages wait:
// a dialog still open after that is cancelled (IDCANCEL), so no test ever waits.
XE_PORT_UI_API INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                                       LPARAM init);
XE_PORT_UI_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tpl, HWND parent,
                                               DLGPROC proc, LPARAM init);
XE_PORT_UI_API LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A modeless dialog is hidden, not destroyed; the result is kept.
XE_PORT_UI_API BOOL EndDialog(HWND hwnd, INT_PTR result);
XE_PORT_UI_API BOOL MapDialogRect(HWND hwnd, LPRECT rect);
XE_PORT_UI_API LONG GetDialogBaseUnits();
XE_PORT_UI_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam,
                                           LPARAM lParam);
XE_PORT_UI_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
XE_PORT_UI_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);

namespace xeport {

// Writes a template in the layout above.
class XE_PORT_UI_API DialogTemplateBuilder {
public:
    // pointSize 0 leaves DS_SETFONT off; a positive one sets it with the face.
    DialogTemplateBuilder(DWORD style, DWORD exStyle, short x, short y, short cx, short cy,
                          const std::u16string& title = u"", WORD pointSize = 0,
                          const std::u16string& face = u"");
    // A control of a predefined class (0x80 Button, 0x81 Edit, 0x82 Static, 0x83
    // ListBox, 0x84 ScrollBar, 0x85 ComboBox) or of a class by name.
    void AddItem(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id,
                 WORD classOrdinal, const std::u16string& title = u"");
    void AddItem(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id,
                 const std::u16string& className, const std::u16string& title = u"");
    const DLGTEMPLATE* Get() const { return (const DLGTEMPLATE*)m_bytes.data(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    void ItemHead(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id);
    void ItemTail(const std::u16string& title);
    void Align4();
    void Word(WORD w);
    void Text(const std::u16string& s);
    std::vector<uint8_t> m_bytes;
};

// Called with each modal dialog once it is made and initialised, before its loop;
// it may end the dialog (EndDialog) or leave messages for the loop to handle.
typedef void (*DialogBoxService)(void* context, HWND dialog);
// Installs the service (null: none); returns the previous one, with its context in
// *previousContext when that is not null.
XE_PORT_UI_API DialogBoxService SetDialogBoxService(DialogBoxService service, void* context,
                                                    void** previousContext = nullptr);

// Templates by id or name for CreateDialogParamW, for every module. Template 3000
// is built in: no controls, 320 x 201 units, "MS Sans Serif" 8, WS_CHILD |
// WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT | DS_3DLOOK, WS_EX_CONTROLPARENT.
XE_PORT_UI_API void RegisterDialogTemplate(LPCWSTR name, const std::vector<uint8_t>& bytes);
XE_PORT_UI_API const DLGTEMPLATE* FindDialogTemplate(LPCWSTR name);

} // namespace xeport
