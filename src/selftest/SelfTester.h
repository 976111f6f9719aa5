#pragma once

#include <nlohmann/json.hpp>

#include <charconv>
#include <concepts>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

// The recorder handed to every self-test suite: one printed line per check.
class SelfTester {
public:
    int passed = 0;
    std::vector<std::string> failed;
    std::string current;

    void section(std::string_view name);

    // The note is only computed when the check fails.
    bool check(std::string_view name, bool outcome, const std::function<std::string()>& note = {});

    template <class T, class U>
    bool equal(std::string_view name, const T& got, const U& want) {
        return check(name, got == want, [&] { return "got " + plain(got) + ", want " + plain(want); });
    }

    // A fresh, empty folder of this name under the scratch root.
    std::string scratch(std::string_view name);

    // The reference vectors, read anew at each call; an empty object when absent or damaged.
    nlohmann::json vectors();

    static std::string scratchRoot();

    // The plain text form of a value, as failure notes show it.
    static std::string plain(const std::string& s) { return s; }
    static std::string plain(std::string_view s) { return std::string(s); }
    static std::string plain(const char* s) { return s; }
    static std::string plain(bool b) { return b ? "true" : "false"; }
    static std::string plain(double d);
    static std::string plain(float d) { return plain(static_cast<double>(d)); }
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    static std::string plain(T v) {
        return std::to_string(v);
    }
    static std::string plain(char c) { return std::string(1, c); }
    static std::string plain(std::nullopt_t) { return "nil"; }
    template <class T>
    static std::string plain(const std::optional<T>& v) {
        return v ? "Optional(" + plain(*v) + ")" : "nil";
    }
    template <class T>
    static std::string plain(const std::vector<T>& v) {
        return list(v.begin(), v.end());
    }
    template <class T>
    static std::string plain(const std::set<T>& v) {
        return list(v.begin(), v.end());
    }
    template <class T>
    static std::string plain(const std::unordered_set<T>& v) {
        return list(v.begin(), v.end());
    }
    template <class T>
        requires std::is_enum_v<T>
    static std::string plain(T v) {
        return std::to_string(static_cast<std::underlying_type_t<T>>(v));
    }

private:
    template <class T>
    static std::string element(const T& v) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>)
            return "\"" + std::string(std::string_view(v)) + "\"";
        else
            return plain(v);
    }
    template <class It>
    static std::string list(It first, It last) {
        std::string out = "[";
        for (auto it = first; it != last; ++it) {
            if (it != first)
                out += ", ";
            out += element(*it);
        }
        return out + "]";
    }
};
