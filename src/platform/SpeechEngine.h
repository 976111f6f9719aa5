#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The program's own voice. Rates are on the scale the speaker computes with:
// 0 is the slowest, 1 the fastest, 0.5 the voice's normal rate; pitch is a
// multiplier of the voice's own pitch. An implementation maps them onto its engine.
inline constexpr float minimumSpeechRate = 0.0f;
inline constexpr float defaultSpeechRate = 0.5f;
inline constexpr float maximumSpeechRate = 1.0f;

struct SpeechVoice {
    std::string identifier;
    std::string name;
    std::string language; // "en-US", "en", "de"...
};

struct Utterance {
    std::string text;
    float rate = defaultSpeechRate;
    float pitch = 1.0f;
    std::string voice;      // a voice identifier; empty means the default voice of `language`
    std::string language;   // used when `voice` is empty
    bool interrupt = false; // for the record only: the speaker has already stopped what was playing
};

enum class SpeechEvent { begin, end, cancel };

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // Queues the utterance behind whatever is still being said.
    virtual void speak(const Utterance& utterance) = 0;
    // Stops at once and drops everything queued.
    virtual void stop() = 0;
    // True from speak() until the last queued utterance has ended or was stopped.
    virtual bool isSpeaking() const = 0;
    // The installed voices; may be empty until the engine has listed them.
    virtual std::vector<SpeechVoice> voices() = 0;
    // Whether a voice is installed; nullopt while the engine has not listed its voices yet.
    virtual std::optional<bool> hasVoice(const std::string& identifier);

    // Both run on the main thread.
    std::function<void(SpeechEvent)> onEvent;
    // Once, when the speech server cannot be reached at all.
    std::function<void()> onUnavailable;
    // Once, when the server takes texts but starts saying none of them (it has
    // no sound); told anew after speech has begun again.
    std::function<void()> onSilent;
    // When voices() has become complete (it may be read in the background).
    std::function<void()> onVoicesListed;
};

// The user's language as a BCP 47 code ("en-US"), from the locale environment.
std::string currentLanguageCode();

} // namespace platform
