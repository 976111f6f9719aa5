#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ListScreen;
class MainWindow;
class TextPromptScreen;

// The way from the title to the main menu: the title, settling the speech
// output, the first-time visual setup and name, and the welcome. Each step
// hands the next one on. Main thread only.
namespace Startup {

void begin(MainWindow& window, std::vector<std::string> problems, bool crashedLastTime);
void welcome(MainWindow& window, const std::vector<std::string>& problems, bool crashedLastTime);
std::shared_ptr<ListScreen> firstTimeSetup(std::function<void()> then);
void visualSetup(std::function<void()> then);
std::shared_ptr<TextPromptScreen> namePrompt(std::function<void()> then);
void toMainMenu(MainWindow& window);
void warnAboutFunctionKeys();

// The welcome screen's lines: the crash notice, the problems, the welcome.
std::vector<std::string> welcomeLines(const std::vector<std::string>& problems, bool crashedLastTime);

} // namespace Startup
