#pragma once

#include "platform/AudioBackend.h"
#include "platform/desktop/SampleMemory.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform::desktop {

struct SdlMixerLibrary;

// The sound output on SDL2_mixer. Effects are chunks decoded into memory, each
// played on a channel of its own. Music beds are played straight from their
// files on the mixer's one music stream, so a twenty-minute bed costs neither
// memory nor a long decode; starting a stream ends the one before. Volumes and
// fades are a gain ramp we apply per channel (and to the music stream once per
// mixed buffer), so they glide without zipper noise.
//
// Without a sound device (or with SDL_AUDIODRIVER=dummy) it opens SDL's dummy
// output: everything decodes, plays and finishes in time, unheard.
//
// The device is closed after a few seconds in which nothing plays, and opened
// again, in the format it had, for the next sound: an open device keeps SDL's
// thread mixing silence about 86 times a second, paused or not.
class SdlAudioBackend final : public AudioBackend {
public:
    // How long the output stays open with nothing playing.
    static constexpr double defaultIdleClose = 2.0;

    explicit SdlAudioBackend(double idleClose = defaultIdleClose);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void open(bool silentDevice) override;
    std::shared_ptr<const DecodedSound> decode(const std::vector<unsigned char>& bytes) override;
    std::shared_ptr<const DecodedSound> openStream(const std::string& path) override;
    Voice play(const std::shared_ptr<const DecodedSound>& sound, float volume, bool loop) override;
    void fade(Voice voice, float volume, double seconds) override;
    void stop(Voice voice) override;
    bool isPlaying(Voice voice) const override;
    void setFinishedHandler(std::function<void(Voice)> handler) override;

    // Whether an output is open, and whether it is SDL's silent one.
    bool isOpen() const;
    bool isSilentOutput() const;
    // Whether the device itself runs now (it is closed while all is quiet).
    bool deviceRunning() const;

    // One gain ramp per channel, read by the mixer thread.
    struct Ramp {
        std::mutex mutex;
        float current = 1;
        float target = 1;
        float step = 0; // per frame
    };

    static constexpr int maxChannels = 128;

private:
    struct Channel {
        Voice voice = 0;
        // Held while the chunk plays: the mixer must never read a freed chunk.
        std::shared_ptr<const DecodedSound> sound;
        bool stopping = false;
    };

    // The music stream's voice and its gain ramp (applied through the mixer's music volume).
    struct Music {
        Voice voice = 0;
        std::shared_ptr<const DecodedSound> sound; // held while it plays
        bool stopping = false;
        float current = 1;
        float target = 1;
        float step = 0;   // per frame
        int applied = -1; // the mixer's music volume last set
    };

    static void channelFinished(int channel);
    static void musicFinished();
    static void postMix(void* self, std::uint8_t* stream, int length);
    void musicEnded();
    void mixedMusic(int length);
    Voice playStream(const std::shared_ptr<const DecodedSound>& sound, float volume, bool loop);
    void tellFinished(Voice voice, std::shared_ptr<const DecodedSound> sound);
    void finished(int channel);
    int findChannel(Voice voice) const;
    int claimChannel(Voice voice, const std::shared_ptr<const DecodedSound>& sound);
    std::shared_ptr<const DecodedSound> copyPcm(const std::vector<unsigned char>& bytes);
    // Opens the device again when it was closed; false when it cannot be. With
    // `hold`, it stays open until release() (a decode needs the open mixer).
    bool wake(bool hold);
    void release();
    void hookUp();
    struct Held {
        explicit Held(SdlAudioBackend& b)
            : backend(b) {}
        ~Held() { backend.release(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        SdlAudioBackend& backend;
    };
    // Main queue: looks, once the output has been quiet for a while, whether it can close.
    void armIdleCheck();
    void scheduleIdleCheck(double seconds);
    void idleCheck();
    bool busy() const;

    mutable std::mutex mutex_; // channels_, finished_, next_
    mutable std::mutex openMutex_;
    std::mutex decodeMutex_;
    SampleMemory samples_;
    std::vector<Channel> channels_;
    std::array<Ramp, maxChannels> ramps_;
    // Never held while calling the mixer: its music calls take the audio lock,
    // under which the mixer calls us back.
    mutable std::mutex musicMutex_;
    Music music_;
    std::function<void(Voice)> finished_;
    Voice next_ = 0;
    bool opened_ = false;
    bool silentOutput_ = false;
    bool tried_ = false;
    // Set once by open(), before opened_; every other use follows an open output.
    const SdlMixerLibrary* sdl_ = nullptr;
    int rate_ = 44100;
    int outChannels_ = 2;
    std::uint16_t format_ = 0;
    // The device's state (openMutex_): closed while all is quiet, held open by decodes.
    const double idleClose_;
    bool running_ = false;
    int holds_ = 0;
    bool reopenFailed_ = false;
    // When a sound last started or ended (or a decode finished); any thread.
    std::atomic<double> lastSound_{0};
    // Main queue only.
    bool checkPending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The sound output the running program uses.
std::shared_ptr<AudioBackend> makeAudioBackend();

// Starts loading the sound library on a thread of its own and returns at once:
// called first thing at launch, it loads while the toolkit starts up.
void preloadSoundLibrary();

} // namespace platform::desktop
