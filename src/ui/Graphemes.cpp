/*
 * Counts and cuts text by what a reader sees as one character, so an accent or a surrogate pair is
 * not split. count and prefix share the break positions found by ICU, while split leaves its work
 * to the Unicode helper.
 */
#include "ui/Graphemes.h"

#include "data/Unicode.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace Graphemes {

namespace {

// The break positions (in UTF-16 units) after each user-perceived character.
std::vector<int32_t> ends(const icu::UnicodeString& text) {
    std::vector<int32_t> out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator each UTF-16 unit counts as one character, so a surrogate pair then
    // counts as two.
    if (U_FAILURE(status) || !it) {
        for (int32_t i = 1; i <= text.length(); ++i)
            out.push_back(i);
        return out;
    }
    it->setText(text);
    it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next())
        out.push_back(end);
    return out;
}

icu::UnicodeString fromQt(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

} // namespace

std::vector<std::string> split(std::string_view utf8) {
    return Unicode::characters(utf8);
}

qsizetype count(const QString& text) {
    if (text.isEmpty())
        return 0;
    return static_cast<qsizetype>(ends(fromQt(text)).size());
}

QString prefix(const QString& text, qsizetype n) {
    if (n <= 0)
        return {};
    const auto breaks = ends(fromQt(text));
    if (static_cast<qsizetype>(breaks.size()) <= n)
        return text;
    // For "e", a combining accent and "x" the breaks are 2 and 3, so a prefix of one character
    // keeps two units.
    return text.left(breaks[static_cast<std::size_t>(n - 1)]);
}

} // namespace Graphemes
