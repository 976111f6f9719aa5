#include "lookup/WiktionaryTemplates.h"

#include "lookup/LookupText.h"
#include "lookup/Wiktionary.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace Wiktionary::Templates {

using LookupText::endsWith;
using LookupText::startsWith;
using LookupText::trim;

namespace {

bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

std::string lowerASCII(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string at(const std::vector<std::string>& v, std::size_t i) {
    return i < v.size() ? std::string(trim(v[i])) : std::string();
}

// Short and old names of form-of templates, with what they say. An empty text means the
// target is read alone: an alternative form is the word itself, as far as a listener is concerned.
const std::map<std::string, std::string, std::less<>>& shortNames() {
    static const std::map<std::string, std::string, std::less<>> m{
        {"infl of", "inflection of"},
        {"abbr of", "abbreviation of"},
        {"init of", "initialism of"},
        {"alt form", ""},
        {"alt sp", ""},
        {"alt spelling", ""},
        {"alt case", ""},
        {"syn of", "synonym of"},
        {"clip of", "clipping of"},
        {"ellip of", "ellipsis of"},
        {"obs form", "obsolete form of"},
        {"obs sp", "obsolete spelling of"},
        {"short for", "short for"},
        {"only used in", "only used in"},
        {"only in", "only used in"},
    };
    return m;
}

// The English-only templates ("{{en-past of|do}}") whose names say less than their text does.
const std::map<std::string, std::string, std::less<>>& englishNames() {
    static const std::map<std::string, std::string, std::less<>> m{
        {"past of", "simple past and past participle of"},
        {"ing form of", "present participle and gerund of"},
        {"third-person singular of", "third-person singular simple present of"},
        {"third person singular of", "third-person singular simple present of"},
    };
    return m;
}

enum class Shape {
    // target, display, gloss
    plain,
    // target, display, then grammatical tags
    inflection,
    // what kind of form, then target, display, gloss
    generic,
};

struct FormName {
    std::string spoken;
    Shape shape = Shape::plain;
    // "en-" templates take no language code.
    bool english = false;
};

std::optional<FormName> formName(std::string_view name) {
    FormName form;
    std::string_view bare = name;
    if (startsWith(bare, "en-")) {
        bare.remove_prefix(3);
        form.english = true;
        if (const auto it = englishNames().find(bare); it != englishNames().end()) {
            form.spoken = it->second;
            return form;
        }
    }
    if (const auto it = shortNames().find(bare); it != shortNames().end())
        form.spoken = it->second;
    else if (endsWith(bare, " of"))
        form.spoken = bare;
    else
        return std::nullopt;
    if (bare == "form of")
        form.shape = Shape::generic;
    else if (form.spoken == "inflection of")
        form.shape = Shape::inflection;
    return form;
}

// The word a form points to: its display text when given, else the target without its
// anchor. A target written as links keeps them whole; they are read later.
std::string shownWord(const std::string& target, const std::string& display) {
    if (!display.empty())
        return display;
    if (LookupText::contains(target, "[[") || LookupText::contains(target, "{{"))
        return target;
    return linkTarget(target);
}

// Grammatical tags and their short forms, as inflection templates write them.
// clang-format off
const std::map<std::string, std::string, std::less<>>& tagWords() {
    static const std::map<std::string, std::string, std::less<>> m{
        {"1", "first-person"}, {"2", "second-person"}, {"3", "third-person"}, {"impers", "impersonal"},
        {"s", "singular"}, {"sg", "singular"}, {"d", "dual"}, {"du", "dual"}, {"p", "plural"}, {"pl", "plural"},
        {"m", "masculine"}, {"f", "feminine"}, {"n", "neuter"}, {"c", "common"},
        {"pres", "present"}, {"fut", "future"}, {"futr", "future"}, {"prog", "progressive"},
        {"pret", "preterite"}, {"perf", "perfect"}, {"impf", "imperfect"}, {"imperf", "imperfect"},
        {"plup", "pluperfect"}, {"pluperf", "pluperfect"},
        {"imp", "imperative"}, {"impr", "imperative"}, {"impv", "imperative"}, {"ind", "indicative"},
        {"indc", "indicative"}, {"indic", "indicative"}, {"sub", "subjunctive"}, {"subj", "subjunctive"},
        {"cond", "conditional"},
        {"act", "active"}, {"pass", "passive"}, {"refl", "reflexive"},
        {"inf", "infinitive"}, {"part", "participle"}, {"ptcp", "participle"}, {"ger", "gerund"},
        {"vnoun", "verbal noun"},
        {"nom", "nominative"}, {"acc", "accusative"}, {"dat", "dative"}, {"gen", "genitive"},
        {"ins", "instrumental"}, {"loc", "locative"}, {"voc", "vocative"}, {"abl", "ablative"},
        {"def", "definite"}, {"indef", "indefinite"}, {"poss", "possessive"}, {"attr", "attributive"},
        {"pred", "predicative"},
        {"posd", "positive"}, {"comd", "comparative"}, {"supd", "superlative"},
        // English verb forms by their endings.
        {"s-verb-form", "third-person singular simple present"}, {"ing-form", "present participle and gerund"},
        {"ed-form", "simple past and past participle"}, {"en-form", "past participle"},
    };
    return m;
}

// Short forms that stand for several tags in a row ("3s") or for alternatives ("13").
const std::map<std::string, std::vector<std::string>, std::less<>>& tagShortcuts() {
    static const std::map<std::string, std::vector<std::string>, std::less<>> m{
        {"1s", {"1", "s"}}, {"2s", {"2", "s"}}, {"3s", {"3", "s"}},
        {"1p", {"1", "p"}}, {"2p", {"2", "p"}}, {"3p", {"3", "p"}},
        {"1d", {"1", "d"}}, {"2d", {"2", "d"}}, {"3d", {"3", "d"}},
        {"spast", {"simple", "past"}}, {"spres", {"simple", "pres"}}, {"ppart", {"past", "part"}},
        {"12", {"1//2"}}, {"13", {"1//3"}}, {"23", {"2//3"}}, {"123", {"1//2//3"}},
        {"mf", {"m//f"}}, {"mn", {"m//n"}}, {"fn", {"f//n"}}, {"mfn", {"m//f//n"}},
    };
    return m;
}
// clang-format on

std::string tagWord(std::string_view tag) {
    const auto it = tagWords().find(lowerASCII(tag));
    return it != tagWords().end() ? it->second : std::string(tag);
}

// "first-person" and "third-person" as "first- and third-person"; others as "a, b and c".
std::string alternatives(const std::vector<std::string>& words) {
    const bool persons =
        std::all_of(words.begin(), words.end(), [](const std::string& w) { return endsWith(w, "-person"); });
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += i + 1 == words.size() ? " and " : ", ";
        const bool last = i + 1 == words.size();
        out += persons && !last ? words[i].substr(0, words[i].size() - 6) : words[i];
    }
    return out;
}

void addTag(std::string_view tag, std::vector<std::string>& words, int depth = 0) {
    if (const auto it = tagShortcuts().find(lowerASCII(tag)); it != tagShortcuts().end() && depth < 2) {
        for (const auto& part : it->second)
            addTag(part, words, depth + 1);
        return;
    }
    if (!LookupText::contains(tag, "//")) {
        words.push_back(tagWord(tag));
        return;
    }
    std::vector<std::string> parts;
    for (std::size_t from = 0; from <= tag.size();) {
        const auto bar = std::min(tag.find("//", from), tag.size());
        if (const auto piece = trim(tag.substr(from, bar - from)); !piece.empty())
            parts.push_back(tagWord(piece));
        from = bar + 2;
    }
    if (!parts.empty())
        words.push_back(alternatives(parts));
}

// Never sense text, whatever the parameters: requests, quotations and usage examples,
// pronunciation, etymology, categories, anchors, dates, lists and headword lines.
// clang-format off
const std::set<std::string, std::less<>>& silentNames() {
    static const std::set<std::string, std::less<>> s{
        // etymology
        "af", "affix", "back-form", "back-formation", "bf", "blend", "coin", "coinage", "com", "compound",
        "con", "confix", "dbt", "doublet", "etyl", "named-after", "onom", "onomatopoeic", "partial calque",
        "pcal", "pre", "prefix", "psm", "root", "semantic loan", "sl", "suf", "suffix", "surf", "univ",
        "univerbation",
        // pronunciation
        "a", "accent", "enpr",
        // word lists and cross-references
        "also", "ant", "antonyms", "cot", "holo", "hyper", "hypo", "mero", "see", "see also", "seesynonyms",
        "syn", "synonyms", "ws", "ws sense",
        // dates, categories, requests
        "b.", "c", "c.", "circa", "circa2", "cln", "d.", "defn", "fl.", "isbn", "nonlemma",
    };
    return s;
}

// The same families by the start of their names ("quote-book", "rfdef", "IPAchar").
constexpr std::array silentPrefixes{
    "anchor", "attention", "audio", "bor", "bottom", "box", "cardinalbox", "cat", "character info",
    "checktrans", "cite", "col", "commons", "defdate", "defdt", "demonym", "der", "etym", "head", "homophone",
    "hyph", "inh", "ipa", "mid", "number box", "ordinalbox", "place", "projectlink", "quote", "ref", "rel",
    "rf", "rhyme", "rq", "sense", "specieslite", "swp", "tea room", "top", "trans", "usex", "ux", "wiki",
};
// clang-format on

bool silent(std::string_view name) {
    // One letter ("c", "t"), a namespace or parser function ("R:Webster", "#if:"), or a
    // language's own template ("en-noun", "rfv-sense" alike).
    if (name.size() <= 1 || LookupText::contains(name, ":") || startsWith(name, "#"))
        return true;
    if (const auto dash = name.find('-'); dash != std::string_view::npos && dash <= 3)
        return true;
    if (silentNames().count(name))
        return true;
    return std::any_of(silentPrefixes.begin(), silentPrefixes.end(),
                       [&](std::string_view prefix) { return startsWith(name, prefix); });
}

bool isFileName(std::string_view text) {
    const auto dot = text.rfind('.');
    if (dot == std::string_view::npos || LookupText::contains(text, " "))
        return false;
    static const std::set<std::string, std::less<>> extensions{"ogg",  "oga",  "opus", "wav", "mp3",
                                                               "flac", "jpg",  "jpeg", "png", "svg",
                                                               "gif",  "webm", "pdf",  "tif", "tiff"};
    return extensions.count(lowerASCII(text.substr(dot + 1))) > 0;
}

// Words a listener can take in: no markup left over, no codes such as "s/Texas" or "/ʃ/",
// no addresses or file names.
bool readsAsWords(std::string_view text) {
    if (!LookupText::hasLetterOrDigit(text))
        return false;
    for (std::string_view bad : {"{{", "}}", "<", ">", "://", "|"})
        if (LookupText::contains(text, bad))
            return false;
    if (LookupText::contains(text, "/") && !LookupText::contains(text, " "))
        return false;
    return !isFileName(text);
}

// Whether the first parameter is a language code. A lone "en" is a language and nothing
// else; "{{sup|st}}" or "{{simple past of|do}}" is text, so a shorter code counts as a
// language only when more follows.
bool isLanguage(const std::vector<std::string>& positional) {
    const std::string_view first = trim(positional.front());
    return first == "en" || first == "mul" || first == "und" ||
           (positional.size() >= 2 && looksLikeLanguageCode(first));
}

} // namespace

bool looksLikeLanguageCode(std::string_view text) {
    std::size_t segment = 0, length = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '-') {
            if (segment == 0 ? (length < 2 || length > 3) : (length < 2 || length > 8))
                return false;
            if (++segment > 4)
                return false;
            length = 0;
        } else if (isLower(text[i])) {
            ++length;
        } else {
            return false;
        }
    }
    return true;
}

std::string linkTarget(std::string_view target) {
    const std::string_view cut = LookupText::beforeHash(target);
    if (cut.size() == target.size() || !trim(cut).empty())
        return std::string(cut);
    const std::string_view anchor = trim(target.substr(cut.size() + 1));
    return anchor.empty() ? std::string("#") : std::string(anchor);
}

std::optional<std::string> formOf(std::string_view name, const std::vector<std::string>& params) {
    auto form = formName(name);
    if (!form)
        return std::nullopt;
    const auto names = named(params);
    const auto pos = positional(params);
    // The older spelling gives the language as lang= and every position moves down by one.
    const bool language = !form->english && !names.count("lang") && !pos.empty() && isLanguage(pos);
    const std::vector<std::string> args(pos.begin() + (language ? 1 : 0), pos.end());

    std::size_t target = 0;
    std::size_t glossAt = 2;
    if (form->shape == Shape::generic) {
        const std::string kind = at(args, 0);
        form->spoken = kind.empty() || endsWith(kind, " of") ? kind : kind + " of";
        target = 1;
        glossAt = 3;
    } else if (form->shape == Shape::inflection) {
        const std::vector<std::string> tags(
            args.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(args.size(), 2)), args.end());
        if (const std::string words = inflectionTags(tags); !words.empty())
            form->spoken = words + " of";
        glossAt = args.size();
    }
    const std::string word = shownWord(at(args, target), at(args, target + 1));
    std::string gloss = at(args, glossAt);
    for (const char* key : {"t", "gloss"})
        if (const auto it = names.find(key); it != names.end() && !trim(it->second).empty())
            gloss = trim(it->second);

    const auto nocap = names.find("nocap");
    const bool capital = nocap == names.end() || trim(nocap->second).empty() || trim(nocap->second) == "0";
    std::string text = capital ? LookupText::upperFirst(form->spoken) : form->spoken;
    text = std::string(trim(text + " " + word));
    if (!gloss.empty())
        text += (text.empty() ? "(" : " (") + gloss + ")";
    return text;
}

std::string inflectionTags(const std::vector<std::string>& tags) {
    std::vector<std::vector<std::string>> sets(1);
    for (const auto& raw : tags) {
        const std::string_view tag = trim(raw);
        if (tag == ";") {
            if (!sets.back().empty())
                sets.emplace_back();
        } else if (!tag.empty()) {
            addTag(tag, sets.back());
        }
    }
    std::vector<std::string> phrases;
    for (const auto& set : sets)
        if (!set.empty())
            phrases.push_back(LookupText::join(set, " "));
    return LookupText::join(phrases, " and ");
}

std::string sumOfParts(const std::vector<std::string>& positional) {
    std::string out;
    bool joinNext = false;
    for (const auto& raw : positional) {
        const std::string_view word = trim(raw);
        if (word.empty())
            continue;
        const bool joiner = word == "-" || word == "/";
        if (!out.empty() && !joiner && !joinNext)
            out += ' ';
        out += word;
        joinNext = joiner;
    }
    return out;
}

std::string readableParams(std::string_view name, const std::vector<std::string>& positional) {
    if (positional.empty() || silent(name))
        return {};
    const bool language = isLanguage(positional);
    std::string out;
    for (std::size_t i = language ? 1 : 0; i < positional.size(); ++i) {
        const std::string_view text = trim(positional[i]);
        if (text.empty())
            continue;
        if (!readsAsWords(text))
            return {};
        if (!out.empty())
            out += ' ';
        out += text;
    }
    return out;
}

} // namespace Wiktionary::Templates
