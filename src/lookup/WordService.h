#pragma once

#include "lookup/LookupQueue.h"
#include "lookup/LookupResult.h"
#include "lookup/NetOutcome.h"
#include "lookup/Wiktionary.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class NetPacer;

// The one dictionary lookup service: memory and disk caches, Wiktionary's page
// source, the Free Dictionary API and the built-in offline dictionary, under
// the request pacer. Lookups never throw: every failure is an error code on an
// invalid result. Asynchronous calls run on the service's own workers and
// answer on the main queue.
class WordService {
public:
    enum class ChainVerdict { valid, notAWord, network, unknown };
    enum class FreeWordVerdict { fine, inappropriate };

    // One Free Dictionary API sense before cleaning.
    struct RawDefinition {
        Definition definition;
        std::vector<std::string> synonyms;
        std::vector<std::string> antonyms;
    };
    // One Free Dictionary API meaning: its sense texts and its shared synonyms and antonyms.
    struct MeaningGroup {
        std::set<std::string> texts;
        std::vector<std::string> synonyms;
        std::vector<std::string> antonyms;
    };
    struct APIAnswer {
        LookupResult result;
        std::vector<RawDefinition> raw;
        std::vector<MeaningGroup> groups;
    };
    using LabelledWords = std::vector<std::pair<std::string, std::vector<std::string>>>;

    static WordService& shared();
    WordService();
    WordService(const WordService&) = delete;
    WordService& operator=(const WordService&) = delete;

    // The most entries the disk cache holds before it is cut back to half.
    static inline std::atomic<int> cacheLimit{2000};
    // The cache file's own size limit: 2,000 lookups of up to 40 cut senses
    // each stay under about 75 MB, so a larger file was not written by us.
    // It is read on the lookup queue, never while the user waits on a screen.
    static constexpr std::size_t cacheFileLimit = std::size_t(128) << 20;
    static constexpr double requestTimeout = 6.0;
    static constexpr double chainTimeout = 5.0;
    static constexpr std::size_t maxDefinitions = 40;
    // Seconds a Wiktionary page may take to parse (settable for tests).
    static inline std::atomic<double> pageParseLimit{3.0};
    static constexpr std::string_view orderKey = "cache_seq";
    // "https://", the Free Dictionary API host, "/api/v2/entries/en/".
    static std::string dictionaryAPI();
    static NetPacer& pacer();
    static std::string cachePath();

    // When false no lookup goes to the network (the self-test runs so).
    std::atomic<bool> networkAllowed{true};

    // The lookup pipeline. Blocking; for worker threads and the self-test.
    LookupResult lookupSync(std::string_view word, bool allowNetwork = true);
    void lookup(std::string word, bool allowNetwork, std::function<void(const LookupResult&)> completion);
    static bool networkAvailable();

    // Online sources and fallbacks.
    // The word as the user wrote it (trimmed) chooses the first page title Wiktionary is asked
    // for; empty means the key itself.
    LookupResult networkLookup(const std::string& key, std::string_view asWritten = {});
    static std::optional<LookupResult> offlineResult(const std::string& key);
    static LookupResult noDefinition(const std::string& key, std::optional<std::string> code);
    std::pair<std::optional<LookupResult>, std::optional<std::string>>
    wiktionaryLookup(const std::string& key, std::string_view asWritten = {});
    // What a parsed page gives (the part of the Wiktionary lookup after the request).
    static std::pair<std::optional<LookupResult>, std::optional<std::string>>
    wiktionaryAnswer(const std::string& key, const Wiktionary::Page& page);
    APIAnswer dictionaryAPILookup(const std::string& key);
    // Reads a 2xx body of the entries endpoint.
    static APIAnswer dictionaryAPIAnswer(const std::string& key, std::string_view body);
    static LookupResult cleanDictionaryAPI(LookupResult result, const std::vector<RawDefinition>& raw,
                                           const std::vector<MeaningGroup>& groups);
    static std::string classify(const NetOutcome& outcome);

    // Word Chain, the connection check and the games' gate.
    ChainVerdict validateChainWordSync(std::string_view word, bool online);
    void validateChainWord(std::string word, bool online, std::function<void(ChainVerdict)> completion);
    bool checkConnectionSync();
    void checkConnection(std::function<void(bool)> completion);
    // Answers at once, on the caller's thread; no request is made.
    void checkFreeTypedWord(std::string_view word, bool online,
                            const std::function<void(FreeWordVerdict)>& completion);
    static bool isInappropriate(std::string_view word);

    // The journal's thesaurus.
    std::pair<LabelledWords, LookupResult> synonymsWithLabelsSync(std::string_view word);
    void synonymsWithLabels(std::string word,
                            std::function<void(const LabelledWords&, const LookupResult&)> completion);

    // Spoken text.
    static LookupResult clean(LookupResult result);
    static std::string friendlyError(const LookupResult& result);
    static std::string formatWordInfo(const LookupResult& result);
    static std::vector<std::string> senseTags(const Definition& definition);
    static std::string posAndLabels(const Definition& definition);
    static std::string labelled(const std::string& word,
                                const std::optional<std::vector<std::string>>& labels);
    static std::vector<std::string> labelledSynonyms(const LookupResult& result);
    static std::vector<std::string> labelledAntonyms(const LookupResult& result);

    // Caches.
    void forget(const std::string& key);
    void clearMemoryCache();

    // Test hooks.
    nlohmann::json diskSnapshot();
    void putForTest(const std::string& key, const LookupResult& result);
    std::vector<std::string> diskOrderForTest();
    void dropMemoryForTest();
    void seedDisk(const std::string& key, const nlohmann::json& entry);
    void resetForTest();
    void waitIdleForTest() { queue_.waitIdle(); }

private:
    // The disk cache, loaded on first use; call with cacheLock_ held.
    nlohmann::json& loadDisk();
    void cachePut(const std::string& key, const LookupResult& result);
    // One page title asked and read.
    std::pair<std::optional<LookupResult>, std::optional<std::string>>
    wiktionaryPage(const std::string& key, const std::string& title);
    // A whole-cache snapshot for the file; taken under cacheLock_, written outside it.
    struct Snapshot {
        nlohmann::json content;
        std::string path;
        std::uint64_t generation = 0;
        bool writable = true;
    };
    Snapshot snapshotLocked();
    void write(const Snapshot& snapshot);

    std::recursive_mutex cacheLock_;
    std::map<std::string, LookupResult> memory_;
    std::optional<nlohmann::json> disk_;
    // False when the cache file could not be opened: it is then left as it is.
    bool diskWritable_ = true;
    std::vector<std::string> diskOrder_;
    std::map<std::string, bool> chainSettled_;
    // The page title that answered for a key ("January" for "january"), asked first next time.
    std::map<std::string, std::string> titles_;
    std::int64_t nextSeq_ = 1;
    std::uint64_t snapshots_ = 0;

    // One writer at a time; a snapshot older than the last one written is dropped.
    std::mutex writeLock_;
    std::uint64_t written_ = 0;

    LookupQueue queue_;
};
