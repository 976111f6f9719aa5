#pragma once

#include <optional>
#include <string>
#include <string_view>

// Holds a folder for one running copy of the program: a lock on a small file
// in the folder, kept until the object goes or the process ends, however it
// ends. It is an open-file-description lock, which the kernel drops when the
// holder dies (so a crash or kill -9 never blocks the next start) and which
// the NFS client takes on the server (version 4 has locks built in, version 3
// through its lock service), so it also keeps out a copy on another computer
// that shares the folder. A folder mounted with local locks only, or one that
// cannot be written, cannot be held; that never stops a start.
class FolderLock {
public:
    enum class State {
        held,          // this object holds the folder
        heldElsewhere, // another copy holds it, on this computer or another
        unavailable,   // the folder cannot be locked here (no lock support, no access)
    };

    // Who holds the folder, as the holder wrote it into the lock file.
    struct Holder {
        std::string host;
        long pid = 0;
    };

    static constexpr std::string_view fileName = ".lock";

    explicit FolderLock(std::string folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the folder, creating it when missing. A holder that is just
    // ending gets up to `waitSeconds` to let go.
    State acquire(double waitSeconds = 0);
    // Lets the folder go at once (also done when the object goes).
    void release();
    bool held() const { return fd_ >= 0; }

    // What the holder wrote; none when the file says nothing readable.
    std::optional<Holder> holder() const;
    // This computer's name, as a holder writes it.
    static std::string hostName();

private:
    State tryOnce();

    std::string folder_;
    int fd_ = -1;
};
