// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Process.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::platform {

namespace {
// This process's id, asked of the system once (and again in a forked child), not per name.
std::atomic<pid_t> cachedProcessId{0};
}  // namespace

// The id is cached in an atomic. On first use a fork handler is registered that resets the cache
// to 0 in the child, so the child calls getpid again instead of returning its parent's id.
ProcessId currentProcessId() {
    pid_t pid = cachedProcessId.load(std::memory_order_relaxed);
    if (pid == 0) {
        // The static initializer runs pthread_atfork exactly once per process, however many
        // threads arrive here first.
        static const bool registered = [] {
            ::pthread_atfork(nullptr, nullptr, [] { cachedProcessId.store(0, std::memory_order_relaxed); });
            return true;
        }();
        (void)registered;
        pid = ::getpid();
        cachedProcessId.store(pid, std::memory_order_relaxed);
    }
    return static_cast<ProcessId>(pid);
}

bool processRuns(ProcessId id) {
    // As pid_t, 0 would signal the caller's process group, and ids above 0x7fffffff would turn
    // negative and name process groups or every process, so both are refused.
    if (id == 0 || id > 0x7fffffffU) return false;
    // Signal 0 sends nothing and only checks that the process exists; EPERM means it exists but
    // may not be signalled, so it counts as running.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

std::optional<ChildProcess> ChildProcess::start(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments) {
    // argv holds pointers into words, so words must stay alive until posix_spawn returns; the
    // program path also serves as argv[0].
    std::vector<std::string> words{program.native()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    ChildProcess child;
    child.handle_ = pid;
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }

// Destruction waits for the child, so an object that has not been waited on reaps its child when
// it goes; a moved-from object holds 0 and returns at once.
ChildProcess::~ChildProcess() { (void)wait(); }

int ChildProcess::wait() {
    if (handle_ == 0) return -1;
    const auto pid = static_cast<pid_t>(handle_);
    // handle_ is cleared before waiting, so a second wait(), or the destructor after one, returns
    // -1 instead of waiting on an id that is already reaped.
    handle_ = 0;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

// Empty on purpose, since POSIX output is left as it is.
void useParentConsole() {}

}  // namespace velmora::platform
