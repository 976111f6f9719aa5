/*
 * Finds the phrases in the guide's text that are written like key combinations. codeSpans cuts out
 * what stands between backticks, and looksLikeKey can then judge each phrase: it splits at the
 * plus signs, checks the leading parts against modifiers and the last part against the named keys,
 * the function keys and single characters. The table in explained stands apart and is not
 * consulted there. The lists are built on first use, mostly from PlatformWords, so the guide has
 * to spell key names exactly as that header does.
 */
#include "app/GuideCheck.h"

#include "platform/PlatformWords.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace GuideCheck {

namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

// Splits at every "+", keeping empty parts so "Control+" can be refused.
std::vector<std::string> parts(std::string_view phrase) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto plus = phrase.find('+', start);
        // The last part has no plus after it and takes the rest of the phrase. "Shift+Tab" gives
        // "Shift" and "Tab", while "Shift+" gives "Shift" and an empty part.
        out.emplace_back(phrase.substr(start, plus == std::string_view::npos ? phrase.npos : plus - start));
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    return out;
}

// The one code point of a text that holds exactly one, else none.
bool single(std::string_view text, UChar32& c) {
    if (text.empty())
        return false;
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    U8_NEXT(text.data(), i, length, c);
    // U8_NEXT reads one code point, moves i past it and sets c below zero for malformed UTF-8. The
    // text is a single character only if that step also reached the end, so a two-byte letter
    // passes and "ab" stops at 1 of 2.
    return c >= 0 && i == length;
}

bool isFunctionKey(std::string_view part) {
    // The length test keeps a lone "F" a letter. Without it the check for digits would run over
    // nothing and succeed.
    if (part.size() < 2 || part.front() != 'F')
        return false;
    return std::all_of(part.begin() + 1, part.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

} // namespace

const std::vector<std::string>& modifiers() {
    static const std::vector<std::string> list{str(PlatformWords::commandKey),
                                               str(PlatformWords::optionKey),
                                               str(PlatformWords::controlKey),
                                               "Shift",
                                               "Fn",
                                               str(PlatformWords::screenReader)};
    return list;
}

// The guide is read aloud, so it names punctuation keys in words ("Control+Comma").
const std::vector<std::string>& named() {
    // The punctuation words come from the platform's table, so a key added there is recognised
    // here too. The comparison is exact, including capitals.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out{"Return", "Space", "Tab",  "Escape", "Up",      "Down",
                                     "Left",   "Right", "Home", "End",    "Page Up", "Page Down"};
        out.emplace_back(PlatformWords::backspaceKey);
        out.emplace_back(PlatformWords::forwardDeleteKey);
        for (const auto& k : PlatformWords::punctuationKeys)
            out.emplace_back(k.word);
        return out;
    }();
    return list;
}

const std::map<std::string, std::string>& explained() {
    const std::string orca(PlatformWords::screenReader);
    const std::string ctrl(PlatformWords::commandKey);
    const std::string alt(PlatformWords::optionKey);
    const std::string super(PlatformWords::controlKey);
    // Each entry is looked up as a whole phrase, so the order of the modifiers and the plus signs
    // without spaces matter.
    static const std::map<std::string, std::string> table{
        {orca + "+I", orca + "'s own key to read a line, in its laptop layout"},
        {orca + "+Space", orca + "'s own key for its preferences"},
        {orca + "+S", orca + "'s own key to turn its speech off and on"},
        {super + "+" + alt + "+S", "the desktop's own key to turn " + orca + " on and off"},
        {"Fn+Up", "Page Up on a laptop"},
        {"Fn+Down", "Page Down on a laptop"},
        {"Fn+Left", "Home on a laptop"},
        {"Fn+Right", "End on a laptop"},
        {ctrl + "+Left", "the text system's word movement"},
        {ctrl + "+Right", "the text system's word movement"},
        {ctrl + "+Home", "the text system's document start"},
        {ctrl + "+End", "the text system's document end"},
        {alt + "+Tab", "the desktop's window switcher, named so nobody expects Tarvelo to see it"},
        {alt + "+F4", "the desktop's own key to close a window, named for the same reason"},
        {ctrl + "+Slash", "help"},
    };
    return table;
}

bool looksLikeKey(std::string_view phrase) {
    const auto split = parts(phrase);
    // Refuses an empty phrase and one that ends in a plus.
    if (split.empty() || split.back().empty())
        return false;
    // Every part but the last must be a modifier. Written as i + 1 < size, so a phrase of one part
    // skips the loop.
    for (std::size_t i = 0; i + 1 < split.size(); ++i)
        if (std::find(modifiers().begin(), modifiers().end(), split[i]) == modifiers().end())
            return false;
    const std::string& last = split.back();
    UChar32 c = 0;
    const bool oneCharacter = single(last, c);
    if (!oneCharacter && std::find(named().begin(), named().end(), last) == named().end() &&
        !isFunctionKey(last))
        return false;
    // A lone punctuation mark in backticks is a character being talked about, not a key.
    if (split.size() == 1 && oneCharacter)
        return u_isalnum(c);
    // In a combination any single character will do: "Shift+?" is a key although "?" alone is not,
    // and "H" alone is one.
    return true;
}

std::vector<std::string> codeSpans(std::string_view text) {
    std::vector<std::string> spans;
    std::size_t pos = 0;
    while (true) {
        const auto open = text.find('`', pos);
        if (open == std::string_view::npos)
            break;
        const auto close = text.find('`', open + 1);
        // A backtick without a partner ends the search, and the text after it is not reported.
        if (close == std::string_view::npos)
            break;
        if (close == open + 1) {
            // Two backticks together hold nothing; the second may open the next span.
            pos = open + 1;
            continue;
        }
        spans.emplace_back(text.substr(open + 1, close - open - 1));
        // Goes on behind the closing backtick, which would otherwise be taken for the opening of
        // the next span.
        pos = close + 1;
    }
    return spans;
}

} // namespace GuideCheck
