/*
 * Compiles ICU patterns and runs them over UTF-8 text under a time limit kept per thread. A Budget
 * narrows the thread's Watch for its own lifetime; matcher() refuses to start once time is up and
 * otherwise hangs two ICU callbacks on that Watch, which stop a running match. The text calls
 * convert to UTF-16, make a fresh matcher and convert the results back. A timeout looks like "no
 * match" to their callers, who must ask exceeded() while the Budget lives to tell the two apart.
 */
#include "lookup/Rx.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// This thread's budget; no deadline means matches run as long as they need.
struct Watch {
    Clock::time_point deadline = Clock::time_point::max();
    bool exceeded = false;
    unsigned calls = 0;
};
thread_local Watch watch;

bool outOfTime(Watch& w) {
    // The flag is sticky: after the first overrun, later checks answer without reading the clock
    // until a Budget's destructor restores the older value.
    if (w.exceeded)
        return true;
    if (w.deadline != Clock::time_point::max() && Clock::now() >= w.deadline)
        w.exceeded = true;
    return w.exceeded;
}

// Called by the engine every few thousand steps of one match.
UBool onSteps(const void* context, int32_t) {
    // ICU goes on while the callback returns true; false ends the match with
    // U_REGEX_STOPPED_BY_CALLER.
    return !outOfTime(*static_cast<Watch*>(const_cast<void*>(context)));
}

// Called at every start position a find tries; the clock is read only now and then.
UBool onProgress(const void* context, int64_t) {
    auto& w = *static_cast<Watch*>(const_cast<void*>(context));
    // The clock is read on calls 1024, 2048 and so on, counted across the thread's matches; in
    // between, the stored flag answers.
    if ((++w.calls & 1023u) != 0)
        return !w.exceeded;
    return !outOfTime(w);
}

} // namespace

// With 2 seconds left outside and a limit of 5 here, the deadline stays at 2. The exceeded flag is
// left as it was, so a budget opened after the outer one ran out starts out exceeded.
Rx::Budget::Budget(Clock::duration limit)
    : previousDeadline_(watch.deadline)
    , previousExceeded_(watch.exceeded) {
    // A budget inside another never outlasts it.
    watch.deadline = std::min(watch.deadline, Clock::now() + limit);
}

// Budgets must end in reverse order on the thread that made them, because each puts back what it
// found. An overrun of the inner budget alone is forgotten here, so the outer one can go on
// matching.
Rx::Budget::~Budget() {
    watch.deadline = previousDeadline_;
    watch.exceeded = previousExceeded_;
}

bool Rx::Budget::exceeded() const {
    return watch.exceeded;
}

// ICU's matcher refers to the input without copying it, so the string must outlive the matcher.
// The callbacks point at this thread's Watch, so a watched matcher must stay on this thread.
std::unique_ptr<icu::RegexMatcher> Rx::matcher(const icu::UnicodeString& input) const {
    if (outOfTime(watch))
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(re_->matcher(input, status));
    if (U_FAILURE(status) || !m)
        return nullptr;
    if (watch.deadline != Clock::time_point::max()) {
        m->setMatchCallback(onSteps, &watch, status);
        m->setFindProgressCallback(onProgress, &watch, status);
    }
    return m;
}

bool Rx::find(icu::RegexMatcher& m) {
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m.find(status);
    if (status == U_REGEX_STOPPED_BY_CALLER || status == U_REGEX_TIME_OUT)
        watch.exceeded = true;
    return found && U_SUCCESS(status);
}

bool Rx::find(icu::RegexMatcher& m, int64_t start) {
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m.find(start, status);
    if (status == U_REGEX_STOPPED_BY_CALLER || status == U_REGEX_TIME_OUT)
        watch.exceeded = true;
    return found && U_SUCCESS(status);
}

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

// Entry 0 is the whole match. A group that took no part has start -1 and still gets an empty
// entry, so indexes stay equal to the pattern's group numbers.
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
    const auto m = matcher(input);
    if (!m || !find(*m))
        return std::nullopt;
    return groups(*m);
}

std::vector<Rx::Groups> Rx::all(std::string_view text) const {
    const auto input = u16(text);
    const auto m = matcher(input);
    std::vector<Groups> out;
    while (m && find(*m))
        out.push_back(groups(*m));
    return out;
}

bool Rx::test(std::string_view text) const {
    const auto input = u16(text);
    const auto m = matcher(input);
    return m && find(*m);
}

// Any failure, a timeout included, gives back the original text and drops partial work.
std::string Rx::sub(std::string_view text, std::string_view templ) const {
    const auto input = u16(text);
    const auto m = matcher(input);
    if (!m)
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const auto result = m->replaceAll(u16(templ), status);
    if (status == U_REGEX_STOPPED_BY_CALLER || status == U_REGEX_TIME_OUT)
        watch.exceeded = true;
    return U_FAILURE(status) ? std::string(text) : u8(result);
}

// Copies the gap before each match, then the function's result, then the tail after the last
// match. If the budget stops a later find, the replacements already made stay and the rest is
// copied unchanged.
std::string Rx::sub(std::string_view text, const std::function<std::string(const Groups&)>& fn) const {
    const auto input = u16(text);
    const auto m = matcher(input);
    if (!m)
        return std::string(text);
    icu::UnicodeString out;
    int32_t last = 0;
    bool any = false;
    while (find(*m)) {
        any = true;
        UErrorCode status = U_ZERO_ERROR;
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
