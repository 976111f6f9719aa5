#pragma once

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// A file that exists but cannot be read, the way a user meets one: left
// owned by root (mode 0600) by one run of the program under sudo. Root reads
// every file, so when the tests run as root the program's side runs in a
// child process as "nobody", which owns the folder but not the file; run as
// anyone else, the file is simply made mode 000.
namespace OtherUser {

// "nobody" when the tests run as root; null otherwise, and when there is none.
inline const passwd* nobody() {
    return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
}

// Whether unreadable files can be made here at all.
inline bool available() {
    return ::geteuid() != 0 || nobody() != nullptr;
}

// Gives the folder to the user the program's side runs as.
inline void ownFolder(const std::string& folder) {
    if (const passwd* user = nobody(); user && ::chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0)
        ::chmod(folder.c_str(), 0777);
}

// Makes an existing file unreadable for the program's side.
inline void makeUnreadable(const std::string& file) {
    if (nobody()) {
        if (::chown(file.c_str(), 0, 0) != 0)
            return;
        ::chmod(file.c_str(), 0600);
    } else {
        ::chmod(file.c_str(), 0);
    }
}

// Lets the test read and remove the file again.
inline void restore(const std::string& file) {
    ::chmod(file.c_str(), 0600);
}

// Runs work as the program's side (see above) in a child process and gives
// back what it returned: the empty text when all went as expected, else what
// did not. A crash of the child is reported too.
inline std::string run(const std::function<std::string()>& work) {
    const passwd* user = nobody();
    const uid_t uid = user ? user->pw_uid : 0;
    const gid_t gid = user ? user->pw_gid : 0;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "no fork";
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (user && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(3);
        const std::string answer = work();
        const bool written = ::write(pipeEnds[1], answer.data(), answer.size()) == ssize_t(answer.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(pipeEnds[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the program's side did not finish (status " + std::to_string(status) + "): " + answer;
    return answer;
}

} // namespace OtherUser
