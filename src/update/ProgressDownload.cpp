/*
 * Fetches an update archive on a background queue, checks it against the size and SHA-256 in the
 * given info, and reports back on the main queue. start() vets the address, puts a new object in
 * current() and gives the background work only a weak pointer to it. Progress and the final
 * Outcome come back through that pointer and are dropped once the object is gone. A replaced
 * download therefore runs on to its end unheard, and its archive is then deleted. On success the
 * temporary folder stays for the callback's receiver; on failure download() removes it.
 */
#include "update/ProgressDownload.h"

#include "lookup/Endpoints.h"
#include "platform/Crypto.h"
#include "platform/Dispatch.h"
#include "platform/Http.h"
#include "speech/Speaker.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A download may take long on a slow line; it only ends early when it stalls.
constexpr double downloadTimeLimit = 3 * 3600;

// path is set only when the archive passed its checksum; message is filled in either way.
struct Outcome {
    std::optional<std::string> path;
    std::string message;
};

std::string capitalised(std::string text) {
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

// write() may take only part of the bytes, so the rest is offered again until none is left. An
// interrupted call is retried; a result of zero counts as failure, which prevents an endless loop.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Runs on a background queue; `report` hands progress to the main queue.
Outcome download(const AppUpdate::Info& info,
                 const std::function<void(std::uint64_t, std::uint64_t)>& report) {
    const auto saveFailed = [](int error) {
        return Outcome{std::nullopt,
                       "The download could not be saved. " + std::string(std::strerror(error)) + "."};
    };
    // mkdtemp() overwrites the six X's in place, so this string must be writable and holds the
    // real folder name afterwards.
    std::string folder = (fs::temp_directory_path() / "tarvelo-update-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return saveFailed(errno);
    const std::string path = (fs::path(folder) / AppUpdate::archiveName).string();
    const auto discard = [&folder](Outcome outcome) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        return outcome;
    };
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // saveFailed() reads errno as an argument, before discard() deletes the folder and can change
    // it.
    if (fd < 0)
        return discard(saveFailed(errno));

    Crypto::Sha256 hash;
    int writeError = 0;
    int lastQuarter = 0;
    Http::Request request;
    request.url = info.url;
    request.timeout = downloadTimeLimit;
    request.stallTimeout = AppUpdate::timeout;
    request.maxBodyBytes = static_cast<std::size_t>(info.size > 0 ? info.size : AppUpdate::maxBytes);
    request.onBody = [&](std::string_view piece) {
        if (!writeAll(fd, piece)) {
            // errno may be zero if write() returned 0; EIO keeps writeError nonzero, which the
            // checks below rely on.
            writeError = errno ? errno : EIO;
            return false;
        }
        hash.update(piece);
        return true;
    };
    request.onProgress = [&](std::uint64_t written, std::uint64_t announced) {
        // A negative size is clamped first, since the cast would turn it into a huge total.
        const std::uint64_t expected =
            announced > 0 ? announced : static_cast<std::uint64_t>(std::max<std::int64_t>(info.size, 0));
        if (expected == 0)
            return;
        // Only the quarters are news to the main queue.
        const auto quarter = static_cast<int>(std::min<std::uint64_t>(written * 4 / expected, 4));
        // Of 1000 bytes, 499 give quarter 1 and 500 give quarter 2. Quarter 4 is not reported, as
        // the end has its own message.
        if (quarter > lastQuarter && quarter <= 3) {
            lastQuarter = quarter;
            report(written, expected);
        }
    };
    const Http::Response response = Http::perform(request);
    // Flushing can reveal a disk error that write() did not, so it comes before success is
    // decided.
    if (writeError == 0 && ::fsync(fd) != 0)
        writeError = errno;
    if (::close(fd) != 0 && writeError == 0)
        writeError = errno;

    // Checked before the response, so a full disk is named as the cause even if the transfer also
    // ended in an error.
    if (writeError != 0)
        return discard(saveFailed(writeError));
    if (response.error == Http::Error::tooLarge)
        return discard({std::nullopt, std::string(ProgressDownload::tooLarge)});
    if (response.error != Http::Error::none)
        return discard(
            {std::nullopt,
             capitalised(AppUpdate::transportDescription(static_cast<int>(response.error))) + "."});
    // An error page is downloaded like any other body; its checksum gives it away.
    if (info.sha256.empty() || hash.hexDigest() != info.sha256)
        return discard({std::nullopt, std::string(ProgressDownload::checksumMismatch)});
    return {path, "Downloaded " + info.version + "."};
}

} // namespace

std::shared_ptr<ProgressDownload>& ProgressDownload::current() {
    static std::shared_ptr<ProgressDownload> download;
    return download;
}

void ProgressDownload::start(const AppUpdate::Info& info, Done done) {
    // A refused address calls done before start() returns and leaves a download already in
    // current() running.
    if (Endpoints::hostOf(info.url).empty()) {
        done(std::nullopt, std::string(notAnAddress));
        return;
    }
    if (!AppUpdate::isAllowedAddress(info.url)) {
        done(std::nullopt, std::string(notSecure));
        return;
    }
    auto self = std::make_shared<ProgressDownload>();
    self->info = info;
    self->done = std::move(done);
    current() = self;
    std::weak_ptr<ProgressDownload> weak = self;
    Dispatch::toGlobal([weak, info] {
        const auto report = [weak](std::uint64_t written, std::uint64_t expected) {
            Dispatch::toMain([weak, written, expected] {
                if (auto me = weak.lock())
                    me->progress(written, expected);
            });
        };
        Outcome outcome = download(info, report);
        Dispatch::toMain([weak, outcome = std::move(outcome)]() mutable {
            if (auto me = weak.lock())
                me->finish(std::move(outcome.path), std::move(outcome.message));
            else if (outcome.path) {
                // Nobody waits for this archive any more.
                std::error_code ec;
                fs::remove_all(fs::path(*outcome.path).parent_path(), ec);
            }
        });
    });
}

// lastQuarter here belongs to the main queue, apart from the local one in download(). With 600 of
// 1000 bytes it says 50 percent, even if 25 was never said.
void ProgressDownload::progress(std::uint64_t written, std::uint64_t expected) {
    if (expected < 1)
        expected = info.size > 0 ? static_cast<std::uint64_t>(info.size) : 0;
    if (expected < 1)
        return;
    const auto quarter = static_cast<int>(std::min<std::uint64_t>(written * 4 / expected, 4));
    if (quarter <= 3 && quarter > lastQuarter) {
        lastQuarter = quarter;
        Speaker::shared().answer(std::to_string(quarter * 25) + " percent downloaded.", false);
    }
}

void ProgressDownload::finish(std::optional<std::string> path, std::string message) {
    if (current().get() != this)
        return;
    // Emptying current() before the callback lets the callback start another download without it
    // being cleared here.
    auto keep = std::move(current()); // this object lives until the callback has run
    auto callback = std::move(done);
    if (callback)
        callback(std::move(path), std::move(message));
}
