/*
 * Answers free-space questions with statvfs, counting f_bavail (the blocks this user may take)
 * times the fragment size. FreeDiskSpace first climbs to the nearest existing parent, so a folder
 * not yet made can be asked about, then keeps climbing while the device stays the same to find the
 * mount point.
 */
#include "platform/DiskSpace.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace platform {
namespace {

// Examples: "/a/b/" trims to "/a/b" and gives "/a"; "/a" gives "/", "/" stays "/", and a bare "b"
// gives ".".
std::string Parent(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool FreeDiskSpace(const std::string& path, std::uint64_t& freeBytes, std::string& mountPoint) {
    std::string existing = path.empty() ? "." : path;
    struct stat info {};
    while (::stat(existing.c_str(), &info) != 0) {
        // This is checked before climbing because the parent of "/" is "/" again, and of "." is
        // "." again, which would loop forever.
        if (existing == "/" || existing == ".")
            return false;
        existing = Parent(existing);
    }
    struct statvfs fs {};
    if (::statvfs(existing.c_str(), &fs) != 0)
        return false;
    freeBytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    // The mount point is the highest parent still on the same device.
    mountPoint = existing;
    while (mountPoint != "/" && mountPoint != ".") {
        std::string up = Parent(mountPoint);
        struct stat upInfo {};
        if (::stat(up.c_str(), &upInfo) != 0 || upInfo.st_dev != info.st_dev)
            break;
        mountPoint = up;
    }
    return true;
}

bool FileSystemSpace(const std::string& path, std::uint64_t& availableBytes, std::uint64_t& sizeBytes) {
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0)
        return false;
    availableBytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    sizeBytes = static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
    return true;
}

}  // namespace platform
