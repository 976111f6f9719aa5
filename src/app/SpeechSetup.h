#pragma once

#include <memory>

namespace platform {
class SpeechRecorder;
}

// Gives the shared speaker its desktop outputs: speech-dispatcher for the own
// voice and for announcements, and the accessibility bus for whether Orca runs.
// With TARVELO_SPEECH=record every utterance is recorded instead (and appended
// to the file TARVELO_SPEECH_LOG names). Call once at launch, on the main thread.
namespace SpeechSetup {

void install();
// Starts connecting the program's own voice on its thread, so the first word
// does not wait for the connection.
void connectVoice();
// The recorder in use under TARVELO_SPEECH=record, else null.
std::shared_ptr<platform::SpeechRecorder> recorder();

} // namespace SpeechSetup
