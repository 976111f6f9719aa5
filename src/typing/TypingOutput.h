#pragma once

#include <string>
#include <utility>
#include <vector>

// One thing a typing run wants played: a text spoken as an answer (cutting
// off current speech, or waiting behind it), or a sound effect at a volume
// factor. Runs return these in order and never speak themselves.
struct TypingOutput {
    enum class Kind { say, sound };

    Kind kind = Kind::say;
    std::string text; // the spoken text, or the sound's name
    bool interrupt = true;
    float volume = 1.0f;

    static TypingOutput say(std::string text, bool interrupt = true) {
        return {Kind::say, std::move(text), interrupt, 1.0f};
    }
    static TypingOutput queue(std::string text) { return say(std::move(text), false); }
    static TypingOutput sound(std::string name, float volume = 1.0f) {
        return {Kind::sound, std::move(name), true, volume};
    }

    bool isSay() const { return kind == Kind::say; }
    bool isSound() const { return kind == Kind::sound; }

    bool operator==(const TypingOutput& other) const {
        if (kind != other.kind || text != other.text)
            return false;
        return kind == Kind::say ? interrupt == other.interrupt : volume == other.volume;
    }
};

using TypingOutputs = std::vector<TypingOutput>;
