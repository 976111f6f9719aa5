/*
 * Schedules a list of steps, each at the running sum of the delays: 0, 1, 1 fire at 0, 1, 2.
 */
#include "typing/Countdown.h"

#include "platform/Dispatch.h"

void Countdown::run(const std::vector<Step>& steps) {
    double total = 0;
    for (const auto& [delay, action] : steps) {
        total += delay;
        // Items stay listed after firing, so isRunning() holds until cancel().
        items.push_back(Dispatch::after(total, action));
    }
}

void Countdown::cancel() {
    for (const auto& item : items)
        item->cancel();
    items.clear();
}
