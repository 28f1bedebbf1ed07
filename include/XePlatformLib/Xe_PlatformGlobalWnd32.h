// Xe_PlatformGlobalWnd32: the hidden message window of one user-interface thread.
#pragma once

#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_PlatformDefs.h"

#include <xeport/mfc.h>

class Xe_ImageItemList;
class Xe_PlatformGlobal;
class Xe_Result;

// The hidden message window of one user-interface thread: the dialog of template
// 3000 through which workers hand their results to the thread, and the receiver of
// the start-up downloads.
class XE_PLATFORM_API Xe_PlatformGlobalWnd32 : public CDialog, public Xe_CommBase {
public:
    Xe_PlatformGlobalWnd32();
    ~Xe_PlatformGlobalWnd32() override;

    LONG SetStream(Xe_CommParam* job) override;
    LONG SetDSList(Xe_CommParam* job) override;
    LONG SetNextData(Xe_CommParam* job) override;

    DWORD GetThreadID() const { return m_nThreadID; }
    void SetThreadID(DWORD id) { m_nThreadID = id; }
    // 1 when the window exists or was made, else 0.
    int Create();
    int Destroy();
    // Binds the window to its platform global (null unbinds it).
    void RegisterPlatformGlobal(Xe_PlatformGlobal* global);
    // The new count.
    int AddRef();
    // At 0 the window is destroyed and the object deleted (0); else the new count.
    int Release();
    BOOL OnInitDialog() override;
    void OnDestroy();
    void ShowProcDlg(Xe_CommParam* job, int begin);
    // From now on every hand-over posted to the window is refused at once, and the
    // workers of those already queued are let go with their jobs stopped; the window's
    // own thread calls it before it stops handling them (closing, clearing the jobs).
    // A window that ends also lets go the web-service results it held while refusing.
    void RefuseHandOvers(bool ending = false);
    // Hand-overs are taken again.
    void AcceptHandOvers();

    // The private messages.
    LRESULT Xe_Go(WPARAM wParam, LPARAM lParam);
    LRESULT Xe_ProcDlg(WPARAM wParam, LPARAM lParam);
    LRESULT Xe_CompletedImageDown(WPARAM wParam, LPARAM lParam);
    LRESULT Xe_CallBackFromMainWnd(WPARAM wParam, LPARAM lParam);
    LRESULT Xe_DeleteParam(WPARAM wParam, LPARAM lParam);
    LRESULT Xe_AddLog(WPARAM wParam, LPARAM lParam);
    LRESULT Xe_ProcThread(WPARAM wParam, LPARAM lParam);
    LRESULT Xe_WebSvcCallBackFromMainWnd(WPARAM wParam, LPARAM lParam);

    DWORD m_nThreadID;
    Xe_PlatformGlobal* m_pPlatformGlobal; // not owned
    int m_nRefs;
    Xe_Result* m_pLastResult;           // owned; handed to the host with the failure
    Xe_ImageItemList* m_pCurrentImages; // not owned; the list whose download runs
    int m_nBusyCount;
    int m_nVisibleBusyCount;

    DECLARE_MESSAGE_MAP()
};
