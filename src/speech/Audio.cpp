#include "speech/Audio.h"

#include "data/Paths.h"
#include "data/Settings.h"
#include "data/Unicode.h"
#include "platform/Dispatch.h"
#include "platform/RecordingAudioBackend.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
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
constexpr std::size_t bedsKept = 3;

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
    beds_.clear();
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
    return resolveIn(*shared_, name);
}

namespace {

// The regular files of the user's sounds folder, by name and by name in lower
// case. People copy in files called "Correct.OGG" and expect them to work, as
// they would on a file system that ignores case.
struct UserFolder {
    fs::path folder;
    std::set<std::string> names;
    std::map<std::string, std::string> folded;

    explicit UserFolder(fs::path path)
        : folder(std::move(path)) {
        std::error_code ec;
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

} // namespace

std::optional<std::string> Audio::resolveIn(Shared& shared, std::string_view name) {
    // A sound name is a file name, never a way out of the sounds folders.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return std::nullopt;
    const fs::path asPath{std::string(name)};
    const std::string base = asPath.has_extension() ? asPath.stem().string() : std::string(name);

    const UserFolder user(Paths::soundsDir());
    if (!user.names.empty()) {
        if (name.find('.') != std::string_view::npos)
            if (auto exact = user.find(std::string(name)); exact && userFilePlays(shared, *exact))
                return exact;
        for (auto extension : overrideExtensions)
            if (auto candidate = user.find(base + "." + std::string(extension));
                candidate && userFilePlays(shared, *candidate))
                return candidate;
    }

    const fs::path builtIn = Paths::resource("sounds");
    for (const char* suffix : {".m4a", ".wav", ".ogg"}) {
        const auto candidate = builtIn / (base + suffix);
        if (isRegularFile(candidate))
            return candidate.string();
    }
    if (const auto exact = builtIn / asPath; isRegularFile(exact))
        return exact.string();
    return std::nullopt;
}

bool Audio::userFilePlays(Shared& shared, const std::string& path) {
    std::lock_guard lock(shared.decodeLock);
    if (auto it = shared.decodeChecked.find(path); it != shared.decodeChecked.end())
        return it->second;
    const auto sound = decodeFile(shared, path);
    const bool plays = sound && sound->duration() > 0;
    shared.decodeChecked[path] = plays;
    if (!plays) {
        const std::string file = fs::path(path).filename().string();
        if (std::find(shared.brokenOverrides.begin(), shared.brokenOverrides.end(), file) ==
            shared.brokenOverrides.end())
            shared.brokenOverrides.push_back(file);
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

void Audio::loadEffects(std::function<void()> completion) {
    auto shared = shared_;
    std::weak_ptr<bool> alive = alive_;
    // The output opens on the worker too: opening a sound device can take a
    // while, and nothing needs it before the first sound.
    Dispatch::toGlobal([this, shared, alive, completion = std::move(completion)]() mutable {
        shared->backend->open(silent);
        // Names are resolved in table order, so the user's broken files are
        // reported in that order; the decoding is then shared among a few threads.
        std::vector<std::optional<std::string>> paths;
        paths.reserve(effects.size());
        for (auto name : effects)
            paths.push_back(resolveIn(*shared, name));
        std::vector<std::shared_ptr<const platform::DecodedSound>> sounds(effects.size());
        std::atomic<std::size_t> next{0};
        auto decodeSome = [&] {
            // Each thread reads its files into the same memory, which grows to
            // the largest of them and is faulted in only once.
            std::vector<unsigned char> scratch;
            for (std::size_t i; (i = next.fetch_add(1)) < paths.size();)
                if (paths[i])
                    sounds[i] = decodeFile(*shared, *paths[i], &scratch);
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
        Dispatch::toMain(
            [this, shared, alive, cache = std::move(cache), completion = std::move(completion)]() mutable {
                // Sounds decoded for an output that has since been replaced are no use.
                if (alive.lock() && shared_ == shared)
                    data_ = std::move(cache);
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
    std::shared_ptr<const platform::DecodedSound> sound;
    if (auto it = data_.find(name); it != data_.end()) {
        sound = it->second;
    } else {
        const auto path = resolve(name);
        if (!path)
            return;
        sound = decodeFile(*shared_, *path);
        if (!sound)
            return;
        data_.emplace(std::string(name), sound);
    }
    auto player = start(sound, effectsGain() * volume, false);
    if (!player)
        return;
    playing_.push_back(player);
    named_[std::string(name)].push_back(player);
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
    const auto path = resolve(name);
    if (!path)
        return 0;
    const auto sound = decodeFile(*shared_, *path);
    return sound ? sound->duration() : 0;
}

bool Audio::decodes(std::string_view name) {
    const auto path = resolve(name);
    if (!path)
        return false;
    const auto sound = decodeFile(*shared_, *path);
    return sound && sound->duration() > 0;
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

std::shared_ptr<const platform::DecodedSound> Audio::bed(const std::string& path) {
    if (auto it = std::find_if(beds_.begin(), beds_.end(), [&](const auto& e) { return e.first == path; });
        it != beds_.end()) {
        std::rotate(beds_.begin(), it, std::next(it));
        return beds_.front().second;
    }
    auto sound = decodeFile(*shared_, path);
    if (!sound || sound->duration() <= 0)
        return nullptr;
    beds_.insert(beds_.begin(), {path, sound});
    if (beds_.size() > bedsKept)
        beds_.pop_back();
    return sound;
}

void Audio::playMusic(std::string_view name) {
    if (silent) {
        currentMusic_ = std::string(name);
        return;
    }
    if (currentMusic_ == name && music_ && output().isPlaying(music_->voice))
        return;
    currentMusic_.reset();
    if (auto old = std::exchange(music_, nullptr))
        output().stop(old->voice);
    currentMusic_ = std::string(name);
    if (!settings().musicEnabled)
        return;
    const auto path = resolve(name);
    if (!path)
        return;
    const auto sound = bed(*path);
    if (!sound)
        return;
    auto player = start(sound, 0.0f, true);
    if (!player)
        return;
    output().fade(player->voice, musicGain(), musicFadeIn);
    music_ = std::move(player);
}

void Audio::stopMusic(bool fade) {
    currentMusic_.reset();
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
    if (auto old = std::exchange(music_, nullptr))
        output().stop(old->voice);
}

std::string Audio::label(std::string_view name) {
    std::string spaced(name);
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    return Unicode::titleCase(spaced);
}

std::vector<Audio::SoundTestRow> Audio::soundTestList() {
    std::vector<SoundTestRow> rows;
    const std::string userPrefix = (fs::path(Paths::soundsDir()) / "").string();
    auto row = [&](std::string_view name, bool isMusic) {
        const auto path = resolve(name);
        rows.push_back({std::string(name), label(name), isMusic, path && path->starts_with(userPrefix)});
    };

    std::vector<std::string_view> sorted(effects.begin(), effects.end());
    std::sort(sorted.begin(), sorted.end());
    for (auto name : sorted)
        row(name, false);
    for (auto name : musicBeds)
        row(name, true);

    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(Paths::soundsDir(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            files.push_back(it->path().filename().string());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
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
    const auto path = resolve(name);
    if (!path)
        return;
    const bool music = isBed(name);
    const auto sound = music ? bed(*path) : decodeFile(*shared_, *path);
    if (!sound)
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
    if (auto old = std::exchange(preview_, nullptr))
        output().stop(old->voice);
}
