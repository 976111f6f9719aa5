#pragma once

#include <optional>
#include <string>
#include <vector>

// Notices a run that did not end through the normal quit, and keeps the
// crash log: a marker file is written at launch and removed at a clean exit,
// so a marker found at launch means the last run crashed, was killed or lost
// power. Exceptions nothing else caught and fatal signals are appended to
// "crash.log" in the data folder as they happen. The log stays on this
// computer: nothing here sends or attaches it anywhere.
namespace CrashLog {

// True when the previous run's marker was still there (a note then goes to the
// crash log). Writes a new marker and installs the exception and fatal-signal
// handlers; failures are ignored.
bool startRun();
// Removes the marker; a failure is ignored.
void cleanExit();

std::string marker();
// The sentence the welcome screen reads after an unclean exit.
std::string notice();

// The newest system crash report of this program written since the run that
// did not end began: a core dump systemd-coredump kept for this user.
std::optional<std::string> newestReport();
// Where systemd-coredump keeps its dumps; tests point it elsewhere.
void useReportFolder(std::string folder);

// Appends one exception record: the type, the message and the stack, one frame a line.
void appendException(const std::string& type, const std::string& message,
                     const std::vector<std::string>& stack);
// The exception being handled (inside a catch block or a terminate handler),
// recorded with the stack of the calling thread; `where` is added as the
// first line of the stack when given. False once a run has written many
// records, so a fault repeated at every event cannot fill the disk.
bool recordCurrentException(const std::string& where = {});
// The calling thread's stack, symbolised, innermost first, without this function's own frames.
std::vector<std::string> stack(int skip = 0);
// The readable name of a mangled C++ name; the name itself when it is not one.
std::string demangle(const char* name);

// The fatal-signal note written without allocating, for the signal handler:
// a line break, the header with the local time, and what stopped the program.
// Writes into buffer and returns the length used.
std::size_t signalNote(int signal, char* buffer, std::size_t size);

// In a test build, TARVELO_TEST_CRASH makes the running program fail on
// purpose once it is up: "event" throws from an event handler, "thread"
// throws on a worker thread that nothing catches, "segv" stops on SIGSEGV,
// "overflow-pool" and "overflow-thread" overflow the stack of a pool worker
// and of a thread of its own.
void armTestCrash();

} // namespace CrashLog
