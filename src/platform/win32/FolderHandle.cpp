/*
 * Holds an open directory handle on Windows so the folder cannot be moved or deleted while held,
 * and reaches names under it through its stored path. Open keeps the handle only for a real
 * folder, never a file or a link, and stores the path with a trailing separator. OpenChild, List,
 * RemoveEntry and RemoveFolder all build full names from that path, and each of them first checks
 * IsOpen. Close releases the handle, sets it to -1 and clears the path.
 */
#include "platform/FolderHandle.h"

#include "platform/win32/WideText.h"

#include <windows.h>

namespace platform {
namespace {

// The reparse flag is tested first, so a junction or a link to a folder, which carries both flags,
// comes out as Link and never as Folder.
FolderHandle::Kind KindOf(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return FolderHandle::Kind::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FolderHandle::Kind::Folder : FolderHandle::Kind::File;
}

HANDLE AsHandle(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

}  // namespace

FolderHandle::~FolderHandle() {
    Close();
}

bool FolderHandle::Open(const std::string& path) {
    // Closing first means a failed Open leaves the object closed rather than still holding the
    // previous folder.
    Close();
    // Without FILE_SHARE_DELETE nobody can move or delete the folder while it is held, so names
    // below its path stay inside it. The reparse point itself is opened, never its target.
    HANDLE handle = ::CreateFileW(Widen(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    // Links and files are refused here, so only a genuine directory is ever held.
    if (!::GetFileInformationByHandle(handle, &info) || KindOf(info.dwFileAttributes) != Kind::Folder) {
        ::CloseHandle(handle);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    path_ = path;
    // The separator lets children be named by plain concatenation: "C:\Games" becomes "C:\Games\",
    // so a child "mods" opens "C:\Games\mods".
    if (!path_.empty() && path_.back() != '\\' && path_.back() != '/')
        path_.push_back('\\');
    return true;
}

bool FolderHandle::OpenChild(const FolderHandle& parent, const std::string& name) {
    // A closed parent closes this object too, so it never keeps an older folder after the call
    // fails.
    if (!parent.IsOpen()) {
        Close();
        return false;
    }
    return Open(parent.path_ + name);
}

bool FolderHandle::IsOpen() const {
    return handle_ != -1;
}

void FolderHandle::Close() {
    if (IsOpen())
        ::CloseHandle(AsHandle(handle_));
    handle_ = -1;
    path_.clear();
}

bool FolderHandle::List(std::vector<Entry>& entries) const {
    if (!IsOpen())
        return false;
    WIN32_FIND_DATAW found{};
    // The "*" pattern matches every name in the folder, and entries are appended to what `entries`
    // already holds.
    HANDLE search = ::FindFirstFileExW(Widen(path_ + "*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        std::string name = Narrow(found.cFileName);
        if (name != "." && name != "..")
            entries.push_back({std::move(name), KindOf(found.dwFileAttributes)});
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return true;
}

bool FolderHandle::RemoveEntry(const std::string& name) const {
    if (!IsOpen())
        return false;
    std::wstring path = Widen(path_ + name);
    // Attributes read by name describe the link itself, not its target, so a link is classified by
    // its own flags.
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // A link to a folder (or a junction) goes as a folder: the link is removed, its target stays.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ::RemoveDirectoryW(path.c_str()) != 0;
    // Everything else, file links included, goes through DeleteFileW, which removes the link and
    // not what it points to.
    return ::DeleteFileW(path.c_str()) != 0;
}

bool FolderHandle::RemoveFolder(const std::string& name) const {
    // RemoveDirectoryW fails on a folder that is not empty, so this removes only empty folders.
    return IsOpen() && ::RemoveDirectoryW(Widen(path_ + name).c_str()) != 0;
}

}  // namespace platform
