// Case mapping that is the same in every locale, with or without ICU's help.
#include "data/Unicode.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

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

TEST(Unicode, CharactersAreWhatAReaderSees) {
    using Pieces = std::vector<std::string>;
    struct Case {
        std::string text;
        Pieces want;
    };
    const Case cases[] = {
        {"", {}},
        {"ab", {"a", "b"}},
        {"a\r\nb\n\r", {"a", "\r\n", "b", "\n", "\r"}},
        {"e\xCC\x81t\xC3\xA9", {"e\xCC\x81", "t", "\xC3\xA9"}}, // e + combining acute, é
        {"\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7!", {"\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7", "!"}}, // a flag
    };
    for (const Case& c : cases)
        EXPECT_EQ(Unicode::characters(c.text), c.want) << c.text;

    // Plain ASCII takes a short way round ICU: it must split every pair as ICU does
    // (a character that is not ASCII sends the same pair through ICU).
    const std::string accented = "\xC3\xA9";
    for (int a = 0; a < 128; ++a) {
        for (int b = 0; b < 128; ++b) {
            const std::string pair{static_cast<char>(a), static_cast<char>(b)};
            Pieces viaICU = Unicode::characters(pair + accented);
            ASSERT_FALSE(viaICU.empty());
            viaICU.pop_back();
            ASSERT_EQ(Unicode::characters(pair), viaICU) << a << " " << b;
        }
    }
}

TEST(Unicode, AppendUTF8WritesEveryLength) {
    std::string out;
    for (char32_t c : {U'A', U'\u00E9', U'\uF700', U'\U0001F600'})
        Unicode::appendUTF8(out, c);
    EXPECT_EQ(out, "A\xC3\xA9\xEF\x9C\x80\xF0\x9F\x98\x80");
}

} // namespace
