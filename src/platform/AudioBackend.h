#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Audio decoded into the mixer's own format, so that starting it costs nothing,
// or a long sound (a music bed) read from its file a little at a time as it plays.
class DecodedSound {
public:
    virtual ~DecodedSound() = default;
    // Seconds, from the decoded length; below 0 when a stream's format cannot tell.
    virtual double duration() const = 0;
};

// One start of a sound on the mixer; 0 is never a voice.
using Voice = std::uint64_t;

// The sound output the player drives: several sounds at once, each with its own
// volume that can glide, once or looping. Implementations must keep working,
// silently, when there is no sound device.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Opens the output on first call; later calls do nothing. With `silentDevice`
    // the output is one that makes no sound, so a silent run never takes a device.
    // Any thread.
    virtual void open(bool silentDevice) = 0;

    // None when the bytes are empty or not audio the mixer can decode. Any thread.
    virtual std::shared_ptr<const DecodedSound> decode(const std::vector<unsigned char>& bytes) = 0;
    // A sound played straight from its file (only its header is read here);
    // none when the file is not audio the mixer can play. One stream sounds
    // at a time: starting another ends the one before. Any thread.
    virtual std::shared_ptr<const DecodedSound> openStream(const std::string& path) = 0;

    // Starts a sound at `volume` (0 to 1), once or looping until stopped.
    // 0 when it could not start. Main thread, as are the calls below.
    virtual Voice play(const std::shared_ptr<const DecodedSound>& sound, float volume, bool loop) = 0;
    // Moves a voice's volume to `volume` over `seconds` (0: at once).
    virtual void fade(Voice voice, float volume, double seconds) = 0;
    virtual void stop(Voice voice) = 0;
    virtual bool isPlaying(Voice voice) const = 0;

    // Called on the main queue for every voice that ended, by itself or stopped.
    virtual void setFinishedHandler(std::function<void(Voice)> handler) = 0;
};

} // namespace platform
