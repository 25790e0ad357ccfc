#include "core/FileIo.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

namespace velmora::core {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryPrefix = ".velmora-";
constexpr std::size_t kHexDigits = 8;

std::unexpected<Error> systemFailure(std::string what, const fs::path& file, int code) {
    auto failure = fail(ErrorKind::Io, std::move(what) + ": " + std::strerror(code), file.string());
    failure.error().code = code;
    return failure;
}

// Writes all of `bytes` to `fd`; the system's error number, or 0.
int writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, bytes, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return 0;
}

// The temporary file that is written and then renamed over the final one; removed unless it
// was renamed.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& target) : target_(target), path_(temporarySibling(target)) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) openError_ = errno;
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!renamed_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    Result<void> opened() const {
        if (fd_ >= 0) return {};
        return systemFailure("the file cannot be written", target_, openError_);
    }

    Result<void> write(const char* bytes, std::size_t size) const {
        if (const int code = writeAll(fd_, bytes, size); code != 0) {
            return systemFailure("the file cannot be written", target_, code);
        }
        return {};
    }

    // Closes the file (where a full disk may show at last) and renames it over the target.
    Result<void> commit() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return systemFailure("the file cannot be written", target_, errno);
        if (::rename(path_.c_str(), target_.c_str()) != 0) {
            return systemFailure("the file cannot be replaced", target_, errno);
        }
        renamed_ = true;
        return {};
    }

private:
    fs::path target_;
    fs::path path_;
    int fd_ = -1;
    int openError_ = 0;
    bool renamed_ = false;
};

void appendHex(std::string& text, std::uint32_t value) {
    std::array<char, kHexDigits> digits{};
    for (std::size_t i = kHexDigits; i-- > 0; value >>= 4U) digits[i] = "0123456789abcdef"[value & 0xFU];
    text.append(digits.data(), digits.size());
}

// The process id a temporary name of this program carries: ".velmora-PPPPPPPP-NNNNNNNN", or,
// as earlier versions named them, ".NAME.velmora-PID-N". nullopt for any other name.
std::optional<pid_t> temporaryOwner(std::string_view name) {
    std::string_view rest;
    int base = 10;
    if (name.starts_with(kTemporaryPrefix) && name.size() == kTemporaryPrefix.size() + 2 * kHexDigits + 1 &&
        name[kTemporaryPrefix.size() + kHexDigits] == '-') {
        rest = name.substr(kTemporaryPrefix.size());
        base = 16;
    } else if (const std::size_t at = name.rfind(kTemporaryPrefix); name.starts_with('.') && at != std::string_view::npos && at > 0) {
        rest = name.substr(at + kTemporaryPrefix.size());
    } else {
        return std::nullopt;
    }
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return std::nullopt;
    unsigned long pid = 0;
    unsigned long counter = 0;
    const char* end = rest.data() + dash;
    if (std::from_chars(rest.data(), end, pid, base).ptr != end) return std::nullopt;
    end = rest.data() + rest.size();
    if (std::from_chars(rest.data() + dash + 1, end, counter, base).ptr != end) return std::nullopt;
    if (pid == 0 || pid > 0x7fffffffUL) return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// This process's id, asked of the system once (and again in a forked child), not per name.
std::atomic<pid_t> cachedProcessId{0};

pid_t processId() {
    pid_t pid = cachedProcessId.load(std::memory_order_relaxed);
    if (pid == 0) {
        static const bool registered = [] {
            ::pthread_atfork(nullptr, nullptr, [] { cachedProcessId.store(0, std::memory_order_relaxed); });
            return true;
        }();
        (void)registered;
        pid = ::getpid();
        cachedProcessId.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

// Unnamed files are linked into place through their /proc/self/fd entry; without /proc they
// cannot be named and every file goes through a temporary name instead.
bool unnamedFilesUsable() {
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

// The errors with which a folder refuses O_TMPFILE because its file system (or the kernel) has
// no unnamed files, as opposed to refusing the file itself.
bool meansNoUnnamedFiles(int code) { return code == EOPNOTSUPP || code == EISDIR || code == EINVAL; }

std::string procFdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

Result<std::string> readWholeFile(const fs::path& path, std::uintmax_t limit) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return fail(ErrorKind::NotFound, "the file does not exist", path.string());
    if (!fs::is_regular_file(status)) return fail(ErrorKind::Io, "this is not a file", path.string());
    const auto size = fs::file_size(path, ec);
    if (ec) return fail(ErrorKind::Io, "the file cannot be read: " + ec.message(), path.string());
    if (size > limit) return fail(ErrorKind::Io, "the file is too large to read", path.string());
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(ErrorKind::Io, "the file cannot be opened", path.string());
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return fail(ErrorKind::Io, "the file cannot be read", path.string());
    return bytes;
}

fs::path temporarySibling(const fs::path& path) {
    static std::atomic<std::uint32_t> counter = 0;
    std::string name(kTemporaryPrefix);
    appendHex(name, static_cast<std::uint32_t>(processId()));
    name += '-';
    appendHex(name, ++counter);
    return path.parent_path() / name;
}

Result<void> writeFileAtomically(const fs::path& path, std::string_view bytes) {
    TemporaryFile temporary(path);
    if (auto opened = temporary.opened(); !opened) return opened;
    if (auto written = temporary.write(bytes.data(), bytes.size()); !written) return written;
    return temporary.commit();
}

Result<void> copyFileAtomically(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const int code = errno;
        auto failure = systemFailure("the file cannot be read", from, code);
        if (code == ENOENT) failure.error().kind = ErrorKind::NotFound;
        return failure;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{in};
    TemporaryFile temporary(to);
    if (auto opened = temporary.opened(); !opened) return opened;
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return systemFailure("the file cannot be read", from, errno);
        if (got == 0) break;
        if (auto written = temporary.write(buffer.data(), static_cast<std::size_t>(got)); !written) return written;
    }
    return temporary.commit();
}

Result<StagedFile> StagedFile::begin(const fs::path& target, bool replacing) {
    StagedFile file;
    file.target_ = target;
    if (!replacing && unnamedFilesUsable()) {
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        file.fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (file.fd_ >= 0) {
            file.unnamed_ = true;
            return file;
        }
        if (!meansNoUnnamedFiles(errno)) return systemFailure("the file cannot be written", target, errno);
    }
    file.temporary_ = temporarySibling(target);
    file.fd_ = ::open(file.temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file.fd_ < 0) {
        const int code = errno;
        file.temporary_.clear();
        return systemFailure("the file cannot be written", target, code);
    }
    return file;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)),
      unnamed_(std::exchange(other.unnamed_, false)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        fd_ = std::exchange(other.fd_, -1);
        unnamed_ = std::exchange(other.unnamed_, false);
    }
    return *this;
}

StagedFile::~StagedFile() { discard(); }

void StagedFile::discard() {
    // An unnamed file vanishes with its descriptor; a temporary one is removed.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

Result<void> StagedFile::write(const void* bytes, std::size_t size) {
    if (fd_ < 0) return systemFailure("the file cannot be written", target_, EBADF);
    if (const int code = writeAll(fd_, static_cast<const char*>(bytes), size); code != 0) {
        return systemFailure("the file cannot be written", target_, code);
    }
    return {};
}

Result<void> StagedFile::commit() {
    if (fd_ < 0) return systemFailure("the file cannot be written", target_, EBADF);
    if (unnamed_) {
        const std::string self = procFdPath(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            ::close(std::exchange(fd_, -1));
            return {};
        }
        if (errno != EEXIST) return systemFailure("the file cannot be written", target_, errno);
        // Something stands at the name after all: the finished file gets a temporary name and
        // replaces it the usual way.
        fs::path temporary = temporarySibling(target_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            return systemFailure("the file cannot be written", target_, errno);
        }
        temporary_ = std::move(temporary);
    }
    // Closing is where a full disk may show at last.
    if (::close(std::exchange(fd_, -1)) != 0) {
        const int code = errno;
        discard();
        return systemFailure("the file cannot be written", target_, code);
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int code = errno;
        discard();
        return systemFailure("the file cannot be replaced", target_, code);
    }
    temporary_.clear();
    return {};
}

FolderLock::FolderLock(const fs::path& folder) {
    if (folder.empty()) return;
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t removeStaleTemporaries(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        const auto owner = temporaryOwner(name);
        if (!owner || processRuns(*owner)) continue;
        std::error_code typeError;
        if (!entry->is_regular_file(typeError)) continue;
        if (::unlink(entry->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace velmora::core
