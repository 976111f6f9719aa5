// Case mapping that is the same in every locale, with or without ICU's help.
#include "data/Unicode.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Unicode, LowerIsTheSameForPlainAndAccentedText) {
    struct Case {
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"", ""},
        {"Hello World 42!", "hello world 42!"},
        {"already lower", "already lower"},
        {"CAF\xC3\x89", "caf\xC3\xA9"}, // É
        {"\xC3\x9C"
         "BER",
         "\xC3\xBC"
         "ber"},    // Ü
        {"I", "i"}, // no Turkish dotless i
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"}, // ΣΟΦΙΑ
    };
    for (const Case& c : cases)
        EXPECT_EQ(Unicode::lower(c.text), c.want) << c.text;
}

} // namespace
