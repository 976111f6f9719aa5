#pragma once

#include "update/AppUpdate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Downloads the archive a verified manifest names, on a background queue,
// straight into a new private folder of the temporary directory, hashing it
// as it arrives and stopping at the signed size. Progress is spoken in
// quarters on the main queue; the end is reported there once.
class ProgressDownload {
public:
    // (path of the archive, or none; the sentence for the user)
    using Done = std::function<void(std::optional<std::string> path, std::string message)>;

    // Starts the download, replacing any earlier one. Main thread.
    static void start(const AppUpdate::Info& info, Done done);
    // The one download in progress, or none. Main thread.
    static std::shared_ptr<ProgressDownload>& current();

    // Bytes written so far against the expected total (0: unknown). Main thread.
    void progress(std::uint64_t written, std::uint64_t expected);

    AppUpdate::Info info;
    Done done;
    int lastQuarter = 0;

    static constexpr std::string_view notAnAddress =
        "The update names a download address that is not an address.";
    static constexpr std::string_view notSecure =
        "The update names a download address that is not secure, so nothing was downloaded.";
    static constexpr std::string_view checksumMismatch =
        "The download did not match its signed checksum, so it was thrown away. Nothing was installed.";
    static constexpr std::string_view tooLarge =
        "The download was larger than the update said, so it was thrown away. Nothing was installed.";

private:
    void finish(std::optional<std::string> path, std::string message);
};
