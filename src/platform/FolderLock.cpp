#include "platform/FolderLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// The whole file, exclusively.
bool lockWhole(int fd, int command) {
    struct flock region {};
    region.l_type = F_WRLCK;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = 0;
    return ::fcntl(fd, command, &region) == 0;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

FolderLock::FolderLock(std::string folder)
    : folder_(std::move(folder)) {}

FolderLock::~FolderLock() {
    release();
}

std::string FolderLock::hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

FolderLock::State FolderLock::acquire(double waitSeconds) {
    release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    for (;;) {
        const State state = tryOnce();
        if (state != State::heldElsewhere || std::chrono::steady_clock::now() >= deadline)
            return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

FolderLock::State FolderLock::tryOnce() {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::string path = (std::filesystem::path(folder_) / fileName).string();
    // Never replaced by a rename like the user's files: the lock belongs to
    // this very file, so it is opened and written in place.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return State::unavailable;
    bool locked = lockWhole(fd, F_OFD_SETLK);
    int error = locked ? 0 : errno;
    if (!locked && error == EINVAL) {
        // A kernel without open-file-description locks: the process-wide kind
        // does the same here, since this is the only descriptor of the file.
        locked = lockWhole(fd, F_SETLK);
        error = locked ? 0 : errno;
    }
    if (!locked) {
        ::close(fd);
        return error == EAGAIN || error == EACCES ? State::heldElsewhere : State::unavailable;
    }
    fd_ = fd;
    // Who holds it, for a copy that finds it taken.
    const std::string text = hostName() + "\n" + std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0)
        writeAll(fd_, text);
    return State::held;
}

void FolderLock::release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::optional<FolderLock::Holder> FolderLock::holder() const {
    const std::string path = (std::filesystem::path(folder_) / fileName).string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    const std::string text(buffer, static_cast<std::size_t>(n));
    const auto firstEnd = text.find('\n');
    if (firstEnd == std::string::npos || firstEnd == 0)
        return std::nullopt;
    Holder holder;
    // The name is said aloud: only what a host name can hold, and not too much of it.
    for (char c : text.substr(0, std::min<std::size_t>(firstEnd, 64)))
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_')
            holder.host += c;
    if (holder.host.empty())
        return std::nullopt;
    holder.pid = std::strtol(text.c_str() + firstEnd + 1, nullptr, 10);
    return holder;
}
