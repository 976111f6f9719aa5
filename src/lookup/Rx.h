#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unicode/regex.h>
#include <vector>

// One compiled ICU regular expression. Every pattern of the lookup service is a
// function-local static Rx, compiled once and shared read-only between threads
// (each call makes its own matcher). Texts in and out are UTF-8; match positions
// inside ICU count UTF-16 units, and the splicing below uses the same units.
class Rx {
public:
    enum Option : unsigned {
        none = 0,
        caseInsensitive = 1u << 0,
        dotMatchesLineSeparators = 1u << 1,
        anchorsMatchLines = 1u << 2,
    };

    using Groups = std::vector<std::string>;

    // A time limit for every match made on this thread while the budget lives. A few
    // patterns backtrack badly on damaged text (a heading line of thousands of spaces
    // takes minutes), so a page from outside is parsed under a budget: once it runs out,
    // matches stop, find nothing and replace nothing, and exceeded() says so.
    class Budget {
    public:
        explicit Budget(std::chrono::steady_clock::duration limit);
        ~Budget();
        Budget(const Budget&) = delete;
        Budget& operator=(const Budget&) = delete;
        bool exceeded() const;

    private:
        std::chrono::steady_clock::time_point previousDeadline_;
        bool previousExceeded_ = false;
    };

    // A pattern that does not compile is a programming error: the program stops.
    explicit Rx(std::string_view pattern, unsigned options = none);

    const icu::RegexPattern& re() const { return *re_; }

    std::optional<Groups> first(std::string_view text) const;
    std::vector<Groups> all(std::string_view text) const;
    bool test(std::string_view text) const;
    // "$1" in the template stands for group 1.
    std::string sub(std::string_view text, std::string_view templ) const;
    std::string sub(std::string_view text, const std::function<std::string(const Groups&)>& fn) const;

    // The groups of the matcher's current match; a group that did not take part is empty.
    static Groups groups(const icu::RegexMatcher& match);

    // A matcher over the input, watched by this thread's budget; nothing when the budget
    // has already run out.
    std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString& input) const;
    // A find that the budget may stop; a stopped find is recorded and finds nothing.
    static bool find(icu::RegexMatcher& m);
    static bool find(icu::RegexMatcher& m, int64_t start);

    static icu::UnicodeString u16(std::string_view s);
    static std::string u8(const icu::UnicodeString& s);

private:
    std::unique_ptr<icu::RegexPattern> re_;
};
