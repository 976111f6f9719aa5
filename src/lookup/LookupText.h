#pragma once

#include <string>
#include <string_view>
#include <vector>

// Small Unicode-aware text helpers the lookup service shares. Texts are UTF-8.
namespace LookupText {

// Trims spaces, tabs, every Unicode space separator and every line break.
std::string_view trim(std::string_view s);
// Trims spaces, tabs and Unicode space separators, but keeps line breaks.
std::string_view trimSpaces(std::string_view s);
// Trims only ASCII spaces and tabs.
std::string_view trimSpacesAndTabs(std::string_view s);

// The first character upper-cased, independent of the user's locale; the rest unchanged.
std::string upperFirst(std::string_view s);

// Percent-encodes every UTF-8 byte outside the URL's unreserved characters (letters, digits, "_.-~").
std::string percentEncode(std::string_view s);

// Splits into lines at LF, CR, CRLF, NEL, LS and PS; a final line break gives no empty line after it.
std::vector<std::string_view> lines(std::string_view s);

// Splits at every run of white space or line breaks, dropping empty pieces.
std::vector<std::string> words(std::string_view s);

// The items with the separator between them; empty items at the start bring
// no separator with them.
std::string join(const std::vector<std::string>& items, std::string_view separator);

// Replaces every occurrence of `from` (not empty) by `to`.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);

// The part before the first "#", or the whole text.
std::string_view beforeHash(std::string_view s);

// True when the text holds a letter or a digit; punctuation and spaces alone read as nothing.
bool hasLetterOrDigit(std::string_view s);

// The text without the characters that must never reach speech: control characters (tabs
// and line breaks stay), bidirectional embeddings, overrides, isolates and marks, and
// byte-order marks. A NUL ends a text early at the speech server; an override reorders it.
std::string withoutInvisibles(std::string_view s);

// HTML character references decoded once: named ones ("&emsp;", "&eacute;"), decimal and
// hexadecimal ones ("&#8212;", "&#x2014;"). An unknown name, and a reference to a character
// withoutInvisibles() would remove, is dropped; an "&" that starts no reference stays.
std::string decodeEntities(std::string_view s);

// At most `limit` characters: a longer text is cut after its last whole word that fits
// (or at the limit when that would lose more than half) and ends with "…".
std::string cut(std::string_view s, std::size_t limit);

inline bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}
inline bool endsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
inline bool contains(std::string_view s, std::string_view p) {
    return s.find(p) != std::string_view::npos;
}

} // namespace LookupText
