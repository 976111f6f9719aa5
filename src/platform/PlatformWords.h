#pragma once

#include <string_view>

// The words a Linux user hears where the program names a key, a tool or a
// product of the desktop. Every such text takes its word from here.
namespace PlatformWords {
inline constexpr std::string_view commandKey = "Control"; // the primary shortcut modifier
inline constexpr std::string_view optionKey = "Alt";
inline constexpr std::string_view controlKey = "Super";
inline constexpr std::string_view screenReader = "Orca";
inline constexpr std::string_view systemVoice = "System voice";
inline constexpr std::string_view theSystemVoice = "the system voice";
inline constexpr std::string_view fileManager = "the file manager";
inline constexpr std::string_view showDataFolderTitle = "Show Data Folder";
inline constexpr std::string_view computer = "computer";
// Words of other platforms that must never reach a Linux user's ears.
inline constexpr std::string_view foreignKeyWords[] = {"Option", "Command", "Cmd"};
} // namespace PlatformWords
