#include "platform/FolderLock.h"

#include "platform/WindowsErrors.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace velmora::platform {
namespace fs = std::filesystem;

// Windows cannot lock a folder itself: a named mutex stands for it, named after the folder's
// full path without regard to case (as Windows compares names), so every process of this user
// session that locks the folder meets the same one. A process that dies holding it releases it
// (the wait reports it abandoned, and the lock is taken all the same).
FolderLock::FolderLock(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    fs::path full = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) full = fs::absolute(folder, ec).lexically_normal();
    std::wstring text = full.native();
    while (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/'))
        text.pop_back();
    if (!text.empty()) ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a over the UTF-16 units
    for (const wchar_t unit : text) {
        hash ^= static_cast<std::uint16_t>(unit);
        hash *= 1099511628211ULL;
    }
    wchar_t name[64];
    ::swprintf(name, 64, L"Local\\velmora-folder-%016llx", static_cast<unsigned long long>(hash));
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) return;
    const DWORD waited = ::WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        ::CloseHandle(mutex);
        return;
    }
    handle_ = mutex;
}

FolderLock::~FolderLock() {
    if (handle_ == nullptr) return;
    ::ReleaseMutex(static_cast<HANDLE>(handle_));
    ::CloseHandle(static_cast<HANDLE>(handle_));
}

}  // namespace velmora::platform
