#include "speech/Audio.h"

#include "data/Paths.h"
#include "data/Settings.h"
#include "data/Unicode.h"
#include "platform/Dispatch.h"
#include "platform/RecordingAudioBackend.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

std::atomic<bool> Audio::silent{false};

namespace {

constexpr double musicFadeIn = 0.3;
constexpr double musicFadeOut = 0.5;
constexpr double musicStopAfter = 0.55;
constexpr double bedPreviewSeconds = 8.0;
constexpr double bedPreviewFade = 0.5;
constexpr float quietestPreview = 0.3f;

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Reads the whole file into `bytes`, reusing its memory.
bool readInto(const std::string& path, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::error_code ec;
    if (const auto size = fs::file_size(path, ec); !ec && size > 0 && size < (std::uintmax_t{1} << 31)) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    // Whatever is left follows: a file that grew meanwhile, or one without a size.
    if (in)
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool isBed(std::string_view name) {
    return std::find(Audio::musicBeds.begin(), Audio::musicBeds.end(), name) != Audio::musicBeds.end();
}

// Case is ignored, as the lookup of the user's files ignores it.
bool isBuiltInName(const std::string& name) {
    const std::string folded = Unicode::lower(name);
    return isBed(folded) ||
           std::find(Audio::effects.begin(), Audio::effects.end(), folded) != Audio::effects.end();
}

} // namespace

Audio& Audio::shared() {
    // Never destroyed: sounds may still be finishing on the mixer's thread at exit.
    static Audio* instance = new Audio(std::make_shared<platform::RecordingAudioBackend>());
    return *instance;
}

Audio::Audio(std::shared_ptr<platform::AudioBackend> backend)
    : shared_(std::make_shared<Shared>()) {
    shared_->backend = std::move(backend);
    listen();
}

Audio::~Audio() {
    shared_->backend->setFinishedHandler(nullptr);
}

void Audio::use(std::shared_ptr<platform::AudioBackend> backend) {
    // Decoded sounds belong to the output that decoded them: start afresh.
    if (music_)
        shared_->backend->stop(music_->voice);
    if (preview_)
        shared_->backend->stop(preview_->voice);
    for (const auto& p : playing_)
        shared_->backend->stop(p->voice);
    shared_->backend->setFinishedHandler(nullptr);
    music_.reset();
    preview_.reset();
    playing_.clear();
    named_.clear();
    data_.clear();
    readAlone_.clear();
    ++musicRequest_;
    ++previewRequest_;
    musicOpening_ = false;
    shared_ = std::make_shared<Shared>();
    shared_->backend = std::move(backend);
    listen();
}

void Audio::listen() {
    std::weak_ptr<bool> alive = alive_;
    shared_->backend->setFinishedHandler([this, alive](platform::Voice voice) {
        if (alive.lock())
            audioPlayerDidFinishPlaying(voice);
    });
}

void Audio::useSettings(std::function<const Settings&()> source) {
    settingsSource_ = std::move(source);
}

const Settings& Audio::settings() const {
    static const Settings defaults;
    return settingsSource_ ? settingsSource_() : defaults;
}

platform::AudioBackend& Audio::output() {
    shared_->backend->open(silent);
    return *shared_->backend;
}

// --- Finding files -------------------------------------------------------------

std::optional<std::string> Audio::resolve(std::string_view name) {
    const auto found = find(*shared_, name, kindOf(name), Lookup::test);
    return found ? std::optional(found->path) : std::nullopt;
}

Audio::Kind Audio::kindOf(std::string_view name) {
    return isBed(name) ? Kind::stream : Kind::effect;
}

// The regular files of the user's sounds folder, by name and by name in lower
// case. People copy in files called "Correct.OGG" and expect them to work, as
// they would on a file system that ignores case.
struct Audio::UserFolder {
    fs::path folder;
    std::set<std::string> names;
    std::map<std::string, std::string> folded;

    explicit UserFolder(fs::path path, bool exists)
        : folder(std::move(path)) {
        std::error_code ec;
        if (exists)
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file(ec))
                    names.insert(it->path().filename().string());
        for (const auto& name : names) // sorted, so the first spelling wins
            folded.emplace(Unicode::lower(name), name);
    }

    std::optional<std::string> find(const std::string& file) const {
        if (names.contains(file))
            return (folder / file).string();
        if (auto it = folded.find(Unicode::lower(file)); it != folded.end())
            return (folder / it->second).string();
        return std::nullopt;
    }
};

std::shared_ptr<const Audio::UserFolder> Audio::listing(Shared& shared, bool fresh) {
    // A folder of thousands of files is listed once, and again only when its
    // time stamp says that it changed (or the Sound Test shows it).
    const std::string path = Paths::soundsDir();
    FolderStamp stamp;
    if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        stamp = {true, st.st_dev, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::lock_guard lock(shared.folderLock);
    const bool due = fresh || !shared.folder || shared.folder->folder != fs::path(path) ||
                     !(stamp == shared.stamp) || (shared.mayHaveMissed && now - shared.listedAt >= 1.0);
    if (!due)
        return shared.folder;
    shared.folder = std::make_shared<const UserFolder>(path, stamp.exists);
    shared.stamp = stamp;
    shared.listedAt = now;
    ++shared.listings;
    // A file added in the same moment as the listing may leave the folder's
    // time stamp as it was: a listing that close to a change is made again.
    const double changed = static_cast<double>(stamp.seconds) + static_cast<double>(stamp.nanoseconds) / 1e9;
    shared.mayHaveMissed = stamp.exists && now - changed < 1.0;
    return shared.folder;
}

int Audio::folderListings() const {
    std::lock_guard lock(shared_->folderLock);
    return shared_->listings;
}

std::optional<Audio::Found> Audio::find(Shared& shared, std::string_view name, Kind kind, Lookup lookup,
                                        Untested* untested) {
    // A sound name is a file name, never a way out of the sounds folders.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return std::nullopt;
    const fs::path asPath{std::string(name)};
    const std::string base = asPath.has_extension() ? asPath.stem().string() : std::string(name);

    auto tryUser = [&](const std::optional<std::string>& candidate) -> std::optional<Found> {
        if (!candidate)
            return std::nullopt;
        if (lookup == Lookup::known) {
            const auto verdict = knownVerdict(shared, *candidate);
            if (!verdict && untested)
                untested->emplace_back(*candidate, kind);
            return verdict.value_or(false) ? std::optional(Found{*candidate, true, nullptr}) : std::nullopt;
        }
        std::shared_ptr<const platform::DecodedSound> opened;
        if (userFilePlays(shared, *candidate, kind, &opened))
            return Found{*candidate, true, std::move(opened)};
        return std::nullopt;
    };
    if (const auto user = listing(shared, false); !user->names.empty()) {
        if (name.find('.') != std::string_view::npos)
            if (auto exact = tryUser(user->find(std::string(name))))
                return exact;
        for (auto extension : overrideExtensions)
            if (auto found = tryUser(user->find(base + "." + std::string(extension))))
                return found;
    }

    const fs::path builtIn = Paths::resource("sounds");
    for (const char* suffix : {".m4a", ".wav", ".ogg"}) {
        const auto candidate = builtIn / (base + suffix);
        if (isRegularFile(candidate))
            return Found{candidate.string(), false, nullptr};
    }
    if (const auto exact = builtIn / asPath; isRegularFile(exact))
        return Found{exact.string(), false, nullptr};
    return std::nullopt;
}

std::optional<bool> Audio::knownVerdict(Shared& shared, const std::string& path) {
    std::lock_guard lock(shared.decodeLock);
    if (auto it = shared.decodeChecked.find(path); it != shared.decodeChecked.end())
        return it->second;
    return std::nullopt;
}

bool Audio::userFilePlays(Shared& shared, const std::string& path, Kind kind,
                          std::shared_ptr<const platform::DecodedSound>* opened) {
    std::lock_guard lock(shared.decodeLock);
    if (auto it = shared.decodeChecked.find(path); it != shared.decodeChecked.end())
        return it->second;
    // A file far larger than any sound of its kind is refused without being
    // read: a stray film or disk image must not hold the program.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    const auto largest = kind == Kind::effect ? largestEffectFile : largestBedFile;
    std::shared_ptr<const platform::DecodedSound> sound;
    if (!ec && size <= largest) {
        if (kind == Kind::effect) {
            sound = decodeFile(shared, path);
        } else {
            shared.backend->open(silent);
            sound = shared.backend->openStream(path);
        }
    }
    // A stream whose format cannot tell its length still plays.
    const bool plays = sound && (kind == Kind::stream ? sound->duration() != 0 : sound->duration() > 0);
    shared.decodeChecked[path] = plays;
    if (!plays) {
        const std::string file = fs::path(path).filename().string();
        if (std::find(shared.brokenOverrides.begin(), shared.brokenOverrides.end(), file) ==
            shared.brokenOverrides.end())
            shared.brokenOverrides.push_back(file);
    } else if (opened) {
        *opened = std::move(sound);
    }
    return plays;
}

std::shared_ptr<const platform::DecodedSound> Audio::decodeFile(Shared& shared, const std::string& path,
                                                                std::vector<unsigned char>* scratch) {
    std::vector<unsigned char> own;
    std::vector<unsigned char>& bytes = scratch ? *scratch : own;
    if (!readInto(path, bytes))
        return nullptr;
    shared.backend->open(silent);
    return shared.backend->decode(bytes);
}

std::shared_ptr<const platform::DecodedSound> Audio::openFile(Shared& shared, const Found& found, Kind kind) {
    if (found.sound)
        return found.sound;
    if (kind == Kind::effect)
        return decodeFile(shared, found.path);
    shared.backend->open(silent);
    return shared.backend->openStream(found.path);
}

void Audio::testLater(Untested files) {
    if (files.empty())
        return;
    auto shared = shared_;
    Dispatch::toGlobal([shared, files = std::move(files)] {
        for (const auto& [path, kind] : files)
            userFilePlays(*shared, path, kind);
    });
}

std::vector<std::string> Audio::brokenOverrides() const {
    std::lock_guard lock(shared_->decodeLock);
    return shared_->brokenOverrides;
}

std::optional<std::string> Audio::brokenOverridesSentence() const {
    const auto names = brokenOverrides();
    if (names.empty())
        return std::nullopt;
    std::string sentence =
        "These sounds in your sounds folder could not be played, so the built-in ones are used: ";
    for (std::size_t i = 0; i < names.size(); ++i)
        sentence += (i ? ", " : "") + names[i];
    return sentence + ".";
}

// --- Effects -------------------------------------------------------------------

void Audio::loadEffect(std::string_view name, std::function<void()> completion) {
    auto shared = shared_;
    std::weak_ptr<bool> alive = alive_;
    Dispatch::toGlobal([this, shared, alive, key = std::string(name), completion = std::move(completion)] {
        shared->backend->open(silent);
        std::shared_ptr<const platform::DecodedSound> sound;
        if (const auto found = find(*shared, key, Kind::effect, Lookup::test))
            sound = found->sound ? found->sound : decodeFile(*shared, found->path);
        Dispatch::toMain([this, shared, alive, key, sound, completion] {
            if (alive.lock() && shared_ == shared && sound) {
                data_.insert_or_assign(key, sound);
                readAlone_.insert(key);
            }
            if (completion)
                completion();
        });
    });
}

void Audio::loadEffects(std::function<void()> completion) {
    auto shared = shared_;
    std::weak_ptr<bool> alive = alive_;
    // Read on its own already, the user's file tested as here (the title's
    // sound at launch): not decoded twice.
    const std::set<std::string, std::less<>> held = readAlone_;
    // The output opens on the worker too: opening a sound device can take a
    // while, and nothing needs it before the first sound.
    Dispatch::toGlobal(
        [this, shared, alive, held = std::move(held), completion = std::move(completion)]() mutable {
            shared->backend->open(silent);
            listing(*shared, true);
            // Names are found in table order, so the user's broken files are
            // reported in that order; the decoding is then shared among a few
            // threads. A user's file was decoded already when it was tested.
            std::vector<std::optional<Found>> found;
            found.reserve(effects.size());
            for (auto name : effects) {
                auto f = find(*shared, name, Kind::effect, Lookup::test);
                found.push_back(held.contains(name) ? std::nullopt : std::move(f));
            }
            // The user's beds are tested now too, so the start-up hears of a broken one.
            for (auto name : musicBeds)
                find(*shared, name, Kind::stream, Lookup::test);
            std::vector<std::shared_ptr<const platform::DecodedSound>> sounds(effects.size());
            std::atomic<std::size_t> next{0};
            auto decodeSome = [&] {
                // Each thread reads its files into the same memory, which grows to
                // the largest of them and is faulted in only once.
                std::vector<unsigned char> scratch;
                for (std::size_t i; (i = next.fetch_add(1)) < found.size();)
                    if (found[i])
                        sounds[i] =
                            found[i]->sound ? found[i]->sound : decodeFile(*shared, found[i]->path, &scratch);
            };
            std::vector<std::thread> helpers;
            const unsigned cores = std::thread::hardware_concurrency();
            for (unsigned k = 1; k < std::clamp(cores, 1u, 4u); ++k) {
                try {
                    helpers.emplace_back(decodeSome);
                } catch (const std::system_error&) {
                    break; // fewer threads only take longer
                }
            }
            decodeSome();
            for (auto& helper : helpers)
                helper.join();

            std::map<std::string, std::shared_ptr<const platform::DecodedSound>, std::less<>> cache;
            for (std::size_t i = 0; i < effects.size(); ++i)
                if (sounds[i])
                    cache.emplace(std::string(effects[i]), std::move(sounds[i]));
            Dispatch::toMain([this, shared, alive, cache = std::move(cache),
                              completion = std::move(completion)]() mutable {
                // Sounds decoded for an output that has since been replaced are no use.
                if (alive.lock() && shared_ == shared)
                    for (auto& [name, sound] : cache)
                        data_.insert_or_assign(name, std::move(sound));
                if (completion)
                    completion();
            });
        });
}

bool Audio::effectsAudible() const {
    const auto& s = settings();
    return !silent && s.soundEnabled && static_cast<float>(s.soundVolume) / 100.0f > 0.0f;
}

float Audio::effectsGain() const {
    const auto& s = settings();
    return s.soundEnabled ? std::clamp(static_cast<float>(s.soundVolume) / 100.0f, 0.0f, 1.0f) : 0.0f;
}

Audio::PlayerRef Audio::start(const std::shared_ptr<const platform::DecodedSound>& sound, float volume,
                              bool loop) {
    const auto voice = output().play(sound, std::clamp(volume, 0.0f, 1.0f), loop);
    if (voice == 0)
        return nullptr;
    return std::make_shared<Player>(Player{voice, sound});
}

void Audio::play(std::string_view name, float volume) {
    if (!effectsAudible())
        return;
    if (auto it = data_.find(name); it != data_.end()) {
        startEffect(std::string(name), it->second, volume);
        return;
    }
    Untested untested;
    const auto found = find(*shared_, name, Kind::effect, Lookup::known, &untested);
    testLater(std::move(untested));
    if (!found)
        return;
    if (!found->user) {
        const auto sound = decodeFile(*shared_, found->path);
        if (!sound)
            return;
        data_.emplace(std::string(name), sound);
        startEffect(std::string(name), sound, volume);
        return;
    }
    // The user's file is read on a worker, never on the main thread; it plays once it is there.
    auto shared = shared_;
    std::weak_ptr<bool> alive = alive_;
    Dispatch::toGlobal([this, shared, alive, key = std::string(name), path = found->path, volume] {
        auto sound = decodeFile(*shared, path);
        Dispatch::toMain([this, shared, alive, key, sound, volume] {
            if (!alive.lock() || shared_ != shared || !sound)
                return;
            data_.emplace(key, sound);
            if (effectsAudible())
                startEffect(key, sound, volume);
        });
    });
}

void Audio::startEffect(const std::string& name, const std::shared_ptr<const platform::DecodedSound>& sound,
                        float volume) {
    auto player = start(sound, effectsGain() * volume, false);
    if (!player)
        return;
    playing_.push_back(player);
    named_[name].push_back(player);
}

void Audio::stop(std::string_view name) {
    auto& list = named_[std::string(name)];
    for (const auto& p : list)
        output().stop(p->voice);
    list.clear();
}

void Audio::applyEffectsVolume() {
    const float gain = effectsGain();
    for (const auto& p : playing_)
        output().fade(p->voice, gain, 0);
}

double Audio::duration(std::string_view name) {
    if (auto it = data_.find(name); it != data_.end() && it->second)
        return it->second->duration();
    // Only the program's own files are opened here; a user's file is known
    // by its length once it has been read in the background.
    const Kind kind = kindOf(name);
    const auto found = find(*shared_, name, kind, Lookup::known);
    if (!found || found->user)
        return 0;
    const auto sound = openFile(*shared_, *found, kind);
    return sound ? std::max(sound->duration(), 0.0) : 0;
}

bool Audio::decodes(std::string_view name) {
    const Kind kind = kindOf(name);
    const auto found = find(*shared_, name, kind, Lookup::test);
    if (!found)
        return false;
    const auto sound = openFile(*shared_, *found, kind);
    return sound && (kind == Kind::stream ? sound->duration() != 0 : sound->duration() > 0);
}

void Audio::audioPlayerDidFinishPlaying(platform::Voice voice) {
    auto same = [voice](const PlayerRef& p) { return p->voice == voice; };
    std::erase_if(playing_, same);
    for (auto& [name, list] : named_)
        std::erase_if(list, same);
}

// --- Music and previews --------------------------------------------------------

float Audio::musicGain() const {
    return std::clamp(static_cast<float>(settings().musicVolume) / 100.0f, 0.0f, 1.0f);
}

void Audio::playMusic(std::string_view name) {
    if (silent) {
        currentMusic_ = std::string(name);
        return;
    }
    if (currentMusic_ == name && (musicOpening_ || (music_ && output().isPlaying(music_->voice))))
        return;
    currentMusic_.reset();
    ++musicRequest_;
    musicOpening_ = false;
    if (auto old = std::exchange(music_, nullptr))
        output().stop(old->voice);
    currentMusic_ = std::string(name);
    if (!settings().musicEnabled)
        return;
    startBed(*currentMusic_);
}

void Audio::startBed(const std::string& name) {
    // The bed's file is found and opened on a worker: a user's file is never
    // read on the main thread, and "Music enabled." follows at once.
    const auto request = ++musicRequest_;
    musicOpening_ = true;
    auto shared = shared_;
    std::weak_ptr<bool> alive = alive_;
    Dispatch::toGlobal([this, shared, alive, name, request] {
        std::shared_ptr<const platform::DecodedSound> stream;
        if (const auto found = find(*shared, name, Kind::stream, Lookup::test))
            stream = openFile(*shared, *found, Kind::stream);
        Dispatch::toMain([this, shared, alive, name, request, stream] {
            if (!alive.lock() || shared_ != shared || request != musicRequest_)
                return;
            musicOpening_ = false;
            if (!stream || silent || !settings().musicEnabled || currentMusic_ != name)
                return;
            auto player = start(stream, 0.0f, true);
            if (!player)
                return;
            output().fade(player->voice, musicGain(), musicFadeIn);
            music_ = std::move(player);
        });
    });
}

void Audio::stopMusic(bool fade) {
    currentMusic_.reset();
    ++musicRequest_;
    musicOpening_ = false;
    auto old = std::exchange(music_, nullptr);
    if (!old)
        return;
    if (!fade) {
        output().stop(old->voice);
        return;
    }
    // Forgotten at once, so the next bed can start while this one fades.
    output().fade(old->voice, 0.0f, musicFadeOut);
    Dispatch::after(musicStopAfter, [backend = shared_->backend, old] { backend->stop(old->voice); });
}

void Audio::applyMusicVolume() {
    if (music_)
        output().fade(music_->voice, musicGain(), 0);
}

void Audio::musicSettingChanged() {
    if (settings().musicEnabled) {
        if (currentMusic_) {
            const std::string name = *std::exchange(currentMusic_, std::nullopt);
            playMusic(name);
        }
        return;
    }
    ++musicRequest_;
    musicOpening_ = false;
    if (auto old = std::exchange(music_, nullptr))
        output().stop(old->voice);
}

std::string Audio::label(std::string_view name) {
    // Capitalised word by word, a word running to the next space: each word's
    // first character upper-cased and the rest lower-cased ("Session 30min", "My-song").
    std::string spaced(name);
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    std::string out;
    std::size_t at = 0;
    while (at < spaced.size()) {
        const std::size_t space = spaced.find(' ', at);
        const std::size_t end = space == std::string::npos ? spaced.size() : space;
        if (end > at) {
            const std::string word = spaced.substr(at, end - at);
            // The first character may take more than one byte.
            std::size_t first = 1;
            while (first < word.size() && (static_cast<unsigned char>(word[first]) & 0xC0) == 0x80)
                ++first;
            out += Unicode::upper(word.substr(0, first)) + Unicode::lower(word.substr(first));
        }
        if (space == std::string::npos)
            break;
        out += ' ';
        at = space + 1;
    }
    return out;
}

std::vector<Audio::SoundTestRow> Audio::soundTestList() {
    // The Sound Test shows the folder as it is now.
    const auto folder = listing(*shared_, true);
    std::vector<SoundTestRow> rows;
    Untested untested;
    auto row = [&](std::string_view name, bool isMusic) {
        const auto found =
            find(*shared_, name, isMusic ? Kind::stream : Kind::effect, Lookup::known, &untested);
        rows.push_back({std::string(name), label(name), isMusic, found && found->user});
    };

    std::vector<std::string_view> sorted(effects.begin(), effects.end());
    std::sort(sorted.begin(), sorted.end());
    for (auto name : sorted)
        row(name, false);
    for (auto name : musicBeds)
        row(name, true);
    testLater(std::move(untested));

    for (const auto& file : folder->names) { // sorted
        const fs::path p(file);
        std::string extension = p.extension().string();
        if (extension.empty())
            continue;
        extension = Unicode::lower(extension.substr(1));
        const std::string stem = p.stem().string();
        if (std::find(overrideExtensions.begin(), overrideExtensions.end(), extension) ==
                overrideExtensions.end() ||
            isBuiltInName(stem))
            continue;
        rows.push_back({stem, label(stem) + " (your file, not used by the app)", false, true});
    }
    return rows;
}

void Audio::previewSound(std::string_view name) {
    if (silent)
        return;
    const auto request = ++previewRequest_;
    const bool music = isBed(name);
    const bool effect = std::find(effects.begin(), effects.end(), name) != effects.end();
    if (auto it = data_.find(name); effect && it != data_.end()) {
        startPreview(it->second, false);
        return;
    }
    // Anything else is read on a worker; a bed or a file of the user's own is
    // streamed from its file, however long it is.
    const Kind kind = effect ? Kind::effect : Kind::stream;
    auto shared = shared_;
    std::weak_ptr<bool> alive = alive_;
    Dispatch::toGlobal([this, shared, alive, key = std::string(name), kind, music, request] {
        std::shared_ptr<const platform::DecodedSound> sound;
        if (const auto found = find(*shared, key, kind, Lookup::test))
            sound = openFile(*shared, *found, kind);
        Dispatch::toMain([this, shared, alive, sound, music, request] {
            if (!alive.lock() || shared_ != shared || request != previewRequest_ || !sound)
                return;
            startPreview(sound, music);
        });
    });
}

void Audio::startPreview(const std::shared_ptr<const platform::DecodedSound>& sound, bool music) {
    if (silent)
        return;
    if (auto old = std::exchange(preview_, nullptr))
        output().stop(old->voice);
    const float gain = music ? musicGain() : effectsGain();
    preview_ = start(sound, std::max(gain, quietestPreview), false);
    if (!music || !preview_)
        return;
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<Player> player = preview_;
    Dispatch::after(bedPreviewSeconds, [this, alive, player] {
        auto p = player.lock();
        if (!alive.lock() || !p || p != preview_)
            return;
        output().fade(p->voice, 0.0f, bedPreviewFade);
    });
}

void Audio::stopPreview() {
    ++previewRequest_;
    if (auto old = std::exchange(preview_, nullptr))
        output().stop(old->voice);
}
