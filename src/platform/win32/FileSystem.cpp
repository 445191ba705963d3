/*
 * Windows versions of the file operations, each answering false on failure and leaving the Windows
 * error code for LastErrorCode. Fail stores GetLastError and returns false, so the pattern of a
 * call followed by || Fail() records a code only when the call failed. Handle closes a CreateFileW
 * handle at scope end or on demand, and files are opened with every sharing mode. Writes that
 * create a file first delete whatever non-folder name stood there.
 */
#include "platform/FileSystem.h"

#include "platform/win32/HeldFiles.h"
#include "platform/win32/WideText.h"

#include <windows.h>

namespace platform {
namespace {

// Per thread, so an error recorded by one thread's call is not overwritten by another's before
// LastErrorCode reads it.
thread_local int lastError = 0;

bool Fail() {
    lastError = static_cast<int>(::GetLastError());
    return false;
}

// Closes the handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid())
            ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes now; false when closing failed (a delayed write error shows here).
    bool Close() {
        // The member is cleared before closing so the destructor does not close the same handle a
        // second time.
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

// Readers and writers share files the way POSIX descriptors do: a file being read can be
// replaced or removed.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenWide(const std::string& path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return ::CreateFileW(WidePath(path).c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
}

bool IsReparsePoint(const std::string& path) {
    DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A new file at `path` in place of whatever stood there: deleting a symbolic link removes the
// link, and a name still taken afterwards (a folder, a junction) fails the creation.
HANDLE CreateNewWide(const std::string& path) {
    // FILE_FLAG_OPEN_REPARSE_POINT keeps a link from being followed; CREATE_NEW fails if any name
    // stands there, which leads to the delete and one retry.
    HANDLE handle = OpenWide(path, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE && ::DeleteFileW(WidePath(path).c_str()))
        handle = OpenWide(path, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    return handle;
}

bool WriteAll(HANDLE handle, const char* data, std::size_t size) {
    while (size > 0) {
        // Pieces of at most 1 GiB keep the count within a DWORD; a write that moves no byte ends
        // the loop as a failure.
        DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(handle, data, piece, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Writes `bytes` to the open `handle` and closes it; `flush` waits until they are on the disk.
bool WriteAndClose(HANDLE handle, const std::string& bytes, bool flush) {
    Handle file(handle);
    if (!file.valid())
        return Fail();
    // Fail runs only when writing or flushing failed, and it records that first error.
    bool ok =
        (WriteAll(file.get(), bytes.data(), bytes.size()) && (!flush || ::FlushFileBuffers(file.get()))) || Fail();
    // A failed close, where a delayed write error shows, is reported only when nothing failed
    // before, so an earlier error code is not replaced.
    if (!file.Close() && ok)
        ok = Fail();
    return ok;
}

bool IsFolderAttribute(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

int LastErrorCode() {
    return lastError;
}

bool FileExists(const std::string& path) {
    DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Fail();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        lastError = ERROR_DIRECTORY;
        return false;
    }
    // A name that exists is also opened for reading, so a file that cannot be opened answers false
    // with that open's error.
    Handle file(OpenWide(path, GENERIC_READ, OPEN_EXISTING));
    return file.valid() || Fail();
}

bool FolderExists(const std::string& path) {
    return IsFolderAttribute(::GetFileAttributesW(WidePath(path).c_str()));
}

bool MakeFolder(const std::string& path) {
    return ::CreateDirectoryW(WidePath(path).c_str(), nullptr) || Fail();
}

bool RemoveFile(const std::string& path) {
    std::wstring wide = WidePath(path);
    // Fail runs only when RetryWhileHeld answers false.
    return RetryWhileHeld(path, [&] { return ::DeleteFileW(wide.c_str()) != 0; }) || Fail();
}

bool RenameFile(const std::string& from, const std::string& to) {
    std::wstring source = WidePath(from), target = WidePath(to);
    return RetryWhileHeld(to,
                          [&] {
                              // MOVEFILE_REPLACE_EXISTING lets the move replace an existing
                              // target, and MOVEFILE_WRITE_THROUGH returns only once the move is
                              // on disk, which SyncFolder relies on.
                              return ::MoveFileExW(source.c_str(), target.c_str(),
                                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
                          }) ||
           Fail();
}

bool ReadWholeFile(const std::string& path, std::string& bytes, Links links) {
    if (links == Links::Refuse && IsReparsePoint(path)) {
        lastError = ERROR_CANT_ACCESS_FILE;
        return false;
    }
    Handle file(OpenWide(path, GENERIC_READ, OPEN_EXISTING));
    if (!file.valid())
        return Fail();
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size))
        return Fail();
    std::string content;
    // The size only reserves memory; reading goes on until ReadFile returns zero bytes, so a file
    // that grows meanwhile is read up to its end at that time.
    content.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buffer, sizeof(buffer), &n, nullptr))
            return Fail();
        if (n == 0)
            break;
        content.append(buffer, n);
    }
    // The caller's bytes change only on success; any failure above leaves them as they were.
    bytes.swap(content);
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    return WriteAndClose(CreateNewWide(path), bytes, false);
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    // The data goes to path plus ".new", is flushed to disk, then moved over path; a failure at
    // either step deletes the temporary, and path itself is touched only by the final move.
    std::string temporary = path + ".new";
    if (!WriteAndClose(CreateNewWide(temporary), bytes, true)) {
        ::DeleteFileW(WidePath(temporary).c_str());
        return false;
    }
    if (!RenameFile(temporary, path)) {
        ::DeleteFileW(WidePath(temporary).c_str());
        return false;
    }
    return true;
}

bool AppendToFile(const std::string& path, const std::string& bytes) {
    // A link at path is refused before opening, and a missing file is created by OPEN_ALWAYS
    // below.
    if (IsReparsePoint(path)) {
        lastError = ERROR_CANT_ACCESS_FILE;
        return false;
    }
    // With FILE_APPEND_DATA alone as the access, every write goes to the file's end.
    return WriteAndClose(OpenWide(path, FILE_APPEND_DATA, OPEN_ALWAYS), bytes, false);
}

bool WriteAtOffset(const std::string& path, std::int64_t offset, const std::string& bytes) {
    if (IsReparsePoint(path)) {
        lastError = ERROR_CANT_ACCESS_FILE;
        return false;
    }
    Handle file(OpenWide(path, GENERIC_WRITE, OPEN_EXISTING));
    if (!file.valid())
        return Fail();
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    // An offset past the current end grows the file when written there.
    if (!::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN))
        return Fail();
    return WriteAll(file.get(), bytes.data(), bytes.size()) || Fail();
}

EntryKind KindOfEntry(const std::string& path) {
    DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return EntryKind::Missing;
    // The reparse bit is checked before the folder bit, so a junction or a link to a folder counts
    // as Link, not Folder.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryKind::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
}

bool RemoveLink(const std::string& path) {
    DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    // A link to a folder (or a junction) is removed as a folder: the link goes, its target stays.
    std::wstring wide = WidePath(path);
    bool removed =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(wide.c_str()) : ::DeleteFileW(wide.c_str());
    return removed || Fail();
}

// Every file is flushed even after one fails; the answer is false if any failed, with the last
// failure's code kept.
bool SyncFileSystem(const std::string&, const std::vector<std::string>& files) {
    bool ok = true;
    for (const std::string& path : files) {
        Handle file(OpenWide(path, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
        if (!file.valid() || !::FlushFileBuffers(file.get()))
            ok = Fail();
    }
    return ok;
}

bool SyncFolder(const std::string&) {
    return true;  // every move is written through (RenameFile)
}

bool TruncateFile(const std::string& path, std::int64_t size) {
    Handle file(OpenWide(path, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file.valid())
        return Fail();
    LARGE_INTEGER at{};
    at.QuadPart = size;
    // SetEndOfFile cuts or extends the file at the position just set: a 100-byte file truncated to
    // 40 keeps its first 40 bytes.
    return (::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.get())) || Fail();
}

bool CopyFileNoReplace(const std::string& from, const std::string& to) {
    // A missing source or a folder answers false here with FileExists's error, before CopyFileW is
    // tried.
    if (!FileExists(from))
        return false;
    if (::CopyFileW(WidePath(from).c_str(), WidePath(to).c_str(), TRUE))
        return true;
    Fail();
    // A copy that failed half-way leaves its partial target; one that found `to` present did not
    // make it.
    if (lastError != ERROR_FILE_EXISTS && lastError != ERROR_ALREADY_EXISTS)
        ::DeleteFileW(WidePath(to).c_str());
    return false;
}

bool ListFolder(const std::string& path, std::vector<std::pair<std::string, bool>>& entries) {
    std::string pattern = path;
    // For C:\Data the pattern becomes C:\Data\*; dropping its last character later gives the
    // folder prefix that each name is joined to.
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/')
        pattern.push_back('\\');
    pattern.push_back('*');
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(WidePath(pattern).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty folder still has "." and ".."; "not found" means no folder.
        return Fail();
    }
    do {
        std::string name = Narrow(found.cFileName);
        if (name == "." || name == "..")
            continue;
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A reparse point marked as a folder is followed through FolderExists, so a link whose
        // target is gone counts as a file.
        if (isFolder && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            isFolder = FolderExists(pattern.substr(0, pattern.size() - 1) + name);  // a link: where it leads
        entries.emplace_back(std::move(name), isFolder);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return true;
}

bool RemoveFolder(const std::string& path) {
    return ::RemoveDirectoryW(WidePath(path).c_str()) || Fail();
}

std::int64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
        Fail();
        return -1;
    }
    // A high part of 1 and a low part of 16 give 4294967312 bytes; the -1 above marks failure.
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool LooksLikeProgram(const std::string& firstBytes) {
    // compare on a string shorter than two bytes gives nonzero, so an empty or one-byte start
    // answers false.
    return firstBytes.compare(0, 2, "MZ") == 0;  // the DOS header every Windows program starts with
}

void ApplyFileModeForContent(const std::string&, const std::string&) {
    // Windows runs a program by its name; there is no mode to give.
}

}  // namespace platform
