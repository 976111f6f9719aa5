/*
 * Turns the wikitext of a dictionary page into senses with labels, examples, synonyms and
 * antonyms. parsePage() cuts out the English section and walks its lines as a state machine driven
 * by headings; render() resolves templates from the inside out, then links, then leftover markup.
 * Labels travel beside the text: templateText() returns what is to be read and appends labels to a
 * list passed by reference. Patterns and word sets are function-local statics built on first use.
 * Matching obeys the thread's Rx budget, so a page may come back incomplete when time runs out.
 */
#include "lookup/Wiktionary.h"

#include "data/Unicode.h"
#include "lookup/Definition.h"
#include "lookup/Endpoints.h"
#include "lookup/LookupText.h"
#include "lookup/Rx.h"
#include "lookup/WiktionaryTemplates.h"

#include <algorithm>
#include <memory>
#include <unicode/locid.h>
#include <unicode/rbnf.h>

namespace Wiktionary {

using LookupText::trim;
using Templates::linkTarget;
using Unicode::lower;

namespace {

// Excluding braces from the body makes this match innermost templates, which is what lets render()
// work outwards pass by pass.
const Rx& templateRx() {
    static const Rx rx(R"(\{\{([^{}]*)\}\})");
    return rx;
}
const Rx& linkRx() {
    static const Rx rx(R"(\[\[([^\[\]]*)\]\])");
    return rx;
}
const Rx& commentRx() {
    static const Rx rx(R"(<!--.*?-->)", Rx::dotMatchesLineSeparators);
    return rx;
}
// The opening tag may not contain "/", so a self-closing <ref name="a"/> is not taken for an
// opening tag that swallows the text up to the next </ref>.
const Rx& refPairRx() {
    static const Rx rx(R"(<ref\b[^>/]*>.*?</ref\s*>)", Rx::caseInsensitive | Rx::dotMatchesLineSeparators);
    return rx;
}
const Rx& refSelfRx() {
    static const Rx rx(R"(<ref\b[^>]*/>)", Rx::caseInsensitive);
    return rx;
}
const Rx& tagRx() {
    static const Rx rx(R"(<[^>]+>)");
    return rx;
}
const Rx& spacesRx() {
    static const Rx rx(R"(\s+)");
    return rx;
}
// Removed markup often leaves a gap before punctuation: "dog ." becomes "dog." by keeping group 1
// alone.
const Rx& spaceBeforePunctRx() {
    static const Rx rx(R"(\s+([,.;:!?)]))");
    return rx;
}
const Rx& emptyParensRx() {
    static const Rx rx(R"(\(\s*\))");
    return rx;
}

const std::set<std::string>& labelTemplates() {
    static const std::set<std::string> s{"lb", "lbl", "label"};
    return s;
}
const std::set<std::string>& termLabelTemplates() {
    static const std::set<std::string> s{"tlb", "term-label"};
    return s;
}
const std::set<std::string>& qualifierTemplates() {
    static const std::set<std::string> s{"q", "qual", "qualifier", "i", "qf"};
    return s;
}
const std::set<std::string>& textTemplates() {
    static const std::set<std::string> s{
        "non-gloss", "n-g", "ngd", "non-gloss definition", "non gloss definition", "nongloss"};
    return s;
}
const std::set<std::string>& glossTemplates() {
    static const std::set<std::string> s{"gloss", "gl"};
    return s;
}
const std::set<std::string>& firstParamTemplates() {
    static const std::set<std::string> s{"w",     "wp",        "taxlink", "vern",
                                         "pedia", "smallcaps", "upright", "nowrap"};
    return s;
}
const std::set<std::string>& linkTemplates() {
    static const std::set<std::string> s{"l",      "m",  "link",   "mention", "l-lite",
                                         "m-lite", "ll", "l-self", "m-self"};
    return s;
}
const std::set<std::string>& cognateTemplates() {
    static const std::set<std::string> s{"cog", "noncog", "ncog"};
    return s;
}
const std::set<std::string>& etymologyTemplates() {
    static const std::set<std::string> s{"der", "bor", "inh", "lbor", "calque", "uder", "ubor"};
    return s;
}
// Templates often omit trailing parameters, so an index past the end reads as an empty one.
std::string at(const std::vector<std::string>& v, std::size_t i) {
    return i < v.size() ? v[i] : std::string();
}

void append(Labels& labels, const Labels& more) {
    labels.insert(labels.end(), more.begin(), more.end());
}

// Accepts plain ASCII digits after trimming; a sign, a decimal point or an empty text gives
// nothing. Nine digits at most keep the result within 999999999, which fits even a 32-bit long.
std::optional<long> wholeNumber(std::string_view text) {
    text = trim(text);
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A number in words ("sixteen"), or as an ordinal ("sixteenth"), the same in every locale.
std::string spelled(long n, bool ordinal) {
    // Formatters keep state while they work, so each thread has its own.
    thread_local std::unique_ptr<icu::RuleBasedNumberFormat> cardinals, ordinals;
    auto& format = ordinal ? ordinals : cardinals;
    // Built on the thread's first use of this kind. A failed build is reset to null, so this call
    // falls back to digits and the next one tries again.
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        format = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, icu::Locale::getEnglish(),
                                                              status);
        if (ordinal && U_SUCCESS(status))
            format->setDefaultRuleSet(u"%spellout-ordinal", status);
        if (U_FAILURE(status))
            format.reset();
    }
    if (!format)
        return std::to_string(n);
    icu::UnicodeString out;
    format->format(static_cast<int64_t>(n), out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

// "{{frac|1|16}}" is read "one sixteenth": a slash between digits is read out as "slash".
std::string fraction(const std::vector<std::string>& pos) {
    // Takes up to three parameters: whole, numerator, denominator. A single one is a denominator,
    // so {{frac|2}} becomes 1 and 2, read "one half".
    std::vector<std::string> parts(
        pos.begin(), pos.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(pos.size(), 3)));
    if (parts.size() == 1)
        parts.insert(parts.begin(), "1");
    if (parts.empty())
        return {};
    const std::string whole = parts.size() == 3 ? std::string(trim(parts[0])) : std::string();
    const auto num = wholeNumber(parts[parts.size() - 2]);
    const auto den = wholeNumber(parts.back());
    // Without a whole part the 0 merely passes the check below; it is not spoken, since the last
    // line looks at the text of the whole part.
    const auto wholeN = parts.size() == 3 ? wholeNumber(whole) : std::optional<long>(0);
    // Parts that are not plain numbers, or a zero denominator, cannot be put in words and are
    // shown as written: "a" and "b" give "a/b".
    if (!num || !den || !wholeN || *den == 0) {
        const std::string plain =
            std::string(trim(parts[parts.size() - 2])) + "/" + std::string(trim(parts.back()));
        return whole.empty() ? plain : whole + " " + plain;
    }
    std::string text = spelled(*num, false);
    // Halves and quarters replace the ordinals "second" and "fourth". 3 and 16 give "three
    // sixteenths", a denominator of 1 leaves the numerator alone, and 2, 3, 4 give "two and three
    // quarters".
    if (*den == 2)
        text += *num == 1 ? " half" : " halves";
    else if (*den == 4)
        text += *num == 1 ? " quarter" : " quarters";
    else if (*den != 1)
        text += " " + spelled(*den, true) + (*num == 1 ? "" : "s");
    return whole.empty() ? text : spelled(*wholeN, false) + " and " + text;
}

// The letter-definition templates of single-letter pages: language, kind of sense, place in the alphabet.
std::string letterDefinition(const std::vector<std::string>& pos) {
    const bool english = trim(at(pos, 0)) == "en";
    const std::string kind = lower(trim(at(pos, 1)));
    const auto place = wholeNumber(at(pos, 2));
    // The range guards the arithmetic on 'A' below: place 3 gives "C", while a place above 26
    // would run past "Z".
    const bool known = english && place && *place >= 1 && *place <= 26;
    const std::string alphabet = english ? "the English alphabet" : "the Latin alphabet";
    if (kind == "letter")
        return place && *place >= 1 ? "The " + spelled(*place, true) + " letter of " + alphabet +
                                          ", written in the Latin script."
                                    : "A letter of " + alphabet + ", written in the Latin script.";
    if (kind == "name")
        return known ? std::string("The name of the Latin-script letter ") +
                           static_cast<char>('A' + *place - 1) + "."
                     : "The name of a letter of the Latin script.";
    if (kind == "ordinal" && place && *place >= 1)
        return LookupText::upperFirst(spelled(*place, true)) + " in a series, from the letter's place in " +
               alphabet + ".";
    return "A letter of the Latin script.";
}

// The gender is the second positional parameter, after the language; a value outside the three
// known ones is left out of the sentence.
std::string givenName(const std::vector<std::string>& pos) {
    const std::string gender = lower(trim(at(pos, 1)));
    if (gender == "male" || gender == "female" || gender == "unisex")
        return "A " + gender + " given name";
    return "A given name";
}

// A gloss given by name wins over one given by position.
std::string glossOf(const std::vector<std::string>& params, std::string gloss) {
    // The keys are tried in turn and a later hit overwrites an earlier one, so gloss= beats t=
    // when both are filled. A blank named value leaves the positional gloss in place. The result
    // carries its own leading space, so it can be appended straight to the word.
    const auto names = named(params);
    for (const char* key : {"t", "gloss"})
        if (const auto it = names.find(key); it != names.end() && !trim(it->second).empty())
            gloss = it->second;
    gloss = trim(gloss);
    return gloss.empty() ? gloss : " (" + gloss + ")";
}

// Renders one template whose nested templates are already resolved. Label and qualifier templates
// return nothing and append to labels; the others return readable text. The tests run from
// specific names to general ones, ending with formOf() and then readableParams() for names nothing
// else claimed.
std::string templateText(std::string_view inside, Labels& labels) {
    const auto parts = splitParams(inside);
    // Wiktionary reads "alt_form" and "alt form" as one name.
    const std::string name = LookupText::replaceAll(lower(trim(parts.front())), "_", " ");
    // The template name is dropped, so index 0 is the first parameter, which is the language code
    // in many of the templates below.
    const std::vector<std::string> params(parts.begin() + 1, parts.end());
    const auto pos = positional(params);

    if (labelTemplates().count(name) || termLabelTemplates().count(name)) {
        // The first positional parameter is the language and not a label: "lb|en|slang|dated" adds
        // "slang" and "dated", and "lb|en" adds nothing.
        if (pos.size() > 1)
            append(labels, joinLabelParams(std::vector<std::string>(pos.begin() + 1, pos.end())));
        return {};
    }
    // The older label templates name the language as lang=, when at all.
    if (name == "context" || name == "cx") {
        const bool english = !pos.empty() && trim(pos[0]) == "en";
        append(labels, joinLabelParams(std::vector<std::string>(pos.begin() + (english ? 1 : 0), pos.end())));
        return {};
    }
    if (qualifierTemplates().count(name)) {
        // Qualifiers carry no language code, so the first positional parameter is already a label.
        append(labels, joinLabelParams(pos));
        return {};
    }
    if (textTemplates().count(name))
        return at(pos, 0);
    if (glossTemplates().count(name))
        return pos.empty() ? std::string() : "(" + pos[0] + ")";
    // Taxon names: the name, or the display text after the rank.
    if (name == "taxfmt" || name == "taxlink" || name == "taxlinknew" || name == "taxlinkwiki")
        return pos.size() >= 3 && !trim(pos[2]).empty() ? pos[2] : at(pos, 0);
    if (firstParamTemplates().count(name)) {
        const bool encyclopedia = name == "w" || name == "wp" || name == "pedia";
        // For the encyclopedia links the second parameter is the text to show and the first is the
        // article title, used when no text is given.
        if (encyclopedia && pos.size() >= 2 && !pos[1].empty())
            return pos[1];
        return at(pos, 0);
    }
    if (linkTemplates().count(name)) {
        std::string word;
        // The order is language, target, display text, gloss. "l|en|dog|dogs|animal" gives "dogs
        // (animal)"; without display text the target is used. With no word at all the gloss is
        // dropped too.
        if (pos.size() >= 3 && !pos[2].empty())
            word = pos[2];
        else if (pos.size() >= 2)
            word = linkTarget(pos[1]);
        return word.empty() ? word : word + glossOf(params, at(pos, 3));
    }
    if (name == "soplink")
        return Templates::sumOfParts(pos);
    if (name == ",")
        return ",";
    if (cognateTemplates().count(name))
        return at(pos, 1);
    // Two language codes come before the word here, so "der|en|fr|mot" gives "mot"; the cognate
    // templates above have one code and use index 1.
    if (etymologyTemplates().count(name))
        return at(pos, 2);
    // The commonest templates that make up a whole sense on their own.
    if (name == "frac")
        return fraction(pos);
    if (name == "latn-def" || name == "latn-def-lite")
        return letterDefinition(pos);
    if (name == "surname")
        return "A surname";
    if (name == "given name")
        return givenName(pos);
    // Gets the named parameters as well as the positional ones. An empty optional means the name
    // was not recognised as a form, so the general fallback takes over.
    if (auto form = Templates::formOf(name, params))
        return *form;
    return Templates::readableParams(name, pos);
}

std::string renderLinks(std::string_view text) {
    return linkRx().sub(text, [](const Rx::Groups& g) { return renderLink(g[1]); });
}

} // namespace

std::string pageSourceBase() {
    return Endpoints::wiktionaryBase() + "/w/rest.php/v1/page/";
}

// Gives nothing when the configured base address has no host, so a caller must handle a missing
// URL. Spaces become underscores before percent-encoding, as in page titles.
std::optional<std::string> pageSourceURL(std::string_view word) {
    const std::string spaced = LookupText::replaceAll(trim(word), " ", "_");
    if (Endpoints::hostOf(pageSourceBase()).empty())
        return std::nullopt;
    return pageSourceBase() + LookupText::percentEncode(spaced);
}

std::vector<std::string> titleForms(std::string_view asWritten) {
    const std::string written(trim(asWritten));
    const std::string key = lower(written);
    std::size_t characters = 0;
    // Counts characters and not bytes by skipping UTF-8 continuation bytes, which have the form
    // 10xxxxxx: "café" is five bytes but four characters and still counts as short.
    for (char c : key)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // Abbreviations are short; a longer word in capitals is rarely a page of its own.
    const bool shortWord = characters <= 4 && key.find(' ') == std::string::npos;
    std::vector<std::string> forms;
    // The order is the order of preference: as written, lower case, capitalised, then all capitals
    // for short words. "nasa" gives "nasa", "Nasa", "NASA"; repeated forms are dropped, so an
    // already lower-case word is listed once.
    for (std::string form : {written, key, LookupText::upperFirst(key), shortWord ? Unicode::upper(key) : ""})
        if (!form.empty() && std::find(forms.begin(), forms.end(), form) == forms.end())
            forms.push_back(std::move(form));
    return forms;
}

std::string render(std::string_view wikitext) {
    Labels ignored;
    return render(wikitext, ignored);
}

// Appends to labels without clearing it, so a caller can pass in labels it has already gathered.
// Comments and references go first; otherwise the templates inside them would be rendered and
// could add labels that do not belong to the sense.
std::string render(std::string_view wikitext, Labels& labels) {
    std::string text = commentRx().sub(wikitext, "");
    text = refPairRx().sub(text, "");
    text = refSelfRx().sub(text, "");

    // Innermost templates first; twelve passes are plenty for real pages and bound hostile ones.
    for (int passes = 0; passes < 12;) {
        // Each pass resolves one level of nesting: in "{{lb|en|{{w|Slang|slang}}}}" the first pass
        // leaves "{{lb|en|slang}}" and the second turns that into a label. The loop ends early
        // when a pass changes nothing.
        std::string next =
            templateRx().sub(text, [&](const Rx::Groups& g) { return templateText(g[1], labels); });
        if (next == text)
            break;
        text = std::move(next);
        ++passes;
    }
    // Whatever is still nested after the last pass is dropped, then unpaired braces are stripped,
    // so no template marks reach the reader.
    text = templateRx().sub(text, "");
    text = LookupText::replaceAll(text, "{{", "");
    text = LookupText::replaceAll(text, "}}", "");

    // Links come after templates because a template may return a parameter that still holds a
    // link.
    text = renderLinks(text);
    // Bold marks must go before italic ones: removing two quotes first would leave a stray quote
    // from each run of three.
    text = LookupText::replaceAll(text, "'''", "");
    text = LookupText::replaceAll(text, "''", "");
    // Tags are stripped before entities are decoded, so that a "&lt;b&gt;" written as text is not
    // mistaken for a tag and lost.
    text = tagRx().sub(text, "");
    text = LookupText::decodeEntities(text);
    text = std::string(trim(spacesRx().sub(text, " ")));
    text = spaceBeforePunctRx().sub(text, "$1");
    // Parentheses can be left empty when what they held rendered to nothing. The step before has
    // already closed "( )" up to "()".
    text = std::string(trim(emptyParensRx().sub(text, "")));
    return text;
}

// Takes what stands between the double brackets. Category, file and image links show no text in a
// sentence, so they vanish before the "|" is looked at.
std::string renderLink(std::string_view inside) {
    const std::string low = lower(inside);
    for (std::string_view prefix : {"category:", "file:", "image:"})
        if (LookupText::startsWith(low, prefix))
            return {};
    const auto bar = inside.find('|');
    const std::string_view target = inside.substr(0, bar);
    // "dog|dogs" shows "dogs". A bar with nothing after it fails this test and falls through to
    // the target.
    if (bar != std::string_view::npos && bar + 1 < inside.size())
        return std::string(inside.substr(bar + 1));
    const std::string cut = linkTarget(target);
    // A known project prefix is cut off, so "w:Dog" reads "Dog". With another prefix the text
    // stays whole, since the colon may belong to the title.
    if (const auto colon = cut.find(':'); colon != std::string::npos) {
        const std::string ns = lower(std::string_view(cut).substr(0, colon));
        if (ns == "w" || ns == "wikipedia" || ns == "s" || ns == "wikt")
            return cut.substr(colon + 1);
    }
    return cut;
}

// Returns at least one part, even for empty input, so callers may use front() unchecked. Parts are
// neither trimmed nor filtered: "a||b" gives three, the middle one empty, which keeps positions
// right. "en|[[a|b]]|c" also gives three, because the inner bar is protected.
std::vector<std::string> splitParams(std::string_view inside) {
    std::vector<std::string> parts;
    std::string current;
    // A "|" inside a link or inside a nested template belongs to that, not to this template.
    int depth = 0, templates = 0;
    for (std::size_t i = 0; i < inside.size();) {
        if (inside.compare(i, 2, "[[") == 0 || inside.compare(i, 2, "{{") == 0) {
            ++(inside[i] == '[' ? depth : templates);
            current += inside.substr(i, 2);
            i += 2;
        } else if (inside.compare(i, 2, "]]") == 0 || inside.compare(i, 2, "}}") == 0) {
            int& level = inside[i] == ']' ? depth : templates;
            // A stray closing mark must not push the level below zero; the test for "|" needs both
            // levels at exactly 0, and later bars would no longer split.
            if (level > 0)
                --level;
            current += inside.substr(i, 2);
            i += 2;
        } else if (inside[i] == '|' && depth == 0 && templates == 0) {
            parts.push_back(std::move(current));
            current.clear();
            ++i;
        } else {
            current += inside[i];
            ++i;
        }
    }
    parts.push_back(std::move(current));
    return parts;
}

namespace {
// An "=" inside a link or a nested template does not make a parameter named.
bool isNamed(std::string_view param) {
    // With no markup both searches give npos and the whole parameter is examined; otherwise just
    // the part before the first mark. So "t=[[a=b]]" is named and "[[a=b]]" is not.
    const auto markup = std::min(param.find("[["), param.find("{{"));
    return param.substr(0, markup).find('=') != std::string_view::npos;
}
} // namespace

// Empty parameters are kept and values stay untrimmed, because callers address the result by
// index.
std::vector<std::string> positional(const std::vector<std::string>& params) {
    std::vector<std::string> out;
    for (const auto& p : params)
        if (!isNamed(p))
            out.push_back(p);
    return out;
}

std::map<std::string, std::string> named(const std::vector<std::string>& params) {
    std::map<std::string, std::string> out;
    for (const auto& p : params) {
        if (!isNamed(p))
            continue;
        const auto eq = p.find('=');
        // Keys are trimmed but values are not, so "t = big" is found under "t" with the value "
        // big". When a key is repeated, the last value wins.
        out[std::string(trim(std::string_view(p).substr(0, eq)))] = p.substr(eq + 1);
    }
    return out;
}

// A lone "_" glues its neighbours into one label: "chiefly", "_", "US" gives "chiefly US", while
// without it there would be two. Blank parameters are skipped without cancelling a pending join,
// and a "_" before the first label has nothing to join to.
Labels joinLabelParams(const std::vector<std::string>& params) {
    Labels out;
    bool join = false;
    for (const auto& p : params) {
        const std::string text(trim(renderLinks(p)));
        if (text == "_") {
            join = true;
            continue;
        }
        if (text.empty())
            continue;
        if (join && !out.empty())
            out.back() += " " + text;
        else
            out.push_back(text);
        join = false;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Usage labels

const std::set<std::string>& offensiveLabelWords() {
    static const std::set<std::string> s{"vulgar",      "obscene",    "offensive",
                                         "offensively", "derogatory", "slur"};
    return s;
}

const std::set<std::string>& spokenLabelWords() {
    static const std::set<std::string> s{"slang",     "informal",    "colloquial",   "dated",   "archaic",
                                         "obsolete",  "rare",        "humorous",     "jocular", "euphemistic",
                                         "euphemism", "nonstandard", "non-standard", "dialect", "dialectal",
                                         "childish",  "pejorative"};
    return s;
}

const std::map<std::string, std::string>& labelAliases() {
    static const std::map<std::string, std::string> m{{"jocular", "humorous"},
                                                      {"euphemism", "euphemistic"},
                                                      {"non-standard", "nonstandard"},
                                                      {"dialectal", "dialect"}};
    return m;
}

// "Chiefly US, slang" gives "chiefly", "us", "slang". The hyphen stays so that "non-standard" can
// match its entry in the word set as one word.
std::vector<std::string> labelWords(std::string_view label) {
    // Only a-z and "-" stay inside words; the same split as "[^a-z\-]+" on the lower-cased label.
    const std::string low = lower(label);
    std::vector<std::string> out;
    std::string current;
    for (char c : low) {
        if ((c >= 'a' && c <= 'z') || c == '-') {
            current += c;
        } else if (!current.empty()) {
            out.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

// One matching word marks the whole label, so "mildly vulgar" counts as offensive.
bool isOffensiveLabel(std::string_view label) {
    for (const auto& w : labelWords(label))
        if (offensiveLabelWords().count(w))
            return true;
    return false;
}

bool anyOffensive(const Labels& labels) {
    return std::any_of(labels.begin(), labels.end(),
                       [](const std::string& l) { return isOffensiveLabel(l); });
}

// Picks the labels fit to be read with a sense: short ones holding at least one register word and
// no offensive word. The order of first appearance is kept.
Labels spokenLabels(const Labels& labels) {
    Labels out;
    std::vector<std::string> seen;
    for (const auto& raw : labels) {
        const auto pieces = LookupText::words(raw);
        if (pieces.size() > static_cast<std::size_t>(spokenLabelMaxWords))
            continue;
        std::string label;
        // Joining the pieces with single spaces evens out the spacing, which the alias lookup and
        // the duplicate check below depend on.
        for (const auto& p : pieces)
            label += (label.empty() ? "" : " ") + p;
        const auto words = labelWords(label);
        if (words.empty())
            continue;
        bool register_ = false, offensive = false;
        for (const auto& w : words) {
            register_ = register_ || spokenLabelWords().count(w);
            offensive = offensive || offensiveLabelWords().count(w);
        }
        // An offensive word outweighs a register word: "offensive slang" is dropped whole and not
        // cut down to "slang".
        if (!register_ || offensive)
            continue;
        // Aliases apply to a whole label: "jocular" becomes "humorous", but "often jocular" stays.
        // This must come before the duplicate check, so that "jocular" beside "humorous" yields
        // one label.
        if (const auto alias = labelAliases().find(lower(label)); alias != labelAliases().end())
            label = alias->second;
        std::string key = lower(label);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(std::move(key));
        out.push_back(std::move(label));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Page parsing

namespace {

// The first character of the title may not be "=", which keeps deeper headings such as
// "===Noun===" from matching as a language heading.
const Rx& l2Rx() {
    static const Rx rx(R"(^==\s*([^=].*?)\s*==\s*$)", Rx::anchorsMatchLines);
    return rx;
}
const Rx& headingRx() {
    static const Rx rx(R"(^(=+)\s*(.*?)\s*=+\s*$)");
    return rx;
}
// The lookahead refuses "#:" and "#*" lines, and its "#" stops the engine from giving back a mark
// and matching "##:" as a definition. "##" sub-senses do match and become senses of their own.
const Rx& defLineRx() {
    static const Rx rx(R"(^(#+)(?![#:*])\s*(.*)$)");
    return rx;
}
const Rx& subLineRx() {
    static const Rx rx(R"(^#+:\s*(.*)$)");
    return rx;
}
const Rx& nymRx() {
    static const Rx rx(R"(^\{\{\s*(syn|synonyms|ant|antonyms)\s*\|(.*)\}\}\s*$)",
                       Rx::dotMatchesLineSeparators);
    return rx;
}
// Captures any lower-case template name directly followed by "en"; the caller then checks the name
// against exampleNames().
const Rx& exampleTemplateRx() {
    static const Rx rx(R"(^\{\{\s*([a-z]+)\s*\|en\|(.*)\}\}\s*$)", Rx::dotMatchesLineSeparators);
    return rx;
}
const Rx& ipaRx() {
    static const Rx rx(R"(\{\{IPA\|en\|([^|}]+))");
    return rx;
}
// Modifiers written onto a word: in "big<q:rare>" group 1 is "q" and group 2 is "rare".
const Rx& inlineModRx() {
    static const Rx rx(R"(<(q|qq|t|gloss|alt|tr|lit|pos|g|id|sc|ts|ref)\s*:([^<>]*)>)");
    return rx;
}
const Rx& termLabelRx() {
    static const Rx rx(R"(\{\{(?:tlb|term-label)\|[^{}]*\}\})");
    return rx;
}

const std::set<std::string>& exampleNames() {
    static const std::set<std::string> s{"ux", "uxi", "usex", "uxa"};
    return s;
}

// The text with every "<!-- ... -->" removed; a comment that is never closed runs to the end.
std::string withoutComments(std::string_view text) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t open; (open = text.find("<!--", from)) != std::string_view::npos;) {
        out.append(text.substr(from, open - from));
        // The search starts past the four opening characters, so the dashes of "<!-->" do not
        // close the comment they open.
        const std::size_t close = text.find("-->", open + 4);
        if (close == std::string_view::npos)
            return out;
        from = close + 3;
    }
    out.append(text.substr(from));
    return out;
}

// How many more templates the line opens than it closes.
int openTemplates(std::string_view line) {
    int open = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == '{' && line[i + 1] == '{') {
            ++open;
            // Skipping the second brace keeps "{{{" from counting twice. "{{a|{{b}}" gives 2 - 1 =
            // 1.
            ++i;
        } else if (line[i] == '}' && line[i + 1] == '}') {
            --open;
            ++i;
        }
    }
    return open;
}

// A template written over several lines (a synonym list one item a line) is read as one
// line: the lines that follow are joined on until the braces balance. A template that never
// closes, or a heading on the way, leaves the line as it is.
constexpr std::size_t maxJoinedLines = 40;
// Returns how many following lines were taken in, which the caller must skip. On 0 the joined text
// may hold a partial result and must not be used.
std::size_t joinedLines(const std::vector<std::string_view>& lines, std::size_t i, std::string& joined) {
    int open = openTemplates(lines[i]);
    if (open <= 0)
        return 0;
    joined = lines[i];
    for (std::size_t k = i + 1; k < lines.size() && k - i <= maxJoinedLines; ++k) {
        if (!lines[k].empty() && lines[k].front() == '=')
            return 0;
        // A line break before "|" or "}}" only ends the parameter before it.
        const std::string_view next = trim(lines[k]);
        // The spaces before such a break are removed as well, so a parameter does not end in
        // blanks; other breaks turn into one space between words.
        if (!next.empty() && (next.front() == '|' || next.front() == '}')) {
            while (!joined.empty() && (joined.back() == ' ' || joined.back() == '\t'))
                joined.pop_back();
        } else {
            joined += ' ';
        }
        joined += next;
        open += openTemplates(lines[k]);
        if (open <= 0)
            return k - i;
    }
    return 0;
}

// Splits on commas and drops empty pieces: "rare, dated" adds two labels. At the last piece comma
// is npos, and the huge length that results is cut to the end of the text by substr().
void addQualifiers(Labels& labels, std::string_view value) {
    std::size_t start = 0;
    for (;;) {
        const auto comma = value.find(',', start);
        const auto piece = LookupText::trimSpaces(value.substr(start, comma - start));
        if (!piece.empty())
            labels.emplace_back(piece);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
}

} // namespace

// Entries are lower case because parsePage() lowers a heading's title before looking it up.
const std::set<std::string>& partOfSpeech() {
    static const std::set<std::string> s{"noun",        "proper noun",  "verb",       "adjective",
                                         "adverb",      "interjection", "pronoun",    "preposition",
                                         "conjunction", "determiner",   "article",    "numeral",
                                         "particle",    "contraction",  "phrase",     "prepositional phrase",
                                         "prefix",      "suffix",       "infix",      "abbreviation",
                                         "initialism",  "acronym",      "symbol",     "letter",
                                         "idiom",       "proverb",      "participle", "affix",
                                         "number"};
    return s;
}

// Returns the text between the "English" heading and the next heading of the same level, or to the
// end of the page. An empty result means there was no such heading, or that matching failed or ran
// out of time before reaching it.
std::string englishSection(std::string_view source) {
    // A byte-order mark before a heading or a comment after it must not hide the heading; a
    // comment over several lines hides them all, as it does on the page.
    const auto input = Rx::u16(withoutComments(LookupText::withoutInvisibles(source)));
    const auto m = l2Rx().matcher(input);
    if (!m)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t bodyStart = -1;
    while (Rx::find(*m)) {
        const auto g = Rx::groups(*m);
        if (LookupText::trimSpaces(g[1]) == "English") {
            // Match positions count UTF-16 units, so the section is cut from the UnicodeString and
            // converted to UTF-8 afterwards; these offsets would not fit the UTF-8 source.
            bodyStart = m->end(status);
            break;
        }
    }
    if (bodyStart < 0 || U_FAILURE(status))
        return {};
    // The next language heading ends the section.
    int32_t bodyEnd = input.length();
    m->reset(input);
    if (Rx::find(*m, bodyStart))
        bodyEnd = m->start(status);
    if (U_FAILURE(status))
        return {};
    return Rx::u8(input.tempSubString(bodyStart, bodyEnd - bodyStart));
}

// Three pieces of state carry over from line to line: the current part of speech, the labels of
// its headword line, and the sense that sub-lines belong to. Lines outside a part of speech are
// skipped, apart from headings.
Page parsePage(std::string_view source) {
    const std::string section = englishSection(source);
    if (section.empty())
        return {};
    Page page;
    // Taken from the section as a whole before the line walk, because pronunciation lines usually
    // stand outside the part-of-speech headings and would be skipped there.
    if (auto ipa = ipaRx().first(section))
        page.phonetic = LookupText::cut(LookupText::trimSpaces((*ipa)[1]), Definition::maxWordLength);

    std::optional<std::string> pos;
    Labels pendingTermLabels;
    // Index of the sense that sub-lines attach to; npos when there is none.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t last = none;

    const auto lines = LookupText::lines(section);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (pos && (line.empty() || line.front() != '=')) {
            if (const std::size_t more = joinedLines(lines, i, joined)) {
                // The view points into joined, which is declared outside the loop and is not
                // rewritten until a later line, so it stays valid for this step.
                line = joined;
                i += more;
            }
        }
        // The anchored patterns below can only match lines that begin with these characters.
        if (!line.empty() && line.front() == '=') {
            if (auto h = headingRx().first(line)) {
                const std::string title = lower(LookupText::trimSpaces((*h)[2]));
                if (partOfSpeech().count(title)) {
                    // A new part of speech starts afresh: term labels and the last sense of the
                    // previous one must not leak into it.
                    pos = title;
                    pendingTermLabels.clear();
                    last = none;
                } else if ((*h)[1].size() >= 5 && !LookupText::startsWith(title, "etymology")) {
                    // A heading of level five or deeper, other than an etymology, sits inside the
                    // part of speech: definitions after it still count, but sub-lines no longer
                    // attach to the sense before it.
                    last = none;
                } else {
                    // Any other heading, such as "====Synonyms====", closes the part of speech,
                    // and lines are ignored until the next one opens.
                    pos.reset();
                    last = none;
                }
                continue;
            }
        }
        if (!pos)
            continue;
        const bool hash = !line.empty() && line.front() == '#';
        if (!hash) {
            // Labels on a line without "#", usually the headword line, hold for the definitions
            // that follow. render() is called for its labels alone and its text is dropped.
            if (LookupText::contains(line, "{{tlb|") || LookupText::contains(line, "{{term-label|"))
                for (const auto& g : termLabelRx().all(line))
                    render(g[0], pendingTermLabels);
            continue;
        }
        if (auto d = defLineRx().first(line)) {
            // A copy, so that a sense gets the term labels first and its own after them without
            // changing the pending list.
            Labels labels = pendingTermLabels;
            // Punctuation left over from templates that rendered to nothing is no sense.
            std::string text = LookupText::cut(render((*d)[2], labels), Definition::maxTextLength);
            if (!LookupText::hasLetterOrDigit(text)) {
                // With no sense stored, the sub-lines that follow must not end up on the sense
                // before.
                last = none;
            } else {
                page.senses.push_back(Sense{*pos, std::move(text), std::move(labels), {}, {}, {}});
                // An index and not a pointer, because a later push_back may move the senses in
                // memory.
                last = page.senses.size() - 1;
            }
            continue;
        }
        auto s = subLineRx().first(line);
        if (!s || last == none)
            continue;
        Sense& sense = page.senses[last];
        const std::string_view subText = trim((*s)[1]);
        if (auto nym = nymRx().first(subText)) {
            auto nyms = parseNyms((*nym)[2]);
            // "syn" is a prefix of both synonym names; the pattern allows just the two antonym
            // names otherwise. Entries are appended, so several such lines add up.
            auto& target = LookupText::startsWith((*nym)[1], "syn") ? sense.synonyms : sense.antonyms;
            target.insert(target.end(), std::make_move_iterator(nyms.begin()),
                          std::make_move_iterator(nyms.end()));
            continue;
        }
        // The first usable example wins. A candidate without a letter or digit is not stored, so a
        // later line can still fill the field.
        if (!sense.example.empty())
            continue;
        std::string candidate;
        if (auto ex = exampleTemplateRx().first(subText); ex && exampleNames().count((*ex)[1])) {
            // The pattern has already consumed the name and "en", so the first positional
            // parameter is the sentence; translations and other parameters after it are left out.
            const auto params = positional(splitParams((*ex)[2]));
            if (!params.empty())
                candidate = render(params[0]);
        } else if (!LookupText::startsWith(subText, "{{")) {
            candidate = render(subText);
        }
        if (LookupText::hasLetterOrDigit(candidate))
            sense.example = LookupText::cut(candidate, Definition::maxExampleLength);
    }
    return page;
}

// Reads the parameters of a synonym or antonym template and gives nothing unless the first is
// "en". "en|big<q:rare>|large|q2=dated" gives "big" labelled "rare" and "large" labelled "dated".
std::vector<Nym> parseNyms(std::string_view params) {
    const auto parts = splitParams(params);
    if (trim(parts.front()) != "en")
        return {};
    const std::vector<std::string> rest(parts.begin() + 1, parts.end());
    const auto names = named(rest);
    const auto pos = positional(rest);
    std::vector<Nym> out;
    // Counts from 1 to match the numbered keys: q2= and qq2= belong to the second word. Empty
    // entries and separators use up a number here before they are skipped below.
    for (std::size_t n = 1; n <= pos.size(); ++n) {
        const std::string_view param = trim(pos[n - 1]);
        Labels labels;
        for (const auto& g : inlineModRx().all(param))
            if (g[1] == "q" || g[1] == "qq")
                addQualifiers(labels, g[2]);
        // The modifiers have been read for labels by now and are cut out, leaving the bare word or
        // its markup.
        const std::string word(trim(inlineModRx().sub(param, "")));
        for (const std::string& key : {"q" + std::to_string(n), "qq" + std::to_string(n)})
            if (auto it = names.find(key); it != names.end())
                addQualifiers(labels, it->second);
        // A lone ";" separates groups of words and a thesaurus entry points to another page, so
        // neither is a word to list.
        if (word.empty() || word == ";" || LookupText::startsWith(lower(word), "thesaurus:"))
            continue;
        // A plain word loses its anchor here; a link drops its own anchor when rendered, and a
        // qualifier template beside the word labels it.
        const bool markup = LookupText::contains(word, "[[") || LookupText::contains(word, "{{");
        std::string text = render(markup ? std::string_view(word) : LookupText::beforeHash(word), labels);
        if (!text.empty())
            out.emplace_back(LookupText::cut(text, Definition::maxWordLength), std::move(labels));
    }
    return out;
}

} // namespace Wiktionary
