#include "core/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace velmora::core {
namespace fs = std::filesystem;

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
    static unsigned long counter = 0;
    ++counter;
    return path.parent_path() / ("." + path.filename().string() + ".velmora-" +
                                 std::to_string(::getpid()) + "-" + std::to_string(counter));
}

namespace {

Result<void> renameIntoPlace(const fs::path& temporary, const fs::path& path) {
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return fail(ErrorKind::Io, "the file cannot be replaced: " + ec.message(), path.string());
    }
    return {};
}

}  // namespace

Result<void> writeFileAtomically(const fs::path& path, std::string_view bytes) {
    const fs::path temporary = temporarySibling(path);
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        return fail(ErrorKind::Io, std::string("the file cannot be written: ") + std::strerror(errno),
                    path.string());
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        std::error_code ec;
        fs::remove(temporary, ec);
        return fail(ErrorKind::Io,
                    std::string("the file cannot be written: ") + std::strerror(written ? errno : writeErrno),
                    path.string());
    }
    return renameIntoPlace(temporary, path);
}

Result<void> copyFileAtomically(const fs::path& from, const fs::path& to) {
    const fs::path temporary = temporarySibling(to);
    std::error_code ec;
    if (!fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec)) {
        const std::string reason = ec.message();
        const ErrorKind kind = fs::exists(from, ec) ? ErrorKind::Io : ErrorKind::NotFound;
        fs::remove(temporary, ec);
        return fail(kind, "the file cannot be copied to " + to.string() + ": " + reason, from.string());
    }
    return renameIntoPlace(temporary, to);
}

}  // namespace velmora::core
