// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileIo.h"
#include "core/DeferredFlush.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/File.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Random.h"

namespace velmora::core {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryPrefix = ".velmora-";
constexpr std::size_t kHexDigits = 8;
constexpr std::size_t kRandomDigits = 16;

std::unexpected<Error> systemFailure(std::string what, const fs::path& file, int code) {
    auto failure = fail(ErrorKind::Io, std::move(what) + ": " + platform::errorText(code), file.string());
    failure.error().code = code;
    return failure;
}

// How many new names a temporary file tries before giving up: with 64 random bits each, a
// second clash only happens when someone plants files at the names on purpose.
constexpr int kTemporaryAttempts = 16;

std::mutex& watchMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const fs::path&)>& temporaryWatch() {
    static std::function<void(const fs::path&)> watch;
    return watch;
}

// The files written while flushes are deferred (DeferredFlush.h).
struct Deferral {
    std::mutex mutex;
    bool on = false;
    std::vector<fs::path> files;
};

Deferral& deferral() {
    static Deferral state;
    return state;
}

// True when flushes are deferred; `written` is then noted for flushDeferred().
bool deferredFor(const fs::path& written) {
    Deferral& state = deferral();
    const std::scoped_lock lock(state.mutex);
    if (!state.on) return false;
    if (std::find(state.files.begin(), state.files.end(), written) == state.files.end())
        state.files.push_back(written);
    return true;
}

// Makes a new temporary file beside `target`, never through a link and never at a name that
// anything holds already (a clash takes another name). 0 or an errno value.
int openNewTemporary(const fs::path& target, fs::path& made, int& fd) {
    int code = EEXIST;
    for (int attempt = 0; attempt < kTemporaryAttempts && code == EEXIST; ++attempt) {
        made = temporarySibling(target);
        code = platform::openFile(made, platform::OpenMode::WriteNew, fd);
    }
    if (code != 0) made.clear();
    return code;
}

// True when `path` still names the open file `fd`: nobody put something else at its name.
bool stillNames(const fs::path& path, int fd) {
    platform::FileInfo atName;
    platform::FileInfo opened;
    return platform::fileInfo(path, false, atName) == 0 && platform::fileInfo(fd, opened) == 0 &&
           atName.type == platform::FileType::File && atName.device == opened.device &&
           atName.index == opened.index;
}

fs::path folderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The temporary file that is written and then renamed over the final one; removed unless it
// was renamed.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& target) : target_(target) {
        openError_ = openNewTemporary(target, path_, fd_);
    }
    ~TemporaryFile() {
        if (fd_ >= 0) platform::closeFile(fd_);
        if (!renamed_ && !path_.empty()) platform::removeFile(path_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    Result<void> opened() const {
        if (fd_ >= 0) return {};
        return systemFailure("the file cannot be written", target_, openError_);
    }

    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] const fs::path& path() const { return path_; }

    Result<void> write(const char* bytes, std::size_t size) const {
        if (const int code = platform::writeAll(fd_, bytes, size); code != 0) {
            return systemFailure("the file cannot be written", target_, code);
        }
        return {};
    }

    // Flushes the file to disk (unless flushes are deferred) and closes it (where a full disk
    // may show at last); checks that its name still holds it. The next step is the rename.
    Result<void> finish() {
        deferred_ = deferredFor(target_);
        if (const int code = deferred_ ? 0 : platform::syncFile(fd_); code != 0) {
            return systemFailure("the file cannot be written", target_, code);
        }
        if (!stillNames(path_, fd_)) {
            return systemFailure(
                "the file cannot be written: its temporary file was replaced by another program", target_,
                EEXIST);
        }
        const int fd = std::exchange(fd_, -1);
        if (const int code = platform::closeFile(fd); code != 0) {
            return systemFailure("the file cannot be written", target_, code);
        }
        return {};
    }

    // Renames the finished file over the target and flushes the folder, so that the new name
    // survives a power cut.
    Result<void> rename() {
        if (const int code = platform::replaceFile(path_, target_); code != 0) {
            return systemFailure("the file cannot be replaced", target_, code);
        }
        renamed_ = true;
        if (const int code = deferred_ ? 0 : platform::syncFolder(folderOf(target_)); code != 0) {
            return systemFailure("the file was replaced, but the folder cannot be written to disk", target_,
                                 code);
        }
        return {};
    }

    // The file as written is now at the target's name and what stood there at this name; the
    // caller removes or keeps it (forget()).
    void exchanged() { renamed_ = false; }
    void forget() { renamed_ = true; }

    Result<void> commit() {
        if (auto finished = finish(); !finished) return finished;
        return rename();
    }

private:
    fs::path target_;
    fs::path path_;
    int fd_ = -1;
    int openError_ = 0;
    bool renamed_ = false;
    bool deferred_ = false;
};

void appendHex(std::string& text, std::uint64_t value, std::size_t count) {
    std::array<char, kRandomDigits> digits{};
    for (std::size_t i = count; i-- > 0; value >>= 4U)
        digits[i] = "0123456789abcdef"[value & 0xFU];
    text.append(digits.data(), count);
}

// The process id a temporary name of this program carries: ".velmora-PPPPPPPP-RRRRRRRRRRRRRRRR",
// or, as earlier versions named them, ".velmora-PPPPPPPP-NNNNNNNN" and ".NAME.velmora-PID-N". nullopt for any
// other name.
std::optional<platform::ProcessId> temporaryOwner(std::string_view name) {
    std::string_view rest;
    int base = 10;
    const std::size_t hexLength =
        name.size() - std::min(name.size(), kTemporaryPrefix.size() + kHexDigits + 1);
    if (name.starts_with(kTemporaryPrefix) && (hexLength == kHexDigits || hexLength == kRandomDigits) &&
        name[kTemporaryPrefix.size() + kHexDigits] == '-') {
        rest = name.substr(kTemporaryPrefix.size());
        base = 16;
    } else if (const std::size_t at = name.rfind(kTemporaryPrefix);
               name.starts_with('.') && at != std::string_view::npos && at > 0) {
        rest = name.substr(at + kTemporaryPrefix.size());
    } else {
        return std::nullopt;
    }
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return std::nullopt;
    unsigned long pid = 0;
    std::uint64_t counter = 0;
    const char* end = rest.data() + dash;
    if (std::from_chars(rest.data(), end, pid, base).ptr != end) return std::nullopt;
    end = rest.data() + rest.size();
    if (std::from_chars(rest.data() + dash + 1, end, counter, base).ptr != end) return std::nullopt;
    if (pid == 0 || pid > 0x7fffffffUL) return std::nullopt;
    return static_cast<platform::ProcessId>(pid);
}

// The file the links at `path` lead to (each relative to the folder of its link), or `path`
// itself when it is no link.
Result<fs::path> followedLinks(const fs::path& path) {
    constexpr int kMostLinks = 40;  // as the system's own limit (ELOOP)
    fs::path at = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        platform::FileInfo info;
        if (platform::fileInfo(at, false, info) != 0 || info.type != platform::FileType::Link) return at;
        std::error_code ec;
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) return systemFailure("the link cannot be read", path, ec.value());
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return systemFailure("the file cannot be written", path, ELOOP);
}

// The whole open file `fd`, read from its start. 0 or an errno value.
int readAllOf(int fd, std::string& out) {
    out.clear();
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        std::size_t got = 0;
        if (const int code = platform::readAt(fd, out.size(), buffer.data(), buffer.size(), got); code != 0) {
            return code;
        }
        if (got == 0) return 0;
        out.append(buffer.data(), got);
    }
}

std::unexpected<Error> changedSinceRead(const fs::path& path) {
    return fail(ErrorKind::Io,
                "the file changed since it was read, so it is left as it is; save into it again",
                path.string());
}

// The report of a write by another program that landed while this one replaced the file; the
// file as the other program left it was kept at `keptAt` (empty: nowhere).
std::unexpected<Error> otherWriteReport(const fs::path& path, const fs::path& keptAt, bool kept) {
    std::string words =
        "another program wrote to the file while it was saved, so the saved file lacks that write";
    if (kept) {
        words += "; the file as that program left it is kept as " + keptAt.filename().string();
    } else {
        words += ", and it could not be kept";
    }
    return fail(ErrorKind::Io, std::move(words), path.string());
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
    std::string name(kTemporaryPrefix);
    appendHex(name, platform::currentProcessId(), kHexDigits);
    name += '-';
    appendHex(name, platform::random64(), kRandomDigits);
    fs::path sibling = path.parent_path() / name;
    const std::scoped_lock lock(watchMutex());
    if (temporaryWatch()) temporaryWatch()(sibling);
    return sibling;
}

void watchTemporaryNames(std::function<void(const fs::path&)> watch) {
    const std::scoped_lock lock(watchMutex());
    temporaryWatch() = std::move(watch);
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

void deferFlushes() {
    Deferral& state = deferral();
    const std::scoped_lock lock(state.mutex);
    state.on = true;
}

std::size_t flushDeferred() {
    std::vector<fs::path> files;
    {
        Deferral& state = deferral();
        const std::scoped_lock lock(state.mutex);
        state.on = false;
        files.swap(state.files);
    }
    std::vector<fs::path> folders;
    for (const fs::path& file : files) {
        int fd = -1;
        if (platform::openFile(file, platform::OpenMode::Read, fd) == 0) {
            platform::syncFile(fd);
            platform::closeFile(fd);
        }
        const fs::path folder = folderOf(file);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const fs::path& folder : folders)
        platform::syncFolder(folder);
    return files.size();
}

bool isReadOnlyFile(const fs::path& path) {
    platform::FileInfo info;
    return platform::fileInfo(path, true, info) == 0 && info.type == platform::FileType::File &&
           !platform::userMayWrite(info);
}

Result<void> writeFileKeepingItsKind(const fs::path& path, std::string_view bytes, const KeepingWrite& how) {
    auto followed = followedLinks(path);
    if (!followed) return fail(std::move(followed.error()));
    const fs::path& target = *followed;
    platform::FileInfo old;
    const int statCode = platform::fileInfo(target, false, old);
    if (statCode != 0 && statCode != ENOENT)
        return systemFailure("the file cannot be written", path, statCode);
    const bool exists = statCode == 0 && old.type == platform::FileType::File;
    if (exists && !how.overwriteReadOnly && !platform::userMayWrite(old)) {
        auto failure = fail(ErrorKind::Io, std::string(kReadOnlyFile), path.string());
        failure.error().code = EACCES;
        return failure;
    }
    // The file as it was read stays open: a write to it in place shows through this descriptor
    // even after it has lost its name.
    int held = -1;
    struct Closer {
        int& fd;
        ~Closer() {
            if (fd >= 0) platform::closeFile(fd);
        }
    } const closer{held};
    std::string now;
    if (how.expected != nullptr) {
        const int code = platform::openFile(target, platform::OpenMode::Read, held);
        if (code == ENOENT) return changedSinceRead(path);
        if (code != 0) return systemFailure("the file cannot be read", path, code);
        if (const int read = readAllOf(held, now); read != 0)
            return systemFailure("the file cannot be read", path, read);
        if (now != *how.expected) return changedSinceRead(path);
    }
    TemporaryFile temporary(target);
    if (auto opened = temporary.opened(); !opened) return opened;
    if (exists) {
        if (const int code = platform::copyModeAndOwner(temporary.fd(), old); code != 0) {
            return systemFailure("the file cannot be written", path, code);
        }
    }
    if (auto written = temporary.write(bytes.data(), bytes.size()); !written) return written;
    if (auto finished = temporary.finish(); !finished) return finished;
    if (how.expected == nullptr) return temporary.rename();

    // Where the system swaps two names in one step, whatever stood at the name at that moment
    // ends at the temporary name, so a file another program put there in the meantime is kept.
    bool swapped = false;
    if (platform::exchangeFiles(temporary.path(), target) == 0) {
        swapped = true;
        temporary.exchanged();  // the temporary name now holds the file that stood at the name
        platform::syncFolder(folderOf(target));
        if (!stillNames(temporary.path(), held)) {
            if (!how.otherWrite.empty() && platform::replaceFile(temporary.path(), how.otherWrite) == 0) {
                temporary.forget();
                return otherWriteReport(path, how.otherWrite, true);
            }
            temporary.forget();  // it stays at the temporary name rather than be lost
            return otherWriteReport(path, temporary.path(), true);
        }
    } else {
        if (!stillNames(target, held)) return changedSinceRead(path);
        if (auto renamed = temporary.rename(); !renamed) return renamed;
    }
    if (const int read = readAllOf(held, now); read == 0 && now == *how.expected) return {};
    if (!how.otherWrite.empty() && writeFileAtomically(how.otherWrite, now)) {
        return otherWriteReport(path, how.otherWrite, true);
    }
    if (swapped) {
        temporary.forget();  // the old file, with the other program's write, stays at the temporary name
        return otherWriteReport(path, temporary.path(), true);
    }
    return otherWriteReport(path, how.otherWrite, false);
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
    if (const int code = openNewTemporary(target, file.temporary_, file.fd_); code != 0) {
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
        // A link never points anywhere else: something at the name (a clash) takes another.
        int linked = EEXIST;
        fs::path temporary;
        for (int attempt = 0; attempt < kTemporaryAttempts && linked == EEXIST; ++attempt) {
            temporary = temporarySibling(target_);
            linked = platform::linkUnnamed(fd_, temporary);
        }
        if (linked != 0) return systemFailure("the file cannot be written", target_, linked);
        temporary_ = std::move(temporary);
    }
    if (!stillNames(temporary_, fd_)) {
        temporary_.clear();  // what stands there now is not this program's
        discard();
        return systemFailure("the file cannot be written: its temporary file was replaced by another program",
                             target_, EEXIST);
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
