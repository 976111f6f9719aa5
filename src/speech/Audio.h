#pragma once

#include "platform/AudioBackend.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Settings;

// The one sound player: effects, the looping music bed and the Sound Test's
// previews. A sound is named; its file is the user's own from the sounds folder
// in the data folder when that plays, else the built-in one.
class Audio {
public:
    // One start of a sound, as the player keeps it.
    struct Player {
        platform::Voice voice = 0;
        std::shared_ptr<const platform::DecodedSound> sound;
    };
    using PlayerRef = std::shared_ptr<Player>;

    // A row of the Sound Test.
    struct SoundTestRow {
        std::string name;
        std::string label;
        bool isMusic = false;
        bool user = false;
        bool operator==(const SoundTestRow&) const = default;
    };

    static constexpr std::array<std::string_view, 56> effects{"menu_move",
                                                              "menu_select",
                                                              "menu_back",
                                                              "correct",
                                                              "wrong",
                                                              "tick",
                                                              "game_start",
                                                              "game_over",
                                                              "high_score",
                                                              "level_up",
                                                              "letter_type",
                                                              "letter_delete",
                                                              "countdown",
                                                              "countdown_go",
                                                              "hint",
                                                              "streak_3",
                                                              "streak_5",
                                                              "streak_10",
                                                              "streak_19",
                                                              "streak_20",
                                                              "streak_lost",
                                                              "achievement_unlock",
                                                              "achievement_rare",
                                                              "lookup_start",
                                                              "lookup_found",
                                                              "lookup_not_found",
                                                              "browse_enter",
                                                              "browse_exit",
                                                              "practice_start",
                                                              "practice_complete",
                                                              "word_mastered",
                                                              "quick_play",
                                                              "dice_roll",
                                                              "lesson_perfect",
                                                              "lesson_good",
                                                              "lesson_complete",
                                                              "wpm_milestone",
                                                              "section_complete",
                                                              "chain_grow",
                                                              "chain_5",
                                                              "chain_10",
                                                              "chain_break",
                                                              "hangman_correct",
                                                              "hangman_wrong",
                                                              "hangman_win",
                                                              "hangman_lose",
                                                              "spell_fast",
                                                              "time_warning",
                                                              "time_critical",
                                                              "session_30min",
                                                              "session_60min",
                                                              "online",
                                                              "offline",
                                                              "victory_fanfare",
                                                              "tv_welcome_logo",
                                                              "tv_goodbye_logo"};
    static constexpr std::array<std::string_view, 9> musicBeds{
        "menu_music",  "scramble_music", "hangman_music",     "speed_spell_music", "category_music",
        "chain_music", "lesson_music",   "typing_test_music", "journal_music"};
    // Extensions accepted in the user's sounds folder, in the order they are tried.
    static constexpr std::array<std::string_view, 7> overrideExtensions{"ogg", "m4a",  "mp3", "flac",
                                                                        "aif", "aiff", "wav"};

    // While set nothing plays; a bed's name is still remembered. Set before the
    // first sound, it also keeps the player from opening a sound device at all.
    static std::atomic<bool> silent;

    static Audio& shared();

    // The shared player starts with an output that records and plays nothing,
    // until the desktop installs the real one with use().
    explicit Audio(std::shared_ptr<platform::AudioBackend> backend);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    void use(std::shared_ptr<platform::AudioBackend> backend);
    // The settings are read at each use. Until the application points this at
    // its own, the defaults apply.
    void useSettings(std::function<const Settings&()> source);
    const Settings& settings() const;
    platform::AudioBackend& backend() const { return *shared_->backend; }

    // The user's files above these sizes are refused unread: an effect is
    // decoded into memory whole, a bed is streamed from its file.
    static constexpr std::uintmax_t largestEffectFile = std::uintmax_t{16} << 20;
    static constexpr std::uintmax_t largestBedFile = std::uintmax_t{1} << 30;

    // Effects. resolve() may open the user's files to see whether they play:
    // the running program calls it off the main thread only.
    std::optional<std::string> resolve(std::string_view name);
    // Every effect not read yet, decoded in the background; completion on the main queue.
    void loadEffects(std::function<void()> completion = {});
    // One effect alone (the launch's title sound), opening the output first:
    // decoded in the background, then kept; completion on the main queue.
    void loadEffect(std::string_view name, std::function<void()> completion);
    void play(std::string_view name, float volume = 1.0f);
    bool effectsAudible() const;
    void stop(std::string_view name);
    void applyEffectsVolume();
    double duration(std::string_view name);
    bool decodes(std::string_view name);
    float effectsGain() const;
    // The output reports a voice that ended.
    void audioPlayerDidFinishPlaying(platform::Voice voice);

    // File names in the user's sounds folder that did not open as audio, each once.
    std::vector<std::string> brokenOverrides() const;
    // The sentence the start-up flow shows about them; none when there are none.
    std::optional<std::string> brokenOverridesSentence() const;

    // Music and previews.
    void playMusic(std::string_view name);
    void stopMusic(bool fade = true);
    void applyMusicVolume();
    void musicSettingChanged();
    std::vector<SoundTestRow> soundTestList();
    void previewSound(std::string_view name);
    void stopPreview();
    float musicGain() const;

    // What the player holds, for the self-test and tests.
    const std::vector<PlayerRef>& playing() const { return playing_; }
    const std::map<std::string, std::vector<PlayerRef>, std::less<>>& named() const { return named_; }
    const PlayerRef& music() const { return music_; }
    const std::optional<std::string>& currentMusic() const { return currentMusic_; }
    const PlayerRef& preview() const { return preview_; }
    bool hasCached(std::string_view name) const { return data_.contains(name); }
    // How often the user's sounds folder has been listed.
    int folderListings() const;

    // The label the Sound Test shows for a sound name: "tv_welcome_logo" -> "Tv Welcome Logo".
    static std::string label(std::string_view name);

private:
    // How a sound is played: an effect is decoded into memory, a bed (or a
    // preview of a file the program does not use) is streamed from its file.
    enum class Kind { effect, stream };
    // Whether finding a sound may open the user's files to test them, or only
    // uses what earlier tests found (the main thread's way).
    enum class Lookup { test, known };

    // The user's sounds folder as last listed.
    struct UserFolder;
    struct FolderStamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long seconds = 0, nanoseconds = 0;
        bool operator==(const FolderStamp&) const = default;
    };

    // What the background work shares with the player; it outlives either.
    struct Shared {
        std::shared_ptr<platform::AudioBackend> backend;
        std::mutex decodeLock; // decodeChecked and brokenOverrides
        std::map<std::string, bool> decodeChecked;
        std::vector<std::string> brokenOverrides;
        std::mutex folderLock; // the listing
        std::shared_ptr<const UserFolder> folder;
        FolderStamp stamp;
        double listedAt = 0;
        bool mayHaveMissed = false; // listed in the same moment the folder changed
        int listings = 0;
    };

    // A sound's file; `sound` holds it when testing it already read it.
    struct Found {
        std::string path;
        bool user = false;
        std::shared_ptr<const platform::DecodedSound> sound;
    };

    // Beds stream; every other name is an effect, except for previews (previewSound()).
    static Kind kindOf(std::string_view name);
    static std::shared_ptr<const UserFolder> listing(Shared& shared, bool fresh);
    // With Lookup::known, the user's files not tested yet are passed over and
    // noted in `untested`.
    using Untested = std::vector<std::pair<std::string, Kind>>;
    static std::optional<Found> find(Shared& shared, std::string_view name, Kind kind, Lookup lookup,
                                     Untested* untested = nullptr);
    static std::optional<bool> knownVerdict(Shared& shared, const std::string& path);
    // Tests a user's file once per run, refusing it unread when it is too large.
    static bool userFilePlays(Shared& shared, const std::string& path, Kind kind,
                              std::shared_ptr<const platform::DecodedSound>* opened = nullptr);
    // With `scratch`, the file is read into that memory, so a run of decodes reuses it.
    static std::shared_ptr<const platform::DecodedSound>
    decodeFile(Shared& shared, const std::string& path, std::vector<unsigned char>* scratch = nullptr);
    static std::shared_ptr<const platform::DecodedSound> openFile(Shared& shared, const Found& found,
                                                                  Kind kind);
    platform::AudioBackend& output();
    PlayerRef start(const std::shared_ptr<const platform::DecodedSound>& sound, float volume, bool loop);
    void startBed(const std::string& name);
    void startEffect(const std::string& name, const std::shared_ptr<const platform::DecodedSound>& sound,
                     float volume);
    void testLater(Untested files);
    void startPreview(const std::shared_ptr<const platform::DecodedSound>& sound, bool music);
    void listen();

    std::shared_ptr<Shared> shared_;
    std::function<const Settings&()> settingsSource_;
    std::map<std::string, std::shared_ptr<const platform::DecodedSound>, std::less<>> data_;
    std::set<std::string, std::less<>> readAlone_;
    std::vector<PlayerRef> playing_;
    std::map<std::string, std::vector<PlayerRef>, std::less<>> named_;
    PlayerRef music_;
    std::optional<std::string> currentMusic_;
    PlayerRef preview_;
    // Beds and previews are opened in the background; a newer request, or a
    // stop, makes an older one's result be dropped.
    std::uint64_t musicRequest_ = 0;
    bool musicOpening_ = false;
    std::uint64_t previewRequest_ = 0;
    // Delayed work holds this weakly: it does nothing once the player is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
