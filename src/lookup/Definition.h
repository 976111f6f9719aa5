#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One sense of a word.
struct Definition {
    std::string partOfSpeech;
    std::string text;
    std::string example;
    std::vector<std::string> labels;

    // The longest texts kept from a source, in characters; longer ones are cut at a word.
    // One sense is read out in well under a minute, and one wrong page cannot swell the cache.
    static constexpr std::size_t maxTextLength = 500;
    static constexpr std::size_t maxExampleLength = 300;
    // A synonym, an antonym or a pronunciation.
    static constexpr std::size_t maxWordLength = 100;

    bool operator==(const Definition&) const = default;
};
