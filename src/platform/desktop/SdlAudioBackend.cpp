#include "platform/desktop/SdlAudioBackend.h"

#include "platform/Dispatch.h"
#include "platform/PcmWav.h"
#include "platform/Uptime.h"
#include "platform/desktop/SdlMixerLibrary.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

namespace platform::desktop {

namespace {

constexpr int wantedRate = 44100;
// 512 frames is about 12 ms: a key's click follows the key without a lag.
constexpr int bufferFrames = 512;
constexpr int firstChannels = 32;
// Even an "at once" change glides over a few milliseconds, or it clicks.
constexpr double shortestRamp = 0.005;
// A stopped sound is faded out this quickly before the channel is halted.
constexpr double stopRamp = 0.008;
constexpr int stopAfterMs = 15;

std::atomic<SdlAudioBackend*> current{nullptr};
std::atomic<int> outputChannels{2};

class SdlSound final : public DecodedSound {
public:
    SdlSound(const SdlMixerLibrary& sdl, Mix_Chunk* chunk, double seconds, std::shared_ptr<void> samples = {})
        : sdl(sdl)
        , chunk(chunk)
        , seconds(seconds)
        , samples(std::move(samples)) {}
    // The chunk goes first: the mixer lets go of it before its samples are freed.
    ~SdlSound() override { sdl.freeChunk(chunk); }
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;
    double duration() const override { return seconds; }

    const SdlMixerLibrary& sdl;
    Mix_Chunk* chunk;
    double seconds;
    // Our own sample memory, for chunks made from it; SDL's chunks own theirs.
    std::shared_ptr<void> samples;
};

// A bed played from its file on the music stream.
class SdlStream final : public DecodedSound {
public:
    SdlStream(const SdlMixerLibrary& sdl, Mix_Music* music, double seconds)
        : sdl(sdl)
        , music(music)
        , seconds(seconds) {}
    ~SdlStream() override { sdl.freeMusic(music); }
    SdlStream(const SdlStream&) = delete;
    SdlStream& operator=(const SdlStream&) = delete;
    double duration() const override { return seconds; }

    const SdlMixerLibrary& sdl;
    Mix_Music* music;
    double seconds;
};

int mixerVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Runs on the mixer thread for every buffer of a channel: applies its gain ramp.
void applyRamp(int, void* stream, int length, void* data) {
    auto* ramp = static_cast<SdlAudioBackend::Ramp*>(data);
    auto* samples = static_cast<Sint16*>(stream);
    const int width = std::max(1, outputChannels.load(std::memory_order_relaxed));
    const int frames = length / static_cast<int>(sizeof(Sint16)) / width;

    std::lock_guard lock(ramp->mutex);
    float gain = ramp->current;
    if (gain == ramp->target && gain == 1.0f)
        return;
    for (int f = 0; f < frames; ++f) {
        if (gain != ramp->target) {
            if (gain < ramp->target)
                gain = std::min(ramp->target, gain + ramp->step);
            else
                gain = std::max(ramp->target, gain - ramp->step);
        }
        for (int c = 0; c < width; ++c) {
            Sint16& s = samples[f * width + c];
            s = static_cast<Sint16>(std::clamp(std::lround(s * gain), -32768L, 32767L));
        }
    }
    ramp->current = gain;
}

} // namespace

SdlAudioBackend::SdlAudioBackend(double idleClose)
    : idleClose_(idleClose) {}

SdlAudioBackend::~SdlAudioBackend() {
    {
        std::lock_guard lock(mutex_);
        finished_ = nullptr;
    }
    std::lock_guard lock(openMutex_);
    if (!opened_)
        return;
    // A closed mixer has no channels to halt: it must not be asked about them.
    if (running_) {
        sdl_->hookMusicFinished(nullptr);
        sdl_->setPostMix(nullptr, nullptr);
        sdl_->haltMusic();
        {
            std::lock_guard music(musicMutex_);
            music_ = {};
        }
        sdl_->haltChannel(-1);
        sdl_->channelFinished(nullptr);
    }
    SdlAudioBackend* self = this;
    current.compare_exchange_strong(self, nullptr);
    if (running_)
        sdl_->closeAudio();
    sdl_->quit();
    sdl_->quitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::open(bool silentDevice) {
    std::lock_guard lock(openMutex_);
    if (tried_)
        return;
    tried_ = true;

    sdl_ = SdlMixerLibrary::get();
    if (!sdl_) {
        std::fprintf(stderr, "Tarvelo: no sound effects or music, the sound library did not load: %s\n",
                     SdlMixerLibrary::loadError().c_str());
        return;
    }
    const SdlMixerLibrary& sdl = *sdl_;
    // The application handles SIGINT and SIGTERM itself (a logout must save
    // the user's files); SDL would otherwise swallow them.
    sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Names the program in the desktop's volume mixer.
    sdl.setHint(SDL_HINT_APP_NAME, "Tarvelo");
    sdl.setHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Sound effects and music");
    const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    auto attempt = [&](bool dummy) {
        if (dummy)
            sdl.setHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        bool ok = sdl.initSubSystem(SDL_INIT_AUDIO) == 0;
        if (ok && sdl.openAudioDevice(wantedRate, AUDIO_S16SYS, 2, bufferFrames, nullptr, allowed) != 0) {
            sdl.quitSubSystem(SDL_INIT_AUDIO);
            ok = false;
        }
        if (dummy)
            sdl.resetHint(SDL_HINT_AUDIODRIVER);
        return ok;
    };
    // No sound card, or a broken one, must not take the program's sounds away:
    // the dummy output still decodes and times everything.
    opened_ = (!silentDevice && attempt(false)) || attempt(true);
    if (!opened_)
        return;

    const char* driver = sdl.currentAudioDriver();
    silentOutput_ = driver && std::strcmp(driver, "dummy") == 0;
    Uint16 format = 0;
    sdl.querySpec(&rate_, &format, &outChannels_);
    format_ = format;
    outputChannels = outChannels_;
    sdl.init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC | MIX_INIT_OPUS);
    {
        std::lock_guard channels(mutex_);
        channels_.assign(firstChannels, {});
    }
    current = this;
    hookUp();
    running_ = true;
    lastSound_ = uptime();
    armIdleCheck();
}

// What the mixer forgets when its device closes.
void SdlAudioBackend::hookUp() {
    const SdlMixerLibrary& sdl = *sdl_;
    std::size_t size = 0;
    {
        std::lock_guard lock(mutex_);
        size = channels_.size();
    }
    sdl.allocateChannels(static_cast<int>(size));
    sdl.channelFinished(&SdlAudioBackend::channelFinished);
    sdl.hookMusicFinished(&SdlAudioBackend::musicFinished);
    sdl.setPostMix(&SdlAudioBackend::postMix, this);
}

bool SdlAudioBackend::wake(bool hold) {
    std::lock_guard lock(openMutex_);
    if (!opened_)
        return false;
    if (!running_) {
        // The format it had, exactly: the sounds decoded so far were made for it.
        if (sdl_->openAudioDevice(rate_, format_, outChannels_, bufferFrames, nullptr, 0) != 0) {
            if (!reopenFailed_)
                std::fprintf(stderr, "Tarvelo: the sound output could not be opened again: %s\n",
                             sdl_->getError());
            reopenFailed_ = true;
            return false;
        }
        reopenFailed_ = false;
        hookUp();
        running_ = true;
        lastSound_ = uptime();
        armIdleCheck();
    }
    if (hold)
        ++holds_;
    return true;
}

void SdlAudioBackend::release() {
    std::lock_guard lock(openMutex_);
    --holds_;
    lastSound_ = uptime();
}

bool SdlAudioBackend::deviceRunning() const {
    std::lock_guard lock(openMutex_);
    return running_;
}

// Any thread; the checks run on the main queue, one at a time.
void SdlAudioBackend::armIdleCheck() {
    std::weak_ptr<bool> alive = alive_;
    Dispatch::toMain([this, alive] {
        if (alive.lock() && !checkPending_)
            scheduleIdleCheck(idleClose_);
    });
}

void SdlAudioBackend::scheduleIdleCheck(double seconds) {
    checkPending_ = true;
    std::weak_ptr<bool> alive = alive_;
    Dispatch::after(seconds, [this, alive] {
        if (alive.lock())
            idleCheck();
    });
}

bool SdlAudioBackend::busy() const {
    {
        std::lock_guard lock(musicMutex_);
        if (music_.voice != 0)
            return true;
    }
    std::lock_guard lock(mutex_);
    return std::any_of(channels_.begin(), channels_.end(), [](const Channel& c) { return c.voice != 0; });
}

// Main queue. Closed only well after the last sound ended, so nothing still on
// its way to the speakers is cut off.
void SdlAudioBackend::idleCheck() {
    checkPending_ = false;
    double wait = idleClose_;
    {
        std::lock_guard lock(openMutex_);
        if (!running_)
            return;
        const double quiet = uptime() - lastSound_.load();
        if (holds_ == 0 && !busy()) {
            if (quiet >= idleClose_) {
                sdl_->closeAudio();
                running_ = false;
                return;
            }
            wait = idleClose_ - quiet;
        }
    }
    scheduleIdleCheck(wait);
}

bool SdlAudioBackend::isOpen() const {
    std::lock_guard lock(openMutex_);
    return opened_;
}

bool SdlAudioBackend::isSilentOutput() const {
    std::lock_guard lock(openMutex_);
    return silentOutput_;
}

std::shared_ptr<const DecodedSound> SdlAudioBackend::decode(const std::vector<unsigned char>& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX) || !wake(true))
        return nullptr;
    const Held held(*this);
    if (auto sound = copyPcm(bytes))
        return sound;

    // Everything else goes through the mixer's own decoders, which are not
    // known to be safe on several threads at once.
    const SdlMixerLibrary& sdl = *sdl_;
    std::lock_guard lock(decodeMutex_);
    SDL_RWops* rw = sdl.rwFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw)
        return nullptr;
    Mix_Chunk* chunk = sdl.loadWavRw(rw, 1);
    if (!chunk)
        return nullptr;
    const double frameBytes = static_cast<double>(sizeof(Sint16)) * std::max(1, outChannels_);
    return std::make_shared<SdlSound>(sdl, chunk, chunk->alen / frameBytes / std::max(1, rate_));
}

std::shared_ptr<const DecodedSound> SdlAudioBackend::openStream(const std::string& path) {
    if (path.empty() || !wake(true))
        return nullptr;
    const Held held(*this);
    const SdlMixerLibrary& sdl = *sdl_;
    // Reading a file's header goes through the same decoders as decode().
    std::lock_guard lock(decodeMutex_);
    Mix_Music* music = sdl.loadMusic(path.c_str());
    if (!music)
        return nullptr;
    return std::make_shared<SdlStream>(sdl, music, sdl.musicDuration(music));
}

// A plain 16-bit WAV at the output's rate is copied straight into the mixer's
// format; null for anything that needs the mixer's converter. Any thread.
std::shared_ptr<const DecodedSound> SdlAudioBackend::copyPcm(const std::vector<unsigned char>& bytes) {
    if (format_ != AUDIO_S16SYS)
        return nullptr;
    const auto wav = PcmWav::parse(bytes.data(), bytes.size());
    if (!wav || wav->rate != rate_ || !wav->convertsTo(outChannels_))
        return nullptr;
    const std::size_t length = wav->frames * static_cast<std::size_t>(outChannels_) * sizeof(Sint16);
    if (length > UINT32_MAX)
        return nullptr;
    auto memory = samples_.allocate(length);
    if (!memory.data)
        return nullptr;
    wav->convert(bytes.data(), outChannels_, static_cast<std::int16_t*>(memory.data));
    // A chunk made this way leaves its samples to us.
    Mix_Chunk* chunk = sdl_->quickLoadRaw(static_cast<Uint8*>(memory.data), static_cast<Uint32>(length));
    if (!chunk)
        return nullptr;
    const double seconds = static_cast<double>(wav->frames) / rate_;
    return std::make_shared<SdlSound>(*sdl_, chunk, seconds, std::move(memory.holder));
}

int SdlAudioBackend::claimChannel(Voice voice, const std::shared_ptr<const DecodedSound>& sound) {
    for (;;) {
        std::size_t size = 0;
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < channels_.size(); ++i) {
                if (channels_[i].voice == 0) {
                    channels_[i] = {voice, sound, false};
                    return static_cast<int>(i);
                }
            }
            size = channels_.size();
        }
        if (size >= static_cast<std::size_t>(maxChannels))
            return -1;
        // Growing takes the mixer's lock, which its thread holds while it reports
        // a finished channel to us: never grow while holding our own lock.
        const auto grown = std::min<std::size_t>(size * 2, maxChannels);
        sdl_->allocateChannels(static_cast<int>(grown));
        std::lock_guard lock(mutex_);
        if (channels_.size() < grown)
            channels_.resize(grown);
    }
}

Voice SdlAudioBackend::play(const std::shared_ptr<const DecodedSound>& sound, float volume, bool loop) {
    const bool stream = dynamic_cast<const SdlStream*>(sound.get()) != nullptr;
    const auto* s = dynamic_cast<const SdlSound*>(sound.get());
    if ((!stream && !s) || !wake(false))
        return 0;
    lastSound_ = uptime();
    if (stream)
        return playStream(sound, volume, loop);
    Voice voice = 0;
    {
        std::lock_guard lock(mutex_);
        voice = ++next_;
    }
    const int ch = claimChannel(voice, sound);
    if (ch < 0)
        return 0;
    {
        Ramp& ramp = ramps_[static_cast<std::size_t>(ch)];
        std::lock_guard lock(ramp.mutex);
        ramp.current = ramp.target = std::clamp(volume, 0.0f, 1.0f);
        ramp.step = 0;
    }
    const SdlMixerLibrary& sdl = *sdl_;
    sdl.volume(ch, MIX_MAX_VOLUME);
    const bool started =
        sdl.registerEffect(ch, applyRamp, nullptr, &ramps_[static_cast<std::size_t>(ch)]) != 0 &&
        sdl.playChannelTimed(ch, s->chunk, loop ? -1 : 0, -1) == ch;
    if (!started) {
        sdl.unregisterAllEffects(ch);
        std::lock_guard lock(mutex_);
        channels_[static_cast<std::size_t>(ch)] = {};
        return 0;
    }
    return voice;
}

Voice SdlAudioBackend::playStream(const std::shared_ptr<const DecodedSound>& sound, float volume, bool loop) {
    const auto& stream = static_cast<const SdlStream&>(*sound);
    Voice voice = 0;
    {
        std::lock_guard lock(mutex_);
        voice = ++next_;
    }
    // The one stream goes to the new sound; the old one ends now.
    Voice old = 0;
    std::shared_ptr<const DecodedSound> oldSound;
    {
        std::lock_guard lock(musicMutex_);
        old = std::exchange(music_.voice, 0);
        oldSound = std::move(music_.sound);
        music_ = {};
    }
    if (old) {
        sdl_->haltMusic(); // its finished hook finds no voice: it is told here
        tellFinished(old, std::move(oldSound));
    }
    const float gain = std::clamp(volume, 0.0f, 1.0f);
    {
        std::lock_guard lock(musicMutex_);
        music_ = Music{voice, sound, false, gain, gain, 0, mixerVolume(gain)};
    }
    sdl_->volumeMusic(mixerVolume(gain));
    if (sdl_->playMusic(stream.music, loop ? -1 : 0) != 0) {
        std::lock_guard lock(musicMutex_);
        if (music_.voice == voice)
            music_ = {};
        return 0;
    }
    return voice;
}

// A voice that is being stopped is no longer found: nothing may bring it back up.
int SdlAudioBackend::findChannel(Voice voice) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (voice != 0 && channels_[i].voice == voice && !channels_[i].stopping)
            return static_cast<int>(i);
    return -1;
}

void SdlAudioBackend::fade(Voice voice, float volume, double seconds) {
    {
        std::lock_guard lock(musicMutex_);
        if (voice != 0 && voice == music_.voice) {
            if (!music_.stopping) {
                music_.target = std::clamp(volume, 0.0f, 1.0f);
                const double frames = std::max(seconds, shortestRamp) * rate_;
                music_.step = static_cast<float>(std::abs(music_.target - music_.current) / frames);
            }
            return;
        }
    }
    const int ch = findChannel(voice);
    if (ch < 0)
        return;
    Ramp& ramp = ramps_[static_cast<std::size_t>(ch)];
    std::lock_guard lock(ramp.mutex);
    ramp.target = std::clamp(volume, 0.0f, 1.0f);
    const double frames = std::max(seconds, shortestRamp) * rate_;
    ramp.step = static_cast<float>(std::abs(ramp.target - ramp.current) / frames);
}

void SdlAudioBackend::stop(Voice voice) {
    {
        std::lock_guard lock(musicMutex_);
        if (voice != 0 && voice == music_.voice) {
            // Faded out over a few milliseconds; the mixer thread halts it then.
            if (!music_.stopping) {
                music_.stopping = true;
                music_.target = 0;
                music_.step = static_cast<float>(music_.current / (stopRamp * rate_));
            }
            return;
        }
    }
    int ch = -1;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            if (voice != 0 && channels_[i].voice == voice && !channels_[i].stopping) {
                channels_[i].stopping = true;
                ch = static_cast<int>(i);
            }
        }
    }
    if (ch < 0)
        return;
    // Fade over a few milliseconds and let the mixer halt it, so stopping never clicks.
    {
        Ramp& ramp = ramps_[static_cast<std::size_t>(ch)];
        std::lock_guard lock(ramp.mutex);
        ramp.target = 0;
        ramp.step = static_cast<float>(ramp.current / (stopRamp * rate_));
    }
    sdl_->expireChannel(ch, stopAfterMs);
}

bool SdlAudioBackend::isPlaying(Voice voice) const {
    {
        std::lock_guard lock(musicMutex_);
        if (voice != 0 && voice == music_.voice)
            return !music_.stopping;
    }
    std::lock_guard lock(mutex_);
    return std::any_of(channels_.begin(), channels_.end(),
                       [&](const Channel& c) { return voice != 0 && c.voice == voice && !c.stopping; });
}

void SdlAudioBackend::setFinishedHandler(std::function<void(Voice)> handler) {
    std::lock_guard lock(mutex_);
    finished_ = std::move(handler);
}

void SdlAudioBackend::channelFinished(int channel) {
    if (auto* self = current.load())
        self->finished(channel);
}

// Called by the mixer, usually on its own thread with its lock held.
void SdlAudioBackend::finished(int channel) {
    Voice voice = 0;
    std::shared_ptr<const DecodedSound> sound;
    std::function<void(Voice)> handler;
    {
        std::lock_guard lock(mutex_);
        if (channel < 0 || static_cast<std::size_t>(channel) >= channels_.size())
            return;
        auto& c = channels_[static_cast<std::size_t>(channel)];
        voice = c.voice;
        sound = std::move(c.sound);
        c = {};
        handler = finished_;
    }
    if (voice == 0)
        return;
    lastSound_ = uptime();
    // The chunk is let go on the main queue too: freeing it here, inside the
    // mixer's own pass, is not allowed.
    Dispatch::toMain([handler = std::move(handler), voice, sound = std::move(sound)]() mutable {
        sound.reset();
        if (handler)
            handler(voice);
    });
}

void SdlAudioBackend::musicFinished() {
    if (auto* self = current.load())
        self->musicEnded();
}

// Called by the mixer with its lock held, on its thread or inside haltMusic().
void SdlAudioBackend::musicEnded() {
    Voice voice = 0;
    std::shared_ptr<const DecodedSound> sound;
    {
        std::lock_guard lock(musicMutex_);
        voice = std::exchange(music_.voice, 0);
        sound = std::move(music_.sound);
        music_ = {};
    }
    tellFinished(voice, std::move(sound));
}

void SdlAudioBackend::tellFinished(Voice voice, std::shared_ptr<const DecodedSound> sound) {
    if (voice == 0)
        return;
    lastSound_ = uptime();
    std::function<void(Voice)> handler;
    {
        std::lock_guard lock(mutex_);
        handler = finished_;
    }
    // The sound is let go on the main queue, never inside the mixer's pass.
    Dispatch::toMain([handler = std::move(handler), voice, sound = std::move(sound)]() mutable {
        sound.reset();
        if (handler)
            handler(voice);
    });
}

void SdlAudioBackend::postMix(void* self, std::uint8_t*, int length) {
    static_cast<SdlAudioBackend*>(self)->mixedMusic(length);
}

// After each mixed buffer: the music stream's ramp moves on by that many
// frames, and a stopped stream that has faded out is halted.
void SdlAudioBackend::mixedMusic(int length) {
    int volume = -1;
    bool halt = false;
    {
        std::lock_guard lock(musicMutex_);
        if (music_.voice == 0)
            return;
        const int width = std::max(1, outputChannels.load(std::memory_order_relaxed));
        const float frames = static_cast<float>(length / static_cast<int>(sizeof(Sint16)) / width);
        if (music_.current < music_.target)
            music_.current = std::min(music_.target, music_.current + music_.step * frames);
        else if (music_.current > music_.target)
            music_.current = std::max(music_.target, music_.current - music_.step * frames);
        if (const int wanted = mixerVolume(music_.current); wanted != music_.applied) {
            music_.applied = wanted;
            volume = wanted;
        }
        halt = music_.stopping && music_.current <= 0.0f;
    }
    // The mixer's lock is held here already, and it is one that may be taken again.
    if (volume >= 0)
        sdl_->volumeMusic(volume);
    if (halt)
        sdl_->haltMusic();
}

std::shared_ptr<AudioBackend> makeAudioBackend() {
    return std::make_shared<SdlAudioBackend>();
}

void preloadSoundLibrary() {
    try {
        // Loaded once for the process, whichever thread asks first; the
        // sound output's own open waits for this load if it comes first.
        std::thread([] { SdlMixerLibrary::get(); }).detach();
    } catch (const std::system_error&) {
        // The output loads it when it opens.
    }
}

} // namespace platform::desktop
