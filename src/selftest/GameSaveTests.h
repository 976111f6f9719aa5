#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class SelfTester;

// The saved-game suites: the file format, the save slot with its writer
// thread, and the menus and sentences around saved games.
namespace GameSaveTests {

void run(SelfTester& t);
void schema(SelfTester& t);
void slot(SelfTester& t);
void menus(SelfTester& t);

// A Word Chain save with fixed values (medium, score 1234, streak 3); change,
// when given, alters it last.
nlohmann::json chainSave(const std::vector<std::string>& words,
                         const std::function<void(nlohmann::json&)>& change = nullptr);
// Four lower-case letters, the base-26 digits of n (0 -> "aaaa", 26 -> "aaba").
std::string letters(std::int64_t n);
// "s.json" in the fresh scratch folder "saves-<name>".
std::string scratchSave(SelfTester& t, const std::string& name);

} // namespace GameSaveTests
