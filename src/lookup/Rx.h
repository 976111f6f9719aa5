#pragma once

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

    static icu::UnicodeString u16(std::string_view s);
    static std::string u8(const icu::UnicodeString& s);

private:
    std::unique_ptr<icu::RegexPattern> re_;
};
