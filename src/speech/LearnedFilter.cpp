/*
 * Keeps the learned words with their labels, time and source, and saves them as JSON. The file is
 * read on first need and its words handed to ContentFilter; learn() adds a word in memory, then
 * writes the whole set out. lock_ guards the state in memory and writeLock_ the file, so a slow
 * save does not hold up readers of the state.
 */
#include "speech/LearnedFilter.h"

#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "platform/Dispatch.h"
#include "speech/ContentFilter.h"
#include "speech/Speaker.h"

#include <algorithm>
#include <ctime>
#include <set>

namespace {

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

} // namespace

LearnedFilter& LearnedFilter::shared() {
    static LearnedFilter filter;
    return filter;
}

std::string LearnedFilter::path() {
    return Paths::file(fileName);
}

void LearnedFilter::ensureLoaded() {
    std::lock_guard lock(lock_);
    if (loaded_)
        return;
    // Set before reading, so a load that fails is not tried again until reset().
    loaded_ = true;

    LoadResult result = SafeJSON::load(path());
    canSave_ = result.canSave;
    // Learned words still block for this run; the user hears once why the file is not used.
    if (result.error)
        Dispatch::toMain([sentence = *result.error] { Speaker::shared().announce(sentence, false); });
    nlohmann::json words = nlohmann::json::object();
    const nlohmann::json* value = result.value ? &*result.value : nullptr;
    const nlohmann::json* tag = SafeJSON::member(value, "format");
    const nlohmann::json* stored = SafeJSON::member(value, "words");
    if (tag && tag->is_string() && tag->get<std::string>() == format && stored && stored->is_object()) {
        for (const auto& [key, entry] : stored->items()) {
            const std::string word = Unicode::lower(Unicode::trimSpaces(key));
            // Keys that differ only in case become one word, and the first one met keeps its
            // entry.
            if (word.empty() || words.contains(word))
                continue;
            words[word] = entry.is_object() ? entry : nlohmann::json::object();
        }
    }
    words_ = std::move(words);

    std::vector<std::string> keys;
    for (const auto& [key, entry] : words_.items())
        keys.push_back(key);
    // Called with lock_ held, so it must not lead back into ensureLoaded(). Phrases stay in words_
    // but are not added to the blocking set.
    ContentFilter::learnBlockedWords(keys);
}

bool LearnedFilter::learn(std::string_view word, const std::vector<std::string>& labels,
                          std::string_view source) {
    // Must come before lock_ is taken below, as it takes the same lock. Without it, the save would
    // leave out words already in the file.
    ensureLoaded();
    const std::string w = Unicode::lower(Unicode::trimWhitespace(word));
    if (w.empty())
        return false;

    nlohmann::json content;
    std::uint64_t snapshot = 0;
    bool mayWrite = false;
    std::function<void(const std::string&)> onLearned;
    std::function<void(const std::string&)> beforeWrite;
    {
        std::lock_guard lock(lock_);
        if (words_.contains(w))
            return false;
        std::set<std::string> unique;
        for (const auto& label : labels)
            if (!label.empty())
                unique.insert(label);
        // The set has sorted the labels and dropped repeats, so the eight kept are the first in
        // sort order, not the first given.
        std::vector<std::string> kept(unique.begin(), unique.end());
        if (kept.size() > 8)
            kept.resize(8);
        words_[w] = {{"labels", kept}, {"learned_at", utcStamp()}, {"source", std::string(source)}};
        if (ContentFilter::isSingleWord(w))
            ContentFilter::learnBlockedWords({w});
        content = {{"format", std::string(format)}, {"version", 1}, {"words", words_}};
        snapshot = ++snapshots_;
        mayWrite = canSave_;
        // Copied under the lock but called after it is released, so a callback may use this object
        // again.
        onLearned = onLearned_;
        beforeWrite = beforeWrite_;
    }
    // A file that could not be opened at load is left alone: the word blocks in memory only.
    if (mayWrite) {
        if (beforeWrite)
            beforeWrite(w);
        write(content, snapshot);
    }
    if (onLearned)
        onLearned(w);
    return true;
}

// Threads may arrive here out of order. If snapshot 2 is written first, snapshot 1 is dropped, as
// it would put back an older set.
void LearnedFilter::write(const nlohmann::json& content, std::uint64_t snapshot) {
    std::lock_guard lock(writeLock_);
    if (snapshot <= written_)
        return;
    written_ = snapshot;
    SafeJSON::save(content, path());
}

// The next ensureLoaded() reads the file again. The snapshot counters run on, because numbers
// restarted below written_ would make write() skip new saves.
void LearnedFilter::reset() {
    {
        std::lock_guard lock(lock_);
        loaded_ = false;
        words_ = nlohmann::json::object();
        canSave_ = true;
    }
    ContentFilter::forgetLearnedWords();
}

void LearnedFilter::setOnLearned(std::function<void(const std::string&)> callback) {
    std::lock_guard lock(lock_);
    onLearned_ = std::move(callback);
}

void LearnedFilter::setBeforeWrite(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(lock_);
    beforeWrite_ = std::move(hook);
}

nlohmann::json LearnedFilter::words() const {
    std::lock_guard lock(lock_);
    return words_;
}
