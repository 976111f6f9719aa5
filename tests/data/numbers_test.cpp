// Whole numbers read from keys and saved totals.
#include "data/Numbers.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The whole text must be one optional sign and at least one digit, within the 64-bit range:
// 9223372036854775807 is taken and the next number up gives nullopt, as do spaces, letters and a
// point.
TEST(Numbers, ParseDecimalTakesASignAndDigitsOnly) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> want;
    };
    const Case cases[] = {
        {"12", 12},
        {"+7", 7},
        {"-1", -1},
        {"007", 7},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"12a", std::nullopt},
        {"+-1", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Numbers::parseDecimal(c.text), c.want) << '"' << c.text << '"';
}

TEST(Numbers, TotalsSaturateAndPrintWithoutTheLocale) {
    // INT64_MAX - 1 + 5 would overflow, which is undefined for signed integers, so the sum stops
    // at the limit.
    EXPECT_EQ(Numbers::saturatingAdd(INT64_MAX - 1, 5), INT64_MAX);
    EXPECT_EQ(Numbers::saturatingAdd(INT64_MIN + 1, -5), INT64_MIN);
    EXPECT_EQ(Numbers::saturatingAdd(2, -5), -3);
    EXPECT_EQ(Numbers::decimal(1234567), "1234567");
    EXPECT_EQ(Numbers::decimal(INT64_MIN), "-9223372036854775808");
}

TEST(Numbers, FixedWritesAPointAndRoundsAsPrintfDoes) {
    struct Case {
        double value;
        int digits;
        const char* want;
    };
    // Exact halves go to the even digit: 42.5 gives 42, 43.5 gives 44 and -0.25 gives -0.2. These
    // values are exact in binary, so the tie is real.
    const Case cases[] = {
        {0, 1, "0.0"},     {66.666, 1, "66.7"}, {84.87084870848709, 1, "84.9"},
        {57.6, 0, "58"},   {42.5, 0, "42"},     {43.5, 0, "44"},
        {100, 1, "100.0"}, {-0.25, 1, "-0.2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Numbers::fixed(c.value, c.digits), c.want) << c.value;
}

} // namespace
