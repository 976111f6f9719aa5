/*
 * Drives an Audio object against a recording output that keeps the started voices with their
 * volumes, fades and labels, so the tests can check what would have been heard. Sound files are
 * short texts in a scratch sounds folder, and the settings are a plain object the tests change
 * between calls. Background work and timers wait in a queue that moves when a test calls
 * runPending or advance, so a check made before that call sees the state before the work has run.
 * One test swaps the queue for real threads to learn which thread reads which file.
 */
#include "AudioFolderTest.h"
#include "ScratchDir.h"
#include "data/Paths.h"
#include "data/Settings.h"
#include "platform/Dispatch.h"
#include "platform/RecordingAudioBackend.h"
#include "speech/Audio.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Recorder = platform::RecordingAudioBackend;

namespace {

// Stand-in sound files the recording output understands.
const std::string good = "AUDIO 1.0 mine";
const std::string notAudio = "not audio";

// Members are built in the order they are declared and destroyed in reverse. out must stay above
// audio, whose initializer uses it, and settings must outlive audio, which reads them through a
// reference.
class AudioTest : public AudioFolderTest {
protected:
    void SetUp() override {
        AudioFolderTest::SetUp();
        // Hands over a way to reach the settings, not a copy of them: a test changes a field and
        // Audio sees the new value the next time it asks.
        audio.useSettings([this]() -> const Settings& { return settings; });
    }

    // Voices started from one of these files carry the label "wav", which is how later tests tell
    // a built-in sound from a user's.
    static std::string builtIn(const std::string& name) { return Paths::resource("sounds/" + name + ".wav"); }
    static void put(const std::string& file, const std::string& bytes) {
        ScratchDir::write(user(file), bytes);
    }

    // The voice the player last started.
    const Recorder::Record& last() const { return out->voices().back(); }

    std::shared_ptr<Recorder> out = std::make_shared<Recorder>();
    Settings settings;
    Audio audio{out};
};

// A user's file wins only if it holds playable audio. A file that fails sends the search on to the
// next extension and at last to the built-in sound: a broken correct.ogg beside a good
// correct.flac gives correct.flac, while a broken wrong.mp3 on its own gives the built-in
// wrong.wav.
TEST_F(AudioTest, ResolvesTheUsersFileOnlyWhenItPlays) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string name;
        std::string want; // a file in the user's folder, "builtin", or "" for none
    };
    const std::vector<Case> cases = {
        {"a playing ogg replaces the built-in sound", {{"correct.ogg", good}}, "correct", "correct.ogg"},
        {"ogg is tried before mp3", {{"correct.mp3", good}, {"correct.ogg", good}}, "correct", "correct.ogg"},
        {"a wav alone is used", {{"correct.wav", good}}, "correct", "correct.wav"},
        {"a broken file gives way to the next extension",
         {{"correct.ogg", notAudio}, {"correct.flac", good}},
         "correct",
         "correct.flac"},
        {"a file that is not audio falls back", {{"wrong.mp3", notAudio}}, "wrong", "builtin"},
        {"an empty file falls back", {{"wrong.mp3", ""}}, "wrong", "builtin"},
        {"audio of no length falls back", {{"wrong.mp3", "AUDIO 0"}}, "wrong", "builtin"},
        {"a name with an extension is looked up whole first",
         {{"intro.wav", good}, {"intro.ogg", good}},
         "intro.wav",
         "intro.wav"},
        {"a name outside the table plays from its file",
         {{"Birdsong.ogg", good}},
         "Birdsong",
         "Birdsong.ogg"},
        {"letter case of the file name does not matter", {{"Correct.OGG", good}}, "correct", "Correct.OGG"},
        {"a file of another type is not an override", {{"correct.txt", good}}, "correct", "builtin"},
        {"no file anywhere", {}, "no_such_sound", ""},
        {"a name that climbs out of the folder", {}, "../visual_settings.json", ""},
        {"a name with a folder in it", {}, "sounds/correct", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied for each row, because a leftover would change the answer: the
        // correct.ogg of the first rows would win over the correct.wav of the third.
        fs::remove_all(Paths::soundsDir());
        fs::create_directories(Paths::soundsDir());
        // Gives the name that climbs out of the folder an existing file to point at, so its row
        // does not pass merely because nothing is there.
        ScratchDir::write(Paths::file("visual_settings.json"), "{}");
        for (const auto& [file, bytes] : c.files)
            put(file, bytes);
        Audio fresh(out); // verdicts last a run: each case starts one
        const auto got = fresh.resolve(c.name);
        if (c.want.empty())
            EXPECT_EQ(got, std::nullopt);
        else if (c.want == "builtin")
            EXPECT_EQ(got, builtIn(c.name));
        else
            EXPECT_EQ(got, user(c.want));
    }
}

// The name matches, but a folder is not a sound file. It is neither used nor listed as broken, so
// the user gets no message about it.
TEST_F(AudioTest, AFolderNamedLikeASoundIsPassedOver) {
    fs::create_directories(user("tick.ogg"));
    EXPECT_EQ(audio.resolve("tick"), builtIn("tick"));
    EXPECT_TRUE(audio.brokenOverrides().empty());
}

TEST_F(AudioTest, ReportsEachBrokenFileOnceByItsFileName) {
    put("wrong.mp3", notAudio);
    // Three lookups, one play and one duration request all meet the same bad file, yet it is
    // listed once, since the verdict from the first meeting is kept.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(audio.resolve("wrong"), builtIn("wrong"));
    audio.play("wrong");
    audio.duration("wrong");
    EXPECT_EQ(audio.brokenOverrides(), std::vector<std::string>{"wrong.mp3"});
    EXPECT_EQ(last().label, "wav") << "the built-in sound plays instead";

    // An empty file counts as broken too. It follows wrong.mp3 in the sentence because files are
    // named in the order they were found bad, not by the alphabet.
    put("tick.ogg", "");
    audio.resolve("tick");
    EXPECT_EQ(audio.brokenOverridesSentence(),
              "These sounds in your sounds folder could not be played, so the "
              "built-in ones are used: wrong.mp3, tick.ogg.");

    // A verdict holds for the rest of the run, even when the file is mended.
    put("wrong.mp3", good);
    EXPECT_EQ(audio.resolve("wrong"), builtIn("wrong"));
}

TEST_F(AudioTest, NoSentenceWithoutBrokenFiles) {
    put("correct.ogg", good);
    audio.resolve("correct");
    // No value at all, rather than an empty text, tells the caller that there is nothing to
    // report.
    EXPECT_EQ(audio.brokenOverridesSentence(), std::nullopt);
}

// The volume of a voice is the setting divided by 100, times the factor, and at most 1: 70 with a
// factor of 0.5 gives 0.35, and 100 with a factor of 2 stays at 1.0. With effects off, a volume of
// 0 or silent mode no voice is started at all, whatever the factor.
TEST_F(AudioTest, PlaysEffectsAtTheEffectVolumeTimesTheFactor) {
    struct Case {
        bool enabled;
        int volume;
        float factor;
        bool silent;
        bool plays;
        float want;
    };
    const Case cases[] = {
        {true, 70, 0.5f, false, true, 0.35f}, {true, 70, 1.0f, false, true, 0.7f},
        {true, 100, 2.0f, false, true, 1.0f}, {false, 70, 1.0f, false, false, 0},
        {true, 0, 2.0f, false, false, 0},     {true, 70, 1.0f, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.enabled << " " << c.volume << " " << c.factor << " " << c.silent);
        settings.soundEnabled = c.enabled;
        settings.soundVolume = c.volume;
        // silent belongs to the class, not to one object, so each row sets it; otherwise a row
        // would run with the value left by the one before.
        Audio::silent = c.silent;
        const auto before = out->voices().size();
        audio.play("correct", c.factor);
        EXPECT_EQ(audio.effectsAudible(), c.plays);
        // The recorder keeps the voices of earlier rows, so the count is compared with the one
        // taken just before. A mismatch has to end the test here, or last() would show a voice
        // from another row.
        ASSERT_EQ(out->voices().size(), before + (c.plays ? 1 : 0));
        if (c.plays) {
            EXPECT_FLOAT_EQ(last().volume, c.want);
            EXPECT_FALSE(last().loop);
        }
    }
}

// applyEffectsVolume gives a running voice the plain setting and forgets the factor it was started
// with: 70 percent times 0.5 is 0.35, and after the call it is 0.7. With effects off the same call
// takes it down to 0.
TEST_F(AudioTest, ApplyingTheVolumeDropsTheFactor) {
    audio.play("correct", 0.5f);
    EXPECT_FLOAT_EQ(last().volume, 0.35f);
    audio.applyEffectsVolume();
    EXPECT_FLOAT_EQ(last().volume, 0.7f);
    settings.soundEnabled = false;
    audio.applyEffectsVolume();
    EXPECT_FLOAT_EQ(last().volume, 0.0f);
}

// named() holds a list of players under each name. Two starts of "correct" make two entries, and
// one stop ends both while "tick" goes on.
TEST_F(AudioTest, SameEffectOverlapsAndStopEndsEveryStartOfIt) {
    audio.play("correct");
    audio.play("correct");
    audio.play("tick");
    EXPECT_EQ(out->playing().size(), 3u);
    EXPECT_EQ(audio.named().at("correct").size(), 2u);

    audio.stop("correct");
    EXPECT_EQ(out->playing().size(), 1u);
    EXPECT_TRUE(audio.named().at("correct").empty());
    // Stopping a name that was never played is allowed and leaves an empty list under it. The
    // check below depends on that entry, since at() throws when the key is missing.
    audio.stop("never_played");
    EXPECT_TRUE(audio.named().at("never_played").empty());

    // Players are forgotten when the output reports them finished.
    queue->runPending();
    EXPECT_EQ(audio.playing().size(), 1u);
    // Plays the part of a sound reaching its own end. The queue has to run afterwards before Audio
    // drops the player from both of its lists.
    out->finish(out->playing().front().voice);
    queue->runPending();
    EXPECT_TRUE(audio.playing().empty());
    EXPECT_TRUE(audio.named().at("tick").empty());
}

TEST_F(AudioTest, LoadsEveryEffectInTheBackgroundThenInstallsThemAndCallsBack) {
    put("correct.ogg", good);
    put("wrong.ogg", notAudio);
    bool done = false;
    audio.loadEffects([&] { done = true; });
    // Checked before the queue runs: nothing is cached and the callback has not come, so the
    // caller is not held up while the effects are read.
    EXPECT_FALSE(done);
    EXPECT_FALSE(audio.hasCached("menu_move"));
    queue->runPending();
    EXPECT_TRUE(done);
    for (auto name : Audio::effects)
        EXPECT_TRUE(audio.hasCached(name)) << name;
    // Loading tests the user's files as it goes, so the broken one is known although nobody has
    // asked for that sound. Its name is cached all the same, from the built-in file.
    EXPECT_EQ(audio.brokenOverrides(), std::vector<std::string>{"wrong.ogg"});

    // Playing from the cache touches no file.
    const int decodes = out->decodeCount();
    audio.play("correct");
    audio.play("tick");
    EXPECT_EQ(out->decodeCount(), decodes);
    EXPECT_EQ(out->voices()[0].label, "mine");
    EXPECT_EQ(audio.brokenOverrides().size(), 1u);
}

// A play that comes before loadEffects reads the file itself and keeps the result. The second
// start therefore makes a new voice but no new decode.
TEST_F(AudioTest, AnEffectPlayedBeforeLoadingIsReadOnceAndKept) {
    audio.play("tick");
    const int decodes = out->decodeCount();
    audio.play("tick");
    EXPECT_EQ(out->decodeCount(), decodes);
    EXPECT_EQ(out->voices().size(), 2u);
}

TEST_F(AudioTest, DurationComesFromTheSoundItself) {
    const auto wav = fs::file_size(builtIn("tv_welcome_logo"));
    // Works the length out from the file size: 44 bytes of header, then 44100 samples a second of
    // 2 bytes each. A file of 88244 bytes would last (88244 - 44) / 88200 = 1 second.
    EXPECT_NEAR(audio.duration("tv_welcome_logo"), (static_cast<double>(wav) - 44) / (44100 * 2), 1e-3);
    // A name without a file has the length 0, so the caller gets a usable number and no error.
    EXPECT_EQ(audio.duration("no_such_sound"), 0.0);
    put("hint.ogg", "AUDIO 2.5 mine");
    put("session_30min.ogg", notAudio);
    // The user's files are read in the background, never by duration() on the main thread:
    // until then the built-in sound is measured.
    EXPECT_GT(audio.duration("hint"), 0.0);
    EXPECT_NE(audio.duration("hint"), 2.5);
    // Once this work has run, the user's files are tested: hint takes its 2.5 seconds from
    // hint.ogg, while the unplayable session_30min.ogg leaves the built-in length in force.
    audio.loadEffects();
    queue->runPending();
    EXPECT_DOUBLE_EQ(audio.duration("hint"), 2.5);
    EXPECT_GT(audio.duration("session_30min"), 0.0) << "a broken override measures the built-in sound";
}

TEST_F(AudioTest, DecodesOnlyWhatResolvesToPlayableAudio) {
    EXPECT_TRUE(audio.decodes("menu_move"));
    // A name that resolves to no file is simply false, not an error.
    EXPECT_FALSE(audio.decodes("no_such_sound"));
}

TEST_F(AudioTest, SilentModeNeverOpensARealOutput) {
    // Set before the new Audio is made, so it already holds whenever the output is opened. The
    // call to decodes gives quiet a reason to open it.
    Audio::silent = true;
    auto recorder = std::make_shared<Recorder>();
    Audio quiet(recorder);
    quiet.decodes("tick");
    EXPECT_EQ(recorder->openedSilent(), true);
}

// --- Music -----------------------------------------------------------------------

TEST_F(AudioTest, ABedFadesInAndKeepsPlayingWhenAskedAgain) {
    // A bed starts at volume 0 and fades up to the music setting, 0.3 here, in 0.3 seconds. Asking
    // for the bed that already plays must change nothing, while asking for another one stops the
    // old voice and fades the new one in.
    audio.playMusic("menu_music");
    queue->runPending(); // beds and previews are opened on a worker
    ASSERT_EQ(out->voices().size(), 1u);
    // A copy, which keeps the record as it is now. Later checks pass its voice number to find to
    // see what has happened to the voice since.
    const auto bed = last();
    EXPECT_TRUE(bed.loop);
    EXPECT_FLOAT_EQ(bed.startVolume, 0.0f);
    ASSERT_EQ(bed.fades.size(), 1u);
    EXPECT_FLOAT_EQ(bed.fades[0].volume, 0.3f);
    EXPECT_DOUBLE_EQ(bed.fades[0].seconds, 0.3);

    audio.playMusic("menu_music");
    queue->runPending(); // beds and previews are opened on a worker
    EXPECT_EQ(out->voices().size(), 1u);
    EXPECT_EQ(out->find(bed.voice)->fades.size(), 1u) << "no second fade-in";

    audio.playMusic("hangman_music");
    queue->runPending(); // beds and previews are opened on a worker
    const auto* old = out->find(bed.voice);
    EXPECT_TRUE(old->stopped);
    EXPECT_EQ(old->fades.size(), 1u) << "the old bed stops at once, without a fade";
    EXPECT_EQ(audio.currentMusic(), "hangman_music");
    EXPECT_TRUE(last().playing);
    EXPECT_DOUBLE_EQ(last().fades.at(0).seconds, 0.3);
}

// Asking for the same bed does nothing while it plays, but after its voice has ended the same
// request must start a second one. A test of the name alone would leave the app without music.
TEST_F(AudioTest, AnEndedBedStartsAgainWhenAskedFor) {
    audio.playMusic("menu_music");
    queue->runPending(); // beds and previews are opened on a worker
    out->finish(last().voice);
    audio.playMusic("menu_music");
    queue->runPending(); // beds and previews are opened on a worker
    EXPECT_EQ(out->voices().size(), 2u);
    EXPECT_TRUE(last().playing);
}

// currentMusic() is the bed that is wanted and music() the player that exists. With music switched
// off the name is still stored, so musicSettingChanged knows what to start when the switch comes
// on.
TEST_F(AudioTest, MusicOffRemembersTheBedForWhenItComesOn) {
    settings.musicEnabled = false;
    audio.playMusic("chain_music");
    queue->runPending(); // beds and previews are opened on a worker
    EXPECT_TRUE(out->voices().empty());
    EXPECT_EQ(audio.currentMusic(), "chain_music");

    settings.musicEnabled = true;
    audio.musicSettingChanged();
    queue->runPending(); // beds and previews are opened on a worker
    ASSERT_EQ(out->voices().size(), 1u);
    EXPECT_EQ(last().fades.at(0).seconds, 0.3);

    // Switching off stops the voice and drops the player but keeps the wanted name, ready for the
    // next time music is switched on.
    settings.musicEnabled = false;
    audio.musicSettingChanged();
    queue->runPending(); // beds and previews are opened on a worker
    EXPECT_TRUE(last().stopped);
    EXPECT_EQ(audio.music(), nullptr);
    EXPECT_EQ(audio.currentMusic(), "chain_music");
}

// stopMusic, unlike the switch, also clears the wanted bed. Turning the setting off and on
// afterwards finds nothing to start, and the voice count stays at 1.
TEST_F(AudioTest, StoppedMusicStaysStoppedThroughTheSwitch) {
    audio.playMusic("menu_music");
    queue->runPending(); // beds and previews are opened on a worker
    // false asks for a stop at once; without the argument the bed fades out first.
    audio.stopMusic(false);
    EXPECT_TRUE(last().stopped);
    settings.musicEnabled = false;
    audio.musicSettingChanged();
    queue->runPending(); // beds and previews are opened on a worker
    settings.musicEnabled = true;
    audio.musicSettingChanged();
    queue->runPending(); // beds and previews are opened on a worker
    EXPECT_EQ(out->voices().size(), 1u);
    EXPECT_EQ(audio.currentMusic(), std::nullopt);
}

// stopMusic empties music() and currentMusic() right away, so the next bed can take their place
// while the old voice is still heard. The old voice is ended later by a timer of its own, which
// must not touch the newcomer.
TEST_F(AudioTest, AFadingBedEndsOnItsOwnTimerWhileTheNextOneStarts) {
    audio.playMusic("menu_music");
    queue->runPending(); // beds and previews are opened on a worker
    const auto first = last().voice;
    audio.stopMusic();
    EXPECT_EQ(audio.music(), nullptr);
    EXPECT_EQ(audio.currentMusic(), std::nullopt);
    const auto* fading = out->find(first);
    EXPECT_FLOAT_EQ(fading->fades.back().volume, 0.0f);
    EXPECT_DOUBLE_EQ(fading->fades.back().seconds, 0.5);

    queue->advance(0.2);
    audio.playMusic("scramble_music");
    queue->runPending(); // beds and previews are opened on a worker
    EXPECT_TRUE(out->find(first)->playing) << "the old bed is still fading";
    EXPECT_TRUE(last().playing);

    // Now 0.2 + 0.34 = 0.54 seconds after stopMusic the old voice still runs, and at 0.56 it has
    // ended. Its stop thus falls just after the fade of 0.5 seconds, not inside it, where it would
    // cut the sound off.
    queue->advance(0.34);
    EXPECT_TRUE(out->find(first)->playing);
    queue->advance(0.02);
    EXPECT_FALSE(out->find(first)->playing);
    EXPECT_TRUE(last().playing);
}

// Silent mode treats a bed as switched-off music does: the name is stored and no voice starts.
TEST_F(AudioTest, SilentModeOnlyRemembersTheBed) {
    Audio::silent = true;
    audio.playMusic("lesson_music");
    queue->runPending(); // beds and previews are opened on a worker
    EXPECT_TRUE(out->voices().empty());
    EXPECT_EQ(audio.currentMusic(), "lesson_music");
}

TEST_F(AudioTest, MusicVolumeFollowsTheSettingAtOnce) {
    audio.playMusic("menu_music");
    queue->runPending(); // beds and previews are opened on a worker
    settings.musicVolume = 80;
    audio.applyMusicVolume();
    // The new volume reaches a playing bed as one more fade, of 0 seconds, so it stands last in
    // the list, behind the fade-in. The setting of 80 becomes 0.8.
    EXPECT_FLOAT_EQ(last().fades.back().volume, 0.8f);
    EXPECT_DOUBLE_EQ(last().fades.back().seconds, 0.0);
}

TEST_F(AudioTest, AUsersBedReplacesTheBuiltInOne) {
    put("menu_music.ogg", "AUDIO 30 my-bed");
    audio.playMusic("menu_music");
    queue->runPending(); // beds and previews are opened on a worker
    // The label is read from the user's file; the built-in bed would show "wav".
    EXPECT_EQ(last().label, "my-bed");
}

// --- Previews --------------------------------------------------------------------

TEST_F(AudioTest, PreviewsPlayAtTheirVolumeButNeverBelowAudible) {
    // A bed is previewed at the music volume and an effect at the effect volume, but neither below
    // 0.3. Music at 10 gives 0.3 and not 0.1, and at 80 it gives 0.8. "correct" gets 0.7 with
    // effects on and the floor of 0.3 with them off, so the user hears something in either case.
    struct Case {
        const char* name;
        int musicVolume;
        bool effectsOn;
        float want;
    };
    const Case cases[] = {
        {"menu_music", 10, true, 0.3f}, {"menu_music", 80, true, 0.8f}, {"correct", 30, false, 0.3f},
        {"correct", 30, true, 0.7f},    {"menu_music", 0, false, 0.3f},
    };
    settings.musicEnabled = false; // previews play whatever the switches say
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.musicVolume = c.musicVolume;
        settings.soundEnabled = c.effectsOn;
        audio.previewSound(c.name);
        queue->runPending(); // beds and previews are opened on a worker
        ASSERT_NE(audio.preview(), nullptr);
        EXPECT_FLOAT_EQ(last().volume, c.want);
        // A bed loops when it plays as music, but as a preview it is started without a loop.
        EXPECT_FALSE(last().loop);
    }
}

TEST_F(AudioTest, ANewPreviewStopsTheOldAndABedPreviewFadesAfterEightSeconds) {
    audio.previewSound("journal_music");
    queue->runPending(); // beds and previews are opened on a worker
    const auto first = last().voice;
    queue->advance(3);
    audio.previewSound("lesson_music");
    queue->runPending(); // beds and previews are opened on a worker
    EXPECT_TRUE(out->find(first)->stopped);
    const auto second = last().voice;

    // It is now 8.5 seconds since the first preview began and 5.5 since the second. A timer left
    // over from the first would have gone off at 8, so the empty fade lists show that it reaches
    // neither the stopped voice nor its successor.
    queue->advance(5.5);
    EXPECT_TRUE(out->find(first)->fades.empty()) << "the replaced preview gets no fade";
    EXPECT_TRUE(out->find(second)->fades.empty());
    // The second preview has now run for 8.5 seconds, past its own eight, and has one fade to 0
    // lasting half a second.
    queue->advance(3);
    ASSERT_EQ(out->find(second)->fades.size(), 1u);
    EXPECT_FLOAT_EQ(out->find(second)->fades[0].volume, 0.0f);
    EXPECT_DOUBLE_EQ(out->find(second)->fades[0].seconds, 0.5);
    EXPECT_TRUE(out->find(second)->playing) << "faded, not stopped";

    audio.previewSound("correct");
    queue->runPending(); // beds and previews are opened on a worker
    // Ten seconds is longer than a bed preview gets, so a timer wrongly set for an effect would
    // show up here as a fade.
    queue->advance(10);
    EXPECT_TRUE(last().fades.empty()) << "effects play to their end";
    audio.stopPreview();
    EXPECT_TRUE(last().stopped);
    EXPECT_EQ(audio.preview(), nullptr);
}

TEST_F(AudioTest, PreviewsKeepTheOldOneWhenTheNewOneCannotPlayAndStaySilentWhenSilent) {
    audio.previewSound("correct");
    queue->runPending(); // beds and previews are opened on a worker
    // This name leads to no file, so the running preview is left alone. Stopping it before the new
    // sound is known to play would leave the user with silence.
    audio.previewSound("no_such_sound");
    queue->runPending(); // beds and previews are opened on a worker
    EXPECT_TRUE(last().playing);
    Audio::silent = true;
    audio.previewSound("tick");
    queue->runPending(); // beds and previews are opened on a worker
    // Still the single voice of the first request: the missing sound and the one asked for in
    // silent mode added none.
    EXPECT_EQ(out->voices().size(), 1u);
}

// --- Sound Test --------------------------------------------------------------------

TEST_F(AudioTest, TheSoundTestListsEffectsByNameThenBedsThenTheUsersOwnFiles) {
    // Each entry put in the folder tests one rule. menu_move.ogg and Tick.WAV replace effects and
    // mark their rows, Birdsong.ogg matches no built-in name and gets a row of its own, and
    // notes.txt and the folder Folder.ogg are left out.
    put("menu_move.ogg", good);
    put("Birdsong.ogg", good);
    put("notes.txt", "hello");
    put("Tick.WAV", good);
    fs::create_directories(user("Folder.ogg"));
    audio.loadEffects(); // as at launch: the user's files are tested in the background
    queue->runPending();

    const auto rows = audio.soundTestList();
    // 56 effects, 9 beds and one row for Birdsong. Files that replace a built-in sound add no row.
    ASSERT_EQ(rows.size(), 56u + 9u + 1u);
    // Gives the position of a row by its name, or rows.size() when there is none. A name whose
    // position is used to index rows below must therefore be in the list.
    auto index = [&](std::string_view name) {
        return std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.name == name; }) -
               rows.begin();
    };
    // Names are sorted as text, one character at a time: "1" comes before "5", so chain_10 stands
    // ahead of chain_5 although 10 is the larger number.
    EXPECT_LT(index("chain_10"), index("chain_5"));
    EXPECT_LT(index("streak_10"), index("streak_3"));
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.begin() + 56,
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
    // The beds fill rows 56 to 64 in the order of musicBeds, so a change to that table changes the
    // list too.
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(rows[56 + i].name, Audio::musicBeds[i]);
        EXPECT_TRUE(rows[56 + i].isMusic);
    }

    const auto& logo = rows[static_cast<std::size_t>(index("tv_welcome_logo"))];
    EXPECT_EQ(logo.label, "Tv Welcome Logo");
    EXPECT_FALSE(logo.user);
    EXPECT_TRUE(rows[static_cast<std::size_t>(index("menu_move"))].user);
    EXPECT_TRUE(rows[static_cast<std::size_t>(index("tick"))].user) << "case does not hide the user's file";
    // The user's own file comes last. It is not counted as music, and its label tells the user
    // that the app has no use for it under that name.
    EXPECT_EQ(rows.back(),
              (Audio::SoundTestRow{"Birdsong", "Birdsong (your file, not used by the app)", false, true}));
}

// --- The user's files: sizes, threads, the folder ------------------------------------

TEST_F(AudioTest, FilesFarTooLargeAreRefusedWithoutBeingRead) {
    // Sparse files: large to the file system, nothing on the disk.
    put("correct.wav", "");
    // Effects and beds have separate limits, and each file here is one byte over the limit for its
    // kind. Both files must be turned down by size alone.
    fs::resize_file(user("correct.wav"), Audio::largestEffectFile + 1);
    put("menu_music.ogg", "");
    fs::resize_file(user("menu_music.ogg"), Audio::largestBedFile + 1);
    put("tick.ogg", "AUDIO 1.0 small");
    EXPECT_EQ(audio.resolve("correct"), builtIn("correct"));
    EXPECT_EQ(audio.resolve("menu_music"), builtIn("menu_music"));
    EXPECT_EQ(audio.resolve("tick"), user("tick.ogg"));
    // A file can be decoded whole or opened as a stream, so both counters are added; looking at
    // one of them could miss a read of the other kind.
    EXPECT_EQ(out->decodeCount() + out->streamCount(), 1) << "only the small file was read";
    EXPECT_EQ(audio.brokenOverridesSentence(),
              "These sounds in your sounds folder could not be played, so the built-in ones are used: "
              "correct.wav, menu_music.ogg.");
}

// A main queue on the test's thread and a worker thread for each piece of background work.
class ThreadedDispatch : public Dispatch::Backend {
public:
    // Only stores the work; drain runs it later on the test's own thread. The lock is needed
    // because workers call this to hand over their results while the test's thread may be adding
    // work as well.
    void toMain(Dispatch::Work work) override {
        std::lock_guard lock(mutex_);
        main_.push_back(std::move(work));
    }
    // The thread starts running as soon as it is put in the list. It must be joined by drain
    // before this object goes away, because destroying a thread that is still joinable ends the
    // program.
    void toGlobal(Dispatch::Work work) override {
        std::lock_guard lock(mutex_);
        workers_.emplace_back(std::move(work));
    }
    // The delay is ignored: timed work becomes plain main work and runs in the next round of
    // drain. A test on this backend therefore cannot check when something happens.
    void after(double, Dispatch::Work work) override { toMain(std::move(work)); }
    bool isMainThread() const override { return std::this_thread::get_id() == mainId_; }

    // Runs everything, on its thread, until nothing is left.
    void drain() {
        // Each round takes over what has been queued so far and runs it. That work may queue more,
        // such as a worker passing its result to toMain, and the next round picks it up.
        for (;;) {
            std::vector<std::thread> workers;
            std::vector<Dispatch::Work> main;
            {
                // The lists are swapped out under the lock, and the lock is released before
                // anything is joined or run. A worker that calls toMain needs this same lock, so
                // joining it with the lock held would wait for ever.
                std::lock_guard lock(mutex_);
                workers.swap(workers_);
                main.swap(main_);
            }
            // The round before joined its workers, and threads started since then would be in the
            // list. With both lists empty, nothing is left that could add more work.
            if (workers.empty() && main.empty())
                return;
            for (auto& w : workers)
                w.join();
            for (auto& m : main)
                m();
        }
    }

private:
    std::mutex mutex_;
    std::vector<Dispatch::Work> main_;
    std::vector<std::thread> workers_;
    // The thread that builds the object counts as the main one. It has to be built on the test's
    // thread, the same one that calls drain, or isMainThread would give the wrong answer for main
    // work.
    std::thread::id mainId_ = std::this_thread::get_id();
};

TEST_F(AudioTest, TheUsersFilesAreNeverReadOnTheMainThread) {
    auto threads = std::make_shared<ThreadedDispatch>();
    // Installed before fresh is made, so its work goes to real threads and not to the queue that
    // is moved by hand.
    Dispatch::install(threads);
    put("correct.ogg", good);
    put("menu_music.ogg", "AUDIO 1200 my-long-bed");
    put("Birdsong.ogg", "AUDIO 200 a-song");
    Audio fresh(out);
    fresh.useSettings([this]() -> const Settings& { return settings; });
    fresh.play("correct"); // before the effects are loaded
    fresh.loadEffects();
    fresh.playMusic("menu_music");
    fresh.previewSound("Birdsong");
    fresh.soundTestList();
    // The calls above may still have work waiting in the background. This runs it to the end,
    // including main work that follows from a worker's result.
    threads->drain();
    // Played once more now that the effects are loaded. This is the last voice to start, and its
    // label "mine" below shows that the user's sound is used from memory, as a read here would
    // break the rule for this thread.
    fresh.play("correct");
    fresh.duration("correct");
    // Only the program's own sounds ("wav") may be read there.
    for (const auto& label : out->readOnMainThread())
        EXPECT_EQ(label, "wav");
    ASSERT_NE(fresh.music(), nullptr);
    EXPECT_EQ(out->find(fresh.music()->voice)->label, "my-long-bed");
    ASSERT_NE(fresh.preview(), nullptr);
    EXPECT_EQ(out->find(fresh.preview()->voice)->label, "a-song");
    EXPECT_EQ(last().label, "mine");
    Dispatch::install(queue);
}

TEST_F(AudioTest, BedsArePlayedFromTheirFilesAndMusicComesOnWithoutWaitingForThem) {
    put("menu_music.ogg", "AUDIO 1200 my-long-bed");
    settings.musicEnabled = false;
    audio.playMusic("menu_music");
    // Both kinds of reading are counted before music comes on, so the check after
    // musicSettingChanged notices a decode as well as an opened stream.
    const int read = out->decodeCount() + out->streamCount();
    settings.musicEnabled = true;
    audio.musicSettingChanged();
    EXPECT_EQ(out->decodeCount() + out->streamCount(), read) << "turning music on opens nothing itself";
    EXPECT_TRUE(out->voices().empty());
    queue->runPending();
    ASSERT_EQ(out->voices().size(), 1u);
    EXPECT_TRUE(last().streamed) << "a bed is never decoded into memory";
    EXPECT_EQ(last().label, "my-long-bed");
    EXPECT_EQ(out->decodeCount(), 0);

    // A request overtaken by another never starts.
    audio.playMusic("hangman_music");
    // Comes before the queue has run, so the request for hangman_music is still waiting. It must
    // come to nothing, or two beds would play at once or the wrong one would win.
    audio.playMusic("chain_music");
    queue->runPending();
    EXPECT_EQ(out->playing().size(), 1u);
    EXPECT_EQ(audio.currentMusic(), "chain_music");
    audio.playMusic("lesson_music");
    // A stop overtakes a waiting request in the same way. If it did not, lesson_music would begin
    // when the queue runs, after the music was told to stop.
    audio.stopMusic(false);
    queue->runPending();
    EXPECT_TRUE(out->playing().empty());
}

TEST_F(AudioTest, TheFolderIsListedOnceAndAgainWhenItChanges) {
    put("correct.ogg", good);
    // Switches between a name with a user's file and one without, because a lookup that finds
    // nothing in the folder must not cause a new listing either.
    for (int i = 0; i < 50; ++i)
        audio.resolve(i % 2 ? "correct" : "tick");
    // Once, or twice when the listing came in the same moment as the change.
    EXPECT_LE(audio.folderListings(), 2);
    const int before = audio.folderListings();
    put("tick.ogg", good);
    EXPECT_EQ(audio.resolve("tick"), user("tick.ogg")) << "a new file is seen at once";
    EXPECT_GT(audio.folderListings(), before);
    const int seen = audio.folderListings();
    audio.soundTestList();
    EXPECT_EQ(audio.folderListings(), seen + 1) << "the Sound Test lists the folder as it is";
}

TEST_F(AudioTest, AFileAddedLaterIsTestedInTheBackgroundBeforeItCounts) {
    audio.loadEffects();
    queue->runPending();
    put("hint.ogg", good);
    // Fetches a new list at each call and returns the row by value, since rows is gone when the
    // lambda ends. Asking for the list is also what sends the new file to be tested: the first
    // call shows it as untested, the queue does the test, and the second call shows the result.
    auto hint = [&] {
        const auto rows = audio.soundTestList();
        return *std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.name == "hint"; });
    };
    EXPECT_FALSE(hint().user) << "not tested yet, and never on the main thread";
    // The 56 decodes are those of loadEffects, one for each effect, so asking for the list has
    // added none.
    EXPECT_EQ(out->decodeCount(), 56) << "the Sound Test read no file";
    queue->runPending();
    EXPECT_TRUE(hint().user);
}

// Underscores become spaces, and each word gets a capital first letter and small letters after it,
// accented letters in UTF-8 included. A hyphen does not begin a new word, so "my-song" gives
// "My-song", and a word that starts with a digit, such as 30min, stays as it is.
TEST_F(AudioTest, LabelsAreTheNameInWords) {
    EXPECT_EQ(Audio::label("lookup_not_found"), "Lookup Not Found");
    EXPECT_EQ(Audio::label("session_30min"), "Session 30min");
    EXPECT_EQ(Audio::label("my-song"), "My-song");
    EXPECT_EQ(Audio::label("\xC3\xA9t\xC3\xA9_SONG"), "\xC3\x89t\xC3\xA9 Song");
    EXPECT_EQ(Audio::label("streak_10"), "Streak 10");
    EXPECT_EQ(Audio::label("OLD_bell"), "Old Bell");
}

} // namespace
