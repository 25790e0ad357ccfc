// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Process.h"

#include "platform/Paths.h"
#include "platform/WindowsErrors.h"

#include <fcntl.h>
#include <io.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace velmora::platform {

ProcessId currentProcessId() { return ::GetCurrentProcessId(); }

bool processRuns(ProcessId id) {
    if (id == 0) return false;
    HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    // A process that exists but may not be opened fails with access denied, so that counts as
    // running; any other failure counts as not running.
    if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
    // A zero timeout only tests the handle, which is signalled once the process has ended, even
    // though the process object can still be opened while handles to it remain.
    const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return runs;
}

namespace {

// One argument as the C runtime's command-line parser reads it back.
void appendQuoted(std::wstring& line, const std::wstring& word) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

}  // namespace

std::optional<ChildProcess> ChildProcess::start(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments) {
    std::wstring line;
    // The program is quoted as the first word, which the child's parser reads back as argv[0].
    appendQuoted(line, program.native());
    for (const std::string& argument : arguments) {
        line += L' ';
        appendQuoted(line, std::filesystem::path(argument).native());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // The null environment and folder arguments give the child this process's environment and
    // current folder, and FALSE passes it no inheritable handles.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info)) {
        return std::nullopt;
    }
    ::CloseHandle(info.hThread);
    ChildProcess child;
    child.handle_ = reinterpret_cast<std::intptr_t>(info.hProcess);
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }

ChildProcess::~ChildProcess() { (void)wait(); }

int ChildProcess::wait() {
    if (handle_ == 0) return -1;
    HANDLE process = reinterpret_cast<HANDLE>(handle_);
    handle_ = 0;
    DWORD code = 0;
    // A failed wait or a failed exit-code query gives -1; exit codes above INT_MAX come back as
    // negative values.
    const bool ended =
        ::WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && ::GetExitCodeProcess(process, &code);
    ::CloseHandle(process);
    return ended ? static_cast<int>(code) : -1;
}

std::optional<std::string> environment(const std::string& name) {
    // Read wide, so that any value (a user name in any language) comes through.
    const std::wstring wideName = textPath(name).native();
    // Called with no buffer, it returns the size needed, including the terminating null (n+1 for n
    // characters); 0 means unset or failed.
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring value(length, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    // If the value grew between the two calls, the count returned is not smaller than the buffer,
    // and the variable is given up as unset instead of being read again.
    if (got >= length) return std::nullopt;
    value.resize(got);
    return pathText(std::filesystem::path(value));
}

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    // An empty value removes the variable, as the C runtime has it. Set wide, as environment()
    // reads it.
    ::_wputenv_s(textPath(name).c_str(), value ? textPath(*value).c_str() : L"");
}

void useParentConsole() {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // A valid standard output handle means output was redirected, or a console already exists, and
    // it is left alone.
    if (output != nullptr && output != INVALID_HANDLE_VALUE) return;
    // Fails when the parent has no console or this process already has one, and nothing is changed
    // then.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    for (const auto& [fd, which] : {std::pair{1, STD_OUTPUT_HANDLE}, std::pair{2, STD_ERROR_HANDLE}}) {
        // Each stream opens its own CONOUT$ handle; a failure stops the loop, and any stream set
        // before it stays as it is.
        const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (console == INVALID_HANDLE_VALUE) return;
        ::SetStdHandle(which, console);
        const int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(console), _O_WRONLY | _O_BINARY);
        if (opened < 0) return;
        // _open_osfhandle returns the lowest free descriptor. When that is not the wanted 1 or 2,
        // it is duplicated onto the wanted number and the extra one is closed.
        if (opened != fd) {
            ::_dup2(opened, fd);
            ::_close(opened);
        }
    }
}

}  // namespace velmora::platform
