#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A real folder held open, for clean-up that must stay inside it. It is opened without following
// a link in its place, and every name is listed, removed and opened relative to the open folder
// (Linux: a descriptor with openat/unlinkat; Windows: a handle that keeps the folder from being
// moved or deleted while it is open), so a folder swapped for a link meanwhile never leads the
// clean-up anywhere else. A link found inside is removed as a link, never followed.
//
// Not shared between threads.
class FolderHandle {
public:
    enum class Kind { File, Folder, Link, Other };
    struct Entry {
        std::string name;
        Kind kind;
    };

    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // False when nothing is at `path` or it is not a real folder (a link is not followed).
    bool Open(const std::string& path);
    // The real folder `name` inside `parent`; false as for Open.
    bool OpenChild(const FolderHandle& parent, const std::string& name);
    bool IsOpen() const;
    void Close();

    // The names inside ("." and ".." left out), each with what it is; false when unreadable.
    bool List(std::vector<Entry>& entries) const;
    // Removes the file or the link `name` (the link itself, never what it points to).
    bool RemoveEntry(const std::string& name) const;
    // Removes the empty folder `name` (Windows refuses while another FolderHandle holds it open).
    bool RemoveFolder(const std::string& name) const;

private:
    std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE
    std::string path_;           // Windows names entries by path below the held folder
};

}  // namespace platform
