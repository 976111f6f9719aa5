/*
 * Answers word lookups from a memory cache, a JSON file on disk, the network and built-in
 * definitions, tried so that a current cached entry wins and older or built-in text serves only
 * when no fresh answer comes. A lookup first passes the content filter, then reads the caches
 * under cacheLock_, and calls the network with no lock held. Valid network results go back through
 * cachePut, which updates both caches and writes a numbered copy of the file. The lock-free
 * helpers loadDisk and snapshotLocked expect their caller to hold cacheLock_.
 */
#include "lookup/WordService.h"

#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "lookup/Endpoints.h"
#include "lookup/LookupText.h"
#include "lookup/NetPacer.h"
#include "platform/Dispatch.h"
#include "speech/ContentFilter.h"
#include "speech/LearnedFilter.h"
#include "speech/Speaker.h"

#include <algorithm>

using nlohmann::json;

WordService& WordService::shared() {
    // Never destroyed: workers may still be finishing a request when the program exits.
    static WordService* service = [] {
        auto* s = new WordService();
        // The callback holds the pointer instead of calling shared(), which must not be entered
        // again while this static is being initialised. A newly learned word thus loses its cached
        // answer.
        LearnedFilter::shared().setOnLearned([s](const std::string& word) { s->forget(word); });
        return s;
    }();
    return *service;
}

WordService::WordService() = default;

std::string WordService::dictionaryAPI() {
    return Endpoints::dictionaryBase() + "/api/v2/entries/en/";
}

NetPacer& WordService::pacer() {
    return NetPacer::shared();
}

std::string WordService::cachePath() {
    return Paths::file(Paths::dictionaryCacheFile);
}

// ---------------------------------------------------------------------------
// Caches

namespace {

// Entries stored before texts were cut to length are cut as the cache is read, so one
// enormous definition stops being rewritten with every later store.
void cutLongTexts(json& entry) {
    if (!entry.is_object())
        return;
    const auto definitions = entry.find("definitions");
    if (definitions == entry.end() || !definitions->is_array())
        return;
    for (json& d : *definitions) {
        if (!d.is_object())
            continue;
        for (const auto& [name, limit] : {std::pair{"definition", Definition::maxTextLength},
                                          std::pair{"example", Definition::maxExampleLength}}) {
            // A text is at least as long in bytes as in characters: only a longer one can need cutting.
            const auto text = d.find(name);
            if (text != d.end() && text->is_string() && text->get_ref<const std::string&>().size() > limit)
                *text = LookupText::cut(text->get_ref<const std::string&>(), limit);
        }
    }
}

// Entries with no usable number count as 0. Stores number from 1 upward, so such entries sort as
// the oldest and are evicted first.
std::int64_t sequenceOf(const json& entry) {
    if (!entry.is_object())
        return 0;
    return SafeJSON::asInt(SafeJSON::member(entry, WordService::orderKey)).value_or(0);
}

} // namespace

// Call with cacheLock_ held. The file is read on the first call only; later calls return the copy
// in memory, which is then the authority until it is dropped.
json& WordService::loadDisk() {
    if (disk_)
        return *disk_;
    auto loaded = SafeJSON::load(cachePath(), cacheFileLimit);
    diskWritable_ = loaded.canSave;
    // The lookups go on from the memory cache; the user hears once why the file is not used.
    if (loaded.error)
        Dispatch::toMain([sentence = *loaded.error] { Speaker::shared().announce(sentence, false); });
    // Anything but a JSON object becomes an empty cache, so callers can index it freely.
    // diskWritable_ separately decides whether that cache may replace the file.
    disk_ = loaded.value && loaded.value->is_object() ? std::move(*loaded.value) : json::object();
    std::vector<std::pair<std::int64_t, std::string>> order;
    for (auto it = disk_->begin(); it != disk_->end(); ++it) {
        cutLongTexts(it.value());
        order.emplace_back(sequenceOf(it.value()), it.key());
    }
    // JSON object keys carry no age, so the order of storing is rebuilt from the saved numbers.
    // Equal numbers fall back to key order: (0, "b"), (0, "a"), (7, "c") becomes a, b, c, and the
    // next store gets 8.
    std::sort(order.begin(), order.end());
    diskOrder_.clear();
    for (auto& [seq, key] : order)
        diskOrder_.push_back(std::move(key));
    nextSeq_ = diskOrder_.empty() ? 1 : sequenceOf((*disk_)[diskOrder_.back()]) + 1;
    return *disk_;
}

// Needs cacheLock_ held and the disk cache loaded, since disk_ is dereferenced unchecked. Copying
// the content and raising the counter under one lock makes a higher generation always mean newer
// content.
WordService::Snapshot WordService::snapshotLocked() {
    return Snapshot{*disk_, cachePath(), ++snapshots_, diskWritable_};
}

void WordService::write(const Snapshot& snapshot) {
    std::lock_guard g(writeLock_);
    // Threads may arrive here out of order. If generation 5 is written first, generation 4 is then
    // dropped, so old content cannot replace new.
    if (snapshot.generation <= written_ || !snapshot.writable)
        return;
    // A failed write is not said: the caches stay in memory and the next store writes everything again.
    SafeJSON::save(snapshot.content, snapshot.path);
    written_ = snapshot.generation;
}

void WordService::cachePut(const std::string& key, const LookupResult& result) {
    Snapshot snapshot;
    {
        std::lock_guard g(cacheLock_);
        memory_[key] = result;
        json& disk = loadDisk();
        // Removing the key from the cache and the order list first keeps it listed once, at the
        // newest end. A second listing would let its old position evict the fresh entry.
        disk.erase(key);
        diskOrder_.erase(std::remove(diskOrder_.begin(), diskOrder_.end(), key), diskOrder_.end());
        json entry = result.dictionary();
        entry[std::string(orderKey)] = nextSeq_++;
        disk[key] = std::move(entry);
        diskOrder_.push_back(key);
        const int limit = std::max(0, cacheLimit.load());
        if (disk.size() > static_cast<std::size_t>(limit)) {
            // Trimming goes down to half the limit, so that it doesn't recur at every store. With
            // a limit of 100, the 101st entry gives 101 - 50 = 51 dropped and 50 kept, the new one
            // among them. With a limit of 0 or 1 half is 0, so a trim empties the disk cache while
            // memory_ keeps the result.
            const std::size_t drop =
                std::min(disk.size() - static_cast<std::size_t>(limit / 2), diskOrder_.size());
            for (std::size_t i = 0; i < drop; ++i)
                disk.erase(diskOrder_[i]);
            diskOrder_.erase(diskOrder_.begin(), diskOrder_.begin() + static_cast<std::ptrdiff_t>(drop));
        }
        snapshot = snapshotLocked();
    }
    // The file is written after cacheLock_ is released, so lookups don't wait for it.
    write(snapshot);
}

// A snapshot is made only when the loaded disk cache really held the key; otherwise the file is
// left alone.
void WordService::forget(const std::string& key) {
    std::optional<Snapshot> snapshot;
    {
        std::lock_guard g(cacheLock_);
        memory_.erase(key);
        if (disk_ && disk_->contains(key)) {
            disk_->erase(key);
            diskOrder_.erase(std::remove(diskOrder_.begin(), diskOrder_.end(), key), diskOrder_.end());
            snapshot = snapshotLocked();
        }
    }
    if (snapshot)
        write(*snapshot);
}

void WordService::clearMemoryCache() {
    std::lock_guard g(cacheLock_);
    memory_.clear();
}

json WordService::diskSnapshot() {
    std::lock_guard g(cacheLock_);
    return loadDisk();
}

void WordService::putForTest(const std::string& key, const LookupResult& result) {
    cachePut(key, result);
}

std::vector<std::string> WordService::diskOrderForTest() {
    std::lock_guard g(cacheLock_);
    loadDisk();
    return diskOrder_;
}

// Dropping disk_ as well makes the next loadDisk read the file again, as after a restart.
void WordService::dropMemoryForTest() {
    std::lock_guard g(cacheLock_);
    memory_.clear();
    disk_.reset();
    diskOrder_.clear();
    nextSeq_ = 1;
}

// The entry goes in exactly as given, without a new sequence number, and no file is written here.
void WordService::seedDisk(const std::string& key, const json& entry) {
    std::lock_guard g(cacheLock_);
    loadDisk()[key] = entry;
    diskOrder_.erase(std::remove(diskOrder_.begin(), diskOrder_.end(), key), diskOrder_.end());
    diskOrder_.push_back(key);
}

void WordService::resetForTest() {
    {
        // The inner scope releases cacheLock_ before the other singletons are reset, so none of
        // their code runs under it.
        std::lock_guard g(cacheLock_);
        memory_.clear();
        diskOrder_.clear();
        chainSettled_.clear();
        titles_.clear();
        disk_.reset();
        nextSeq_ = 1;
    }
    LearnedFilter::shared().reset();
    NetPacer::shared().reset(std::nullopt);
}

// ---------------------------------------------------------------------------
// The pipeline

bool WordService::networkAvailable() {
    auto& p = NetPacer::shared();
    // One host that is not backing off is enough; lookups report "busy" only while both are.
    return p.backingOff(NetPacer::wiktionaryHost()) <= 0 || p.backingOff(NetPacer::dictionaryAPIHost()) <= 0;
}

LookupResult WordService::lookupSync(std::string_view word, bool allowNetwork) {
    const std::string key(LookupText::trim(Unicode::lower(word)));
    if (key.empty())
        return LookupResult();
    if (ContentFilter::isInappropriate(key)) {
        LookupResult refused;
        refused.word = key;
        refused.error = "inappropriate";
        return refused;
    }

    std::optional<LookupResult> cached;
    {
        std::lock_guard g(cacheLock_);
        if (auto it = memory_.find(key); it != memory_.end()) {
            cached = it->second;
        } else {
            const json& disk = loadDisk();
            if (auto entry = disk.find(key); entry != disk.end() && entry->is_object() && !entry->empty()) {
                cached = LookupResult(*entry);
                // A disk hit is copied to memory even when it is outdated, so the next lookup
                // finds it there and makes the same isCurrent check.
                memory_[key] = *cached;
            }
        }
    }
    if (cached && cached->isCurrent()) {
        cached->source = "cache";
        return *cached;
    }

    // An older entry is only a fallback; one without definitions is never shown.
    std::optional<LookupResult> older;
    if (cached && cached->valid) {
        if (!cached->definitions.empty()) {
            older = *cached;
            older->source = "cache";
        } else {
            older = LookupResult();
            older->word = key;
            older->error = "no_content";
        }
    }
    const auto offline = offlineResult(key);
    // Without a fresh answer: a good older entry, the built-in definition, then
    // the older entry that has nothing to show.
    auto fallback = [&]() -> std::optional<LookupResult> {
        if (older && older->valid)
            return older;
        return offline ? offline : older;
    };

    std::string code;
    if (!allowNetwork || !networkAllowed)
        code = "no_network";
    else if (!networkAvailable())
        code = "busy";

    if (code.empty()) {
        // The word is also passed as typed, because the key has lost its capitals and page titles
        // are case-sensitive.
        LookupResult r = networkLookup(key, LookupText::trim(word));
        if (r.valid) {
            cachePut(key, r);
            return r;
        }
        // These two answers are final: they return before the fallback, so neither an older entry
        // nor a built-in definition can override them.
        if (r.error == "inappropriate" || r.error == "no_content") {
            std::lock_guard g(cacheLock_);
            memory_.erase(key);
            return r;
        }
        // Fallback results are not stored, so a later lookup tries the network again.
        if (auto kept = fallback())
            return *kept;
        if (!r.error)
            return noDefinition(key, std::nullopt);
        // "not_a_word" stands as received only for words missing from the word data. A known word
        // goes through noDefinition, which marks it as known.
        if (r.error == "not_a_word" && !WordData::shared().isKnown(key))
            return r;
        return noDefinition(key, r.error);
    }

    if (auto kept = fallback())
        return *kept;
    return noDefinition(key, code);
}

void WordService::lookup(std::string word, bool allowNetwork,
                         std::function<void(const LookupResult&)> completion) {
    queue_.async([this, word = std::move(word), allowNetwork, completion = std::move(completion)] {
        LookupResult r = lookupSync(word, allowNetwork);
        // The completion runs on the main thread, whichever source answered; an empty one is
        // allowed.
        Dispatch::toMain([r = std::move(r), completion] {
            if (completion)
                completion(r);
        });
    });
}

std::optional<LookupResult> WordService::offlineResult(const std::string& key) {
    const auto& data = WordData::shared();
    const auto it = data.offlineDefinitions.find(key);
    // An entry with empty text counts as absent, so a valid offline result always has a definition
    // to show.
    if (it == data.offlineDefinitions.end() || it->second.text.empty())
        return std::nullopt;
    LookupResult r;
    r.valid = true;
    r.word = key;
    r.definitions.push_back(Definition{it->second.pos, it->second.text, "", {}});
    if (auto syn = data.offlineSynonyms.find(key); syn != data.offlineSynonyms.end())
        r.synonyms = syn->second;
    r.source = "offline";
    return r;
}

LookupResult WordService::noDefinition(const std::string& key, std::optional<std::string> code) {
    LookupResult r;
    r.word = key;
    r.error = std::move(code);
    r.knownWord = WordData::shared().isKnown(key);
    return r;
}

bool WordService::isInappropriate(std::string_view word) {
    return ContentFilter::isInappropriate(word);
}

void WordService::checkFreeTypedWord(std::string_view word, bool /*online*/,
                                     const std::function<void(FreeWordVerdict)>& completion) {
    const auto verdict =
        ContentFilter::isInappropriate(word) ? FreeWordVerdict::inappropriate : FreeWordVerdict::fine;
    // The verdict is delivered on the calling thread before this method returns, unlike the result
    // of lookup.
    if (completion)
        completion(verdict);
}
