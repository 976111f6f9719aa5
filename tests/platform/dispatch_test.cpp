/*
 * Drives the dispatcher through a backend whose clock moves only by advance, so order and
 * cancelling are checked without waiting.
 */
#include "platform/Dispatch.h"

#include <gtest/gtest.h>

#include <string>

TEST(ManualDispatch, RunsDelayedWorkInTimeOrderAndHonoursCancel) {
    auto backend = std::make_shared<Dispatch::ManualBackend>();
    auto previous = Dispatch::backend();
    Dispatch::install(backend);
    std::string log;
    Dispatch::after(0.5, [&] { log += "b"; });
    Dispatch::after(0.2, [&] {
        log += "a";
        Dispatch::toMain([&] { log += "m"; });
    });
    auto cancelled = Dispatch::after(0.3, [&] { log += "x"; });
    cancelled->cancel();
    backend->advance(0.1);
    EXPECT_EQ(log, "");
    // The clock goes from 0.1 to 1.1, past both live delays, yet "m" still runs before "b".
    backend->advance(1.0);
    EXPECT_EQ(log, "amb");
    EXPECT_DOUBLE_EQ(backend->now(), 1.1);
    Dispatch::install(previous);
}
