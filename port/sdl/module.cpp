// The SDL module's one export: the table the UI library calls through.
#include <xeport/display.h>

#include <xeportui/layermodules.h>

namespace xeport::display {
DisplayBackend* MakeSdlBackend();
}
namespace xeport::sdl {
BOOL PlaySound(LPCWSTR sound, UINT flags);
DWORD QueuedSoundBytes();
} // namespace xeport::sdl

extern "C" XE_VISIBLE const XeSdlModule* XeSdlEntry() {
    static const XeSdlModule table{&xeport::display::MakeSdlBackend, &xeport::sdl::PlaySound,
                                   &xeport::sdl::QueuedSoundBytes};
    return &table;
}
