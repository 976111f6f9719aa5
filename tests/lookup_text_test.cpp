// Lists read out as one sentence.
#include "lookup/LookupText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(LookupText, JoinPutsTheSeparatorBetweenItems) {
    struct Case {
        std::vector<std::string> items;
        std::string want;
    };
    const Case cases[] = {
        {{}, ""},
        {{"noun"}, "noun"},
        {{"noun", "informal", "dated"}, "noun, informal, dated"},
        // Nothing to separate yet: no leading comma.
        {{"", "informal"}, "informal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupText::join(c.items, ", "), c.want);
}

} // namespace
