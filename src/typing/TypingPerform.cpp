/*
 * Hands each output to the shared player or speaker in list order, passing on its volume or
 * interrupt flag.
 */
#include "typing/TypingPerform.h"

#include "speech/Audio.h"
#include "speech/Speaker.h"

namespace TypingPerform {

void run(const TypingOutputs& outputs) {
    for (const auto& event : outputs) {
        if (event.isSound())
            Audio::shared().play(event.text, event.volume);
        else
            Speaker::shared().answer(event.text, event.interrupt);
    }
}

} // namespace TypingPerform
