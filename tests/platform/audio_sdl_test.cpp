// The player on the real mixer (SDL2_mixer, its silent "dummy" output).
#include "AudioFolderTest.h"
#include "WavBytes.h"
#include "data/Paths.h"
#include "platform/Dispatch.h"
#include "platform/desktop/SdlAudioBackend.h"
#include "speech/Audio.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using platform::desktop::SdlAudioBackend;

namespace {

// Adds a real mixer to the sound folder fixture. The main queue runs only when a test pumps it, so
// whatever the mixer reports through the queue arrives inside pumpUntil or a direct queue call, on
// the test's own thread.
class AudioMixerTest : public AudioFolderTest {
protected:
    // Runs the main queue until `done` holds or a few seconds have passed.
    template <class Done>
    bool pumpUntil(Done done) {
        // An upper bound for a failing test; a passing one leaves as soon as the condition holds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            // The queue runs before the condition is asked, since most conditions wait for
            // something the queue delivers.
            queue->runPending();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Opens the mixer on SDL's "disk" output, which writes what would be
    // heard into `capture`.
    void openCapturing(const std::string& capture) {
        // SDL reads these variables when the device is opened, so they must be set before open().
        // Afterwards the driver goes back to "dummy", which leaves the open device alone and keeps
        // later openings silent.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        mixer->open(false);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Shared, because an Audio object made from it holds it too. Resetting this pointer closes the
    // output only when no such object is alive.
    std::shared_ptr<SdlAudioBackend> mixer = std::make_shared<SdlAudioBackend>();
};

TEST_F(AudioMixerTest, EveryBuiltInSoundDecodesWithASensibleLength) {
    Audio audio(mixer);
    for (auto name : Audio::effects) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(audio.decodes(name));
        const double seconds = audio.duration(name);
        // The two logos have narrower limits of their own; the other effects just have to be
        // neither empty nor overlong.
        if (name == "tv_welcome_logo" || name == "tv_goodbye_logo") {
            EXPECT_GE(seconds, 2.0);
            EXPECT_LE(seconds, 4.0);
        } else {
            EXPECT_GT(seconds, 0.05);
            EXPECT_LT(seconds, 4.5);
        }
    }
    for (auto name : Audio::musicBeds) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(audio.decodes(name));
        EXPECT_GE(audio.duration(name), 20.0);
        EXPECT_LE(audio.duration(name), 40.0);
    }
    // No test line opened the mixer: asking for the sounds did.
    EXPECT_TRUE(mixer->isOpen());
    EXPECT_TRUE(audio.brokenOverrides().empty());
}

TEST_F(AudioMixerTest, FilesTheMixerCannotPlayAreReportedAndTheBuiltInSoundsUsed) {
    // The start of an AAC file as saved by many music players; the mixer has no decoder for it.
    std::string m4a("\0\0\0\x18"
                    "ftypM4A \0\0\0\0M4A mp42isom\0\0\0\x08mdat",
                    36);
    // The literal above is given its length, 36, because it starts with a zero byte and would
    // otherwise be taken as empty. It is split after \x18 because the hex escape would swallow the
    // "f" of "ftyp".
    ScratchDir::write(user("correct.m4a"), m4a);
    ScratchDir::write(user("wrong.ogg"), "not audio");
    fs::copy_file(Paths::resource("sounds/hint.wav"), user("tick.wav"));

    Audio audio(mixer);
    // A file that can't be decoded is passed over in favour of the built-in sound, while the
    // playable tick.wav wins over its built-in namesake.
    EXPECT_EQ(audio.resolve("correct"), Paths::resource("sounds/correct.wav"));
    EXPECT_EQ(audio.resolve("wrong"), Paths::resource("sounds/wrong.wav"));
    EXPECT_EQ(audio.resolve("tick"), user("tick.wav"));
    audio.loadEffects();
    // The loaded effects arrive by way of the main queue, so the cache has to be waited for.
    EXPECT_TRUE(pumpUntil([&] { return audio.hasCached("tick"); }));
    // The user's tick.wav is a copy of hint.wav, so equal lengths show that the copy is the one in
    // use.
    EXPECT_NEAR(audio.duration("tick"), audio.duration("hint"), 1e-6);

    const auto broken = audio.brokenOverrides();
    // Compared as sets, since the order of the names is not part of the check.
    EXPECT_EQ(std::set<std::string>(broken.begin(), broken.end()),
              (std::set<std::string>{"correct.m4a", "wrong.ogg"}));
    EXPECT_TRUE(audio.brokenOverridesSentence()->starts_with(
        "These sounds in your sounds folder could not be played, so the built-in ones are used: "));
}

TEST_F(AudioMixerTest, EffectsPlayTogetherAndAreForgottenWhenTheyEnd) {
    Audio audio(mixer);
    audio.loadEffects();
    queue->runPending();
    // More than the mixer's first set of channels.
    for (int i = 0; i < 40; ++i)
        audio.play("tick", 0.5f);
    audio.play("menu_move");
    // Forty ticks and one menu_move, all counted before the queue has had a chance to report an
    // end.
    EXPECT_EQ(audio.playing().size(), 41u);
    EXPECT_TRUE(pumpUntil([&] { return audio.playing().empty(); }));
    // The name keeps its entry with an empty list; at() would throw if the entry were gone.
    EXPECT_TRUE(audio.named().at("tick").empty());
}

TEST_F(AudioMixerTest, StoppingABedEndsItAndTellsTheMainQueue) {
    mixer->open(true);
    std::vector<platform::Voice> ended;
    mixer->setFinishedHandler([&](platform::Voice v) { ended.push_back(v); });
    const auto bytes = ScratchDir::read(Paths::resource("sounds/menu_music.wav"));
    const auto sound = mixer->decode(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ASSERT_NE(sound, nullptr);

    const auto bed = mixer->play(sound, 0.0f, true);
    ASSERT_NE(bed, 0u);
    // The stop below comes in the middle of this fade, which must not keep the bed alive.
    mixer->fade(bed, 0.3f, 0.3);
    EXPECT_TRUE(mixer->isPlaying(bed));
    mixer->stop(bed);
    // isPlaying changes at once, while the finished call is awaited through the queue.
    EXPECT_FALSE(mixer->isPlaying(bed));
    EXPECT_TRUE(pumpUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<platform::Voice>{bed});
}

TEST_F(AudioMixerTest, ABedPlaysFromItsFileOnTheMusicStream) {
    mixer->open(true);
    std::vector<platform::Voice> ended;
    mixer->setFinishedHandler([&](platform::Voice v) { ended.push_back(v); });
    const auto bed = mixer->openStream(Paths::resource("sounds/menu_music.wav"));
    ASSERT_NE(bed, nullptr);
    EXPECT_GE(bed->duration(), 20.0);
    // A missing file and one that isn't audio both give a null stream and no exception.
    EXPECT_EQ(mixer->openStream(user("missing.ogg")), nullptr);
    ScratchDir::write(user("noise.ogg"), "not audio");
    EXPECT_EQ(mixer->openStream(user("noise.ogg")), nullptr);

    const auto first = mixer->play(bed, 0.0f, true);
    ASSERT_NE(first, 0u);
    mixer->fade(first, 0.3f, 0.3);
    EXPECT_TRUE(mixer->isPlaying(first));
    // One stream at a time: the next one ends the first, which is told.
    const auto second = mixer->play(mixer->openStream(Paths::resource("sounds/chain_music.wav")), 0.2f, true);
    ASSERT_NE(second, 0u);
    EXPECT_FALSE(mixer->isPlaying(first));
    EXPECT_TRUE(mixer->isPlaying(second));
    // The end of the first stream is awaited before the second is stopped, which fixes the order
    // of the two reports compared below.
    EXPECT_TRUE(pumpUntil([&] { return ended.size() == 1; }));
    mixer->stop(second);
    EXPECT_FALSE(mixer->isPlaying(second));
    EXPECT_TRUE(pumpUntil([&] { return ended.size() == 2; }));
    EXPECT_EQ(ended, (std::vector<platform::Voice>{first, second}));
}

// The loudest sample of 16-bit PCM, as a fraction of full scale.
double peak(const std::string& pcm, std::size_t from, std::size_t to) {
    // `from` and `to` are byte offsets, and `from` must be the start of a sample. A sample cut off
    // at the end of the data is left out.
    double best = 0;
    for (std::size_t i = from; i + 1 < std::min(to, pcm.size()); i += 2) {
        // The low byte is made unsigned first: as a negative char it would fill the upper bits
        // with ones and spoil the high byte. The bytes 0x00 0x40 give 16384, which is 0.5 of full
        // scale.
        const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(pcm[i]) | (pcm[i + 1] << 8));
        best = std::max(best, std::abs(v / 32768.0));
    }
    return best;
}

TEST_F(AudioMixerTest, VolumesAndFadesReachTheOutput) {
    const auto capture = scratch.file("heard.raw");
    openCapturing(capture);
    ASSERT_TRUE(mixer->isOpen());

    const auto file = ScratchDir::read(Paths::resource("sounds/countdown.wav"));
    const auto sound = mixer->decode(std::vector<unsigned char>(file.begin(), file.end()));
    ASSERT_NE(sound, nullptr);
    const auto voice = mixer->play(sound, 0.5f, true);
    // Long enough for the half second measured below to lie wholly before the fade.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    mixer->fade(voice, 0.0f, 0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    mixer->stop(voice);
    mixer.reset(); // closes the output and flushes the file

    const auto heard = ScratchDir::read(capture);
    // 44100 frames of two channels with two bytes each, 176400 bytes.
    const std::size_t bytesPerSecond = 44100 * 2 * 2;
    // The two sleeps add up to 0.9 seconds, so at least 0.8 seconds must have been written, with
    // some slack for starting up.
    ASSERT_GT(heard.size(), bytesPerSecond * 8 / 10);
    // The first half second, played at volume 0.5, must peak at half the peak of the source. The
    // offset 44 skips the header of the WAV file, which would otherwise be read as samples.
    EXPECT_NEAR(peak(heard, 0, bytesPerSecond / 2), 0.5 * peak(file, 44, file.size()), 0.01);
    // The last tenth of a second lies well after the 50 ms fade. Below 0.001 means sample values
    // of at most 32 out of 32768.
    EXPECT_LT(peak(heard, heard.size() - bytesPerSecond / 10, heard.size()), 0.001) << "faded to silence";
}

TEST_F(AudioMixerTest, AStreamsVolumeAndFadeReachTheOutput) {
    const auto capture = scratch.file("heard.raw");
    openCapturing(capture);
    ASSERT_TRUE(mixer->isOpen());
    const auto file = ScratchDir::read(Paths::resource("sounds/countdown.wav"));
    // The same measurement as in the test before, but the sound is now played from its path as a
    // stream; the bytes read above serve only to find the source's peak.
    const auto stream = mixer->openStream(Paths::resource("sounds/countdown.wav"));
    ASSERT_NE(stream, nullptr);
    const auto voice = mixer->play(stream, 0.5f, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    mixer->fade(voice, 0.0f, 0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    mixer->stop(voice);
    mixer.reset(); // closes the output and flushes the file

    const auto heard = ScratchDir::read(capture);
    const std::size_t bytesPerSecond = 44100 * 2 * 2;
    ASSERT_GT(heard.size(), bytesPerSecond * 8 / 10);
    EXPECT_NEAR(peak(heard, 0, bytesPerSecond / 2), 0.5 * peak(file, 44, file.size()), 0.01);
    EXPECT_LT(peak(heard, heard.size() - bytesPerSecond / 10, heard.size()), 0.001) << "faded to silence";
}

// A constant sample value for `frames` frames.
WavBytes steady(int channels, int rate, std::vector<std::int16_t> frame, std::size_t frames) {
    // `frame` holds one value per channel and must match `channels`, which is not checked here.
    // Two channels and 4410 frames make 8820 samples, a tenth of a second at 44100 Hz.
    WavBytes w;
    w.channels = channels;
    w.rate = rate;
    for (std::size_t i = 0; i < frames; ++i)
        w.samples.insert(w.samples.end(), frame.begin(), frame.end());
    return w;
}

// An AIFF file: big-endian samples, the rate as an 80-bit float (44100 Hz here).
std::string aiff(const std::vector<std::int16_t>& mono) {
    // High byte first; bits above the lower sixteen are masked off, so be32 can pass its two
    // halves through here.
    auto be16 = [](std::string& out, std::uint32_t v) {
        out += static_cast<char>((v >> 8) & 0xff);
        out += static_cast<char>(v & 0xff);
    };
    auto be32 = [&](std::string& out, std::uint32_t v) {
        be16(out, v >> 16);
        be16(out, v & 0xffff);
    };
    std::string comm = "COMM";
    // The chunk's size without its own eight-byte head: two bytes for the channels, four for the
    // frame count, two for the sample width and ten for the rate.
    be32(comm, 18);
    be16(comm, 1);
    be32(comm, static_cast<std::uint32_t>(mono.size()));
    be16(comm, 16);
    // The length is given because the text contains zero bytes, which would end it early.
    comm += std::string("\x40\x0e\xac\x44\0\0\0\0\0\0", 10);
    std::string ssnd = "SSND";
    // Eight bytes for the two zero fields that follow, then two per sample: 4410 samples give
    // 8828.
    be32(ssnd, static_cast<std::uint32_t>(8 + mono.size() * 2));
    be32(ssnd, 0);
    be32(ssnd, 0);
    for (auto v : mono)
        be16(ssnd, static_cast<std::uint16_t>(v));
    std::string out = "FORM";
    // Counts the four letters of "AIFF" and both chunks with their heads, but not FORM and this
    // size field. For 4410 samples that is 4 + 26 + 8836 = 8866.
    be32(out, static_cast<std::uint32_t>(4 + comm.size() + ssnd.size()));
    return out + "AIFF" + comm + ssnd;
}

std::vector<unsigned char> bytesOf(const std::string& s) {
    // Copied by iterators, so zero bytes inside the file survive.
    return {s.begin(), s.end()};
}

TEST_F(AudioMixerTest, EveryKindOfFileDecodesToItsOwnLength) {
    mixer->open(true);
    WavBytes padded = steady(1, 44100, {5}, 4410);
    // The chunk is eleven bytes long. RIFF pads odd chunks to an even length, so a reader that
    // forgets the extra byte looks for the samples in the wrong place.
    padded.extra = {{"LIST", "INFOISFTabc"}};
    WavBytes eightBit;
    eightBit.bits = 8;
    // One byte per sample: 4410 of them have to last the tenth of a second expected below.
    eightBit.rawData = std::string(4410, '\x90');
    // The lengths are worked out by hand as frames divided by rate. The "another rate" row has
    // 22050 frames at 22050 Hz, one second; read as 44100 Hz it would last half of that.
    const struct {
        const char* what;
        std::string bytes;
        double seconds;
    } cases[] = {
        // Our own kind, copied straight in.
        {"mono", steady(1, 44100, {100}, 22050).file(), 0.5},
        {"stereo", steady(2, 44100, {100, -100}, 4410).file(), 0.1},
        {"odd chunk before the samples", padded.file(), 0.1},
        {"one frame", steady(1, 44100, {7}, 1).file(), 1.0 / 44100},
        // The rest through the mixer's own decoders.
        {"another rate", steady(1, 22050, {100}, 22050).file(), 1.0},
        {"8-bit", eightBit.file(), 0.1},
        {"bytes after the end", steady(1, 44100, {100}, 4410).file() + "trailing", 0.1},
        {"AIFF", aiff(std::vector<std::int16_t>(4410, 300)), 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sound = mixer->decode(bytesOf(c.bytes));
        ASSERT_NE(sound, nullptr);
        // Two milliseconds are about 88 frames at 44100 Hz, room for rounding in a conversion. For
        // the one-frame sound this mainly shows that it decodes at all.
        EXPECT_NEAR(sound->duration(), c.seconds, 0.002);
    }
}

TEST_F(AudioMixerTest, CopiedSamplesReachTheOutputUnchangedOnTheirChannels) {
    const auto capture = scratch.file("heard.raw");
    openCapturing(capture);
    ASSERT_TRUE(mixer->isOpen());

    // A mono sound goes to both sides, a stereo one keeps its sides: together 4000 left, 1000 right.
    const auto mono = mixer->decode(steady(1, 44100, {3000}, 44100).bytes());
    const auto stereo = mixer->decode(steady(2, 44100, {1000, -2000}, 44100).bytes());
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(stereo, nullptr);
    mixer->play(mono, 1.0f, false);
    mixer->play(stereo, 1.0f, false);
    // Both sounds last a second, so neither ends before the output is closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    mixer.reset(); // closes the output and flushes the file

    const auto heard = ScratchDir::read(capture);
    // Puts a little-endian sample together from the byte at `i` and the one after it; the loop
    // below keeps both inside the data.
    auto sample = [&](std::size_t i) {
        return static_cast<std::int16_t>(static_cast<unsigned char>(heard[i]) |
                                         (static_cast<unsigned char>(heard[i + 1]) << 8));
    };
    // Silent frames, such as those before the start, count as neither. A frame with just one of
    // the two sounds counts as `other`, so they have to begin and stay together.
    std::size_t exact = 0;
    std::size_t other = 0;
    for (std::size_t i = 0; i + 3 < heard.size(); i += 4) {
        const auto left = sample(i);
        const auto right = sample(i + 2);
        if (left == 4000 && right == 1000)
            ++exact;
        else if (left != 0 || right != 0)
            ++other;
    }
    // At least a tenth of a second of the 0.4 played has to be the exact sum.
    EXPECT_GT(exact, 44100u / 10);
    EXPECT_EQ(other, 0u);
}

TEST_F(AudioMixerTest, TheUsersOwnFilesOfAnyKindReplaceTheBuiltInOnes) {
    // Half a second of AIFF: the extension differs from the built-in correct.wav, and the name
    // alone decides what is replaced.
    ScratchDir::write(user("correct.aiff"), aiff(std::vector<std::int16_t>(22050, 300)));
    ScratchDir::write(user("hint.wav"), steady(2, 44100, {1, 2}, 44100 * 2).file());
    // Looks like a WAV file, but its format chunk is cut short.
    ScratchDir::write(user("tick.wav"), WavBytes::riff(WavBytes::chunk("fmt ", "\1\0")));

    Audio audio(mixer);
    EXPECT_EQ(audio.resolve("correct"), user("correct.aiff"));
    EXPECT_EQ(audio.resolve("hint"), user("hint.wav"));
    EXPECT_EQ(audio.resolve("tick"), Paths::resource("sounds/tick.wav"));
    // The two good files must not be listed along with the damaged one.
    EXPECT_EQ(audio.brokenOverrides(), std::vector<std::string>{"tick.wav"});

    audio.loadEffects();
    // A built-in effect without a user file shows that loading got through; the lengths are asked
    // for after that.
    EXPECT_TRUE(pumpUntil([&] { return audio.hasCached("menu_move"); }));
    EXPECT_NEAR(audio.duration("correct"), 0.5, 0.002);
    // Two seconds of frames at 44100 Hz, far from what rounding could explain, so this is the
    // user's file.
    EXPECT_NEAR(audio.duration("hint"), 2.0, 0.002);
}

TEST_F(AudioMixerTest, BytesThatAreNotAudioDecodeToNothing) {
    mixer->open(true);
    // Nothing at all, plain text, and a bare RIFF head without any chunk. The last has its length
    // given because of the zero bytes in it.
    for (std::string bytes :
         {std::string(), std::string("not audio"), std::string("RIFF\x04\0\0\0WAVE", 12)}) {
        // The size tells the cases apart (0, 9 and 12) without printing raw bytes.
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(mixer->decode(std::vector<unsigned char>(bytes.begin(), bytes.end())), nullptr);
    }
}

// The device closes once all is quiet and opens again for the next decode or
// sound; what plays after the quiet is heard whole, from its first frame.
TEST_F(AudioMixerTest, AfterAQuietSpellTheDeviceIsClosedAndTheNextSoundStillPlaysWhole) {
    mixer = std::make_shared<SdlAudioBackend>(0.2);
    std::vector<platform::Voice> ended;
    // The handler belongs to the mixer, so the one made just above needs its own.
    mixer->setFinishedHandler([&](platform::Voice v) { ended.push_back(v); });
    const auto capture = scratch.file("heard.raw");
    // The reopened device writes to the same file, from its start.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    // openCapturing won't do here: it sets the driver back to "dummy" after the first opening, and
    // the reopened device would then write nothing to the file.
    mixer->open(false);
    ASSERT_TRUE(mixer->isOpen());
    EXPECT_TRUE(mixer->deviceRunning());
    // The delayed checks run on the test's clock, moved on with the real one.
    auto settle = [&](auto done) {
        // At most 250 rounds of 20 ms: five seconds on the test's clock and about the same in real
        // time, which the mixer needs to play anything.
        for (int i = 0; i < 250; ++i) {
            queue->advance(0.02);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    // The device closes even though nothing has been played yet.
    EXPECT_TRUE(settle([&] { return !mixer->deviceRunning(); }));

    const auto sound = mixer->decode(steady(1, 44100, {1234}, 4410).bytes());
    ASSERT_NE(sound, nullptr);
    // Decoding may have opened the device again. Waiting for it to close makes sure that the play
    // below starts from a closed one.
    EXPECT_TRUE(settle([&] { return !mixer->deviceRunning(); }));

    const auto voice = mixer->play(sound, 1.0f, false);
    ASSERT_NE(voice, 0u);
    // Checked without running the queue: play() itself opens the device.
    EXPECT_TRUE(mixer->deviceRunning());
    EXPECT_TRUE(settle([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<platform::Voice>{voice});
    EXPECT_TRUE(settle([&] { return !mixer->deviceRunning(); }));
    mixer.reset();
    // Set back only now that the mixer is gone, as any opening before this point had to go to the
    // file.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");

    const auto heard = ScratchDir::read(capture);
    std::size_t whole = 0, other = 0;
    for (std::size_t i = 0; i + 3 < heard.size(); i += 4) {
        const auto left = static_cast<std::int16_t>(static_cast<unsigned char>(heard[i]) |
                                                    (static_cast<unsigned char>(heard[i + 1]) << 8));
        const auto right = static_cast<std::int16_t>(static_cast<unsigned char>(heard[i + 2]) |
                                                     (static_cast<unsigned char>(heard[i + 3]) << 8));
        if (left == 1234 && right == 1234)
            ++whole;
        else if (left != 0 || right != 0)
            ++other;
    }
    // All 4410 frames of the sound, a tenth of a second, with none lost while the device was
    // starting or closing.
    EXPECT_EQ(whole, 4410u);
    // No frame may be altered either: a ramp at the start or end would show up here.
    EXPECT_EQ(other, 0u);
}

TEST_F(AudioMixerTest, ASilentRunOpensOnlyTheSilentOutput) {
    // A static flag that outlives this test, so it is set back at the end; otherwise later tests
    // in the same process would be silent too. The checks in between are EXPECT and not ASSERT, so
    // a failing one doesn't skip that.
    Audio::silent = true;
    Audio audio(mixer);
    EXPECT_TRUE(audio.decodes("tick"));
    EXPECT_TRUE(mixer->isSilentOutput());
    audio.play("tick");
    // In a silent run play() starts no voice, although the sound itself decodes.
    EXPECT_TRUE(audio.playing().empty());
    Audio::silent = false;
}

} // namespace
