#pragma once

#include <functional>
#include <memory>

class ListScreen;
class Screen;

// The journal's menu and its two entry lists.
namespace JournalScreens {

// Reads the journal file when it changed since it was read (or was never
// read) and announces what its load found wrong.
std::shared_ptr<ListScreen> menu();
// The menu on top of the main window. A journal too large to read on the
// spot is read on a worker while the user hears that it is opening; the menu
// comes once it is read, unless the user has gone elsewhere meanwhile.
void open();
// Starts reading the journal on a worker when it is not in memory and would
// be slow to read, then runs done (when given) on the main queue. True when
// a read runs (this one or one already under way).
bool readInBackground(std::function<void()> done = nullptr);
// A read started by readInBackground() has not finished yet.
bool reading();
// The newest ten or every entry, newest first; a reading screen when there are none.
std::shared_ptr<Screen> entryList(bool recent);

} // namespace JournalScreens
