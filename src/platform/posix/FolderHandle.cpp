/*
 * Holds one open folder descriptor and works on names relative to it, so opening a child, listing
 * and removing entries all go through that descriptor. Open or OpenChild must succeed first; each
 * closes any held descriptor beforehand and leaves the handle closed on failure.
 */
#include "platform/FolderHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// O_NOFOLLOW fails when the last name is a symbolic link, and O_DIRECTORY fails on anything but a
// folder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

FolderHandle::Kind KindOf(int folder, const dirent& entry) {
    unsigned char type = entry.d_type;
    // Some file systems leave the type unknown; the entry itself is then looked at without
    // following a link, and an entry that cannot be looked at counts as Other.
    if (type == DT_UNKNOWN) {
        struct stat info {};
        if (::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return FolderHandle::Kind::Other;
        type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : 0;
    }
    switch (type) {
        case DT_REG:
            return FolderHandle::Kind::File;
        case DT_DIR:
            return FolderHandle::Kind::Folder;
        case DT_LNK:
            return FolderHandle::Kind::Link;
        default:
            return FolderHandle::Kind::Other;
    }
}

}  // namespace

FolderHandle::~FolderHandle() {
    Close();
}

bool FolderHandle::Open(const std::string& path) {
    Close();
    handle_ = ::open(path.c_str(), kFolderFlags);
    return handle_ >= 0;
}

bool FolderHandle::OpenChild(const FolderHandle& parent, const std::string& name) {
    Close();
    // With the parent closed the handle stays at -1 from Close, so the call answers false.
    if (parent.IsOpen())
        handle_ = ::openat(static_cast<int>(parent.handle_), name.c_str(), kFolderFlags);
    return handle_ >= 0;
}

bool FolderHandle::IsOpen() const {
    return handle_ >= 0;
}

void FolderHandle::Close() {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    handle_ = -1;
}

bool FolderHandle::List(std::vector<Entry>& entries) const {
    // The listing gets a descriptor of its own: closedir closes it.
    int fd = IsOpen() ? ::openat(static_cast<int>(handle_), ".", kFolderFlags) : -1;
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Entries are appended to whatever the caller's vector already holds; KindOf uses fd, which
    // stays open until closedir.
    while (const dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back({std::move(name), KindOf(fd, *entry)});
    }
    ::closedir(listing);
    return true;
}

bool FolderHandle::RemoveEntry(const std::string& name) const {
    return IsOpen() && ::unlinkat(static_cast<int>(handle_), name.c_str(), 0) == 0;
}

bool FolderHandle::RemoveFolder(const std::string& name) const {
    // AT_REMOVEDIR removes only an empty folder, while RemoveEntry's flag 0 refuses folders.
    return IsOpen() && ::unlinkat(static_cast<int>(handle_), name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace platform
