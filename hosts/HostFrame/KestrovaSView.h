// The desktop program's document, which holds nothing of the application, and its
// view: a list view filling the main frame's client area that shows the
// application's shortcuts and is the parent of the child windows showing forms.
#pragma once

#include <xeport/mfcctrl.h>
#include <xeport/mfcframe.h>
#include <xeport/mfcgdi.h>

#include "XeDescriptions.h"
#include "Xe_StrList.h"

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

    // What the child windows ask of the view.
    Xe_ChildDialog* SetActiveChild(Xe_ChildDialog* child, int click);
    void ActivateChild(HWND hwnd);
    void OpenItem(XeICon* entry);
    void ShowChildCaptions(int show);
    void SetChildFrameStyles(HWND except, int caption);
    int InsertItem(int index, XeICon* entry, const WCHAR* text);
    int FindItemByData(XeICon* entry);
    void LoadItemImage(XeICon* entry, const WCHAR* imageId);
};
