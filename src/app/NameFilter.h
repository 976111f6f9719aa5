#pragma once

#include <string>

// What a name may hold: letters of any script (with their accents), spaces,
// apostrophes and hyphens. Takes one user-perceived character.
bool isNameCharacter(const std::string& character);
