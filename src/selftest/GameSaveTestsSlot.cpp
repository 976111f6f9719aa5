/*
 * Exercises SaveSlot against real files: how it classifies what it loads, how it refuses to
 * overwrite a save it cannot use, and how its queued writes behave under delay, discard and flush.
 * Each block asks scratchSave for its own path, then compares the slot's answers with what is on
 * disk. Order within a block matters, because load can move a file aside and a queued save may
 * finish well after the call returns. The last block sets time limits for a chain of 10,000 words.
 */
#include "data/SafeJSON.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "selftest/GameSaveTests.h"
#include "selftest/SelfTester.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace GameSaveTests {

namespace fs = std::filesystem;

// Uses symlink_status so a link counts even when its target is gone, and the error code form so a
// failed lookup gives false instead of an exception.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

namespace {

using json = nlohmann::json;

// Missing and unparsable files both become a null value, so callers fail their comparison rather
// than needing a separate error path.
json readJSON(const std::string& path) {
    const auto bytes = readText(path);
    return bytes ? SafeJSON::parse(*bytes).value_or(json()) : json();
}

std::vector<std::string> chainOf(const std::optional<json>& save) {
    if (!save)
        return {};
    return SafeJSON::stringList(SafeJSON::member(SafeJSON::member(*save, "state"), "chain"));
}

void sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Digits with a full stop whatever the locale.
std::string fixed(double value, int decimals) {
    char buffer[64];
    // to_chars adds no terminating null, so the string is built from the range it filled: 12.34
    // with one decimal gives "12.3". A number too long for the buffer gives "?".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

} // namespace

void slot(SelfTester& t) {
    t.section("Saved games: the slot");

    {
        const std::string path = scratchSave(t, "roundtrip");
        auto s = std::make_shared<SaveSlot>("word_chain", path);
        t.check("no file: none", s->load().status == SaveStatus::none);
        t.check("save and wait", s->save(chainSave({"apple", "egg", "giraffe"}), true));
        const auto loaded = s->load();
        t.check("round trip",
                loaded.status == SaveStatus::ok &&
                    chainOf(loaded.data) == std::vector<std::string>{"apple", "egg", "giraffe"},
                [&] { return std::string(rawValue(loaded.status)); });
        t.check("no temp file left", !exists(path + ".tmp"));
        // The bytes are taken before writes are made to fail, and both reads must succeed, so two
        // missing files cannot pass as an unchanged save.
        const auto before = readText(path);
        s->failWrites = true;
        t.check("a failed write reports failure", !s->save(chainSave({"apple"}), true));
        const auto after = readText(path);
        t.check("and leaves the previous save intact", before && after && *before == *after);
        s->failWrites = false;
    }
    {
        const std::string path = scratchSave(t, "corrupt");
        writeBytes(path, "{not json");
        t.check("damaged file: corrupt",
                std::make_shared<SaveSlot>("word_chain", path)->load().status == SaveStatus::corrupt);
        t.check("moved aside as .corrupt-1", exists(path + ".corrupt-1") && !exists(path));
        // The corrupt file has been moved away by now, so this starts again at an unused path;
        // text that parses but lacks a save's shape goes to .bad instead.
        writeBytes(path, R"({"hello": "world"})");
        t.check("valid JSON that is not a save: invalid",
                std::make_shared<SaveSlot>("word_chain", path)->load().status == SaveStatus::invalid);
        t.check("and moved to .bad", exists(path + ".bad") && !exists(path));
        // The explicit length is needed because the third byte is zero and would otherwise end the
        // string after two. 0xFF cannot occur in UTF-8.
        writeBytes(path, std::string("\xFF\xFE\x00\x41", 4));
        t.check("not UTF-8: corrupt",
                std::make_shared<SaveSlot>("word_chain", path)->load().status == SaveStatus::corrupt);
    }
    {
        const std::string path = scratchSave(t, "newer");
        SaveSlot::atomicWrite(chainSave({"apple"}, [](json& s) { s["version"] = 2; }), path);
        auto s = std::make_shared<SaveSlot>("word_chain", path);
        t.check("a newer version: newer", s->load().status == SaveStatus::newer);
        const bool saved = s->save(chainSave({"apple", "egg"}), true);
        t.check("saving is off", !s->canSave && !saved);
        // A lost file or version falls back to 0, so only a surviving 2 passes.
        t.equal("the file is untouched",
                SavedGames::integer(SafeJSON::member(readJSON(path), "version")).value_or(0),
                std::int64_t{2});
    }
    {
        // A folder stands where the save should be: no user can read it as a
        // file, root included, so this holds whoever runs the test.
        const std::string path = scratchSave(t, "unreadable");
        fs::create_directories(path);
        // A file inside lets the last check prove the folder was neither replaced nor emptied.
        const std::string inside = path + "/kept.json";
        SaveSlot::atomicWrite(chainSave({"apple"}), inside);
        auto s = std::make_shared<SaveSlot>("word_chain", path);
        t.check("cannot be opened: unreadable", s->load().status == SaveStatus::unreadable);
        const bool saved = s->save(chainSave({"apple", "egg", "giraffe"}), true);
        t.check("saving is off", !s->canSave && !saved);
        std::error_code ec;
        t.check("and never overwritten",
                fs::is_directory(path, ec) && chainOf(readJSON(inside)) == std::vector<std::string>{"apple"});
    }
    {
        const std::string path = scratchSave(t, "discard");
        auto s = std::make_shared<SaveSlot>("word_chain", path);
        // The write is held for 0.3 s, discard comes about 0.05 s in, and the check waits until
        // about 0.45 s, when a write that ignored the discard would have landed.
        s->writeDelay = 0.3;
        s->save(chainSave({"apple"}), false);
        sleep(0.05);
        s->discard();
        sleep(0.4);
        t.check("a write running when discard was called cannot bring the file back", !exists(path));
        s->writeDelay = 0.2;
        s->save(chainSave({"apple"}), false);
        s->save(chainSave({"apple", "egg"}), false);
        s->discard();
        // Longer than two delayed writes in turn, 2 x 0.2 = 0.4 s, so a surviving write would
        // show.
        sleep(0.5);
        t.check("discard cancels anything queued", !exists(path) && !exists(path + ".tmp"));
    }
    {
        const std::string path = scratchSave(t, "newest");
        auto s = std::make_shared<SaveSlot>("word_chain", path);
        s->writeDelay = 0.1;
        s->save(chainSave({"apple"}), false);
        // Gives the first write time to begin, so the next two saves arrive while it is busy.
        // Whether the two-word snapshot reaches the disk is left open; the three-word one must be
        // there at the end.
        sleep(0.02);
        s->save(chainSave({"apple", "egg"}), false);
        s->save(chainSave({"apple", "egg", "giraffe"}), false);
        t.check("flush waits for everything queued", s->flush(SavedGames::flushTimeout));
        t.equal("the newest snapshot is the one on disk", chainOf(s->load().data),
                std::vector<std::string>{"apple", "egg", "giraffe"});
    }
    {
        const std::string path = scratchSave(t, "big");
        std::vector<std::string> words;
        words.reserve(10000);
        for (std::int64_t n = 0; n < 10000; ++n)
            words.push_back(letters(n));
        const json big = chainSave(words);
        auto s = std::make_shared<SaveSlot>("word_chain", path);

        auto started = std::chrono::steady_clock::now();
        const bool saved = s->save(big, true);
        const double saveTime = millisecondsSince(started);
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        const std::uintmax_t kilobytes = ec ? 0 : size / 1024;
        t.check("a 10,000-word chain saves (" + fixed(saveTime, 1) + " ms, " + std::to_string(kilobytes) +
                    " KB)",
                saved && saveTime < 500);

        started = std::chrono::steady_clock::now();
        const auto loaded = s->load();
        const double loadTime = millisecondsSince(started);
        t.check("and loads and validates (" + fixed(loadTime, 1) + " ms)",
                loaded.status == SaveStatus::ok && loadTime < 500 && chainOf(loaded.data).size() == 10000);

        s->writeDelay = 0.2;
        // Copied before the clock starts and then moved, so only the queueing is timed. The limit
        // of 50 ms is well under the 200 ms delay, so a save that waited for its write would fail.
        json copy = big;
        started = std::chrono::steady_clock::now();
        s->save(std::move(copy), false);
        const double queueTime = millisecondsSince(started);
        t.check("a turn does not wait for a slow disk (" + fixed(queueTime, 2) + " ms)", queueTime < 50);

        s->flush(SavedGames::flushTimeout);
        s->discard();
    }
}

} // namespace GameSaveTests
