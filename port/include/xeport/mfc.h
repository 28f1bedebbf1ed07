// The framework's window objects: a C++ object over one window handle, with
// message maps, notifications reflected to the child controls they concern,
// pre-translation of queued messages, modeless dialogs, the thread's main window
// and the wait cursor.
//
// Routing. A window made or subclassed through a CWnd has the framework's window
// procedure, which finds the object in the thread-independent handle map
// (FromHandlePermanent) and calls its WindowProc. WindowProc hands the message to
// OnWndMsg; what no handler took goes to DefWindowProc (the procedure the window
// had before, or the system's default). OnWndMsg:
// - WM_COMMAND goes to OnCommand, WM_NOTIFY to OnNotify;
// - the notifications a parent gets about a child control (WM_COMMAND from a
//   control, WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM,
//   WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM, WM_HSCROLL/WM_VSCROLL from a
//   scroll-bar control, WM_PARENTNOTIFY) are first offered to the child's own
//   object through OnChildNotify, whose default looks up the message number plus
//   XE_REFLECT_BASE (0x2000) in the child's message map; a child that takes it
//   answers for the parent;
// - WM_SETCURSOR shows the wait cursor while the thread's wait count is above 0;
// - every other message is looked up in the class's message map, then its base
//   classes' maps, in that order.
// Handlers of the ON_WM_* entries have base versions in CWnd that run the default
// procedure for the current message (Default()), so a derived handler may call
// them as in any framework.
//
// Windows' own handles stand where other frameworks pass window or device-context
// objects in handler arguments (HWND, HDC), so no temporary objects are made.
#pragma once

#include "xeport/com.h"
#include "xeport/dialog.h"
#include "xeport/mfcfwd.h"
#include "xeport/oleauto.h"
#include "xeport/user.h"
#include "xeport/userinput.h"
#include "xeport/userpaint.h"

// The control notification codes the command entries name most.
#define BN_CLICKED 0
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

class CCmdTarget;
class CWnd;

// One row of a message map. A row whose message is WM_CTLCOLOR (or its reflected
// number) stands for the whole WM_CTLCOLORMSGBOX..WM_CTLCOLORSTATIC range. Command
// targets that are no windows (documents, the application) have command rows too.
typedef LRESULT (*XE_MSGTHUNK)(CCmdTarget* self, UINT message, WPARAM wParam, LPARAM lParam);
struct XE_MSGMAP_ENTRY {
    UINT nMessage;   // the message; WM_COMMAND and WM_NOTIFY rows also match code and id
    UINT nCode;      // notification code of a WM_COMMAND or WM_NOTIFY row
    UINT nID;        // first control or command id of such a row
    UINT nLastID;    // last id
    XE_MSGTHUNK pfn; // null ends the map
};
struct XE_MSGMAP {
    const XE_MSGMAP* (*pfnGetBaseMap)();
    const XE_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const XE_MSGMAP* GetThisMessageMap();                                                   \
    const XE_MSGMAP* GetMessageMap() const override;                                               \
                                                                                                   \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const XE_MSGMAP* theClass::GetMessageMap() const {                                             \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const XE_MSGMAP* theClass::GetThisMessageMap() {                                               \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        typedef baseClass TheBaseClass;                                                            \
        static const XE_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    static const XE_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};   \
    return &messageMap;                                                                            \
    }

#define XE_MSG_ROW(msg, code, id, last, body)                                                      \
    {(UINT)(msg), (UINT)(code), (UINT)(id), (UINT)(last),                                          \
     [](CCmdTarget* self_, UINT message_, WPARAM wParam_, LPARAM lParam_) -> LRESULT {             \
         ThisClass* me_ = static_cast<ThisClass*>(self_);                                          \
         (void)me_;                                                                                \
         (void)message_;                                                                           \
         (void)wParam_;                                                                            \
         (void)lParam_;                                                                            \
         body                                                                                      \
     }},

// LRESULT fn(WPARAM, LPARAM)
#define ON_MESSAGE(msg, fn) XE_MSG_ROW(msg, 0, 0, 0, return me_->fn(wParam_, lParam_);)
#define ON_REGISTERED_MESSAGE(var, fn) ON_MESSAGE(var, fn)
// void fn(): a menu or accelerator command, or BN_CLICKED of a control
#define ON_COMMAND(id, fn) XE_MSG_ROW(WM_COMMAND, 0, id, id, me_->fn(); return 1;)
#define ON_COMMAND_RANGE(first, last, fn)                                                          \
    XE_MSG_ROW(WM_COMMAND, 0, first, last, me_->fn((UINT)LOWORD(wParam_)); return 1;)
// void fn(): a control's notification code
#define ON_CONTROL(code, id, fn) XE_MSG_ROW(WM_COMMAND, code, id, id, me_->fn(); return 1;)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
// void fn(NMHDR*, LRESULT*)
#define ON_NOTIFY(code, id, fn)                                                                    \
    XE_MSG_ROW(WM_NOTIFY, code, id, id, LRESULT r_ = 0; me_->fn((NMHDR*)lParam_, &r_); return r_;)
// Reflected notifications, in the child's own map.
#define ON_CONTROL_REFLECT(code, fn) XE_MSG_ROW(OCM_COMMAND, code, 0, 0xFFFF, me_->fn(); return 1;)
#define ON_NOTIFY_REFLECT(code, fn)                                                                \
    XE_MSG_ROW(OCM_NOTIFY, code, 0, 0xFFFFFFFF, LRESULT r_ = 0; me_->fn((NMHDR*)lParam_, &r_);     \
               return r_;)
// HBRUSH fn(HDC dc, UINT ctlColor): null leaves the colours to the parent
#define ON_WM_CTLCOLOR_REFLECT()                                                                   \
    XE_MSG_ROW(                                                                                    \
        OCM__BASE + WM_CTLCOLOR, 0, 0, 0,                                                          \
        return (LRESULT)me_->CtlColor((HDC)wParam_, message_ - OCM__BASE - WM_CTLCOLORMSGBOX);)

// Typed handlers: the member names and arguments below.
#define ON_WM_CREATE()                                                                             \
    XE_MSG_ROW(WM_CREATE, 0, 0, 0, return me_->OnCreate((LPCREATESTRUCTW)lParam_);)
#define ON_WM_DESTROY() XE_MSG_ROW(WM_DESTROY, 0, 0, 0, me_->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() XE_MSG_ROW(WM_NCDESTROY, 0, 0, 0, me_->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() XE_MSG_ROW(WM_CLOSE, 0, 0, 0, me_->OnClose(); return 0;)
#define ON_WM_PAINT() XE_MSG_ROW(WM_PAINT, 0, 0, 0, me_->OnPaint(); return 0;)
#define ON_WM_NCPAINT() XE_MSG_ROW(WM_NCPAINT, 0, 0, 0, me_->OnNcPaint(); return 0;)
#define ON_WM_ERASEBKGND()                                                                         \
    XE_MSG_ROW(WM_ERASEBKGND, 0, 0, 0, return me_->OnEraseBkgnd((HDC)wParam_);)
#define ON_WM_SIZE()                                                                               \
    XE_MSG_ROW(WM_SIZE, 0, 0, 0,                                                                   \
               me_->OnSize((UINT)wParam_, (short)LOWORD(lParam_), (short)HIWORD(lParam_));         \
               return 0;)
#define ON_WM_MOVE()                                                                               \
    XE_MSG_ROW(WM_MOVE, 0, 0, 0, me_->OnMove((short)LOWORD(lParam_), (short)HIWORD(lParam_));      \
               return 0;)
#define ON_WM_TIMER() XE_MSG_ROW(WM_TIMER, 0, 0, 0, me_->OnTimer((UINT_PTR)wParam_); return 0;)
#define ON_WM_SETFOCUS() XE_MSG_ROW(WM_SETFOCUS, 0, 0, 0, me_->OnSetFocus((HWND)wParam_); return 0;)
#define ON_WM_KILLFOCUS()                                                                          \
    XE_MSG_ROW(WM_KILLFOCUS, 0, 0, 0, me_->OnKillFocus((HWND)wParam_); return 0;)
#define ON_WM_ACTIVATE()                                                                           \
    XE_MSG_ROW(WM_ACTIVATE, 0, 0, 0,                                                               \
               me_->OnActivate(LOWORD(wParam_), (HWND)lParam_, (BOOL)HIWORD(wParam_));             \
               return 0;)
#define ON_WM_SHOWWINDOW()                                                                         \
    XE_MSG_ROW(WM_SHOWWINDOW, 0, 0, 0, me_->OnShowWindow((BOOL)wParam_, (UINT)lParam_); return 0;)
#define ON_WM_ENABLE() XE_MSG_ROW(WM_ENABLE, 0, 0, 0, me_->OnEnable((BOOL)wParam_); return 0;)
#define XE_KEY_ROW(msg, fn)                                                                        \
    XE_MSG_ROW(msg, 0, 0, 0, me_->fn((UINT)wParam_, LOWORD(lParam_), HIWORD(lParam_)); return 0;)
#define ON_WM_KEYDOWN() XE_KEY_ROW(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() XE_KEY_ROW(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() XE_KEY_ROW(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_CHAR() XE_KEY_ROW(WM_CHAR, OnChar)
#define XE_MOUSE_ROW(msg, fn)                                                                      \
    XE_MSG_ROW(msg, 0, 0, 0,                                                                       \
               me_->fn((UINT)wParam_, POINT{(short)LOWORD(lParam_), (short)HIWORD(lParam_)});      \
               return 0;)
#define ON_WM_MOUSEMOVE() XE_MOUSE_ROW(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() XE_MOUSE_ROW(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() XE_MOUSE_ROW(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() XE_MOUSE_ROW(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() XE_MOUSE_ROW(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() XE_MOUSE_ROW(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() XE_MOUSE_ROW(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() XE_MOUSE_ROW(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEWHEEL()                                                                         \
    XE_MSG_ROW(WM_MOUSEWHEEL, 0, 0, 0,                                                             \
               return me_->OnMouseWheel(LOWORD(wParam_), (short)HIWORD(wParam_),                   \
                                        POINT{(short)LOWORD(lParam_), (short)HIWORD(lParam_)});)
#define ON_WM_MOUSELEAVE() XE_MSG_ROW(WM_MOUSELEAVE, 0, 0, 0, me_->OnMouseLeave(); return 0;)
// LRESULT OnNcHitTest(POINT screen)
#define ON_WM_NCHITTEST()                                                                          \
    XE_MSG_ROW(WM_NCHITTEST, 0, 0, 0,                                                              \
               return me_->OnNcHitTest(POINT{(short)LOWORD(lParam_), (short)HIWORD(lParam_)});)
#define XE_SCROLL_ROW(msg, fn)                                                                     \
    XE_MSG_ROW(msg, 0, 0, 0, me_->fn(LOWORD(wParam_), (short)HIWORD(wParam_), (HWND)lParam_);      \
               return 0;)
#define ON_WM_HSCROLL() XE_SCROLL_ROW(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() XE_SCROLL_ROW(WM_VSCROLL, OnVScroll)
// HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor)
#define ON_WM_CTLCOLOR()                                                                           \
    XE_MSG_ROW(WM_CTLCOLOR, 0, 0, 0,                                                               \
               return (LRESULT)me_->OnCtlColor((HDC)wParam_, (HWND)lParam_,                        \
                                               message_ - WM_CTLCOLORMSGBOX);)
#define ON_WM_GETDLGCODE() XE_MSG_ROW(WM_GETDLGCODE, 0, 0, 0, return me_->OnGetDlgCode();)
#define ON_WM_COPYDATA()                                                                           \
    XE_MSG_ROW(WM_COPYDATA, 0, 0, 0,                                                               \
               return me_->OnCopyData((HWND)wParam_, (COPYDATASTRUCT*)lParam_);)
#define ON_WM_SYSCOMMAND()                                                                         \
    XE_MSG_ROW(WM_SYSCOMMAND, 0, 0, 0, me_->OnSysCommand((UINT)wParam_, lParam_); return 0;)
#define ON_WM_SETCURSOR()                                                                          \
    XE_MSG_ROW(WM_SETCURSOR, 0, 0, 0,                                                              \
               return me_->OnSetCursor((HWND)wParam_, LOWORD(lParam_), HIWORD(lParam_));)
#define ON_WM_CONTEXTMENU()                                                                        \
    XE_MSG_ROW(                                                                                    \
        WM_CONTEXTMENU, 0, 0, 0,                                                                   \
        me_->OnContextMenu((HWND)wParam_, POINT{(short)LOWORD(lParam_), (short)HIWORD(lParam_)});  \
        return 0;)
#define ON_WM_MOUSEACTIVATE()                                                                      \
    XE_MSG_ROW(WM_MOUSEACTIVATE, 0, 0, 0,                                                          \
               return me_->OnMouseActivate((HWND)wParam_, LOWORD(lParam_), HIWORD(lParam_));)
#define ON_WM_CAPTURECHANGED()                                                                     \
    XE_MSG_ROW(WM_CAPTURECHANGED, 0, 0, 0, me_->OnCaptureChanged((HWND)lParam_); return 0;)
#define ON_WM_STYLECHANGED()                                                                       \
    XE_MSG_ROW(WM_STYLECHANGED, 0, 0, 0,                                                           \
               me_->OnStyleChanged((int)wParam_, (LPSTYLESTRUCT)lParam_);                          \
               return 0;)

// ---- Runtime classes: the class name, size, base and maker of framework
// objects, for dynamic creation by class.
class CObject;
struct XE_PORT_MFC_API CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)(); // null: not dynamically creatable
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class, or null when it cannot be made.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)
#define DECLARE_DYNAMIC(theClass)                                                                  \
public:                                                                                            \
    static const CRuntimeClass class##theClass;                                                    \
    const CRuntimeClass* GetRuntimeClass() const override;
#define DECLARE_DYNCREATE(theClass)                                                                \
    DECLARE_DYNAMIC(theClass)                                                                      \
    static CObject* CreateObject();
#define IMPLEMENT_DYNAMIC(theClass, baseClass)                                                     \
    const CRuntimeClass theClass::class##theClass = {#theClass, (int)sizeof(theClass), nullptr,    \
                                                     RUNTIME_CLASS(baseClass)};                    \
    const CRuntimeClass* theClass::GetRuntimeClass() const {                                       \
        return &theClass::class##theClass;                                                         \
    }
#define IMPLEMENT_DYNCREATE(theClass, baseClass)                                                   \
    CObject* theClass::CreateObject() {                                                            \
        return new theClass;                                                                       \
    }                                                                                              \
    const CRuntimeClass theClass::class##theClass = {                                              \
        #theClass, (int)sizeof(theClass), &theClass::CreateObject, RUNTIME_CLASS(baseClass)};      \
    const CRuntimeClass* theClass::GetRuntimeClass() const {                                       \
        return &theClass::class##theClass;                                                         \
    }

class XE_PORT_MFC_API CObject {
public:
    static const CRuntimeClass classCObject;
    CObject() = default;
    virtual ~CObject();
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const;
};

// ---- Control containment: events a control fires reach the window objects as
// commands of the code CN_EVENT with an AFX_EVENT record.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)
#define CN_EVENT (-2)

struct AFX_EVENT {
    enum { event, propRequest, propChanged, propDSCNotify };
    AFX_EVENT(int kind, DISPID id, DISPPARAMS* params = nullptr, EXCEPINFO* excep = nullptr,
              UINT* argError = nullptr)
        : m_eventKind(kind), m_dispid(id), m_pDispParams(params), m_pExcepInfo(excep),
          m_puArgError(argError) {}
    int m_eventKind;
    DISPID m_dispid;
    DISPPARAMS* m_pDispParams;
    EXCEPINFO* m_pExcepInfo;
    UINT* m_puArgError;
    BOOL m_bPropChanged = FALSE;
    HRESULT m_hResult = S_OK; // what the control's call answers
    DISPID m_dispidPropChanged = DISPID_UNKNOWN;
};

// What OnCmdMsg fills in when handler information is asked for.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

class COleControlSite;
class COleControlContainer;
class CFile;
class CTypeLibCache;
struct XE_DISPMAP;
struct XE_DISPMAP_ENTRY;

// Turns on the hosting of controls in the process's windows; until then
// CreateControl fails.
XE_PORT_MFC_API void AfxEnableControlContainer();
XE_PORT_MFC_API BOOL AfxControlContainerEnabled();
// Starts the sockets of the process (version 2.2); FALSE when they cannot start.
XE_PORT_MFC_API BOOL AfxSocketInit();

// The base of every object that takes commands, and of automation objects: a
// command target with automation enabled is a COM object with a reference count
// (1 at construction; the last Release calls OnFinalRelease, which deletes it)
// whose IDispatch serves the dispatch map (xeport/mfcdisp.h).
class XE_PORT_MFC_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget();
    virtual ~CCmdTarget();
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Looks up a command (nCode the notification code, 0 for menus and
    // accelerators, CN_UPDATE_COMMAND_UI for an update query whose CCmdUI is
    // pExtra) in the message maps; TRUE when a row took it. With handler
    // information asked for (an AFX_CMDHANDLERINFO in pHandlerInfo) the row only
    // names its target and nothing runs.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // The thread's wait cursor, counted (CWinThread::DoWaitCursor).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // ---- Automation (xeport/mfcdisp.h)
    void EnableAutomation();
    BOOL IsAutomationEnabled() const { return m_bAutomation; }
    // The object's IDispatch (null until automation is enabled).
    LPDISPATCH GetIDispatch(BOOL addRef);
    // The command target behind an IDispatch that GetIDispatch gave; null for any
    // other object.
    static CCmdTarget* FromIDispatch(LPDISPATCH dispatch);
    // The object's identity: the IUnknown every interface answers with.
    LPUNKNOWN GetControllingUnknown();
    DWORD InternalAddRef();
    DWORD InternalRelease();
    HRESULT InternalQueryInterface(REFIID iid, void** out);
    DWORD ExternalAddRef() { return InternalAddRef(); }
    DWORD ExternalRelease() { return InternalRelease(); }
    HRESULT ExternalQueryInterface(REFIID iid, void** out) { return InternalQueryInterface(iid, out); }
    // After the last reference went; deletes the object.
    virtual void OnFinalRelease();
    // The identifiers the object's class is known by: its class (CLSID) and its
    // dispatch interface; E_NOTIMPL and FALSE unless a class says.
    virtual HRESULT GetClassID(LPCLSID clsid);
    virtual BOOL GetDispatchIID(IID* iid);
    // The type library of the object's interfaces, and the cache of it.
    virtual HRESULT GetTypeLib(LCID lcid, ITypeLib** out);
    virtual CTypeLibCache* GetTypeLibCache();
    HRESULT GetTypeInfoOfGuid(LCID lcid, REFGUID guid, ITypeInfo** out);
    // FALSE refuses a call through IDispatch (E_UNEXPECTED).
    virtual BOOL IsInvokeAllowed(DISPID id);
    // The accessors that refuse: a put of a read-only property, a get of a
    // write-only one (a dispatch exception with CTL_E_SETNOTSUPPORTED or
    // CTL_E_GETNOTSUPPORTED).
    void SetNotSupported();
    void GetNotSupported();

    // The dispatch map's members, by identifier and by name.
    HRESULT InvokeDispatch(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                           UINT* argErr);
    HRESULT DispatchIDsOfNames(LPOLESTR* names, UINT count, LCID lcid, DISPID* ids);
    const XE_DISPMAP_ENTRY* FindDispatchEntry(DISPID id) const;

    // The IDispatch face of the object.
    class XE_PORT_MFC_API XDispatch : public IDispatch {
    public:
        HRESULT QueryInterface(REFIID riid, void** ppv) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetTypeInfoCount(UINT* count) override;
        HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override;
        HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
        HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* excep, UINT* argErr) override;
        CCmdTarget* m_pOwner = nullptr;
    };

protected:
    static const XE_MSGMAP* GetThisMessageMap();
    virtual const XE_MSGMAP* GetMessageMap() const;
    static const XE_DISPMAP* GetThisDispatchMap();
    virtual const XE_DISPMAP* GetDispatchMap() const;
    // An interface the class answers in place of the object's own (no reference
    // added), or null; asked first by InternalQueryInterface.
    virtual LPUNKNOWN GetInterfaceHook(REFIID iid);

    LONG m_dwRef = 1;
    XDispatch m_xDispatch;
    BOOL m_bAutomation = FALSE;
    // The module whose lock the object holds (objects made by a class factory).
    const void* m_pLockedModule = nullptr;
    friend class COleObjectFactory;
};

class XE_PORT_MFC_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)

public:
    CWnd();
    explicit CWnd(HWND hwnd); // attaches
    // Destroys a window still attached to a permanent object.
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The handle map. The permanent object is the one attached to the window (by
    // Attach, SubclassWindow or creation); FromHandle answers it, or a temporary
    // object of the calling thread that stays valid while the window lives.
    static CWnd* FromHandlePermanent(HWND hwnd);
    static CWnd* FromHandle(HWND hwnd);

    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Attaches and routes the window's messages through this object; the old
    // procedure becomes the default one.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Creation, the window's messages reaching this object from WM_NCCREATE on.
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menuOrId, LPVOID param = nullptr);
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    // Routing (see the file comment).
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Called on the child's object for a notification its parent got about it;
    // TRUE when it answered (in *result).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Looks up message + XE_REFLECT_BASE in this object's message maps.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Offers a parent's notification to the child it concerns (the window given
    // by the table in the file comment). TRUE when that child's object answered.
    static BOOL ReflectLastMsg(HWND parent, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT* result);
    // The child control a notification concerns, or null.
    static HWND ReflectionTarget(HWND parent, UINT message, WPARAM wParam, LPARAM lParam);

    // A queued message before it is dispatched; TRUE when it was handled.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Offers the message to every permanent object from its window up to stop
    // (included); TRUE when one took it.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

    // Runs the default procedure for the message being handled.
    LRESULT Default();
    static const MSG* GetCurrentMessage();

    // Show, place, text, style, font.
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT pt) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT pt) const;
    void ScreenToClient(LPRECT rect) const;
    void SetWindowText(LPCWSTR text);
    int GetWindowText(LPWSTR text, int maxCount) const;
    int GetWindowTextLength() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Removes and adds style bits; with flags, also SetWindowPos(flags) to apply
    // the frame change. TRUE when the style changed.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void SetFont(HFONT font, BOOL redraw = TRUE);
    HFONT GetFont() const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetDlgItem(int id) const;
    CWnd* GetParent() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The message to every child (deep: every descendant too), in z-order, parents
    // before their children; onlyPerm: only to windows with a permanent object,
    // whose WindowProc gets it directly (the others' children are still reached).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL deep = TRUE, BOOL onlyPerm = FALSE);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    CWnd* SetCapture();
    void SetRedraw(BOOL redraw = TRUE);
    // Lays the visible control bars among the children with ids first..last along
    // the sides they align to (xeport/mfcframe.h's CBRS_ALIGN_*), in z-order, each as
    // thick as it asks, and gives the child leftOver (0: none) what remains.
    // reposQuery only computes what remains into rect; reposExtra takes rect as
    // borders kept free inside the client area; client replaces the client area.
    enum RepositionFlags { reposDefault = 0, reposQuery = 1, reposExtra = 2 };
    void RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags = reposDefault,
                        LPRECT rect = nullptr, LPCRECT client = nullptr, BOOL stretch = TRUE);

    // ---- Control containment. CreateControl makes the control object of the
    // class in process inside the parent's control container (made on first use),
    // gives it its site, loads it from the persisted stream (a CFile positioned at
    // the data; structured storage is not offered) or initialises it new, connects
    // its events and activates it in place: a control with a window of its own
    // has that child window of the parent attached to this object (when the
    // control's own framework object routes the window, this object only names
    // it); a windowless one is drawn by the parent's container. FALSE when the control cannot be
    // created, loaded or activated; nothing of it is kept then.
    virtual BOOL CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect,
                               CWnd* parent, UINT id, CFile* persist = nullptr,
                               BOOL storage = FALSE, BSTR licenseKey = nullptr);
    // The control's IUnknown (no reference added), or null.
    IUnknown* GetControlUnknown() const;
    // Automation of the control this window holds, as a dispatch driver over its
    // IDispatch makes it (xeport/mfcdriver.h: the parameter codes, result types and
    // the COleDispatchException a failed call throws, also without a control).
    void InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const char* paramInfo, ...);
    void GetProperty(DISPID id, VARTYPE vtProp, void* pvProp) const;
    void SetProperty(DISPID id, UINT vtProp, ...);
    // An ambient property a control of this window's container asks for; FALSE
    // leaves it unanswered. The base answers the container's defaults.
    virtual BOOL OnAmbientProperty(COleControlSite* site, DISPID id, VARIANT* value);
    // Makes this window's control container; FALSE while containment is off.
    BOOL InitControlContainer();
    COleControlContainer* GetControlContainer() const { return m_pCtrlCont; }
    COleControlSite* GetControlSite() const { return m_pCtrlSite; }

    COleControlContainer* m_pCtrlCont = nullptr; // of a window that holds controls
    COleControlSite* m_pCtrlSite = nullptr;      // of a window object that is a control

protected:
    static const XE_MSGMAP* GetThisMessageMap();
    const XE_MSGMAP* GetMessageMap() const override;

    // Called once the object was attached to a window it is subclassing.
    virtual void PreSubclassWindow();
    // After WM_NCDESTROY, once the object is detached; a class that deletes
    // itself does it here.
    virtual void PostNcDestroy();

    // Base handlers of the ON_WM_* rows: each runs the default procedure.
    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnPaint();
    void OnNcPaint();
    BOOL OnEraseBkgnd(HDC dc);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnTimer(UINT_PTR id);
    void OnSetFocus(HWND old);
    void OnKillFocus(HWND next);
    void OnActivate(UINT state, HWND other, BOOL minimized);
    void OnShowWindow(BOOL show, UINT status);
    void OnEnable(BOOL enable);
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnMouseMove(UINT flags, POINT pt);
    void OnLButtonDown(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    void OnLButtonDblClk(UINT flags, POINT pt);
    void OnRButtonDown(UINT flags, POINT pt);
    void OnRButtonUp(UINT flags, POINT pt);
    void OnMButtonDown(UINT flags, POINT pt);
    void OnMButtonUp(UINT flags, POINT pt);
    BOOL OnMouseWheel(UINT flags, short delta, POINT pt);
    void OnMouseLeave();
    LRESULT OnNcHitTest(POINT screen);
    void OnHScroll(UINT code, UINT pos, HWND bar);
    void OnVScroll(UINT code, UINT pos, HWND bar);
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor);
    UINT OnGetDlgCode();
    BOOL OnCopyData(HWND from, COPYDATASTRUCT* data);
    void OnSysCommand(UINT id, LPARAM lParam);
    BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message);
    void OnContextMenu(HWND hwnd, POINT pt);
    void OnCaptureChanged(HWND capture);
    int OnMouseActivate(HWND desktop, UINT hitTest, UINT message);
    void OnStyleChanged(int type, LPSTYLESTRUCT style);

    // The procedure that ran before this object took the window (null: the
    // system's default procedure).
    WNDPROC m_pfnSuper = nullptr;

    // Runs make (which creates one window) with this object attached to that window
    // from its first message on.
    template <class F> HWND CreateAttached(F make) {
        BeginAttach();
        const HWND h = make();
        EndAttach();
        return h;
    }

private:
    void BeginAttach();
    void EndAttach();
    HHOOK m_attachHook = nullptr;
    CWnd* m_attachOuter = nullptr;
    friend LRESULT CALLBACK XeFrameWndProc(HWND, UINT, WPARAM, LPARAM);
    friend struct XeWndAccess;
    bool m_temporary = false;
};

// The framework's window procedure, for classes registered to route through
// their objects.
XE_PORT_MFC_API LRESULT CALLBACK XeFrameWndProc(HWND hwnd, UINT message, WPARAM wParam,
                                                LPARAM lParam);

// A modeless dialog on a template (registered by id, or in memory). Its window is
// made with the default dialog procedure beneath this object; WM_INITDIALOG calls
// PreInitDialog and then OnInitDialog (TRUE lets the dialog give the focus to its
// first tab stop); IDOK and IDCANCEL commands (Enter and Escape through the
// dialog manager) call OnOK and OnCancel, whose defaults end the dialog, which
// hides it. Key messages for the dialog and its controls are pre-translated
// through IsDialogMessageW.
class XE_PORT_MFC_API CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // A modeless dialog on the template a modal run would find (below). A class
    // with a template of its own replaces it, as CreateIndirect it.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DLGTEMPLATE* tpl, CWnd* parent = nullptr, void* initParam = nullptr);
    // Runs the dialog modally on its template (the dialog resource of m_hResource,
    // else one registered with xeport::RegisterDialogTemplate) and answers the
    // EndDialog result; -1 when the dialog cannot be made. Each message for the
    // dialog or a window in it is offered to PreTranslateMessage of the objects from
    // its window up to the dialog before the dialog manager sees it.
    virtual INT_PTR DoModal();

    virtual BOOL OnInitDialog();
    virtual void PreInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    void MapDialogRect(LPRECT rect) const;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // The module whose resources hold a modal dialog's template (null: the program).
    HINSTANCE m_hResource = nullptr;

protected:
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
};

// One per thread that makes framework windows.
class XE_PORT_MFC_API CWinThread : public CCmdTarget {
public:
    CWinThread();
    ~CWinThread() override;

    // The thread's main window. When it is destroyed it stops being the main
    // window and the thread's loop is asked to end (WM_QUIT 0).
    CWnd* m_pMainWnd = nullptr;

    // Pre-translation of a queued message: through the permanent objects from its
    // window up to its top-level window, then the main window's when the message
    // is for a window outside it. TRUE when it was handled.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Takes one message, pre-translates it, else translates and dispatches it;
    // FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    // Pumps until WM_QUIT; answers its exit code.
    virtual int Run();

    // 1 shows the wait cursor (counted), -1 takes one count back and restores the
    // arrow at 0, 0 shows it again when the count is above 0.
    void DoWaitCursor(int code);
    int WaitCursorCount() const { return m_waitCount; }

private:
    int m_waitCount = 0;
    HCURSOR m_cursorBefore = nullptr;
};

// The calling thread's object (made on first use).
XE_PORT_MFC_API CWinThread* AfxGetThread();
XE_PORT_MFC_API CWnd* AfxGetMainWnd();
XE_PORT_MFC_API BOOL AfxPreTranslateMessage(MSG* msg);

// Shows the wait cursor for its lifetime.
class XE_PORT_MFC_API CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};
