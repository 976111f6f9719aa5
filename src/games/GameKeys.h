#pragma once

#include "platform/PlatformWords.h"
#include "ui/KeyMap.h"

#include <string>

// The key labels the games write into their footers, matching the keys the
// game screen takes: Alt with a letter for the game's own commands.
namespace GameKeys {

inline const std::string hint = std::string(PlatformWords::optionKey) + "+H";
inline const std::string repeatKey = std::string(PlatformWords::optionKey) + "+R";
inline const std::string score = std::string(PlatformWords::optionKey) + "+S";
inline const std::string define = std::string(PlatformWords::optionKey) + "+D";
inline const std::string giveUp = std::string(PlatformWords::optionKey) + "+G";
inline const std::string skip = "Tab";

// "Alt+H or Control+Shift+H": the label and the command's menu key.
inline std::string both(const std::string& label, Command command) {
    return label + " or " + KeyMap::spell(command, false);
}

} // namespace GameKeys
