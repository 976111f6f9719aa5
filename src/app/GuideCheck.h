#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// How a phrase of the user guide is recognised as a key combination, and the
// combinations the guide may name although the program does not bind them.
namespace GuideCheck {

const std::vector<std::string>& modifiers();
const std::vector<std::string>& named();
// A key phrase and why the program does not bind it.
const std::map<std::string, std::string>& explained();

bool looksLikeKey(std::string_view phrase);

// Every text between a pair of backticks, in order.
std::vector<std::string> codeSpans(std::string_view text);

} // namespace GuideCheck
