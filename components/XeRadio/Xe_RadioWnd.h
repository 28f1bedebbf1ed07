// Xe_RadioWnd: the group window of a radio group, the component's own window on the
// form. It paints the group's background and border, sends the drawing requests,
// commands and colour requests of its item windows back to them, owns the group's
// focus events and the arrow keys, and destroys retired items once no event of the
// group runs. The component makes and deletes it; while one of its handlers runs the
// deletion waits until the handler returns.
#pragma once

#include <xeport/mfc.h>

class Xe_Radio;

class Xe_RadioWnd : public CWnd {
public:
    explicit Xe_RadioWnd(Xe_Radio* radio) : m_pRadio(radio) {}
    ~Xe_RadioWnd() override;

    // Creates the window at the rectangle in the parent; its handle, or null.
    HWND CreateGroupWindow(const RECT& rect, HWND parent, UINT id);
    // The position of the first item (display order) under the screen point; -1.
    int ItemFromPoint(POINT screen) const;
    // The component lets the window go: the window destroyed and the object deleted,
    // at once or when the handler running now returns.
    void Dispose();

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnPaint();
    void OnNcPaint();
    void OnSetFocus(HWND losing);
    void OnKillFocus(HWND gaining);
    LRESULT OnDestroyRetired(WPARAM wParam, LPARAM lParam);

protected:
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

    // Counts the handlers running on this object; the last one out deletes it when
    // the component let it go meanwhile.
    class Busy {
    public:
        explicit Busy(Xe_RadioWnd* wnd) : m_pWnd(wnd) { ++wnd->m_nBusy; }
        ~Busy() {
            if (--m_pWnd->m_nBusy == 0 && m_pWnd->m_bDisposed) delete m_pWnd;
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        Xe_RadioWnd* m_pWnd;
    };

    Xe_Radio* m_pRadio; // not owned; null once the component let the window go
    int m_nBusy = 0;
    bool m_bDisposed = false;
};
