// The shell's test double: an edition of its own behind the shell, with a small
// script surface (texts, numbers, flags, a page event, a message posted from a
// worker) and a window that shows what the layer draws in the browser's window.
#pragma once

#include <xeport/user.h>

#include "hosts/NpShell/XeNpShell.h"

#include "np_double_counts.h"

// What the module counts across instances, read and steered by the tests.
extern "C" XE_NP_EXPORT XeNpDoubleCounts* XeNpDoubleCountsOf();

constexpr COLORREF kXeNpDoubleColour = RGB((kXeNpDoublePixel >> 16) & 0xFF, (kXeNpDoublePixel >> 8) & 0xFF,
                                           kXeNpDoublePixel & 0xFF);

class XeNpDouble : public XeNpInstance {
public:
    enum Method { Echo, Add, Fire, Post, Tick };
    enum Property {
        Text, Number, Flag, Sizes, Width, Height, Hooked, Delivered, Attaches, Window, Clicked,
        Toolkit, XDisplay, Ticks
    };

    explicit XeNpDouble(NPP npp);
    ~XeNpDouble() override;

    void TakeEmbedParameters(int16_t argc, char** argn, char** argv) override;
    bool AttachWindow(NPWindow* window) override;
    bool IsWindowAttached() const override { return m_attached; }
    void DetachWindow() override;
    bool Invoke(int method, const NPVariant* args, uint32_t count, NPVariant* result) override;
    bool GetProperty(int property, NPVariant* result) override;
    bool SetProperty(int property, const NPVariant* value) override;

    // The handler behind Echo, as the script surface calls it.
    bool EchoText(const NPVariant* args, uint32_t count, NPVariant* result);

private:
    static LRESULT CALLBACK WrappedProc(HWND h, UINT msg, WPARAM w, LPARAM l);
    static LRESULT CALLBACK OwnProc(HWND h, UINT msg, WPARAM w, LPARAM l);
    static LRESULT CALLBACK ChildProc(HWND h, UINT msg, WPARAM w, LPARAM l);
    static LRESULT CALLBACK Hook(int code, WPARAM w, LPARAM l);

    bool m_attached = false;
    bool m_failAttach = false;
    int m_attaches = 0;
    HWND m_wrapped = nullptr;
    HWND m_child = nullptr;
    HWND m_messages = nullptr; // where Post sends
    WNDPROC m_previous = nullptr;
    std::string m_text;
    int32_t m_number = 0;
    bool m_flag = false;
    int m_sizes = 0;
    int m_delivered = 0;
    int m_ticks = 0;
    int32_t m_clicked = -1; // where the child window was last pressed: x << 16 | y
    int32_t m_toolkit = 0;  // what the browser answered of its toolkit and X display
    bool m_xDisplay = false;
};
