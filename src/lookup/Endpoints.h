#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the two dictionary services live. The hosts are build settings; the
// tests point them at a local mock with TARVELO_WIKTIONARY_BASE and
// TARVELO_FREEDICT_BASE ("http://127.0.0.1:8123"), read once. Plain http is
// accepted there only for loopback addresses.
namespace Endpoints {

// scheme://host[:port], no trailing slash.
std::string wiktionaryBase();
std::string dictionaryBase();

// Points both services elsewhere for the rest of the run (tests that start their
// own mock on a free port); none puts the configured base back.
void overrideForTests(std::optional<std::string> wiktionaryBase, std::optional<std::string> dictionaryBase);

// The lower-cased host of a URL, without port; empty when it has none.
std::string hostOf(std::string_view url);

// A base taken from the environment when it is usable, else the fallback.
std::string baseFrom(const char* envValue, std::string_view fallbackHost);

} // namespace Endpoints
