#include "speech/Spelling.h"

#include "data/Unicode.h"
#include "data/WordData.h"

namespace Spelling {

namespace {
// Typed text may arrive decomposed (an accent typed as a combining mark).
std::string normalised(std::string_view text) {
    return Unicode::nfc(Unicode::lower(Unicode::trimWhitespace(text)));
}
} // namespace

std::set<std::string> variants(std::string_view word) {
    const std::string w = normalised(word);
    const WordData& data = WordData::shared();
    // The US table is asked first.
    if (auto it = data.usToUK.find(w); it != data.usToUK.end())
        return {w, it->second};
    if (auto it = data.ukToUS.find(w); it != data.ukToUS.end())
        return {w, it->second};
    return {w};
}

bool matches(std::string_view typed, std::string_view target) {
    const std::string t = normalised(typed);
    if (t == normalised(target))
        return true;
    return variants(target).count(t) > 0;
}

} // namespace Spelling
