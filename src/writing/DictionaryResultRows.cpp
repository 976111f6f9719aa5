/*
 * Turns one lookup result into the lines a user browses and the counts spoken about it. rows()
 * puts the list together from the line builders, while synonyms and antonyms both come from
 * items(), which filters, labels and caps them. Headings and summaryCounts() count those same
 * filtered lists, so a spoken number matches the rows. Nothing is kept between calls.
 */
#include "writing/DictionaryResultRows.h"

#include "data/Durations.h"
#include "lookup/LookupText.h"
#include "lookup/WordService.h"
#include "speech/ContentFilter.h"

namespace {

using Items = std::vector<DictionaryResultRows::Item>;

// Keeps the order of words and stops at shownWords kept items. A filtered word uses up no place:
// if 2 of the first 17 words are dropped, the loop goes on to word 17 and still returns 15.
Items items(const LookupResult& result, const std::vector<std::string>& words,
            const std::map<std::string, std::vector<std::string>>& labels) {
    Items out;
    // Without a definition there is nothing for a synonym to be a synonym of.
    if (result.definitions.empty())
        return out;
    for (const auto& w : words) {
        // Stays empty when the word has no entry in labels, which labelled() can tell apart from
        // an entry with an empty list.
        std::optional<std::vector<std::string>> own;
        if (auto it = labels.find(w); it != labels.end())
            own = it->second;
        std::string text = WordService::labelled(w, own);
        // The labelled text is tested, not just the bare word, so a label can also cause a word to
        // be left out.
        if (ContentFilter::containsProfanity(text))
            continue;
        out.emplace_back(w, std::move(text));
        if (out.size() == DictionaryResultRows::shownWords)
            break;
    }
    return out;
}

void addGroup(std::vector<DictionaryResultRows::Row>& rows, const char* heading, const Items& group,
              DictionaryResultRows::Row::Kind kind) {
    // An empty group gets no heading, so a heading from here has at least one row below it.
    if (group.empty())
        return;
    rows.push_back({std::string(heading) + " (" + std::to_string(group.size()) + ")",
                    DictionaryResultRows::Row::Kind::header, std::nullopt});
    for (const auto& [w, text] : group)
        rows.push_back({text, kind, w});
}

} // namespace

std::string DictionaryResultRows::menuItem(const Definition& definition, std::int64_t number) {
    std::string out = "Definition " + std::to_string(number);
    if (const auto tags = WordService::senseTags(definition); !tags.empty())
        out += " (" + LookupText::join(tags, ", ") + "): ";
    else
        out += ": ";
    return out + definition.text;
}

std::string DictionaryResultRows::browseLine(const Definition& definition, std::int64_t index,
                                             std::int64_t total) {
    std::string out = std::to_string(index) + " of " + std::to_string(total) + ". ";
    if (const auto tags = WordService::senseTags(definition); !tags.empty())
        out += LookupText::join(tags, ", ") + ": ";
    out += definition.text;
    if (!definition.example.empty())
        out += ". Example: " + definition.example;
    return out;
}

std::vector<DictionaryResultRows::Item> DictionaryResultRows::synonymItems(const LookupResult& result) {
    return items(result, result.synonyms, result.synonymLabels);
}

std::vector<DictionaryResultRows::Item> DictionaryResultRows::antonymItems(const LookupResult& result) {
    return items(result, result.antonyms, result.antonymLabels);
}

std::vector<DictionaryResultRows::Row> DictionaryResultRows::rows(const LookupResult& result,
                                                                  const std::string& word) {
    using Kind = Row::Kind;
    std::vector<Row> out;
    out.push_back({"Word: " + word, Kind::word, std::nullopt});
    if (!result.phonetic.empty())
        out.push_back(
            {"Pronunciation (phonetic symbols): " + result.phonetic, Kind::pronunciation, std::nullopt});
    std::vector<std::string> examples;
    const std::size_t shown = std::min(shownDefinitions, result.definitions.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const Definition& d = result.definitions[i];
        out.push_back({menuItem(d, static_cast<std::int64_t>(i) + 1), Kind::definition, std::nullopt});
        // Examples are gathered only from the definitions shown here and numbered in the order
        // found: if only definitions 2 and 4 have one, they become Example 1 and Example 2.
        if (!d.example.empty())
            examples.push_back(d.example);
    }
    for (std::size_t k = 0; k < examples.size() && k < shownExamples; ++k)
        out.push_back({"Example " + std::to_string(k + 1) + ": " + examples[k], Kind::example, std::nullopt});
    // Six or more definitions bring the complete list too. With 7, the first five appear as
    // definition rows, and later come a heading with 7 and browse rows from 1 of 7 to 7 of 7.
    if (result.definitions.size() > shownDefinitions) {
        const auto total = static_cast<std::int64_t>(result.definitions.size());
        out.push_back({"All definitions (" + std::to_string(total) + ")", Kind::header, std::nullopt});
        for (std::int64_t i = 0; i < total; ++i)
            out.push_back({browseLine(result.definitions[static_cast<std::size_t>(i)], i + 1, total),
                           Kind::browse, std::nullopt});
    }
    addGroup(out, "Synonyms", synonymItems(result), Kind::synonym);
    addGroup(out, "Antonyms", antonymItems(result), Kind::antonym);
    return out;
}

std::string DictionaryResultRows::summaryCounts(const LookupResult& result) {
    std::string out = Durations::plural(static_cast<std::int64_t>(result.definitions.size()), "definition");
    // Empty groups are left out of the sentence, whereas definitions are counted even at zero.
    if (const auto s = synonymItems(result); !s.empty())
        out += ", " + Durations::plural(static_cast<std::int64_t>(s.size()), "synonym");
    if (const auto a = antonymItems(result); !a.empty())
        out += ", " + Durations::plural(static_cast<std::int64_t>(a.size()), "antonym");
    return out + ".";
}
