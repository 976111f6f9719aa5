// What the user hears of a lookup, and the thesaurus's synonym list.
#include "data/Unicode.h"
#include "data/WordData.h"
#include "lookup/LookupText.h"
#include "lookup/WordService.h"
#include "platform/Dispatch.h"
#include "speech/ContentFilter.h"

#include <algorithm>

namespace {

using LookupText::join;

// Works on its own copy, so the caller's list keeps its full length; a list of five or fewer comes
// back whole and in order.
std::vector<std::string> firstFive(std::vector<std::string> items) {
    if (items.size() > 5)
        items.resize(5);
    return items;
}

} // namespace

// Strips and filters a result before it is spoken or shown. One usable definition is enough to
// leave `valid` and `error` as they came; with none, the result turns invalid and loses its word
// lists too.
LookupResult WordService::clean(LookupResult result) {
    std::vector<Definition> kept;
    bool dropped = false;
    // Copies each definition, so `result.definitions` is still intact when `hadDefinitions` is
    // read after the loop.
    for (auto d : result.definitions) {
        // Entries stored before texts were cleaned on arrival are cleaned here.
        d.text = LookupText::withoutInvisibles(d.text);
        d.example = LookupText::withoutInvisibles(d.example);
        // Tested after the stripping, so the checks see exactly the text that is kept.
        if (!LookupText::hasLetterOrDigit(d.text) || ContentFilter::containsProfanity(d.text)) {
            dropped = true;
            continue;
        }
        // A bad example costs only the example: the definition stays, and formatWordInfo skips an
        // empty one.
        if (!LookupText::hasLetterOrDigit(d.example) || ContentFilter::containsProfanity(d.example))
            d.example.clear();
        kept.push_back(std::move(d));
    }
    const bool hadDefinitions = !result.definitions.empty();
    if (!kept.empty()) {
        result.definitions = std::move(kept);
        // The label maps are left alone. They are looked up by word, so entries for removed words
        // are simply not reached.
        result.synonyms = ContentFilter::cleanItems(result.synonyms);
        result.antonyms = ContentFilter::cleanItems(result.antonyms);
        return result;
    }
    result.valid = false;
    result.definitions.clear();
    result.synonyms.clear();
    result.antonyms.clear();
    // An error set earlier explains the failure better and is kept. Otherwise exactly one branch
    // below runs: either definitions existed and were all dropped, or there were none and the
    // built-in list tells whether the word exists.
    if (!result.error) {
        if (dropped)
            result.error = "no_content";
        if (!hadDefinitions)
            result.knownWord = WordData::shared().isKnown(result.word);
    }
    return result;
}

// Turns an error code into a sentence. The first three codes are verdicts on the word and return
// at once; the rest concern the service, and only those may get the "is a real word" opening. A
// missing or unlisted code ends in the general sentence.
std::string WordService::friendlyError(const LookupResult& result) {
    const std::string word = result.word.empty() ? "that word" : result.word;
    const std::string code = result.error.value_or("");
    if (code == "inappropriate")
        return ContentFilter::inappropriateResponse();
    if (code == "not_a_word")
        return word + " is not in the dictionary. Check the spelling and try again.";
    if (code == "no_content")
        return "There is no definition of " + word + " that is suitable to read out.";
    std::string sentence;
    if (code == "busy")
        sentence = "The dictionary service is busy right now. Please try again in a few minutes.";
    else if (code == "service_down")
        sentence = "The dictionary service is not answering right now. Please try again later.";
    else if (code == "offline" || code == "no_network")
        sentence = "There is no internet connection, so only the built-in words are available.";
    else
        sentence = "The dictionary is not available right now.";
    if (result.knownWord)
        return word + " is a real word, but I cannot look up its meaning. " + sentence;
    return sentence;
}

std::string WordService::formatWordInfo(const LookupResult& result) {
    if (!result.valid)
        return friendlyError(result);
    // Valid but without definitions is spoken as a failure. The change is made on a copy because
    // the caller's result is const, and the word list is asked only when no error came with a
    // `knownWord` of its own.
    if (result.definitions.empty()) {
        LookupResult copy = result;
        copy.valid = false;
        copy.definitions.clear();
        copy.synonyms.clear();
        copy.knownWord = result.error ? result.knownWord : WordData::shared().isKnown(result.word);
        return friendlyError(copy);
    }
    std::vector<std::string> parts{result.word + "."};
    // Reads at most three senses, numbered from 1, for example "Definition 1, noun, informal: "
    // and then the text.
    for (std::size_t i = 0; i < result.definitions.size() && i < 3; ++i) {
        const auto& d = result.definitions[i];
        std::string part = "Definition " + std::to_string(i + 1);
        if (const auto tags = senseTags(d); !tags.empty())
            part += ", " + join(tags, ", ");
        parts.push_back(part + ": " + d.text);
        if (!d.example.empty())
            parts.push_back("Example: " + d.example);
    }
    if (!result.synonyms.empty())
        parts.push_back("Synonyms: " + join(firstFive(labelledSynonyms(result)), ", ") + ".");
    if (!result.antonyms.empty())
        parts.push_back("Antonyms: " + join(firstFive(labelledAntonyms(result)), ", ") + ".");
    return join(parts, " ");
}

// Part of speech first, then the labels in their order, without blanks or exact repeats: "noun"
// with labels "informal", "noun" and "" gives "noun", "informal". The comparison is
// case-sensitive.
std::vector<std::string> WordService::senseTags(const Definition& definition) {
    std::vector<std::string> tags;
    if (const auto pos = LookupText::trimSpaces(definition.partOfSpeech); !pos.empty())
        tags.emplace_back(pos);
    for (const auto& label : definition.labels)
        if (!label.empty() && std::find(tags.begin(), tags.end(), label) == tags.end())
            tags.push_back(label);
    return tags;
}

std::string WordService::posAndLabels(const Definition& definition) {
    return join(senseTags(definition), ", ");
}

// "big" with labels "informal", "" and "dated" becomes "big (informal, dated)". Missing or
// all-blank labels give the bare word, never empty brackets.
std::string WordService::labelled(const std::string& word,
                                  const std::optional<std::vector<std::string>>& labels) {
    std::vector<std::string> present;
    if (labels)
        for (const auto& l : *labels)
            if (!l.empty())
                present.push_back(l);
    if (present.empty())
        return word;
    return word + " (" + join(present, ", ") + ")";
}

namespace {
// Keeps the order and number of the words. Labels are found only under the exact spelling in the
// list.
std::vector<std::string> labelledAll(const std::vector<std::string>& words,
                                     const std::map<std::string, std::vector<std::string>>& labels) {
    std::vector<std::string> out;
    for (const auto& w : words) {
        const auto it = labels.find(w);
        out.push_back(WordService::labelled(
            w, it == labels.end() ? std::nullopt : std::optional<std::vector<std::string>>(it->second)));
    }
    return out;
}
} // namespace

std::vector<std::string> WordService::labelledSynonyms(const LookupResult& result) {
    return labelledAll(result.synonyms, result.synonymLabels);
}

std::vector<std::string> WordService::labelledAntonyms(const LookupResult& result) {
    return labelledAll(result.antonyms, result.antonymLabels);
}

// Blocks while it looks the word up, so synonymsWithLabels runs it on the queue. The returned
// result is the lookup's own: synonyms taken from the built-in list appear only in the first half
// of the pair.
std::pair<WordService::LabelledWords, LookupResult>
WordService::synonymsWithLabelsSync(std::string_view word) {
    const std::string key(LookupText::trim(Unicode::lower(word)));
    LookupResult result = lookupSync(key, true);
    // A refusal over content ends here, so the built-in list cannot answer for a refused word.
    // Other errors, such as "offline", go on to that list.
    if (result.error == "inappropriate" || result.error == "no_content")
        return {{}, result};
    std::vector<std::string> candidates = result.synonyms;
    // Also reached when the lookup succeeded but brought no synonyms. The built-in list is
    // searched with the lower-cased, trimmed key.
    if (candidates.empty()) {
        const auto& builtIn = WordData::shared().offlineSynonyms;
        if (auto it = builtIn.find(key); it != builtIn.end())
            candidates = it->second;
    }
    LabelledWords out;
    // Built-in words pass the same filter as looked-up ones. A word without labels still gets a
    // pair, with an empty list.
    for (const auto& s : candidates) {
        if (ContentFilter::containsProfanity(s))
            continue;
        const auto it = result.synonymLabels.find(s);
        out.emplace_back(s, it == result.synonymLabels.end() ? std::vector<std::string>() : it->second);
    }
    return {out, result};
}

// The queued work holds `this`, so the service must outlive it. The completion runs on the main
// thread, and an empty one is allowed.
void WordService::synonymsWithLabels(
    std::string word, std::function<void(const LabelledWords&, const LookupResult&)> completion) {
    queue_.async([this, word = std::move(word), completion = std::move(completion)] {
        auto [words, result] = synonymsWithLabelsSync(word);
        // The values move into the closure and the completion gets references into it, so it must
        // copy whatever it wants to keep.
        Dispatch::toMain([words = std::move(words), result = std::move(result), completion] {
            if (completion)
                completion(words, result);
        });
    });
}
