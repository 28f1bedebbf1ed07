// Sounds: played by the SDL module, which the first sound loads; stopping or asking
// what is queued never loads it.
#include <xeport/mmsystem.h>

#include <xeportui/layermodules.h>

BOOL sndPlaySoundW(LPCWSTR sound, UINT flags) {
    const XeSdlModule* sdl = sound ? xeport::modules::Sdl() : xeport::modules::SdlIfLoaded();
    if (!sdl) return sound ? FALSE : TRUE;
    return sdl->playSound(sound, flags);
}

DWORD xeport::QueuedSoundBytes() {
    const XeSdlModule* sdl = xeport::modules::SdlIfLoaded();
    return sdl ? sdl->queuedSoundBytes() : 0;
}
