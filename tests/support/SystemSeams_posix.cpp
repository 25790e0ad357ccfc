// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SystemSeams.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

// Only the soft limit is changed, and it is saved for the destructor. SIGXFSZ is ignored, so a
// write past the limit returns EFBIG instead of killing the process.
FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    saved_ = limit.rlim_cur;
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// This restores the saved soft limit and then the saved handler, undoing the constructor in
// reverse.
FileSizeLimit::~FileSizeLimit() {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(saved_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, savedHandler_);
}

bool FileSizeLimit::supported() { return true; }

int FileSizeLimit::errorCode() { return EFBIG; }

// Mode 0600 gives access to the owner only. Any mkfifo failure, such as an existing path, gives
// false.
bool makeNamedPipe(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

namespace {

// Writes `text` whole to `fd`.
void writeAllTo(int fd, const std::string& text) {
    // A write may take fewer bytes than offered, so it loops. On an error or a zero-byte write it
    // stops quietly.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

// The kernel accepts an id map only from a single write, so a short write counts as a failure
// here.
bool writeTo(const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A mount namespace of its own for this (single-threaded, forked) process: directly where the
// process may (root), otherwise inside a user namespace of its own. Empty when done, else why not.
std::string enterPrivateMounts() {
    // Entering a mount namespace directly needs privilege. Without it, the code falls back to a
    // new user namespace, where the process gains that privilege.
    if (::unshare(CLONE_NEWNS) != 0) {
        // The ids are read before the user namespace exists, because unmapped ids read afterwards
        // show as the overflow id.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return std::string("no mount namespace of its own: ") + std::strerror(errno);
        }
        // setgroups must be denied before an unprivileged process may write gid_map. Each map
        // makes the caller's own id root inside the namespace, one id long.
        if (!writeTo("/proc/self/setgroups", "deny") ||
            !writeTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return std::string("no user namespace of its own: ") + std::strerror(errno);
        }
    }
    // Making every mount private recursively keeps the bind mount from propagating back to the
    // parent's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("mounts cannot be made private: ") + std::strerror(errno);
    }
    return {};
}

}  // namespace

SecondMountRun withSecondMount(const std::filesystem::path& folder, const std::filesystem::path& mountPoint,
                               const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return {false, std::string("no pipe: ") + std::strerror(errno), {}};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return {false, std::string("no child process: ") + std::strerror(errno), {}};
    }
    // The child leaves through _exit, so the forked copy runs no atexit handlers or test framework
    // teardown.
    if (child == 0) {
        ::close(channel[0]);
        // The first byte says whether the body ran; the rest is its result or the reason.
        std::string why = enterPrivateMounts();
        if (why.empty() && ::mount(folder.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            why = std::string("no bind mount: ") + std::strerror(errno);
        }
        writeAllTo(channel[1], why.empty() ? "1" + body() : "0" + why);
        ::_exit(0);
    }
    ::close(channel[1]);
    // The parent has closed its write end, so the read loop sees end of file once the child exits
    // instead of blocking.
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal, exiting non-zero, or writing nothing counts as ran. The test
    // then reports the failure instead of skipping.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty()) {
        return {true, {}, "the child process ended abnormally (status " + std::to_string(status) + ")"};
    }
    // A leading '0' means the body never ran, and the rest of the text is the reason.
    if (answer.front() == '0') return {false, answer.substr(1), {}};
    return {true, {}, answer.substr(1)};
}

}  // namespace velmora::test
