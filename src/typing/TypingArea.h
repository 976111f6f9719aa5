#pragma once

#include "data/LessonProgress.h"
#include "data/WordData.h"
#include "ui/ListItem.h"

#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LessonRun;
class MainWindow;
class Screen;

// The typing tutor's navigation: the Typing menu the main menu opens, the
// speed-test choices, the lesson sections and lists with their best results,
// the information before a lesson, Lesson Complete with the move to the next
// lesson, the sentence levels, and where finished lessons and speeds are kept.
namespace TypingArea {

// Connects the tutor to this desktop once: the live keyboard layout and the
// key map's repeat and spell keys.
void prepare();

MainWindow* window();

std::shared_ptr<Screen> typingMenu();
std::shared_ptr<Screen> speedTestTypeMenu();
std::shared_ptr<Screen> durationMenu(bool free);
std::shared_ptr<Screen> sectionsMenu();
std::shared_ptr<Screen> lessonList(const std::string& section);
std::string lessonLabel(const Lesson& lesson);
std::shared_ptr<Screen> preLesson(const Lesson& lesson);
std::vector<ListItem> preLessonItems(const Lesson& lesson);
void begin(const Lesson& lesson);
void lessonFinished(LessonRun& run);
void record(const LessonRun& run, const std::optional<LessonProgress>& previous, bool firstTime);
std::shared_ptr<Screen> completionMenu(const Lesson& after);
void nextLesson(const Lesson& after);
std::shared_ptr<Screen> sentenceLevels();
std::shared_ptr<Screen> sentenceIntro(std::size_t level);
std::vector<ListItem> sentenceIntroItems(const SentenceLevel& level, std::int64_t count);

// Ends a word test or free typing: the speed feeds the best speed only when
// feedsBest, and the results take the test screen's place.
void showSpeedResults(const std::string& summary, double wpm, std::int64_t words,
                      std::optional<double> accuracy, std::int64_t duration, bool feedsBest);
// Feeds a speed into the lifetime best; true for a new best.
bool recordWPM(double wpm, const std::string& source);

} // namespace TypingArea
