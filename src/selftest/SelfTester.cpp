/*
 * Records and prints the result of each check, and supplies suites with scratch folders, reference
 * vectors and readable values. A section name set first is attached to the failures that follow
 * it. Passes are merely counted, while failures are kept as text for the summary at the end of the
 * run.
 */
#include "selftest/SelfTester.h"

#include "data/Paths.h"
#include "data/SafeJSON.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace fs = std::filesystem;

void SelfTester::section(std::string_view name) {
    current = name;
    std::cout << "\n== " << name << std::endl;
}

// Returns the outcome so a caller can act on it. A failure is stored as, for example, "[Shell]
// Options has 18 items: 17", with the part after the colon left out when the note is empty.
bool SelfTester::check(std::string_view name, bool outcome, const std::function<std::string()>& note) {
    if (outcome) {
        ++passed;
        std::cout << "  ok    " << name << std::endl;
        return true;
    }
    const std::string text = note ? note() : std::string();
    std::string entry = "[" + current + "] " + std::string(name);
    if (!text.empty())
        entry += ": " + text;
    failed.push_back(entry);
    std::cout << "  FAIL  " << name;
    if (!text.empty())
        std::cout << "  " << text;
    std::cout << std::endl;
    return false;
}

std::string SelfTester::scratchRoot() {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec)
        tmp = "/tmp";
    return (tmp / "tarvelo-selftest").string();
}

// Wipes whatever the name held before, so asking twice for one name destroys the first caller's
// files.
std::string SelfTester::scratch(std::string_view name) {
    const fs::path path = fs::path(scratchRoot()) / std::string(name);
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(path, ec);
    return path.string();
}

nlohmann::json SelfTester::vectors() {
    std::ifstream in(Paths::resource("selftest/vectors.json"), std::ios::binary);
    if (!in)
        return nlohmann::json::object();
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = SafeJSON::parse(bytes);
    if (!parsed || !parsed->is_object())
        return nlohmann::json::object();
    return std::move(*parsed);
}

// Infinities and NaN are handled first. After that 3 becomes "3.0", while 0.5 and 1e+30 stay as
// they are because they already hold a point or an exponent.
std::string SelfTester::plain(double d) {
    if (!std::isfinite(d))
        return std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf");
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), d);
    std::string s(buf.data(), ec == std::errc() ? end : buf.data());
    // Shortest form that reads back, but always with a digit after the point.
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}
