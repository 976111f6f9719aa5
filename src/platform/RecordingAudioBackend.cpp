/*
 * Stands in for a sound output: bytes become a length and a label, and each started voice becomes
 * a record that stays in the list after the voice ends. Decoding and streaming share one parser,
 * and the voice number returned on starting is what later fades and stops look up. A voice ends by
 * being stopped or finished, and either reports it once through the main queue. The counters are
 * atomic and the main-thread labels and the silent flag have mutexes, but the voice list has none,
 * so calls that touch voices must not overlap.
 */
#include "platform/RecordingAudioBackend.h"

#include "platform/Dispatch.h"
#include "platform/PcmWav.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform {

namespace {

// The length of a PCM WAV file, or none when the bytes are not one.
std::optional<double> wavSeconds(const std::vector<unsigned char>& b) {
    // Looser than PcmWav::parse: the RIFF size, channels and bit depth go unchecked, because only
    // the byte rate is needed for a length.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::uint32_t byteRate = 0;
    for (std::size_t pos = 12; pos + 8 <= b.size();) {
        const std::uint32_t size = PcmWav::le32(b.data() + pos + 4);
        const unsigned char* body = b.data() + pos + 8;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= b.size()) {
            if (PcmWav::le16(body) != 1)
                return std::nullopt;
            byteRate = PcmWav::le32(body + 8);
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            if (byteRate == 0)
                return std::nullopt;
            // A cut-off file counts only the bytes present: 88200 of a declared 176400 at 176400
            // bytes a second give 0.5 seconds.
            const std::size_t available = b.size() - pos - 8;
            return static_cast<double>(std::min<std::size_t>(size, available)) / byteRate;
        }
        pos += 8 + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace

void RecordingAudioBackend::open(bool silentDevice) {
    std::lock_guard lock(openMutex_);
    // The first call decides; later ones leave the recorded value alone.
    if (!openedSilent_)
        openedSilent_ = silentDevice;
}

std::optional<bool> RecordingAudioBackend::openedSilent() const {
    std::lock_guard lock(openMutex_);
    return openedSilent_;
}

// A sound the bytes stand for, or none.
std::shared_ptr<const RecordingAudioBackend::Sound>
RecordingAudioBackend::parse(const std::vector<unsigned char>& bytes) {
    if (auto seconds = wavSeconds(bytes))
        return std::make_shared<Sound>(*seconds, "wav");
    static constexpr char tag[] = "AUDIO ";
    // sizeof counts the terminating null, hence the - 1: six characters must match and at least
    // one more byte must follow.
    if (bytes.size() > sizeof tag - 1 && std::memcmp(bytes.data(), tag, sizeof tag - 1) == 0) {
        std::istringstream in(std::string(bytes.begin() + sizeof tag - 1, bytes.end()));
        double seconds = 0;
        std::string label;
        // "AUDIO 2.5 bell" gives 2.5 seconds labelled "bell". A missing label stays empty and
        // still makes a sound, but a missing number does not.
        if (in >> seconds) {
            in >> label;
            return std::make_shared<Sound>(seconds, label);
        }
    }
    return nullptr;
}

void RecordingAudioBackend::noteThread(const std::shared_ptr<const Sound>& sound) {
    if (!sound || !Dispatch::isMainThread())
        return;
    std::lock_guard lock(onMainMutex_);
    onMain_.push_back(sound->label);
}

std::vector<std::string> RecordingAudioBackend::readOnMainThread() const {
    std::lock_guard lock(onMainMutex_);
    return onMain_;
}

std::shared_ptr<const DecodedSound> RecordingAudioBackend::decode(const std::vector<unsigned char>& bytes) {
    // Counts attempts, so bytes that do not decode are included.
    ++decodes_;
    auto sound = parse(bytes);
    noteThread(sound);
    return sound;
}

std::shared_ptr<const DecodedSound> RecordingAudioBackend::openStream(const std::string& path) {
    // Counted before the file is opened, so a missing file counts too.
    ++streams_;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto sound = parse(std::vector<unsigned char>(text.begin(), text.end()));
    noteThread(sound);
    if (!sound)
        return nullptr;
    // parse() leaves the streamed flag off, so the sound is rebuilt with it on.
    return std::make_shared<Sound>(sound->seconds, sound->label, true);
}

Voice RecordingAudioBackend::play(const std::shared_ptr<const DecodedSound>& sound, float volume, bool loop) {
    // A refused start uses up no number and leaves no record. Numbers begin at 1, which keeps 0
    // free to mean no voice.
    if (!sound || refusePlay)
        return 0;
    Record r;
    r.voice = ++next_;
    // A sound of another class is still recorded, with an empty label.
    if (auto* s = dynamic_cast<const Sound*>(sound.get()))
        r.label = s->label;
    r.startVolume = r.volume = volume;
    r.loop = loop;
    if (auto* s = dynamic_cast<const Sound*>(sound.get()))
        r.streamed = s->streamed;
    r.playing = true;
    voices_.push_back(r);
    return r.voice;
}

void RecordingAudioBackend::fade(Voice voice, float volume, double seconds) {
    // The volume takes its target at once and the duration is only noted: fading from 1 to 0.2
    // over 3 seconds reads 0.2 immediately. Ended or unknown voices are ignored.
    if (auto* r = findMutable(voice); r && r->playing) {
        r->fades.push_back({volume, seconds});
        r->volume = volume;
    }
}

void RecordingAudioBackend::stop(Voice voice) {
    // The playing check keeps a second stop from reporting the voice again.
    if (auto* r = findMutable(voice); r && r->playing) {
        r->playing = false;
        r->stopped = true;
        report(voice);
    }
}

void RecordingAudioBackend::finish(Voice voice) {
    if (auto* r = findMutable(voice); r && r->playing) {
        // stopped stays false here, which tells a natural end from a stop.
        r->playing = false;
        report(voice);
    }
}

bool RecordingAudioBackend::isPlaying(Voice voice) const {
    const auto* r = find(voice);
    return r && r->playing;
}

void RecordingAudioBackend::setFinishedHandler(std::function<void(Voice)> handler) {
    finished_ = std::move(handler);
}

// The pointer goes into the vector, so a later play() may invalidate it.
const RecordingAudioBackend::Record* RecordingAudioBackend::find(Voice voice) const {
    for (const auto& r : voices_)
        if (r.voice == voice)
            return &r;
    return nullptr;
}

RecordingAudioBackend::Record* RecordingAudioBackend::findMutable(Voice voice) {
    for (auto& r : voices_)
        if (r.voice == voice)
            return &r;
    return nullptr;
}

std::vector<RecordingAudioBackend::Record> RecordingAudioBackend::playing() const {
    std::vector<Record> out;
    for (const auto& r : voices_)
        if (r.playing)
            out.push_back(r);
    return out;
}

void RecordingAudioBackend::report(Voice voice) {
    // The handler is copied into the task, so replacing it afterwards does not change a report
    // already queued.
    if (finished_)
        Dispatch::toMain([handler = finished_, voice] { handler(voice); });
}

} // namespace platform
