#pragma once

#include <string>

// Notices a run that did not end through the normal quit: a marker file is
// written at launch and removed at a clean exit, so a marker found at launch
// means the last run crashed, was killed or lost power.
namespace CrashLog {

// True when the previous run's marker was still there (a note then goes to the
// crash log). Writes a new marker; failures are ignored.
bool startRun();
// Removes the marker; a failure is ignored.
void cleanExit();

std::string marker();
// The sentence the welcome screen reads after an unclean exit.
std::string notice();

} // namespace CrashLog
