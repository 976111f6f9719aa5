#include "lookup/Wiktionary.h"

#include "data/Unicode.h"
#include "lookup/Endpoints.h"
#include "lookup/LookupText.h"
#include "lookup/Rx.h"

#include <algorithm>

namespace Wiktionary {

using LookupText::trim;
using Unicode::lower;

namespace {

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
const std::map<std::string, std::string>& formOfShort() {
    static const std::map<std::string, std::string> m{
        {"infl of", "inflection of"},
        {"abbr of", "abbreviation of"},
        {"init of", "initialism of"},
        {"alt form", ""},
        {"alt sp", ""},
        {"alt spelling", ""},
        {"syn of", "synonym of"},
        {"clip of", "clipping of"},
    };
    return m;
}

std::string at(const std::vector<std::string>& v, std::size_t i) {
    return i < v.size() ? v[i] : std::string();
}

void append(Labels& labels, const Labels& more) {
    labels.insert(labels.end(), more.begin(), more.end());
}

std::string templateText(std::string_view inside, Labels& labels) {
    const auto parts = splitParams(inside);
    const std::string name = lower(trim(parts.front()));
    const auto pos = positional(std::vector<std::string>(parts.begin() + 1, parts.end()));

    if (labelTemplates().count(name) || termLabelTemplates().count(name)) {
        if (pos.size() > 1)
            append(labels, joinLabelParams(std::vector<std::string>(pos.begin() + 1, pos.end())));
        return {};
    }
    if (qualifierTemplates().count(name)) {
        append(labels, joinLabelParams(pos));
        return {};
    }
    if (textTemplates().count(name))
        return at(pos, 0);
    if (glossTemplates().count(name))
        return pos.empty() ? std::string() : "(" + pos[0] + ")";
    if (firstParamTemplates().count(name)) {
        const bool encyclopedia = name == "w" || name == "wp" || name == "pedia";
        if (encyclopedia && pos.size() >= 2 && !pos[1].empty())
            return pos[1];
        return at(pos, 0);
    }
    if (linkTemplates().count(name)) {
        if (pos.size() >= 3 && !pos[2].empty())
            return pos[2];
        if (pos.size() >= 2)
            return std::string(LookupText::beforeHash(pos[1]));
        return {};
    }
    if (cognateTemplates().count(name))
        return at(pos, 1);
    if (etymologyTemplates().count(name))
        return at(pos, 2);
    const auto shortForm = formOfShort().find(name);
    if (LookupText::endsWith(name, " of") || shortForm != formOfShort().end()) {
        const std::string spoken = shortForm != formOfShort().end() ? shortForm->second : name;
        const std::string target =
            pos.size() >= 2 ? std::string(LookupText::beforeHash(pos[1])) : std::string();
        return std::string(trim(LookupText::upperFirst(spoken) + " " + target));
    }
    return {};
}

std::string renderLinks(std::string_view text) {
    return linkRx().sub(text, [](const Rx::Groups& g) { return renderLink(g[1]); });
}

} // namespace

std::string pageSourceBase() {
    return Endpoints::wiktionaryBase() + "/w/rest.php/v1/page/";
}

std::optional<std::string> pageSourceURL(std::string_view word) {
    const std::string spaced = LookupText::replaceAll(trim(word), " ", "_");
    if (Endpoints::hostOf(pageSourceBase()).empty())
        return std::nullopt;
    return pageSourceBase() + LookupText::percentEncode(spaced);
}

std::string render(std::string_view wikitext) {
    Labels ignored;
    return render(wikitext, ignored);
}

std::string render(std::string_view wikitext, Labels& labels) {
    std::string text = commentRx().sub(wikitext, "");
    text = refPairRx().sub(text, "");
    text = refSelfRx().sub(text, "");

    // Innermost templates first; twelve passes are plenty for real pages and bound hostile ones.
    for (int passes = 0; passes < 12;) {
        std::string next =
            templateRx().sub(text, [&](const Rx::Groups& g) { return templateText(g[1], labels); });
        if (next == text)
            break;
        text = std::move(next);
        ++passes;
    }
    text = templateRx().sub(text, "");
    text = LookupText::replaceAll(text, "{{", "");
    text = LookupText::replaceAll(text, "}}", "");

    text = renderLinks(text);
    text = LookupText::replaceAll(text, "'''", "");
    text = LookupText::replaceAll(text, "''", "");
    text = tagRx().sub(text, "");
    text = LookupText::replaceAll(text, "&nbsp;", " ");
    text = LookupText::replaceAll(text, "&amp;", "&");
    text = std::string(trim(spacesRx().sub(text, " ")));
    text = spaceBeforePunctRx().sub(text, "$1");
    text = std::string(trim(emptyParensRx().sub(text, "")));
    return text;
}

std::string renderLink(std::string_view inside) {
    const std::string low = lower(inside);
    for (std::string_view prefix : {"category:", "file:", "image:"})
        if (LookupText::startsWith(low, prefix))
            return {};
    const auto bar = inside.find('|');
    const std::string_view target = inside.substr(0, bar);
    if (bar != std::string_view::npos && bar + 1 < inside.size())
        return std::string(inside.substr(bar + 1));
    const std::string_view cut = LookupText::beforeHash(target);
    if (const auto colon = cut.find(':'); colon != std::string_view::npos) {
        const std::string ns = lower(cut.substr(0, colon));
        if (ns == "w" || ns == "wikipedia" || ns == "s" || ns == "wikt")
            return std::string(cut.substr(colon + 1));
    }
    return std::string(cut);
}

std::vector<std::string> splitParams(std::string_view inside) {
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    for (std::size_t i = 0; i < inside.size();) {
        if (inside.compare(i, 2, "[[") == 0) {
            ++depth;
            current += "[[";
            i += 2;
        } else if (inside.compare(i, 2, "]]") == 0) {
            if (depth > 0)
                --depth;
            current += "]]";
            i += 2;
        } else if (inside[i] == '|' && depth == 0) {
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
bool isNamed(std::string_view param) {
    const auto link = param.find("[[");
    return param.substr(0, link).find('=') != std::string_view::npos;
}
} // namespace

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
        out[std::string(trim(std::string_view(p).substr(0, eq)))] = p.substr(eq + 1);
    }
    return out;
}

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

Labels spokenLabels(const Labels& labels) {
    Labels out;
    std::vector<std::string> seen;
    for (const auto& raw : labels) {
        const auto pieces = LookupText::words(raw);
        if (pieces.size() > static_cast<std::size_t>(spokenLabelMaxWords))
            continue;
        std::string label;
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
        if (!register_ || offensive)
            continue;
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

const Rx& l2Rx() {
    static const Rx rx(R"(^==\s*([^=].*?)\s*==\s*$)", Rx::anchorsMatchLines);
    return rx;
}
const Rx& headingRx() {
    static const Rx rx(R"(^(=+)\s*(.*?)\s*=+\s*$)");
    return rx;
}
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
const Rx& exampleTemplateRx() {
    static const Rx rx(R"(^\{\{\s*([a-z]+)\s*\|en\|(.*)\}\}\s*$)", Rx::dotMatchesLineSeparators);
    return rx;
}
const Rx& ipaRx() {
    static const Rx rx(R"(\{\{IPA\|en\|([^|}]+))");
    return rx;
}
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

const std::set<std::string>& partOfSpeech() {
    static const std::set<std::string> s{"noun",        "proper noun",  "verb",       "adjective",
                                         "adverb",      "interjection", "pronoun",    "preposition",
                                         "conjunction", "determiner",   "article",    "numeral",
                                         "particle",    "contraction",  "phrase",     "prepositional phrase",
                                         "prefix",      "suffix",       "infix",      "abbreviation",
                                         "initialism",  "acronym",      "symbol",     "letter",
                                         "idiom",       "proverb",      "participle", "affix"};
    return s;
}

std::string englishSection(std::string_view source) {
    const auto input = Rx::u16(source);
    const auto m = l2Rx().matcher(input);
    if (!m)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t bodyStart = -1;
    while (Rx::find(*m)) {
        const auto g = Rx::groups(*m);
        if (LookupText::trimSpaces(g[1]) == "English") {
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

Page parsePage(std::string_view source) {
    const std::string section = englishSection(source);
    if (section.empty())
        return {};
    Page page;
    if (auto ipa = ipaRx().first(section))
        page.phonetic = std::string(LookupText::trimSpaces((*ipa)[1]));

    std::optional<std::string> pos;
    Labels pendingTermLabels;
    // Index of the sense that sub-lines attach to; npos when there is none.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t last = none;

    for (const std::string_view line : LookupText::lines(section)) {
        // The anchored patterns below can only match lines that begin with these characters.
        if (!line.empty() && line.front() == '=') {
            if (auto h = headingRx().first(line)) {
                const std::string title = lower(LookupText::trimSpaces((*h)[2]));
                if (partOfSpeech().count(title)) {
                    pos = title;
                    pendingTermLabels.clear();
                    last = none;
                } else if ((*h)[1].size() >= 5 && !LookupText::startsWith(title, "etymology")) {
                    last = none;
                } else {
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
            if (LookupText::contains(line, "{{tlb|") || LookupText::contains(line, "{{term-label|"))
                for (const auto& g : termLabelRx().all(line))
                    render(g[0], pendingTermLabels);
            continue;
        }
        if (auto d = defLineRx().first(line)) {
            Labels labels = pendingTermLabels;
            std::string text = render((*d)[2], labels);
            if (text.empty()) {
                last = none;
            } else {
                page.senses.push_back(Sense{*pos, std::move(text), std::move(labels), {}, {}, {}});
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
            auto& target = LookupText::startsWith((*nym)[1], "syn") ? sense.synonyms : sense.antonyms;
            target.insert(target.end(), std::make_move_iterator(nyms.begin()),
                          std::make_move_iterator(nyms.end()));
            continue;
        }
        if (!sense.example.empty())
            continue;
        std::string candidate;
        if (auto ex = exampleTemplateRx().first(subText); ex && exampleNames().count((*ex)[1])) {
            const auto params = positional(splitParams((*ex)[2]));
            if (!params.empty())
                candidate = render(params[0]);
        } else if (!LookupText::startsWith(subText, "{{")) {
            candidate = render(subText);
        }
        if (!candidate.empty())
            sense.example = std::move(candidate);
    }
    return page;
}

std::vector<Nym> parseNyms(std::string_view params) {
    const auto parts = splitParams(params);
    if (trim(parts.front()) != "en")
        return {};
    const std::vector<std::string> rest(parts.begin() + 1, parts.end());
    const auto names = named(rest);
    const auto pos = positional(rest);
    std::vector<Nym> out;
    for (std::size_t n = 1; n <= pos.size(); ++n) {
        const std::string_view param = trim(pos[n - 1]);
        Labels labels;
        for (const auto& g : inlineModRx().all(param))
            if (g[1] == "q" || g[1] == "qq")
                addQualifiers(labels, g[2]);
        const std::string word(trim(inlineModRx().sub(param, "")));
        for (const std::string& key : {"q" + std::to_string(n), "qq" + std::to_string(n)})
            if (auto it = names.find(key); it != names.end())
                addQualifiers(labels, it->second);
        if (word.empty() || word == ";" || LookupText::startsWith(lower(word), "thesaurus:"))
            continue;
        std::string text = render(LookupText::beforeHash(word));
        if (!text.empty())
            out.emplace_back(std::move(text), std::move(labels));
    }
    return out;
}

} // namespace Wiktionary
