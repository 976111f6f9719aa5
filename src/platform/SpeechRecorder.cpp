/*
 * Says nothing aloud and keeps a record of each text meant for the program's own voice or the
 * screen reader. Both paths fill in an entry and pass it to one recording step, which stamps the
 * time, appends a JSON line when a log path is set, and keeps a limited number of recent entries.
 * A single mutex guards this state and is released before the callbacks run.
 */
#include "platform/SpeechRecorder.h"

#include "platform/Uptime.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace platform {

SpeechRecorder::SpeechRecorder(std::string logPath)
    : logPath_(std::move(logPath)) {
    voices_ = {{"recorded-en-us", "Recorded English (America)", "en-US"},
               {"recorded-en-gb", "Recorded English (Great Britain)", "en-GB"}};
}

std::shared_ptr<SpeechRecorder> SpeechRecorder::fromEnvironment() {
    const char* log = std::getenv("TARVELO_SPEECH_LOG");
    // Without the variable the path is empty, which turns the file log off; entries are still kept
    // in memory.
    return std::make_shared<SpeechRecorder>(log ? log : "");
}

const char* SpeechRecorder::channelName(Channel channel) {
    return channel == Channel::screenReader ? "screen_reader" : "system_voice";
}

std::string SpeechRecorder::logLine(const Entry& entry) {
    // The time is rounded to milliseconds: 12.34567 is logged as 12.346.
    nlohmann::json line = {{"channel", channelName(entry.channel)},
                           {"interrupt", entry.interrupt},
                           {"text", entry.text},
                           {"at", std::round(entry.at * 1000) / 1000}};
    // Invalid UTF-8 must not stop the log: such bytes are replaced.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SpeechRecorder::record(Entry entry) {
    entry.at = uptime();
    std::lock_guard lock(mutex_);
    if (!logPath_.empty()) {
        // Opened per line so that a test may remove the file between runs and
        // several processes may append to one log.
        std::ofstream out(logPath_, std::ios::app);
        out << logLine(entry) << '\n';
    }
    entries_.push_back(std::move(entry));
    // Each call adds one entry, so dropping one from the front is enough to hold the limit.
    if (entries_.size() > keep)
        entries_.pop_front();
}

void SpeechRecorder::speak(const Utterance& utterance) {
    Entry entry;
    entry.channel = Channel::systemVoice;
    entry.text = utterance.text;
    entry.interrupt = utterance.interrupt;
    entry.rate = utterance.rate;
    entry.pitch = utterance.pitch;
    entry.voice = utterance.voice;
    entry.language = utterance.language;
    record(std::move(entry));
    // Locked only after record(), which takes the same mutex itself.
    std::lock_guard lock(mutex_);
    // Unless speech is held, an utterance counts as finished at once and isSpeaking() stays false.
    if (hold_)
        ++queued_;
}

void SpeechRecorder::stop() {
    std::lock_guard lock(mutex_);
    ++stops_;
    // Empties the queue without sending an event.
    queued_ = 0;
}

bool SpeechRecorder::isSpeaking() const {
    std::lock_guard lock(mutex_);
    return queued_ > 0;
}

std::vector<SpeechVoice> SpeechRecorder::voices() {
    std::lock_guard lock(mutex_);
    return voices_;
}

void SpeechRecorder::announce(const std::string& text, int priority) {
    Entry entry;
    entry.channel = Channel::screenReader;
    entry.text = text;
    entry.priority = priority;
    // A priority of 90 or above is logged as interrupting; the medium 50 is not.
    entry.interrupt = priority >= ScreenReaderChannel::highPriority;
    record(std::move(entry));
}

std::vector<SpeechRecorder::Entry> SpeechRecorder::entries() const {
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

std::vector<std::string> SpeechRecorder::texts(Channel channel) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.channel == channel)
            out.push_back(e.text);
    return out;
}

void SpeechRecorder::clear() {
    std::lock_guard lock(mutex_);
    // Held speech, the queue count and the log file are left as they are.
    entries_.clear();
    stops_ = 0;
}

int SpeechRecorder::stops() const {
    std::lock_guard lock(mutex_);
    return stops_;
}

void SpeechRecorder::holdSpeech(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
    // Letting go drops the queued count silently; finishSpeaking() is the way to get an end event.
    if (!hold)
        queued_ = 0;
}

void SpeechRecorder::finishSpeaking() {
    {
        std::lock_guard lock(mutex_);
        queued_ = 0;
    }
    // Called with the mutex free, so the handler may call speak() or isSpeaking() again. One end
    // event covers the whole queue, and it is sent even when nothing was queued.
    if (onEvent)
        onEvent(SpeechEvent::end);
}

void SpeechRecorder::setVoices(std::vector<SpeechVoice> voices) {
    {
        std::lock_guard lock(mutex_);
        voices_ = std::move(voices);
    }
    // Also outside the lock, since a listener will likely read voices(), which locks.
    if (onVoicesListed)
        onVoicesListed();
}

} // namespace platform
