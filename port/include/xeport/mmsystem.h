// Sounds: WAV files played through the display layer's audio (SDL2).
#pragma once

#include "xeport/export.h"
#include "xeport/windef.h"

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010

// Plays a WAV file: SND_ASYNC queues it and returns, otherwise it returns when the
// sound has been played. A null name stops the sound playing. FALSE when the file is
// no WAV file or no audio device opens. SND_MEMORY and SND_LOOP are not supported.
XE_PORT_UI_API BOOL sndPlaySoundW(LPCWSTR sound, UINT flags);

namespace xeport {

// Bytes of sound queued and not yet played.
XE_PORT_UI_API DWORD QueuedSoundBytes();

} // namespace xeport
