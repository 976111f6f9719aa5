#pragma once

#include <string>
#include <vector>

// One sense of a word.
struct Definition {
    std::string partOfSpeech;
    std::string text;
    std::string example;
    std::vector<std::string> labels;

    bool operator==(const Definition&) const = default;
};
