#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Wiktionary's page source turned into spoken text: rendering of wikitext,
// usage labels, and the parsing of a page's English section. Pure functions,
// safe on any thread; the patterns and tables are built once on first use.
namespace Wiktionary {

using Labels = std::vector<std::string>;
// A synonym or antonym with its own labels.
using Nym = std::pair<std::string, Labels>;

struct Sense {
    std::string partOfSpeech;
    std::string definition;
    Labels labels;
    std::string example;
    std::vector<Nym> synonyms;
    std::vector<Nym> antonyms;

    bool operator==(const Sense&) const = default;
};

struct Page {
    std::string phonetic;
    std::vector<Sense> senses;

    bool operator==(const Page&) const = default;
};

// Request settings of the page-source interface.
inline constexpr double timeout = 6.0;
// "https://" and the Wiktionary host (or the test base), then the page-source path.
std::string pageSourceBase();
std::optional<std::string> pageSourceURL(std::string_view word);
// The page titles to ask for a word, in order and each once: as written, lower case, first
// letter upper, and all upper for a short word ("gdp" is found as "GDP"). Titles are
// case-sensitive, while a lookup's key is the word lower-cased.
std::vector<std::string> titleForms(std::string_view asWritten);

// Rendering.
std::string render(std::string_view wikitext, Labels& labels);
std::string render(std::string_view wikitext);
std::string renderLink(std::string_view inside);
std::vector<std::string> splitParams(std::string_view inside);
std::vector<std::string> positional(const std::vector<std::string>& params);
std::map<std::string, std::string> named(const std::vector<std::string>& params);
Labels joinLabelParams(const std::vector<std::string>& params);

// Usage labels.
inline constexpr int spokenLabelMaxWords = 3;
const std::set<std::string>& offensiveLabelWords();
const std::set<std::string>& spokenLabelWords();
const std::map<std::string, std::string>& labelAliases();
std::vector<std::string> labelWords(std::string_view label);
bool isOffensiveLabel(std::string_view label);
bool anyOffensive(const Labels& labels);
Labels spokenLabels(const Labels& labels);

// Page parsing.
const std::set<std::string>& partOfSpeech();
std::string englishSection(std::string_view source);
Page parsePage(std::string_view source);
std::vector<Nym> parseNyms(std::string_view params);

} // namespace Wiktionary
