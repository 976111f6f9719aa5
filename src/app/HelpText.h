#pragma once

#include "ui/Command.h"

#include <string>
#include <utility>
#include <vector>

// The help pages, written for listening. Every key a page names is spelled by
// the key map when the page is built, so the pages always name the keys in force.
namespace HelpText {

using Page = std::pair<std::string, std::vector<std::string>>;

// The eleven pages in order: the nine help topics, then Learn to Play and How to Play.
std::vector<Page> pages();

std::vector<std::string> navigation();
std::vector<std::string> globalKeys();
std::vector<std::string> games();
std::vector<std::string> typing();
std::vector<std::string> dictionary();
std::vector<std::string> journal();
std::vector<std::string> achievements();
std::vector<std::string> visual();
std::vector<std::string> speech();
std::vector<std::string> learnToPlay();
std::vector<std::string> infoHowToPlay();

// Every key of the command, aliases included, punctuation keys in words
// ("Control+Slash or F1"); empty when it has none.
std::string k(Command command);
// The menu key of the command alone, in the same words; empty when it has none.
std::string primary(Command command);

// What --dump-help prints: each page as "== title", its lines and an empty line.
std::string dump();

} // namespace HelpText
