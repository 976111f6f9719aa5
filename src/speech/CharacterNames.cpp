/*
 * Turns characters, words and typing exercises into the text a voice reads out. Text is cut into
 * user-perceived characters, nameOf() names each from the word data's tables or by letter case,
 * and the spelling functions join those names. describe() builds on this: it says known words
 * whole, spells or names the rest, and decides which spaces need saying. The known words are
 * gathered on first need and kept until resetSpokenWords() empties the set.
 */
#include "speech/CharacterNames.h"

#include "data/Unicode.h"
#include "data/WordData.h"

#include <memory>
#include <mutex>
#include <set>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace CharacterNames {

namespace {

std::mutex spokenWordsLock;
std::set<std::string> spokenWords;

// The known-word set is made on first need; once it holds anything it stays.
const std::set<std::string>& knownWords() {
    std::lock_guard lock(spokenWordsLock);
    if (spokenWords.empty()) {
        const WordData& data = WordData::shared();
        spokenWords.insert(data.lessonVocabulary.begin(), data.lessonVocabulary.end());
        // describe() looks words up in lower case, so an entry must be lower case to match: these
        // are lowered here, while lessonVocabulary goes in as it stands.
        for (const auto& word : data.common250)
            spokenWords.insert(Unicode::lower(word));
    }
    return spokenWords;
}

// Gives a negative value for empty text and for ill-formed UTF-8, which is why isLetter() tests c
// >= 0 before asking ICU.
UChar32 firstCodePoint(std::string_view text) {
    if (text.empty())
        return U_SENTINEL;
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    return c;
}

bool isLetter(std::string_view character) {
    const UChar32 c = firstCodePoint(character);
    return c >= 0 && u_isalpha(c);
}

// Changes when lower-cased and stays when upper-cased.
bool isUppercase(std::string_view character) {
    const std::string lower = Unicode::lower(character);
    const std::string upper = Unicode::upper(character);
    // Both tests are needed: a digit or a caseless letter also stays the same when upper-cased,
    // and only the first test rules it out.
    return lower != character && upper == character;
}

bool isASCIILetter(std::string_view c) {
    return c.size() == 1 && ((c[0] >= 'a' && c[0] <= 'z') || (c[0] >= 'A' && c[0] <= 'Z'));
}

bool isASCIIDigit(std::string_view c) {
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9';
}

std::string lookup(const std::map<std::string, std::string>& table, std::string_view key, bool& found) {
    auto it = table.find(std::string(key));
    found = it != table.end();
    return found ? it->second : std::string();
}

// The name of one character.
std::string nameOf(std::string_view character) {
    const WordData& data = WordData::shared();
    bool found = false;
    // The tables come before the letter rule, so a letter listed in one takes its listed name.
    if (auto name = lookup(data.charNames, character, found); found)
        return name;
    if (auto name = lookup(data.digitNames, character, found); found)
        return name;
    if (isLetter(character)) {
        if (isUppercase(character))
            return "capital " + std::string(character);
        // A small letter is said by its capital form, so "a" gives "A" where "A" gives "capital
        // A".
        return Unicode::upper(character);
    }
    return std::string(character);
}

std::string spellWith(std::string_view text, std::string_view separator) {
    std::string out;
    bool first = true;
    for (const auto& c : characters(text)) {
        if (!first)
            out += separator;
        out += nameOf(c);
        first = false;
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace

std::string speak(std::string_view text) {
    const auto chars = characters(text);
    if (chars.size() != 1)
        return std::string(text);
    return nameOf(chars.front());
}

std::string speak(char32_t character) {
    std::string text;
    icu::UnicodeString(static_cast<UChar32>(character)).toUTF8String(text);
    return nameOf(text);
}

std::string echoName(std::string_view character) {
    // A carriage return with its line feed is one user-perceived character, so the pair is matched
    // as well as each alone.
    if (character == "\n" || character == "\r" || character == "\r\n")
        return "new line";
    if (isLetter(character))
        return std::string(character);
    return nameOf(character);
}

std::string spell(std::string_view text) {
    return spellWith(text, ", ");
}

std::string spellSlowly(std::string_view text) {
    return spellWith(text, ",, ");
}

std::string sayAndSpell(std::string_view word) {
    return std::string(word) + ", spelled " + spellSlowly(word);
}

std::vector<std::string> tokenize(std::string_view text) {
    std::vector<std::string> tokens;
    enum class Run { none, letters, digits } run = Run::none;
    for (const auto& c : characters(text)) {
        const Run kind = isASCIILetter(c) ? Run::letters : isASCIIDigit(c) ? Run::digits : Run::none;
        // The first character cannot reach back() on an empty list: run starts as none, and none
        // never joins. "ab12!?" gives "ab", "12", "!", "?".
        if (kind != Run::none && kind == run)
            tokens.back() += c;
        else
            tokens.push_back(c);
        run = kind;
    }
    return tokens;
}

// Works in two passes: tokens become parts marked as word, space or neither, then each space is
// judged by its neighbours, which needs the part after it to exist already.
std::string describe(std::string_view text) {
    struct Part {
        std::string text; // empty for a space marker
        bool word = false;
        bool space = false;
    };
    const WordData& data = WordData::shared();
    std::vector<Part> parts;
    for (const auto& token : tokenize(text)) {
        if (isASCIILetter(token.substr(0, 1))) {
            const std::string lower = Unicode::lower(token);
            if (token.size() >= 2 && knownWords().count(lower)) {
                if (token == lower) {
                    parts.push_back({token, true});
                    continue;
                }
                const std::string rest = token.substr(1);
                // With "cat" known, "Cat" becomes "capital C, cat"; "CAT" and "cAt" fit neither
                // form and are spelled letter by letter.
                if (token[0] >= 'A' && token[0] <= 'Z' && rest == Unicode::lower(rest)) {
                    parts.push_back({"capital " + token.substr(0, 1) + ", " + lower, true});
                    continue;
                }
            }
            // A lone "a" or "i", in either case, is spelled but counts as a word, so the space in
            // "a cat" stays silent when "cat" is known.
            parts.push_back({spell(token), token.size() == 1 && (lower == "a" || lower == "i")});
        } else if (isASCIIDigit(token.substr(0, 1))) {
            std::vector<std::string> names;
            for (char d : token) {
                bool found = false;
                auto name = lookup(data.digitNames, std::string(1, d), found);
                names.push_back(found ? name : std::string(1, d));
            }
            parts.push_back({joined(names, ", "), false});
        } else if (token == " ") {
            parts.push_back({{}, false, true});
        } else {
            parts.push_back({nameOf(token), false});
        }
    }

    std::vector<std::string> written;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i].space) {
            written.push_back(parts[i].text);
            continue;
        }
        // A space between two words is heard as the gap between them.
        const bool between = i > 0 && i + 1 < parts.size() && parts[i - 1].word && parts[i + 1].word;
        // A space at either end, or beside a digit, a symbol, a spelled word or another space, is
        // said: two known words with two spaces between them give "cat, space, space, dog".
        if (!between)
            written.push_back("space");
    }
    return joined(written, ", ");
}

void resetSpokenWords() {
    std::lock_guard lock(spokenWordsLock);
    spokenWords.clear();
}

} // namespace CharacterNames
