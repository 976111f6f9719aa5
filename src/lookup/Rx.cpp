#include "lookup/Rx.h"

#include <cstdio>
#include <cstdlib>

Rx::Rx(std::string_view pattern, unsigned options) {
    uint32_t flags = 0;
    if (options & caseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & dotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & anchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    re_.reset(icu::RegexPattern::compile(u16(pattern), flags, parseError, status));
    if (U_FAILURE(status) || !re_) {
        std::fprintf(stderr, "bad built-in pattern: %.*s\n", static_cast<int>(pattern.size()),
                     pattern.data());
        std::abort();
    }
}

icu::UnicodeString Rx::u16(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string Rx::u8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

Rx::Groups Rx::groups(const icu::RegexMatcher& match) {
    Groups out;
    const int32_t count = match.groupCount();
    out.reserve(static_cast<std::size_t>(count) + 1);
    for (int32_t g = 0; g <= count; ++g) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t start = match.start(g, status);
        if (U_FAILURE(status) || start < 0) {
            out.emplace_back();
            continue;
        }
        out.push_back(u8(match.group(g, status)));
    }
    return out;
}

std::optional<Rx::Groups> Rx::first(std::string_view text) const {
    const auto input = u16(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(re_->matcher(input, status));
    if (U_FAILURE(status) || !m->find())
        return std::nullopt;
    return groups(*m);
}

std::vector<Rx::Groups> Rx::all(std::string_view text) const {
    const auto input = u16(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(re_->matcher(input, status));
    std::vector<Groups> out;
    if (U_FAILURE(status))
        return out;
    while (m->find())
        out.push_back(groups(*m));
    return out;
}

bool Rx::test(std::string_view text) const {
    const auto input = u16(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(re_->matcher(input, status));
    return U_SUCCESS(status) && m->find();
}

std::string Rx::sub(std::string_view text, std::string_view templ) const {
    const auto input = u16(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(re_->matcher(input, status));
    if (U_FAILURE(status))
        return std::string(text);
    const auto result = m->replaceAll(u16(templ), status);
    return U_FAILURE(status) ? std::string(text) : u8(result);
}

std::string Rx::sub(std::string_view text, const std::function<std::string(const Groups&)>& fn) const {
    const auto input = u16(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(re_->matcher(input, status));
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString out;
    int32_t last = 0;
    bool any = false;
    while (m->find()) {
        any = true;
        const int32_t start = m->start(status);
        const int32_t end = m->end(status);
        out.append(input, last, start - last);
        out.append(u16(fn(groups(*m))));
        last = end;
    }
    if (!any)
        return std::string(text);
    out.append(input, last, input.length() - last);
    return u8(out);
}
