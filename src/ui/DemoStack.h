#pragma once

#include <memory>

// The first screens of the program, shown by a normal start: a menu that opens
// a passage, a prompt and a word board, and changes the colour scheme, the
// text size and the moving letters. Call once, with the application object
// made; returns the event loop's exit code.
class ListScreen;
class MainWindow;
class Settings;

namespace DemoStack {
int run();
// The menu alone, for a window that is already up.
std::shared_ptr<ListScreen> menu(Settings& settings, MainWindow& window);
} // namespace DemoStack
