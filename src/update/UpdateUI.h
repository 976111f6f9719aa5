#pragma once

#include "update/AppUpdate.h"

#include <functional>
#include <string>
#include <vector>

// The updater's face: the check the user asks for, the automatic check after
// start-up, the three result dialogs and the install that downloads,
// unpacks, swaps, and quits into the new copy. Main thread; the blocking work
// runs on background queues.
namespace UpdateUI {

void checkNow();
// At most once per launch; later calls do nothing.
void backgroundCheck();
// Lets the tests start as if launched anew.
void forgetBackgroundCheck();

// The alert; `done` gets the index of the chosen button.
void show(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
          std::function<void(int)> done);
void offer(const AppUpdate::Info& info);
void upToDate();
void couldNotCheck(const std::string& message);
void install(const AppUpdate::Info& info);

// True while a check the user asked for runs.
bool busy();

// The texts, for the dialogs and their tests.
std::string websiteHost();
std::string offerText(const AppUpdate::Info& info);
std::string advice(const std::string& message);
std::string notInstalledMessage();
std::string backgroundNotice(const std::string& version);

// How the install ends the program after a successful swap; the ordinary quit
// with its goodbye by default. Tests put a recorder here.
std::function<void()>& quitAfterInstall();

} // namespace UpdateUI
