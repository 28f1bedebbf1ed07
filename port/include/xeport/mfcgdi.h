// The framework's thin objects over drawing and menu handles: a font, a device
// context and a menu. Each holds one handle; the font and the menu delete theirs
// with the object unless detached. The device context's text and visibility
// operations are virtual so that a derived context (a memory surface that copies
// itself to the screen) can take them.
#pragma once

#include "xeport/menu.h"
#include "xeport/mfc.h"
#include "xeport/userdraw.h"
#include "xeport/wingdi.h"

class XE_PORT_MFC_API CFont {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    virtual ~CFont() { DeleteObject(); }
    HFONT m_hObject = nullptr;
    operator HFONT() const { return m_hObject; }
    HFONT GetSafeHandle() const { return m_hObject; }
    BOOL CreateFontIndirect(const LOGFONTW* lf);
    // pointSize in tenths of a point, for the screen's pixels per inch.
    BOOL CreatePointFont(int pointSize, LPCWSTR face);
    BOOL GetLogFont(LOGFONTW* lf) const;
    BOOL Attach(HFONT font);
    HFONT Detach();
    BOOL DeleteObject();
};

class XE_PORT_MFC_API CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();
    HDC m_hDC = nullptr;       // where drawing goes
    HDC m_hAttribDC = nullptr; // where attributes are asked
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC dc);
    HDC Detach();
    // A memory context like the given one (the screen's when null), owned.
    BOOL CreateCompatibleDC(CDC* like);
    BOOL DeleteDC();
    BOOL IsPrinting() const { return m_bPrinting; }

    HGDIOBJ SelectObject(HGDIOBJ object);
    int SetBkMode(int mode);
    COLORREF SetBkColor(COLORREF colour);
    COLORREF SetTextColor(COLORREF colour);
    void FillSolidRect(const RECT* rect, COLORREF colour);
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
    virtual BOOL TextOut(int x, int y, LPCWSTR text, int count);
    virtual BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                            const INT* dx);
    virtual int DrawText(LPCWSTR text, int count, LPRECT rect, UINT format);
    virtual int DrawTextEx(LPWSTR text, int count, LPRECT rect, UINT format,
                           LPDRAWTEXTPARAMS params);
    virtual BOOL PtVisible(int x, int y);
    virtual BOOL RectVisible(const RECT* rect);

protected:
    BOOL m_bOwned = FALSE; // made by CreateCompatibleDC, deleted with the object
    BOOL m_bPrinting = FALSE;
};

class XE_PORT_MFC_API CMenu : public CObject {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu() override; // destroys a menu still attached
    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    // The object attached to a handle, else a temporary one of the thread.
    static CMenu* FromHandle(HMENU menu);
    static CMenu* FromHandlePermanent(HMENU menu);
    BOOL Attach(HMENU menu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT id);
    BOOL DestroyMenu();
    BOOL AppendMenu(UINT flags, UINT_PTR idOrSub = 0, LPCWSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrSub = 0, LPCWSTR text = nullptr);
    BOOL DeleteMenu(UINT position, UINT flags);
    UINT EnableMenuItem(UINT item, UINT flags);
    UINT CheckMenuItem(UINT item, UINT flags);
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    int GetMenuString(UINT item, LPWSTR text, int maxCount, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* exclude = nullptr);

    // Owner-drawn items' callbacks; nothing by default.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
};
