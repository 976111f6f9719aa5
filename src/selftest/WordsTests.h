#pragma once

#include <nlohmann/json.hpp>

class SelfTester;

// The writing tools' suites: the journal store, the spell checker with the
// spell-check sheet's prompt, and the dictionary screen's texts and rows. They
// end with the lookup service's suites, which the dictionary screen and the
// thesaurus stand on.
namespace WordsTests {

// The suites in order, then the lookup suites; the data-folder override is put back.
void run(SelfTester& t);
void journal(SelfTester& t);
void spelling(SelfTester& t);
void dictionary(SelfTester& t);

// Puts a hand-made journal file in place: compact, keys in the order given, not atomically.
void write(const nlohmann::ordered_json& value);

} // namespace WordsTests
