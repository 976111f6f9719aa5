#pragma once

#include "platform/SpeechMarker.h"

#include <cstdint>
#include <map>
#include <memory>

class SpeechdClient;

// Markers on a speech-dispatcher connection of their own, at the priority
// Orca speaks at (messages of that priority wait for one another, whoever
// sent them). A marker is a lone space at the lowest volume: nothing is
// heard, and it holds what comes after it for a few milliseconds.
class SpeechdMarker : public platform::SpeechMarker {
public:
    SpeechdMarker();
    ~SpeechdMarker() override;

    void post(std::function<void(std::optional<double>)> reached) override;

private:
    struct State {
        std::map<std::uint64_t, std::function<void(std::optional<double>)>> waiting;
        std::uint64_t next = 0;
        void reach(std::uint64_t tag, std::optional<double> at);
    };
    std::shared_ptr<State> state_;
    std::unique_ptr<SpeechdClient> client_;
};
