#pragma once

#include "platform/AudioBackend.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// A sound output that plays nothing and writes down what it was asked to do,
// for tests. It "decodes" two kinds of bytes: 16-bit PCM WAV, and the text
// "AUDIO <seconds> <label>" that tests write as a stand-in sound file; anything
// else does not decode. Finished voices are reported through the main queue,
// as the real output does.
class RecordingAudioBackend final : public AudioBackend {
public:
    struct Sound final : DecodedSound {
        Sound(double seconds, std::string name, bool stream = false)
            : seconds(seconds)
            , label(std::move(name))
            , streamed(stream) {}
        double duration() const override { return seconds; }
        double seconds;
        std::string label;
        bool streamed;
    };

    struct Fade {
        float volume;
        double seconds;
    };

    struct Record {
        Voice voice = 0;
        std::string label;
        float startVolume = 0;
        float volume = 0; // after the last fade
        bool loop = false;
        bool streamed = false; // played from its file, not decoded
        bool playing = false;
        bool stopped = false;
        std::vector<Fade> fades;
    };

    void open(bool silentDevice) override;
    std::shared_ptr<const DecodedSound> decode(const std::vector<unsigned char>& bytes) override;
    // Reads the stand-in file whole (these are a few bytes), as decode() understands it.
    std::shared_ptr<const DecodedSound> openStream(const std::string& path) override;
    Voice play(const std::shared_ptr<const DecodedSound>& sound, float volume, bool loop) override;
    void fade(Voice voice, float volume, double seconds) override;
    void stop(Voice voice) override;
    bool isPlaying(Voice voice) const override;
    void setFinishedHandler(std::function<void(Voice)> handler) override;

    // Ends a voice as if it had played to its end.
    void finish(Voice voice);

    // Every voice started, in order.
    const std::vector<Record>& voices() const { return voices_; }
    const Record* find(Voice voice) const;
    // The voices still playing, in the order they started.
    std::vector<Record> playing() const;
    int decodeCount() const { return decodes_; }
    int streamCount() const { return streams_; }
    // The labels of the sounds decoded or streamed on the main thread (Dispatch::isMainThread()).
    std::vector<std::string> readOnMainThread() const;
    std::optional<bool> openedSilent() const;
    // Refuse to start voices, as a mixer with no free channel would.
    bool refusePlay = false;

private:
    static std::shared_ptr<const Sound> parse(const std::vector<unsigned char>& bytes);
    Record* findMutable(Voice voice);
    void report(Voice voice);

    std::vector<Record> voices_;
    std::function<void(Voice)> finished_;
    Voice next_ = 0;
    std::atomic<int> decodes_{0};
    std::atomic<int> streams_{0};
    mutable std::mutex onMainMutex_;
    std::vector<std::string> onMain_;
    void noteThread(const std::shared_ptr<const Sound>& sound);
    mutable std::mutex openMutex_;
    std::optional<bool> openedSilent_;
};

} // namespace platform
