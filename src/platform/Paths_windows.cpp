// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Paths.h"

#include "platform/Process.h"
#include "platform/WindowsErrors.h"

#include <system_error>

namespace velmora::platform {
namespace fs = std::filesystem;

namespace {

// Converts 8-bit text from `codePage` in two calls: the first asks for the length and the second
// fills a string of that length. An empty result means the text was empty or could not be
// converted, and textPath takes that as the failure signal.
std::wstring wide(std::string_view text, UINT codePage, DWORD flags) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, flags, text.data(), size, result.data(), length);
    return result;
}

constexpr UINT kWindows1252 = 1252;

}  // namespace

std::string pathText(const fs::path& path) {
    const std::wstring& text = path.native();
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    // A length of 0 or less, from a failed conversion, gives an empty string instead of a negative
    // size.
    std::string result(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), length, nullptr, nullptr);
    return result;
}

fs::path textPath(std::string_view text) {
    if (text.empty()) return {};
    // MB_ERR_INVALID_CHARS makes any invalid UTF-8 sequence fail the whole conversion, so such
    // text is read again as windows-1252.
    std::wstring result = wide(text, CP_UTF8, MB_ERR_INVALID_CHARS);
    if (result.empty()) result = wide(text, kWindows1252, 0);
    return fs::path(std::move(result));
}

// Goes through the wide path and back, so valid UTF-8 comes back unchanged and windows-1252 text
// comes back as its UTF-8 spelling.
std::string systemText(std::string_view text) { return pathText(textPath(text)); }

fs::path userDataBase() {
    // %APPDATA%, read wide so that any user name works.
    if (const auto appData = environment("APPDATA"); appData && !appData->empty()) return textPath(*appData);
    std::error_code ec;
    // Without APPDATA, the temporary folder is used; if that cannot be found either, ec is set and
    // an empty path is returned.
    return fs::temp_directory_path(ec);
}

fs::path executablePath(const char* argv0) {
    // A buffer that GetModuleFileNameW fills completely means the name was cut short, so the
    // buffer doubles from 260 characters and the call is made again; e.g. a 300-character name
    // does not fit in 260 but fits in 520.
    std::wstring name(260, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) break;
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name);
        }
        name.resize(name.size() * 2);
    }
    std::error_code ec;
    return fs::absolute(textPath(argv0 == nullptr ? "" : argv0), ec);
}

}  // namespace velmora::platform
