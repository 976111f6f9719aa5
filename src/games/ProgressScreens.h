#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ListScreen;
class ReadingScreen;
class TextPromptScreen;

// The practice and progress screens of the games area: Practice Mode with the
// practice lists, and the read-only Statistics, Achievements and High Scores.
// Every screen reads the application's stores when it is built (a practice
// list's counts each time it is shown); the builders return screens for the
// caller to push. Main thread only.
namespace ProgressScreens {

// --- Practice Mode ----------------------------------------------------------------
std::shared_ptr<ListScreen> practiceMode();
// The intro of a practice run over at most ten of the words, or a note that the list is empty.
void practice(const std::vector<std::string>& words, const std::string& name);
std::shared_ptr<TextPromptScreen> addCustomWord();
std::shared_ptr<ListScreen> removeWords();
std::shared_ptr<ReadingScreen> wordHistory();
// What a custom word may hold: letters of any script, apostrophes and hyphens.
bool wordCharacters(const std::string& character);
// Puts a practice list in the order it is asked in; random unless a test fixes it.
extern std::function<void(std::vector<std::string>&)> shuffle;

// --- Statistics, achievements, high scores -------------------------------------------
std::shared_ptr<ListScreen> statistics();
// The eleven lines of View All Stats.
std::vector<std::string> statisticsLines();
std::shared_ptr<ListScreen> achievements();
// Every achievement, or only the unlocked (true) or the locked (false) ones.
std::vector<std::string> achievementLines(std::optional<bool> unlocked);
std::shared_ptr<ListScreen> highScores();
// A game's top-ten table as read out.
std::vector<std::string> highScoreLines(const std::string& key);
// A stored "yyyy-MM-dd HH:mm" as the user's long date; another form as it is; empty as nothing.
std::optional<std::string> displayDate(const std::string& stored);

} // namespace ProgressScreens
