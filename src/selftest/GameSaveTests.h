#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class Scores;
class SelfTester;
class TestHost;
class WordChainGame;

// The saved-game suites: the file format, the save slot with its writer
// thread, and the menus and sentences around saved games.
namespace GameSaveTests {

void run(SelfTester& t);
void schema(SelfTester& t);
void slot(SelfTester& t);
void chain(SelfTester& t);
void others(SelfTester& t);
void gate(SelfTester& t);
void menus(SelfTester& t);

// A Word Chain played on a fresh test host that finds every word valid, its
// start letter the first word's first letter; waits for the save after the last word.
struct PlayedChain {
    std::unique_ptr<Scores> scores;
    std::unique_ptr<TestHost> host;
    std::shared_ptr<WordChainGame> game;
    PlayedChain();
    PlayedChain(PlayedChain&&) noexcept;
    ~PlayedChain();
};
PlayedChain playChain(const std::vector<std::string>& words, const std::string& difficulty = "easy");

// A Word Chain save with fixed values (medium, score 1234, streak 3); change,
// when given, alters it last.
nlohmann::json chainSave(const std::vector<std::string>& words,
                         const std::function<void(nlohmann::json&)>& change = nullptr);
// Four lower-case letters, the base-26 digits of n (0 -> "aaaa", 26 -> "aaba").
std::string letters(std::int64_t n);
// "s.json" in the fresh scratch folder "saves-<name>".
std::string scratchSave(SelfTester& t, const std::string& name);

// Whether anything (a link included) is at the path; a file's bytes, none when it cannot be
// read; bytes written over whatever was there.
bool exists(const std::string& path);
std::optional<std::string> readText(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

} // namespace GameSaveTests
