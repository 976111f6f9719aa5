#pragma once

#include "selftest/TestHost.h"
#include "ui/ListScreen.h"

#include <algorithm>
#include <string>
#include <vector>

// Small readings of a test host and of lists shared by the game suites.
namespace GamesTestsSupport {

inline bool startsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

inline bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A list screen's rows as the list reads them.
inline std::vector<std::string> rowTexts(const ListScreen& list) {
    std::vector<std::string> out;
    for (std::int64_t i = 0; i < list.rowCount(); ++i)
        out.push_back(list.rowText(i));
    return out;
}

inline bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The host's last n texts joined by " | ", the failure note of most checks.
inline std::string lastLines(const TestHost& host, std::size_t n) {
    const auto all = host.all();
    std::string out;
    for (std::size_t i = all.size() > n ? all.size() - n : 0; i < all.size(); ++i)
        out += (out.empty() ? "" : " | ") + all[i];
    return out;
}

inline bool anyStartsWith(const TestHost& host, const std::string& head) {
    const auto all = host.all();
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& line) { return startsWith(line, head); });
}

} // namespace GamesTestsSupport
