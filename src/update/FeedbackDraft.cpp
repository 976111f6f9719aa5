#include "update/FeedbackDraft.h"

#include "data/Dates.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"

#include <unistd.h>

namespace FeedbackDraft {

namespace {
std::string path() {
    return Paths::file(fileName);
}
} // namespace

std::optional<Draft> load(bool* canSave, std::optional<std::string>* problem) {
    const LoadResult result = SafeJSON::loadObject(path());
    if (canSave)
        *canSave = result.canSave;
    if (problem)
        *problem = result.error;
    if (!result.value)
        return std::nullopt;
    Draft draft;
    draft.type = SafeJSON::asString(SafeJSON::member(*result.value, "type")).value_or("");
    draft.message = SafeJSON::asString(SafeJSON::member(*result.value, "message")).value_or("");
    if (Unicode::trimWhitespace(draft.message).empty())
        return std::nullopt;
    return draft;
}

bool save(std::string_view type, std::string_view message) {
    if (Unicode::trimWhitespace(message).empty()) {
        clear();
        return true;
    }
    const nlohmann::json record{
        {"type", std::string(type)}, {"message", std::string(message)}, {"saved_at", Dates::localStamp()}};
    // Written at every key: it has to survive the program, not a power cut.
    return SafeJSON::save(record, path(), {.durable = false}).ok;
}

void clear() {
    // A draft that cannot be read is the user's and stays as it is.
    if (!SafeJSON::cannotBeRead(path()))
        ::unlink(path().c_str());
}

} // namespace FeedbackDraft
