#include "platform/SingleInstance.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

namespace platform {

namespace {

// The open handle of a named mutex is the reservation: false when it already existed.
bool HoldMutex(const std::wstring& name) {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    DWORD error = ::GetLastError();
    if (mutex == nullptr)
        return error != ERROR_ACCESS_DENIED;  // denied: another user's process holds the name
    if (error == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    return true;
}

}  // namespace

bool ReserveSingleInstanceName(const std::string& name, const std::string& /*privateFolder*/) {
    // A named mutex in the session's (local) namespace, which other users' sessions do not share;
    // no file is needed.
    return HoldMutex(Widen(name));
}

bool ReserveFolder(const std::string& folder) {
    // Named after the folder's full path, lower case and without a trailing separator, so every
    // spelling of one folder names one mutex (FNV-1a keeps the name short).
    std::wstring path = Widen(folder);
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size > 0) {
        std::wstring full(size, L'\0');
        const DWORD written = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        if (written > 0 && written < size)
            path.assign(full.data(), written);
    }
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    if (!path.empty())
        ::CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    std::uint64_t hash = 14695981039346656037ULL;
    for (wchar_t c : path) {
        hash ^= static_cast<std::uint16_t>(c == L'/' ? L'\\' : c);
        hash *= 1099511628211ULL;
    }
    wchar_t name[40];
    std::swprintf(name, 40, L"tolm-root-%016llx", static_cast<unsigned long long>(hash));
    return HoldMutex(name);
}

}  // namespace platform
