#pragma once

#include "platform/ScreenReaderChannel.h"
#include "platform/SpeechEngine.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Speech that is written down instead of spoken: the stand-in for both the own
// voice and the screen reader in tests (TARVELO_SPEECH=record). Every utterance
// is kept in order with its channel and interrupt flag and, when a log file is
// named, appended to it as one JSON line with the moment it was recorded, so
// a check that reads the log late still knows when each text was said.
class SpeechRecorder : public SpeechEngine, public ScreenReaderChannel {
public:
    enum class Channel { systemVoice, screenReader };

    struct Entry {
        Channel channel = Channel::systemVoice;
        std::string text;
        bool interrupt = false;
        float rate = defaultSpeechRate; // own voice only
        float pitch = 1.0f;
        std::string voice;
        std::string language;
        int priority = 0; // screen reader only
        double at = 0;    // when it was recorded, on the uptime clock
    };

    explicit SpeechRecorder(std::string logPath = {});
    // The log file named by TARVELO_SPEECH_LOG, when set.
    static std::shared_ptr<SpeechRecorder> fromEnvironment();

    void speak(const Utterance& utterance) override;
    void stop() override;
    bool isSpeaking() const override;
    std::vector<SpeechVoice> voices() override;
    void announce(const std::string& text, int priority) override;

    std::vector<Entry> entries() const;
    // The texts of one channel, in order.
    std::vector<std::string> texts(Channel channel) const;
    void clear();
    int stops() const;

    // While held, utterances stay "being spoken" until finishSpeaking(), like a
    // real voice that takes its time; otherwise they end at once.
    void holdSpeech(bool hold);
    void finishSpeaking();
    void setVoices(std::vector<SpeechVoice> voices);

    static const char* channelName(Channel channel);
    // The one-line form written to the log.
    static std::string logLine(const Entry& entry);

private:
    void record(Entry entry);

    static constexpr std::size_t keep = 10000;
    mutable std::mutex mutex_;
    std::string logPath_;
    std::deque<Entry> entries_;
    std::vector<SpeechVoice> voices_;
    int stops_ = 0;
    int queued_ = 0;
    bool hold_ = false;
};

} // namespace platform
