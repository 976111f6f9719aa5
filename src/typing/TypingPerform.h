#pragma once

#include "typing/TypingOutput.h"

// Plays a run's events in order, without pauses: sounds on the shared player,
// texts as answers on the shared speaker (so they reach the status line and
// are spoken at every speech level).
namespace TypingPerform {
void run(const TypingOutputs& outputs);
}
