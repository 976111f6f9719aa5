// The online sources: Wiktionary's page source, the Free Dictionary API, the
// merging of their failures, Word Chain's check and the connection check.
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "lookup/Endpoints.h"
#include "lookup/LookupText.h"
#include "lookup/NetPacer.h"
#include "lookup/Rx.h"
#include "lookup/WordService.h"
#include "platform/Dispatch.h"
#include "speech/ContentFilter.h"
#include "speech/LearnedFilter.h"

#include <algorithm>
#include <chrono>

using nlohmann::json;

// Turns an outcome without a usable answer into one of three codes: "busy", "service_down" or
// "offline". The lookups here deal with 404 and 2xx themselves before calling it, because an HTTP
// status other than 429 comes out as "service_down": 429 gives "busy", while 503 and even 404
// would give "service_down".
std::string WordService::classify(const NetOutcome& outcome) {
    switch (outcome.kind) {
    case NetOutcome::Kind::pacedOut:
    case NetOutcome::Kind::backingOff:
        return "busy";
    case NetOutcome::Kind::failed:
        // A body too large to take is a misbehaving service, not a missing connection.
        if (outcome.error == Http::Error::timedOut || outcome.error == Http::Error::tooLarge)
            return "service_down";
        return "offline";
    case NetOutcome::Kind::http:
        return outcome.status == 429 ? "busy" : "service_down";
    }
    return "offline";
}

// ---------------------------------------------------------------------------
// Wiktionary

namespace {

// Spoken labels of one synonym (or antonym), gathered over every sense it stands under.
struct NymInfo {
    // Labels attached to the word itself; labelMap prefers them to the labels of the senses.
    std::vector<std::string> own;
    std::vector<std::string> sense;
    // Set once a sense without spoken labels lists the word, and not reset by later labelled
    // senses: the word is then usable in a plain sense, so labelMap leaves the sense labels out.
    bool neutral = false;
};

// Keeps the order of first appearance, which a set would lose; the later cap to ten words depends
// on that order.
void addUnique(std::vector<std::string>& list, const std::string& item) {
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

// Called once for each kept sense, so a word listed under several senses stands once in the word
// list while its labels pile up in the info map.
void add(std::vector<std::string>& words, std::map<std::string, NymInfo>& info,
         const std::vector<Wiktionary::Nym>& nyms, const std::vector<std::string>& senseLabels) {
    for (const auto& [word, labels] : nyms) {
        // A refused word enters neither the list nor the map, so it takes none of the ten places
        // kept later.
        if (Wiktionary::anyOffensive(labels) || word.empty() || ContentFilter::containsProfanity(word))
            continue;
        addUnique(words, word);
        NymInfo& ni = info[word];
        for (const auto& l : Wiktionary::spokenLabels(labels))
            addUnique(ni.own, l);
        for (const auto& l : senseLabels)
            addUnique(ni.sense, l);
        if (senseLabels.empty())
            ni.neutral = true;
    }
}

// Chooses what is spoken beside each word: its own labels if it has some, otherwise the labels of
// its senses, unless it is neutral. Words with nothing to say get no entry.
std::map<std::string, std::vector<std::string>> labelMap(const std::vector<std::string>& words,
                                                         const std::map<std::string, NymInfo>& info) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& word : words) {
        const auto it = info.find(word);
        if (it == info.end())
            continue;
        if (!it->second.own.empty()) {
            out[word] = it->second.own;
        } else if (!it->second.sense.empty() && !it->second.neutral) {
            std::string joined;
            for (const auto& l : it->second.sense)
                joined += (joined.empty() ? "" : ", ") + l;
            // Sense labels become one text, not a list: "archaic" and "slang" give the single
            // label "archaic, slang sense".
            out[word] = {joined + " sense"};
        }
    }
    return out;
}

// Callers pass all labels of the offensive senses, harmless ones among them, so the offensive ones
// are picked out before the filter learns the key.
void learnOffensive(const std::string& key, const std::vector<std::string>& labels) {
    std::vector<std::string> offensive;
    for (const auto& l : labels)
        if (Wiktionary::isOffensiveLabel(l))
            offensive.push_back(l);
    LearnedFilter::shared().learn(key, offensive);
}

// The size test matters: resize alone would pad a shorter list with empty strings.
void cap(std::vector<std::string>& list, std::size_t n) {
    if (list.size() > n)
        list.resize(n);
}

} // namespace

// A missing result with a code means that this title gave nothing and another may be tried. A
// result ends the search even when it carries an error such as "inappropriate" or "no_content".
std::pair<std::optional<LookupResult>, std::optional<std::string>>
WordService::wiktionaryAnswer(const std::string& key, const Wiktionary::Page& page) {
    if (page.senses.empty())
        return {std::nullopt, "not_a_word"};
    LookupResult r;
    r.word = key;
    r.phonetic = page.phonetic;
    r.source = "wiktionary";
    r.labelsChecked = true;

    // Half is enough for the refusal below, provided that the first sense is offensive: 2 of 4
    // senses gives 4 >= 4 and refuses the word, 1 of 3 gives 2 >= 3 and does not.
    std::size_t offensiveCount = 0;
    for (const auto& s : page.senses)
        offensiveCount += Wiktionary::anyOffensive(s.labels) ? 1 : 0;
    // Mostly offensive, and offensive first: the word itself is refused and remembered.
    if (Wiktionary::anyOffensive(page.senses.front().labels) && 2 * offensiveCount >= page.senses.size()) {
        std::vector<std::string> labels;
        for (const auto& s : page.senses)
            if (Wiktionary::anyOffensive(s.labels))
                labels.insert(labels.end(), s.labels.begin(), s.labels.end());
        learnOffensive(key, labels);
        r.error = "inappropriate";
        return {r, std::nullopt};
    }

    // Labels of the offensive senses skipped in the loop. They matter only if no sense is left,
    // when they decide which error is given.
    std::vector<std::string> setAside;
    std::map<std::string, NymInfo> synInfo, antInfo;
    for (const auto& s : page.senses) {
        if (Wiktionary::anyOffensive(s.labels)) {
            setAside.insert(setAside.end(), s.labels.begin(), s.labels.end());
            continue;
        }
        // A profane definition drops the whole sense along with its synonyms and antonyms; a
        // profane example is merely blanked and the sense stays.
        if (ContentFilter::containsProfanity(s.definition))
            continue;
        std::string example = s.example;
        if (!example.empty() && ContentFilter::containsProfanity(example))
            example.clear();
        const auto spoken = Wiktionary::spokenLabels(s.labels);
        r.definitions.push_back(Definition{s.partOfSpeech, s.definition, example, spoken});
        // Words are gathered from each kept sense, even those past maxDefinitions, because the
        // definitions are cut only after the loop.
        add(r.synonyms, synInfo, s.synonyms, spoken);
        add(r.antonyms, antInfo, s.antonyms, spoken);
    }
    if (r.definitions.size() > maxDefinitions)
        r.definitions.resize(maxDefinitions);
    // The earlier refusal looks at the first sense, so a page can still end up empty here: a
    // profane definition first and an offensive label second leaves nothing. One set-aside sense
    // is enough for "inappropriate"; with profane definitions alone it is "no_content".
    if (r.definitions.empty()) {
        if (!setAside.empty()) {
            learnOffensive(key, setAside);
            r.error = "inappropriate";
        } else {
            r.error = "no_content";
        }
        r.synonyms.clear();
        r.antonyms.clear();
        return {r, std::nullopt};
    }
    // The lists are cut before the label maps are built, so the maps have no entries for words
    // that were cut off.
    cap(r.synonyms, 10);
    cap(r.antonyms, 10);
    r.synonymLabels = labelMap(r.synonyms, synInfo);
    r.antonymLabels = labelMap(r.antonyms, antInfo);
    r.valid = true;
    return {r, std::nullopt};
}

std::pair<std::optional<LookupResult>, std::optional<std::string>>
WordService::wiktionaryLookup(const std::string& key, std::string_view asWritten) {
    // Page titles are case-sensitive ("January", "GDP"): the word as written first, then the
    // other usual forms, each a paced request of its own, until a page with English senses.
    const bool written = !asWritten.empty() && Unicode::lower(LookupText::trim(asWritten)) == key;
    // The written form is used only if trimming and lowercasing it gives the key: " January " fits
    // "january", but a text for another word is ignored and the forms come from the key.
    std::vector<std::string> titles = Wiktionary::titleForms(written ? asWritten : std::string_view(key));
    {
        // The lock covers just the look at titles_. It is released before the requests below,
        // which may wait on the pacer and the network, so other users of the caches are not held
        // up.
        std::lock_guard g(cacheLock_);
        if (auto it = titles_.find(key); it != titles_.end()) {
            // Erasing before inserting moves the remembered title to the front without asking for
            // it twice; a title that was not among the forms is added.
            titles.erase(std::remove(titles.begin(), titles.end(), it->second), titles.end());
            titles.insert(titles.begin(), it->second);
        }
    }
    // Stands if there is no title to ask for; otherwise each failed title replaces it.
    std::optional<std::string> code = "not_a_word";
    for (const auto& title : titles) {
        auto answer = wiktionaryPage(key, title);
        // A refused word counts as an answer too, so its title is remembered and no other spelling
        // is tried.
        if (answer.first) {
            std::lock_guard g(cacheLock_);
            titles_[key] = title;
            return answer;
        }
        code = answer.second;
        // Only a missing page, or one without English senses, is worth another spelling.
        if (code != "not_a_word")
            break;
    }
    // The code is that of the last title asked. Since any other code ends the loop, "not_a_word"
    // here means that no title met a busy or failing service, which networkLookup relies on for
    // labelsChecked.
    return {std::nullopt, code};
}

// Asks for one title and turns each failure into a code. The choice of code steers the caller:
// "not_a_word" moves on to the next title, any other code stops the search.
std::pair<std::optional<LookupResult>, std::optional<std::string>>
WordService::wiktionaryPage(const std::string& key, const std::string& title) {
    const auto url = Wiktionary::pageSourceURL(title);
    if (!url)
        return {std::nullopt, "service_down"};
    const NetOutcome outcome = pacer().open(*url, Wiktionary::timeout, NetPacer::maxQueueWait);
    // The status is read only after this test, since an outcome that is not HTTP has no status to
    // go by.
    if (!outcome.isHTTP())
        return {std::nullopt, classify(outcome)};
    // Must come before the general status test, where classify would make a 404 "service_down" and
    // so stop the search for other titles.
    if (outcome.status == 404)
        return {std::nullopt, "not_a_word"};
    if (outcome.status < 200 || outcome.status > 299)
        return {std::nullopt, classify(outcome)};
    // A body that cannot be parsed becomes a JSON null, which is not an object, so it ends as
    // "service_down" like a body without a text under "source".
    const json body = SafeJSON::parse(outcome.body).value_or(json());
    const json* source = body.is_object() ? SafeJSON::member(body, "source") : nullptr;
    if (!source || !source->is_string())
        return {std::nullopt, "service_down"};
    // Declared outside the block so that it outlives the time budget, which is to cover the
    // parsing alone.
    Wiktionary::Page page;
    {
        // A damaged page must not hold a worker for minutes; one that cannot be read in time
        // is a service that cannot be used, and the Free Dictionary API is asked instead.
        Rx::Budget budget(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(pageParseLimit.load())));
        page = Wiktionary::parsePage(source->get_ref<const std::string&>());
        // Whatever was read before time ran out is discarded. Passed on, a half-read page without
        // senses would count as "not_a_word".
        if (budget.exceeded())
            return {std::nullopt, "service_down"};
    }
    return wiktionaryAnswer(key, page);
}

// ---------------------------------------------------------------------------
// Free Dictionary API

namespace {

// A text of the answer as it may be read out: no invisible characters, cut to the limit.
std::string stringAt(const json& object, const char* key, std::size_t limit) {
    // A missing or non-string value gives an empty text, so one odd field does not spoil the whole
    // answer.
    const json* v = SafeJSON::member(object, key);
    if (!v || !v->is_string())
        return {};
    // Invisible characters go first, so that they do not use up the length limit.
    return LookupText::cut(LookupText::withoutInvisibles(v->get_ref<const std::string&>()), limit);
}

// Cleaning can leave an empty word in the list; cleanDictionaryAPI skips those.
std::vector<std::string> wordsAt(const json& object, const char* key) {
    auto words = SafeJSON::stringList(SafeJSON::member(object, key));
    for (auto& w : words)
        w = LookupText::cut(LookupText::withoutInvisibles(w), Definition::maxWordLength);
    return words;
}

const json* objectArray(const json& object, const char* key) {
    return SafeJSON::arrayOfObjects(SafeJSON::member(object, key));
}

} // namespace

// Reads the first entry of the array and only collects: the senses go to raw and groups, not to
// result.definitions. The result must still pass through cleanDictionaryAPI, which filters the
// texts and words.
WordService::APIAnswer WordService::dictionaryAPIAnswer(const std::string& key, std::string_view body) {
    APIAnswer a;
    a.result.word = key;
    a.result.source = "dictionaryapi";
    const json parsed = SafeJSON::parse(body).value_or(json());
    // An unparseable body has become null and fails the array test, so it gives "not_a_word" just
    // as an empty array does.
    if (!parsed.is_array() || parsed.empty() || !parsed.front().is_object()) {
        a.result.error = "not_a_word";
        return a;
    }
    const json& entry = parsed.front();
    if (const json* w = SafeJSON::member(entry, "word"); w && w->is_string())
        a.result.word = stringAt(entry, "word", Definition::maxWordLength);
    a.result.phonetic = stringAt(entry, "phonetic", Definition::maxWordLength);
    if (const json* meanings = objectArray(entry, "meanings")) {
        for (const auto& meaning : *meanings) {
            const std::string pos = stringAt(meaning, "partOfSpeech", Definition::maxWordLength);
            MeaningGroup group;
            if (const json* defs = objectArray(meaning, "definitions")) {
                for (const auto& d : *defs) {
                    RawDefinition raw;
                    raw.definition = Definition{pos,
                                                stringAt(d, "definition", Definition::maxTextLength),
                                                stringAt(d, "example", Definition::maxExampleLength),
                                                {}};
                    raw.synonyms = wordsAt(d, "synonyms");
                    raw.antonyms = wordsAt(d, "antonyms");
                    // The text is stored as already cut, and before raw is moved away.
                    // cleanDictionaryAPI finds a sense's meaning by comparing exactly this text.
                    group.texts.insert(raw.definition.text);
                    a.raw.push_back(std::move(raw));
                }
            }
            group.synonyms = wordsAt(meaning, "synonyms");
            group.antonyms = wordsAt(meaning, "antonyms");
            // A meaning without definitions is added too, but with no texts it can match no kept
            // sense, so its shared words are not used.
            a.groups.push_back(std::move(group));
        }
    }
    // Twice maxDefinitions, which leaves room for senses that the cleaning drops: of 80, up to 40
    // can go and the final list is still full.
    if (a.raw.size() > 80)
        a.raw.resize(80);
    // Valid here means that an entry was read, even one without senses; cleanDictionaryAPI takes
    // it back if nothing usable remains.
    a.result.valid = true;
    return a;
}

// Makes one paced request and does not throw on failure: the code goes into result.error, with raw
// and groups left empty. A 2xx body is handed to dictionaryAPIAnswer.
WordService::APIAnswer WordService::dictionaryAPILookup(const std::string& key) {
    APIAnswer a;
    a.result.word = key;
    a.result.source = "dictionaryapi";
    const std::string url = dictionaryAPI() + LookupText::percentEncode(key);
    // An address without a host is given up before the pacer is asked, so no request is spent on
    // it.
    if (Endpoints::hostOf(url).empty()) {
        a.result.error = "service_down";
        return a;
    }
    const NetOutcome outcome = pacer().open(url, requestTimeout, NetPacer::maxQueueWait);
    if (!outcome.isHTTP()) {
        a.result.error = classify(outcome);
        return a;
    }
    if (outcome.status == 404) {
        a.result.error = "not_a_word";
        return a;
    }
    if (outcome.status < 200 || outcome.status > 299) {
        a.result.error = classify(outcome);
        return a;
    }
    return dictionaryAPIAnswer(key, outcome.body);
}

// Filters the senses first, then adds the words shared by a meaning. A sense's own words therefore
// come before shared ones when the lists are cut to ten.
LookupResult WordService::cleanDictionaryAPI(LookupResult result, const std::vector<RawDefinition>& raw,
                                             const std::vector<MeaningGroup>& groups) {
    std::vector<std::string> synonyms, antonyms;
    // Synonyms and antonyms of refused senses, in one set, so an antonym found there also blocks a
    // shared synonym. It blocks shared words only: a word that a kept sense lists itself still
    // gets in.
    std::set<std::string> dropped;
    std::vector<Definition> kept;
    // Skips empty, repeated and profane words, keeping the order of first appearance.
    const auto addWord = [](std::vector<std::string>& list, const std::string& w) {
        if (w.empty() || std::find(list.begin(), list.end(), w) != list.end() ||
            ContentFilter::containsProfanity(w))
            return;
        list.push_back(w);
    };
    for (const auto& r : raw) {
        // A text of punctuation alone is as empty as no text.
        if (!LookupText::hasLetterOrDigit(r.definition.text) ||
            ContentFilter::containsProfanity(r.definition.text)) {
            dropped.insert(r.synonyms.begin(), r.synonyms.end());
            dropped.insert(r.antonyms.begin(), r.antonyms.end());
            continue;
        }
        Definition d = r.definition;
        if (!LookupText::hasLetterOrDigit(d.example) || ContentFilter::containsProfanity(d.example))
            d.example.clear();
        for (const auto& s : r.synonyms)
            addWord(synonyms, s);
        for (const auto& a : r.antonyms)
            addWord(antonyms, a);
        kept.push_back(std::move(d));
    }
    // A meaning's shared words count only when one of its senses was kept.
    std::set<std::string> keptTexts;
    // Built from the kept senses before they are cut to maxDefinitions, so a meaning whose senses
    // are all cut later still adds its shared words.
    for (const auto& d : kept)
        keptTexts.insert(d.text);
    for (const auto& g : groups) {
        const bool counts = std::any_of(g.texts.begin(), g.texts.end(),
                                        [&](const std::string& t) { return keptTexts.count(t) > 0; });
        if (!counts)
            continue;
        for (const auto& s : g.synonyms)
            if (!dropped.count(s))
                addWord(synonyms, s);
        for (const auto& a : g.antonyms)
            if (!dropped.count(a))
                addWord(antonyms, a);
    }
    // Also reached when the entry had no senses at all. networkLookup treats "no_content" as
    // final, so it is not mixed with Wiktionary's code.
    if (kept.empty()) {
        result.valid = false;
        result.error = "no_content";
        result.definitions.clear();
        result.synonyms.clear();
        result.antonyms.clear();
        return result;
    }
    if (kept.size() > maxDefinitions)
        kept.resize(maxDefinitions);
    cap(synonyms, 10);
    cap(antonyms, 10);
    result.definitions = std::move(kept);
    result.synonyms = std::move(synonyms);
    result.antonyms = std::move(antonyms);
    return result;
}

// ---------------------------------------------------------------------------
// Network lookup

LookupResult WordService::networkLookup(const std::string& key, std::string_view asWritten) {
    // A Wiktionary result is final even when it is an error, so a word refused there as
    // "inappropriate" is not looked up again in the other dictionary.
    auto [page, wiktionaryCode] = wiktionaryLookup(key, asWritten);
    if (page)
        return *page;
    APIAnswer api = dictionaryAPILookup(key);
    // A copy, because api.raw and api.groups are still needed for the cleaning.
    LookupResult r = api.result;
    if (r.valid) {
        r = cleanDictionaryAPI(std::move(r), api.raw, api.groups);
        if (r.valid) {
            // Only Wiktionary's "no such page" settles the labels; after a busy or failing
            // Wiktionary the word is asked again next time.
            r.labelsChecked = wiktionaryCode == "not_a_word";
            return r;
        }
    }
    // The word has an entry but nothing that can be read out. Without this return, a busy
    // Wiktionary would turn the error into "busy".
    if (r.error == "no_content")
        return r;
    // Both sources failed, and the set makes equal codes one. The order below puts passing trouble
    // before a verdict on the word: "not_a_word" from one and "service_down" from the other gives
    // "service_down", so a word is called unknown only when both say so.
    std::set<std::string> codes;
    if (wiktionaryCode)
        codes.insert(*wiktionaryCode);
    if (r.error)
        codes.insert(*r.error);
    if (codes == std::set<std::string>{"not_a_word"})
        r.error = "not_a_word";
    else if (codes.count("busy"))
        r.error = "busy";
    else if (codes.count("service_down"))
        r.error = "service_down";
    else if (codes.count("offline"))
        r.error = "offline";
    else if (codes.count("not_a_word"))
        r.error = "not_a_word";
    return r;
}

// ---------------------------------------------------------------------------
// Word Chain and the connection check

WordService::ChainVerdict WordService::validateChainWordSync(std::string_view word, bool online) {
    // One lowercase key serves the word list, the settled answers and the request, so "Cat" and
    // "cat" share an answer. The sources are tried from the cheapest to the network.
    const std::string key = Unicode::lower(word);
    if (WordData::shared().isValidWord(key))
        return ChainVerdict::valid;
    // Offline the built-in word list has the last word, and the settled answers are not consulted.
    if (!online)
        return ChainVerdict::notAWord;
    {
        // Looked up before the networkAllowed test, so a word settled earlier is still answered
        // when requests are switched off.
        std::lock_guard g(cacheLock_);
        if (auto it = chainSettled_.find(key); it != chainSettled_.end())
            return it->second ? ChainVerdict::valid : ChainVerdict::notAWord;
    }
    if (!networkAllowed)
        return ChainVerdict::network;
    const std::string url = dictionaryAPI() + LookupText::percentEncode(key);
    if (Endpoints::hostOf(url).empty())
        return ChainVerdict::unknown;
    const NetOutcome outcome = pacer().open(url, chainTimeout, NetPacer::maxQueueWait);
    if (!outcome.isHTTP())
        return ChainVerdict::network;
    const int status = outcome.status;
    // Filled only by answers that say something about the word itself. Timeouts, 429 and 5xx leave
    // it empty, so the next check asks again instead of repeating a passing failure.
    std::optional<bool> settled;
    ChainVerdict verdict;
    if (status == 404) {
        verdict = ChainVerdict::notAWord;
        settled = false;
    } else if (status == 429 || status >= 500) {
        verdict = ChainVerdict::network;
    } else if (status < 200 || status > 299) {
        // Other statuses, such as 403, tell neither that the word is missing nor that the network
        // is at fault.
        verdict = ChainVerdict::unknown;
    } else {
        const json body = SafeJSON::parse(outcome.body).value_or(json());
        // A 2xx status alone is not enough: the body must be an array with at least one entry.
        const bool found = body.is_array() && !body.empty();
        verdict = found ? ChainVerdict::valid : ChainVerdict::notAWord;
        settled = found;
    }
    if (settled) {
        // Locked only now, after the request. Two checks of the same word may therefore both go
        // out, and the later one overwrites the stored answer.
        std::lock_guard g(cacheLock_);
        chainSettled_[key] = *settled;
    }
    return verdict;
}

// The job owns its copies of the word and the completion, so the caller's may go away. It holds
// the service by plain pointer, so the service must still exist when the job runs. An empty
// completion is allowed.
void WordService::validateChainWord(std::string word, bool online,
                                    std::function<void(ChainVerdict)> completion) {
    queue_.async([this, word = std::move(word), online, completion = std::move(completion)] {
        const auto verdict = validateChainWordSync(word, online);
        Dispatch::toMain([verdict, completion] {
            if (completion)
                completion(verdict);
        });
    });
}

bool WordService::checkConnectionSync() {
    if (!networkAllowed)
        return false;
    // An HTTP answer of any status counts as a connection, 500 as much as 200, and so does a
    // request that the pacer held back. Only the kind failed, which includes a timeout, gives
    // false.
    const NetOutcome outcome =
        pacer().open(Endpoints::dictionaryBase() + "/", chainTimeout, NetPacer::maxQueueWait);
    return outcome.kind != NetOutcome::Kind::failed;
}

// The check may wait on the pacer and the network, so it runs on the queue and only the finished
// answer goes to the main thread.
void WordService::checkConnection(std::function<void(bool)> completion) {
    queue_.async([this, completion = std::move(completion)] {
        const bool connected = checkConnectionSync();
        Dispatch::toMain([connected, completion] {
            if (completion)
                completion(connected);
        });
    });
}
