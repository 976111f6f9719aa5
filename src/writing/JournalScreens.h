#pragma once

#include <memory>

class ListScreen;
class Screen;

// The journal's menu and its two entry lists.
namespace JournalScreens {

// Reads the journal file afresh and announces what its load found wrong.
std::shared_ptr<ListScreen> menu();
// The newest ten or every entry, newest first; a reading screen when there are none.
std::shared_ptr<Screen> entryList(bool recent);

} // namespace JournalScreens
