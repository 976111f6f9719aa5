#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The templates whose spoken text is built from several of their parameters: the form-of
// family ("Simple past of do"), inflection tags in words, and what a template the renderer
// has no rule for leaves behind. Pure functions, used by the renderer.
namespace Wiktionary::Templates {

// "en", "enm", "ine-pro": the shape of a language code.
bool looksLikeLanguageCode(std::string_view text);

// A link target as it is read: without its section anchor, except that a target that is
// only an anchor ("#", the number sign's own page) stays readable.
std::string linkTarget(std::string_view target);

// The spoken text of a form-of template, or nothing when the name is not one. `name` is
// lower case; `params` are the parameters after the name, named ones included.
std::optional<std::string> formOf(std::string_view name, const std::vector<std::string>& params);

// Grammatical tags in words: "2", "s", "simple", "pres" is "second-person singular simple
// present"; ";" separates tag sets, "//" joins alternatives ("1//3" is "first- and third-person").
std::string inflectionTags(const std::vector<std::string>& tags);

// "{{soplink|golf|club}}": the words with spaces between, a lone hyphen or slash joins.
std::string sumOfParts(const std::vector<std::string>& positional);

// What a template the renderer has no rule for leaves behind: its positional parameters as
// words, without a leading language code. Nothing for the families that never carry sense
// text (pronunciation, etymology, quotations, requests, categories, headword lines) and
// nothing when a parameter reads as a code rather than words.
std::string readableParams(std::string_view name, const std::vector<std::string>& positional);

} // namespace Wiktionary::Templates
