// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ArchiveSource.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/File.h"

namespace velmora::extract {
namespace {

// Serves reads from a descriptor it owns and closes when destroyed, with the length fixed when it
// was opened, so every read is checked against that length and not against the file as it is now.
class FileSource final : public ArchiveSource {
public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { platform::closeFile(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    [[nodiscard]] std::uint64_t size() const override { return size_; }

    [[nodiscard]] bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        // Checking offset first keeps size_ - offset from wrapping; for size 100 and offset 90, a
        // 20-byte read fails because 20 > 10.
        if (offset > size_ || out.size() > size_ - offset) return false;
        std::size_t done = 0;
        // A single read may return fewer bytes than asked, so reading goes on; a read that returns
        // nothing ends it as a failure.
        while (done < out.size()) {
            std::size_t got = 0;
            const int code = platform::readAt(fd_, offset + done, out.data() + done, out.size() - done, got);
            if (code != 0 || got == 0) return false;
            done += got;
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t size_;
};

// Owns its bytes, moved in, so reads stay valid for as long as the source lives.
class MemorySource final : public ArchiveSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

    [[nodiscard]] std::uint64_t size() const override { return bytes_.size(); }

    [[nodiscard]] bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
        // An empty span may have a null data pointer, which memcpy must not get.
        if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
        return true;
    }

private:
    std::string bytes_;
};

}  // namespace

Result<std::unique_ptr<ArchiveSource>> ArchiveSource::openFile(const std::filesystem::path& path) {
    // Non-blocking, so a named pipe given as an archive is refused instead of waiting for a writer.
    int fd = -1;
    if (const int error = platform::openFile(path, platform::OpenMode::ReadNoWait, fd); error != 0) {
        // A folder gets the same message as any other file that is not regular.
        if (error == EISDIR) return fail(ErrorKind::Io, "the archive is not a regular file", path.string());
        return fail(error == ENOENT ? ErrorKind::NotFound : ErrorKind::Io,
                    "the archive cannot be opened: " + platform::errorText(error), path.string());
    }
    platform::FileInfo info;
    if (platform::fileInfo(fd, info) != 0 || info.type != platform::FileType::File) {
        // The descriptor is closed before failing, since no FileSource will own it.
        platform::closeFile(fd);
        return fail(ErrorKind::Io, "the archive is not a regular file", path.string());
    }
    return std::make_unique<FileSource>(fd, info.size);
}

std::unique_ptr<ArchiveSource> ArchiveSource::fromBytes(std::string bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}

}  // namespace velmora::extract
