#pragma once

class SelfTester;

// The updater's offline checks (keys, feed, versions, signed envelopes) and
// the feedback record's privacy rules: the section "Updates and feedback".
namespace BusinessTests {

void run(SelfTester& t);

} // namespace BusinessTests
