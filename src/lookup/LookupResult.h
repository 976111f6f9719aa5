#pragma once

#include "lookup/Definition.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The answer to one lookup, also the form kept in the memory and disk caches.
struct LookupResult {
    static constexpr int schema = 2;

    bool valid = false;
    std::string word;
    std::string phonetic;
    std::vector<Definition> definitions;
    std::vector<std::string> synonyms;
    std::vector<std::string> antonyms;
    std::map<std::string, std::vector<std::string>> synonymLabels;
    std::map<std::string, std::vector<std::string>> antonymLabels;
    // An error code of an invalid result: "inappropriate", "not_a_word", "no_content",
    // "busy", "service_down", "offline" or "no_network".
    std::optional<std::string> error;
    // "wiktionary", "dictionaryapi", "offline" or "cache".
    std::optional<std::string> source;
    // The word is real although nothing could be read out; never stored.
    bool knownWord = false;
    // The senses' labels were examined for offensive meanings when the result was made.
    bool labelsChecked = false;
    std::int64_t schemaVersion = schema;

    LookupResult() = default;
    // Rebuilds a cache entry; a missing or wrongly typed key gives the field's default
    // (and a missing "schema" gives 0, so the entry is not current).
    explicit LookupResult(const nlohmann::json& entry);

    // Only a current entry is answered without asking the network again.
    bool isCurrent() const { return schemaVersion == schema && labelsChecked; }

    // The cache form: twelve keys, "schema" always the current version.
    nlohmann::json dictionary() const;

    bool operator==(const LookupResult&) const = default;
};
