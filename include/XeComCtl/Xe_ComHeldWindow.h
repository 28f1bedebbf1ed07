// The component windows' lifetime: a script run from a handler may destroy the
// component, so a window object is let go (Discard) and deleted once the messages it
// is handling return, never under them.
#pragma once

#include <xeport/mfc.h>

// A window class whose objects may be let go while one of their handlers runs.
template <class Base> class XeComHeldWindow : public Base {
public:
    using Base::Base;

    // Deletes the object now, or once the messages it is handling return.
    void Discard() {
        m_bDiscarded = 1;
        if (m_nDepth == 0) delete this;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (m_bDiscarded) return Base::DefWindowProc(message, wParam, lParam);
        Hold hold(this);
        return Base::WindowProc(message, wParam, lParam);
    }

protected:
    // Keeps the object while code that may run script uses it outside its own
    // messages; the last hold deletes a discarded object.
    class Hold {
    public:
        explicit Hold(XeComHeldWindow* window) : m_window(window) { ++m_window->m_nDepth; }
        ~Hold() {
            if (--m_window->m_nDepth == 0 && m_window->m_bDiscarded) delete m_window;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        XeComHeldWindow* m_window;
    };

    int m_nDepth = 0;
    int m_bDiscarded = 0;
};
