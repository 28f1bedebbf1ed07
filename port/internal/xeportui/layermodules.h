// The layer's own modules: libraries that only some processes need, loaded from the
// UI library's folder the first time they are chosen. A process that never opens a
// native window, plays a sound or prints a PDF maps none of SDL, X11, Wayland or
// Cairo.
//
//   XePortSdl.so  the SDL display backend and sounds over SDL audio
//   XePortPdf.so  printed documents written as PDF through Cairo
#pragma once

#include <cstdint>

#include <xeport/windef.h>

namespace xeport {
class DisplayBackend;
}

// What XePortSdl.so exports, under the name "XeSdlEntry".
struct XeSdlModule {
    // A new backend; the display owns it.
    xeport::DisplayBackend* (*makeBackend)();
    // sndPlaySoundW and the bytes still queued for the audio device.
    BOOL (*playSound)(LPCWSTR sound, UINT flags);
    DWORD (*queuedSoundBytes)();
};
typedef const XeSdlModule* (*XeSdlEntryFn)();

// What XePortPdf.so exports, under the name "XePdfEntry". A writer makes one file.
struct XePdfWriter;
struct XePdfModule {
    // A document of pages of that size in points; null when the file cannot be made.
    XePdfWriter* (*open)(const char* path, double widthPt, double heightPt);
    // A page from 0x00RRGGBB pixels (rows of stride pixels), scaled by points per
    // pixel without smoothing; false when the page could not be written.
    bool (*page)(XePdfWriter* writer, const uint32_t* pixels, int width, int height, int stride,
                 double scale);
    // Completes the file and frees the writer; false when the file is incomplete.
    bool (*close)(XePdfWriter* writer);
};
typedef const XePdfModule* (*XePdfEntryFn)();

namespace xeport::modules {

// The entry of a layer module by its file name, loaded once and kept for the life of
// the process (their libraries register exit handlers of their own); null, with the
// reason written to the debug output, when it cannot be loaded.
void* Entry(const char* file, const char* symbol);

// The modules' tables, loading them the first time; null when they cannot load.
const XeSdlModule* Sdl();
const XePdfModule* Pdf();
// The SDL module's table only when something loaded it already.
const XeSdlModule* SdlIfLoaded();

} // namespace xeport::modules
