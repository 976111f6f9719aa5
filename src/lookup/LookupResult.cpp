/*
 * Turns a lookup answer into its JSON cache form and back. Reading goes key by key through the
 * SafeJSON helpers and falls back to a default when a value is missing or of another kind. The
 * constructor and dictionary() have to agree on key names, since a key known to just one of them
 * is lost without an error.
 */
#include "lookup/LookupResult.h"

#include "data/SafeJSON.h"

namespace {

using nlohmann::json;

std::string text(const json& object, const char* key) {
    const json* v = SafeJSON::member(object, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Keeps "no value" apart from an empty string, which text() merges: null or a number gives
// nullopt, while "" gives a set but empty string.
std::optional<std::string> optionalText(const json& object, const char* key) {
    const json* v = SafeJSON::member(object, key);
    if (v && v->is_string())
        return v->get<std::string>();
    return std::nullopt;
}

std::map<std::string, std::vector<std::string>> labelMap(const json& object, const char* key) {
    std::map<std::string, std::vector<std::string>> out;
    const json* v = SafeJSON::member(object, key);
    if (!v || !v->is_object())
        return out;
    for (auto it = v->begin(); it != v->end(); ++it)
        out[it.key()] = SafeJSON::stringList(&it.value());
    return out;
}

json labelObject(const std::map<std::string, std::vector<std::string>>& labels) {
    // A default json is null, so this starts as an object; an empty map is then stored as {}.
    json out = json::object();
    for (const auto& [word, list] : labels)
        out[word] = list;
    return out;
}

} // namespace

LookupResult::LookupResult(const json& entry) {
    // Without a version the member's default of 2 must not survive, or isCurrent() could accept
    // the entry; 0 never equals schema.
    schemaVersion = SafeJSON::asInt(SafeJSON::member(entry, "schema")).value_or(0);
    valid = SafeJSON::asBool(SafeJSON::member(entry, "valid")).value_or(false);
    word = text(entry, "word");
    phonetic = text(entry, "phonetic");
    // One element of another kind makes the whole list unreadable.
    if (const json* defs = SafeJSON::member(entry, "definitions"); defs && defs->is_array()) {
        // Checks the whole list before adding anything, so [{...}, 5] yields no definitions rather
        // than one.
        bool allObjects = true;
        for (const auto& d : *defs)
            allObjects = allObjects && d.is_object();
        if (allObjects)
            for (const auto& d : *defs)
                definitions.push_back(Definition{text(d, "part_of_speech"), text(d, "definition"),
                                                 text(d, "example"),
                                                 SafeJSON::stringList(SafeJSON::member(d, "labels"))});
    }
    synonyms = SafeJSON::stringList(SafeJSON::member(entry, "synonyms"));
    antonyms = SafeJSON::stringList(SafeJSON::member(entry, "antonyms"));
    synonymLabels = labelMap(entry, "synonym_labels");
    antonymLabels = labelMap(entry, "antonym_labels");
    error = optionalText(entry, "error");
    source = optionalText(entry, "source");
    labelsChecked = SafeJSON::asBool(SafeJSON::member(entry, "labels_checked")).value_or(false);
}

json LookupResult::dictionary() const {
    json defs = json::array();
    for (const auto& d : definitions)
        defs.push_back({{"part_of_speech", d.partOfSpeech},
                        {"definition", d.text},
                        {"example", d.example},
                        {"labels", d.labels}});
    // An unset error or source is written as null, which optionalText() reads back as nullopt.
    return {
        {"schema", schema},
        {"valid", valid},
        {"word", word},
        {"phonetic", phonetic},
        {"definitions", std::move(defs)},
        {"synonyms", synonyms},
        {"antonyms", antonyms},
        {"synonym_labels", labelObject(synonymLabels)},
        {"antonym_labels", labelObject(antonymLabels)},
        {"error", error ? json(*error) : json(nullptr)},
        {"source", source ? json(*source) : json(nullptr)},
        {"labels_checked", labelsChecked},
    };
}
