#pragma once

#include <optional>
#include <string>

namespace OrcaSettings {

// The rate Orca speaks at, on speech-dispatcher's scale (-100 to 100), as the
// user set it in Orca's preferences ($XDG_DATA_HOME/orca/user-settings.conf,
// the active profile's default voice); Orca's own default when the file does
// not say. Nothing when the file cannot be read. The file is read again only
// when it has changed.
std::optional<int> speechRate();
// The same from a settings file's text; for the tests.
std::optional<int> speechRateIn(const std::string& json);

} // namespace OrcaSettings
