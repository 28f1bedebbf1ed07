// The desktop program's window descriptions, shortcut entries, dock-bar descriptions
// and open-child entries, read from the start document's "Forms", "Shortcuts" and
// "DockBars" elements and shared by the main frame, the list view, the child
// windows and the docking form bars. Each list holds record pointers in insertion
// order; who deletes the records is said at each list.
#pragma once

#include <xeport/wingdi.h>

#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeBaseLib/Xe_WString.h"

class XeKestrovaXBar;
class Xe_ChildDialog;

// A window description.
class XeForm {
public:
    XeForm() = default;
    XeForm(const XeForm&) = delete;
    XeForm& operator=(const XeForm&) = delete;
    virtual ~XeForm() = default;
    // Every field of the other.
    void Copy(const XeForm& other);

    Xe_WString m_strId;
    Xe_WString m_strIconID;
    Xe_WString m_strStartXML; // empty: the frame's
    Xe_WString m_strSessionURL;
    Xe_WString m_strInitURL; // empty: the frame's
    // In the list view's client coordinates; a Left or Top of -1 centres on that axis.
    int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
    int m_nOpenStyle = 2; // 0 minimized, 1 maximized, 2 normal, 3 fixed frame
    int m_bAutoStart = 0;
    int m_bSession = 1;
    int m_bScroll = 1;
    int m_bTitle = 1;
    int m_bStatusBar = 0;
    int m_nWinLevel = 0;
    int m_bBorder = 1;
    int m_bAutoSize = 0;
    int m_bResize = 1;
    int m_bSingleInstance = 0;
    int m_bCloseFlag = 1;
    int m_bOverlapped = 1;
};

// A shortcut entry, or the entry of a window opened without one.
class XeICon {
public:
    XeICon() : m_vars(0) {}
    XeICon(const XeICon&) = delete;
    XeICon& operator=(const XeICon&) = delete;
    virtual ~XeICon() = default;
    // Every field but the minimized item's position and whether the user moved it.
    void Copy(const XeICon& other);

    int m_nNumber = 0; // 1-based position in the frame's shortcut list
    int m_nImage = -1;
    int m_nState = 1; // 0 window open and shown, 1 a shortcut item, 2 window minimized to an item
    int m_nX = 0, m_nY = 0;
    int m_nMinX = 0, m_nMinY = 0;
    HWND m_hWnd = nullptr;
    Xe_WString m_strText;
    Xe_WString m_strImageID;
    Xe_WString m_strForm; // Id of the description the shortcut opens
    Xe_WString m_strFont;
    COLORREF m_crText = (COLORREF)-1;
    COLORREF m_crBack = (COLORREF)-1;
    int m_nInstance = 1; // 0 several windows, 1 one window, 2 made for a window without shortcut
    int m_bMinMoved = 0;
    Xe_WString m_strDescription;
    Xe_VariableList m_vars; // in document order, handed to the form once it has loaded
};

// The dock sides as dock-bar ids.
enum : int {
    XE_DOCK_TOP = 0xE81B,
    XE_DOCK_LEFT = 0xE81C,
    XE_DOCK_RIGHT = 0xE81D,
    XE_DOCK_BOTTOM = 0xE81E,
};

// A docking form bar description.
class XeDockBar {
public:
    XeDockBar() = default;
    XeDockBar(const XeDockBar&) = delete;
    XeDockBar& operator=(const XeDockBar&) = delete;
    virtual ~XeDockBar() = default;

    int m_nVersion = 1000;
    Xe_WString m_strId;
    Xe_WString m_strName = u"KestrovaX";
    Xe_WString m_strStartXML, m_strSessionURL, m_strInitURL;
    int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
    int m_nFixed = 1; // 0 free, 1 on its own axis only, 2 "NewDocking"
    int m_nAlign = XE_DOCK_TOP;
    Xe_WString m_strText;
    int m_nMenuID = 0;
    int m_bSession = 1;
    int m_bScroll = 0;
    int m_bXButton = 0;
    int m_nLEdge = 0, m_nTEdge = 0, m_nREdge = 0, m_nBEdge = 0;
    int m_bAddMenu = 1;
    int m_bVisible = 1;
    int m_bBorder = 1;
    int m_bFloat = 0;
    int m_nIndex = -1;
    int m_nSubIndex = 0;
    int m_bFixedSize = 0;
    // 0: from the area.
    int m_nHorzCx = 0, m_nHorzCy = 0, m_nVertCx = 0, m_nVertCy = 0, m_nFloatCx = 0, m_nFloatCy = 0;
    XeKestrovaXBar* m_pBar = nullptr; // not owned
};

// An open child window.
class XeChild {
public:
    XeChild() = default;
    XeChild(const XeChild&) = delete;
    XeChild& operator=(const XeChild&) = delete;
    virtual ~XeChild() = default;

    int m_nCommandID = -1;            // 65280 + its place in the window list
    Xe_ChildDialog* m_pWnd = nullptr; // not owned
};

// The lists share their shape; T is the record.
template <class T> class XeRecordList {
public:
    XeRecordList() = default;
    XeRecordList(const XeRecordList&) = delete;
    XeRecordList& operator=(const XeRecordList&) = delete;
    virtual ~XeRecordList() = default;

    int Add(T* item) { return m_list.Add(item); }
    T* GetItem(int index) const {
        return index >= 0 && index < m_list.Count() ? static_cast<T*>(m_list.Items(index))
                                                    : nullptr;
    }
    int Count() const { return m_list.Count(); }

protected:
    template <class Pred> T* FindIf(Pred pred) const {
        for (int i = 0; i < m_list.Count(); ++i)
            if (T* t = GetItem(i); t && pred(*t)) return t;
        return nullptr;
    }
    Xe_PtrList m_list;
};

// The frame owns the records: it deletes them before RemoveAll.
class XeFormList : public XeRecordList<XeForm> {
public:
    XeForm* FindById(const WCHAR* id) const;
    void RemoveAll() { m_list.Clear(); }
};

class XeIConList : public XeRecordList<XeICon> {
public:
    XeICon* FindByForm(const WCHAR* form) const;
    XeICon* FindByWindow(HWND hwnd) const;
    // Takes the entry out without deleting it; 1 when it was there.
    int Remove(XeICon* entry);
    void RemoveAll() { m_list.Clear(); }
};

class XeDockBarList : public XeRecordList<XeDockBar> {
public:
    XeDockBar* FindByMenuID(int id) const;
    XeDockBar* FindByPosition(int align, int index, int subIndex) const;
    void RemoveAll() { m_list.Clear(); }
};

// Owns its entries.
class XeChildList : public XeRecordList<XeChild> {
public:
    ~XeChildList() override { RemoveAll(); }
    XeChild* FindByWindow(const Xe_ChildDialog* wnd) const;
    XeChild* FindById(int commandId) const;
    // Takes the entry out without deleting it; 1 when it was there.
    int Remove(XeChild* entry);
    // Deletes every entry, last first.
    void RemoveAll();
};
