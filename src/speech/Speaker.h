#pragma once

#include "platform/SpeechEngine.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Settings;

// Posted when the own voice's list of voices has been read (in the background).
inline constexpr std::string_view tvVoicesListed = "tvVoicesListed";

namespace Dispatch {
class Delayed;
}

namespace platform {
class ScreenReaderChannel;
class ScreenReaderPresence;
} // namespace platform

// Every text the program says or shows on the status line goes through here.
// A caller picks the operation by the role of its text; the operation decides,
// from the user's speech level and the output in use, whether and how it is
// spoken. The output is the program's own voice, or announcements handed to
// the screen reader while one runs. Used on the main thread; note() and the
// routing step hop there by themselves.
class Speaker {
public:
    enum class Output { voiceOver, macVoice };

    // How announcements are gathered and when settled texts are said.
    struct Timing {
        double voiceOverDelay = 0.12; // texts within this time of a batch's first go out as one
        double settleSeconds = 2.5;   // quiet time before a settled text is announced
        std::string arrivalMode = "now";
    };

    static Speaker& shared();

    // The shared speaker starts with an in-memory recorder and the screen
    // reader state TARVELO_SCREEN_READER gives, until the desktop installs the
    // real outputs with use().
    Speaker(std::shared_ptr<platform::SpeechEngine> engine,
            std::shared_ptr<platform::ScreenReaderChannel> channel,
            std::shared_ptr<platform::ScreenReaderPresence> presence, Timing timing = environmentTiming());
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    void use(std::shared_ptr<platform::SpeechEngine> engine,
             std::shared_ptr<platform::ScreenReaderChannel> channel,
             std::shared_ptr<platform::ScreenReaderPresence> presence);
    // The settings are read at each use, never saved here. Until the
    // application object points this at its own, the speaker keeps defaults.
    void useSettings(std::function<Settings&()> source);
    Settings& settings() const;

    // Writes a text on the window's status line; installed by the main window.
    std::function<void(const std::string&)> status;
    // Shows a lasting notice in the window, or takes it away (an empty text):
    // that speech is not working. Installed by the main window.
    std::function<void(const std::string&)> notice;
    bool voiceOverRunning = false;
    Timing timing;

    // While set nothing is spoken by either output; the status line still works.
    static std::atomic<bool> muted;
    static const std::map<std::string, std::string>& env();
    static Timing environmentTiming();
    // A whole decimal number of seconds, or the fallback.
    static double seconds(const std::string* value, double fallback);

    // Texts, by their role.
    void answer(std::string_view text, bool interrupt = true);
    void announce(std::string_view text, bool interrupt = true);
    void help(std::string_view text, bool interrupt = true);
    void focus(std::string_view text, bool interrupt = true);
    void note(std::string_view text);
    void arrive(std::string_view title, const std::optional<std::string>& detail,
                const std::optional<std::string>& row, bool interrupt);
    void arriveAtList(std::string_view title, const std::optional<std::string>& detail,
                      const std::optional<std::string>& row, const std::optional<std::string>& position,
                      bool interrupt);
    void afterSettling(std::string_view text);
    // Keyboard echo of one typed character (a user-perceived character, UTF-8).
    void echo(std::string_view character);
    void echoWord(std::string_view word);

    Output output() const;
    bool isVoiceOver() const;
    std::vector<Output> availableOutputs() const;
    static std::string label(Output output);
    static std::string description(Output output);
    // The value stored in the settings' speech mode for an output.
    static std::string_view modeValue(Output output);
    std::string outputLabel() const;
    void setOutput(Output output);
    bool echoOn() const;
    void silence();
    // Texts still being gathered for the screen reader go out now: a window
    // about to open is read by the screen reader at once, ahead of them.
    void sayGathered();
    // Runs the action on the main thread once everything said so far has
    // been heard or cut off, with the uptime moment the speech ended. The end
    // is observed: the own voice reports it, and the screen reader's speech is
    // followed through the speech server. Speech whose end cannot be observed
    // counts as heard after `fallback` seconds, or after the speaking time of
    // what is still queued when that is longer; an end that is being observed
    // is awaited for at most longestWait seconds.
    void whenHeard(double fallback, std::function<void(double)> action);
    void afterSpeech(double fallback, std::function<void()> action);
    // Whether what the program has given either output is still being said.
    // The screen reader's speech counts until its end is observed or its
    // estimate runs out; a key (that stops it) ends it.
    bool stillSpeaking() const;
    // Runs the action once what has been said so far has been heard, at most
    // `atMost` seconds from now; at once when nothing is being said.
    void whenHeard(double atMost, std::function<void()> action);
    static constexpr double longestWait = 30;
    // How long the output in use takes to say a text, at its real rate.
    double estimate(std::string_view text) const;
    // The speaking rate of espeak-ng, speech-dispatcher's usual voice, in words a
    // minute at a rate of the server's scale (-100 to 100).
    static double wordsPerMinute(int serverRate);
    // A text as it is spoken: without the ellipses a screen reader reads out
    // as "dot dot dot". The screen and the status line keep them.
    static std::string spokenForm(std::string_view text);
    static std::string sentences(const std::vector<std::optional<std::string>>& texts);
    // The installed voices of the user's language, by name.
    std::vector<platform::SpeechVoice> voices() const;

    void startWatching();
    void cancelSettling();
    // A key the user pressed in the main window: a settled text no longer
    // comes, and announcements the program itself still speaks stop.
    void keyDown();
    // A key pressed in any window: the screen reader, which stops at every
    // key, has said all it is going to say of what it was handed.
    void readerStopped();

    // The rate and pitch the own voice is given for the current settings.
    float currentRate() const;
    float currentPitch() const;
    // The clock afterSpeech measures its deadline with; tests use a manual one.
    std::function<double()> clock;

    // Speech is not working: the server cannot be reached, or it answers and plays no sound.
    static const std::string& unavailableSentence();
    static const std::string& silentSentence();

private:
    bool levelIs(std::string_view level) const;
    void say(std::string text, bool interrupt);
    void speakMac(const std::string& text, bool interrupt);
    std::string currentVoice() const;
    void handOver();
    void postNow(const std::string& text, bool interrupt);
    void flush();
    void voiceOverChanged();
    void speechUnavailable();
    void speechProblem(const std::string& sentence);
    void engineEvent(platform::SpeechEvent event);
    void stopChannel();
    void checkSpeech(double asked, double deadline, std::function<void(double)> action);
    void handOverWaits();
    int serverRate() const;
    // Counts a text handed to the screen reader into what it still has to say.
    void queuedForReader(const std::string& text);
    // Work that runs later only while this speaker still exists.
    std::function<void()> guarded(std::function<void(Speaker&)> work);

    std::shared_ptr<platform::SpeechEngine> engine_;
    std::shared_ptr<platform::ScreenReaderChannel> channel_;
    std::shared_ptr<platform::ScreenReaderPresence> presence_;
    std::function<Settings&()> settingsSource_;
    std::unique_ptr<Settings> ownSettings_;
    bool watching_ = false;

    std::vector<std::string> pending_;
    bool pendingInterrupt_ = false;
    bool flushScheduled_ = false;
    std::shared_ptr<Dispatch::Delayed> settleItem_;

    // Utterances waiting for the next turn after an interruption, in order.
    std::vector<platform::Utterance> handover_;
    bool handoverScheduled_ = false;
    bool toldUnavailable_ = false;
    bool noticeShown_ = false;
    // When the own voice last fell silent.
    double quietSince_ = 0;
    // When the screen reader should be through what it was given, by estimate.
    double readerBusyUntil_ = 0;
    // Counts the texts handed to the screen reader, so an end seen for some is not taken for later ones.
    std::uint64_t readerTexts_ = 0;
    // Waits asked for while texts were still being gathered: they start once those are handed over.
    std::vector<std::pair<double, std::function<void(double)>>> waitsAfterFlush_;

    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
