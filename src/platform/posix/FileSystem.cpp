/*
 * Implements the whole-file and folder calls on POSIX. Each failure stores errno per thread
 * through Fail, for LastErrorCode. Writers that replace a file open through the backend, which
 * unlinks whatever stands at the name; WriteAndClose sets the mode from the first bytes, and
 * WriteFileAtomically adds a sync, a rename and a folder sync. Calls that must not follow a link
 * open with O_NOFOLLOW.
 */
#include "platform/FileSystem.h"

#include "platform/Backend.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// Per thread, so one thread's failure never overwrites the code another is about to read.
thread_local int lastError = 0;

// Records errno and yields false, so a call can end as `return ok || Fail();` in one expression.
bool Fail() {
    lastError = errno;
    return false;
}

// Retries writes interrupted by a signal and continues after partial writes; errno is left for the
// caller to record.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `bytes` to the open `fd` with the mode the content calls for, then closes it; `sync`
// waits until the content is on the disk first.
bool WriteAndClose(int fd, const std::string& bytes, bool sync) {
    // The mode is set through the open descriptor rather than by name; only the first four bytes
    // matter to LooksLikeProgram.
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) &&
              ::fchmod(fd, LooksLikeProgram(bytes.substr(0, 4)) ? 0755 : 0644) == 0 && (!sync || ::fdatasync(fd) == 0);
    if (!ok)
        lastError = errno;
    // A close failure is recorded only when nothing failed earlier, so the first error's code
    // stays.
    if (::close(fd) != 0 && ok)
        ok = Fail();
    return ok;
}

// Examples: "/a/b" gives "/a", "/a" gives "/", and a bare "b" gives ".".
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int LastErrorCode() {
    return lastError;
}

// stat follows a link; anything but a regular file is reported as EISDIR, and the open proves it
// is readable.
bool FileExists(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return Fail();
    if (!S_ISREG(info.st_mode)) {
        lastError = EISDIR;
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail();
    ::close(fd);
    return true;
}

bool FolderExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0 || Fail();
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || Fail();
}

bool RenameFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 || Fail();
}

bool ReadWholeFile(const std::string& path, std::string& bytes, Links links) {
    // With Refuse, O_NOFOLLOW makes the open fail when the last name is a link.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0)
        return Fail();
    struct stat info {};
    // Checked on the open descriptor, so the file examined is the one read; non-regular files are
    // refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        lastError = errno ? errno : EISDIR;
        ::close(fd);
        return false;
    }
    std::string content;
    // st_size only sizes the reservation; reading goes on until read returns 0.
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail();
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Swapped in only on success, so `bytes` keeps its old content after any failure.
    bytes.swap(content);
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    int fd = backend::OpenDescriptor(path, backend::OpenFor::Writing);
    return fd >= 0 ? WriteAndClose(fd, bytes, false) : Fail();
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    // A ".new" left by an earlier crash is unlinked and replaced by the Writing open.
    std::string temporary = path + ".new";
    int fd = backend::OpenDescriptor(temporary, backend::OpenFor::Writing);
    if (fd < 0)
        return Fail();
    // The temporary is synced before the rename, so the new name never points at content that is
    // not on the disk yet.
    if (!WriteAndClose(fd, bytes, true)) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        Fail();
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is durable only once the folder holding it is synced; that sync's result is the
    // answer.
    return SyncFolder(FolderOf(path));
}

bool AppendToFile(const std::string& path, const std::string& bytes) {
    // O_CREAT without O_EXCL makes a missing file and appends to an existing one; O_NOFOLLOW
    // refuses a link.
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_CREAT | O_APPEND | O_NOFOLLOW, 0644);
    if (fd < 0)
        return Fail();
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) || Fail();
    if (::close(fd) != 0 && ok)
        ok = Fail();
    return ok;
}

bool WriteAtOffset(const std::string& path, std::int64_t offset, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Fail();
    // One pwrite at `offset`, with no retry: a short write counts as failure.
    bool ok = ::pwrite(fd, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size());
    if (!ok)
        Fail();
    ::close(fd);
    return ok;
}

EntryKind KindOfEntry(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return EntryKind::Missing;
    if (S_ISLNK(info.st_mode))
        return EntryKind::Link;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Folder;
    return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
}

bool RemoveLink(const std::string& path) {
    return KindOfEntry(path) == EntryKind::Link && RemoveFile(path);  // unlink never follows
}

// The file list matters only to Windows; syncfs flushes the whole file system through any
// descriptor on it.
bool SyncFileSystem(const std::string& anchor, const std::vector<std::string>&) {
    int fd = ::open(anchor.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail();
    bool ok = ::syncfs(fd) == 0 || Fail();
    ::close(fd);
    return ok;
}

bool SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Fail();
    bool ok = ::fsync(fd) == 0 || Fail();
    ::close(fd);
    return ok;
}

bool TruncateFile(const std::string& path, std::int64_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Fail();
    // ftruncate also lengthens the file with zero bytes when `size` exceeds its length.
    bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (!ok)
        Fail();
    ::close(fd);
    return ok;
}

bool CopyFileNoReplace(const std::string& from, const std::string& to) {
    int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return Fail();
    struct stat info {};
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        lastError = errno ? errno : EISDIR;
        ::close(source);
        return false;
    }
    // O_EXCL fails when anything, a link included, stands at `to`; the copy stays 0600 until its
    // mode is set.
    int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (target < 0) {
        Fail();
        ::close(source);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(source, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero is the end of the source; a negative count is an error.
            ok = n == 0 || Fail();
            break;
        }
        if (!WriteAll(target, buffer, static_cast<std::size_t>(n))) {
            ok = Fail();
            break;
        }
    }
    // The mode is set explicitly so the umask cannot take the execute bits off a program.
    if (ok && ::fchmod(target, info.st_mode & 07777) != 0)
        ok = Fail();
    if (::close(target) != 0 && ok)
        ok = Fail();
    ::close(source);
    // Only a file this call made is removed: O_EXCL guaranteed `to` was new.
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

bool ListFolder(const std::string& path, std::vector<std::pair<std::string, bool>>& entries) {
    DIR* listing = ::opendir(path.c_str());
    if (!listing)
        return Fail();
    std::string base = path;
    if (!base.empty() && base.back() != '/')
        base.push_back('/');
    while (const dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        // d_type may be unknown, and links need resolving; stat follows them, and a dangling link
        // is left out.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (::stat((base + name).c_str(), &info) == 0) {
                isFolder = S_ISDIR(info.st_mode);
                isFile = S_ISREG(info.st_mode);
            }
        }
        if (isFolder || isFile)
            entries.emplace_back(std::move(name), isFolder);
    }
    ::closedir(listing);
    return true;
}

bool RemoveFolder(const std::string& path) {
    return ::rmdir(path.c_str()) == 0 || Fail();
}

std::int64_t FileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        Fail();
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

// The literal is split because "\x7fELF" would read E and F as more hex digits; a firstBytes
// shorter than the compared length never matches.
bool LooksLikeProgram(const std::string& firstBytes) {
    return firstBytes.compare(0, 4,
                              "\x7f"
                              "ELF") == 0 ||
           firstBytes.compare(0, 2, "#!") == 0;
}

// chmod follows a link at `path`; a failure is not reported.
void ApplyFileModeForContent(const std::string& path, const std::string& firstBytes) {
    ::chmod(path.c_str(), LooksLikeProgram(firstBytes) ? 0755 : 0644);
}

}  // namespace platform
