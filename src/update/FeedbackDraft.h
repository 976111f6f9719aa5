#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the user is writing in Send Feedback, kept in the data folder as it is
// typed, so that a logout, a crash or a closed terminal never loses it: the
// panel brings it back when it next opens. Nothing here sends anything; only
// the panel's Send does.
namespace FeedbackDraft {

inline constexpr std::string_view fileName = "feedback_draft.json";

struct Draft {
    std::string type;    // a key of Feedback::types
    std::string message; // as typed
};

// The draft, when there is one with a message; whether the file may be
// written is told through `canSave` (a file that cannot be read is never
// replaced), and what was wrong with it (which file and why) through `problem`.
std::optional<Draft> load(bool* canSave = nullptr, std::optional<std::string>* problem = nullptr);
// Writes the draft for the user alone; an empty message removes it instead.
bool save(std::string_view type, std::string_view message);
// Removes the draft, unless it is a file that cannot be read.
void clear();

} // namespace FeedbackDraft
