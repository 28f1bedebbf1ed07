// Sounds over SDL2 audio: one device, opened for the format of the sound played and
// kept while sounds of that format follow.
#include <mutex>
#include <string>

#include <SDL.h>

#include <xeport/mmsystem.h>
#include <xeport/utf.h>

namespace {

std::mutex g_lock;
SDL_AudioDeviceID g_device = 0;
SDL_AudioSpec g_spec{};

bool SameFormat(const SDL_AudioSpec& a, const SDL_AudioSpec& b) {
    return a.freq == b.freq && a.format == b.format && a.channels == b.channels;
}

void CloseDevice() {
    if (!g_device) return;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
}

} // namespace

namespace xeport::sdl {

BOOL PlaySound(LPCWSTR sound, UINT flags) {
    std::unique_lock<std::mutex> hold(g_lock);
    if (!sound) {
        if (g_device) SDL_ClearQueuedAudio(g_device);
        return TRUE;
    }
    if (flags & (SND_MEMORY | SND_LOOP)) return FALSE;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return FALSE;
    const std::string path = xeport::Utf16ToUtf8(sound);
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &samples, &length)) return FALSE;
    if (g_device && !SameFormat(spec, g_spec)) CloseDevice();
    if (!g_device) {
        g_device = SDL_OpenAudioDevice(nullptr, 0, &spec, &g_spec, 0);
        if (!g_device) {
            SDL_FreeWAV(samples);
            return FALSE;
        }
    }
    // A new sound replaces the one playing, unless the caller asked not to stop it.
    if (SDL_GetQueuedAudioSize(g_device) > 0) {
        if (flags & SND_NOSTOP) {
            SDL_FreeWAV(samples);
            return FALSE;
        }
        SDL_ClearQueuedAudio(g_device);
    }
    const int queued = SDL_QueueAudio(g_device, samples, length);
    SDL_FreeWAV(samples);
    if (queued != 0) return FALSE;
    SDL_PauseAudioDevice(g_device, 0);
    if (flags & SND_ASYNC) return TRUE;
    const SDL_AudioDeviceID device = g_device;
    hold.unlock();
    while (SDL_GetQueuedAudioSize(device) > 0) SDL_Delay(5);
    return TRUE;
}

DWORD QueuedSoundBytes() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_device ? SDL_GetQueuedAudioSize(g_device) : 0;
}

} // namespace xeport::sdl
