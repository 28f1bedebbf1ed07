// The desktop program's document, which holds nothing of the application, and its
// view: a list view filling the main frame's client area that shows the
// application's shortcuts and is the parent of the child windows showing forms.
#pragma once

#include <xeport/mfcctrl.h>
#include <xeport/mfcframe.h>
#include <xeport/mfcgdi.h>

#include "XeHostFrame/XeDescriptions.h"
#include "XeBaseLib/Xe_StrList.h"

class CMainFrame;
class Xe_ChildDialog;

class CKestrovaSDoc : public CDocument {
    DECLARE_DYNCREATE(CKestrovaSDoc)

public:
    BOOL OnNewDocument() override;
    HMENU GetDefaultMenu() override;

    CMenu* m_pMenu = nullptr; // not owned
};

// The header of report mode, drawn by its owner.
class CHeaderCtrlEx : public CHeaderCtrl {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    int m_bSortAscending = 1;
    int m_nSortColumn = -1;
};

class CKestrovaSView : public CListView {
    DECLARE_DYNCREATE(CKestrovaSView)

public:
    CKestrovaSView();
    ~CKestrovaSView() override;

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    void OnDraw(HDC dc) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Shortcut items.
    void SetItemFont(const WCHAR* fontText);
    void SetReportMode(int force);
    void SetIconMode(int force);
    void SetItemImageFromForm(XeICon* entry, const WCHAR* formId);
    int InsertItem(int index, XeICon* entry, const WCHAR* text);
    int FindItemByData(const XeICon* entry) const;
    void ArrangeShortcuts();
    void LoadItemImage(XeICon* entry, const WCHAR* imageId);
    // The image-list half of LoadItemImage, once the picture's bitmap is at hand.
    void AddItemBitmap(XeICon* entry, HBITMAP bitmap);
    void ReadBackgroundSettings();
    void DrawBackground(HDC dc);
    // Where the background bitmap of that size goes in the client rectangle; empty
    // when nothing is drawn.
    RECT BackgroundImageRect(const RECT& client, SIZE bitmap) const;
    RECT GetLabelRect(int x, int y, const WCHAR* text, HDC dc = nullptr);
    void SetHeaderOwnerDraw(int column, int on);
    void SortItems(int column, int ascending);
    static int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM ascending);
    void FireKeyDown(UINT key, UINT repeat, UINT flags);
    // The argument of "OnKeyDown": 0, key, Shift, Ctrl, Alt, repeat count, flags.
    static VARIANT MakeKeyDownArgument(UINT key, UINT repeat, UINT flags);
    // The height of "0" in the view's font.
    int GetTextHeight();

    // Child windows.
    LRESULT OnOpenWindow(WPARAM entry, LPARAM form);
    LRESULT OnChildMinimized(WPARAM hwnd, LPARAM closing);
    LRESULT OnChildClosed(WPARAM child, LPARAM state);
    LRESULT OnChildMaximized(WPARAM hwnd, LPARAM);
    LRESULT OnChildMinimizing(WPARAM child, LPARAM state);
    Xe_ChildDialog* GetActiveChild() const;
    Xe_ChildDialog* SetActiveChild(Xe_ChildDialog* child, int click = 0);
    void ActivateChild(HWND hwnd);
    void OpenItem(XeICon* entry);
    XeICon* NewWindowEntry(const XeICon* copyOf);
    void ShowChildCaptions(int show);
    void SetChildFrameStyles(HWND leaveOut, int caption);
    int CanCloseAllChildren();
    RECT NextCascadeRect();
    POINT CenterChildRect(RECT area, int W, int H, int w, int h) const;
    void ResetMinimizedSlot();
    void AdvanceMinimizedSlot();
    POINT FindLastMinimizedSlot() const;
    void KeepMinimizedItemsAtBottom();
    void SendDeactivate(Xe_ChildDialog* old, Xe_ChildDialog* next);
    void SendActivate(Xe_ChildDialog* old, Xe_ChildDialog* next, int click);
    // Deletes an entry the view made for a window; nothing keeps naming it.
    void DeleteWindowEntry(XeICon* entry);

    CImageList m_imageList;
    POINT m_ptMinSlot{0, 0};
    int m_nLabelWidth = 50;
    SIZE m_sizeIcon{0, 0};
    int m_nBkAlign = 0, m_nBkVAlign = 0;
    Xe_WString m_strBkWidth, m_strBkHeight, m_strBkImage;
    HFONT m_hItemFont = nullptr; // owned
    POINT m_ptDragHotSpot{0, 0};
    int m_bDragging = 0;
    CImageList* m_pDragImage = nullptr; // owned while dragging
    XeICon* m_pDragEntry = nullptr;
    RECT m_rcLastClient{0, 0, 0, 0};
    CToolTipCtrl m_toolTip;
    int m_nDisplayMode = -1; // -1 undecided, 0 icons, 1 report
    Xe_WStrList m_headerTitles;
    CHeaderCtrlEx m_header;
    int m_bInitialized = 0;
    int m_nCtrlTabDepth = 1;
    RECT m_rcCascade{0, 0, 0, 0};
    int m_nCascadeStepY = 0, m_nCascadeStepX = 0, m_nCascadeOffsetX = 0, m_nCascadeOffsetY = 0;
    XeChildList m_children;
    Xe_ChildDialog* m_pActiveChild = nullptr;
    CMainFrame* m_pFrame = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
    void OnLButtonDown(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    void OnCaptureChanged(HWND other);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnParentNotify(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(HWND old);
    void OnDestroy();
    void OnDblClk(NMHDR* nm, LRESULT* result);
    void OnClick(NMHDR* nm, LRESULT* result);
    void OnCustomDraw(NMHDR* nm, LRESULT* result);
    void OnColumnClick(NMHDR* nm, LRESULT* result);
    void OnBeginDrag(NMHDR* nm, LRESULT* result);
    // Ends the drag image and lets it go.
    void EndDragImage();
    HWND GetFrameHwnd() const;
};

// The messages a child window and the main frame send the view.
enum : UINT {
    XE_WM_OPENWINDOW = 0x401,
    XE_WM_CHILDMINIMIZED = 0x405,
    XE_WM_CHILDCLOSED = 0x40C,
    XE_WM_CHILDMAXIMIZED = 0x40E,
    XE_WM_CHILDMINIMIZING = 0x40F,
};
