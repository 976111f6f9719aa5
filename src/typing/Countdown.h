#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Dispatch {
class Delayed;
}

// The spoken countdown before a timed test: steps on the main queue, each a
// delay after the one before, all called off at once when the test goes.
class Countdown {
public:
    using Step = std::pair<double, std::function<void()>>;

    ~Countdown() { cancel(); }

    void run(const std::vector<Step>& steps);
    void cancel();
    bool isRunning() const { return !items.empty(); }

    std::vector<std::shared_ptr<Dispatch::Delayed>> items;
};
