// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "platform/File.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace velmora::core {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryPrefix = ".velmora-";
constexpr std::size_t kHexDigits = 8;

std::unexpected<Error> systemFailure(std::string what, const fs::path& file, int code) {
    auto failure = fail(ErrorKind::Io, std::move(what) + ": " + platform::errorText(code), file.string());
    failure.error().code = code;
    return failure;
}

// The temporary file that is written and then renamed over the final one; removed unless it
// was renamed.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& target) : target_(target), path_(temporarySibling(target)) {
        openError_ = platform::openFile(path_, platform::OpenMode::Write, fd_);
    }
    ~TemporaryFile() {
        if (fd_ >= 0) platform::closeFile(fd_);
        if (!renamed_) platform::removeFile(path_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    Result<void> opened() const {
        if (fd_ >= 0) return {};
        return systemFailure("the file cannot be written", target_, openError_);
    }

    Result<void> write(const char* bytes, std::size_t size) const {
        if (const int code = platform::writeAll(fd_, bytes, size); code != 0) {
            return systemFailure("the file cannot be written", target_, code);
        }
        return {};
    }

    // Closes the file (where a full disk may show at last) and renames it over the target.
    Result<void> commit() {
        const int fd = fd_;
        fd_ = -1;
        if (const int code = platform::closeFile(fd); code != 0) {
            return systemFailure("the file cannot be written", target_, code);
        }
        if (const int code = platform::replaceFile(path_, target_); code != 0) {
            return systemFailure("the file cannot be replaced", target_, code);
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
std::optional<platform::ProcessId> temporaryOwner(std::string_view name) {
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
    return static_cast<platform::ProcessId>(pid);
}

// The errors with which a folder refuses an unnamed file because its file system (or the
// system) has none, as opposed to refusing the file itself.
bool meansNoUnnamedFiles(int code) { return code == EOPNOTSUPP || code == EISDIR || code == EINVAL; }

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
    appendHex(name, platform::currentProcessId());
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
    int in = -1;
    if (const int code = platform::openFile(from, platform::OpenMode::Read, in); code != 0) {
        auto failure = systemFailure("the file cannot be read", from, code);
        if (code == ENOENT) failure.error().kind = ErrorKind::NotFound;
        return failure;
    }
    struct Closer {
        int fd;
        ~Closer() { platform::closeFile(fd); }
    } const closer{in};
    TemporaryFile temporary(to);
    if (auto opened = temporary.opened(); !opened) return opened;
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        std::size_t got = 0;
        if (const int code = platform::readSome(in, buffer.data(), buffer.size(), got); code != 0) {
            return systemFailure("the file cannot be read", from, code);
        }
        if (got == 0) break;
        if (auto written = temporary.write(buffer.data(), got); !written) return written;
    }
    return temporary.commit();
}

Result<StagedFile> StagedFile::begin(const fs::path& target, bool replacing) {
    StagedFile file;
    file.target_ = target;
    if (!replacing && platform::unnamedFilesUsable()) {
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        const int code = platform::openUnnamed(folder, file.fd_);
        if (code == 0) {
            file.unnamed_ = true;
            return file;
        }
        if (!meansNoUnnamedFiles(code)) return systemFailure("the file cannot be written", target, code);
    }
    file.temporary_ = temporarySibling(target);
    const int code = platform::openFile(file.temporary_, platform::OpenMode::Write, file.fd_);
    if (code != 0) {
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
    if (fd_ >= 0) platform::closeFile(fd_);
    fd_ = -1;
    if (!temporary_.empty()) platform::removeFile(temporary_);
    temporary_.clear();
}

Result<void> StagedFile::write(const void* bytes, std::size_t size) {
    if (fd_ < 0) return systemFailure("the file cannot be written", target_, EBADF);
    if (const int code = platform::writeAll(fd_, bytes, size); code != 0) {
        return systemFailure("the file cannot be written", target_, code);
    }
    return {};
}

Result<void> StagedFile::commit() {
    if (fd_ < 0) return systemFailure("the file cannot be written", target_, EBADF);
    if (unnamed_) {
        const int code = platform::linkUnnamed(fd_, target_);
        if (code == 0) {
            platform::closeFile(std::exchange(fd_, -1));
            return {};
        }
        if (code != EEXIST) return systemFailure("the file cannot be written", target_, code);
        // Something stands at the name after all: the finished file gets a temporary name and
        // replaces it the usual way.
        fs::path temporary = temporarySibling(target_);
        if (const int linked = platform::linkUnnamed(fd_, temporary); linked != 0) {
            return systemFailure("the file cannot be written", target_, linked);
        }
        temporary_ = std::move(temporary);
    }
    // Closing is where a full disk may show at last.
    if (const int code = platform::closeFile(std::exchange(fd_, -1)); code != 0) {
        discard();
        return systemFailure("the file cannot be written", target_, code);
    }
    if (const int code = platform::replaceFile(temporary_, target_); code != 0) {
        discard();
        return systemFailure("the file cannot be replaced", target_, code);
    }
    temporary_.clear();
    return {};
}

bool isStaleTemporary(std::string_view name) {
    const auto owner = temporaryOwner(name);
    return owner && !platform::processRuns(*owner);
}

std::size_t removeStaleTemporaries(const fs::path& folder) {
    std::size_t removed = 0;
    // The names alone: a folder of tens of thousands of unit files is looked through at every start.
    for (const platform::ListedName& item : platform::listFolder(folder)) {
        if (!isStaleTemporary(item.name)) continue;
        const fs::path path = folder / platform::textPath(item.name);
        std::error_code typeError;
        if (!fs::is_regular_file(path, typeError)) continue;
        if (platform::removeFile(path) == 0) ++removed;
    }
    return removed;
}

}  // namespace velmora::core
