#include "data/WordData.h"
#include "lookup/LookupResult.h"
#include "lookup/WordService.h"
#include "selftest/SlowLookupHost.h"
#include "selftest/TestHost.h"

#include <gtest/gtest.h>

namespace {

class TestHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WordData::shared().loadSmall();
        WordService::shared().networkAllowed = false;
    }
};

} // namespace

TEST_F(TestHostTest, RecordsWithoutDoingAnything) {
    TestHost host;
    EXPECT_EQ(host.last(), "");
    host.say("one", true);
    host.say("two", false);
    EXPECT_EQ(host.all(), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(host.said("two"));
    // The whole text has to match; a part of "two" is not enough.
    EXPECT_FALSE(host.said("tw"));
    host.after(2.5, [&] { EXPECT_DOUBLE_EQ(host.now(), 102.5); });
    // The delays add up on one clock that starts at 100: 2.5 above gives 102.5, and two nested
    // waits of 1 give 104.5.
    host.after(1, [&] { host.after(1, [&] { EXPECT_DOUBLE_EQ(host.now(), 104.5); }); });
    bool answer = false;
    host.confirm("Quit?", "Yes", "No", [&](bool yes) { answer = yes; });
    EXPECT_TRUE(answer);
}

TEST_F(TestHostTest, ChainVerdictsFollowTheBuiltInListsAndTheOnlineFlag) {
    TestHost host;
    std::vector<std::string> checked;
    host.beforeVerdict = [&](const std::string& word) { checked.push_back(word); };
    using V = GameHost::Verdict;
    V verdict = V::unknown;
    host.validateChain("zzxqv", false, [&](V v) { verdict = v; });
    EXPECT_EQ(verdict, V::notAWord);
    host.validateChain("zzxqv", true, [&](V v) { verdict = v; });
    // Asking online with the network off is no proof against the word, so the verdict is network,
    // not notAWord.
    EXPECT_EQ(verdict, V::network);
    host.forceValid = true;
    host.validateChain("zzxqv", false, [&](V v) { verdict = v; });
    EXPECT_EQ(verdict, V::valid);
    EXPECT_EQ(checked, (std::vector<std::string>{"zzxqv", "zzxqv", "zzxqv"}));
}

TEST_F(TestHostTest, ASlowLookupCompletesOnlyTheLastOneAskedFor) {
    SlowLookupHost host;
    std::vector<std::string> answered;
    host.lookup("cat", [&](const LookupResult&) { answered.push_back("cat"); });
    host.lookup("dog", [&](const LookupResult&) { answered.push_back("dog"); });
    EXPECT_TRUE(answered.empty());
    host.finish();
    // The second call must not deliver the answer again. "cat" is never answered, because the
    // lookup for "dog" took its place.
    host.finish();
    EXPECT_EQ(answered, std::vector<std::string>{"dog"});
}
