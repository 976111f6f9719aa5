/*
 * Checks what a Speaker says, on which output and when, without any sound and without real
 * waiting. Most tests call the speaker, move a manual queue forward and then compare the texts a
 * SpeechRecorder kept for the system voice and the screen reader with the lines written to the
 * status line. The own voice gets a text at once, or on the next turn of the queue if it first had
 * to be stopped; the screen reader mostly gets texts gathered over a short time into one
 * announcement. Time passes only when a test advances the queue, so the sums of the steps matter.
 * The last tests cover the text helpers and the log file.
 */
#include "app/SpeechSetup.h"
#include "data/C.h"
#include "data/Settings.h"
#include "data/WordData.h"
#include "platform/Dispatch.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/Notifications.h"
#include "platform/SpeechRecorder.h"
#include "platform/Uptime.h"
#include "speech/Speaker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::SpeechRecorder;
using Channel = SpeechRecorder::Channel;

namespace {

// A speaker wired to recording outputs, a manual clock and main queue, and settings of its own.
class SpeakerTest : public ::testing::Test {
protected:
    // The dispatch backend and the character names are shared by the whole process, so both are
    // saved here and put back in TearDown. The manual queue has to be installed before a speaker
    // is made, so that no work of the speaker lands on the previous backend.
    void SetUp() override {
        previous = Dispatch::backend();
        Dispatch::install(queue);
        savedCharNames = WordData::shared().charNames;
        WordData::shared().charNames[","] = "comma";
        WordData::shared().charNames[" "] = "space";
        makeSpeaker(false);
    }

    void TearDown() override {
        // The speaker goes first, while the manual queue is still installed. Its callbacks use
        // members of this fixture, and settings is declared after speaker, so it would otherwise
        // be destroyed before the speaker that reads it.
        speaker.reset();
        // A static switch: a test that stops at a failed ASSERT before resetting it would
        // otherwise mute the tests after it.
        Speaker::muted = false;
        WordData::shared().charNames = savedCharNames;
        Dispatch::install(previous);
    }

    // Starts over with a fresh recorder, default settings and an empty status line, so a test has
    // to change settings after this call, not before. The clock of the queue is not reset. The old
    // speaker is destroyed first, because the members its callbacks use are replaced next.
    void makeSpeaker(bool screenReader, Speaker::Timing timing = {}) {
        speaker.reset();
        settings = Settings();
        recorder = std::make_shared<SpeechRecorder>();
        // A held voice goes on speaking until finishSpeaking, which lets the tests see queueing
        // and interrupting. Tests that only care about the texts release it with
        // holdSpeech(false), and then nothing has to be stopped or waited for.
        recorder->holdSpeech(true);
        presence = std::make_shared<platform::ManualScreenReaderPresence>(screenReader);
        // The same recorder serves as the system voice and as the screen reader; the channel of an
        // entry tells which of the two was used.
        speaker = std::make_unique<Speaker>(recorder, recorder, presence, timing);
        speaker->useSettings([this]() -> Settings& { return settings; });
        // Speaker and queue share one clock, so a time the speaker measures agrees with what a
        // test has advanced.
        speaker->clock = [this] { return queue->now(); };
        speaker->status = [this](const std::string& text) { statusLine.push_back(text); };
        statusLine.clear();
    }

    std::vector<std::string> spoken(Channel channel) const { return recorder->texts(channel); }
    std::vector<std::string> voice() const { return spoken(Channel::systemVoice); }
    std::vector<std::string> reader() const { return spoken(Channel::screenReader); }

    std::shared_ptr<Dispatch::ManualBackend> queue = std::make_shared<Dispatch::ManualBackend>();
    std::shared_ptr<Dispatch::Backend> previous;
    std::shared_ptr<SpeechRecorder> recorder;
    std::shared_ptr<platform::ManualScreenReaderPresence> presence;
    std::unique_ptr<Speaker> speaker;
    Settings settings;
    std::vector<std::string> statusLine;
    std::map<std::string, std::string> savedCharNames;
};

using Strings = std::vector<std::string>;

} // namespace

// Runs every operation at three levels on both outputs, which makes six fresh speakers for each
// row. Under the screen reader focus is silent at every level, since the reader reads the focused
// item itself, and note only writes to the status line.
TEST_F(SpeakerTest, SpeechLevelDecidesWhichOperationsSpeak) {
    struct Row {
        const char* operation;
        std::function<void(Speaker&)> call;
        bool writesStatus;
        // Spoken at "all", "essential", "none", with the own voice and under the screen reader.
        std::array<bool, 3> voiceAt;
        std::array<bool, 3> readerAt;
    };
    const std::vector<Row> rows = {
        {"answer", [](Speaker& s) { s.answer("Text"); }, true, {1, 1, 1}, {1, 1, 1}},
        {"announce", [](Speaker& s) { s.announce("Text"); }, true, {1, 1, 0}, {1, 1, 0}},
        {"help", [](Speaker& s) { s.help("Text"); }, true, {1, 0, 0}, {1, 0, 0}},
        {"focus", [](Speaker& s) { s.focus("Text"); }, true, {1, 1, 0}, {0, 0, 0}},
        {"arrive",
         [](Speaker& s) { s.arrive("Text", std::nullopt, std::nullopt, true); },
         true,
         {1, 1, 0},
         {1, 1, 0}},
        {"arriveAtList",
         [](Speaker& s) { s.arriveAtList("Text", std::nullopt, "Row", "1 of 2", true); },
         true,
         {1, 1, 0},
         {1, 1, 0}},
        {"afterSettling", [](Speaker& s) { s.afterSettling("Text"); }, true, {1, 1, 1}, {1, 1, 1}},
        {"echo", [](Speaker& s) { s.echo("x"); }, false, {1, 1, 1}, {1, 1, 1}},
        {"echoWord", [](Speaker& s) { s.echoWord("word"); }, false, {1, 1, 1}, {1, 1, 1}},
        {"note", [](Speaker& s) { s.note("Text"); }, true, {0, 0, 0}, {0, 0, 0}},
    };
    const std::array<std::string_view, 3> levels = {C::speechAll, C::speechEssential, C::speechNone};
    for (const auto& row : rows) {
        for (bool underReader : {false, true}) {
            for (std::size_t level = 0; level < levels.size(); ++level) {
                makeSpeaker(underReader);
                settings.speechLevel = std::string(levels[level]);
                // Echo under the screen reader has a switch of its own. Without it the echo rows
                // would be silent there for a reason that has nothing to do with the level.
                settings.keyboardEchoVoiceOver = true;
                row.call(*speaker);
                // Ten seconds is well past the settling time of 2.5 and the gathering time of
                // 0.12, so an empty list means the text was not spoken, not that it is still to
                // come.
                queue->advance(10);
                const bool want = underReader ? row.readerAt[level] : row.voiceAt[level];
                const auto& heard = underReader ? reader() : voice();
                SCOPED_TRACE(std::string(row.operation) +
                             (underReader ? " under the screen reader" : " own voice") + " at " +
                             std::string(levels[level]));
                EXPECT_EQ(!heard.empty(), want);
                EXPECT_TRUE((underReader ? voice() : reader()).empty()) << "spoke on the other output";
                EXPECT_EQ(!statusLine.empty(), row.writesStatus);
            }
        }
    }
}

TEST_F(SpeakerTest, MutedSpeaksNothingButStillWritesTheStatusLine) {
    Speaker::muted = true;
    speaker->answer("One");
    speaker->afterSettling("Two");
    speaker->echo("a");
    // Long enough for the settled text to come due, so it is shown to stay unspoken even then. The
    // echoed key is missing from the status line because echo does not write there, muted or not.
    queue->advance(10);
    EXPECT_TRUE(recorder->entries().empty());
    EXPECT_EQ(statusLine, (Strings{"One", "Two"}));
}

TEST_F(SpeakerTest, TextsAreTrimmedAndEmptyOnesDropped) {
    speaker->answer("  Hello \n");
    speaker->answer("");
    speaker->answer("   ");
    EXPECT_EQ(voice(), (Strings{"Hello"}));
    // The status line gets what was given; only an empty text is left out.
    EXPECT_EQ(statusLine, (Strings{"  Hello \n", "   "}));
}

TEST_F(SpeakerTest, OwnVoiceInterruptsOnlyWhatIsBeingSaid) {
    // Silent voice: spoken at once, nothing stopped.
    speaker->answer("First");
    EXPECT_EQ(recorder->stops(), 0);
    EXPECT_EQ(voice(), (Strings{"First"}));

    // Speaking: a text that does not interrupt queues behind.
    speaker->answer("Second", false);
    EXPECT_EQ(recorder->stops(), 0);

    // An interrupting text stops the voice and is handed over on the next turn.
    speaker->answer("Third");
    EXPECT_EQ(recorder->stops(), 1);
    EXPECT_EQ(voice(), (Strings{"First", "Second"}));
    queue->runPending();
    // The recorder keeps each text it was handed, so "First" stays in the list although it was cut
    // off.
    EXPECT_EQ(voice(), (Strings{"First", "Second", "Third"}));
    EXPECT_TRUE(recorder->entries().back().interrupt);
}

TEST_F(SpeakerTest, QuickEchoKeepsTheOrderOfTheKeys) {
    speaker->echo("a");
    speaker->echo("b"); // stops "a", waits for the next turn
    speaker->echo("c"); // must not overtake "b": it replaces it
    speaker->answer("done", false);
    // Up to here only "a" has been handed over. The waiting text and the one queued behind it go
    // out together on this turn, in order.
    queue->runPending();
    EXPECT_EQ(voice(), (Strings{"a", "c", "done"}));
}

// The three rows lie on straight lines: rate is 0.5 + 0.06 for each step from 5, pitch is 1.0 +
// 0.1 for each step from 5. Setting 10 gives 0.5 + 5 * 0.06 = 0.8, and setting 1 gives 0.5 - 4 *
// 0.06 = 0.26.
TEST_F(SpeakerTest, RateAndPitchFollowTheSettings) {
    struct Row {
        std::int64_t rate, pitch;
        float wantRate, wantPitch;
    };
    for (const Row& row : std::vector<Row>{{1, 1, 0.26f, 0.6f}, {5, 5, 0.5f, 1.0f}, {10, 10, 0.8f, 1.5f}}) {
        settings.speechRate = row.rate;
        settings.speechPitch = row.pitch;
        recorder->clear();
        // With the voice released each answer is handed over inside the call, so the last entry
        // belongs to this row and the queue need not run.
        recorder->holdSpeech(false);
        speaker->answer("x");
        const auto entry = recorder->entries().back();
        EXPECT_NEAR(entry.rate, row.wantRate, 1e-5) << "rate " << row.rate;
        EXPECT_NEAR(entry.pitch, row.wantPitch, 1e-5) << "pitch " << row.pitch;
    }
}

TEST_F(SpeakerTest, ChosenVoiceIsUsedOnlyWhileInstalled) {
    recorder->holdSpeech(false);
    recorder->setVoices({{"v1", "Voice One", "en-US"}});
    settings.voiceID = "v1";
    speaker->answer("a");
    // An identifier that is not in the voice list is not passed on. The voice is left empty and a
    // language is given instead, while the setting itself keeps its value.
    settings.voiceID = "gone";
    speaker->answer("b");
    const auto entries = recorder->entries();
    EXPECT_EQ(entries[0].voice, "v1");
    EXPECT_EQ(entries[1].voice, "");
    EXPECT_FALSE(entries[1].language.empty());
}

TEST_F(SpeakerTest, ArrivalWithTheOwnVoiceSaysHeadingThenRow) {
    speaker->arrive("Results", std::nullopt, "Play again", true);
    queue->runPending();
    const auto entries = recorder->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Results");
    EXPECT_EQ(entries[1].text, "Play again");
    // Only the heading may interrupt. If the row did too, it would cut off the heading it follows.
    EXPECT_FALSE(entries[1].interrupt);
    EXPECT_EQ(statusLine, (Strings{"Results"}));

    recorder->clear();
    // An empty row also drops the position: "2 of 18" says nothing without the item it counts. The
    // heading is then all that is spoken.
    speaker->arriveAtList("Options", "Pick one", "", "2 of 18", true);
    queue->runPending();
    EXPECT_EQ(voice(), (Strings{"Options. Pick one"}));

    recorder->clear();
    // With nothing being said, heading and row are both handed over during the call. The own voice
    // joins row and position with a comma, whereas the screen reader gets them as separate
    // sentences.
    recorder->holdSpeech(false);
    speaker->arriveAtList("Options", std::nullopt, "Speech output", "2 of 18", true);
    EXPECT_EQ(voice(), (Strings{"Options", "Speech output, 2 of 18"}));
}

// Title and detail are joined with a period only if the title does not already end in a mark such
// as "?", "!" or ":". An empty part adds nothing, so "Results" with an empty detail stays
// "Results", without a period at its end.
TEST_F(SpeakerTest, ArrivalHeadingsKeepTheirOwnPunctuation) {
    struct Row {
        const char* title;
        std::optional<std::string> detail;
        const char* heading;
    };
    const Row rows[] = {
        {"What's your name?", "Before we begin, please tell me your name.",
         "What's your name? Before we begin, please tell me your name."},
        {"Welcome!", "Press Return.", "Welcome! Press Return."},
        {"Ready:", "Go", "Ready: Go"},
        {"Results", "Play again", "Results. Play again"},
        {"Results", "", "Results"},
        {"", "Only the detail", "Only the detail"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        makeSpeaker(false);
        recorder->holdSpeech(false);
        speaker->arrive(row.title, row.detail, std::nullopt, true);
        queue->runPending();
        EXPECT_EQ(statusLine, (Strings{row.heading}));
        EXPECT_EQ(voice(), (Strings{row.heading}));
    }

    // Under the screen reader heading and row are one text, joined the same way.
    makeSpeaker(true);
    // The heading keeps its question mark, and the row gets a closing period, which the own
    // voice's texts do not.
    speaker->arrive("Are you there?", std::nullopt, "Yes", true);
    queue->advance(1);
    EXPECT_EQ(reader(), (Strings{"Are you there? Yes."}));
}

TEST_F(SpeakerTest, ArrivalUnderTheScreenReader) {
    makeSpeaker(true);
    speaker->arrive("Results", "", "Play again", false);
    queue->advance(1);
    EXPECT_EQ(reader(), (Strings{"Results. Play again."}));

    // "now" posts heading, row and position at once, interrupting whatever the caller asked.
    recorder->clear();
    speaker->answer("Gathered", false);
    // The caller asks not to interrupt, yet the arrival is posted during the call with priority
    // 90, the priority of interrupting text. It also throws away "Gathered", which was still
    // waiting in the batch.
    speaker->arriveAtList("Options", std::nullopt, "Speech output", "2 of 18", false);
    ASSERT_EQ(recorder->entries().size(), 1u);
    EXPECT_EQ(recorder->entries()[0].text, "Options. Speech output. 2 of 18.");
    EXPECT_EQ(recorder->entries()[0].priority, 90);
    // Passes the 0.12 seconds at which "Gathered" would have been posted, to prove that it was
    // dropped and not just late.
    queue->advance(1);
    EXPECT_EQ(recorder->entries().size(), 1u) << "the earlier batch was replaced";

    // Any other mode gathers heading and position, without the row, without interrupting.
    for (const char* mode : {"later", ""}) {
        // The values are the gathering time, the settling time and the arrival mode. An empty mode
        // counts as "later", not as "now". The row is left out because the reader reads the
        // focused row itself, and priority 50 shows that the caller's wish to interrupt is not
        // followed.
        makeSpeaker(true, {0.12, 2.5, mode});
        speaker->arriveAtList("Options", std::nullopt, "Speech output", "2 of 18", true);
        EXPECT_TRUE(reader().empty());
        queue->advance(0.12);
        ASSERT_EQ(recorder->entries().size(), 1u);
        EXPECT_EQ(recorder->entries()[0].text, "Options. 2 of 18.");
        EXPECT_EQ(recorder->entries()[0].priority, 50);
    }
}

// A row that only says the title again ("GLOBAL KEYS" under "Global Keys") is
// heard once, as the row; the status line still shows the whole heading.
TEST_F(SpeakerTest, ATitleTheRowRepeatsIsLeftToTheRow) {
    struct Row {
        const char* title;
        std::optional<std::string> detail;
        const char* row;
        const char* ownVoice;     // what the own voice says first
        const char* screenReader; // the arrival as one text
    };
    const Row rows[] = {
        {"Global Keys", std::nullopt, "GLOBAL KEYS", "GLOBAL KEYS, 1 of 9", "GLOBAL KEYS. 1 of 9."},
        {"Lesson 2 - Home Row - D and K", std::nullopt, "Lesson 2: Home Row - D and K",
         "Lesson 2: Home Row - D and K, 1 of 9", "Lesson 2: Home Row - D and K. 1 of 9."},
        {"Global Keys", "Keys that work everywhere.", "GLOBAL KEYS", "Keys that work everywhere.",
         "Keys that work everywhere. GLOBAL KEYS. 1 of 9."},
        {"Options", std::nullopt, "Options menu", "Options", "Options. Options menu. 1 of 9."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        makeSpeaker(false);
        recorder->holdSpeech(false);
        speaker->arriveAtList(row.title, row.detail, row.row, "1 of 9", true);
        queue->runPending();
        ASSERT_FALSE(voice().empty());
        EXPECT_EQ(voice().front(), row.ownVoice);
        // A row normally queues behind its heading. If the heading falls away, the row is the
        // first text and has to take over the interrupting, or the old speech would run on.
        EXPECT_EQ(recorder->entries().front().interrupt, true) << "the first text said interrupts";
        EXPECT_EQ(statusLine.front(), Speaker::sentences({std::string(row.title), row.detail}));

        makeSpeaker(true);
        speaker->arriveAtList(row.title, row.detail, row.row, "1 of 9", true);
        // Read without advancing the queue, because the default mode posts an arrival during the
        // call.
        EXPECT_EQ(reader(), (Strings{row.screenReader}));
    }
}

// A screen reader that cannot be followed is done with what it was handed
// after its speaking time, or at once after a key, which stops it. Work
// waiting for it runs then.
TEST_F(SpeakerTest, WhatTheScreenReaderWasHandedIsHeardAfterItsTime) {
    makeSpeaker(true);
    EXPECT_FALSE(speaker->stillSpeaking());
    int ran = 0;
    speaker->whenHeard(10, [&] { ++ran; });
    EXPECT_EQ(ran, 1) << "nothing is being said: at once";

    // Counted from the gathering's end.
    const std::string twelve = "one two three four five six seven eight nine ten eleven twelve";
    speaker->answer(twelve, false);
    EXPECT_TRUE(speaker->stillSpeaking()) << "gathered counts";
    speaker->whenHeard(10, [&] { ++ran; });
    // The gathered text is posted with a closing period, so the estimate has to include it to
    // match what the speaker counts.
    const double takes = speaker->estimate(twelve + ".");
    ASSERT_GT(takes, 2);
    // The text is posted at 0.12 and is done at 0.12 + takes. These two steps end at exactly
    // takes, which is still too early; the next 0.2 goes past the end and runs the waiting work.
    queue->advance(0.2);
    queue->advance(takes - 0.2);
    EXPECT_EQ(ran, 1);
    queue->advance(0.2);
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(speaker->stillSpeaking());

    // An arrival counts with the row the screen reader reads in it; the longest wait is kept to.
    speaker->arriveAtList("Ada's Menu", std::nullopt, "Learn to Play", "1 of 13", true);
    EXPECT_TRUE(speaker->stillSpeaking());
    speaker->whenHeard(1, [&] { ++ran; });
    queue->advance(1);
    EXPECT_EQ(ran, 3);

    // A focus move is read by the screen reader itself, and takes its time too; a key stops it.
    speaker->focus("Info, 11 of 13", true);
    EXPECT_TRUE(speaker->stillSpeaking());
    // The key clears the time counted for the reader at once, so nothing has to be advanced before
    // the speaker counts as silent.
    speaker->keyDown();
    EXPECT_FALSE(speaker->stillSpeaking());

    // With the own voice: until the voice reports the end.
    makeSpeaker(false);
    speaker->answer("Long sentence");
    EXPECT_TRUE(speaker->stillSpeaking());
    speaker->whenHeard(10, [&] { ++ran; });
    queue->advance(1);
    EXPECT_EQ(ran, 3);
    recorder->finishSpeaking();
    // The wait notices the end of the voice by looking again after a short time, so the callback
    // needs this small step and does not run inside finishSpeaking.
    queue->advance(0.05);
    EXPECT_EQ(ran, 4);
}

// The gathering time runs from the first text and is not started anew by later ones. The steps
// 0.05 + 0.06 make 0.11, just short of 0.12, and the last 0.01 posts both texts as one
// announcement.
TEST_F(SpeakerTest, ScreenReaderBatchesTextsFromTheFirstOne) {
    makeSpeaker(true);
    speaker->answer("Correct", false);
    queue->advance(0.05);
    speaker->answer("Score 10", false);
    queue->advance(0.06);
    EXPECT_TRUE(reader().empty()) << "posted before the gathering time";
    queue->advance(0.01);
    ASSERT_EQ(recorder->entries().size(), 1u);
    EXPECT_EQ(recorder->entries()[0].text, "Correct. Score 10.");
    EXPECT_EQ(recorder->entries()[0].priority, 50);

    recorder->clear();
    for (const char* text : {"Well done!", "Next word:", "Ready;", "Yes,", "Really?"})
        speaker->answer(text, false);
    queue->advance(0.12);
    // A text that ends in "!", ":", "," or "?" gets no period. A semicolon does not count as such
    // an ending, hence "Ready;." in the result.
    EXPECT_EQ(reader(), (Strings{"Well done! Next word: Ready;. Yes, Really?"}));
}

// An interrupting text empties the batch and raises its priority from 50 to 90, but the moment of
// posting still counts from the first text: 0.05 + 0.07 is 0.12 after "One". Were the time started
// anew, quick texts could put speech off again and again.
TEST_F(SpeakerTest, InterruptingTextReplacesTheBatchButKeepsItsTime) {
    makeSpeaker(true);
    speaker->answer("One", false);
    queue->advance(0.05);
    speaker->answer("Two", false);
    speaker->answer("Three", true);
    queue->advance(0.07);
    ASSERT_EQ(recorder->entries().size(), 1u);
    EXPECT_EQ(recorder->entries()[0].text, "Three.");
    EXPECT_EQ(recorder->entries()[0].priority, 90);

    recorder->clear();
    speaker->answer("Stop", true);
    speaker->answer("Go", false);
    queue->advance(0.12);
    ASSERT_EQ(recorder->entries().size(), 1u);
    // A text that does not interrupt joins the batch behind the interrupting one and does not
    // lower the priority again.
    EXPECT_EQ(recorder->entries()[0].text, "Stop. Go.");
    EXPECT_EQ(recorder->entries()[0].priority, 90);
}

// The whole value has to be a number, otherwise the default is used: "0.3s" gives 0.12, not 0.3.
// An exponent is accepted, and a null pointer, like an empty text, gives the default.
TEST_F(SpeakerTest, GatheringTimeComesFromTheEnvironmentForm) {
    struct Row {
        const char* value;
        double want;
    };
    for (const Row& row : std::vector<Row>{{"0", 0.0},
                                           {"soon", 0.12},
                                           {"", 0.12},
                                           {"0.5", 0.5},
                                           {"2", 2.0},
                                           {"1e-1", 0.1},
                                           {"0.3s", 0.12}}) {
        const std::string value = row.value;
        EXPECT_DOUBLE_EQ(Speaker::seconds(&value, 0.12), row.want) << row.value;
    }
    EXPECT_DOUBLE_EQ(Speaker::seconds(nullptr, 2.5), 2.5);

    // Zero posts on the next turn of the main queue.
    makeSpeaker(true, {0.0, 2.5, "now"});
    speaker->answer("Hi");
    EXPECT_TRUE(reader().empty());
    // Even a gathering time of zero does not post inside the call. The text still goes through the
    // queue, so texts given in the same turn can be gathered.
    queue->advance(0);
    EXPECT_EQ(reader(), (Strings{"Hi."}));
}

// Each new text replaces the waiting one and starts the 2.5 seconds again. "Second" is given at
// 1.0, is still silent after 2.4 more, comes due after another 0.1 and then passes through the
// gathering time of 0.12. The status line is written at once, so it shows "First" too, although
// that is never spoken.
TEST_F(SpeakerTest, SettledTextWaitsForQuietAndAKeyCancelsIt) {
    makeSpeaker(true);
    speaker->afterSettling("First");
    queue->advance(1);
    speaker->afterSettling("Second");
    queue->advance(2.4);
    EXPECT_TRUE(reader().empty());
    queue->advance(0.1 + 0.12);
    EXPECT_EQ(reader(), (Strings{"Second."}));
    EXPECT_EQ(recorder->entries()[0].priority, 50);
    EXPECT_EQ(statusLine, (Strings{"First", "Second"}));

    recorder->clear();
    speaker->afterSettling("Welcome");
    queue->advance(1);
    // Cancelling drops the waiting text for good; the five seconds that follow would be enough for
    // settling and gathering together.
    speaker->cancelSettling();
    queue->advance(5);
    EXPECT_TRUE(reader().empty());

    // Heard at every level, and at once with the own voice.
    settings.speechLevel = "none";
    speaker->afterSettling("Still heard");
    queue->advance(5);
    EXPECT_EQ(reader(), (Strings{"Still heard."}));
    makeSpeaker(false);
    speaker->afterSettling("Now");
    EXPECT_EQ(voice(), (Strings{"Now"}));
    EXPECT_TRUE(recorder->entries()[0].interrupt);
}

// A stored choice of "voiceover" only holds while a screen reader runs; without one the output
// falls back to the system voice, so the program is not left silent. "mac_voice" holds in both
// cases, and an empty mode follows the reader.
TEST_F(SpeakerTest, OutputFollowsTheScreenReaderUnlessTheOwnVoiceWasChosen) {
    struct Row {
        const char* mode;
        bool readerRuns;
        Speaker::Output want;
    };
    for (const Row& row : std::vector<Row>{{"", false, Speaker::Output::macVoice},
                                           {"", true, Speaker::Output::voiceOver},
                                           {"voiceover", true, Speaker::Output::voiceOver},
                                           {"voiceover", false, Speaker::Output::macVoice},
                                           {"mac_voice", true, Speaker::Output::macVoice}}) {
        makeSpeaker(row.readerRuns);
        settings.speechMode = row.mode;
        EXPECT_EQ(speaker->output(), row.want) << row.mode << " " << row.readerRuns;
        EXPECT_EQ(speaker->availableOutputs().size(), row.readerRuns ? 2u : 1u);
    }
    EXPECT_EQ(Speaker::label(Speaker::Output::voiceOver), "Orca");
    EXPECT_EQ(Speaker::label(Speaker::Output::macVoice), "System voice");
    EXPECT_EQ(
        Speaker::description(Speaker::Output::macVoice),
        "System voice. The built in system voice speaks everything. Choose this if you do not use Orca.");
}

TEST_F(SpeakerTest, SetOutputStopsTheVoiceAndTellsTheWindow) {
    int told = 0;
    Notifications::Observer observer(tvSpeechModeChanged,
                                     [&](const Notifications::Notification&) { ++told; });
    makeSpeaker(true);
    settings.speechMode = "mac_voice";
    // The voice is held, so it is still speaking when the output changes. That is what the single
    // stop counts.
    speaker->answer("Talking");
    speaker->setOutput(Speaker::Output::voiceOver);
    EXPECT_EQ(recorder->stops(), 1);
    EXPECT_EQ(settings.speechMode, "voiceover");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(speaker->outputLabel(), "Orca");
}

// Each output reads only its own switch, so the two are set to opposite values here. A character
// with a name is echoed by that name, which for the comma comes from SetUp; an empty word is
// dropped.
TEST_F(SpeakerTest, KeyboardEchoUsesTheSwitchOfTheCurrentOutput) {
    settings.keyboardEcho = true;
    settings.keyboardEchoVoiceOver = false;
    recorder->holdSpeech(false);
    speaker->echo("A");
    speaker->echo(",");
    speaker->echo("\n");
    speaker->echoWord("");
    speaker->echoWord("cat");
    EXPECT_EQ(voice(), (Strings{"A", "comma", "new line", "cat"}));
    EXPECT_TRUE(statusLine.empty());
    for (const auto& entry : recorder->entries())
        EXPECT_TRUE(entry.interrupt);

    makeSpeaker(true);
    settings.keyboardEcho = true;
    settings.keyboardEchoVoiceOver = false;
    speaker->echo("a");
    // Longer than the gathering time, so the silence comes from the switch being off and not from
    // a batch still waiting.
    queue->advance(1);
    EXPECT_TRUE(recorder->entries().empty());
    settings.keyboardEchoVoiceOver = true;
    speaker->echo(" ");
    queue->advance(1);
    EXPECT_EQ(reader(), (Strings{"space."}));
}

TEST_F(SpeakerTest, FollowsTheScreenReaderStopping) {
    int told = 0;
    Notifications::Observer observer(tvSpeechModeChanged,
                                     [&](const Notifications::Notification&) { ++told; });
    makeSpeaker(true);
    // makeSpeaker does not start the watching, so a test that lets the screen reader come or go
    // has to do it before changing the presence.
    speaker->startWatching();
    speaker->answer("Correct", false);
    presence->set(false);
    queue->runPending();
    EXPECT_FALSE(speaker->voiceOverRunning);
    // "Correct" was still being gathered for the reader when it stopped. It is not lost but spoken
    // in front of the message, in one text that interrupts.
    EXPECT_EQ(voice(), (Strings{"Correct Orca has stopped, so Tarvelo is speaking with the system voice."}));
    EXPECT_TRUE(recorder->entries().back().interrupt);
    EXPECT_EQ(statusLine.back(), voice().back());
    EXPECT_EQ(told, 1);
    queue->advance(1);
    EXPECT_TRUE(reader().empty()) << "the gathered text went to the own voice instead";

    // Heard at every level; with the own voice chosen only the gathered text is said.
    makeSpeaker(true);
    speaker->startWatching();
    settings.speechLevel = "none";
    // The user was already hearing the own voice, so nothing changes for them and no message is
    // needed. Nothing had been gathered either, so the voice stays silent.
    settings.speechMode = "mac_voice";
    presence->set(false);
    queue->runPending();
    EXPECT_TRUE(voice().empty());

    makeSpeaker(true);
    speaker->startWatching();
    settings.speechLevel = "none";
    presence->set(false);
    queue->runPending();
    EXPECT_EQ(voice(), (Strings{"Orca has stopped, so Tarvelo is speaking with the system voice."}));
}

TEST_F(SpeakerTest, FollowsTheScreenReaderStarting) {
    struct Row {
        const char* level;
        bool spoken;
    };
    for (const Row& row : std::vector<Row>{{"essential", true}, {"none", false}}) {
        makeSpeaker(false);
        speaker->startWatching();
        settings.speechMode = "mac_voice";
        settings.speechLevel = row.level;
        speaker->answer("Talking");
        // Clears the entry for "Talking" so that the checks below see only what the change of
        // presence causes.
        recorder->clear();
        presence->set(true);
        queue->runPending();
        EXPECT_EQ(recorder->stops(), 1) << "the own voice stops when the screen reader starts";
        // The note comes two seconds after the reader starts: nothing at 1.9, there at 2.0. It
        // only matters to a user who chose the own voice, and at level "none" it goes to the
        // status line without being spoken.
        queue->advance(1.9);
        EXPECT_TRUE(voice().empty());
        queue->advance(0.1);
        const std::string note = "Orca is running. Alt Control V switches Tarvelo to Orca.";
        EXPECT_EQ(statusLine.back(), note);
        EXPECT_EQ(voice(), row.spoken ? Strings{note} : Strings{}) << row.level;
        if (row.spoken) {
            EXPECT_FALSE(recorder->entries().back().interrupt);
        }
    }

    // Following the reader: with no choice made, the output moves to it.
    makeSpeaker(false);
    speaker->startWatching();
    presence->set(true);
    queue->advance(3);
    // No note here: the output already moved to the reader, so there is no switch left to suggest.
    EXPECT_TRUE(voice().empty());
    EXPECT_TRUE(speaker->isVoiceOver());
}

// The presence is set to the value it already has. A speaker that took each report for a change
// would notify the window and speak messages for nothing.
TEST_F(SpeakerTest, AReportWithoutChangeDoesNothing) {
    int told = 0;
    Notifications::Observer observer(tvSpeechModeChanged,
                                     [&](const Notifications::Notification&) { ++told; });
    makeSpeaker(true);
    speaker->startWatching();
    presence->set(true);
    queue->advance(3);
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(recorder->entries().empty());
    EXPECT_TRUE(statusLine.empty());
}

TEST_F(SpeakerTest, TheOwnVoiceIsHeardWhenItReportsItsEnd) {
    std::vector<double> heard;
    const auto note = [&](double at) { heard.push_back(at); };
    speaker->answer("Long sentence");
    speaker->whenHeard(5, note);
    queue->advance(1);
    EXPECT_TRUE(heard.empty());
    // The voice ends at 1.0 on the queue's clock, and the wait notices it within the next 0.05.
    // The callback is given 1.0, so a caller that measures time from the end of speech is not off
    // by the checking interval.
    recorder->finishSpeaking();
    queue->advance(0.05);
    // The moment the voice reported its end, not when the wait noticed it.
    EXPECT_EQ(heard, (std::vector<double>{1.0}));

    // A voice that never reports its end holds the wait no longer than half a minute, whatever estimate is
    // given.
    speaker->answer("Never ends");
    const double asked = queue->now();
    speaker->whenHeard(0.5, note);
    queue->advance(Speaker::longestWait - 0.1);
    EXPECT_EQ(heard.size(), 1u);
    queue->advance(0.2);
    ASSERT_EQ(heard.size(), 2u);
    // The limit counts from the call to whenHeard. The tolerance leaves room for the interval at
    // which the wait looks again.
    EXPECT_NEAR(heard.back(), asked + Speaker::longestWait, 0.06);

    // Muted: on the next turn.
    Speaker::muted = true;
    int ran = 0;
    speaker->afterSpeech(5, [&] { ++ran; });
    queue->runPending();
    EXPECT_EQ(ran, 1);
    Speaker::muted = false;
}

namespace {

// A screen reader whose speech is followed: it remembers each wait, with what had been announced by then.
class FollowedReader : public SpeechRecorder {
public:
    struct Wait {
        double fallback;
        // Counting the announcements at the time of the wait lets a test prove that gathered text
        // was posted before the wait was asked for.
        std::size_t announced;
        std::function<void(double)> heard;
    };
    std::vector<Wait> waits;
    bool follows = true;
    std::optional<int> rate;

    // Returning false means the end of speech cannot be followed, and the speaker falls back to
    // its own estimate. Otherwise the callback is kept and not called, so the test itself plays
    // the reader reporting its end.
    bool whenSpoken(double fallback, std::function<void(double)> heard) override {
        if (!follows)
            return false;
        waits.push_back({fallback, texts(Channel::screenReader).size(), std::move(heard)});
        return true;
    }
    std::optional<int> speechRate() const override { return rate; }
};

} // namespace

TEST_F(SpeakerTest, UnderTheScreenReaderTheEndOfItsSpeechIsFollowed) {
    makeSpeaker(true);
    auto reader = std::make_shared<FollowedReader>();
    // Only the screen reader is replaced; the own voice stays with the fixture's recorder. The
    // local name hides the fixture's reader(), so texts have to be read from this object.
    speaker->use(recorder, reader, presence);
    std::vector<double> heard;

    // The word still being gathered goes out first: the wait covers it.
    speaker->answer("Word 1: cat", false);
    speaker->whenHeard(2, [&](double at) { heard.push_back(at); });
    // No wait yet, because the word has not been posted. Asking the reader now would report the
    // end of whatever came before it.
    EXPECT_TRUE(reader->waits.empty());
    queue->advance(0.2);
    ASSERT_EQ(reader->waits.size(), 1u);
    EXPECT_EQ(reader->waits[0].announced, 1u);
    EXPECT_EQ(reader->texts(Channel::screenReader), (Strings{"Word 1: cat."}));
    // The reader reports the end, and only the first report counts.
    reader->waits[0].heard(3.25);
    reader->waits[0].heard(4);
    EXPECT_EQ(heard, (std::vector<double>{3.25}));

    // An end seen is the end of all it had been given then, not of what came after.
    for (const bool moreAfter : {false, true}) {
        SCOPED_TRACE(moreAfter);
        speaker->answer("Word 2: a somewhat longer line that takes the reader a while", false);
        queue->advance(0.2);
        speaker->whenHeard(2, [](double) {});
        if (moreAfter) {
            speaker->answer("Word 3: and another line after it", false);
            queue->advance(0.2);
        }
        EXPECT_TRUE(speaker->stillSpeaking());
        reader->waits.back().heard(queue->now());
        EXPECT_EQ(speaker->stillSpeaking(), moreAfter);
        // Clears the time still counted for "Word 3", so nothing is carried over when the loop
        // goes round.
        speaker->keyDown();
    }
}

TEST_F(SpeakerTest, UnderAScreenReaderThatCannotBeFollowedTheEstimateCountsWhatIsQueued) {
    makeSpeaker(true);
    auto reader = std::make_shared<FollowedReader>();
    // whenSpoken now returns false, which leaves the estimate as the only way to know when the
    // reader is done.
    reader->follows = false;
    speaker->use(recorder, reader, presence);
    int ran = 0;
    const std::string longLine = "Typing speed test. 30 seconds. Type each word and press space or return.";
    speaker->answer(longLine);
    queue->advance(0.2);
    const double queued = speaker->estimate(longLine + ".");
    ASSERT_GT(queued, 3);
    speaker->afterSpeech(0.5, [&] { ++ran; });
    // Not after the half second asked for: the reader still has the line to say.
    queue->advance(queued - 0.3);
    EXPECT_EQ(ran, 0);
    queue->advance(0.3);
    EXPECT_EQ(ran, 1);

    // A key stops the reader's speech, and with it what was still to be said.
    speaker->answer(longLine);
    queue->advance(0.2);
    speaker->keyDown();
    speaker->afterSpeech(0.5, [&] { ++ran; });
    // With nothing left to say, only the half second given to afterSpeech remains.
    queue->advance(0.5);
    EXPECT_EQ(ran, 2);
}

// The text has 60 characters, and the estimate is (60 + 7) * 12 / words per minute: at 170 that is
// about 4.73 seconds, at 337.4 (setting 10) about 2.38. Above the middle a share of 279 is added,
// below it a share of 90 is taken off. A reader's rate is divided by 100 for its share, so 2 gives
// 0.02, and a reader that reports no rate is counted as 2.
TEST_F(SpeakerTest, EstimatesFollowTheRateOfTheOutputInUse) {
    struct Row {
        bool screenReader;
        std::int64_t speechRate;       // the own voice's setting
        std::optional<int> readerRate; // the screen reader's, on the server's scale
        double wordsPerMinute;
    };
    const std::string text = "Speed Spell! Hard difficulty. 6 seconds per word. Get ready!";
    for (const Row& row : std::vector<Row>{
             {false, 5, std::nullopt, 170},
             {false, 10, std::nullopt, 170 + 279 * 0.6},
             {false, 1, std::nullopt, 170 - 90 * 0.48},
             {true, 5, 2, 170 + 279 * 0.02},  // Orca's default rate of 50
             {true, 5, -98, 170 - 90 * 0.98}, // Orca at its slowest
             {true, 5, std::nullopt, 170 + 279 * 0.02},
         }) {
        makeSpeaker(row.screenReader);
        auto reader = std::make_shared<FollowedReader>();
        reader->rate = row.readerRate;
        speaker->use(recorder, reader, presence);
        settings.speechRate = row.speechRate;
        EXPECT_NEAR(speaker->estimate(text), (60.0 + 7) * 12 / row.wordsPerMinute, 1e-6)
            << row.wordsPerMinute;
    }
    // What is left out of speech takes no time.
    EXPECT_EQ(speaker->estimate("Starting in 3..."), speaker->estimate("Starting in 3"));
}

// Both parts are needed: dropping the batch keeps gathered text from being posted later, and the
// stop ends what is already being said.
TEST_F(SpeakerTest, SilenceDropsGatheredTextsAndStopsTheVoice) {
    makeSpeaker(true);
    speaker->answer("Gathered");
    speaker->silence();
    queue->advance(1);
    EXPECT_TRUE(reader().empty());
    EXPECT_EQ(recorder->stops(), 1);
}

TEST_F(SpeakerTest, UnavailableSpeechIsToldOnceOnTheStatusLineAndStaysOnScreenUntilSpeechWorks) {
    Strings notices;
    speaker->notice = [&](const std::string& text) { notices.push_back(text); };
    // The qualified name picks the member that comes from SpeechEngine, the own voice's side of
    // the recorder. It is called twice to show that a repeated report adds neither a status line
    // nor a notice.
    recorder->platform::SpeechEngine::onUnavailable();
    recorder->platform::SpeechEngine::onUnavailable();
    EXPECT_EQ(statusLine, (Strings{Speaker::unavailableSentence()}));
    EXPECT_EQ(notices, (Strings{Speaker::unavailableSentence()}));
    EXPECT_NE(Speaker::unavailableSentence().find("Speech is not working"), std::string::npos);

    // Speech that begins again takes the notice away; a later outage is told anew.
    recorder->platform::SpeechEngine::onEvent(platform::SpeechEvent::end);
    EXPECT_EQ(notices.size(), 1u);
    recorder->platform::SpeechEngine::onEvent(platform::SpeechEvent::begin);
    EXPECT_EQ(notices, (Strings{Speaker::unavailableSentence(), ""}));
    recorder->platform::SpeechEngine::onUnavailable();
    EXPECT_EQ(notices.size(), 3u);
    // The empty text that clears the notice goes to the notice only, so the status line holds the
    // sentence twice, once for each outage.
    EXPECT_EQ(statusLine.size(), 2u);
}

TEST_F(SpeakerTest, AVoiceListReadLaterIsAnnounced) {
    int posted = 0;
    const Notifications::Observer observer(tvVoicesListed, [&](const Notifications::Notification& n) {
        // Counts only notifications sent by this speaker, so one from another speaker in the
        // process would not pass for it.
        if (n.object == speaker.get())
            ++posted;
    });
    recorder->setVoices({{"v1", "Voice One", "en-US"}});
    EXPECT_EQ(posted, 1);
}

// Parts are trimmed, missing and blank ones are skipped, and a period is put between two parts
// only where the first has no closing mark. The last part is left as it is, so "Only" gets no
// period.
TEST(SpeakerText, Sentences) {
    struct Row {
        std::vector<std::optional<std::string>> texts;
        std::string want;
    };
    for (const Row& row : std::vector<Row>{
             {{"Main menu", "Choose a game"}, "Main menu. Choose a game"},
             {{"Ready:", "Go"}, "Ready: Go"},
             {{" Well done! ", std::nullopt, "  ", "\tNext"}, "Well done! Next"},
             {{std::nullopt, "", "Only"}, "Only"},
             {{}, ""},
         })
        EXPECT_EQ(Speaker::sentences(row.texts), row.want);
}

// An ellipsis is the single character or three or more dots, followed by a space, a punctuation
// mark or the end. Within a sentence it becomes a comma to keep the pause, unless a mark already
// stands there: "Really?... Yes" becomes "Really? Yes". At the start or end it simply goes. Two
// dots, or dots between letters, stay as they are.
TEST(SpeakerText, TheSpokenFormLeavesOutEllipses) {
    struct Row {
        const char* shown;
        const char* spoken;
    };
    for (const Row& row : std::vector<Row>{
             {"Looking up garden...", "Looking up garden"},
             {"Starting in 3...", "Starting in 3"},
             {"2...", "2"},
             {"Preferences Window\u2026", "Preferences Window"},
             {"cat, tiger, dog... and 1 more", "cat, tiger, dog, and 1 more"},
             {"Wait\u2026 then go", "Wait, then go"},
             {"Really?... Yes", "Really? Yes"},
             {"Preferences Window\u2026, 2 of 18", "Preferences Window, 2 of 18"},
             {"... and more", "and more"},
             {"One.... Two", "One, Two"},
             {"...", ""},
             // Not read out as dots: kept.
             {"heart...triumphed", "heart...triumphed"},
             {"Wait..", "Wait.."},
             {"Version 1.2.3.", "Version 1.2.3."},
         })
        EXPECT_EQ(Speaker::spokenForm(row.shown), row.spoken) << row.shown;
}

TEST_F(SpeakerTest, EllipsesStayOnTheStatusLineButAreNeverSpoken) {
    for (bool underReader : {false, true}) {
        makeSpeaker(underReader);
        speaker->answer("Looking up garden...");
        // Nothing is left of this text once the ellipsis is gone, so it reaches the status line
        // but adds neither an empty utterance nor a stray period to the batch.
        speaker->answer("...", false);
        queue->advance(0.2);
        speaker->arriveAtList("Options", std::nullopt, "Preferences Window\u2026", "2 of 18", true);
        queue->advance(0.2);
        EXPECT_EQ(statusLine, (Strings{"Looking up garden...", "...", "Options"}));
        if (underReader)
            EXPECT_EQ(reader(), (Strings{"Looking up garden.", "Options. Preferences Window. 2 of 18."}));
        else
            EXPECT_EQ(voice(), (Strings{"Looking up garden", "Options", "Preferences Window, 2 of 18"}));
    }
}

TEST(SpeechRecorderLog, AppendsOneLinePerUtteranceInOrder) {
    const auto path =
        std::filesystem::temp_directory_path() / ("tarvelo-speech-log-" + std::to_string(getpid()));
    // The recorder appends, so lines left in a file of the same name would be read as the first
    // ones. The process number in the name keeps test programs running side by side apart.
    std::filesystem::remove(path);
    SpeechRecorder recorder(path.string());
    platform::Utterance u;
    // The line break and the quotes have to be escaped in the log; a raw line break would split
    // one utterance over two lines and break the reading below.
    u.text = "Line one\nwith \"quotes\"";
    u.interrupt = true;
    const double before = platform::uptime();
    recorder.speak(u);
    recorder.announce("Announced.", platform::ScreenReaderChannel::mediumPriority);
    const double after = platform::uptime();

    std::ifstream in(path);
    std::string first, second, extra;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_FALSE(std::getline(in, extra));
    // Each line says when it was recorded, on the uptime clock (to the millisecond).
    auto parsed = [&](const std::string& line) {
        nlohmann::json j = nlohmann::json::parse(line);
        // A missing time reads as -1 and fails the lower bound. The margin of 0.001 covers
        // rounding to the millisecond. The time is then removed, so the rest can be compared as a
        // whole and an unexpected field would fail too.
        const double at = j.value("at", -1.0);
        EXPECT_GE(at, before - 0.001) << line;
        EXPECT_LE(at, after + 0.001) << line;
        j.erase("at");
        return j;
    };
    EXPECT_EQ(parsed(first),
              (nlohmann::json{
                  {"channel", "system_voice"}, {"interrupt", true}, {"text", "Line one\nwith \"quotes\""}}));
    EXPECT_EQ(parsed(second),
              (nlohmann::json{{"channel", "screen_reader"}, {"interrupt", false}, {"text", "Announced."}}));
    std::filesystem::remove(path);
}

TEST(SpeechSetupRecord, TheSharedSpeakerWritesTheLogThatGuiTestsRead) {
    const char* mode = std::getenv("TARVELO_SPEECH");
    if (!mode || std::string(mode) != "record")
        GTEST_SKIP() << "TARVELO_SPEECH is not record";
    const auto path =
        std::filesystem::temp_directory_path() / ("tarvelo-shared-log-" + std::to_string(getpid()));
    std::filesystem::remove(path);
    // The log path is set only around install, which has to see it. It is removed right after, so
    // nothing set up later in this process writes to the same file.
    setenv("TARVELO_SPEECH_LOG", path.c_str(), 1);
    SpeechSetup::install();
    unsetenv("TARVELO_SPEECH_LOG");
    ASSERT_TRUE(SpeechSetup::recorder());

    Speaker::shared().answer("Welcome to Tarvelo.");
    Speaker::shared().echo("q");
    // Read without running a queue: this recorder does not hold speech, so the echo has nothing to
    // stop and is handed over at once.
    EXPECT_EQ(SpeechSetup::recorder()->texts(Channel::systemVoice).back(), "q");

    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["text"], "Welcome to Tarvelo.");
    EXPECT_EQ(lines[1]["text"], "q");
    EXPECT_EQ(lines[1]["channel"], "system_voice");
    // The shared speaker outlives this test, so it is given no outputs before the log file is
    // deleted.
    Speaker::shared().use(nullptr, nullptr, nullptr);
    std::filesystem::remove(path);
}
