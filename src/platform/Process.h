// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::platform {

using ProcessId = std::uint32_t;

/// This process's id, asked of the system once (and again in a forked child).
ProcessId currentProcessId();

/// True while a process with this id runs (or exists but may not be asked).
bool processRuns(ProcessId id);

/// A program started with arguments, running beside this one until wait() (tests start their
/// own program again this way, as a second writer).
class ChildProcess {
public:
    /// Starts `program` with `arguments`; nullopt when it cannot be started.
    static std::optional<ChildProcess> start(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ~ChildProcess();

    /// Waits for the program to end: its exit code, or -1 when it did not exit normally.
    int wait();

private:
    ChildProcess() = default;
    std::intptr_t handle_ = 0;  // the process id (POSIX) or handle (Windows); 0 once waited for
};

/// The value of an environment variable of this process (UTF-8 on Windows); nullopt when it is
/// not set.
std::optional<std::string> environment(const std::string& name);

/// Sets (or, with nullopt, removes) an environment variable of this process.
void setEnvironment(const std::string& name, const std::optional<std::string>& value);

/// Lets a window program answer on the command prompt it was started from. On Windows such a
/// program has no console, and its standard output leads nowhere unless it was redirected: then
/// this joins the console of the program that started it and writes standard output and error
/// there (descriptors 1 and 2 and the standard handles). Redirected output, and every POSIX
/// system, stay as they are.
void useParentConsole();

}  // namespace velmora::platform
