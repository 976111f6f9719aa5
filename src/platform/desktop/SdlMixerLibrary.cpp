/*
 * Fills one process-wide table with pointers to SDL and SDL_mixer functions at run time, so
 * callers reach both libraries through the table. The first call of either accessor does the
 * loading, and later calls get the same outcome, be it the table or the error text.
 */
#include "platform/desktop/SdlMixerLibrary.h"

#include "platform/SharedLibrary.h"

namespace platform::desktop {

namespace {

// The runtime names Debian's packages install; the mixer brings SDL itself.
constexpr const char* mixerLibrary = "libSDL2_mixer-2.0.so.0";

// Loaded on the sound thread, so that binding every symbol does not hold up
// the main thread at the first sound.
const LoadedLibrary<SdlMixerLibrary>& loaded() {
    // A local static is initialised once even when several threads arrive together: the later ones
    // wait here until the first has bound everything, so none sees a half-filled table.
    static const LoadedLibrary<SdlMixerLibrary> once(
        mixerLibrary, [](SharedLibrary& lib, SdlMixerLibrary& l) {
            // SDL's own functions are bound through the mixer's handle as well. The compiler
            // cannot check a name against the field beside it: a mismatched pair still builds, and
            // the call then goes to the wrong function.
            lib.bind("SDL_SetHint", l.setHint);
            lib.bind("SDL_SetHintWithPriority", l.setHintWithPriority);
            lib.bind("SDL_ResetHint", l.resetHint);
            lib.bind("SDL_InitSubSystem", l.initSubSystem);
            lib.bind("SDL_QuitSubSystem", l.quitSubSystem);
            lib.bind("SDL_GetCurrentAudioDriver", l.currentAudioDriver);
            lib.bind("SDL_GetError", l.getError);
            lib.bind("SDL_RWFromConstMem", l.rwFromConstMem);
            lib.bind("Mix_OpenAudioDevice", l.openAudioDevice);
            lib.bind("Mix_QuerySpec", l.querySpec);
            lib.bind("Mix_Init", l.init);
            lib.bind("Mix_Quit", l.quit);
            lib.bind("Mix_CloseAudio", l.closeAudio);
            lib.bind("Mix_AllocateChannels", l.allocateChannels);
            lib.bind("Mix_ChannelFinished", l.channelFinished);
            lib.bind("Mix_LoadWAV_RW", l.loadWavRw);
            lib.bind("Mix_QuickLoad_RAW", l.quickLoadRaw);
            lib.bind("Mix_FreeChunk", l.freeChunk);
            lib.bind("Mix_PlayChannelTimed", l.playChannelTimed);
            lib.bind("Mix_HaltChannel", l.haltChannel);
            lib.bind("Mix_ExpireChannel", l.expireChannel);
            lib.bind("Mix_Volume", l.volume);
            lib.bind("Mix_RegisterEffect", l.registerEffect);
            lib.bind("Mix_UnregisterAllEffects", l.unregisterAllEffects);
            lib.bind("Mix_LoadMUS", l.loadMusic);
            lib.bind("Mix_FreeMusic", l.freeMusic);
            lib.bind("Mix_MusicDuration", l.musicDuration);
            lib.bind("Mix_PlayMusic", l.playMusic);
            lib.bind("Mix_HaltMusic", l.haltMusic);
            lib.bind("Mix_VolumeMusic", l.volumeMusic);
            lib.bind("Mix_HookMusicFinished", l.hookMusicFinished);
            lib.bind("Mix_SetPostMix", l.setPostMix);
        });
    return once;
}

} // namespace

const SdlMixerLibrary* SdlMixerLibrary::get() {
    return loaded().get();
}

// Shares the static with get(), so asking for the error first also triggers the load.
const std::string& SdlMixerLibrary::loadError() {
    return loaded().error();
}

} // namespace platform::desktop
