// The layer's messages in the browser's GLib loop. A browser runs no message loop
// of the layer: its own loop hears of the thread's messages through the layer's
// descriptor and of the next timer through a ready time, and the source dispatches
// them when either comes.
#include <glib-unix.h>
#include <glib.h>

#include <xeport/foreign.h>

#include "hosts/NpShell/XeNpShellPrivate.h"

namespace {

GSource* g_source = nullptr;

void Arm(GSource* source) {
    const int ms = xeport::GetHostLoopTimeout();
    g_source_set_ready_time(source, ms < 0 ? -1 : g_source_get_time(source) + (gint64)ms * 1000);
}

gboolean Dispatch(GSource* source, GSourceFunc, gpointer) {
    xeport::PumpHostLoop();
    Arm(source);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs g_funcs = {nullptr, nullptr, Dispatch, nullptr, nullptr, nullptr};

// A module unloaded without NP_Shutdown leaves no source behind that would call
// into it.
struct DetachAtUnload {
    ~DetachAtUnload() { XeNpDetachHostLoop(); }
} g_detachAtUnload;

} // namespace

void XeNpAttachHostLoop() {
    if (g_source) return;
    const int fd = xeport::GetHostLoopFd();
    if (fd < 0) return;
    GSource* source = g_source_new(&g_funcs, sizeof(GSource));
    g_source_set_name(source, "Kestrova host loop");
    g_source_add_unix_fd(source, fd, G_IO_IN);
    GMainContext* context = g_main_context_ref_thread_default();
    g_source_attach(source, context);
    g_main_context_unref(context);
    Arm(source);
    g_source = source;
}

void XeNpDetachHostLoop() {
    if (!g_source) return;
    g_source_destroy(g_source);
    g_source_unref(g_source);
    g_source = nullptr;
}
