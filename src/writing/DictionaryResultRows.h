#pragma once

#include "lookup/LookupResult.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a blind user can browse after a lookup: the word, its pronunciation,
// the first five definitions, up to three examples, every definition again as
// numbered browse lines when there are more than five, and up to fifteen
// labelled synonyms and antonyms. Pure functions of one cleaned result; the
// dictionary screen inherits them, so they read as its own.
struct DictionaryResultRows {
    struct Row {
        enum class Kind { word, pronunciation, definition, example, header, browse, synonym, antonym };

        std::string text;
        Kind kind = Kind::word;
        std::optional<std::string> word; // what activating the row looks up: synonym and antonym rows only

        bool operator==(const Row&) const = default;
    };
    // The bare word, and its text with labels.
    using Item = std::pair<std::string, std::string>;

    static constexpr std::size_t shownDefinitions = 5;
    static constexpr std::size_t shownExamples = 3;
    static constexpr std::size_t shownWords = 15;

    static std::vector<Row> rows(const LookupResult& result, const std::string& word);
    static std::string menuItem(const Definition& definition, std::int64_t number);
    static std::string browseLine(const Definition& definition, std::int64_t index, std::int64_t total);
    static std::vector<Item> synonymItems(const LookupResult& result);
    static std::vector<Item> antonymItems(const LookupResult& result);
    // "4 definitions, 2 synonyms, 1 antonym."
    static std::string summaryCounts(const LookupResult& result);
};
