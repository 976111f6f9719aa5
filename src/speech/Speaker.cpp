/*
 * Takes the texts the app wants heard and sends them to one of two outputs, the app's own voice or
 * the running screen reader. The own voice gets a text at once, except that after an interruption
 * texts may wait one turn in handover_. For the screen reader, texts gather in pending_ until
 * flush joins them into one announcement. readerBusyUntil_ estimates when the reader will be done,
 * and whenHeard uses it, or the engine's state, to run an action once speech is over. The queues
 * and flags have no lock: they belong to the main thread, to which note and say move themselves.
 */
#include "speech/Speaker.h"

#include "data/C.h"
#include "data/Settings.h"
#include "data/Unicode.h"
#include "platform/Dispatch.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/Notifications.h"
#include "platform/PlatformWords.h"
#include "platform/ScreenReaderChannel.h"
#include "platform/ScreenReaderPresence.h"
#include "platform/SpeechRecorder.h"
#include "platform/Uptime.h"
#include "speech/CharacterNames.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <regex>
#include <utility>

// POSIX leaves this declaration to the program; it has to stand outside any namespace to name the
// C library's variable.
extern char** environ;

namespace {

// Changes an ASCII capital only; a first letter of several bytes stays as it is.
std::string lowerFirst(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z')
        out[0] = static_cast<char>(out[0] - 'A' + 'a');
    return out;
}

std::string str(std::string_view s) {
    return std::string(s);
}

bool endsWithAny(const std::string& text, std::string_view endings) {
    return !text.empty() && endings.find(text.back()) != std::string_view::npos;
}

// The words of a text without case, spacing or punctuation: "Global Keys" and
// "GLOBAL KEYS", or "Lesson 2 - Home Row" and "Lesson 2: Home Row", read the same.
std::string wordsOnly(std::string_view text) {
    // Bytes from 0x80 up are kept, so letters outside ASCII still tell two texts apart. "Lesson 2
    // - Home Row" becomes "lesson2homerow". The cast matters because isalnum is undefined for
    // negative values.
    std::string out;
    for (const char c : Unicode::lower(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || std::isalnum(byte))
            out += c;
    }
    return out;
}

// An announced text ends as a sentence.
std::string punctuated(const std::string& text) {
    // A colon or comma counts as an ending here, so neither is followed by a full stop. Empty text
    // stays empty and does not become a lone stop.
    if (text.empty() || endsWithAny(text, ".!?:,"))
        return text;
    return text + '.';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first ellipsis at or after `from`: the character, or three dots or more
// before a blank or the end (a screen reader reads those out, not "a...b").
std::optional<std::pair<std::size_t, std::size_t>> findEllipsis(const std::string& text, std::size_t from) {
    static const std::string character = "\u2026";
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text.compare(i, character.size(), character) == 0)
            return std::pair{i, character.size()};
        if (text[i] != '.')
            continue;
        // Measures the whole run of dots. "Wait.... now" gives position 4 and length 4; in "a...b"
        // the run is long enough but a letter follows, so it is no ellipsis.
        std::size_t end = i;
        while (end < text.size() && text[end] == '.')
            ++end;
        if (end - i >= 3 && (end == text.size() || isBlank(text[end])))
            return std::pair{i, end - i};
        // Skips the run as a whole: the loop's own increment then lands on the character after it.
        i = end - 1;
    }
    return std::nullopt;
}

} // namespace

// One switch for all Speakers. It holds back speech but not the status line, since note does not
// look at it.
std::atomic<bool> Speaker::muted{false};

Speaker& Speaker::shared() {
    // Until the desktop outputs are installed, speech is kept in memory (and
    // logged when the run asks for recorded speech).
    static Speaker speaker(
        [] {
            // Any value but "record", or none, gives a recorder built without the environment. The
            // null channel passed after it makes use() take this same recorder for both outputs.
            const char* mode = std::getenv("TARVELO_SPEECH");
            return mode && std::string_view(mode) == "record" ? platform::SpeechRecorder::fromEnvironment()
                                                              : std::make_shared<platform::SpeechRecorder>();
        }(),
        nullptr,
        std::make_shared<platform::ManualScreenReaderPresence>(
            platform::ManualScreenReaderPresence::fromEnvironment()));
    return speaker;
}

// Goes through use(), so null outputs are replaced and the callbacks are set the same way as in a
// later change of outputs. ownSettings_ serves until useSettings names a source.
Speaker::Speaker(std::shared_ptr<platform::SpeechEngine> engine,
                 std::shared_ptr<platform::ScreenReaderChannel> channel,
                 std::shared_ptr<platform::ScreenReaderPresence> presence, Timing timing)
    : timing(std::move(timing))
    , clock(platform::uptime)
    , ownSettings_(std::make_unique<Settings>()) {
    use(std::move(engine), std::move(channel), std::move(presence));
}

// The outputs are shared and can outlive this object, so the callbacks that point back at it are
// taken off.
Speaker::~Speaker() {
    if (engine_) {
        engine_->onEvent = nullptr;
        engine_->onUnavailable = nullptr;
        engine_->onSilent = nullptr;
        engine_->onVoicesListed = nullptr;
    }
    if (channel_) {
        channel_->onUnavailable = nullptr;
        channel_->flushGathered = nullptr;
    }
    if (presence_ && watching_)
        presence_->watch(nullptr);
}

// Can be called again while running. Null arguments are replaced by in-memory ones, so the three
// members are non-null afterwards and the other methods use them without a test.
void Speaker::use(std::shared_ptr<platform::SpeechEngine> engine,
                  std::shared_ptr<platform::ScreenReaderChannel> channel,
                  std::shared_ptr<platform::ScreenReaderPresence> presence) {
    if (!engine)
        engine = std::make_shared<platform::SpeechRecorder>();
    if (!channel) {
        // One recorder may stand for both outputs, so the order across them is kept.
        if (auto recorder = std::dynamic_pointer_cast<platform::SpeechRecorder>(engine))
            channel = recorder;
        else
            channel = std::make_shared<platform::SpeechRecorder>();
    }
    if (!presence)
        presence = std::make_shared<platform::ManualScreenReaderPresence>(false);
    if (presence_ && presence_ != presence && watching_)
        presence_->watch(nullptr);
    // A replaced channel must not go on asking this Speaker to flush, as the texts would then go
    // out through the new one. Gathered texts stay in pending_ for the new channel.
    if (channel_ && channel_ != channel)
        channel_->flushGathered = nullptr;

    engine_ = std::move(engine);
    channel_ = std::move(channel);
    presence_ = std::move(presence);
    engine_->onUnavailable = guarded([](Speaker& s) { s.speechUnavailable(); });
    engine_->onSilent = guarded([](Speaker& s) { s.speechProblem(silentSentence()); });
    // Same test for a living Speaker as in guarded, written out because this callback takes an
    // argument.
    engine_->onEvent = [weak = std::weak_ptr<int>(life_), self = this](platform::SpeechEvent event) {
        if (weak.lock())
            self->engineEvent(event);
    };
    engine_->onVoicesListed = guarded([](Speaker& s) { Notifications::post(tvVoicesListed, &s); });
    channel_->onUnavailable = guarded([](Speaker& s) { s.speechUnavailable(); });
    channel_->flushGathered = guarded([](Speaker& s) { s.flush(); });
    // Taken over without an announcement; voiceOverChanged speaks only of changes after this
    // point. Utterances waiting for the previous engine are dropped.
    voiceOverRunning = presence_->isRunning();
    handover_.clear();
    // The flag is still set from the previous presence, so the watch is started again on the new
    // one.
    if (watching_) {
        watching_ = false;
        startWatching();
    }
}

void Speaker::useSettings(std::function<Settings&()> source) {
    settingsSource_ = std::move(source);
}

// The source is asked at every access, so a change of the settings object is seen at once.
Settings& Speaker::settings() const {
    return settingsSource_ ? settingsSource_() : *ownSettings_;
}

// Wraps work that may run after the Speaker is gone: life_ ends with the object, the weak pointer
// then fails to lock, and the work is skipped. The lock is tested and not held, so the Speaker
// must not be destroyed on another thread while the work runs.
std::function<void()> Speaker::guarded(std::function<void(Speaker&)> work) {
    return [weak = std::weak_ptr<int>(life_), self = this, work = std::move(work)] {
        if (weak.lock())
            work(*self);
    };
}

// ---------------------------------------------------------------------------
// Environment

const std::map<std::string, std::string>& Speaker::env() {
    // Copied once, at the first call; later changes to the environment are not seen. The split is
    // at the first "=", so a value may hold more of them.
    static const std::map<std::string, std::string> values = [] {
        std::map<std::string, std::string> out;
        for (char** e = environ; e && *e; ++e) {
            std::string_view entry(*e);
            if (auto eq = entry.find('='); eq != std::string_view::npos)
                out.emplace(entry.substr(0, eq), entry.substr(eq + 1));
        }
        return out;
    }();
    return values;
}

// Null stands for a variable that is not set. The pattern comes first because strtod alone would
// also take "inf", "nan", hexadecimal or a number with text behind it.
double Speaker::seconds(const std::string* value, double fallback) {
    if (!value)
        return fallback;
    static const std::regex decimal(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
    if (!std::regex_match(*value, decimal))
        return fallback;
    const double parsed = std::strtod(value->c_str(), nullptr);
    // "-3" becomes 0, while "1e999" matches the pattern but overflows to infinity and gives the
    // fallback.
    return std::isfinite(parsed) ? std::max(0.0, parsed) : fallback;
}

Speaker::Timing Speaker::environmentTiming() {
    static const Timing fixed = [] {
        const auto& e = env();
        // The pointers lead into the static map of env(), so they stay valid. Null lets seconds()
        // fall back to its default.
        auto find = [&](const char* name) -> const std::string* {
            auto it = e.find(name);
            return it == e.end() ? nullptr : &it->second;
        };
        Timing t;
        t.voiceOverDelay = seconds(find("TV_VO_JOIN"), 0.12);
        t.settleSeconds = seconds(find("TV_VO_SETTLE"), 2.5);
        if (const std::string* mode = find("TV_VO_ARRIVAL"))
            t.arrivalMode = *mode;
        return t;
    }();
    return fixed;
}

// ---------------------------------------------------------------------------
// Outputs

Speaker::Output Speaker::output() const {
    // Only "mac_voice" forces the own voice. With any other mode the screen reader is used while
    // it runs, so a stored "voiceover" still gives the own voice when no reader is there.
    if (settings().speechMode == "mac_voice")
        return Output::macVoice;
    return voiceOverRunning ? Output::voiceOver : Output::macVoice;
}

bool Speaker::isVoiceOver() const {
    return output() == Output::voiceOver;
}

std::vector<Speaker::Output> Speaker::availableOutputs() const {
    if (voiceOverRunning)
        return {Output::voiceOver, Output::macVoice};
    return {Output::macVoice};
}

std::string Speaker::label(Output output) {
    return str(output == Output::voiceOver ? PlatformWords::screenReader : PlatformWords::systemVoice);
}

std::string Speaker::description(Output output) {
    const std::string reader(PlatformWords::screenReader);
    if (output == Output::voiceOver)
        return reader + ". Tarvelo speaks through " + reader + ", which you already run. " + reader +
               " reads the menus and the app tells you what happens.";
    return str(PlatformWords::systemVoice) + ". The built in " + lowerFirst(PlatformWords::systemVoice) +
           " speaks everything. Choose this if you do not use " + reader + ".";
}

std::string_view Speaker::modeValue(Output output) {
    return output == Output::voiceOver ? "voiceover" : "mac_voice";
}

std::string Speaker::outputLabel() const {
    return label(output());
}

void Speaker::setOutput(Output newOutput) {
    // Asked before the setting changes, while output() still names the old output. Otherwise a
    // switch to the reader would leave the own voice talking over it.
    if (output() == Output::macVoice) {
        engine_->stop();
        handover_.clear();
    }
    settings().speechMode = std::string(modeValue(newOutput));
    Notifications::post(tvSpeechModeChanged, this);
}

bool Speaker::echoOn() const {
    const Settings& s = settings();
    return output() == Output::macVoice ? s.keyboardEcho : s.keyboardEchoVoiceOver;
}

bool Speaker::levelIs(std::string_view level) const {
    return settings().speechLevel == level;
}

// ---------------------------------------------------------------------------
// The operations

void Speaker::note(std::string_view text) {
    if (text.empty())
        return;
    // The view may not outlive the call, so the text is copied before it crosses to the main
    // thread.
    if (!Dispatch::isMainThread()) {
        Dispatch::toMain(guarded([t = std::string(text)](Speaker& s) { s.note(t); }));
        return;
    }
    if (status)
        status(std::string(text));
}

// Spoken at every speech level. By contrast, announce is silent at the none level and help speaks
// only at the all level.
void Speaker::answer(std::string_view text, bool interrupt) {
    note(text);
    say(std::string(text), interrupt);
}

void Speaker::announce(std::string_view text, bool interrupt) {
    note(text);
    if (!levelIs(C::speechNone))
        say(std::string(text), interrupt);
}

void Speaker::help(std::string_view text, bool interrupt) {
    note(text);
    if (levelIs(C::speechAll))
        say(std::string(text), interrupt);
}

void Speaker::focus(std::string_view text, bool interrupt) {
    note(text);
    // The screen reader follows focus by itself (and takes as long to say it).
    if (output() == Output::voiceOver) {
        // Nothing is sent, but the time the reader needs for it is counted, so that whenHeard and
        // stillSpeaking allow for it.
        if (!muted)
            queuedForReader(std::string(text));
        return;
    }
    if (!levelIs(C::speechNone))
        say(std::string(text), interrupt);
}

// The status line gets title and detail without the row. The own voice says the row as a second,
// non-interrupting text, so it does not cut off the heading; the reader gets everything as one
// text. A title "Ready?" with the detail "Press a key" reads "Ready? Press a key".
void Speaker::arrive(std::string_view title, const std::optional<std::string>& detail,
                     const std::optional<std::string>& row, bool interrupt) {
    // Joined as sentences, so a title that ends in "?" or "!" is not followed by a stray full stop.
    const std::string heading = sentences({std::string(title), detail});
    note(heading);
    if (levelIs(C::speechNone))
        return;
    const bool hasRow = row && !row->empty();
    if (output() == Output::macVoice) {
        say(heading, interrupt);
        if (hasRow)
            say(*row, false);
        return;
    }
    say(hasRow ? sentences({heading, row}) : heading, interrupt);
}

void Speaker::arriveAtList(std::string_view title, const std::optional<std::string>& detail,
                           const std::optional<std::string>& row, const std::optional<std::string>& position,
                           bool interrupt) {
    note(sentences({std::string(title), detail}));
    if (levelIs(C::speechNone))
        return;
    // A row that says the title again is heard once, as the row.
    const bool rowIsTitle = row && !wordsOnly(*row).empty() && wordsOnly(*row) == wordsOnly(title);
    // When row and title match, the heading shrinks to the detail and may be empty. The test for a
    // non-empty row above keeps two texts made of punctuation alone from counting as equal.
    const std::string heading = sentences({rowIsTitle ? std::string() : std::string(title), detail});
    if (output() == Output::macVoice) {
        say(heading, interrupt);
        if (!row || row->empty())
            return;
        // The row interrupts only when the heading was empty: say() drops empty text, so nothing
        // has interrupted yet. With a heading, an interrupting row would cut it off.
        say(position ? *row + ", " + *position : *row, interrupt && heading.empty());
        return;
    }
    // In this mode the arrival skips the gathering delay. In any other mode heading and position
    // are gathered like other texts, and the row itself is left out of what is sent.
    if (timing.arrivalMode == "now") {
        // Interrupting, at once: what was gathered goes, the arrival is posted now.
        if (muted)
            return;
        // A confirmation still gathered is said before the new screen, not lost.
        if (channel_->keepsGathered())
            flush();
        // After the flush above this is empty already; on a channel that does not keep gathered
        // texts, this is where they are discarded. A flush still scheduled then finds nothing to
        // say but passes on the waits.
        pending_.clear();
        pendingInterrupt_ = false;
        // Heading and position go to the channel apart from the whole text; the whole, row
        // included, is what the time estimate counts.
        const std::string whole = punctuated(spokenForm(sentences({heading, row, position})));
        channel_->announceAround(punctuated(spokenForm(heading)),
                                 position ? punctuated(spokenForm(*position)) : std::string(), whole,
                                 platform::ScreenReaderChannel::highPriority);
        queuedForReader(whole);
    } else
        say(sentences({heading, position}), false);
}

// For the reader the text waits until settleSeconds have passed, 2.5 unless the environment says
// otherwise. A newer call or a key press cancels the one still waiting, so at most one is
// outstanding. The own voice has nothing to wait for and speaks at once.
void Speaker::afterSettling(std::string_view text) {
    note(text);
    if (text.empty())
        return;
    if (output() == Output::macVoice) {
        say(std::string(text), true);
        return;
    }
    cancelSettling();
    settleItem_ = Dispatch::after(timing.settleSeconds,
                                  guarded([t = std::string(text)](Speaker& s) { s.say(t, false); }));
}

void Speaker::cancelSettling() {
    if (settleItem_) {
        settleItem_->cancel();
        settleItem_.reset();
    }
}

// Interrupts, so during fast typing the newest key is heard and not a backlog.
void Speaker::echo(std::string_view character) {
    if (echoOn())
        say(CharacterNames::echoName(character), true);
}

void Speaker::echoWord(std::string_view word) {
    if (echoOn() && !word.empty())
        say(std::string(word), true);
}

// Empties every stage a text can be in: gathered, speaking, or waiting for the next turn. Waits in
// waitsAfterFlush_ are kept; the flush already scheduled passes them on.
void Speaker::silence() {
    pending_.clear();
    engine_->stop();
    handover_.clear();
    stopChannel();
}

void Speaker::sayGathered() {
    if (output() == Output::voiceOver)
        flush();
}

// A key cancels a text waiting for the screen to settle and cuts the estimate short. It does not
// stop the own voice, and pending_ is not cleared here.
void Speaker::keyDown() {
    cancelSettling();
    if (output() == Output::voiceOver) {
        stopChannel();
        stopChannel();
    }
    readerStopped();
}

// The minimum pulls an end in the future back to now and leaves one already past alone.
void Speaker::readerStopped() {
    // The screen reader stops speaking at every key it sees.
    readerBusyUntil_ = std::min(readerBusyUntil_, clock());
}

void Speaker::stopChannel() {
    // One recorder may stand for both outputs: it was stopped above.
    if (dynamic_cast<void*>(channel_.get()) != dynamic_cast<void*>(engine_.get()))
        channel_->stop();
}

// ---------------------------------------------------------------------------
// Routing and the own voice

void Speaker::say(std::string text, bool interrupt) {
    text = Unicode::trimWhitespace(text);
    if (text.empty())
        return;
    // The output and the mute switch are looked at after the hop, so the state at that moment
    // decides and not the state when the caller spoke.
    if (!Dispatch::isMainThread()) {
        Dispatch::toMain(guarded([text, interrupt](Speaker& s) { s.say(text, interrupt); }));
        return;
    }
    if (muted)
        return;
    if (output() == Output::macVoice) {
        speakMac(text, interrupt);
        return;
    }
    // Marks the whole batch as interrupting, including texts gathered before this one if the
    // channel keeps them.
    if (interrupt) {
        if (!channel_->keepsGathered())
            pending_.clear();
        pendingInterrupt_ = true;
    }
    pending_.push_back(std::move(text));
    // The first text starts the delay and later ones join without extending it. With the default
    // of 0.12 s, three texts arriving within that time go out as one announcement.
    if (!flushScheduled_) {
        flushScheduled_ = true;
        Dispatch::after(timing.voiceOverDelay, guarded([](Speaker& s) { s.flush(); }));
    }
}

float Speaker::currentRate() const {
    // Setting 5 is the platform's default and a step is 0.06: 8 gives the default plus 0.18, held
    // within the platform's limits.
    const float rate = platform::defaultSpeechRate + static_cast<float>(settings().speechRate - 5) * 0.06f;
    return std::clamp(rate, platform::minimumSpeechRate, platform::maximumSpeechRate);
}

float Speaker::currentPitch() const {
    // 5 gives the normal 1.0 and 7 gives 1.2.
    return 1.0f + static_cast<float>(settings().speechPitch - 5) * 0.1f;
}

std::string Speaker::currentVoice() const {
    const std::string& id = settings().voiceID;
    if (id.empty())
        return {};
    // Before the engine has listed its voices the choice is passed on as it
    // is; the engine falls back to the language's voice when it lacks it.
    const auto known = engine_->hasVoice(id);
    // Only a definite "no" from the engine drops the chosen voice; an unknown answer lets it
    // through.
    return !known || *known ? id : std::string();
}

void Speaker::speakMac(const std::string& text, bool interrupt) {
    platform::Utterance u;
    u.text = spokenForm(text);
    // A text that was nothing but an ellipsis is empty by now.
    if (Unicode::trimWhitespace(u.text).empty())
        return;
    u.rate = currentRate();
    u.pitch = currentPitch();
    u.voice = currentVoice();
    u.language = platform::currentLanguageCode();
    u.interrupt = interrupt;

    // After an interruption the next texts wait for the following turn, so a
    // quick run of texts (keyboard echo) is still said in the order it came.
    if (interrupt) {
        // An interrupting text replaces whatever still waits. If the engine is speaking, it is
        // stopped and the new text joins the queue; otherwise it goes straight to the engine, and
        // a hand-over already scheduled may find the queue empty.
        handover_.clear();
        if (engine_->isSpeaking()) {
            engine_->stop();
            handover_.push_back(std::move(u));
            if (!handoverScheduled_) {
                handoverScheduled_ = true;
                Dispatch::toMain(guarded([](Speaker& s) { s.handOver(); }));
            }
            return;
        }
    } else if (!handover_.empty()) {
        handover_.push_back(std::move(u));
        return;
    }
    engine_->speak(u);
}

void Speaker::handOver() {
    handoverScheduled_ = false;
    // The queue is emptied before the engine is called, so anything speak() sets off can queue
    // anew without disturbing this loop.
    auto waiting = std::move(handover_);
    handover_.clear();
    for (const auto& u : waiting)
        engine_->speak(u);
}

std::vector<platform::SpeechVoice> Speaker::voices() const {
    // Compares the two-letter language alone, so with "en-US" a voice for "en-GB" is offered too.
    // The stable sort keeps the engine's order among equal names.
    const std::string prefix = platform::currentLanguageCode().substr(0, 2);
    std::vector<platform::SpeechVoice> out;
    for (auto& v : engine_->voices())
        if (v.language.compare(0, prefix.size(), prefix) == 0)
            out.push_back(std::move(v));
    std::stable_sort(
        out.begin(), out.end(),
        [](const platform::SpeechVoice& a, const platform::SpeechVoice& b) { return a.name < b.name; });
    return out;
}

void Speaker::afterSpeech(double fallback, std::function<void()> action) {
    whenHeard(fallback, [action = std::move(action)](double) { action(); });
}

// Runs the action once what was said before is over, passing the clock time at which it ended or
// was taken to have ended. On the reader's side fallback is the shortest wait handed on; for the
// own voice it can only lengthen the deadline.
void Speaker::whenHeard(double fallback, std::function<void(double)> action) {
    // Even with nothing to hear, the action runs in a later turn and not inside this call.
    if (muted) {
        Dispatch::toMain(guarded([action = std::move(action)](Speaker& s) { action(s.clock()); }));
        return;
    }
    if (output() == Output::voiceOver) {
        // Texts still being gathered are part of what has to be heard.
        if (flushScheduled_) {
            waitsAfterFlush_.emplace_back(fallback, std::move(action));
            return;
        }
        // If the estimate ends 3 s from now and fallback is 1, the wait is 3 s; an estimate
        // already past gives a difference below zero, and fallback wins.
        const double wait = std::max(fallback, readerBusyUntil_ - clock());
        // The exchange with null empties the shared holder, so the action runs once even if the
        // callback comes twice. The holder also leaves the action available to the timer below
        // when the channel cannot observe the end.
        auto once = std::make_shared<std::function<void(double)>>(std::move(action));
        // readerTexts_ is captured as a mark: if it has moved on when the callback comes, newer
        // texts are in the estimate and it must not be shortened.
        const bool observed = channel_->whenSpoken(
            wait, [once, alive = std::weak_ptr<int>(life_), self = this, texts = readerTexts_](double at) {
                // Seen to be over: the estimate of what it had been given before no longer
                // counts, unless more came since.
                if (alive.lock() && self->readerTexts_ == texts)
                    self->readerBusyUntil_ = std::min(self->readerBusyUntil_, at);
                if (auto run = std::exchange(*once, nullptr))
                    run(at);
            });
        if (!observed)
            Dispatch::after(wait, guarded([once](Speaker& s) {
                                if (auto run = std::exchange(*once, nullptr))
                                    run(s.clock());
                            }));
        return;
    }
    // The own voice is polled, first after 0.1 s and then every 0.05 s. The deadline, at least
    // longestWait away, ends the polling if the engine does not go quiet.
    const double asked = clock();
    const double deadline = asked + std::max(fallback, longestWait);
    Dispatch::after(0.1, guarded([asked, deadline, action = std::move(action)](Speaker& s) mutable {
                        s.checkSpeech(asked, deadline, std::move(action));
                    }));
}

void Speaker::handOverWaits() {
    // Taken out of the member first, because whenHeard may add to waitsAfterFlush_ while the loop
    // runs.
    auto waits = std::exchange(waitsAfterFlush_, {});
    for (auto& [fallback, action] : waits)
        whenHeard(fallback, std::move(action));
}

void Speaker::checkSpeech(double asked, double deadline, std::function<void(double)> action) {
    const bool speaking = engine_->isSpeaking() || !handover_.empty();
    const double now = clock();
    if (!speaking || now >= deadline) {
        // The voice reports its end: that moment, not when this check came round.
        action(speaking ? now : std::clamp(quietSince_, asked, now));
        return;
    }
    Dispatch::after(0.05, guarded([asked, deadline, action = std::move(action)](Speaker& s) mutable {
                        s.checkSpeech(asked, deadline, std::move(action));
                    }));
}

bool Speaker::stillSpeaking() const {
    if (muted)
        return false;
    // For the reader this rests on the estimate, plus the texts that have not been sent yet.
    if (output() == Output::voiceOver)
        return !pending_.empty() || readerBusyUntil_ > clock();
    return engine_->isSpeaking() || !handover_.empty();
}

// Runs the action inside this call when nothing is being said. Otherwise the end of speech and the
// atMost timer compete, and whichever comes first empties the shared holder, so the other does
// nothing.
void Speaker::whenHeard(double atMost, std::function<void()> action) {
    if (!stillSpeaking()) {
        action();
        return;
    }
    auto once = std::make_shared<std::function<void()>>(std::move(action));
    const auto run = [once] {
        if (auto act = std::exchange(*once, nullptr))
            act();
    };
    // The lambda takes a double, which selects the other overload and not this one again.
    whenHeard(0.0, [run](double) { run(); });
    Dispatch::after(atMost, run);
}

void Speaker::queuedForReader(const std::string& text) {
    ++readerTexts_;
    // A text starts after the ones before it, or now if the reader is idle. At time 10, a 3 s text
    // ends at 15 when the reader is busy until 12, and at 13 when it is idle.
    readerBusyUntil_ = std::max(readerBusyUntil_, clock()) + estimate(text);
}

double Speaker::wordsPerMinute(int serverRate) {
    // speech-dispatcher's espeak-ng module: 80, 170 and 449 words a minute at -100, 0 and 100.
    const double rate = std::clamp(serverRate, -100, 100) / 100.0;
    // Two straight lines that meet at 170: -100 gives 80 and 50 gives 309.5. The clamp keeps the
    // result at 80 or more, so estimate can divide by it.
    return rate < 0 ? 170 + 90 * rate : 170 + 279 * rate;
}

int Speaker::serverRate() const {
    if (output() == Output::voiceOver)
        // Orca's own default, when its settings cannot be read.
        return channel_->speechRate().value_or(2);
    // Maps the own voice's rate to the same scale of -100 to 100: the default is 0 and 0.5 above
    // it is 100, so one step of the setting, 0.06, counts as 12.
    return static_cast<int>(std::lround((currentRate() - platform::defaultSpeechRate) / 0.5f * 100));
}

double Speaker::estimate(std::string_view text) const {
    // Measured with espeak-ng: about 12 / (words a minute) seconds a character, with
    // a start and a pause at the end worth 7 characters ("Go!" 0.62 s and a
    // 163-character instruction 11.7 s at 174 words a minute).
    const auto characters = static_cast<double>(CharacterNames::characters(spokenForm(text)).size());
    // At server rate 0 a text of 13 characters takes (13 + 7) * 12 / 170, about 1.4 s.
    return (characters + 7) * 12 / wordsPerMinute(serverRate());
}

// Replaces the ellipses one by one together with the blanks around them. "Loading ... please"
// becomes "Loading, please", "Done. ... Next" becomes "Done. Next", and "Wait..." becomes "Wait".
// A text that is only an ellipsis comes out empty, which callers have to expect.
std::string Speaker::spokenForm(std::string_view text) {
    std::string out(text);
    std::size_t from = 0;
    while (const auto found = findEllipsis(out, from)) {
        const auto [at, length] = *found;
        std::size_t before = at;
        while (before > 0 && isBlank(out[before - 1]))
            --before;
        std::size_t after = at + length;
        while (after < out.size() && isBlank(out[after]))
            ++after;
        // At either end it goes; inside a sentence it leaves the pause it stood for,
        // unless a mark before or after it makes one already.
        const bool atEnd = before == 0 || after == out.size();
        // The end test comes first because out[after] may be read only when something follows the
        // ellipsis.
        const bool marked = atEnd || endsWithAny(out.substr(0, before), ".!?:;,") ||
                            std::string_view(".!?:;,").find(out[after]) != std::string_view::npos;
        const bool touching = !atEnd && std::string_view(".!?:;,").find(out[after]) != std::string_view::npos;
        const std::string joint = atEnd || touching ? "" : marked ? " " : ", ";
        out = out.substr(0, before) + joint + out.substr(after);
        // The search goes on behind the joint, so it moves forward through the text and comes to
        // an end.
        from = before + joint.size();
    }
    return out;
}

// Missing and blank parts are skipped without leaving a separator: "Lesson 1", nothing and "Home
// row" give "Lesson 1. Home row". No mark is added after the last part; punctuated does that where
// it is needed.
std::string Speaker::sentences(const std::vector<std::optional<std::string>>& texts) {
    std::string result;
    bool first = true;
    for (const auto& text : texts) {
        if (!text)
            continue;
        const std::string kept = Unicode::trimSpaces(*text);
        if (kept.empty())
            continue;
        if (first)
            result = kept;
        else
            result += (endsWithAny(result, ".!?:") ? " " : ". ") + kept;
        first = false;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Screen reader announcements

void Speaker::postNow(const std::string& text, bool interrupt) {
    if (text.empty() || muted)
        return;
    if (output() == Output::macVoice) {
        speakMac(text, interrupt);
        return;
    }
    if (interrupt)
        pending_.clear();
    pending_.push_back(text);
    // An interrupting text gathered earlier keeps its high priority for the whole batch.
    pendingInterrupt_ = pendingInterrupt_ || interrupt;
    flush();
}

void Speaker::flush() {
    // Cleared first: with the flag still set, whenHeard would put the waits handed over below back
    // into the list, and no flush would be due to release them.
    flushScheduled_ = false;
    // Waits are released even when there is nothing to say, as after silence().
    if (pending_.empty()) {
        handOverWaits();
        return;
    }
    std::string text;
    for (const auto& piece : pending_) {
        const std::string spoken = spokenForm(piece);
        if (spoken.empty())
            continue;
        if (!text.empty())
            text += ' ';
        // Pieces are closed as sentences so they do not run together: "Saved" and "Next lesson" go
        // out as "Saved. Next lesson."
        text += punctuated(spoken);
    }
    const int priority = pendingInterrupt_ ? platform::ScreenReaderChannel::highPriority
                                           : platform::ScreenReaderChannel::mediumPriority;
    // Emptied before the channel is called, so a request to flush from inside announce finds
    // nothing to repeat.
    pending_.clear();
    pendingInterrupt_ = false;
    if (!text.empty()) {
        channel_->announce(text, priority);
        queuedForReader(text);
    }
    // Has to follow queuedForReader, since the waits are computed from the estimate that it
    // extends.
    handOverWaits();
}

void Speaker::startWatching() {
    watching_ = true;
    // The callback touches no member before it hops, so it does not depend on the thread it comes
    // from; whether the Speaker still lives is tested on the main thread.
    presence_->watch([weak = std::weak_ptr<int>(life_), self = this] {
        Dispatch::toMain([weak, self] {
            if (weak.lock())
                self->voiceOverChanged();
        });
    });
}

void Speaker::voiceOverChanged() {
    const bool running = presence_->isRunning();
    // A report that changes nothing is ignored, so no text is spoken twice.
    if (running == voiceOverRunning)
        return;
    voiceOverRunning = running;
    const std::string reader(PlatformWords::screenReader);

    if (running) {
        // The own voice is cut short so that it does not talk over the reader that has just
        // started.
        engine_->stop();
        handover_.clear();
        // Still the own voice although a reader runs means the user's setting forces it; the hint
        // tells how to switch. Level and mute are checked after the two seconds, when it is due.
        if (output() == Output::macVoice) {
            Dispatch::after(2.0, guarded([reader](Speaker& s) {
                                const std::string text =
                                    reader + " is running. " + str(PlatformWords::optionKey) + " " +
                                    str(PlatformWords::commandKey) + " V switches Tarvelo to " + reader + ".";
                                s.note(text);
                                if (!s.levelIs(C::speechNone) && !muted)
                                    s.speakMac(text, false);
                            }));
        }
    } else {
        // Texts gathered for the reader would be lost with it, so the own voice takes them over.
        // Clearing pending_ keeps the scheduled flush from sending them to the channel as well.
        std::string taken;
        for (const auto& piece : pending_)
            taken += (taken.empty() ? "" : " ") + piece;
        pending_.clear();
        pendingInterrupt_ = false;
        const std::string& mode = settings().speechMode;
        std::string text = taken;
        // With "mac_voice" set the user was hearing the own voice already, so there is no change
        // to tell of.
        if (mode == "voiceover" || mode.empty()) {
            const std::string told = reader + " has stopped, so Tarvelo is speaking with " +
                                     str(PlatformWords::theSystemVoice) + ".";
            text = taken.empty() ? told : taken + " " + told;
        }
        if (!text.empty()) {
            note(text);
            if (!muted)
                speakMac(text, true);
        }
    }
    Notifications::post(tvSpeechModeChanged, this);
}

const std::string& Speaker::unavailableSentence() {
    static const std::string sentence =
        "Speech is not working: the speech service, speech-dispatcher, cannot be reached or does not "
        "answer, so everything Tarvelo would say is written on the status line. Tarvelo keeps trying "
        "to reach it.";
    return sentence;
}

const std::string& Speaker::silentSentence() {
    static const std::string sentence =
        "Speech is not working: speech-dispatcher takes what Tarvelo says but plays no sound, so everything "
        "Tarvelo would say is written on the status line. Check that the sound server (PipeWire or "
        "PulseAudio) "
        "runs, then try the command spd-say hello in a terminal.";
    return sentence;
}

void Speaker::speechUnavailable() {
    speechProblem(unavailableSentence());
}

// Engine and channel both report here, and repeated reports of one outage are told once.
// engineEvent clears the flag when speech begins again.
void Speaker::speechProblem(const std::string& sentence) {
    if (toldUnavailable_)
        return;
    toldUnavailable_ = true;
    note(sentence);
    // The status line shows only the latest text: the notice stays on screen
    // until speech works again. A terminal that started the program hears of it too.
    if (notice) {
        notice(sentence);
        noticeShown_ = true;
    }
    std::cerr << "Tarvelo: " << sentence << std::endl;
}

void Speaker::engineEvent(platform::SpeechEvent event) {
    // Remembers when the voice fell quiet, for checkSpeech to report. An event that comes while
    // the engine is still speaking is not the end.
    if (event != platform::SpeechEvent::begin && !engine_->isSpeaking())
        quietSince_ = clock();
    // Speech that begins means the server answers again; a later outage is told anew.
    if (event != platform::SpeechEvent::begin || !toldUnavailable_)
        return;
    toldUnavailable_ = false;
    // An empty text takes the notice away, and only if one was put up.
    if (noticeShown_ && notice)
        notice({});
    noticeShown_ = false;
}
