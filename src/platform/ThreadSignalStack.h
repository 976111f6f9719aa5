#pragma once

// A signal stack for every thread of the program. A stack overflow leaves no
// room on the thread's own stack for the fatal-signal handler, so without a
// stack of its own a crash there is never noted. Every thread started through
// pthread_create (std::thread, Qt's threads and pool, the sound and speech
// libraries, curl's resolver) gets one as it starts; a thread ending gives it back.
namespace ThreadSignalStack {

// Gives the calling thread a signal stack unless it has one already.
void ensure();
// Whether the calling thread has a signal stack.
bool installed();

} // namespace ThreadSignalStack
