#include "platform/desktop/SdlMixerLibrary.h"

#include <dlfcn.h>

namespace platform::desktop {

namespace {

// The runtime names Debian's packages install; the mixer brings SDL itself.
constexpr const char* mixerLibrary = "libSDL2_mixer-2.0.so.0";

struct Loaded {
    SdlMixerLibrary library;
    bool ok = false;
    std::string error;
};

template <class Fn>
void bind(void* handle, const char* name, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (!fn && error.empty())
        error = std::string(mixerLibrary) + " has no " + name;
}

Loaded load() {
    Loaded out;
    // Now, not lazily: every symbol is bound here, on the thread that loads
    // it, rather than on the main thread at the first sound. The library stays
    // loaded for the rest of the process: the mixer's thread may run until exit.
    void* handle = dlopen(mixerLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        out.error = why ? why : std::string(mixerLibrary) + " could not be loaded";
        return out;
    }
    auto& l = out.library;
    std::string& e = out.error;
    bind(handle, "SDL_SetHint", l.setHint, e);
    bind(handle, "SDL_SetHintWithPriority", l.setHintWithPriority, e);
    bind(handle, "SDL_ResetHint", l.resetHint, e);
    bind(handle, "SDL_InitSubSystem", l.initSubSystem, e);
    bind(handle, "SDL_QuitSubSystem", l.quitSubSystem, e);
    bind(handle, "SDL_GetCurrentAudioDriver", l.currentAudioDriver, e);
    bind(handle, "SDL_RWFromConstMem", l.rwFromConstMem, e);
    bind(handle, "Mix_OpenAudioDevice", l.openAudioDevice, e);
    bind(handle, "Mix_QuerySpec", l.querySpec, e);
    bind(handle, "Mix_Init", l.init, e);
    bind(handle, "Mix_Quit", l.quit, e);
    bind(handle, "Mix_CloseAudio", l.closeAudio, e);
    bind(handle, "Mix_AllocateChannels", l.allocateChannels, e);
    bind(handle, "Mix_ChannelFinished", l.channelFinished, e);
    bind(handle, "Mix_LoadWAV_RW", l.loadWavRw, e);
    bind(handle, "Mix_QuickLoad_RAW", l.quickLoadRaw, e);
    bind(handle, "Mix_FreeChunk", l.freeChunk, e);
    bind(handle, "Mix_PlayChannelTimed", l.playChannelTimed, e);
    bind(handle, "Mix_HaltChannel", l.haltChannel, e);
    bind(handle, "Mix_ExpireChannel", l.expireChannel, e);
    bind(handle, "Mix_Volume", l.volume, e);
    bind(handle, "Mix_RegisterEffect", l.registerEffect, e);
    bind(handle, "Mix_UnregisterAllEffects", l.unregisterAllEffects, e);
    out.ok = e.empty();
    return out;
}

const Loaded& loaded() {
    static const Loaded once = load();
    return once;
}

} // namespace

const SdlMixerLibrary* SdlMixerLibrary::get() {
    const Loaded& l = loaded();
    return l.ok ? &l.library : nullptr;
}

const std::string& SdlMixerLibrary::loadError() {
    return loaded().error;
}

} // namespace platform::desktop
