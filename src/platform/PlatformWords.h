#pragma once

#include <string_view>

// The words a Linux user hears where the program names a key, a tool or a
// product of the desktop. Every such text takes its word from here.
namespace PlatformWords {
inline constexpr std::string_view commandKey = "Control"; // the primary shortcut modifier
inline constexpr std::string_view optionKey = "Alt";
inline constexpr std::string_view controlKey = "Super";
// The key that reaches a key's third symbol, where the other editions hold Option.
inline constexpr std::string_view thirdLevelKey = "AltGr";
inline constexpr std::string_view screenReader = "Orca";
inline constexpr std::string_view systemVoice = "System voice";
inline constexpr std::string_view theSystemVoice = "the system voice";
inline constexpr std::string_view fileManager = "the file manager";
inline constexpr std::string_view showDataFolderTitle = "Show Data Folder";
inline constexpr std::string_view computer = "computer";
// The edition's system, where a text names the one updates are published for.
inline constexpr std::string_view systemName = "Linux";
// Words of other platforms that must never reach a Linux user's ears.
inline constexpr std::string_view foreignKeyWords[] = {"Option", "Command", "Cmd"};

// Punctuation keys named in words wherever a key is read aloud. A speech
// server at its default punctuation level says nothing for a bare "," or "[",
// so "Control+," would be heard as "control plus" and the key lost.
struct KeyWord {
    std::string_view symbol;
    std::string_view word;
};
inline constexpr KeyWord punctuationKeys[] = {
    {",", "Comma"},
    {".", "Period"},
    {"/", "Slash"},
    {";", "Semicolon"},
    {"'", "Apostrophe"},
    {"[", "Left Bracket"},
    {"]", "Right Bracket"},
    {"\\", "Backslash"},
    {"-", "Minus"},
    {"=", "Equals"},
    {"`", "Backtick"},
    {"!", "Exclamation Mark"},
    {"@", "At Sign"},
    {"#", "Hash"},
    {"$", "Dollar Sign"},
    {"%", "Percent"},
    {"^", "Caret"},
    {"&", "Ampersand"},
    {"*", "Asterisk"},
    {"(", "Left Parenthesis"},
    {")", "Right Parenthesis"},
    {"_", "Underscore"},
    {"+", "Plus"},
    {"{", "Left Brace"},
    {"}", "Right Brace"},
    {"|", "Vertical Bar"},
    {":", "Colon"},
    {"\"", "Quotation Mark"},
    {"<", "Less Than"},
    {">", "Greater Than"},
    {"?", "Question Mark"},
    {"~", "Tilde"},
};

// The word for a punctuation key, or empty when the key is not one.
constexpr std::string_view keyWord(std::string_view symbol) {
    for (const auto& k : punctuationKeys)
        if (k.symbol == symbol)
            return k.word;
    return {};
}

// The two keys that remove a character on a PC keyboard: the one before the
// cursor (the other editions' "Delete") and the one after it (their "Forward Delete").
inline constexpr std::string_view backspaceKey = "Backspace";
inline constexpr std::string_view forwardDeleteKey = "Delete";
} // namespace PlatformWords
