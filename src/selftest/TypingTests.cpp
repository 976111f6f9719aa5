/*
 * Runs the typing suites in a fixed order and holds the helpers they share. The helpers filter the
 * events a typing run returns, print them for failure notes, play a lesson through with made-up
 * times, and build key presses without a keyboard.
 */
#include "selftest/TypingTests.h"

#include "selftest/SelfTester.h"
#include "typing/LessonRun.h"

#include <cstdio>

namespace TypingTests {

void run(SelfTester& t) {
    sections(t);
    lessons(t);
    preLesson(t);
    speedTests(t);
    sentences(t);
    guidance(t);
    reviewFixes(t);
    progress(t);
}

// Keeps just the spoken texts, in order; the interrupt flag is dropped, so use equalOutputs where
// it matters.
std::vector<std::string> says(const TypingOutputs& outputs) {
    std::vector<std::string> out;
    for (const auto& event : outputs)
        if (event.isSay())
            out.push_back(event.text);
    return out;
}

std::vector<std::string> sounds(const TypingOutputs& outputs) {
    std::vector<std::string> out;
    for (const auto& event : outputs)
        if (event.isSound())
            out.push_back(event.text);
    return out;
}

// A length above 1 means something already follows the opening bracket, so a comma is due. Volumes
// print in short form, 0.5 or 1.
std::string show(const TypingOutputs& outputs) {
    std::string out = "[";
    for (const auto& e : outputs) {
        if (out.size() > 1)
            out += ", ";
        if (e.isSay()) {
            out += "say(\"" + e.text + "\", " + (e.interrupt ? "true" : "false") + ")";
        } else {
            char volume[32];
            std::snprintf(volume, sizeof volume, "%g", static_cast<double>(e.volume));
            out += "sound(\"" + e.text + "\", " + volume + ")";
        }
    }
    return out + "]";
}

bool equalOutputs(SelfTester& t, std::string_view name, const TypingOutputs& got, const TypingOutputs& want) {
    return t.check(name, got == want, [&] { return "got " + show(got) + ", want " + show(want); });
}

// Types the expected character each time, so the run has no mistakes, and returns the events of
// all keys together. An already finished run gives an empty list.
TypingOutputs typeAll(LessonRun& run, double start, double step) {
    TypingOutputs all;
    if (run.finished)
        return all;
    double t = start;
    while (const auto next = run.nextChar()) {
        const auto out = run.type(*next, t);
        all.insert(all.end(), out.begin(), out.end());
        // Position 0 after a key means a new exercise has begun. With a step of 0.2, its first key
        // comes 5.2 seconds after the last one.
        t += step;
        // The pause between exercises never counts as typing time.
        if (run.position == 0)
            t += 5;
        if (run.finished)
            break;
    }
    return all;
}

// Without a base, the typed characters also serve as the ones ignoring modifiers; pass a base when
// a modifier changes what the key produces.
KeyPress event(const std::string& characters, const std::optional<std::string>& base, std::uint32_t mods,
               std::uint16_t keyCode, bool repeating) {
    platform::KeyEvent e;
    e.type = platform::KeyEvent::Type::keyDown;
    e.characters = characters;
    e.charactersIgnoringModifiers = base.value_or(characters);
    e.modifierFlags = mods;
    e.keyCode = keyCode;
    e.isRepeat = repeating;
    return KeyPress(std::move(e));
}

} // namespace TypingTests
