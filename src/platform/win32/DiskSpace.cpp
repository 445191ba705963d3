/*
 * Reports free space on Windows volumes. FreeDiskSpace walks up from a path that may not exist yet
 * to its nearest existing folder before asking, while FileSystemSpace asks about the path as
 * given.
 */
#include "platform/DiskSpace.h"

#include "platform/win32/WideText.h"

#include <windows.h>

namespace platform {
namespace {

// The folder above `path`, or empty at a root.
std::string Parent(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && (path[end - 1] == '\\' || path[end - 1] == '/'))
        --end;
    std::size_t slash = path.find_last_of("\\/", end == 0 ? 0 : end - 1);
    if (slash == std::string::npos || end == 0)
        return std::string();
    return path.substr(0, slash + 1);
}

}  // namespace

bool FreeDiskSpace(const std::string& path, std::uint64_t& freeBytes, std::string& mountPoint) {
    std::string existing = path;
    while (!existing.empty() && ::GetFileAttributesW(WidePath(existing).c_str()) == INVALID_FILE_ATTRIBUTES)
        existing = Parent(existing);
    // No existing folder stands anywhere above the path.
    if (existing.empty())
        return false;
    std::wstring wide = WidePath(existing);
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr))
        return false;
    freeBytes = available.QuadPart;
    // The volume's root ("C:\"), as the drive shown to the player.
    wchar_t volume[MAX_PATH + 1];
    mountPoint = ::GetVolumePathNameW(wide.c_str(), volume, MAX_PATH + 1) ? NarrowPath(volume) : existing;
    return true;
}

bool FileSystemSpace(const std::string& path, std::uint64_t& availableBytes, std::uint64_t& sizeBytes) {
    ULARGE_INTEGER available{}, total{};
    if (!::GetDiskFreeSpaceExW(Widen(path).c_str(), &available, &total, nullptr))
        return false;
    availableBytes = available.QuadPart;
    sizeBytes = total.QuadPart;
    return true;
}

}  // namespace platform
