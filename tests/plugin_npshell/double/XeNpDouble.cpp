/*
 * Builds a plug-in edition whose behaviour tests can observe from outside. The shell reaches it
 * through XeNpThisEdition, whose record names the script methods and properties and the Make
 * function that creates instances. Script calls arrive as indexes into those name lists and are
 * dispatched by Invoke, GetProperty and SetProperty. A browser window is wrapped and subclassed in
 * AttachWindow and covered by a painted child, while a separate hidden window receives posted
 * messages and timers. Window procedures find their instance through GWLP_USERDATA and only bump
 * counters, which scripts read back as properties. Counts in g_counts, the message hook and
 * g_hooked are shared by all instances.
 */
#include "tests/plugin_npshell/double/XeNpDouble.h"

#include <thread>

#include <xeport/foreign.h>
#include <xeport/hooks.h>
#include <xeport/threadid.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

namespace {

// Order must match enum Method, since Invoke switches on the index of the name; inserting a name
// in one place only would shift every later method.
const char* const kMethods[] = {"Echo", "Add", "Fire", "Post", "Tick"};
// Same rule with enum Property: "Sizes" is entry 3 here and Sizes is 3 there.
const char* const kProperties[] = {"Text",   "Number", "Flag",      "Sizes",   "Width",
                                   "Height", "Hooked", "Delivered", "Attaches", "Window", "Clicked",
                                   "Toolkit", "XDisplay", "Ticks"};
const char* const kEvents[] = {"Changed"};
XeNpNames g_methods(kMethods);
XeNpNames g_properties(kProperties);
XeNpNames g_events(kEvents);

XeNpDoubleCounts g_counts;
HHOOK g_hook = nullptr;
int g_live = 0;
int g_hooked = 0; // WM_APP messages the hook saw taken from the queue

XeNpInstance* Make(NPP npp) {
    // One-shot: the flag is cleared as it is used, so one creation fails and the next succeeds.
    // The constructor never runs, so made and ended stay balanced.
    if (g_counts.failMake) {
        g_counts.failMake = false;
        return nullptr;
    }
    return new XeNpDouble(npp);
}

const XeNpEdition kEdition = {"Kestrova shell double", "The browser plug-in shell's test double",
                              "application/x-kestrova-npshell-double:*:Kestrova shell double",
                              &g_methods, &g_properties, &Make};

ATOM Class(const char16_t* name, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc);
}

// The classes go with the module: a browser may load it again.
struct ClassesAtUnload {
    ~ClassesAtUnload() {
        UnregisterClassW(u"XeNpDoubleMessages", nullptr);
        UnregisterClassW(u"XeNpDoubleChild", nullptr);
    }
} g_classesAtUnload;

} // namespace

LRESULT CALLBACK XeNpDouble::ChildProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Packs the press into one number: x 5, y 7 gives 5 * 65536 + 7 = 327687. The initial -1 means
    // no press yet.
    if (msg == WM_LBUTTONDOWN)
        if (auto* self = (XeNpDouble*)GetWindowLongPtrW(h, GWLP_USERDATA))
            self->m_clicked = (int32_t)(LOWORD(l) << 16 | HIWORD(l));
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(kXeNpDoubleColour);
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

const XeNpEdition& XeNpThisEdition() {
    return kEdition;
}

extern "C" XE_NP_EXPORT XeNpDoubleCounts* XeNpDoubleCountsOf() {
    return &g_counts;
}

XeNpDouble::XeNpDouble(NPP npp) : XeNpInstance(npp) {
    ++g_counts.made;
    // One hook serves all live instances and watches only the thread that made the first of them.
    if (!g_hook) g_hook = SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, GetCurrentThreadId());
    ++g_live;
    g_methods.Register();
    g_properties.Register();
    g_events.Register();
    PageWindow();
    // A function-local static registers the class once per load of the module, however many
    // instances follow.
    static const ATOM own = Class(u"XeNpDoubleMessages", OwnProc);
    (void)own;
    m_messages = CreateWindowExW(0, u"XeNpDoubleMessages", u"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                 nullptr, nullptr, nullptr);
    // Set only after creation, so messages sent during CreateWindowExW find no instance; OwnProc
    // therefore checks self.
    SetWindowLongPtrW(m_messages, GWLP_USERDATA, (LONG_PTR)this);
}

XeNpDouble::~XeNpDouble() {
    if (m_messages) DestroyWindow(m_messages);
    ++g_counts.ended;
    // The last instance takes the hook with it, so no hook is left pointing into the module when
    // it unloads.
    if (--g_live == 0 && g_hook) {
        UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
}

void XeNpDouble::TakeEmbedParameters(int16_t argc, char** argn, char** argv) {
    // Either pointer may be null and is skipped. If the parameter is repeated, the last one
    // decides.
    for (int i = 0; i < argc; ++i)
        if (argn[i] && argv[i] && std::string(argn[i]) == "FailAttach")
            m_failAttach = std::string(argv[i]) == "true";
}

bool XeNpDouble::AttachWindow(NPWindow* window) {
    // Counted before any check, so refused attaches show up too.
    ++g_counts.attaches;
    ++m_attaches;
    if (m_failAttach || !window || !window->window) return false;
    NPNToolkitType toolkit{};
    if (NPN_GetValue(Npp(), NPNVToolkit, &toolkit) == NPERR_NO_ERROR) m_toolkit = toolkit;
    void* display = nullptr;
    m_xDisplay = NPN_GetValue(Npp(), NPNVxDisplay, &display) == NPERR_NO_ERROR && display;
    // Turns position and size into edges: 10, 20 with 200 by 100 becomes 10, 20, 210, 120.
    const RECT place{window->x, window->y, window->x + (int)window->width,
                     window->y + (int)window->height};
    m_wrapped = xeport::WrapForeignWindow((uintptr_t)window->window, place);
    if (!m_wrapped) return false;
    // The instance pointer goes in before the procedure is swapped, so WrappedProc can find it
    // from its first message.
    SetWindowLongPtrW(m_wrapped, GWLP_USERDATA, (LONG_PTR)this);
    m_previous = (WNDPROC)SetWindowLongPtrW(m_wrapped, GWLP_WNDPROC, (LONG_PTR)WrappedProc);
    static const ATOM child = Class(u"XeNpDoubleChild", ChildProc);
    (void)child;
    RECT r;
    GetClientRect(m_wrapped, &r);
    m_child = CreateWindowExW(0, u"XeNpDoubleChild", u"", WS_CHILD | WS_VISIBLE, 0, 0, r.right,
                              r.bottom, m_wrapped, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(m_child, GWLP_USERDATA, (LONG_PTR)this);
    m_attached = true;
    return true;
}

void XeNpDouble::DetachWindow() {
    ++g_counts.detaches;
    if (m_wrapped) {
        // The old procedure returns first, so the messages of destruction no longer reach
        // WrappedProc. Destroying the parent also destroys m_child, which is why both handles are
        // cleared together.
        SetWindowLongPtrW(m_wrapped, GWLP_WNDPROC, (LONG_PTR)m_previous);
        DestroyWindow(m_wrapped);
    }
    m_wrapped = m_child = nullptr;
    m_attached = false;
}

LRESULT CALLBACK XeNpDouble::WrappedProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* self = (XeNpDouble*)GetWindowLongPtrW(h, GWLP_USERDATA);
    if (self && msg == WM_SIZE) {
        ++self->m_sizes;
        // Keeps the child covering the whole client area; WM_SIZE carries the width in the low
        // word and the height in the high word.
        if (self->m_child) MoveWindow(self->m_child, 0, 0, LOWORD(l), HIWORD(l), TRUE);
    }
    return self && self->m_previous ? CallWindowProcW(self->m_previous, h, msg, w, l)
                                    : DefWindowProcW(h, msg, w, l);
}

LRESULT CALLBACK XeNpDouble::OwnProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* self = (XeNpDouble*)GetWindowLongPtrW(h, GWLP_USERDATA);
    if (self && msg == WM_APP) ++self->m_delivered;
    if (self && msg == WM_TIMER) {
        // Win32 timers repeat until killed; w is the timer's id, so each Tick counts once.
        KillTimer(h, w);
        ++self->m_ticks;
    }
    return DefWindowProcW(h, msg, w, l);
}

LRESULT CALLBACK XeNpDouble::Hook(int code, WPARAM w, LPARAM l) {
    const MSG* m = (const MSG*)l;
    // Only removal counts; a message merely peeked at with PM_NOREMOVE would otherwise be counted
    // again when taken.
    if (code >= 0 && w == PM_REMOVE && m && m->message == WM_APP) ++g_hooked;
    return CallNextHookEx(g_hook, code, w, l);
}

bool XeNpDouble::EchoText(const NPVariant* args, uint32_t count, NPVariant* result) {
    return XeNpSetString(result, count ? XeNpText(args[0]) : std::string());
}

bool XeNpDouble::Invoke(int method, const NPVariant* args, uint32_t count, NPVariant* result) {
    switch (method) {
    case Echo:
        return EchoText(args, count, result);
    case Add: {
        int32_t a = 0, b = 0;
        // Missing or unconvertible arguments still count as a handled call; the result is simply
        // left as it came.
        if (count < 2 || !XeNpInt(args[0], &a) || !XeNpInt(args[1], &b)) return true;
        // Adding as unsigned makes overflow wrap instead of being undefined: 2147483647 + 1 gives
        // -2147483648.
        XeNpSetInt(result, (int32_t)((uint32_t)a + (uint32_t)b));
        return true;
    }
    case Fire:
        // The page hears of the change with what it was given.
        XeNpSetBool(result, CallPage(g_events.Id(0), args, count));
        return true;
    case Post: {
        // From another thread, as a worker's result comes.
        const HWND to = m_messages;
        // The handle is copied, so the worker never touches the instance. Joining means the
        // message is already queued when the call returns, though not yet delivered.
        std::thread([to] { PostMessageW(to, WM_APP, 0, 0); }).join();
        return true;
    }
    case Tick:
        // A layer timer, due once.
        SetTimer(m_messages, 1, 30, nullptr);
        return true;
    default:
        return false;
    }
}

bool XeNpDouble::GetProperty(int property, NPVariant* result) {
    // Stays zero without a wrapped window, so Width and Height answer 0 before attaching and after
    // detaching.
    RECT r{};
    if (m_wrapped) GetClientRect(m_wrapped, &r);
    switch (property) {
    case Text:
        return XeNpSetString(result, m_text);
    case Number:
        XeNpSetInt(result, m_number);
        return true;
    case Flag:
        XeNpSetBool(result, m_flag);
        return true;
    case Sizes:
        XeNpSetInt(result, m_sizes);
        return true;
    case Width:
        XeNpSetInt(result, r.right);
        return true;
    case Height:
        XeNpSetInt(result, r.bottom);
        return true;
    case Hooked:
        XeNpSetInt(result, g_hooked);
        return true;
    case Delivered:
        XeNpSetInt(result, m_delivered);
        return true;
    case Attaches:
        XeNpSetInt(result, m_attaches);
        return true;
    case Window:
        // The layer's handle of the wrapped window (a small id).
        XeNpSetInt(result, (int32_t)(uintptr_t)m_wrapped);
        return true;
    case Clicked:
        XeNpSetInt(result, m_clicked);
        return true;
    case Toolkit:
        XeNpSetInt(result, m_toolkit);
        return true;
    case XDisplay:
        XeNpSetBool(result, m_xDisplay);
        return true;
    case Ticks:
        XeNpSetInt(result, m_ticks);
        return true;
    default:
        return false;
    }
}

bool XeNpDouble::SetProperty(int property, const NPVariant* value) {
    switch (property) {
    case Text:
        if (value->type != NPVariantType_String) return false;
        m_text = XeNpText(*value);
        return true;
    case Number:
        return XeNpInt(*value, &m_number);
    case Flag:
        return XeNpFlag(*value, &m_flag);
    // Known but read-only names, such as Sizes, end here as a refusal too.
    default:
        return false;
    }
}
