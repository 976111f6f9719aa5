/*
 * Pins down the text SelfTester::plain gives for doubles, optionals, vectors and bools: a whole
 * double keeps its ".0", an empty optional reads "nil", and strings inside a vector are quoted.
 */
#include "selftest/SelfTester.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(SelfTesterPlain, WritesValuesAsFailureNotesShowThem) {
    EXPECT_EQ(SelfTester::plain(0.9), "0.9");
    EXPECT_EQ(SelfTester::plain(31.5), "31.5");
    EXPECT_EQ(SelfTester::plain(21.0), "21.0");
    EXPECT_EQ(SelfTester::plain(std::optional<int>(7)), "Optional(7)");
    EXPECT_EQ(SelfTester::plain(std::optional<int>()), "nil");
    EXPECT_EQ(SelfTester::plain(std::vector<std::string>{"a", "b"}), "[\"a\", \"b\"]");
    EXPECT_EQ(SelfTester::plain(std::vector<int>{1, 2}), "[1, 2]");
    EXPECT_EQ(SelfTester::plain(true), "true");
}
