#pragma once

#include <string>
#include <vector>

// The runs' default choosers: a uniformly random element ("" for an empty list).
namespace RandomPick {
std::string element(const std::vector<std::string>& list);
// A uniformly random index below size (0 for an empty range).
std::size_t index(std::size_t size);
} // namespace RandomPick
