// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Registry.h"

#include "platform/Paths.h"
#include "platform/WindowsErrors.h"

#include <algorithm>
#include <filesystem>

namespace velmora::platform {
namespace {

// Registry names are UTF-16; the program's text is UTF-8, as for paths.
std::wstring wide(std::string_view text) { return textPath(text).native(); }
std::string utf8(const std::wstring& text) { return pathText(std::filesystem::path(text)); }

// HKEY_LOCAL_MACHINE\key opened for reading, closed when it goes.
class OpenKey {
public:
    explicit OpenKey(std::string_view key) {
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(key).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key_) !=
            ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~OpenKey() {
        if (key_ != nullptr) ::RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    [[nodiscard]] HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Registry key names are at most 255 characters.
constexpr DWORD kLongestKeyName = 256;
// A text value longer than any path the finder asks for is no value it wants.
constexpr DWORD kLongestText = 64 * 1024;

}  // namespace

std::vector<std::string> registrySubkeys(std::string_view key) {
    std::vector<std::string> names;
    const OpenKey open(key);
    if (open.get() == nullptr) return names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[kLongestKeyName];
        DWORD length = kLongestKeyName;
        const LONG status =
            ::RegEnumKeyExW(open.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) continue;
        names.push_back(utf8(std::wstring(name, length)));
    }
    return names;
}

std::optional<std::string> registryText(std::string_view key, std::string_view name) {
    const OpenKey open(key);
    if (open.get() == nullptr) return std::nullopt;
    const std::wstring value = wide(name);
    DWORD type = 0;
    DWORD bytes = 0;
    if (::RegQueryValueExW(open.get(), value.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || bytes > kLongestText) {
        return std::nullopt;
    }
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(open.get(), value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                           &got) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The stored text may or may not end in its NUL.
    text.resize(std::min<std::size_t>(text.size(), got / sizeof(wchar_t)));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return utf8(text);
}

}  // namespace velmora::platform
