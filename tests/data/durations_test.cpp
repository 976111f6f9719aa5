/*
 * Pins the spoken wording of durations and counted nouns, with no digit grouping and no unit above
 * hours.
 */
#include "data/Durations.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

// Zero and below read as 0 seconds. From one hour up the seconds are dropped, so 3601 is just 1
// hour, and a zero part is left out: 7200 has no minutes.
TEST(Durations, SpokenDurations) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "0 seconds"},
        {-5, "0 seconds"},
        {std::numeric_limits<std::int64_t>::min(), "0 seconds"},
        {1, "1 second"},
        {59, "59 seconds"},
        {60, "1 minute"},
        {61, "1 minute, 1 second"},
        {120, "2 minutes"},
        {3599, "59 minutes, 59 seconds"},
        {3600, "1 hour"},
        {3601, "1 hour"},
        {3661, "1 hour, 1 minute"},
        {7200, "2 hours"},
        {7320, "2 hours, 2 minutes"},
        {90000, "25 hours"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Durations::format(c.seconds), c.text) << c.seconds;
}

TEST(Durations, CountedNouns) {
    EXPECT_EQ(Durations::plural(1, "word"), "1 word");
    EXPECT_EQ(Durations::plural(0, "word"), "0 words");
    EXPECT_EQ(Durations::plural(2, "entry", "entries"), "2 entries");
    EXPECT_EQ(Durations::plural(1, "entry", "entries"), "1 entry");
    // Only exactly 1 takes the singular; -1 does not.
    EXPECT_EQ(Durations::plural(-1, "point"), "-1 points");
    EXPECT_EQ(Durations::plural(1234567, "word"), "1234567 words");
}
